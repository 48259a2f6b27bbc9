#include "controller/VUniModule.h"
#include "support/RunUntil.h"
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// The password handed over in the environment is gone from the program's own start-up block once
// read: another process of the user reading /proc/<pid>/environ finds no trace of it.
TEST(PasswordEnvironment, TheProgramsOwnBlockNoLongerHoldsIt)
{
  const QByteArray secret = "Pw-4711-start-block";
  QTemporaryDir home;
  QProcess program;
  QProcessEnvironment env = kxtest::ProgramEnvironment(home);
  env.insert("KXINIT_PASSWORD", QString::fromLatin1(secret));
  program.setProcessEnvironment(env);
  program.start(kxtest::KxInitPath(), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  QFile environ(QStringLiteral("/proc/%1/environ").arg(program.processId()));
  QByteArray block;
  const bool cleared = kxtest::RunUntil([&] {
    if (!environ.open(QIODevice::ReadOnly)) return false;
    block = environ.readAll();
    environ.close();
    // Still the program's block (not a finished process's empty one), without the password.
    return block.contains("QT_QPA_PLATFORM=offscreen") && !block.contains(secret);
  }, 30000, 20);
  const bool running = program.state() == QProcess::Running;
  program.kill();
  program.waitForFinished(10000);
  EXPECT_TRUE(running);
  EXPECT_TRUE(cleared) << "the start-up block still holds the password";
}

// The test runner's own developer notes, password and folders stay out of the programs a test starts:
// an unattended run that fails writes its one line naming why, and nothing else.
TEST(ProgramEnvironment, TheTestRunnersOwnSetupStaysOut)
{
  QTemporaryDir home, runner;
  const struct {
    const char* name;
    QByteArray value;
  } set[] = {{"KXINIT_DEBUG_NOTES", "1"},
             {"KXINIT_PASSWORD", "runner"},
             {"XDG_CONFIG_DIRS", runner.path().toUtf8()},
             {"XDG_DATA_HOME", runner.path().toUtf8()},
             {"XDG_CACHE_HOME", runner.path().toUtf8()}};
  std::vector<std::pair<const char*, std::optional<QByteArray>>> before;
  for (const auto& v : set) {
    before.emplace_back(v.name, qEnvironmentVariableIsSet(v.name) ? std::optional(qgetenv(v.name)) : std::nullopt);
    qputenv(v.name, v.value);
  }
  QByteArray errors;
  const int code = kxtest::RunProgram(home, {"/WRITE=" + home.filePath("missing.xml")}, 60000, &errors);
  for (const auto& [name, value] : before)
    if (value) qputenv(name, *value);
    else qunsetenv(name);
  EXPECT_EQ(code, ExitFailure) << errors.toStdString();
  EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
  EXPECT_TRUE(QDir(runner.path()).isEmpty()) << "the program wrote into the runner's folders";
}

} // namespace
