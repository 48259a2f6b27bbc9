// An unattended write whose line goes in the middle: a GSM call dropped at points of the write, with
// the modem's and the port's reports of the drop in either order, and a direct line whose port
// goes away. The run ends with 2 and one line on the error output saying why.
#include "ErrorOutput.h"
#include "MainWindowRig.h"
#include "controller/ui/TMainModemLink.h"
#include "foundation/ZelFormat.h"
#include "modem/VZelModem.h"
#include "platform/UiText.h"
#include "protocol/KxDetect.h"
#include "support/DevsimPty.h"
#include "support/ModemsimPty.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <sstream>

namespace kxtest {
namespace {

// The non-empty lines of a text.
std::vector<std::string> LinesOf(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

class LineLoss : public MainWindow {
protected:
  // The line a failed write gives for that reason, as the error output carries it: it ends with what
  // the write left in the device (a commit went out, or nothing did).
  static std::string WriteFailedLine(TFormMain& form, const std::string& reason, bool partly)
  {
    const std::string text = form.Language()->GetText("Texts", "EepWriteFail", "") + ": " + reason + " " +
                             Text(form, partly ? "WritePartial" : "WriteNothing");
    return platform::UiToQString(text).toLocal8Bit().toStdString();
  }
  static std::string Text(TFormMain& form, const char* key) { return form.Language()->GetText("Texts", key, ""); }
  // The program run unattended with `args` until it closes, with what it wrote on standard error;
  // none when it did not close within `ms`.
  std::unique_ptr<TFormMain> RunToClose(const std::vector<std::string>& args, int ms, std::string& written)
  {
    ErrorOutput errors;
    auto form = std::make_unique<TFormMain>(args, Classes());
    form->show();
    const bool closed = RunUntil([&] { return form->IsClosed(); }, ms);
    written = errors.Take();
    if (!closed) form.reset();
    return form;
  }
  // The simulators lay out no image of this test module's version: the device holds erased memory.
  QString ErasedImage()
  {
    const QString image = dir.filePath("erased.bin");
    QFile f(image);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(1024, char(0xFF)));
    return image;
  }
};

struct DropCase {
  const char* name;
  int atByte;        // the call drops once this many bytes went through it
  const char* line;  // what the drop does to the serial line (kx-modemsim --drop-line), "" nothing
  bool partly;       // a commit went out before the drop
};

class CallDroppedDuringAWrite : public LineLoss, public ::testing::WithParamInterface<DropCase> {};

TEST_P(CallDroppedDuringAWrite, EndsWithTwoAndOneLineSayingTheCallWasLost)
{
  const DropCase& c = GetParam();
  const std::string file = SavedConfiguration("write.xml");
  QStringList args{"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5", "--type", "0xA4D380",
                   "--version", "0x0501", "--image", ErasedImage(), "--drop-at", QString::number(c.atByte)};
  if (*c.line) args << "--drop-line" << c.line;
  ModemsimPty sim(args);
  ASSERT_FALSE(sim.path.empty());
  SetOption("General/ModemGuardTime", 200);  // the simulator's: the escape's waits follow it
  int connected = 0;
  std::string written;
  std::unique_ptr<TFormMain> form;
  {
    ErrorOutput errors;
    form = std::make_unique<TFormMain>(
        std::vector<std::string>{"/WRITE=" + file, "/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"},
        Classes());
    VZelModem& modem = form->ModemLink().Modem();
    const auto windowCall = modem.ChangedCall;
    modem.ChangedCall.Set(&connected, [&, windowCall](void* s, VZelModemPerifRecord_Call* call, const std::string& p,
                                                      VZelModem_CallType t, VZelModem_CallState st, int32_t pos) {
      if (st == vzmcsActive) ++connected;
      windowCall(s, call, p, t, st, pos);
    });
    form->show();
    const bool closed = RunUntil([&] { return form->IsClosed(); }, 90000);
    written = errors.Take();
    ASSERT_TRUE(closed) << written;
  }
  std::vector<std::string> printed;
  for (std::string l; !(l = sim.TakeLine()).empty();) printed.push_back(l);
  EXPECT_EQ(printed, std::vector<std::string>{"call dropped"});
  EXPECT_EQ(form->GetExitCode(), ExitFailure);
  std::string reason = Text(*form, "CallLost");
  if (std::string(c.line) == "first")
    reason += " " + FormatArgs(Text(*form, "CommPortLost"), {TVarRec(sim.path)});
  EXPECT_EQ(LinesOf(written), std::vector<std::string>{WriteFailedLine(*form, reason, c.partly)});
  // Nothing goes to the device after the drop: the call is not made again.
  EXPECT_EQ(connected, 1);
}

INSTANTIATE_TEST_SUITE_P(ModemReportsFirst, CallDroppedDuringAWrite,
                         ::testing::Values(DropCase{"AtTheLogin", 20, "", false}, DropCase{"InTheData", 150, "", false},
                                           DropCase{"LaterThenThePortGoes", 300, "after", true}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(PortReportsFirst, CallDroppedDuringAWrite,
                         ::testing::Values(DropCase{"AtTheLogin", 20, "first", false},
                                           DropCase{"InTheData", 300, "first", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window ended another way while the run's bound holds its line for the hang-up of a call still
// up: closed, the desktop session ending, the application asked to quit, the process asked to quit
// by a signal (a script's time limit, Ctrl+C). The held line is told once, with the hang-up's
// outcome, and the run ends with 2.
enum class WindowEnd { Close, EndOfSession, Quit, Terminate, Interrupt };

struct HeldLineCase {
  const char* name;
  WindowEnd end;
  const char* hangUp;   // kx-modemsim's hang-up option, "" it hangs up
  const char* outcome;  // the text the line ends with
  const char* callEnd;  // what the simulated modem printed of its call ("": nothing)
};

class WindowEndedDuringTheHeldHangUp : public LineLoss, public ::testing::WithParamInterface<HeldLineCase> {
protected:
  static void EndWindow(TFormMain& window, WindowEnd end)
  {
    switch (end) {
    case WindowEnd::Close: window.close(); break;
    case WindowEnd::EndOfSession:
      QMetaObject::invokeMethod(&window, [w = &window] { w->EndSession(); }, Qt::QueuedConnection);
      break;
    case WindowEnd::Quit: {
      QEvent quit(QEvent::Quit);
      QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
      break;
    }
    case WindowEnd::Terminate: std::raise(SIGTERM); break;
    case WindowEnd::Interrupt: std::raise(SIGINT); break;
    }
  }
};

TEST_P(WindowEndedDuringTheHeldHangUp, TellsTheHeldLineOnceAndEndsWithTwo)
{
  const HeldLineCase& c = GetParam();
  const std::string file = SavedConfiguration("write.xml");
  // The device falls silent mid-write behind a call that stays up.
  QStringList args{"--unlocked", "--guard", "200", "--dial-delay", "300", "--device", "5", "--type", "0xA4D380",
                   "--version", "0x0501", "--image", ErasedImage(), "--stall-at", "150"};
  if (*c.hangUp) args << c.hangUp;
  ModemsimPty sim(args);
  ASSERT_FALSE(sim.path.empty());
  SetOption("General/ModemGuardTime", 200);
  SetOption("General/RunBound", 15);
  std::string written;
  std::unique_ptr<TFormMain> form;
  bool ended = false;
  {
    ErrorOutput errors;
    form = std::make_unique<TFormMain>(
        std::vector<std::string>{"/WRITE=" + file, "/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"},
        Classes());
    form->show();
    TFormMain* window = form.get();
    const bool closed = RunUntil(
        [&] {
          // The bound has struck (its exit code is set) while the call is still up: the hang-up is under way.
          if (!ended && window->GetExitCode() == ExitFailure && window->ModemLink().CallCount() > 0) {
            ended = true;
            EndWindow(*window, c.end);
          }
          return window->IsClosed();
        },
        90000);
    written = errors.Take();
    ASSERT_TRUE(closed) << written;
  }
  ASSERT_TRUE(ended) << written;
  sim.Stop();
  std::vector<std::string> printed;
  for (std::string l; !(l = sim.TakeLine()).empty();) printed.push_back(l);
  EXPECT_EQ(printed, *c.callEnd ? std::vector<std::string>{c.callEnd} : std::vector<std::string>{});
  EXPECT_EQ(form->GetExitCode(), ExitFailure);
  const std::vector<std::string> lines = LinesOf(written);
  ASSERT_EQ(lines.size(), 1u) << written;
  const std::string head = platform::UiToQString(FormatArgs(Text(*form, "RunNoResult"), {15})).toLocal8Bit().toStdString();
  const std::string tail = platform::UiToQString(Text(*form, c.outcome)).toLocal8Bit().toStdString();
  EXPECT_TRUE(lines[0].starts_with(head)) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" " + tail)) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowEndedDuringTheHeldHangUp,
    ::testing::Values(HeldLineCase{"ClosedHungUp", WindowEnd::Close, "", "CallHungUp", ""},
                      HeldLineCase{"SessionEndHungUp", WindowEnd::EndOfSession, "", "CallHungUp", ""},
                      HeldLineCase{"QuitHungUp", WindowEnd::Quit, "", "CallHungUp", ""},
                      HeldLineCase{"TerminatedHungUp", WindowEnd::Terminate, "", "CallHungUp", ""},
                      HeldLineCase{"InterruptedHungUp", WindowEnd::Interrupt, "", "CallHungUp", ""},
                      HeldLineCase{"ClosedHangUpRefused", WindowEnd::Close, "--refuse-hangup", "ModemNotHungUp",
                                   "call ended by DTR"},
                      HeldLineCase{"TerminatedHangUpRefused", WindowEnd::Terminate, "--refuse-hangup",
                                   "ModemNotHungUp", "call ended by DTR"},
                      HeldLineCase{"SessionEndHangUpUnanswered", WindowEnd::EndOfSession, "--silent-hangup",
                                   "ModemNotHungUp", "call ended by DTR"},
                      HeldLineCase{"InterruptedHangUpUnanswered", WindowEnd::Interrupt, "--silent-hangup",
                                   "ModemNotHungUp", "call ended by DTR"}),
    [](const auto& info) { return std::string(info.param.name); });

// A direct line whose port goes away while the write runs (a USB adapter pulled).
TEST_F(LineLoss, PortGoneDuringADirectWriteEndsWithTwoAndSaysSo)
{
  const std::string file = SavedConfiguration("write.xml");
  DevsimPty sim({"--protocol", "5", "--type", "0xA4D380", "--version", "0x0501", "--password", "1234", "--image",
                 ErasedImage(), "--pace", "1200"});
  ASSERT_FALSE(sim.path.empty());
  std::string written;
  std::unique_ptr<TFormMain> form;
  {
    ErrorOutput errors;
    form = std::make_unique<TFormMain>(std::vector<std::string>{"/WRITE=" + file, "/PORT=" + sim.path, "/PASSWORD=1234"},
                                       Classes());
    form->show();
    bool pulled = false;
    const bool closed = RunUntil(
        [&] {
          TKXUniversal* e = form->GetController()->GetEngine();
          // Pulled once the write runs, which at 1200 bit/s takes seconds.
          if (!pulled && e && !qobject_cast<TKxDetect*>(e) && e->WriteRequest && e->GetConnState() == ConnStateWorking) {
            pulled = true;
            sim.Stop();
          }
          return form->IsClosed();
        },
        60000);
    written = errors.Take();
    ASSERT_TRUE(closed) << written;
    ASSERT_TRUE(pulled) << written;
  }
  EXPECT_EQ(form->GetExitCode(), ExitFailure);
  const std::string reason = FormatArgs(Text(*form, "CommPortLost"), {TVarRec(sim.path)});
  // Pulled as the write starts, before its first commit as a rule; a busy machine may be later.
  const std::vector<std::string> lines = LinesOf(written);
  ASSERT_EQ(lines.size(), 1u) << written;
  EXPECT_TRUE(lines[0] == WriteFailedLine(*form, reason, false) || lines[0] == WriteFailedLine(*form, reason, true))
      << lines[0];
}

// A dial the modem never answers: the run's bound names the call, not a transfer that never began.
TEST_F(LineLoss, CallThatNeverConnectsIsNamedAtTheRunsBound)
{
  const std::string file = SavedConfiguration("write.xml");
  ModemsimPty sim({"--unlocked", "--guard", "200", "--dial-delay", "600000", "--device", "5"});
  ASSERT_FALSE(sim.path.empty());
  SetOption("General/ModemGuardTime", 200);
  SetOption("General/RunBound", 12);  // well after the dial went out
  std::string written;
  const auto form =
      RunToClose({"/WRITE=" + file, "/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"}, 60000, written);
  ASSERT_TRUE(form) << written;
  EXPECT_EQ(form->GetExitCode(), ExitFailure);
  const std::string line =
      FormatArgs(Text(*form, "CallNotConnected"), {TVarRec("420123456")}) + " " + Text(*form, "WriteNothing");
  EXPECT_EQ(LinesOf(written), std::vector<std::string>{platform::UiToQString(line).toLocal8Bit().toStdString()});
}

// A modem left inside a dead data call by an earlier run: it is taken out of the call and hung up,
// and the run dials and writes as usual.
TEST_F(LineLoss, ModemFoundInACallIsHungUpAndTheWriteGoesOn)
{
  const std::string file = SavedConfiguration("write.xml");
  const QString memory = dir.filePath("memory.bin");
  ModemsimPty sim({"--unlocked", "--dead-call", "--guard", "200", "--device", "5", "--type", "0xA4D380", "--version",
                   "0x0501", "--image", ErasedImage(), "--save", memory});
  ASSERT_FALSE(sim.path.empty());
  // The dead call leaves the port silent: a short search finds that as well as a whole one.
  SetOption("General/PortSearchBound", 2);
  std::string written;
  const auto form =
      RunToClose({"/WRITE=" + file, "/PORT=" + sim.path, "/PHONE=420123456", "/PASSWORD=1234"}, 90000, written);
  ASSERT_TRUE(form) << written;
  EXPECT_EQ(form->GetExitCode(), ExitSuccess) << written;
  sim.Stop();
  QFile saved(memory);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("WELL 7"));
}

// A port that cannot be opened ends the run as failed, with its reason.
TEST_F(LineLoss, PortThatCannotBeOpenedEndsWithTwoAndSaysSo)
{
  const std::string file = SavedConfiguration("write.xml");
  const std::string port = dir.filePath("ttyGone").toStdString();
  std::string written;
  const auto form = RunToClose({"/WRITE=" + file, "/PORT=" + port}, 30000, written);
  ASSERT_TRUE(form) << written;
  EXPECT_EQ(form->GetExitCode(), ExitFailure);
  // Why it could not be opened and that nothing was written: a port that never opened was not lost.
  const std::string reason =
      FormatArgs(Text(*form, "CommPortCannotOpen"), {TVarRec(port)}) + " " + Text(*form, "WriteNothing");
  EXPECT_EQ(LinesOf(written), std::vector<std::string>{platform::UiToQString(reason).toLocal8Bit().toStdString()});
}

} // namespace
} // namespace kxtest
