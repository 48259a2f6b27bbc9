// A write past the file-size limit fails as on a full disk: KXInit started under a limit by a parent
// that leaves SIGXFSZ as the system sets it lives, ends its run with its own exit code and keeps its
// settings file whole.
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

TEST(FileSizeLimit, TheProgramLivesAndKeepsItsSettingsWhole)
{
  QTemporaryDir home;
  const QString folder = home.filePath("config/ZEL s.r.o.");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Larger than the limit: the close's write of "FirstTime" cannot go out whole.
  QByteArray settings = "[General]\nTextForm=\"UTF-8\"\n\n[Options]\nFirstTime=\"1\"\n";
  for (int i = 0; i < 300; ++i) settings += "Notes\\" + QByteArray::number(i) + "=\"" + QByteArray(48, 'x') + "\"\n";
  ASSERT_GT(settings.size(), 15 * 1024);
  QFile file(folder + "/KX Init.ini");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(settings);
  file.close();
  QProcess program;
  program.setProcessEnvironment(kxtest::ProgramEnvironment(home));
  program.setChildProcessModifier([] {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  program.start(kxtest::KxInitPath(), {"/READ=", "/PORT=" + home.filePath("no-such-port")});
  ASSERT_TRUE(program.waitForFinished(120000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
  EXPECT_EQ(program.exitCode(), 2) << program.readAllStandardError().toStdString();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), settings);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file left
}

} // namespace
