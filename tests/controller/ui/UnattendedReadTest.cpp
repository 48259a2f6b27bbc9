// "/READ=" end to end: the program against kx-devsim on a pseudo-terminal reads the device and ends
// with the read's exit code.
#include "ErrorOutput.h"
#include "MainWindowRig.h"
#include "controller/ui/TFormMsgBox.h"
#include "support/TestPaths.h"
#include "foundation/ZelFormat.h"
#include "platform/UiText.h"

#include <QFile>
#include <QProcess>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace kxtest {
namespace {

constexpr uint32_t kOther = 0xB512F0;

// kx-devsim serving a device that holds the test module's older layout: A5 A6, used length 25, ten
// bytes, "PUMP".
class Devsim {
public:
  Devsim(const QTemporaryDir& dir, const QStringList& args)
  {
    const QString imagePath = dir.filePath("device.img");
    image = {char(0xA5), char(0xA6), 0, 25};
    for (int i = 0; i < 10; ++i) image += char(0x11 * (i + 1));
    image += std::string("PUMP") + '\0';
    image.resize(1024, char(0xEE));
    QFile f(imagePath);
    if (f.open(QIODevice::WriteOnly)) f.write(image.data(), qint64(image.size()));
    f.close();
    savePath = dir.filePath("saved.img");
    process.start(kxtest::DevsimPath(),
                  args + QStringList{"--type", "0xA4D380", "--version", "0x0501", "--password", "1234", "--image",
                                     imagePath, "--save", savePath});
    if (process.waitForStarted(10000) && process.waitForReadyRead(10000))
      path = process.readLine().trimmed().toStdString();
  }
  ~Devsim() { Stop(); }
  // Ends the simulator; its memory is then in the saved file.
  std::string Stop()
  {
    if (process.state() != QProcess::NotRunning) {
      process.terminate();
      process.waitForFinished(10000);
    }
    QFile f(savePath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
  }
  QProcess process;
  std::string path, image;
  QString savePath;
};

std::vector<ModuleClass> TwoModules()
{
  TestModuleShape other;
  other.name = "B5";
  other.types = {{kOther, {0x0301}, "Unit B5"}};
  other.memorySize = 1024;
  std::vector<ModuleClass> classes = Classes();
  classes.push_back(TestModuleClass(other));
  return classes;
}

// Runs the program with its parameters until it closes; its exit code, 0 when it did not close.
int RunProgram(std::vector<std::string> params, std::vector<ModuleClass> classes)
{
  auto form = std::make_unique<TFormMain>(std::move(params), std::move(classes));
  form->show();
  if (!RunUntil([&] { return form->IsClosed(); }, 60000)) return 0;
  return form->GetExitCode();
}

class UnattendedRead : public MainWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnattendedRead, ReadsTheDeviceAndEndsWithOne)
{
  Devsim sim(dir, {"--protocol", GetParam()});
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  QDeadlineTimer within(60000);
  EXPECT_EQ(RunProgram({"/READ=", "/PORT=" + sim.path, "/PASSWORD=1234"}, Classes()), ExitSuccess);
  EXPECT_FALSE(within.hasExpired());
  EXPECT_EQ(sim.Stop(), sim.image);  // a read writes nothing
}

INSTANTIATE_TEST_SUITE_P(Protocols, UnattendedRead, ::testing::Values("3", "4", "5"),
                         [](const auto& info) { return std::string("Protocol") + info.param; });

TEST_F(MainWindow, UnattendedReadOfAnotherTypeTakesTheDevicesModuleWithoutAQuestion)
{
  // The configuration held at the start is of another type.
  std::string held;
  {
    auto form = std::make_unique<TFormMain>(std::vector<std::string>{}, TwoModules());
    form->show();
    ASSERT_TRUE(RunUntil([&] { return form->IsRunning(); }, 5000));
    form->GetController()->NewConfigurationClick(kOther, 0x0301);
    held = dir.filePath("other.xml").toStdString();
    form->SaveConfigFile(QString::fromStdString(held));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(held)));
  }
  Devsim sim(dir, {"--protocol", "5"});
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  auto form = std::make_unique<TFormMain>(std::vector<std::string>{held, "/READ=", "/PORT=" + sim.path, "/PASSWORD=1234"},
                                          TwoModules());
  form->show();
  ASSERT_TRUE(RunUntil([&] { return form->IsClosed(); }, 60000));
  EXPECT_EQ(form->GetExitCode(), ExitSuccess);
  EXPECT_EQ(form->GetController()->GetCurrentIndex(), 0);  // the device's own module
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  ASSERT_NE(module.Station, nullptr);
  EXPECT_EQ(module.Station->GetBytes(), "PUMP");
  EXPECT_EQ(form->MessageWindow().QueueLength(), 0);  // no question, no notice
  EXPECT_EQ(sim.Stop(), sim.image);
}

// How an unattended run on a silent port ends: at the run's own bound (shortened here), or when
// the search for a device has ended (its bound shortened here too).
struct SilentEnd {
  const char* name;
  int boundSeconds;  // the settings value, 0 none
  const char* key; // the reason the run gives on its error output
  int searchSeconds = 0;  // the search's bound, 0 none
};

class UnattendedSilentPort : public MainWindow, public ::testing::WithParamInterface<SilentEnd> {};

TEST_P(UnattendedSilentPort, EndsWithTwoAndSaysWhyOnTheErrorOutput)
{
  // A pseudo-terminal nobody answers on.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string path = ptsname(master);
  QTimer drain;  // what the program sends goes nowhere
  QObject::connect(&drain, &QTimer::timeout, [&] {
    char buf[256];
    while (read(master, buf, sizeof buf) > 0) {
    }
  });
  drain.start(5);
  QDeadlineTimer within(60000);
  ErrorOutput errors;
  if (GetParam().boundSeconds) SetOption("General/RunBound", GetParam().boundSeconds);
  if (GetParam().searchSeconds) SetOption("General/PortSearchBound", GetParam().searchSeconds);
  auto form = std::make_unique<TFormMain>(std::vector<std::string>{"/READ=", "/PORT=" + path}, Classes());
  form->show();
  const bool closed = RunUntil([&] { return form->IsClosed(); }, 60000);
  const std::string written = errors.Take();
  drain.stop();
  close(master);
  ASSERT_TRUE(closed);
  EXPECT_EQ(form->GetExitCode(), ExitFailure);
  EXPECT_FALSE(within.hasExpired());
  // The reason, and that nothing was read.
  const std::string reason = FormatArgs(form->Language()->GetText("Texts", GetParam().key, ""), {GetParam().boundSeconds}) +
                             " " + form->Language()->GetText("Texts", "ReadNothing", "");
  ASSERT_GT(reason.size(), 1u);
  EXPECT_NE(written.find(platform::UiToQString(reason).toLocal8Bit().toStdString() + "\n"), std::string::npos) << written;
}

// A run that ends without success by a path that told nothing still leaves its one line for the
// script: a run ended with 2 that its cause is not known, a window closed before the run's result
// (the code preset for the orders, 3) that it was closed.
struct UntoldEnd {
  const char* name;
  bool closedByUser;  // else ended with 2 by a path that told nothing
  const char* key;
  int exitCode;
};

class UnattendedUntoldEnd : public MainWindow, public ::testing::WithParamInterface<UntoldEnd> {};

TEST_P(UnattendedUntoldEnd, LeavesItsOneLine)
{
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string path = ptsname(master);
  ErrorOutput errors;
  auto form = std::make_unique<TFormMain>(std::vector<std::string>{"/READ=", "/PORT=" + path}, Classes());
  form->show();
  ASSERT_TRUE(RunUntil([&] { return form->IsRunning(); }, 10000));
  ASSERT_EQ(form->MessageWindow().LinesEchoed(), 0);
  if (GetParam().closedByUser) {
    ASSERT_EQ(form->GetExitCode(), ExitInterrupted);
    form->close();
  } else {
    form->SetExitCode(ExitFailure);
    form->CloseMainWindow();
  }
  const bool closed = RunUntil([&] { return form->IsClosed(); }, 60000);
  const std::string written = errors.Take();
  close(master);
  ASSERT_TRUE(closed);
  EXPECT_EQ(form->GetExitCode(), GetParam().exitCode);
  const std::string line = form->Language()->GetText("Texts", GetParam().key, "");
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(written, platform::UiToQString(line).toLocal8Bit().toStdString() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Ends, UnattendedUntoldEnd,
                         ::testing::Values(UntoldEnd{"FailureNobodyTold", false, "RunNoCause", ExitFailure},
                                           UntoldEnd{"ClosedBeforeTheResult", true, "RunClosedEarly", ExitInterrupted}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Ends, UnattendedSilentPort,
                         ::testing::Values(SilentEnd{"AtTheRunsBound", 4, "RunNoResult"},
                                           SilentEnd{"WhenTheSearchEnds", 0, "CommPortNoDevice", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
