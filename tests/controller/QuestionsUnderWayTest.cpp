// Questions raised by an engine or the meta-state step are asked from the event loop: the engine
// or the controller waits in its own state, the line keeps running, and an answer that comes after
// its connection has gone touches nothing (the sanitizer build is the check). In each test the
// question stays open while the connection ends and a whole read runs to its end.
#include "ControllerRig.h"

#include "platform/MessageBox.h"
#include "protocol/Kx7v4.h"
#include "tools/devsim/DeviceSim45.h"

#include <algorithm>
#include <functional>

namespace kxtest {
namespace {

TestModuleShape OneVersionShape(const std::string& name, uint32_t type, int version)
{
  TestModuleShape s;
  s.name = name;
  s.types = {{type, {version}, name}};
  s.memorySize = 600;
  return s;
}

// The older layout the test module lays out (A5 A6, used length high byte first, the bytes, the
// station name with its zero), the rest of the memory untouched.
void PlaceLayout(std::vector<uint8_t>& memory, const std::string& station)
{
  std::vector<uint8_t> m = {0xA5, 0xA6, 0, 0};
  m.insert(m.end(), kBytes.begin(), kBytes.end());
  m.insert(m.end(), station.begin(), station.end());
  m.push_back(0);
  m[2] = uint8_t(m.size() >> 8);
  m[3] = uint8_t(m.size());
  std::fill(memory.begin(), memory.end(), kUntouched);
  std::copy(m.begin(), m.end(), memory.begin());
}

// Answers message boxes, running a step of the test while the box is open.
class BoxWithWork : public platform::MessageBoxHandler {
public:
  BoxWithWork(std::string expected, int answer, std::function<void()> whileOpen)
      : expected_(std::move(expected)), answer_(answer), whileOpen_(std::move(whileOpen))
  {
    previous_ = platform::SetMessageBoxHandler(this);
  }
  ~BoxWithWork() override { platform::SetMessageBoxHandler(previous_); }
  int Show(const std::string& text, const std::string&, uint32_t flags) override
  {
    ++shown;
    if (text.find(expected_) == std::string::npos) {
      ADD_FAILURE() << "unexpected message box: " << text;
      return platform::DefaultButtonResult(flags);
    }
    if (whileOpen_) std::exchange(whileOpen_, nullptr)();
    return answer_;
  }
  int shown = 0;

private:
  std::string expected_;
  int answer_;
  std::function<void()> whileOpen_;
  platform::MessageBoxHandler* previous_ = nullptr;
};

template <class Rig> void EndConnectionAndReadAgain(Rig& rig)
{
  rig.controller->ConnectButton();
  ASSERT_TRUE(rig.RunUntil(
      [&] { return rig.EngineClass() == "TKxDetect" && rig.controller->GetMetaState() == StateDiscon; }, 20000));
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.HasMessage("EepReadOK"); }, 60000));
}

devsim::Device45Config Device45()
{
  devsim::Device45Config c;
  c.type = kA4;
  c.version = 0x0501;
  c.memorySize = 600;
  c.bufferSize = 64;
  return c;
}

TEST(QuestionsUnderWay, PasswordQuestionWaitsWhileAnotherReadFinishes)
{
  ControllerRig<devsim::DeviceSim45> rig(Device45(), {TestModuleClass(OneVersionShape("A4", kA4, 0x0501))});
  PlaceLayout(rig.device.memory, "PUMP");
  rig.options.typedPassword = "9999";  // given only after its connection has gone
  rig.options.whileOpen = [&] {
    auto* engine = qobject_cast<TKX7v4*>(rig.controller->GetEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->PasswordWaiting());
    rig.Run(3000);
    EXPECT_EQ(rig.controller->GetEngine(), engine) << "the engine waits in its password state";
    EXPECT_EQ(rig.options.passwordDialogs, 1) << "no second question while one is open";
    EXPECT_EQ(rig.device.logins() + rig.device.refusedLogins(), 0);
    // The waiting engine is disconnected and freed; with the password now stored a read runs through.
    rig.options.password = "1234";
    EndConnectionAndReadAgain(rig);
  };
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.options.passwordDialogs == 1; }, 20000));
  rig.Run(3000);
  EXPECT_EQ(rig.options.passwordDialogs, 1);
  EXPECT_EQ(rig.device.refusedLogins(), 0) << "the late answer reached no engine";
  EXPECT_EQ(rig.device.logins(), 1);
  EXPECT_EQ(rig.Mod(0).Station->GetBytes(), "PUMP");
  EXPECT_EQ(rig.Mod(0).Bytes[9]->GetValue(), 0xAA);
}

TEST(QuestionsUnderWay, TypedPasswordReachesTheWaitingEngine)
{
  ControllerRig<devsim::DeviceSim45> rig(Device45(), {TestModuleClass(OneVersionShape("A4", kA4, 0x0501))});
  PlaceLayout(rig.device.memory, "TANK");
  rig.options.typedPassword = "1234";
  rig.options.whileOpen = [&] { rig.Run(2000); };
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.HasMessage("EepReadOK"); }, 60000));
  EXPECT_EQ(rig.options.passwordDialogs, 1);
  EXPECT_EQ(rig.device.logins(), 1);
  EXPECT_EQ(rig.Mod(0).Station->GetBytes(), "TANK");
}

TEST(QuestionsUnderWay, ModuleQuestionHoldsItsEngineWhileAnotherReadFinishes)
{
  Rig3 rig(Device3(), {TestModuleClass(OneVersionShape("A4", kA4, 0x0305)), TestModuleClass(OneVersionShape("B5", kB5, 0x0100))});
  PlaceLayout(rig.device.memory, "PUMP");
  ASSERT_EQ(rig.controller->Createeep(kB5, std::string(1, '\0'), 1, 0, CreateeepNew, nullptr), CreateeepGoOn);
  rig.messages.answers = {0};  // "clear": comes after its connection has gone
  rig.messages.whileOpen = [&] {
    TKXUniversal* engine = rig.controller->GetEngine();
    ASSERT_TRUE(engine && engine->StepsHeld());
    const int replies = rig.device.repliesSent();
    rig.Run(3000);
    EXPECT_EQ(rig.device.repliesSent(), replies) << "a held engine sends nothing";
    EXPECT_EQ(rig.controller->GetCurrentIndex(), 1);
    // The held engine is disconnected and freed; a read then switches the module itself.
    EndConnectionAndReadAgain(rig);
  };
  rig.controller->ConnectButton();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.questions.empty(); }, 20000));
  rig.Run(2000);
  ASSERT_EQ(rig.messages.questions.size(), 1u);
  EXPECT_EQ(rig.messages.questions[0].text, "CreateeepGoodConnectTodiffDev");
  // The read's module stays: the late answer changed nothing.
  EXPECT_EQ(rig.controller->GetCurrentIndex(), 0);
  EXPECT_EQ(rig.Mod(0).builds, 1);
  EXPECT_EQ(rig.Mod(0).Station->GetBytes(), "PUMP");
  EXPECT_EQ(rig.Mod(1).teardowns, 1);
}

TEST(QuestionsUnderWay, WriteToAnotherDeviceWritesNothingWhileItsQuestionIsOpen)
{
  Rig3 rig(Device3(), {TestModuleClass(OneVersionShape("A4", kA4, 0x0305)), TestModuleClass(OneVersionShape("B5", kB5, 0x0100))});
  std::fill(rig.device.memory.begin(), rig.device.memory.end(), kUntouched);
  ASSERT_EQ(rig.controller->Createeep(kB5, std::string(1, '\0'), 1, 0, CreateeepNew, nullptr), CreateeepGoOn);
  rig.messages.answers = {1};  // cancel
  rig.messages.whileOpen = [&] { rig.Run(5000); };
  rig.controller->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.questions.empty(); }, 20000));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDiscon; }, 20000));
  EXPECT_EQ(rig.messages.questions[0].text, "CreateeepGoodWriteTodiffDev");
  EXPECT_EQ(rig.device.commits(), 0);
  EXPECT_TRUE(std::all_of(rig.device.memory.begin(), rig.device.memory.end(), [](uint8_t b) { return b == kUntouched; }));
  EXPECT_EQ(rig.controller->GetCurrentIndex(), 1);
}

TEST(QuestionsUnderWay, DialQuestionOutlivedByTheModemWhileADirectReadFinishes)
{
  Rig3 rig(Device3(), {TestModuleClass(OneVersionShape("A4", kA4, 0x0305))});
  PlaceLayout(rig.device.memory, "WELL");
  rig.options.phone = "+46123";
  BoxWithWork box("DoYouWantCall", platform::IDYES, [&] {
    rig.Run(1000);
    EXPECT_TRUE(rig.modem.calls.empty());
    // The modem goes away under the question (as the main window reports it) ...
    rig.controller->SetMetaState(StateDisconnectingModem);
    rig.controller->StepState();
    EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
    // ... and the device is read on the direct line.
    rig.controller->Read();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.HasMessage("EepReadOK"); }, 60000));
  });
  rig.modem.bypass = false;
  rig.controller->SetMetaState(StateConnectingModem);
  rig.controller->StepState();
  EXPECT_EQ(box.shown, 0) << "not asked inside the step";
  rig.Run(100);
  EXPECT_EQ(box.shown, 1);
  rig.Run(1000);
  EXPECT_EQ(box.shown, 1);
  EXPECT_TRUE(rig.modem.calls.empty()) << "the Yes came for a state that had gone";
  EXPECT_EQ(rig.Mod(0).Station->GetBytes(), "WELL");
}

} // namespace
} // namespace kxtest
