// An unattended write whose command line holds what it does not take (a file name too many, a switch
// the program does not know) ends with 2 and one line naming it, before anything is written: the
// device keeps its memory and the settings file its bytes.
#include "controller/VUniModule.h"
#include "support/DevsimPty.h"
#include "support/TestPaths.h"
#include "support/UnattendedWrite.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct RefusedCase {
  const char* name;
  QStringList extra;   // after /PORT= and /WRITE=
  const char* named;   // what the line names
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class CommandLineRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CommandLineRefused, EndsWithTwoAndOneLineBeforeAnythingIsWritten)
{
  const RefusedCase& c = GetParam();
  QTemporaryDir home;
  const QByteArray settings("[Options]\nGeneral\\Language=English\nFirstTime=1\n");
  ASSERT_TRUE(kxtest::WriteProgramSettings(home, settings));
  const QString memory = home.filePath("memory.bin");
  QByteArray errors;
  int exitCode = -1;
  {
    kxtest::DevsimPty sim({"--save", memory});
    ASSERT_FALSE(sim.path.empty());
    exitCode = kxtest::RunProgram(
        home, QStringList{"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + kxtest::SampleA4D380()} + c.extra,
        60000, &errors);
    sim.Stop();
  }
  EXPECT_EQ(exitCode, ExitFailure);
  const QList<QByteArray> lines = errors.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 1) << errors.toStdString();
  EXPECT_NE(lines[0].indexOf(c.named), -1) << errors.toStdString();
  QFile saved(memory);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), kxtest::UntouchedMemory({}));
  QFile ini(home.filePath("config/ZEL s.r.o./KX Init.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(ini.readAll(), settings);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineRefused,
                         ::testing::Values(RefusedCase{"FileTooMany", {"b.xml"}, "b.xml"},
                                           RefusedCase{"UnknownSwitch", {"/BOGUS"}, "/BOGUS"}));

} // namespace
