// The terminals' settings reports from the documents the module writes: golden pages of the three
// report classes, and the edge cases of their sections.
#include "Term31Rig.h"

#include "devices/adc-term/TReport_31D382_01_10.h"
#include "devices/adc-term/TReport_31D382_02_00.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "model/VSVBA_TelNum.h"
#include "reports/ReportPage.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

namespace kxtest {
namespace {

using Kxterm = VPluggedMemoryMap31__D3__82;

// Common ground of the report tests: New builds a configuration, Fill changes it, Document brings
// it into the XML tree and Page turns the tree into text. The report reads the tree and not the
// settings, so a test can also edit the tree between the last two steps.
class KxtermReport : public ::testing::Test {
protected:
  KxtermReport()
  {
    // The pages are compared as text, so the language is fixed to English; a test that switches it
    // does so on this same object, which Page hands to the report.
    language.Start();
    language.SelectLanguageByName("English");
  }
  Kxterm& New(uint32_t type, int major)
  {
    // The minor is 7 for major 1 and 0 otherwise, which gives the listed versions 1.7, 2.0 and
    // 3.0. ASSERT cannot be used here, as it needs a function that returns nothing.
    EXPECT_EQ(rig.New(type, major, 0x07 * (major == 1)), 0);
    return rig.Module();
  }
  // Every setting the pages show away from its default; T3 stays empty.
  void Fill(Kxterm& m)
  {
    TOlderSettings& s = m.Settings;
    s.StationName->SetValue("Tram <depot>");
    s.PIN->SetValue("2468");
    m.Language->SetValue("CZE");
    if (m.GprsApn) m.GprsApn->SetValue("inter&net");
    s.OptionsA.Byte->LoadValue(0x85);
    s.OptionsB.Byte->LoadValue(0x80);
    for (int i = 0; i < 8; ++i) {
      bool error = false;
      if (i != 2)
        s.Phones[size_t(i)].Number->SetValue(TelNumOpenTextToBytes("+42060200000" + std::to_string(i), error));
    }
    // 0x0B is T1, T2 and T4. T3's bit is left out because that phone has no number and accepting
    // would clear it.
    s.Accept.Byte->LoadValue(0x0B);
    s.Events.Byte->LoadValue(0x81);
    // The low digit of the code picks among T1 to T4, and bit 2 adds the empty T3 to each event:
    // 0x20 gives 0x04, T3 alone; 0x21 gives 0x05, T1 and T3; 0x22 gives 0x06, T2 and T3. The
    // events test relies on these values.
    for (TTerminalEvent& e : m.Events)
      if (e.sendTo.Byte) e.sendTo.Byte->LoadValue(uint8_t(e.code & 0x0F) | 0x04);
    rig.Accept();
  }
  // Writes the settings into the tree first; without that the report would show the texts from
  // before the last change. The node belongs to the controller, so edits made through it change
  // the controller's own tree.
  VZelXmlNode& Document()
  {
    rig.controller->UpdateXml();
    return rig.controller->GetXml();
  }
  // Expects the report to succeed. A test of the error page calls Generate itself, as a false
  // result would fail here.
  std::string Page(TReport& report, VZelXmlNode& root)
  {
    std::vector<std::string> lines;
    EXPECT_TRUE(report.Generate(root, lines, language));
    return ReportText(lines);
  }
  static size_t Count(const std::string& page, const std::string& what)
  {
    size_t n = 0;
    // Goes on one character after each hit, so overlapping hits count too.
    for (size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
    return n;
  }

  // Members are destroyed in reverse order: the language and the rig go before the settings and
  // the state they were used with.
  TempSettings settings;
  LanguageState state;
  Term31Rig rig;
  VZelLanguage language;
};

struct KxtermGoldenCase {
  // Becomes the last part of the test's name, where the test library takes letters, digits and
  // underscores, so no blanks or hyphens.
  const char* name;
  uint32_t type;
  int major;
  const char* golden;
};

// The fixture is a Test already, so the parameter comes from WithParamInterface; TestWithParam
// would add a second Test base.
class KxtermReportGolden : public KxtermReport, public ::testing::WithParamInterface<KxtermGoldenCase> {};

TEST_P(KxtermReportGolden, IsTheGoldenPage)
{
  const KxtermGoldenCase c = GetParam();
  Kxterm& m = New(c.type, c.major);
  Fill(m);
  // Uses the report the module chose for its version, so the choice is tested along with the page.
  const std::string page = Page(*m.Report, Document());
  EXPECT_TRUE(MatchesGolden(TerminalFixturesDir() + "/" + c.golden, page));
  // Document texts are escaped, the PIN masked; the language code is named as the window names it.
  EXPECT_EQ(page.find("<depot>"), std::string::npos);
  // The PIN that Fill sets; it must not stand anywhere in the page, not just not in its own row.
  EXPECT_EQ(page.find("2468"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\">cze (Czech)</td>"), std::string::npos);
  // The heading of the error page, which must not turn up in a good one.
  EXPECT_EQ(page.find("Generator Report"), std::string::npos);
  // The terminals' own captions.
  for (const char* caption : {"<h2>Phonebook</h2>", "<td class=\"param_name\">Number:</td>"})
    EXPECT_NE(page.find(caption), std::string::npos) << caption;
  EXPECT_NE(page.find("<td class=\"param_name\">Device Language:</td>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pages, KxtermReportGolden,
                         ::testing::Values(KxtermGoldenCase{"Simple1", Kxterm::Type31, 1, "31D382-0107.html"},
                                           KxtermGoldenCase{"Simple2", Kxterm::Type31, 2, "31D382-0200.html"},
                                           KxtermGoldenCase{"Qil", Kxterm::Type32, 2, "32D382-0200.html"},
                                           KxtermGoldenCase{"Wuj", Kxterm::Type33, 3, "33D382-0300.html"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KxtermReport, Major1HasNoEventsSectionButTheEventsToRow)
{
  Kxterm& m = New(Kxterm::Type31, 1);
  const std::string page = Page(*m.Report, Document());
  EXPECT_EQ(page.find("<h2>Events</h2>"), std::string::npos);
  EXPECT_EQ(page.find("GPRS"), std::string::npos);
  // One row for each of the eight phones, though none has a number here.
  EXPECT_EQ(Count(page, "Send events to:"), 8u);
}

// The device language is named as the window's list names it in the page's language, an empty one
// as the window's "device default".
TEST_F(KxtermReport, TheStoredLanguageIsNamedAsTheWindowNamesIt)
{
  Kxterm& m = New(Kxterm::Type31, 2);
  const struct {
    const char* language;
    const char* stored;
    // A std::string, since the search text is joined from two literals around it.
    std::string shown;
  } cases[] = {{"English", "CZE", "cze (Czech)"},          {"English", "enu", "enu (English)"},
               {"English", "", "device default"},          {"Čeština", "cze", "cze (Čeština)"},
               {"Čeština", "", "podle zařízení"},           {"Svenska", "", "enhetens standard"}};
  // One module serves all cases, so each round accepts the new code and writes the tree again.
  // "CZE" comes out in lower case, and the name in brackets follows the page's language and not
  // the stored one.
  for (const auto& c : cases) {
    language.SelectLanguageByName(c.language);
    m.Language->SetValue(c.stored);
    rig.Accept();
    EXPECT_NE(Page(*m.Report, Document()).find("<td class=\"param_value\">" + c.shown + "</td>"), std::string::npos)
        << c.language << " " << c.stored;
  }
}

TEST_F(KxtermReport, EventsListThePhonesTheyGoToByNumberOrName)
{
  Kxterm& m = New(Kxterm::Type33, 3);
  Fill(m);
  VZelXmlNode& root = Document();
  // A number that needs escaping, as a hand-edited file may hold.
  root.FindPath("configuration/PhoneNumbers", false)->GetChild(1)->FindChild("Phone")->SetText("+420<2>");
  const std::string page = Page(*m.Report, root);
  // 21 shown events; the "none" ones are not listed.
  EXPECT_EQ(Count(page, "<td class=\"param_name\">Description:</td>"), 21u);
  EXPECT_EQ(page.find("rowspan=\"2\">00</td>"), std::string::npos);
  // Event 0x21 goes to T1 and T3 (bits 0 and 2): T1 by its number, the empty T3 as "T3".
  const size_t event = page.find("rowspan=\"2\">21</td>");
  ASSERT_NE(event, std::string::npos);
  // The text found is 19 characters long, so a search from event + 20 starts behind it and stops
  // at the next group. The block then holds the rows of this event alone.
  const size_t next = page.find("param_group", event + 20);
  const std::string block = page.substr(event, next - event);
  EXPECT_NE(block.find("<td class=\"param_name\">+420602000000:</td>"), std::string::npos);
  EXPECT_NE(block.find("<td class=\"param_name\">T3:</td>"), std::string::npos);
  EXPECT_EQ(block.find("+420602000001"), std::string::npos);
  // Event 0x22 goes to T2 as well, whose number is escaped.
  EXPECT_NE(page.find("<td class=\"param_name\">+420&lt;2&gt;:</td>"), std::string::npos);
  // 33-D3-82 texts come from the 31-D3-82's section.
  EXPECT_NE(block.find("<td class=\"param_value\">Control box door closed</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_name\">GPRS APN:</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\">inter&amp;net</td>"), std::string::npos);
}

TEST_F(KxtermReport, AnEventWithoutPhonesShowsTheNoItemsRowAndAnOddCodeIsEscaped)
{
  Kxterm& m = New(Kxterm::Type32, 2);
  // Mask 0 sends event 0x20 to no phone. It stays visible, so its group has to appear with the "No
  // Items" row in place of phones.
  m.Events[0x20].sendTo.Byte->LoadValue(0);
  rig.Accept();
  VZelXmlNode& root = Document();
  VZelXmlNode* evt = root.FindPath("configuration/SendEvents", false)->GetChild(0x21);
  // Set in the tree, as the module itself writes two hex digits. The report takes the code from
  // this attribute and has to escape it.
  evt->SetAttribute("code", "<x>", false);
  const std::string page = Page(*m.Report, root);
  const size_t event = page.find("rowspan=\"2\">20</td>");
  ASSERT_NE(event, std::string::npos);
  const std::string block = page.substr(event, page.find("param_group", event + 20) - event);
  // The text runs to the end of the table, line ends included, which shows that nothing follows
  // this row in the group.
  EXPECT_NE(block.find("    <tr>\r\n      <td>&nbsp;</td>\r\n      <td class=\"no_value\" colspan=\"3\">.:: No Items ::.</td>\r\n    </tr>\r\n  </table>"),
            std::string::npos);
  EXPECT_NE(page.find("rowspan=\"2\">&lt;x&gt;</td>"), std::string::npos);
  // The 32-D3-82 names its events from its own section.
  EXPECT_NE(page.find("<td class=\"param_value\">Evt20</td>"), std::string::npos);
  // Still all 19: neither the missing phones nor the odd code takes an event off the list.
  EXPECT_EQ(Count(page, "<td class=\"param_name\">Description:</td>"), 19u);
}

// One phone and one shown event are lists; an event list that shows none is empty.
TEST_F(KxtermReport, OnePhoneAndOneEventAreListsAndAListShowingNoneIsEmpty)
{
  Kxterm& m = New(Kxterm::Type31, 2);
  VZelXmlNode& root = Document();
  VZelXmlNode* phones = root.FindPath("configuration/PhoneNumbers", false);
  VZelXmlNode* events = root.FindPath("configuration/SendEvents", false);
  ASSERT_TRUE(phones && events);
  while (phones->GetChildCount() > 1) phones->DeleteChild(1);
  // Runs backwards because deleting a child moves the later ones down. An event without the
  // attribute counts as hidden.
  for (int i = events->GetChildCount() - 1; i >= 0; --i)
    if (TReportPage::Attr(*events->GetChild(i), "visible", "none") == "none") events->DeleteChild(i);
  while (events->GetChildCount() > 1) events->DeleteChild(1);
  ASSERT_EQ(events->GetChildCount(), 1);
  const std::string empty = "<td class=\"no_value\">.:: No Items ::.</td>";
  std::string page = Page(*m.Report, root);
  const size_t book = page.find("<h2>Phonebook</h2>"), section = page.find("<h2>Events</h2>");
  ASSERT_TRUE(book != std::string::npos && section != std::string::npos);
  EXPECT_EQ(page.find(empty), std::string::npos);
  // Each phone or event makes one group. The cut relies on the phonebook standing before the
  // events in the page.
  EXPECT_EQ(Count(page.substr(book, section - book), "param_group"), 1u);
  EXPECT_EQ(Count(page.substr(section), "param_group"), 1u);

  // Leaves two events in the list, both hidden: the section must look at what is shown and not at
  // the number of children.
  events->AppendChild(VZelXmlNode::CreateNamed("SendEvent code=\"7F\" visible=\"none\""));
  events->GetChild(0)->SetAttribute("visible", "none", false);
  // Prints the edited tree again; Document is not called, as it would have the controller update
  // the tree.
  page = Page(*m.Report, root);
  EXPECT_EQ(Count(page.substr(page.find("<h2>Events</h2>")), "param_group"), 0u);
  EXPECT_NE(page.find(empty, page.find("<h2>Events</h2>")), std::string::npos);
}

TEST_F(KxtermReport, A32D382OfMajor3LabelsItsGprsRows)
{
  // Made by hand for major 3, while the document comes from a 2.0 configuration, which has no GPRS
  // elements. The rows still appear, so the report's own major decides about them.
  TReport_32D382_02_00 report(3);
  Kxterm& m = New(Kxterm::Type32, 2);
  (void)m;
  const std::string page = Page(report, Document());
  EXPECT_NE(page.find("<td class=\"param_name\">Data connection mode:</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_name\">GPRS APN:</td>"), std::string::npos);
}

TEST_F(KxtermReport, WithoutTheEventListOnlyTheErrorPage)
{
  Kxterm& m = New(Kxterm::Type31, 2);
  VZelXmlNode& root = Document();
  VZelXmlNode* configuration = root.FindPath("configuration", false);
  // Backwards again, as each deletion moves the later children down.
  for (int i = configuration->GetChildCount() - 1; i >= 0; --i)
    if (configuration->GetChild(i)->GetUpperName() == "SENDEVENTS") configuration->DeleteChild(i);
  std::vector<std::string> lines;
  // A missing event list makes Generate return false, but the lines are still filled, with the
  // error page in place of the settings.
  EXPECT_FALSE(m.Report->Generate(root, lines, language));
  const std::string page = ReportText(lines);
  EXPECT_NE(page.find("<h2>Generator Report</h2>"), std::string::npos);
  EXPECT_NE(page.find("TReport_31D382_02_00"), std::string::npos);
  EXPECT_NE(page.find("L: &lt;82, 82&gt;"), std::string::npos);
  EXPECT_NE(page.find("M: &lt;02, 03&gt;"), std::string::npos);
  // No group of the normal page may be left over in front of the error text.
  EXPECT_EQ(page.find("param_group"), std::string::npos);
}

// The part between the first two underscores of the class name picks the section; a name without
// such a part falls back to plain "SendEvents". The 33-D3-82 uses the class TReport_31D382_02_00
// and so gets the 31-D3-82's texts.
TEST(KxtermReportSection, TheEventSectionComesFromTheClassName)
{
  EXPECT_EQ(termreport::EventTextSection("TReport_31D382_02_00"), "SendEvents.31D382");
  EXPECT_EQ(termreport::EventTextSection("TReport_32D382_02_00"), "SendEvents.32D382");
  EXPECT_EQ(termreport::EventTextSection("TReport_X"), "SendEvents");
  EXPECT_EQ(termreport::EventTextSection("TReport"), "SendEvents");
}

} // namespace
} // namespace kxtest
