// The main window's GSM modem handlers: call lines and finished calls, and a modem that is gone.
#include "MainWindowRig.h"

#include "comm/TZelCleverComm.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TMainModemLink.h"
#include "foundation/ZelFormat.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModem.h"
#include "support/ModemsimPty.h"

#include <QApplication>
#include <QLabel>

namespace kxtest {
namespace {

TEST_F(MainWindow, BusyCallWithCodesIsReportedWithThem)
{
  auto form = Make({});
  VZelModem& modem = form->ModemLink().Modem();
  VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
  call->SetState(vzmcsDialing);
  call->CEER = "Normal call clearing";
  call->S86 = 17;
  call->I11 = 3;
  boxes.Expect("+CEER=Normal call clearing; S86=17; I11=3)", platform::IDOK);
  call->Finish(vzmcfBUSY);
  EXPECT_TRUE(RunUntil([&] { return !boxes.shown.empty(); }, 5000));
}

TEST_F(MainWindow, BusyCallWithoutCodesGivesThePlainText)
{
  auto form = Make({});
  VZelModemPerifRecord_Call* call = form->ModemLink().Modem().Calls().AddCall();
  call->SetState(vzmcsDialing);
  boxes.Expect(VUniModule::Text("CallBusy", "Volaná stanice má obsazeno."), platform::IDOK);
  call->Finish(vzmcfBUSY);
  EXPECT_TRUE(RunUntil([&] { return !boxes.shown.empty(); }, 5000));
}

TEST_F(MainWindow, ModemGoneWhileDiallingIsReportedAndTheCallIsGivenUp)
{
  auto form = Make({});
  form->GetController()->SetMetaState(StateConnectingModem);
  form->ModemLink().Modem().Changed_Present(&form->ModemLink().Modem(), TristateFalse);
  EXPECT_NE(form->GetController()->GetMetaState(), StateConnectingModem);
  ASSERT_GT(form->MessageWindow().QueueLength(), 0);
  EXPECT_EQ(form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString(),
            VUniModule::Text("CommPortCannotModem", "CommPortCannotModem"));
  form->MessageWindow().BtnOkClick();
}

// While the number is dialled the window says so, the number quoted; a call ringing in says nothing.
TEST_F(MainWindow, TheStateTextNamesTheNumberWhileItIsDialled)
{
  auto form = Make({});
  form->GetController()->SetMetaState(StateConnectingModem);
  QLabel* label = form->findChild<QLabel*>("LabelComm");
  ASSERT_NE(label, nullptr);
  label->setText("-");
  VZelModemPerifRecord_Call* in = form->ModemLink().Modem().Calls().AddCall();
  in->MobileTerminated = true;
  in->SetPhone("777111222");
  in->SetState(vzmcsDialing);
  EXPECT_EQ(label->text().toStdString(), "-");
  VZelModemPerifRecord_Call* call = form->ModemLink().Modem().Calls().AddCall();
  call->SetPhone("+420123456");
  call->SetState(vzmcsDialing);
  const std::string expected = FormatArgs(VUniModule::Text("CommPortDialling", "CommPortDialling"), {"\"+420123456\""});
  EXPECT_NE(expected.find("\"+420123456\""), std::string::npos) << expected;
  EXPECT_EQ(label->text().toStdString(), expected);
}

// The signal's poll or any other command out leaves the modem present: the network's state is
// still the reason, not a modem that is not ready.
TEST_F(MainWindow, ReasonNamesTheNetworkWhileACommandIsOut)
{
  auto form = Make({});
  TMainModemLink& link = form->ModemLink();
  VZelModem& modem = link.Modem();
  modem.Network().Value = vzmpNetwork_CREGValueWorking;
  modem.Present().SetActual(true);
  modem.Present().Ready = false;  // a command is out
  EXPECT_EQ(link.NotReadyReason(), "ModemNetworkSearching");
  modem.Present().Ready = true;
  EXPECT_EQ(link.NotReadyReason(), "ModemNetworkSearching");
  modem.Present().SetActual(TristateUnkn);  // nothing known of the modem yet
  EXPECT_EQ(link.NotReadyReason(), "ModemNotReady");
  // A registration never read, or one read as registered, is no missing network.
  modem.Present().SetActual(true);
  for (const auto value : {vzmpNetwork_CREGValue_Unknown, vzmpNetwork_CREGValueRegist, vzmpNetwork_CREGValueRoaming}) {
    modem.Network().Value = value;
    EXPECT_EQ(link.NotReadyReason(), "ModemNotReady") << int(value);
  }
  modem.Network().Value = vzmpNetwork_CREGValueNotSearch;
  EXPECT_EQ(link.NotReadyReason(), "ModemNoNetwork");
}

TEST_F(MainWindow, ControllerDrivesTheModemComponent)
{
  auto form = Make({});
  TMainModemLink& link = form->ModemLink();
  link.SetBypass(true);
  EXPECT_TRUE(link.Modem().DataMode().GetBypass());
  link.SetActivity(IModemLink::Activity::Active);
  EXPECT_EQ(link.Modem().GetActivity(), VZelDECTModemActivity_Active);
  link.SetPreCallTimeout(500);
  EXPECT_EQ(link.Modem().ModemTimeouts().PreCall, 500u);
  link.DialData("420123456");
  ASSERT_EQ(link.CallCount(), 1);
  EXPECT_EQ(link.Modem().Calls().CallByIndex(0)->WantedPhone, "420123456");
  EXPECT_EQ(link.Modem().Calls().CallByIndex(0)->WantedState, vzmcsActive);
  EXPECT_FALSE(link.CallActive(0));
  link.RequestCallHangup(0);  // never dialled: finished at once
  link.SetActivity(IModemLink::Activity::Passive);
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// A modem on the line: the connection dials the number given, the call carries the device
// protocol, and the engine runs over the call.
TEST_F(MainWindow, ConnectOverTheModemDialsAndRunsTheEngineOverTheCall)
{
  ModemsimPty sim({"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5"});
  ASSERT_FALSE(sim.path.empty());
  auto form = Make({"/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"});
  form->BtnConnectClick();
  const bool overModem = RunUntil(
      [&] {
        TKXUniversal* engine = form->GetController()->GetEngine();
        return form->ModemLink().CallCount() > 0 && form->ModemLink().CallActive(0) && engine &&
               engine->GetActivity() == kxuniOverModem;
      },
      60000);
  EXPECT_TRUE(overModem) << MetaStateName(form->GetController()->GetMetaState());
  if (overModem) {
    EXPECT_EQ(form->ModemLink().Modem().Calls().CallByIndex(0)->WantedPhone, "420123456");
  }
  while (form->MessageWindow().QueueLength() > 0) form->MessageWindow().BtnOkClick();
  form.reset();
}

// Disconnect over a modem that hangs at "ATH", pressed again while it says nothing: the line is
// dropped at once (the port's close drops DTR, which ends the call), and the message window tells it
// once; no box says the call was interrupted, though the modem's restart took the call.
TEST_F(MainWindow, DisconnectPressedAgainOverAModemThatNeverHangsUpDropsTheLineWithOneNotice)
{
  ModemsimPty sim({"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5", "--silent-hangup"});
  ASSERT_FALSE(sim.path.empty());
  auto form = Make({"/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"});
  VUniModule& controller = *form->GetController();
  form->BtnConnectClick();
  ASSERT_TRUE(RunUntil([&] { return controller.GetMetaState() == StateNormal; }, 60000))
      << MetaStateName(controller.GetMetaState());
  form->BtnConnectClick();
  ASSERT_TRUE(RunUntil([&] { return controller.GetMetaState() == StateDisconnectingModem; }, 30000));
  // The modem has been asked to hang up and holds its command line unanswered: for three seconds
  // nothing ends the wait but the user.
  RunUntil([&] { return controller.GetMetaState() != StateDisconnectingModem; }, 3000);
  ASSERT_EQ(controller.GetMetaState(), StateDisconnectingModem);
  form->BtnConnectClick();
  EXPECT_EQ(controller.GetMetaState(), StateDiscon);
  EXPECT_TRUE(RunUntil([&] { return !form->Channel().IsOpen(); }, 30000));
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  while (form->MessageWindow().QueueLength() > 1) {
    ADD_FAILURE() << form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString();
    form->MessageWindow().BtnOkClick();
  }
  ASSERT_EQ(form->MessageWindow().QueueLength(), 1);
  EXPECT_EQ(form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString(),
            VUniModule::Text("ModemNotHungUp", "ModemNotHungUp"));
  form->MessageWindow().BtnOkClick();
  sim.Stop();
  EXPECT_EQ(sim.TakeLine(), "call ended by DTR");
  form.reset();
}

// The window dials a /PHONE= as people write it without its separators.
TEST_F(MainWindow, ACommandLineNumberIsDialledWithoutItsSeparators)
{
  ModemsimPty sim({"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5"});
  ASSERT_FALSE(sim.path.empty());
  auto form = Make({"/PORT=" + sim.path, "/PHONE=(420) 123-456", "/PASSWORD=1234"});
  form->BtnConnectClick();
  ASSERT_TRUE(RunUntil([&] { return form->ModemLink().CallCount() > 0 && form->ModemLink().CallActive(0); }, 60000));
  EXPECT_EQ(form->ModemLink().Modem().Calls().CallByIndex(0)->WantedPhone, "420123456");
  while (form->MessageWindow().QueueLength() > 0) form->MessageWindow().BtnOkClick();
  form.reset();
}

// A window run whose /PHONE= cannot be dialled says so at its start and connects for none of its
// orders; a Connect the user presses then ends at the dial with the one line that says why. Nothing
// is ever dialled.
TEST_F(MainWindow, ARefusedCommandLineNumberIsNeverDialled)
{
  ModemsimPty sim({"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5"});
  ASSERT_FALSE(sim.path.empty());
  const std::string file = SavedConfiguration("refused-phone.xml");
  boxes.Expect("12a4", platform::IDOK);
  auto form = Make({"/PORT=" + sim.path, "/PHONE=12a4", "/WRITE2=" + file});
  int calls = 0;
  VZelModem& modem = form->ModemLink().Modem();
  const auto windowCall = modem.ChangedCall;
  modem.ChangedCall.Set(&calls, [&, windowCall](void* s, VZelModemPerifRecord_Call* c, const std::string& p,
                                                VZelModem_CallType t, VZelModem_CallState st, int32_t pos) {
    ++calls;
    windowCall(s, c, p, t, st, pos);
  });
  EXPECT_EQ(boxes.shown.size(), 1u);
  QApplication::processEvents();
  EXPECT_EQ(form->GetController()->GetMetaState(), StateDiscon) << MetaStateName(form->GetController()->GetMetaState());
  form->BtnConnectClick();
  ASSERT_TRUE(RunUntil([&] { return form->MessageWindow().QueueLength() > 0; }, 60000));
  EXPECT_TRUE(RunUntil([&] { return form->GetController()->GetMetaState() == StateDiscon; }, 10000))
      << MetaStateName(form->GetController()->GetMetaState());
  EXPECT_EQ(form->MessageWindow().QueueLength(), 1);
  const std::string line = form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString();
  EXPECT_NE(line.find("12a4"), std::string::npos) << line;
  EXPECT_NE(line.find("\"a\""), std::string::npos) << line;
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(form->ModemLink().CallCount(), 0);
  while (form->MessageWindow().QueueLength() > 0) form->MessageWindow().BtnOkClick();
  form.reset();
}

} // namespace
} // namespace kxtest

#include <QLabel>

namespace kxtest {
namespace {

// The network drops the call 3 s after CONNECT while the device is read through it: the read fails
// at once, the call ends Lost, and the modem's commands are answered (no restart for want of them).
TEST_F(MainWindow, CallDroppedDuringAReadFailsTheReadAtOnce)
{
  ModemsimPty sim({"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5", "--memory", "65535",
                   "--drop-call", "3000"});
  ASSERT_FALSE(sim.path.empty());
  std::vector<VZelModem_CallFinishReason> finished;
  std::vector<int> failures;
  std::vector<std::string> notices;
  // A module that lays out the whole memory, so that the read outlasts the call.
  auto form = Make({"/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"}, Classes(65535));
  VZelModem& modem = form->ModemLink().Modem();
  // Listen beside the window's own handlers.
  const auto windowCall = modem.ChangedCall;
  modem.ChangedCall.Set(&finished, [&, windowCall](void* s, VZelModemPerifRecord_Call* c, const std::string& p,
                                                   VZelModem_CallType t, VZelModem_CallState st, int32_t pos) {
    if (st == vzmcsFinished && c) finished.push_back(c->FinishReason());
    windowCall(s, c, p, t, st, pos);
  });
  const auto windowError = modem.OnError;
  modem.OnError.Set(&failures, [&, windowError](VZelDECTModem* m, VZelDECTModemError code, const std::string& text) {
    if (code <= VZelDECTModemError_Nothing4Times) failures.push_back(int(code));
    windowError(m, code, text);
  });
  boxes.Expect(VUniModule::Text("CallLost", "Telefonické spojení bylo přerušeno."), platform::IDOK);
  form->GetController()->Read();
  bool dropped = false;
  const auto poll = [&] {
    if (!dropped && sim.TakeLine() == "call dropped") dropped = true;
    while (form->MessageWindow().QueueLength() > 0) {
      notices.push_back(form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString());
      form->MessageWindow().BtnOkClick();
    }
  };
  std::string hint;
  modem.ChangedReadyToGoHint.Set(&hint, [&](void*, const std::string& h) { hint = h; });
  ASSERT_TRUE(RunUntil([&] { return poll(), dropped; }, 90000))
      << "the call was not dropped; " << MetaStateName(form->GetController()->GetMetaState()) << ", calls "
      << form->ModemLink().CallCount() << ", " << hint << ", notices " << notices.size() << (notices.empty() ? "" : ": " + notices[0]);
  // The failure says why, on the same line, and that nothing was read.
  std::string failed = VUniModule::Text("EepReadFail", "EepReadFail") + ": " +
                       VUniModule::Text("CallLost", "Telefonické spojení bylo přerušeno.");
  if (failed.back() != '.') failed += '.';
  failed += " " + VUniModule::Text("ReadNothing", "Konfigurace nebyla ze zařízení načtena.");
  const auto readFailed = [&] { return std::find(notices.begin(), notices.end(), failed) != notices.end(); };
  EXPECT_TRUE(RunUntil([&] { return poll(), readFailed(); }, 10000)) << (notices.empty() ? "" : notices[0]);
  // At once: the drop itself fails the read, and that is the first thing told, not a missing reply
  // after the read's retries.
  EXPECT_EQ(notices.front(), failed);
  RunUntil([&] { return poll(), false; }, 3000); // time for commands left unanswered to show
  EXPECT_EQ(finished, std::vector<VZelModem_CallFinishReason>{vzmcfLost});
  // The modem's lines were its own again: no command went unanswered, nothing restarted it.
  EXPECT_TRUE(failures.empty());
  form.reset();
}

} // namespace
} // namespace kxtest

#include <QFile>

namespace kxtest {
namespace {

// After a write over a call the device logs out and the call is hung up. A Read pressed while that
// connection winds down runs over the call still up: no hang-up, no second dial. The call then stays
// up, as after any read over a call, until the user presses Disconnect.
TEST_F(MainWindow, AReadPressedAsAWriteOverACallWindsDownRunsOverTheSameCall)
{
  const QString image = dir.filePath("erased.bin");
  {
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1024, char(0xFF)));
  }
  ModemsimPty sim({"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5", "--type", "0xA4D380",
                   "--version", "0x0501", "--image", image});
  ASSERT_FALSE(sim.path.empty());
  auto form = Make({"/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"});
  VUniModule& controller = *form->GetController();
  VZelModem& modem = form->ModemLink().Modem();
  modem.Timeouts().AfterBoot = 400;  // above the simulator's guard time of 200 ms
  int dialled = 0;
  std::vector<VZelModem_CallFinishReason> finished;
  const auto windowCall = modem.ChangedCall;
  modem.ChangedCall.Set(&finished, [&, windowCall](void* s, VZelModemPerifRecord_Call* c, const std::string& p,
                                                   VZelModem_CallType t, VZelModem_CallState st, int32_t pos) {
    dialled += st == vzmcsDialing;
    if (st == vzmcsFinished && c) finished.push_back(c->FinishReason());
    windowCall(s, c, p, t, st, pos);
  });
  std::vector<std::string> notices;
  bool hangingUp = false;
  const auto poll = [&] {
    hangingUp |= controller.GetMetaState() == StateDisconnectingModem;
    while (form->MessageWindow().QueueLength() > 0) {
      notices.push_back(form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString());
      form->MessageWindow().BtnOkClick();
    }
  };
  const std::string writeOk = VUniModule::Text("EepWriteOK", ""), readOk = VUniModule::Text("EepReadOK", "");

  controller.NewConfigurationClick(kType, 0x0501);
  static_cast<TestModule&>(*controller.Module(0)).Station->SetValue("QUICK 7");
  controller.SettingsRoot()->RequestAccept();
  form->SetSaved(true);
  controller.Write();
  bool pressed = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        poll();
        if (!pressed && !notices.empty() && controller.GetEngine()->GetConnState() == ConnStateDisconnecting) {
          pressed = true;
          form->SetSaved(true);  // no question about saving comes between
          controller.Read();
        }
        return notices.size() >= 2;
      },
      // Every turn of the event loop: the wind-down over the call may last a few turns only.
      60000, 0))
      << (notices.empty() ? "no write result" : "no read result; pressed " + std::to_string(pressed));
  EXPECT_TRUE(pressed);
  EXPECT_EQ(notices, (std::vector<std::string>{writeOk, readOk}));
  EXPECT_EQ(static_cast<TestModule&>(*controller.Module(0)).Station->GetBytes(), "QUICK 7");
  // The read kept the call: it settles connected over it, and was never hung up meanwhile.
  EXPECT_TRUE(RunUntil([&] { return poll(), controller.GetMetaState() == StateNormal; }, 10000))
      << MetaStateName(controller.GetMetaState());
  EXPECT_FALSE(hangingUp);
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(dialled, 1);
  ASSERT_EQ(form->ModemLink().CallCount(), 1);
  EXPECT_TRUE(form->ModemLink().CallActive(0));

  // Disconnect hangs the call up.
  form->BtnConnectClick();
  EXPECT_TRUE(RunUntil([&] { return poll(), controller.GetMetaState() == StateDiscon; }, 20000))
      << MetaStateName(controller.GetMetaState());
  EXPECT_EQ(finished, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
  EXPECT_EQ(dialled, 1);
  EXPECT_EQ(notices.size(), 2u);
  form.reset();
}

} // namespace
} // namespace kxtest

#include <algorithm>

namespace kxtest {
namespace {

// A modem that cannot call: the window names why as an unattended run does, at once for a SIM that
// waits for a code nobody gives, else once the readiness bound has passed, and gives the call up.
struct NotReadyCase {
  const char* name;
  QStringList simulator;  // kx-modemsim's options besides the guard time
  int bound;              // General\ModemReadyBound, seconds
  const char* key;        // the notice
  const char* command = ""; // the command the notice names
};

class ModemNotReadyInTheWindow : public MainWindow, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(ModemNotReadyInTheWindow, EndsWithinTheReadinessBoundNamingWhy)
{
  const NotReadyCase& c = GetParam();
  SetOption("General/ModemReadyBound", c.bound);
  SetOption("General/ModemGuardTime", 200);
  ModemsimPty sim(QStringList{"--guard", "200"} + c.simulator);
  ASSERT_FALSE(sim.path.empty());
  auto form = Make({"/PORT=" + sim.path, "/PHONE=420123456"});
  VUniModule& controller = *form->GetController();
  int dialled = 0;
  VZelModem& modem = form->ModemLink().Modem();
  const auto windowCall = modem.ChangedCall;
  modem.ChangedCall.Set(&dialled, [&, windowCall](void* s, VZelModemPerifRecord_Call* call, const std::string& p,
                                                  VZelModem_CallType t, VZelModem_CallState st, int32_t pos) {
    dialled += st == vzmcsDialing;
    windowCall(s, call, p, t, st, pos);
  });
  std::vector<std::string> notices;
  bool initialising = false;
  const auto poll = [&] {
    initialising |= controller.GetMetaState() == StateConnectingModem;
    while (form->MessageWindow().QueueLength() > 0) {
      notices.push_back(form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString());
      form->MessageWindow().BtnOkClick();
    }
  };
  form->BtnConnectClick();
  // The port's search, the modem's start and a short bound, with room for a busy machine; a long one
  // is never waited for.
  ASSERT_TRUE(RunUntil([&] { return poll(), initialising && controller.GetMetaState() == StateDiscon; },
                       (std::min(c.bound, 20) + 60) * 1000))
      << MetaStateName(controller.GetMetaState()) << (notices.empty() ? "" : ", " + notices[0]);
  const std::string notice = VUniModule::Text(c.key, c.key);
  EXPECT_EQ(notices, std::vector<std::string>{*c.command ? FormatArgs(notice, {c.command}) : notice});
  EXPECT_EQ(dialled, 0);
  EXPECT_EQ(form->ModemLink().CallCount(), 0);
  form.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ModemNotReadyInTheWindow,
    ::testing::Values(NotReadyCase{"SimWantsPin", {}, 600, "ModemSimLocked"},
                      NotReadyCase{"SimWantsPinAt1200", {"--pace", "1200"}, 600, "ModemSimLocked"},
                      NotReadyCase{"NoSimCard", {"--no-sim"}, 600, "ModemNoSim"},
                      // Waiting brings no answer the modem never gave: told at once.
                      NotReadyCase{"SimStateUnanswered", {"--unlocked", "--silent", "+CPIN?"}, 600,
                                   "ModemCommandUnanswered", "AT+CPIN?"},
                      NotReadyCase{"NotRegistered", {"--unlocked", "--registration", "0"}, 8, "ModemNoNetwork"},
                      NotReadyCase{"NetworkSearchingAt9600", {"--unlocked", "--registration", "2", "--pace", "9600"}, 8,
                                   "ModemNetworkSearching"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
