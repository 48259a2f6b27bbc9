// The A4 and A8 settings reports from XML fixtures: golden pages, the error page, the edge cases of
// their sections and the safe forms (escaped document texts, masked secrets, language texts that
// are never formats).
#include "KX6Rig.h"
#include "devices/a-series/TReport_A0D302_02_00.h"
#include "devices/a-series/TReport_A4D380_02_00.h"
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

// Checks the HTML settings reports by generating whole pages and searching their text. A test goes
// through Page, which parses an XML fixture afresh, lets the test edit the tree, runs Generate on
// it and joins the lines into one string. Tests then compare that string with a golden file or
// look for exact cells, including their line ends and indentation. The language object and a fixed
// clock are shared state of the fixture class, so texts and times in the page are predictable. The
// KX6 tests replace the fixture file with a document that a rig loads and saves first.
const std::string kDir = kxtest::A4ReportsDir();

// The file is read whole and parsed from memory. The caller owns the returned tree, so a test can
// change it without affecting another page.
std::unique_ptr<VZelXmlNode> Fixture(const std::string& name)
{
  std::istringstream stream(kxtest::ReadWholeFile(kDir + "/" + name));
  return VZelXmlNode::CreateFromStream(stream, 0);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& part)
{
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Member order matters here: language is declared after settings, state and clock, so it is
// destroyed while those three still exist.
class A4Report : public ::testing::Test {
protected:
  // The body runs after all members are built, so the language starts with the settings, the state
  // and the clock already in place.
  A4Report() { StartLanguage({}); }
  // Starts the language with English texts replaced as given ("KEY=" lines).
  void StartLanguage(const std::vector<std::pair<std::string, std::string>>& replaced)
  {
    // A new object each time, so a test that calls this again starts from unreplaced texts and not
    // from the constructor's language.
    language = std::make_unique<VZelLanguage>();
    if (!replaced.empty()) {
      // A copy is edited, which leaves the built-in texts as they are for the next test.
      std::vector<std::string> files = VZelLanguage::BuiltInLanguages();
      // The replacement is made in each language file that contains the text, not just the English
      // one. The search goes on behind the inserted text, so a replacement that contains the
      // searched text does not loop; the searched text itself must not be empty. A text that is
      // not found changes nothing and gives no message.
      for (std::string& file : files)
        for (const auto& [from, to] : replaced)
          for (size_t at = file.find(from); at != std::string::npos; at = file.find(from, at + to.size()))
            file.replace(at, from.size(), to);
      // Must be set before Start() so that the language starts from the replaced texts; without
      // replacements it keeps its own default.
      language->StartupLanguages = files;
    }
    language->Start();
    language->SelectLanguageByName("English");
  }
  // The page of a fixture after an edit, and whether Generate succeeded.
  std::string Page(TReport& report, const std::string& fixture, const std::function<void(VZelXmlNode&)>& edit = {},
                   bool* ok = nullptr)
  {
    auto root = Fixture(fixture);
    EXPECT_TRUE(root);
    // The default edit is an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (edit) edit(*root);
    std::vector<std::string> lines;
    const bool result = report.Generate(*root, lines, *language);
    // Written only after Generate has returned. Tests preset their flag to the opposite of what
    // they expect, so a flag left untouched fails the check.
    if (ok) *ok = result;
    return ReportText(lines);
  }
  // Gives the node inside the tree, not a copy, so what an edit sets through it is what Generate
  // reads.
  static VZelXmlNode& At(VZelXmlNode& root, const std::string& path) { return *root.FindPath(path, true); }
  // Returns the first child in document order whose attribute equals the value. It throws when
  // there is none, which GoogleTest reports as a failure, so an edit cannot silently miss its
  // input.
  static VZelXmlNode& Child(VZelXmlNode& list, const std::string& attr, const std::string& value)
  {
    for (int i = 0; i < list.GetChildCount(); ++i)
      if (list.GetChild(i)->GetAttribute(attr) == value) return *list.GetChild(i);
    throw std::runtime_error("no child " + value);
  }

  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  // 2025-12-20 13:05:50.
  kxtest::FakeClock clock{1000, 46011.0 + (13 * 3600 + 5 * 60 + 50) / 86400.0};
  std::unique_ptr<VZelLanguage> language;
  // The flag chooses the model within one class: false is the base module and true the one with
  // the expansion.
  TReport_A4D380_02_00 a4Base{false};
  TReport_A4D380_02_00 a4Expansion{true};
  // Again one class for two models, false for A8-D3-80 and true for A8-D3-81. This is why the
  // error page of the base model also names TReport_A8D381_01_00.
  TReport_A8D381_01_00 a8Base{false};
  TReport_A8D381_01_00 a8Model81{true};
  TReport_A0D302_02_00 kx6;
};

// ---- golden pages ----

struct GoldenCase {
  const char* name;
  // Used as an index into the reports array of the golden test, so both must keep the same order
  // and the value must stay within 0 to 3.
  int report;  // 0 A4 base, 1 A4 expansion, 2 A8-D3-80, 3 A8-D3-81
  const char* fixture;
  const char* golden;
};

class A4ReportGolden : public A4Report, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(A4ReportGolden, MatchesByteForByte)
{
  // Pointers to the fixture's own reports, in the order that GoldenCase::report counts them.
  TReport* reports[] = {&a4Base, &a4Expansion, &a8Base, &a8Model81};
  bool ok = false;
  const std::string page = Page(*reports[GetParam().report], GetParam().fixture, {}, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(kxtest::MatchesGolden(kDir + "/" + GetParam().golden, page));
  // Generate works on the shared language object itself, so this checks the state it leaves
  // behind: the default section must be "Texts" after a finished page.
  EXPECT_EQ(language->DefaultSection, "Texts");
}

// The last argument names the cases. GoogleTest accepts just letters, digits and underscores there
// and wants each name unique, so the file names with their dashes and dots would not do.
INSTANTIATE_TEST_SUITE_P(Pages, A4ReportGolden,
                         ::testing::Values(GoldenCase{"A4D381Full", 1, "A4D381-full.xml", "A4D381-full.html"},
                                           GoldenCase{"A4D380Empty", 0, "A4D380-empty.xml", "A4D380-empty.html"},
                                           GoldenCase{"A8D381Full", 3, "A8D381-full.xml", "A8D381-full.html"},
                                           GoldenCase{"A8D380Empty", 2, "A8D380-empty.xml", "A8D380-empty.html"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(A4Report, ErrorPageReplacesTheReportAndGenerateSaysSo)
{
  // Preset to true so that the check below passes only if Generate really reported the failure.
  bool ok = true;
  const std::string page = Page(a4Base, "A4D381-full.xml", [](VZelXmlNode& root) {
    At(root, "configuration/General/SMSSendAttempts").SetText("many");
  }, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(kxtest::MatchesGolden(kDir + "/A4-error.html", page));
  // Nothing of the report before the failure is left.
  EXPECT_EQ(page.find("CAPTION"), std::string::npos);
  // An error page appended to a half-written report would contain two openings.
  EXPECT_EQ(Count(page, "<html>"), 1);
}

TEST_F(A4Report, ErrorPageOfTheA8NamesItsClassAndType)
{
  bool ok = true;
  const std::string page = Page(a8Base, "A8D380-empty.xml", [](VZelXmlNode& root) {
    At(root, "configuration/General/VDigInCfg").SetText("");
  }, &ok);
  EXPECT_FALSE(ok);
  // The report is the one for model 80, yet the class name carries 81, because both models share
  // the class. The type ranges below are searched in escaped form, since their angle brackets are
  // text and not tags.
  EXPECT_NE(page.find("<td class=\"param_value\">TReport_A8D381_01_00</td>"), std::string::npos);
  EXPECT_NE(page.find("H: &lt;A8, A8&gt;"), std::string::npos);
  EXPECT_NE(page.find("L: &lt;80, 81&gt;"), std::string::npos);
}

// ---- the failures the sections name ----

TEST_F(A4Report, MissingOrBadElementsGiveTheErrorPage)
{
  // Each entry damages one thing in a fresh copy of the full fixture. The two DeleteChild calls
  // with fixed numbers rely on the fixture's order: UserList is the third child of configuration
  // and UsersNotify the first of UserLists. If the fixture is reordered, they would remove
  // something else than their label says.
  const std::vector<std::pair<const char*, std::function<void(VZelXmlNode&)>>> faults = {
      {"VDigInCfg", [](VZelXmlNode& r) { At(r, "configuration/General/VDigInCfg").SetText("x"); }},
      {"DTMFCallAttempts", [](VZelXmlNode& r) { At(r, "configuration/General/DTMFCallAttempts").SetText(""); }},
      {"user id", [](VZelXmlNode& r) { At(r, "configuration/UserList").GetChild(0)->SetAttribute("id", "one", true); }},
      {"event id", [](VZelXmlNode& r) { At(r, "configuration/NumberedEvents").GetChild(0)->SetAttribute("id", "z", true); }},
      {"UserList", [](VZelXmlNode& r) { At(r, "configuration").DeleteChild(2); }},
      {"UsersNotify", [](VZelXmlNode& r) { At(r, "configuration/UserLists").DeleteChild(0); }},
      {"special events",
       [](VZelXmlNode& r) {
         // Looked up by name and not by position. GetUpperName is compared, so the name here has
         // to be written in capitals.
         VZelXmlNode& c = At(r, "configuration");
         for (int i = 0; i < c.GetChildCount(); ++i)
           if (c.GetChild(i)->GetUpperName() == "SPECIALEVENTS") c.DeleteChild(i);
       }},
  };
  for (const auto& [what, edit] : faults) {
    bool ok = true;
    const std::string page = Page(a4Expansion, "A4D381-full.xml", edit, &ok);
    EXPECT_FALSE(ok) << what;
    EXPECT_NE(page.find("<h2>Generator Report</h2>"), std::string::npos) << what;
  }
}

// ---- safe forms ----

TEST_F(A4Report, DocumentTextsShowAsText)
{
  // Four places where a text of the document reaches the page: a plain element, the page title, a
  // user's name and an input's label. Each gets its own markup so that a failure shows which place
  // let it through.
  const std::string page = Page(a4Expansion, "A4D381-full.xml", [](VZelXmlNode& root) {
    At(root, "configuration/General/StationName").SetText("<b>x</b>&\"'");
    At(root, "information/DeviceName").SetText("<script>alert(1)</script>");
    At(root, "configuration/UserList").GetChild(0)->SetAttributeW("name", u"<i>Op</i>", true);
    At(root, "configuration/DigitalInputs").GetChild(0)->SetAttributeW("x-name", u"<img src=x>", true);
  });
  // All five special characters are checked at once: <, >, &, the double quote and the apostrophe,
  // the last as the numeric &#39;.
  EXPECT_NE(page.find("<td class=\"param_value\">&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;</td>"), std::string::npos);
  EXPECT_NE(page.find("<title>Device &lt;script&gt;alert(1)&lt;/script&gt; Settings Report</title>"), std::string::npos);
  EXPECT_NE(page.find("&lt;i&gt;Op&lt;/i&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x&gt;"), std::string::npos);
  // The search covers the whole page, so the report's own layout must not use these tags either.
  // "<b>" includes its closing bracket and so does not hit <blockquote>.
  for (const char* raw : {"<b>", "<script>", "<i>", "<img"}) EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  // A stored escape shows the character it stands for, once.
  EXPECT_EQ(page.find("&amp;amp;"), std::string::npos);
}

// A filter no language names shows the document's text in its key, escaped as document text: an
// entity typed there stays as typed.
TEST_F(A4Report, AnUnknownFilterIsDocumentText)
{
  const std::string page = Page(a4Expansion, "A4D381-full.xml", [](VZelXmlNode& root) {
    // FindPath with false can return null, and inputs without a Filter element are then left
    // alone.
    for (int i = 0; i < At(root, "configuration/AnalogInputs").GetChildCount(); ++i)
      if (VZelXmlNode* filter = At(root, "configuration/AnalogInputs").GetChild(i)->FindPath("Filter", false))
        filter->SetText("<q>&amp;");
  });
  // The typed text is <q>&amp; and each special character is escaped exactly once: the brackets
  // become &lt; and &gt;, and the & of the typed entity becomes &amp;, which gives &amp;amp;. The
  // prefix is the language key that has no text for this filter.
  EXPECT_NE(page.find("<td class=\"param_value\" colspan=\"2\">AIN_FILTER_&lt;q&gt;&amp;amp;</td>"), std::string::npos);
  EXPECT_EQ(page.find("<q>"), std::string::npos);
}

TEST_F(A4Report, SecretsAreMasked)
{
  const std::string page = Page(a4Expansion, "A4D381-full.xml");
  // The match spans the name cell and the value cell, line end and indentation included, so the
  // mask is proved to stand beside its own label.
  EXPECT_NE(page.find("<td class=\"param_name\">PIN:</td>\r\n      <td class=\"param_value\">****</td>"), std::string::npos);
  // The digits are searched in the whole page. A phone number or text in the fixture that contains
  // them would fail the test without any secret being shown.
  EXPECT_EQ(page.find("4321"), std::string::npos);  // the fixture's PIN
  EXPECT_EQ(page.find("5555"), std::string::npos);  // a user's code
  EXPECT_NE(page.find("<td class=\"param_name\">Code:</td>\r\n      <td class=\"param_value\">****</td>"), std::string::npos);
  // An empty secret shows no mask, so that a reader can tell it is not set. Only the first user's
  // code is cleared, so no other user of the fixture may have one.
  const std::string empty = Page(a4Expansion, "A4D381-full.xml", [](VZelXmlNode& root) {
    At(root, "configuration/General/PIN").SetText("");
    At(root, "configuration/UserList").GetChild(0)->SetAttribute("code", "", true);
  });
  EXPECT_EQ(empty.find("****"), std::string::npos);
}

TEST_F(A4Report, ATitleTextWithForeignPlaceholdersGivesTheErrorPage)
{
  // The title has one value to fill in, while the replaced text asks for two and a %n. The
  // searched line must match the built-in one exactly, or nothing is replaced and the page
  // succeeds.
  StartLanguage({{"HDR_TITLE=\"Device %s Settings Report\"", "HDR_TITLE=\"%s%s%n\""}});
  bool ok = true;
  const std::string page = Page(a4Base, "A4D381-full.xml", {}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(page.find("<h1>Report Generating Error</h1>"), std::string::npos);
  EXPECT_EQ(page.find("%n"), std::string::npos);
}

TEST_F(A4Report, APageIsUtf8AndSaysSo)
{
  StartLanguage({});
  language->SelectLanguageByName("Čeština");
  const std::string page = Page(a4Expansion, "A4D381-full.xml", [](VZelXmlNode& root) {
    At(root, "configuration/General/StationName").SetRawText("Čerpadlo ŽĎÁR");
  });
  EXPECT_NE(page.find("charset=utf-8"), std::string::npos);
  EXPECT_EQ(page.find("windows-1250"), std::string::npos);
  EXPECT_NE(page.find("Čerpadlo ŽĎÁR"), std::string::npos);
  // This heading comes from the language texts and the station name above from the document, so
  // both sources are shown to reach the page as UTF-8.
  EXPECT_NE(page.find("Digitální vstupy"), std::string::npos);
  // The time is the fake clock's: day 46011 counted from 1899-12-30 is 2025-12-20, and 47150 of
  // 86400 seconds is 13:05:50.
  EXPECT_NE(page.find("20.12.2025, 13:05:50</p>"), std::string::npos);
}

// ---- edge cases of the sections ----

TEST_F(A4Report, AnalogInputsShownPerModel)
{
  const auto shown = [&](TReport& report, const std::function<void(VZelXmlNode&)>& edit = {},
                         const std::string& fixture = "A4D381-full.xml") {
    const std::string page = Page(report, fixture, edit);
    std::vector<std::string> groups;
    // Finds the first heading that begins with "Analog", which must be the inputs. If there is
    // none, the search below starts past the end of the page, finds nothing and the list stays
    // empty.
    const size_t section = page.find("<h2>Analog");
    const size_t end = page.find("<h2>", section + 1);
    for (size_t at = page.find("param_group", section); at < end; at = page.find("param_group", at + 1)) {
      // The label is the cell's text, from behind the tag's closing bracket to the next opening
      // one: param_group" rowspan="2">A1< gives "A1".
      const size_t from = page.find('>', at) + 1;
      groups.push_back(page.substr(from, page.find('<', from) - from));
    }
    return groups;
  };
  using V = std::vector<std::string>;
  // The fixture's inputs are labelled by their numbers, "A1" to "A12", and "PWR".
  EXPECT_EQ(shown(a4Base), (V{"A1", "A2", "PWR"}));
  // A1 to A12 and PWR. The edit below gives three of them numbers that are not shown, which leaves
  // 10.
  EXPECT_EQ(shown(a4Expansion).size(), 13u);
  // Numbers 0, 14 and none are never shown.
  EXPECT_EQ(shown(a4Expansion, [](VZelXmlNode& root) {
              VZelXmlNode& inputs = At(root, "configuration/AnalogInputs");
              inputs.GetChild(0)->SetAttribute("name", "0", true);
              inputs.GetChild(1)->SetAttribute("name", "14", true);
              inputs.GetChild(2)->SetAttribute("name", "two", true);
            }).size(),
            10u);
  // The A8 shows its own three inputs on both models; the A4's rule would drop the supply input 9.
  EXPECT_EQ(shown(a8Base, {}, "A8D381-full.xml"), (V{"A1", "A2", "PWR"}));
  EXPECT_EQ(shown(a8Model81, {}, "A8D381-full.xml"), (V{"A1", "A2", "PWR"}));
  EXPECT_EQ(shown(a4Base, {}, "A8D381-full.xml"), (V{"A1", "A2"}));
  const std::string a8 = Page(a8Base, "A8D381-full.xml");
  EXPECT_EQ(a8.find("<h2>Analog outputs</h2>"), std::string::npos);
  EXPECT_NE(Page(a4Expansion, "A4D381-full.xml").find("<h2>Analog inputs</h2>"), std::string::npos);
  EXPECT_NE(Page(a4Base, "A4D381-full.xml").find("<h2>Analog inputs</h2>"), std::string::npos);
}

// One row says what a reserved count n must produce: inputs 1 to n carry the mark, and the events
// are numbered from 0. The rows fit 2^(n-1) events from n = 2 on, so 3 gives 4 events, while 1
// reserves an input but gives no event.
struct ReportReservedCase {
  int reserved;
  std::vector<int> reservedInputs;  // inputs showing the reserved mark
  const char* countText;
  std::vector<int> events;          // numbers of the event blocks
};

class A4ReportReserved : public A4Report, public ::testing::WithParamInterface<ReportReservedCase> {};

TEST_P(A4ReportReserved, InputsAndEventsFollowTheReservedCount)
{
  const ReportReservedCase& c = GetParam();
  const std::string page = Page(a4Base, "A4D381-full.xml", [&](VZelXmlNode& root) {
    At(root, "configuration/General/VDigInCfg").SetText(std::to_string(c.reserved));
  });
  const size_t din = page.find("<h2>Digital inputs</h2>"), dout = page.find("<h2>Digital outputs</h2>");
  for (int input = 1; input <= 8; ++input) {
    // Starts at the inputs' heading, as other sections number their blocks too. The "<" after the
    // number keeps input 1 from matching 10.
    const size_t from = page.find("rowspan=\"2\">" + std::to_string(input) + "<", din);
    // The block ends where the next group begins. The last input may have no further group before
    // the outputs' heading, so the nearer of the two is taken.
    const size_t to = std::min(page.find("param_group", from + 20), dout);
    const bool marked = page.substr(from, to - from).find("Reserved for numbered events") != std::string::npos;
    const bool expected = std::find(c.reservedInputs.begin(), c.reservedInputs.end(), input) != c.reservedInputs.end();
    EXPECT_EQ(marked, expected) << "input " << input;
  }
  EXPECT_NE(page.find(std::string("<td class=\"param_value\">") + c.countText + "</td>"), std::string::npos);
  const size_t nev = page.find("<h2>Numbered events</h2>");
  std::vector<int> events;
  // The Advanced heading is the limit because the groups of later sections look the same. With a
  // count of 0 the first group found already lies behind it, and the list stays empty.
  for (size_t at = page.find("param_group", nev); at != std::string::npos && at < page.find("<h2>Advanced", nev);
       at = page.find("param_group", at + 1))
    events.push_back(std::stoi(page.substr(page.find('>', at) + 1)));
  EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Counts, A4ReportReserved,
                         ::testing::Values(ReportReservedCase{3, {1, 2, 3}, "3 (=> 4 events)", {0, 1, 2, 3}},
                                           ReportReservedCase{0, {}, "0 (=> 0 events)", {}},
                                           ReportReservedCase{1, {1}, "1 (=> 0 events)", {}}));

TEST_F(A4Report, SpecialInputsShowTheirSpecialEvents)
{
  const std::string page = Page(a4Base, "A4D381-full.xml");
  const auto block = [&](const std::string& label) {
    const size_t from = page.find("rowspan=\"2\">" + label + "<");
    return page.substr(from, page.find("</blockquote>", from) - from);
  };
  const std::string bat = block("BAT");
  // Both spellings of the arrow are ruled out, since finding just one of them absent would not
  // prove that the row is missing.
  EXPECT_EQ(bat.find("Transition L-&gt;H"), std::string::npos);
  EXPECT_EQ(bat.find("Transition L->H"), std::string::npos);
  EXPECT_NE(bat.find("Transition H->L"), std::string::npos);
  EXPECT_NE(bat.find("Battery low"), std::string::npos);  // the LowBattery SMS of the fixture
  const std::string pww = block("PWW");
  // Together the three comparisons fix one order: L->H, "Power back", H->L, "Power lost". Each
  // message thus stands under its own transition.
  EXPECT_LT(pww.find("Transition L->H"), pww.find("Power back"));
  EXPECT_LT(pww.find("Transition H->L"), pww.find("Power lost"));
  EXPECT_LT(pww.find("Power back"), pww.find("Transition H->L"));
}

TEST_F(A4Report, ZonesKindsAndLevels)
{
  const std::string page = Page(a4Expansion, "A4D381-full.xml", [](VZelXmlNode& root) {
    VZelXmlNode& inputs = At(root, "configuration/AnalogInputs");
    // Input 2: one zone only, kind 2 with the second KTY table.
    VZelXmlNode& two = Child(inputs, "name", "2");
    // Child 1 is removed until a single zone is left. With no boundary between zones, the block
    // must not show the "Zone 1:" label at all.
    VZelXmlNode& zones = At(two, "StatesEvents");
    while (zones.GetChildCount() > 1) zones.DeleteChild(1);
    At(two, "TypeAndLin/Jumpers").SetText("2");
    // The kind alone does not settle the sensor's text: kind 2 with this attribute at 1 gives
    // "Temperature KTY 81-121".
    At(two, "TypeAndLin/Transformation").SetAttribute("x-hidden", "1", true);
    At(Child(inputs, "name", "4"), "TypeAndLin/Jumpers").SetText("7");
    At(Child(inputs, "name", "5"), "TypeAndLin/Jumpers").SetText("255");
    At(Child(inputs, "name", "5"), "TypeAndLin/Transformation").SetAttribute("x-hidden", "0", true);
  });
  const auto block = [&](const std::string& label) {
    const size_t from = page.find("rowspan=\"2\">" + label + "<");
    return page.substr(from, page.find("</blockquote>", from) - from);
  };
  EXPECT_EQ(block("A2").find("Zone 1:"), std::string::npos);
  EXPECT_NE(block("A2").find("Temperature KTY 81-121"), std::string::npos);
  // For kind 7 the row closes straight after the name cell, without a value cell.
  EXPECT_NE(block("A4").find("Input type:</td>\r\n    </tr>"), std::string::npos);
  // Kind 255 is FF in hexadecimal and the hidden attribute is 0, which make up the key; having no
  // text in the language, the key itself is shown.
  EXPECT_NE(block("A5").find(">AIN_KIND_FF_0<"), std::string::npos);
  // Input 1 of the fixture: PointOfs 2, postfix °C, zones "cold", "warm" at 2150 with hysteresis 50.
  const std::string one = block("A1");
  EXPECT_NE(one.find(">XXX.XX °C<"), std::string::npos);
  EXPECT_NE(one.find("Zone 1:</td>\r\n      <td class=\"param_value\" colspan=\"2\">cold<"), std::string::npos);
  EXPECT_NE(one.find("Transition up 1->2:"), std::string::npos);
  // The upward limit is the boundary plus the hysteresis, 2150 + 50 = 2200, and PointOfs 2 puts
  // the point before the last two digits: 22.00. Downward it is 2150 - 50 = 2100, shown as 21.00.
  EXPECT_NE(one.find(">22.00 °C<"), std::string::npos);
  EXPECT_NE(one.find("Transition down 2->1:"), std::string::npos);
  EXPECT_NE(one.find(">21.00 °C<"), std::string::npos);
  EXPECT_NE(one.find("Zone 2:"), std::string::npos);
  EXPECT_NE(one.find("Too hot"), std::string::npos);  // the SMS of its "ActionsLH0"
}

TEST_F(A4Report, ActionListsAndUserSubsets)
{
  const std::string page = Page(a4Base, "A4D381-full.xml", [](VZelXmlNode& root) {
    VZelXmlNode& events = At(root, "configuration/SpecialEvents");
    // Not a number and not a plain "No": the page must show "Yes" for such a value, as checked
    // below.
    events.FindPath("DeviceOn", false)->SetAttribute("Enabled", "aNo", true);
    events.FindPath("DeviceOff", false)->SetAttribute("Enabled", "2", true);
    VZelXmlNode& notify = At(root, "configuration/UserLists/UsersNotify");
    notify.Clear(false);
    notify.AddChild("User id=\"0\" x-name=\"A\"");
    // A name of blanks alone must show the empty-string mark, so that the user still appears in
    // the list after "A; ".
    notify.AddChild("User id=\"1\" x-name=\"  \"");
    At(root, "configuration/UserLists/UsersCanConfig").Clear(false);
  });
  EXPECT_NE(page.find("Action after turning device on: </td>\r\n      <td class=\"param_name\">Enabled:</td>\r\n"
                      "      <td class=\"param_value\">Yes</td>"),
            std::string::npos);
  // DeviceOff has no actions: the no-actions row in the inactive class.
  EXPECT_NE(page.find("<td class=\"param_name_inactive\" colspan=\"2\"><font color=\"#808080\">.:: No actions ::.</font>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\">A; <font color=\"#808080\">.:: Empty string ::.</font></td>"),
            std::string::npos);
  EXPECT_NE(page.find("Users allowed to configure:</td>\r\n      <td class=\"param_value\"><font color=\"#808080\">.:: No Items ::.</font>"),
            std::string::npos);
  // The fixture's DOMINO action of LowCredit shows its tones.
  EXPECT_NE(page.find("Domino:</td>\r\n      <td class=\"param_value\">\"*123#\" for"), std::string::npos);
}

TEST_F(A4Report, AttemptsOfZeroOrLessAreInfinite)
{
  // 0 is the border and -1 a value below it; both must read as "infinite" and not as a number.
  for (const char* n : {"0", "-1"}) {
    const std::string page = Page(a4Base, "A4D381-full.xml", [&](VZelXmlNode& root) {
      At(root, "configuration/General/SMSSendAttempts").SetText(n);
    });
    EXPECT_NE(page.find("SMS send attempts:</td>\r\n      <td class=\"param_value\">infinite</td>"), std::string::npos) << n;
  }
}

// ---- the KX6 of versions 2 and 3 ----

// A KX6 configuration of version 3 as the module saves it, with users, actions and an internal input
// named, the reserved count as given.
std::unique_ptr<VZelXmlNode> KX6Document(kxtest::KX6Rig& rig, int reserved)
{
  // The XML goes through the module and is saved again, so the report reads the form the module
  // writes and not this handwritten one.
  rig.LoadXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><information><Device>A0-D3-02</Device><Version>3.0</Version></information>
<configuration>
  <General><StationName>WELL 7</StationName><VDigInCfg>)" + std::to_string(reserved) + R"(</VDigInCfg></General>
  <UserList><User id="0" name="Ann" phone="123" prefix="" code="5555"/></UserList>
  <DigitalInputs>
    <DigitalInput name="4"><Name>DOOR</Name><ActionsLH Enabled="1"><SMS><User id="0"/><Text>open</Text></SMS></ActionsLH></DigitalInput>
    <SpecialInput name="10"><Name>BOXFEED</Name></SpecialInput>
  </DigitalInputs>
  <NumberedEvents>
    <Event id="2" Enabled="1"><DOMINO><User id="0"/><Tones>*55#</Tones></DOMINO></Event>
    <Event id="3" Enabled="0" enabled="0"><SMS><User id="0"/><Text>three</Text></SMS></Event>
  </NumberedEvents>
  <SpecialEvents><LowCredit Enabled="1"><SMS><User id="0"/><Text>credit</Text></SMS></LowCredit></SpecialEvents>
</configuration></EEPROMmap>)");
  std::istringstream stream(rig.SaveXml());
  return VZelXmlNode::CreateFromStream(stream, 0);
}

class KX6Report : public A4Report {
protected:
  // Hides the inherited Page, so the tests of this class get their document from the rig and pass
  // the reserved count instead of a fixture name.
  std::string Page(int reserved, bool* ok = nullptr, const std::function<void(VZelXmlNode&)>& edit = {})
  {
    // The rig's clock is the fixture's time while the page is written.
    kxtest::KX6Rig rig;
    auto root = KX6Document(rig, reserved);
    if (edit) edit(*root);
    std::vector<std::string> lines;
    const bool result = kx6.Generate(*root, lines, *language);
    if (ok) *ok = result;
    return ReportText(lines);
  }
};

TEST_F(KX6Report, MatchesItsGoldenPage)
{
  bool ok = false;
  const std::string page = Page(3, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(kxtest::MatchesGolden(kDir + "/A0D302-3.html", page));
  // The internal inputs never show.
  EXPECT_EQ(page.find("BOXFEED"), std::string::npos);
  EXPECT_NE(page.find("<h2>Digital Inputs</h2>"), std::string::npos);
  // The tones belong to event 2, which is on the page because a reserved count of 3 gives the
  // events 0 to 3.
  EXPECT_NE(page.find("*55#"), std::string::npos);
}

TEST_F(KX6Report, TheErrorPageNamesTheRanges)
{
  bool ok = true;
  // The element is emptied after the rig has saved the document, so the module cannot put a number
  // back before the report reads it.
  const std::string page = Page(0, &ok, [](VZelXmlNode& root) { At(root, "configuration/General/VDigInCfg").SetText(""); });
  EXPECT_FALSE(ok);
  EXPECT_NE(page.find("<td class=\"param_value\">TReport_A0D302_02_00</td>"), std::string::npos);
  // The first three are the bytes of the type A0-D3-02 and the last two those of the version,
  // where M from 02 to 03 covers versions 2 and 3. They are searched escaped, as the page writes
  // them.
  for (const char* range : {"L: &lt;02, 02&gt;", "M: &lt;D3, D3&gt;", "H: &lt;A0, A0&gt;", "L: &lt;00, FF&gt;", "M: &lt;02, 03&gt;"})
    EXPECT_NE(page.find(range), std::string::npos) << range;
}

// Inputs 2 and 4 are enough to see where the reserved ones end: a count of 0 marks neither, 3
// marks just input 2 and 8 marks both. The events again fit 2^(n-1), so 8 gives 128.
struct KX6ReservedCase {
  int reserved;
  const char* countText;
  bool input2Reserved, input4Reserved;
  int eventBlocks;
};

class KX6ReportReserved : public KX6Report, public ::testing::WithParamInterface<KX6ReservedCase> {};

TEST_P(KX6ReportReserved, InputsAndEventsFollowTheReservedCount)
{
  const KX6ReservedCase& c = GetParam();
  const std::string page = Page(c.reserved);
  EXPECT_NE(page.find(std::string("<td class=\"param_value\">") + c.countText + "</td>"), std::string::npos);
  const size_t din = page.find("<h2>Digital Inputs</h2>"), dout = page.find("<h2>Digital Outputs</h2>");
  const auto reservedMark = [&](int input) {
    const size_t from = page.find("rowspan=\"2\">" + std::to_string(input) + "<", din);
    const size_t to = std::min(page.find("param_group", from + 20), dout);
    return page.substr(from, to - from).find("Reserved for numbered events") != std::string::npos;
  };
  EXPECT_EQ(reservedMark(2), c.input2Reserved);
  EXPECT_EQ(reservedMark(4), c.input4Reserved);
  const size_t nev = page.find("<h2>Numbered Events</h2>"), adv = page.find("<h2>Advanced", nev);
  // Counts the groups between the two headings, one for each event. The document given to the rig
  // names just events 2 and 3, so 128 blocks can only come from the reserved count.
  EXPECT_EQ(Count(page.substr(nev, adv - nev), "param_group"), c.eventBlocks);
}

INSTANTIATE_TEST_SUITE_P(Counts, KX6ReportReserved,
                         ::testing::Values(KX6ReservedCase{0, "0 (=> 0 events)", false, false, 0},
                                           KX6ReservedCase{3, "3 (=> 4 events)", true, false, 4},
                                           KX6ReservedCase{8, "8 (=> 128 events)", true, true, 128}));

} // namespace
