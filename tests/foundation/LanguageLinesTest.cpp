/*
 * Tests how language files are read and looked up, and then the texts of the built-in files
 * themselves. The first half feeds short texts to VZelLanguageLines and asks for a section and
 * key, which shows how lines join, which keys count and which section or wildcard wins. The second
 * half does not use that class: it splits the built-in files with a simple reader of its own and
 * compares the Czech, English and Swedish texts key by key. Values keep their quotes throughout,
 * so the expected texts carry them too.
 */
#include "foundation/LanguageLines.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

std::string Value(const VZelLanguageLines& lines, const char* section, const char* key)
{
  // The match is copied into a string of its own before m goes out of scope. A key that is not
  // found gives a marker text, which cannot be mistaken for an empty value.
  VZelLanguageLines::Match m;
  return lines.FindSectionValue(section, key, m) ? std::string(m.value) : std::string("<none>");
}

TEST(LanguageLines, ContinuationLinesJoinFromTheEnd)
{
  // Where two quoted pieces meet, the closing and the opening quote both vanish, so A becomes a
  // single quoted text. Character codes stay outside the quotes, so B keeps #13#10 between its two
  // pieces. The byte order mark before [S] must not hide the section.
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
    // Parsed once and shared by all the cases. Line ends are mixed on purpose: LF, CR and CR LF
    // each end a line here. "Before" stands ahead of the first section, "x" has no value, and the
    // second "Plain" has to lose to the first.
    static const VZelLanguageLines lines("Before=\"ignored\"\n[K]\r;Comment=\"c\"\rBlank =\"b\"\r\n \"Quoted=1\"\n"
                                         "Plain=\"p\"\nPl*n=\"wild\"\nWi?d*=\"w\"\nx\n=\"empty key\"\nPlain=\"second\"\n");
    return lines;
  }
};

TEST_P(LanguageKeyLineTest, ServesOnlyWellFormedKeys)
{
  EXPECT_EQ(Value(Lines(), "K", GetParam().request), GetParam().expected);
}

// The blank before "=" belongs to the key, so "Blank " is found and "Blank" is not. In "Pl*n" the
// star stands for the "a" of "Plan"; in "Wi?d*" the question mark takes the "l" of "Wild1" and the
// star the "1".
INSTANTIATE_TEST_SUITE_P(Lines, LanguageKeyLineTest,
                         ::testing::Values(KeyCase{"Before", "<none>"}, KeyCase{";Comment", "<none>"},
                                           KeyCase{"Comment", "<none>"}, KeyCase{"Blank", "<none>"},
                                           KeyCase{"Blank ", "\"b\""}, KeyCase{"Quoted", "<none>"},
                                           KeyCase{"Plain", "\"p\""}, KeyCase{"Plan", "\"wild\""},
                                           KeyCase{"Wild1", "\"w\""}, KeyCase{"x", "<none>"}));

TEST(LanguageLines, LongestServingSectionWinsKeyByKey)
{
  // The same lookups run on two orders of the sections, since the length of the section name
  // decides and not its place in the file. For "FormMain.BRV", B comes from that section, while A,
  // which it lacks, falls back to [FormMain].
  for (const char* text : {"[FormMain]\nA=\"a\"\nB=\"b0\"\n[FormMain.BRV]\nB=\"b\"\n[]\nG=\"g\"\n[Form]\nA=\"no\"\n",
                           "[]\nG=\"g\"\n[FormMain.BRV]\nB=\"b\"\n[FormMain]\nA=\"a\"\nB=\"b0\"\n"}) {
    const VZelLanguageLines lines(text);
    EXPECT_EQ(Value(lines, "FormMain.BRV", "A"), "\"a\"");
    EXPECT_EQ(Value(lines, "FormMain.BRV", "B"), "\"b\"");
    // A section serves names that continue it after a dot or an underscore. "FormMainX" continues
    // without either and gets nothing, just as [Form] does not serve "FormMain". The section with
    // the empty name serves G to every name.
    EXPECT_EQ(Value(lines, "FormMain.BRV.19D382", "B"), "\"b\"");
    EXPECT_EQ(Value(lines, "FormMain", "B"), "\"b0\"");
    EXPECT_EQ(Value(lines, "FormMain_Sub", "A"), "\"a\"");
    EXPECT_EQ(Value(lines, "FormMainX", "A"), "<none>");
    EXPECT_EQ(Value(lines, "FormMain", "G"), "\"g\"");
  }
}

TEST(LanguageLines, PlainKeyBeatsWildcardAndTrailingStarLeavesRest)
{
  // All three keys fit "Combo1_2", and the one without wildcards wins although it stands last. For
  // "Combo1_3" only the two wildcard keys are left, and the rest holds what the final star
  // covered, "1_3".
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
  // The scan does not end at the next section: the identifier is found under [Other] here. It
  // comes back without quotes but otherwise as written, and ParseLanguageId turns it into a
  // number.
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
  // All 32 bits are accepted, and the pattern of ones reads as -1 in a signed int.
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
    // Sections are told apart by a running number and not by name, so a key may come again when a
    // section of the same name is opened a second time.
    int block = 0;
    std::set<std::pair<int, std::string>> seen;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      // Splitting at LF leaves the CR of a CR LF line end, which trimming removes.
      const std::string line = raw.trimmed().toStdString();
      if (line.empty() || line[0] == ';') continue;
      if (line.front() == '[' && line.back() == ']') {
        ++block;
        continue;
      }
      // Without "=" the find gives npos and the whole line counts as the key.
      const std::string key = QByteArray::fromStdString(line.substr(0, line.find('='))).trimmed().toStdString();
      EXPECT_TRUE(seen.emplace(block, key).second) << name << ": " << key;
    }
  }
}

} // namespace

namespace {

// "section/key" -> text of a built-in language file; a section met twice adds to the first.
std::map<std::string, std::string> BuiltInTexts(const char* name)
{
  std::map<std::string, std::string> out;
  QFile file(QString::fromLatin1(name));
  // An unreadable file gives an empty map and no failure here, so it is up to the caller to
  // notice.
  if (!file.open(QIODevice::ReadOnly)) return out;
  std::string section;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const std::string line = raw.trimmed().toStdString();
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find('=');
    // A key that comes again in a section overwrites the earlier text. Continued lines are not
    // joined: a value is just what follows "=" on its own line, and lines without "=" are passed
    // over.
    if (eq != std::string::npos) out[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

// Words a language writes as English does: names, units, abbreviations, and a few words each
// language shares with English.
bool SameOnPurpose(const std::string& key, const std::string& text, bool swedish)
{
  // The entries include the quotes because BuiltInTexts leaves them on the values.
  static const std::set<std::string> everywhere = {
      "\"OK\"", "\"PIN\"", "\"PIN:\"", "\"SMS\"", "\"USB\"", "\"PWR\"", "\"TCP/IP\"", "\"Domino\"", "\"Fax\"",
      "\"Id\"", "\"Mini\"", "\"Expert\"", "\"Port\"", "\"Port:\"", "\"Program\"", "\"Text\"", "\"Prefix\"",
      "\"RESET\"", "\"TEST\"", "\"KX-CB\"", "\"KX-CB: RESET\"", "\"KX-CB: TEST\"", "\"Auto\"", "\"KX Init\"", "\"Hyst.\"", "\"SIM\"", "\"AT+CPIN\"",
      "\"GPRS APN\"", "\"yyyy-mm-dd, hh:nn:ss\""};
  static const std::set<std::string> inSwedish = {"\"Terminal\"", "\"Station\"", "\"Station %1\"", "\"version\"",
                                                   "\"Version\"", "\"Filter\"", "\"filter\"", "\"Format:\"", "\"format\"", "\"Period\"",
                                                   "\"Start\"", "\"display\""};
  if (text.empty() || text[0] == '@' || everywhere.count(text) || (swedish && inSwedish.count(text))) return true;
  // Names and addresses of the makers, event codes ("Evt2A"), digit patterns ("xx.xxx").
  if (key.rfind("FormAbout", 0) == 0 && key.find("/Group") == std::string::npos && key.find("/Version") == std::string::npos)
    return true;
  // Two quotes and five characters make seven; the comparison covers the opening quote and "Evt".
  if (text.size() == 7 && text.compare(0, 4, "\"Evt") == 0) return true;
  // No word at all: units, numbers, marks ("h:m", " °C", "2"), digit patterns ("xx.xxx").
  bool word = false;
  // Two letters side by side count as a word, so " °C" has none. The cast matters because isalpha
  // is undefined for a negative char, which bytes of UTF-8 text can be.
  for (size_t i = 1; i < text.size() && !word; ++i) word = std::isalpha(uint8_t(text[i - 1])) && std::isalpha(uint8_t(text[i]));
  // "xx.xxx" does have letters side by side, so it needs this second test: nothing but quotes, x
  // and dots.
  return !word || text.find_first_not_of("\"x.") == std::string::npos;
}

// Every key of the English file is in the Czech and the Swedish one, and a text that stays as the
// English one does so on purpose.
TEST(LanguageLines, EveryKeyIsTranslatedInEachBuiltInLanguage)
{
  const auto english = BuiltInTexts(":/lang/English.lng");
  // Guards the loops below, which would pass without comparing anything if the English file gave
  // no texts.
  ASSERT_GT(english.size(), 1000u);
  for (const auto& [name, swedish] : {std::pair{":/lang/Czech.lng", false}, {":/lang/Swedish.lng", true}}) {
    const auto other = BuiltInTexts(name);
    for (const auto& [key, text] : english) {
      const auto it = other.find(key);
      if (it == other.end()) ADD_FAILURE() << name << " lacks " << key;
      else if (it->second == text && !SameOnPurpose(key, text, swedish))
        ADD_FAILURE() << name << ": " << key << " is the English " << text;
    }
    // The opposite direction: a key the English file lacks is an error too, with "Common/OK" as
    // the one exception.
    for (const auto& [key, text] : other)
      if (!english.count(key) && key != "Common/OK") ADD_FAILURE() << "English.lng lacks " << key;
  }
}

// On the device pages one Czech text has one translation: the same setting is not "Vid start" on
// one page and "Efter start" on the next.
TEST(LanguageLines, OneThingHasOneWordAcrossThePages)
{
  const auto czech = BuiltInTexts(":/lang/Czech.lng");
  for (const char* name : {":/lang/English.lng", ":/lang/Swedish.lng"}) {
    const auto other = BuiltInTexts(name);
    std::map<std::string, std::pair<std::string, std::string>> first;  // section + Czech -> key, text
    for (const auto& [key, text] : czech) {
      const auto it = other.find(key);
      if (key.rfind("FormMain", 0) != 0 || it == other.end()) continue;
      // The section is part of the map key, so one Czech text may be translated differently in two
      // sections but not twice within one.
      const std::string section = key.substr(0, key.find('/'));
      // Emplace keeps the first translation met. A later key with the same Czech text is compared
      // with it, and the message names both keys.
      const auto [seen, added] = first.emplace(section + "/" + text, std::pair{key, it->second});
      if (!added && seen->second.second != it->second)
        ADD_FAILURE() << name << ": " << text << " is " << seen->second.second << " at " << seen->second.first << " but "
                      << it->second << " at " << key;
    }
  }
}

// The user lists' code column has the Users page's word in every dialog.
TEST(LanguageLines, EveryUserListNamesTheCodeAsTheUsersPage)
{
  for (const char* name : {":/lang/Czech.lng", ":/lang/English.lng", ":/lang/Swedish.lng"}) {
    const auto texts = BuiltInTexts(name);
    // A missing key makes at() throw, which fails the test and does not compare an empty text.
    const std::string code = texts.at("FormMain/VSTAllUsers_2");
    for (const char* key : {"FormUserList/VSTAccounts_2", "FormUserList/VST_2", "FormKX6UserList/VSTAvailable_2",
                            "FormKX6actSMS/VSTAvailable_2", "FormKX6actDTMF/VSTAvailable_2"})
      EXPECT_EQ(texts.at(key), code) << name << ": " << key;
  }
}

} // namespace
