// A write over a GSM call ends by logging out, and then the call is hung up. What a Read pressed in
// that wind-down meets: the user's Disconnect, or the call dropped before or after the engine is
// down. The rig's line stands for the call; the fake modem holds it, and the test does what the main
// window does when the modem reports the call up or ended.
#include "ControllerRig.h"

#include "modem/VZelModemCalls.h"
#include "tools/devsim/DeviceSim45.h"

namespace kxtest {
namespace {

devsim::Device45Config WindDownDevice()
{
  devsim::Device45Config c;
  c.memorySize = 600;
  c.bufferSize = 64;
  return c;
}

TestModuleShape WindDownShape()
{
  TestModuleShape s;
  s.name = "A4";
  s.types = {{0xA4D380, {0x0501}, "A4"}};
  s.memorySize = 600;
  return s;
}

class CallWindDown : public ::testing::Test {
protected:
  CallWindDown() : rig(WindDownDevice(), {TestModuleClass(WindDownShape())})
  {
    rig.options.password = "1234";
    // The older layout the test module reads: A5 A6, the used length, ten bytes, "PUMP".
    const std::vector<uint8_t> layout = {0xA5, 0xA6, 0, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'P', 'U', 'M', 'P', 0};
    std::copy(layout.begin(), layout.end(), rig.device.memory.begin());
    rig.modem.bypass = false;
    rig.modem.calls.push_back({"420", true, false});
    // The call is up: the engine goes over it.
    TKXUniversal* engine = rig.controller->GetEngine();
    engine->Connect();
    rig.controller->SetMetaState(StateConnecting_);
    engine->SetActivity(kxuniOverModem);
    rig.controller->StepState();
    rig.controller->Read();
    EXPECT_TRUE(rig.RunUntil([&] { return rig.HasMessage("EepReadOK"); }, 60000));
    EXPECT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateNormal; }, 5000));
    rig.messages.messages.clear();
    loginsBefore = rig.device.logins();
  }
  // Writes, and presses Read the moment the write's connection starts to wind down (on the rig's
  // instant line the logout is over within the step that starts it).
  void WriteThenPressRead()
  {
    rig.Mod(0).Station->SetValue("QUICK 7");
    rig.controller->SettingsRoot()->RequestAccept();
    rig.window.onReadWriteEnabled = [this] {
      if (pressed || !rig.HasMessage("EepWriteOK") ||
          rig.controller->GetEngine()->GetConnState() != ConnStateDisconnecting)
        return;
      pressed = true;
      rig.controller->Read();
    };
    rig.controller->Write();
    EXPECT_TRUE(rig.RunUntil([&] { return pressed; }, 60000));
    rig.window.onReadWriteEnabled = nullptr;
  }
  // The modem ends the call: hung up (no cause) or dropped by the network.
  void CallEnds(const std::string& cause)
  {
    rig.modem.calls.clear();
    rig.controller->CallEnded(cause);
    rig.controller->StepState();
  }
  // Runs until the controller is disconnected, ending the call when it is hung up.
  bool RunToDiscon()
  {
    return rig.RunUntil(
        [&] {
          if (!rig.modem.calls.empty() && rig.modem.calls[0].hangup) {
            ++hangups;
            CallEnds("");
          }
          return rig.controller->GetMetaState() == StateDiscon;
        },
        20000);
  }
  ControllerRig<devsim::DeviceSim45> rig;
  int loginsBefore = 0;
  int hangups = 0;
  bool pressed = false;
};

// The normal end: the write's connection winds down and the call is hung up.
TEST_F(CallWindDown, AWriteWithoutAPressHangsUp)
{
  rig.controller->SettingsRoot()->RequestAccept();
  rig.controller->Write();
  ASSERT_TRUE(RunToDiscon()) << MetaStateName(rig.controller->GetMetaState());
  EXPECT_EQ(hangups, 1);
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepWriteOK"});
  EXPECT_EQ(rig.device.logins(), loginsBefore);
}

// A modem that never hangs up: the line is dropped (DTR off, the port closed) once the bound has
// passed, once the modem was restarted without ever answering the hang-up (its calls gone with the
// restart), or at once when Disconnect is pressed again; the controller ends disconnected. An
// unattended write that had its result ends with 2 and a line saying the device holds the
// configuration; the window says it in its message window, once: the calls the restart took are
// not told as interrupted. A bound the settings give stands in for the built-in one.
enum class NotHungUp { Bound, Restart, PressedAgain };

struct NotHungUpCase {
  bool unattended;
  NotHungUp how;
  uint32_t setBound = 0;  // ms, the settings' bound; 0: the built-in one
};

class CallNotHungUp : public CallWindDown, public ::testing::WithParamInterface<NotHungUpCase> {
protected:
  // The modem's restart as the window hands it on: the call, asked to hang up, is finished by the
  // restart and freed.
  std::string RestartTakesTheCall()
  {
    VZelModemPerifRecord_Calls list(nullptr);
    list.Options = 0;  // the record stays for the controller to read
    VZelModemPerifRecord_Call* call = list.AddCall();
    call->SetState(vzmcsActive);
    call->RequestCallHangup();
    call->LostToRestart = true;
    call->Finish(vzmcfLost);
    const std::string told = rig.controller->ModemCallFinished(call, "420");
    rig.modem.calls.clear();
    rig.controller->ModemCallFreed(call);
    return told;
  }
};

TEST_P(CallNotHungUp, TheLineIsDroppedAndSaidOnce)
{
  const bool unattended = GetParam().unattended;
  const NotHungUp how = GetParam().how;
  rig.window.unattended = unattended;
  const uint32_t bound = GetParam().setBound ? GetParam().setBound : VUniModule::kModemHangUpBound;
  if (GetParam().setBound) rig.controller->SetModemHangUpBound(GetParam().setBound);
  rig.controller->SettingsRoot()->RequestAccept();
  rig.controller->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDisconnectingModem; }, 60000));
  ASSERT_EQ(rig.modem.calls.size(), 1u);
  EXPECT_TRUE(rig.modem.calls[0].hangup);
  const uint32_t since = platform::TickCount();
  switch (how) {
  case NotHungUp::Bound:
    rig.controller->Shutdown();  // the window's close
    ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDiscon; }, 60000));
    EXPECT_LE(platform::TickCount() - since, bound + 100);
    EXPECT_GE(platform::TickCount() - since, bound - 100);
    break;
  case NotHungUp::Restart:
    EXPECT_EQ(RestartTakesTheCall(), "");
    break;
  case NotHungUp::PressedAgain:
    rig.controller->ConnectButton();
    break;
  }
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
  EXPECT_EQ(rig.window.droppedLines, 1);
  EXPECT_GE(rig.modem.restarts, 1);
  rig.Run(3000);
  if (unattended) {
    EXPECT_EQ(rig.window.exitCodes, (std::vector<int>{ExitSuccess, ExitFailure}));
    EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"ModemNotHungUp WriteWhole"});
  } else {
    EXPECT_TRUE(rig.window.exitCodes.empty());
    EXPECT_EQ(rig.messages.Texts(), (std::vector<std::string>{"EepWriteOK", "ModemNotHungUp"}));
  }
  EXPECT_EQ(rig.window.droppedLines, 1);
  // The close goes through now.
  EXPECT_TRUE(rig.controller->Shutdown());
}

INSTANTIATE_TEST_SUITE_P(Run, CallNotHungUp,
                         ::testing::Values(NotHungUpCase{false, NotHungUp::Bound}, NotHungUpCase{true, NotHungUp::Bound},
                                           NotHungUpCase{false, NotHungUp::Restart},
                                           NotHungUpCase{true, NotHungUp::Restart},
                                           NotHungUpCase{false, NotHungUp::PressedAgain},
                                           NotHungUpCase{true, NotHungUp::Bound, 4000}),
                         [](const auto& info) {
                           const char* how = info.param.how == NotHungUp::Bound     ? "Bound"
                                             : info.param.how == NotHungUp::Restart ? "Restart"
                                                                                    : "PressedAgain";
                           return std::string(info.param.unattended ? "Unattended" : "Window") + how +
                                  (info.param.setBound ? "Set" : "");
                         });

// A restart that took a call nobody asked to hang up is a lost call, told so.
TEST_F(CallWindDown, ARestartTakingACallNotAskedToHangUpIsALostCall)
{
  VZelModemPerifRecord_Calls list(nullptr);
  list.Options = 0;
  VZelModemPerifRecord_Call* call = list.AddCall();
  call->SetState(vzmcsActive);
  call->LostToRestart = true;
  call->Finish(vzmcfLost);
  EXPECT_EQ(rig.controller->ModemCallFinished(call, "420"), "CallLost");
}

// The press runs over the call, which stays up after the read.
TEST_F(CallWindDown, AReadPressedRunsOverTheCall)
{
  WriteThenPressRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.HasMessage("EepReadOK"); }, 60000)) << rig.messages.Texts().size();
  rig.Run(3000);
  EXPECT_EQ(rig.controller->GetMetaState(), StateNormal);
  EXPECT_EQ(rig.messages.Texts(), (std::vector<std::string>{"EepWriteOK", "EepReadOK"}));
  ASSERT_EQ(rig.modem.calls.size(), 1u);
  EXPECT_FALSE(rig.modem.calls[0].hangup);
  EXPECT_EQ(rig.device.logins(), loginsBefore + 1);
  EXPECT_EQ(rig.Mod(0).Station->GetBytes(), "QUICK 7");
}

// Disconnect after the press: the call is hung up and nothing connects again.
TEST_F(CallWindDown, DisconnectAfterThePressHangsUp)
{
  WriteThenPressRead();
  rig.controller->ConnectButton();
  ASSERT_TRUE(RunToDiscon()) << MetaStateName(rig.controller->GetMetaState());
  rig.Run(3000);
  EXPECT_EQ(hangups, 1);
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
  EXPECT_EQ(rig.device.logins(), loginsBefore);
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepWriteOK"});
}

// The call dropped while the connection over it is idle, or after a press while the engine winds down
// or once it connects again: a read under way fails saying so, once; nothing is dialled, the port is
// not searched, and the controller ends disconnected.
enum class DropAt { Idle, WindingDown, ConnectingAgain };

class CallDropped : public CallWindDown, public ::testing::WithParamInterface<DropAt> {};

TEST_P(CallDropped, EndsTheConnectionAndFailsTheReadOnce)
{
  const DropAt at = GetParam();
  if (at != DropAt::Idle) WriteThenPressRead();
  if (at == DropAt::ConnectingAgain) {
    ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateConnecting_ &&
                                          rig.controller->GetEngine()->GetConnState() == ConnStateConnecting; },
                             5000));
  }
  CallEnds("call lost");
  ASSERT_TRUE(RunToDiscon()) << MetaStateName(rig.controller->GetMetaState());
  rig.Run(5000);
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
  const std::vector<std::string> said =
      at == DropAt::Idle ? std::vector<std::string>{} : std::vector<std::string>{"EepWriteOK", "EepReadFail: call lost. ReadNothing"};
  EXPECT_EQ(rig.messages.Texts(), said);
  EXPECT_TRUE(rig.modem.calls.empty());
  EXPECT_EQ(hangups, 0);
  EXPECT_EQ(rig.device.logins(), loginsBefore);
}

std::string DropName(const ::testing::TestParamInfo<DropAt>& info)
{
  switch (info.param) {
  case DropAt::Idle: return "Idle";
  case DropAt::WindingDown: return "WindingDown";
  case DropAt::ConnectingAgain: break;
  }
  return "ConnectingAgain";
}

INSTANTIATE_TEST_SUITE_P(At, CallDropped, ::testing::Values(DropAt::Idle, DropAt::WindingDown, DropAt::ConnectingAgain),
                         DropName);

} // namespace
} // namespace kxtest
