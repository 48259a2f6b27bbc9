/*
 * Checks how INI text is parsed, how values are looked up and what a load reports. A table of tiny
 * files feeds one parameterised test, which parses bytes in memory and compares a single lookup
 * with the expected result. Separate tests cover the choice between UTF-8 and Windows-1250, the
 * length limit of GetString, and the states Load reports. Only the load test touches the disk,
 * inside a temporary directory.
 */
#include "foundation/ZelIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace {

struct IniCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // characters GoogleTest accepts.
  const char* name;
  std::string file;
  std::string section;
  std::string key;
  // nullopt means no such key, while an empty string means the key is there with nothing after the
  // equals sign.
  std::optional<std::string> value;
};

class IniValueTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniValueTest, FindsTheValueAsWindowsDoes)
{
  const IniCase& c = GetParam();
  const VZelIniFile ini = VZelIniFile::FromBytes(c.file);
  // Holds for the EmptyFile case too: text without any keys still counts as read.
  EXPECT_EQ(ini.State(), VZelIniFile::TState::Read);
  EXPECT_EQ(ini.Value(c.section, c.key), c.value);
}

const std::string kUnit = "\" bar\", 2, -1, 10";

// Lookup stays in the first matching section: with [S] a=1 followed by [s] b=3, b is not found. In
// the fallback cases one byte that is invalid as UTF-8 switches the text to Windows-1250, so B0
// comes back as C2 B0. Literals are split before "C" and "en" because a hex escape would otherwise
// swallow the following hex digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniValueTest,
    ::testing::Values(
        IniCase{"Plain", "[Analog Inputs]\n4=" + kUnit + "\n", "Analog Inputs", "4", kUnit},
        IniCase{"SectionCaseIgnored", "[ANALOG inputs]\n4=x\n", "Analog Inputs", "4", "x"},
        IniCase{"KeyCaseIgnored", "[S]\nUnit=x\n", "s", "UNIT", "x"},
        IniCase{"CaseIgnoredBeyondAscii", "[Měření]\nČíslo=x\n", "MĚŘENÍ", "čÍSLO", "x"},
        IniCase{"ValueTrimmed", "[S]\n  4 \t=  \t" + kUnit + " \t \r\n", "S", "4", kUnit},
        IniCase{"NamesTrimmed", "  [ Analog Inputs ]  \n 4 = x\n", "Analog Inputs", "4", "x"},
        IniCase{"QuotesKept", "[S]\nk=\"abc\"\n", "S", "k", "\"abc\""},
        IniCase{"SingleQuotesKept", "[S]\nk='abc'\n", "S", "k", "'abc'"},
        IniCase{"EqualsInValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
        IniCase{"EmptyValueIsNotMissing", "[S]\nk=\n", "S", "k", ""},
        IniCase{"FirstKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        IniCase{"RepeatedSectionIgnored", "[S]\na=1\n[s]\na=2\nb=3\n", "S", "b", std::nullopt},
        IniCase{"RepeatedSectionKeepsFirst", "[S]\na=1\n[s]\na=2\n", "S", "a", "1"},
        IniCase{"LineWithoutEqualsHoldsNoKey", "[S]\nk\n", "S", "k", std::nullopt},
        IniCase{"KeysBeforeAnySection", "k=1\n[S]\n", "S", "k", std::nullopt},
        IniCase{"BrokenHeaderEndsSection", "[S]\n[T\nk=1\n", "S", "k", std::nullopt},
        IniCase{"OtherSection", "[T]\nk=1\n", "S", "k", std::nullopt},
        IniCase{"CrLf", "[S]\r\na=1\r\nb=2\r\n", "S", "b", "2"},
        IniCase{"CrOnly", "[S]\ra=1\rb=2", "S", "b", "2"},
        IniCase{"LastLineWithoutEnd", "[S]\nb=2", "S", "b", "2"},
        IniCase{"ByteOrderMarkDropped", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
        IniCase{"Utf8Kept", "[S]\nk=\" \xC2\xB0" "C\"\n", "S", "k", "\" \xC2\xB0" "C\""},
        IniCase{"Windows1250Fallback", "[S]\nk=\" \xB0" "C\", \x9A\n", "S", "k", "\" \xC2\xB0" "C\", \xC5\xA1"},
        IniCase{"Windows1250Names", "[M\xEC\xF8" "en\xED]\n\xC8\xEDslo=1\n", "M\xC4\x9B\xC5\x99" "en\xC3\xAD",
                "\xC4\x8C\xC3\xADslo", "1"},
        IniCase{"EmptyFile", "", "S", "k", std::nullopt}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

TEST(IniFile, CodePageOfTheText)
{
  EXPECT_FALSE(VZelIniFile::FromBytes("[S]\nk=\xC2\xB0\n").Windows1250());
  EXPECT_TRUE(VZelIniFile::FromBytes("[S]\nk=\xB0\n").Windows1250());
  // Well-formed UTF-8 only: an overlong form, a surrogate and a cut sequence are not.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "\x80"})
    EXPECT_FALSE(IsWellFormedUtf8(bad)) << bad;
  // Covers empty text and sequences of one to four bytes; E2 82 AC passes here, while its first
  // two bytes alone are rejected above.
  for (const char* good : {"", "abc", "\xC2\xB0", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) EXPECT_TRUE(IsWellFormedUtf8(good));
}

struct IniCutCase {
  std::string value;
  // Counts room for a terminator, so at most size - 1 characters come back; 0 must give an empty
  // string too.
  int size;
  std::string expected;
};

TEST(IniFile, GetStringCutsToTheBuffer)
{
  const std::string a300(300, 'a');
  std::string deg300, deg249;
  // Each sign takes two bytes, so size 250 must keep 249 signs, or 498 bytes: the limit counts
  // characters, not UTF-8 bytes.
  for (int i = 0; i < 300; ++i) deg300 += "\xC2\xB0";
  for (int i = 0; i < 249; ++i) deg249 += "\xC2\xB0";
  for (const IniCutCase& c : {IniCutCase{a300, 250, std::string(249, 'a')}, IniCutCase{deg300, 250, deg249},
                           IniCutCase{"abc", 250, "abc"}, IniCutCase{"abc", 3, "ab"}, IniCutCase{"abc", 1, ""},
                           IniCutCase{"abc", 0, ""}}) {
    const VZelIniFile ini = VZelIniFile::FromBytes("[S]\nk=" + c.value + "\n");
    EXPECT_EQ(ini.GetString("S", "k", "def", c.size), c.expected) << c.value.size() << " " << c.size;
  }
  // The default takes the place of a missing key and is cut alike; the trimmed value is cut.
  const VZelIniFile ini = VZelIniFile::FromBytes("[S]\nk=   x  \n");
  EXPECT_EQ(ini.GetString("S", "missing", "default", 250), "default");
  EXPECT_EQ(ini.GetString("S", "missing", "default", 4), "def");
  // Cutting before trimming would leave just a leading space here.
  EXPECT_EQ(ini.GetString("S", "k", "default", 2), "x");
  EXPECT_EQ(VZelIniFile().GetString("S", "k", "default", 250), "default");
}

TEST(IniFile, LoadTellsAbsentFromUnreadable)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();

  const VZelIniFile absent = VZelIniFile::Load(folder + "/none.cfg");
  EXPECT_EQ(absent.State(), VZelIniFile::TState::Absent);
  EXPECT_EQ(absent.Value("S", "k"), std::nullopt);
  // A missing file is a normal outcome and carries no problem text.
  EXPECT_TRUE(absent.Problem().empty());

  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.cfg"));
  // A directory bearing the file's name exists but cannot be read as a file, which forces the
  // failure without changing permissions.
  const VZelIniFile unreadable = VZelIniFile::Load(folder + "/folder.cfg");
  EXPECT_EQ(unreadable.State(), VZelIniFile::TState::Unreadable);
  EXPECT_FALSE(unreadable.Problem().empty());
  EXPECT_EQ(unreadable.GetString("S", "k", "d", 250), "d");

  QFile file(dir.filePath("Cf.cfg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[S]\r\nk= \xB0 \r\n");
  // Flushes the buffered bytes, so the load below sees the full content.
  file.close();
  const VZelIniFile read = VZelIniFile::Load(folder + "/Cf.cfg");
  EXPECT_EQ(read.State(), VZelIniFile::TState::Read);
  EXPECT_EQ(read.Value("s", "K"), "\xC2\xB0");
}

} // namespace
