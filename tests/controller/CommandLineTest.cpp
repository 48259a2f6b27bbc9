/*
 * Checks how start parameters are sorted into switches, files, a password and refusals. Each test
 * builds a TCommandLine from a plain list and questions it; GivenPassword also gets the
 * environment's value as an argument, so the process's own environment plays no part. Refused
 * judges the whole line at once, because what is allowed depends on whether it asks for an
 * unattended run.
 */
#include "controller/CommandLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CommandLine, SwitchesByKnownPrefixOnlyAndFilesOtherwise)
{
  // "/unknown" starts with a slash but has no known prefix, so it counts as a file just as
  // "/home/u/cfg.xml" does. "/write2=" is known and stays out of the files.
  const TCommandLine line({"/write2=/home/u/my cfg.xml", "/home/u/cfg.xml", "/Port=/dev/ttyUSB0", "/WRITE=a.xml",
                           "/WRITE=b.xml", "", "/unknown", "c.eep"});
  // For a repeated switch WriteFile gives the last value, whereas Value, further down, gives the
  // first.
  EXPECT_EQ(line.WriteFile(), "b.xml");
  // An empty parameter (an unset variable in a script) names no file.
  EXPECT_EQ(line.Files(), (std::vector<std::string>{"/home/u/cfg.xml", "/unknown", "c.eep"}));
  std::string v;
  ASSERT_TRUE(line.Value("/PORT=", v));
  EXPECT_EQ(v, "/dev/ttyUSB0");
  ASSERT_TRUE(line.Value("/WRITE=", v));
  EXPECT_EQ(v, "a.xml");  // the first one
  EXPECT_FALSE(line.Has("/READ="));
  EXPECT_FALSE(line.Has("/PASSWORD="));
}

TEST(CommandLine, ReadAloneNamesNoFile)
{
  const TCommandLine line({"/READ="});
  // A switch with nothing after its "=" is still present; Has looks at the prefix, not the value.
  EXPECT_TRUE(line.Has("/READ="));
  EXPECT_EQ(line.WriteFile(), "");
  EXPECT_TRUE(line.Files().empty());
}

struct SuffixCase {
  const char* name;
  TConfigFileKind kind;
};

class ConfigSuffix : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(ConfigSuffix, ByExtensionWithoutCase) { EXPECT_EQ(ConfigFileKindOf(GetParam().name), GetParam().kind); }

// Only the file name's own extension counts: "/dir.xml/noext" is Unknown although its folder ends
// in ".xml".
INSTANTIATE_TEST_SUITE_P(Cases, ConfigSuffix,
                         ::testing::Values(SuffixCase{"a.xml", TConfigFileKind::Xml}, SuffixCase{"/x/A.XML", TConfigFileKind::Xml},
                                           SuffixCase{"b.Eep", TConfigFileKind::Eep}, SuffixCase{"c.txt", TConfigFileKind::Unknown},
                                           SuffixCase{"/dir.xml/noext", TConfigFileKind::Unknown},
                                           SuffixCase{"", TConfigFileKind::Unknown}));

TEST(CommandLine, PasswordFromTheSwitchAFileOrTheEnvironment)
{
  QTemporaryDir dir;
  const std::string file = dir.filePath("site.pass").toStdString();
  {
    // The inner block closes the file, so its bytes are on disk before GivenPassword reads it.
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("4321\r\nsecond line\n");
  }
  // The switch wins over the environment even when its value is empty. One "@" names a file, of
  // which the first line counts without its line end; "@@" stands for a password that begins with
  // "@", so "@@1234" gives "@1234". An empty environment value is the same as none.
  struct Case {
    std::vector<std::string> params;
    const char* environment;
    bool given;
    const char* password;
  } cases[] = {
      {{"/PASSWORD=1234"}, "9999", true, "1234"},
      {{"/password=@" + file}, nullptr, true, "4321"},
      {{"/PASSWORD=@@1234"}, nullptr, true, "@1234"},
      {{"/PASSWORD="}, "9999", true, ""},
      {{}, "9999", true, "9999"},
      {{}, "", false, ""},
      {{}, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    const TGivenPassword p = GivenPassword(TCommandLine(c.params), c.environment);
    EXPECT_EQ(p.Given, c.given) << ::testing::PrintToString(c.params);
    EXPECT_EQ(p.Password, c.password) << ::testing::PrintToString(c.params);
    EXPECT_EQ(p.FileError, "");
  }
}

TEST(CommandLine, PasswordFileThatCannotBeReadGivesNoPasswordAndAReason)
{
  QTemporaryDir dir;
  const std::string missing = dir.filePath("missing.pass").toStdString();
  // Saved in code page 1250 ("heslo" with a Czech letter), not UTF-8: its letter would not survive.
  const std::string other = dir.filePath("other.pass").toStdString();
  {
    QFile f(QString::fromStdString(other));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first byte, 0x9A, cannot start a character in UTF-8, so the file is rejected rather than
    // read with a changed letter.
    f.write("\x9Ailhouette\r\n");
  }
  // The four failures are a file that does not exist, a folder, a bare "@" with no name, and text
  // that is not UTF-8. Each reports the name as given, even the empty one.
  for (const std::string& name : {missing, dir.path().toStdString(), std::string(), other}) {
    // The environment never stands in for a file that was named.
    const TGivenPassword p = GivenPassword(TCommandLine({"/PASSWORD=@" + name}), "9999");
    EXPECT_FALSE(p.Given) << name;
    EXPECT_EQ(p.Password, "") << name;
    EXPECT_EQ(p.FileName, name);
    EXPECT_NE(p.FileError, "") << name;
  }
}

// An unattended run refuses what it does not take; everything the program defines passes, and a run
// with its window takes any name.
struct RefusalCase {
  std::vector<std::string> params;
  TCommandLine::Refusal::Kind kind;
  // The refused parameter exactly as typed, or empty when nothing is refused.
  std::string param;
};

class CommandLineRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CommandLineRefusal, NamesWhatAnUnattendedRunDoesNotTake)
{
  const TCommandLine::Refusal refused = TCommandLine(GetParam().params).Refused();
  EXPECT_EQ(refused.kind, GetParam().kind);
  EXPECT_EQ(refused.param, GetParam().param);
}

using R = TCommandLine::Refusal;
// "/WRITE=" or "/READ=" makes a run unattended; "/WRITE2=" alone does not, so even "/unknown"
// passes beside it. A file is refused next to "/WRITE=", yet accepted next to "/READ=". The
// misspelt "/WRTE=" passes because nothing else on that line asks for an unattended run, while
// "/PROT=" is refused because "/READ=" does.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefusal,
    ::testing::Values(
        RefusalCase{{"/WRITE=a.xml", "b.xml"}, R::FileBesideWrite, "b.xml"},
        RefusalCase{{"/WRITE=a.xml", "/BOGUS"}, R::UnknownSwitch, "/BOGUS"},
        RefusalCase{{"/WRTE=a.xml", "/PORT=/dev/ttyUSB0"}, R::None, ""},  // no run without the window: it opens
        RefusalCase{{"/READ=", "/PROT=/dev/ttyUSB0"}, R::UnknownSwitch, "/PROT=/dev/ttyUSB0"},
        RefusalCase{{"/WRITE=a.xml", "/home/u/b.xml"}, R::FileBesideWrite, "/home/u/b.xml"},
        RefusalCase{{"/write=/home/u/my cfg.xml", "/WRITE=b.xml", "/port=/dev/ttyUSB0", "/PHONE=+420123",
                     "/PASSWORD=@/tmp/p", "/WRITE2=c.xml", ""},
                    R::None, ""},
        RefusalCase{{"/READ=", "/home/u/cfg.xml"}, R::None, ""},
        RefusalCase{{"/READ=anything", "/PORT=/dev/ttyS0"}, R::None, ""},
        RefusalCase{{"/WRITE2=a.xml", "b.xml", "/unknown"}, R::None, ""}));
