#include "foundation/LanguageLines.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

std::string Value(const VZelLanguageLines& lines, const char* section, const char* key)
{
  VZelLanguageLines::Match m;
  return lines.FindSectionValue(section, key, m) ? std::string(m.value) : std::string("<none>");
}

TEST(LanguageLines, ContinuationLinesJoinFromTheEnd)
{
  const VZelLanguageLines lines("\xEF\xBB\xBF[S]\r\nA=\"one \"+\r\n  \"two \"+\r\n\"three\"\r\nB=\"x\"+\r\n#13#10+\r\n\"y\"\r\n"
                                "C=4+\r\n\"z\"\r\nD=text+\r\n\"w\"\r\nE=\"e\"+\r\n\r\n\"f\"\r\n");
  EXPECT_EQ(Value(lines, "S", "A"), "\"one two three\"");
  EXPECT_EQ(Value(lines, "S", "B"), "\"x\"#13#10\"y\"");
  EXPECT_EQ(Value(lines, "S", "C"), "4\"z\""); // a character code before "+" joins too
  EXPECT_EQ(Value(lines, "S", "D"), "text+");  // a "+" after an unquoted word joins nothing
  EXPECT_EQ(Value(lines, "S", "E"), "\"e\"+"); // nor does one before an empty line
}

struct KeyCase {
  const char* request;
  const char* expected;
};

class LanguageKeyLineTest : public ::testing::TestWithParam<KeyCase> {
protected:
  static const VZelLanguageLines& Lines()
  {
    static const VZelLanguageLines lines("Before=\"ignored\"\n[K]\r;Comment=\"c\"\rBlank =\"b\"\r\n \"Quoted=1\"\n"
                                         "Plain=\"p\"\nPl*n=\"wild\"\nWi?d*=\"w\"\nx\n=\"empty key\"\nPlain=\"second\"\n");
    return lines;
  }
};

TEST_P(LanguageKeyLineTest, ServesOnlyWellFormedKeys)
{
  EXPECT_EQ(Value(Lines(), "K", GetParam().request), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, LanguageKeyLineTest,
                         ::testing::Values(KeyCase{"Before", "<none>"}, KeyCase{";Comment", "<none>"},
                                           KeyCase{"Comment", "<none>"}, KeyCase{"Blank", "<none>"},
                                           KeyCase{"Blank ", "\"b\""}, KeyCase{"Quoted", "<none>"},
                                           KeyCase{"Plain", "\"p\""}, KeyCase{"Plan", "\"wild\""},
                                           KeyCase{"Wild1", "\"w\""}, KeyCase{"x", "<none>"}));

TEST(LanguageLines, LongestServingSectionWinsKeyByKey)
{
  for (const char* text : {"[FormMain]\nA=\"a\"\nB=\"b0\"\n[FormMain.BRV]\nB=\"b\"\n[]\nG=\"g\"\n[Form]\nA=\"no\"\n",
                           "[]\nG=\"g\"\n[FormMain.BRV]\nB=\"b\"\n[FormMain]\nA=\"a\"\nB=\"b0\"\n"}) {
    const VZelLanguageLines lines(text);
    EXPECT_EQ(Value(lines, "FormMain.BRV", "A"), "\"a\"");
    EXPECT_EQ(Value(lines, "FormMain.BRV", "B"), "\"b\"");
    EXPECT_EQ(Value(lines, "FormMain.BRV.19D382", "B"), "\"b\"");
    EXPECT_EQ(Value(lines, "FormMain", "B"), "\"b0\"");
    EXPECT_EQ(Value(lines, "FormMain_Sub", "A"), "\"a\"");
    EXPECT_EQ(Value(lines, "FormMainX", "A"), "<none>");
    EXPECT_EQ(Value(lines, "FormMain", "G"), "\"g\"");
  }
}

TEST(LanguageLines, PlainKeyBeatsWildcardAndTrailingStarLeavesRest)
{
  const VZelLanguageLines lines("[S]\nCombo*=\"@\"\nCombo?_*=\"w\"\nCombo1_2=\"plain\"\n");
  VZelLanguageLines::Match m;
  ASSERT_TRUE(lines.FindSectionValue("S", "Combo1_2", m));
  EXPECT_EQ(m.value, "\"plain\"");
  ASSERT_TRUE(lines.FindSectionValue("S", "Combo1_3", m));
  EXPECT_EQ(m.value, "\"@\""); // "Combo*" sorts before "Combo?_*"
  EXPECT_EQ(m.rest, "1_3");
}

TEST(LanguageLines, QuickScanFindsTheIdentifier)
{
  int id = 0;
  EXPECT_EQ(QuickScanLanguageId("\xEF\xBB\xBF[General] x\r\nA=1\r\n[Other]\r\nLanguageId=\"0x0407\"\r\n"), "0x0407");
  EXPECT_EQ(QuickScanLanguageId("[X]\r\n[General]\r\nLanguageId=$5\r\n"), "$5");
  EXPECT_EQ(QuickScanLanguageId("[General]\nLanguageId=\"0x0407\"\n"), ""); // lines must end in CR LF
  EXPECT_EQ(QuickScanLanguageId("[General]\r\nName=\"x\"\r\n"), "");
  EXPECT_TRUE(ParseLanguageId("0x0405", id));
  EXPECT_EQ(id, 0x0405);
  EXPECT_TRUE(ParseLanguageId("$41D", id));
  EXPECT_EQ(id, 0x041D);
  EXPECT_TRUE(ParseLanguageId("1033", id));
  EXPECT_EQ(id, 1033);
  EXPECT_TRUE(ParseLanguageId("0xFFFFFFFF", id));
  EXPECT_EQ(id, -1);
  EXPECT_FALSE(ParseLanguageId("Czech", id));
  EXPECT_FALSE(ParseLanguageId("", id));
}

} // namespace

namespace {

// A key twice in one section leaves which text shows to the order keys happen to sort in.
TEST(LanguageLines, BuiltInFilesNameEachKeyOnceInASection)
{
  for (const char* name : {":/lang/Czech.lng", ":/lang/English.lng", ":/lang/Swedish.lng"}) {
    QFile file(QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    int block = 0;
    std::set<std::pair<int, std::string>> seen;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const std::string line = raw.trimmed().toStdString();
      if (line.empty() || line[0] == ';') continue;
      if (line.front() == '[' && line.back() == ']') {
        ++block;
        continue;
      }
      const std::string key = QByteArray::fromStdString(line.substr(0, line.find('='))).trimmed().toStdString();
      EXPECT_TRUE(seen.emplace(block, key).second) << name << ": " << key;
    }
  }
}

} // namespace
