// The analog units' settings reports from hand-made documents in their modules' element names:
// golden pages of the phone-book and the user-account forms, the users row of every message, the
// word-level inputs' element names, the sections' edge cases and the masked secrets.
#include "devices/adc-term/TReport_19D382_01_10.h"
#include "devices/adc-term/TReport_19D382_02_00.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "support/FakeClock.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// The document is parsed anew on each call, so a test may edit its tree without touching another
// page. The result can be null, which Page checks before it uses it.
std::unique_ptr<VZelXmlNode> AnalogFixture(const std::string& name)
{
  std::istringstream stream(kxtest::ReadWholeFile(kxtest::AnalogUnitFixturesDir() + "/" + name));
  return VZelXmlNode::CreateFromStream(stream, 0);
}

// The index counts the list's children from 0 in document order. A missing list gives null, and
// callers use the result without a check, so they may name only lists the fixture contains.
VZelXmlNode* AnalogChild(VZelXmlNode& root, const std::string& path, int index)
{
  VZelXmlNode* list = root.FindPath(path, false);
  return list ? list->GetChild(index) : nullptr;
}

class AnalogUnitReport : public ::testing::Test {
protected:
  AnalogUnitReport()
  {
    // The tests look for English labels in the page, so the language is fixed before any report is
    // generated.
    language.Start();
    language.SelectLanguageByName("English");
  }
  // Parses a fixture, lets the test edit the tree, and returns the generated page as one text. The
  // last argument is the result Generate must give; pass false when the edit makes the document
  // incomplete.
  std::string Page(TReport& report, const std::string& fixture, const std::function<void(VZelXmlNode&)>& edit = {},
                   bool expected = true)
  {
    auto root = AnalogFixture(fixture);
    EXPECT_TRUE(root);
    // ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
    // above and an empty page returned.
    if (!root) return {};
    if (edit) edit(*root);
    std::vector<std::string> lines;
    EXPECT_EQ(report.Generate(*root, lines, language), expected);
    return ReportText(lines);
  }
  // Every users row of a page in order: whether it is active, and its value.
  static std::vector<std::pair<bool, std::string>> UsersRows(const std::string& page)
  {
    std::vector<std::pair<bool, std::string>> rows;
    const std::string label = "\">&nbsp;&nbsp;To whom:</td>\r\n";
    // The label begins with the quote that closes the cell's class, so searching backwards from
    // the hit finds the opening of the same cell.
    for (size_t at = page.find(label); at != std::string::npos; at = page.find(label, at + 1)) {
      // The 24 characters run past the closing quote and bracket to the first character of the
      // text, so a longer class name that merely starts with param_name does not count as active.
      const bool active = page.compare(page.rfind("<td class=\"", at), 24, "<td class=\"param_name\">&") == 0;
      // The value is the content of the next cell: from the first closing bracket after the label
      // to the end of that cell. It is returned still escaped.
      const size_t open = page.find('>', at + label.size()) + 1;
      rows.emplace_back(active, page.substr(open, page.find("</td>", open) - open));
    }
    return rows;
  }

  // Members are constructed in this order and destroyed in reverse, so the temporary settings, the
  // saved language state and the clock are there before the language and outlast it.
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  // A fixed time keeps the golden pages stable. The fraction of the day is 19200 / 86400 seconds,
  // which is 05:20.
  kxtest::FakeClock clock{1000, 46371.0 + (5 * 3600 + 20 * 60) / 86400.0};
  VZelLanguage language;
  TReport_19D382_01_10 phoneBook;
  TReport_19D382_02_00 accounts;
};

TEST_F(AnalogUnitReport, PagesMatchTheirGoldens)
{
  const std::string dir = kxtest::AnalogUnitFixturesDir();
  const std::string v1 = Page(phoneBook, "19D382-v1.xml"), v3 = Page(accounts, "19D382-v3.xml");
  EXPECT_TRUE(kxtest::MatchesGolden(dir + "/19D382-v1.html", v1));
  EXPECT_TRUE(kxtest::MatchesGolden(dir + "/19D382-v3.html", v3));
  for (const std::string* page : {&v1, &v3}) {
    // The PIN and the access codes stay in the file, never on the page; document texts are escaped.
    for (const char* secret : {"2468", "1234", "5678"}) EXPECT_EQ(page->find(secret), std::string::npos) << secret;
    // The fixture's name contains markup characters; the raw form must be missing and the escaped
    // form present, or a document text could alter the page.
    EXPECT_EQ(page->find("<1>"), std::string::npos);
    EXPECT_NE(page->find("Water &amp; Works &lt;1&gt;"), std::string::npos);
  }
  // Generating the two pages must leave the language's default section at this value, as the
  // language object outlives each report run.
  EXPECT_EQ(language.DefaultSection, "Texts");
}

TEST_F(AnalogUnitReport, EveryMessageRowNamesTheUsersOfItsEvent)
{
  // The expected texts are in page form, so the ampersand is already escaped.
  const std::string none = ".:: No Items ::.", alice = "Alice &amp; Bob", second = "+420601000002";
  // In page order: switch-on 132 and switch-off 133 (their flag is off), power-up 130 and power-down
  // 131; input 1 events 0 and 1, input 2 events 2 and 3; analog input 1 L->M, M->L, M->H, H->M
  // (64, 67, 65, 66), analog input 2 the same (68, 71, 69, 70). A user without name and phone is
  // "?"; an event without users, without a user list or missing gives the no-items text.
  const std::vector<std::pair<bool, std::string>> expected = {
      {false, "?"},   {false, none},  {true, alice},  {true, second},
      {true, alice},  {false, none},  {false, second}, {true, alice + ", ?"},
      {true, "?"},    {false, none},  {false, none},  {true, none},
      {true, alice},  {true, alice + ", " + second}, {false, second}, {true, "?"},
  };
  // Sixteen rows: four messages, two inputs with two events and two analog inputs with four. The
  // flag and the users are independent: a row may be active without users, or inactive and still
  // name one.
  EXPECT_EQ(UsersRows(Page(accounts, "19D382-v3.xml")), expected);
  EXPECT_TRUE(UsersRows(Page(phoneBook, "19D382-v1.xml")).empty());
}

TEST_F(AnalogUnitReport, AnInputWithoutANumberHasNoEventUsers)
{
  const std::string page = Page(accounts, "19D382-v3.xml", [](VZelXmlNode& root) {
    // The name attribute gives the input's number, from which the event codes are derived. A text
    // and 0 are both unusable, since inputs are numbered from 1.
    AnalogChild(root, "configuration/DigitalInputs", 0)->SetAttribute("name", "x", true);
    AnalogChild(root, "configuration/AnalogInputs", 1)->SetAttribute("name", "0", true);
  });
  const auto rows = UsersRows(page);
  ASSERT_EQ(rows.size(), 16u);
  // Rows 4 and 5 belong to digital input 1, rows 12 to 15 to analog input 2. They show a question
  // mark, not the no-items text, which is kept for events that are known but have no users.
  for (size_t i : {4u, 5u, 12u, 13u, 14u, 15u}) EXPECT_EQ(rows[i].second, "?") << i;
  // The heading still shows the name as the document gives it, even though no number can be read
  // from it.
  EXPECT_NE(page.find("<td class=\"param_group\" rowspan=\"2\">x</td>"), std::string::npos);
}

// One way an analog input can state its two mention flags, with the texts both rows must then
// show.
struct MentionCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> elements; // replaces the two mentions of analog input 1
  const char* value;
  const char* state;
};

class AnalogUnitMentions : public AnalogUnitReport, public ::testing::WithParamInterface<MentionCase> {};

TEST_P(AnalogUnitMentions, ReadTheNamesOfEitherLevelWidth)
{
  const MentionCase c = GetParam();
  const std::string page = Page(phoneBook, "19D382-v1.xml", [&](VZelXmlNode& root) {
    VZelXmlNode* input = AnalogChild(root, "configuration/AnalogInputs", 0);
    // Runs backwards because deleting a child moves the later ones down. The prefix matches both
    // mention elements, so the input is left with the elements of the case alone.
    for (int i = input->GetChildCount() - 1; i >= 0; --i)
      if (input->GetChild(i)->GetUpperName().rfind("INSTATEMESSAGE", 0) == 0) input->DeleteChild(i);
    for (const auto& [name, text] : c.elements) input->AddChild(name)->SetText(text);
  });
  // Takes the first row with this label and reads the value cell after it; 24 is the length of
  // that cell's opening tag. A missing label gives a marker text that matches neither Yes nor No.
  auto row = [&](const std::string& label) {
    const size_t at = page.find("<td class=\"param_name\">" + label + ":</td>");
    const size_t open = page.find("<td class=\"param_value\">", at) + 24;
    return at == std::string::npos ? std::string("<none>") : page.substr(open, page.find("</td>", open) - open);
  };
  EXPECT_EQ(row("Mention the value in the state message"), c.value);
  EXPECT_EQ(row("Mention the state in the state message"), c.state);
}

// In the third case the byte-level element says False and the word-level one True, and the answer
// is No: the byte-level name decides by being present, not by being true. Without either element
// both flags read No.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AnalogUnitMentions,
    ::testing::Values(
        MentionCase{"ByteLevels", {{"InStateMessage", "True"}, {"InStateMessageState", "False"}}, "Yes", "No"},
        MentionCase{"WordLevels", {{"ValueInState", "False"}, {"MentionInState", "True"}}, "No", "Yes"},
        MentionCase{"ByteNamesWin", {{"InStateMessage", "False"}, {"ValueInState", "True"}}, "No", "No"},
        MentionCase{"Neither", {}, "No", "No"}),
    [](const auto& info) { return std::string(info.param.name); });

// One output, one input and one user are lists: each shows its item table, none the no-items block.
TEST_F(AnalogUnitReport, ASingleOutputInputAndUserAreLists)
{
  // Trims each list to its first child by removing the last one until a single child is left.
  const std::string page = Page(accounts, "19D382-v3.xml", [](VZelXmlNode& root) {
    for (const char* path : {"configuration/DigitalInputs", "configuration/DigitalOutputs", "configuration/GlobalUserList"}) {
      VZelXmlNode* list = root.FindPath(path, false);
      while (list->GetChildCount() > 1) list->DeleteChild(list->GetChildCount() - 1);
    }
  });
  const size_t outputs = page.find("<h2>Digital outputs</h2>"), analog = page.find("<h2>Analog inputs</h2>");
  ASSERT_NE(outputs, std::string::npos);
  EXPECT_EQ(page.find("<td class=\"no_value\">"), std::string::npos);
  // The search starts at the outputs heading, and the hit must come before the analog heading, so
  // the same text elsewhere does not count. A failed search gives the largest position and fails
  // here too.
  EXPECT_LT(page.find("OUT1", outputs), analog);
  EXPECT_NE(page.find("DOOR"), std::string::npos);
  // The inner search puts the start at the accounts section, since the same phone number may also
  // appear among the users of an event.
  EXPECT_NE(page.find("<td class=\"param_value\">+420601000001</td>", page.find("<h2>User accounts</h2>")),
            std::string::npos);
}

TEST_F(AnalogUnitReport, PulseLengthsAreSecondsAndTheAccountsAreNumberedFromOne)
{
  const std::string v1 = Page(phoneBook, "19D382-v1.xml");
  EXPECT_NE(v1.find("<td class=\"param_value\">15 s</td>"), std::string::npos);
  // The third account gets an identifier that is no number. The page must show a question mark for
  // it and still number the others.
  const std::string v3 = Page(accounts, "19D382-v3.xml", [](VZelXmlNode& root) {
    AnalogChild(root, "configuration/GlobalUserList", 2)->SetAttribute("globalID", "two", true);
  });
  EXPECT_NE(v3.find("<td class=\"param_value\">0.5 s</td>"), std::string::npos);
  for (const char* group : {">1</td>", ">2</td>", ">?</td>"})
    EXPECT_NE(v3.find(std::string("<td class=\"param_group\" rowspan=\"2\"") + group, v3.find("<h2>User accounts</h2>")),
              std::string::npos)
        << group;
}

// The list name is in upper case because it is compared with GetUpperName.
struct MissingListCase {
  const char* name;
  bool accounts;
  const char* list;
};

class AnalogUnitMissingList : public AnalogUnitReport, public ::testing::WithParamInterface<MissingListCase> {};

// Removes one list and expects Generate to fail. The last check matters most: sections completed
// before the missing list was noticed must not remain on the page.
TEST_P(AnalogUnitMissingList, GivesTheErrorPageOnly)
{
  const MissingListCase c = GetParam();
  // The two reports have different types, so one branch is cast to the common base to give the
  // conditional expression a single type.
  TReport& report = c.accounts ? static_cast<TReport&>(accounts) : phoneBook;
  const std::string page = Page(
      report, c.accounts ? "19D382-v3.xml" : "19D382-v1.xml",
      [&](VZelXmlNode& root) {
        VZelXmlNode* configuration = root.FindPath("configuration", false);
        for (int i = configuration->GetChildCount() - 1; i >= 0; --i)
          if (configuration->GetChild(i)->GetUpperName() == c.list) configuration->DeleteChild(i);
      },
      false);
  EXPECT_NE(page.find("<h2>Generator Report</h2>"), std::string::npos);
  EXPECT_NE(page.find(report.ClassName()), std::string::npos);
  EXPECT_NE(page.find("H: &lt;19, 19&gt;"), std::string::npos);
  EXPECT_EQ(page.find("param_group"), std::string::npos);
}

// Each report is tested with lists it needs: the phone numbers for the phone-book form, the global
// user list for the accounts form, and the shared lists spread over both.
INSTANTIATE_TEST_SUITE_P(Lists, AnalogUnitMissingList,
                         ::testing::Values(MissingListCase{"Inputs", false, "DIGITALINPUTS"},
                                           MissingListCase{"Outputs", true, "DIGITALOUTPUTS"},
                                           MissingListCase{"Analog", false, "ANALOGINPUTS"},
                                           MissingListCase{"Counters", true, "COUNTERS"},
                                           MissingListCase{"PhoneBook", false, "PHONENUMBERS"},
                                           MissingListCase{"Accounts", true, "GLOBALUSERLIST"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
