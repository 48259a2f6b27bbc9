#include "support/TestPaths.h"
#include "support/RunUntil.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The password handed over in the environment is gone from the program's own start-up block once
// read: another process of the user reading /proc/<pid>/environ finds no trace of it.
TEST(PasswordEnvironment, TheProgramsOwnBlockNoLongerHoldsIt)
{
  const QByteArray secret = "Pw-4711-start-block";
  QTemporaryDir home;
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("HOME", home.path());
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

} // namespace
