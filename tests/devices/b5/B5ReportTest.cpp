// The B5 settings report for both modules: golden pages of a full and an empty configuration of
// versions 2.01 and 3.0, and the edges of its own sections.
#include "B5Rig.h"
#include "B5v3Rig.h"
#include "controller/TReport.h"
#include "devices/b5/TReport_B512F0_01_00.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "support/FakeClock.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <sstream>

namespace kxtest {
namespace {

const std::string kB5ReportDir = kxtest::A4ReportsDir();

// The saved document of a new configuration of the module of the major.
std::string NewConfigurationXml(int major, const std::string& options)
{
  // Major 3 is another module with its own rig. The other majors share one rig and are created
  // with minor 1, so 2 means version 2.01.
  if (major == 3) {
    B5v3Rig rig;
    EXPECT_EQ(rig.NewV3(options), CreateeepGoOn);
    return rig.SaveXml();
  }
  B5Rig rig;
  EXPECT_EQ(rig.NewB5WithOptions(options, major, 1), CreateeepGoOn);
  return rig.SaveXml();
}

// Returns the first child of the list at the path whose attribute has the value. The list itself
// must exist; a missing child throws, which ends the test at once. The reference points into the
// tree and is good only as long as the root lives.
VZelXmlNode& B5Keyed(VZelXmlNode& root, const std::string& path, const std::string& attr, const std::string& value)
{
  VZelXmlNode& list = *root.FindPath(path, false);
  for (int i = 0; i < list.GetChildCount(); ++i)
    if (list.GetChild(i)->GetAttribute(attr, "") == value) return *list.GetChild(i);
  throw std::runtime_error("no " + path + " " + value);
}

void AddSms(VZelXmlNode& list, const std::string& text)
{
  VZelXmlNode* sms = list.AddChild("SMS");
  // AddChild takes the element name and its attributes in one string. The id 0 is the Operator
  // that Fill puts in the user list.
  sms->AddChild("User id=\"0\" x-name=\"Operator\"");
  sms->AddChild("Text")->SetText(text);
}

// What a configured device holds: users, named inputs and outputs, actions, a numbered event
// switched off and group A of the repeated actions.
void Fill(VZelXmlNode& root, int major)
{
  root.FindPath("configuration/General/StationName", false)->SetText("WELL 7");
  VZelXmlNode& users = *root.FindPath("configuration/UserList", false);
  users.AddChild("User id=\"0\" name=\"Operator\" phone=\"+420777000111\" prefix=\"\" code=\"5555\"");
  users.AddChild("User id=\"1\" name=\"Service\" phone=\"+420777000222\" prefix=\"*31#\" code=\"\"");
  VZelXmlNode& x1 = B5Keyed(root, "configuration/DigitalInputs", "name", "1");
  x1.FindChild("Name")->SetText("Door");
  AddSms(*x1.FindChild("ActionsLH"), "Door open");
  B5Keyed(root, "configuration/DigitalOutputs", "name", "1").FindChild("Name")->SetText("Pump");
  // Analog inputs are keyed by their code, not by their place in the list: 3 is A1 and 64 is A201.
  B5Keyed(root, "configuration/AnalogInputs", "name", "3").FindChild("Name")->SetText("Level");
  B5Keyed(root, "configuration/AnalogInputs", "name", "64").FindChild("Name")->SetText("Tank");
  AddSms(B5Keyed(root, "configuration/NumberedEvents", "id", "1"), "Called");
  B5Keyed(root, "configuration/NumberedEvents", "id", "3").SetAttribute("Enabled", "0", true);
  root.FindPath("configuration/General/AliveEnable0", false)->SetText("True");
  // The two modules store the period in different forms. 60 hours are 2 days and 12 hours, so both
  // texts are meant as the same period.
  root.FindPath("configuration/General/AlivePeriod0", false)->SetText(major == 3 ? "2 12" : "60:00:00.0");
  AddSms(*root.FindPath("configuration/SpecialEvents/Alive0", false), "Still here");
}

class B5Report : public ::testing::Test {
protected:
  // Call it before Page to choose the language; Page starts English only when none has been
  // started.
  void Start(const std::string& name)
  {
    language = std::make_unique<VZelLanguage>();
    language->Start();
    language->SelectLanguageByName(name);
  }
  // Makes the report page of a saved document. The text is parsed anew on each call and the edit
  // works on that tree, so one document can serve several pages. The result of Generate goes out
  // through ok, and a caller that passes none does not check it.
  std::string Page(bool expansion, const std::string& xml, const std::function<void(VZelXmlNode&)>& edit = {},
                   bool* ok = nullptr)
  {
    std::istringstream stream(xml);
    std::unique_ptr<VZelXmlNode> root = VZelXmlNode::CreateFromStream(stream, 0);
    EXPECT_TRUE(root);
    if (edit) edit(*root);
    if (!language) Start("English");
    // 2025-12-20 13:05:50, after the rigs that made the document put their clocks back.
    kxtest::FakeClock clock{1000, 46011.0 + (13 * 3600 + 5 * 60 + 50) / 86400.0};
    TReport_B512F0_01_00 report(expansion);
    std::vector<std::string> lines;
    const bool result = report.Generate(*root, lines, *language);
    if (ok) *ok = result;
    return ReportText(lines);
  }

  // Members are destroyed from the last to the first: the language goes before the saved state and
  // the temporary settings that were set up ahead of it.
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  std::unique_ptr<VZelLanguage> language;
};

// One golden page. The flag full does two things: it fills the document with Fill and sets the
// report's expansion flag.
struct B5ReportCase {
  const char* name;
  int major;
  const char* options;
  bool full;
  const char* golden;
};

class B5ReportGolden : public B5Report, public ::testing::WithParamInterface<B5ReportCase> {};

TEST_P(B5ReportGolden, MatchesByteForByte)
{
  const B5ReportCase& c = GetParam();
  const std::string xml = NewConfigurationXml(c.major, c.options);
  bool ok = false;
  const std::string page = Page(c.full, xml, [&](VZelXmlNode& root) { if (c.full) Fill(root, c.major); }, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(kxtest::MatchesGolden(kB5ReportDir + "/" + c.golden, page));
  // The language object outlives the report and is shared, so after Generate it must have its
  // default section and its output mode as checked here.
  EXPECT_EQ(language->DefaultSection, "Texts");
  EXPECT_FALSE(language->Utf8Output);
}

// The last argument names each case by its short name, because test names may hold only letters,
// digits and underscores; the golden file names have hyphens and dots.
INSTANTIATE_TEST_SUITE_P(Pages, B5ReportGolden,
                         ::testing::Values(B5ReportCase{"V2Full", 2, "-A + KX9EXP-7A", true, "B512F0-0201-full.html"},
                                           B5ReportCase{"V2Empty", 2, "-A", false, "B512F0-0201-empty.html"},
                                           B5ReportCase{"V3Full", 3, "-T + KX-EXP", true, "B512F0-0300-full.html"},
                                           B5ReportCase{"V3Empty", 3, "-A", false, "B512F0-0300-empty.html"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The earlier versions' "h:m:s" periods: whole hours read as days and hours, others as stored.
TEST_F(B5Report, EarlierPeriodsReadAsDaysAndHours)
{
  const std::string xml = NewConfigurationXml(2, "-A");
  // 60:00:00.0 is a whole number of hours, 2 * 24 + 12, and is rewritten. 1:30:00.0 has minutes
  // left over and must come out as it is stored.
  const std::string page = Page(false, xml, [](VZelXmlNode& root) {
    root.FindPath("configuration/General/AlivePeriod0", false)->SetText("60:00:00.0");
    root.FindPath("configuration/General/AlivePeriod1", false)->SetText("1:30:00.0");
  });
  EXPECT_NE(page.find("<td class=\"param_value\" colspan=\"2\">2 days, 12 hours</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\" colspan=\"2\">1:30:00.0</td>"), std::string::npos);
}

TEST_F(B5Report, RepeatedActionGroups)
{
  const std::string xml = NewConfigurationXml(3, "-A");
  const std::string page = Page(false, xml, [](VZelXmlNode& root) {
    // The period of group B uses a comma between days and hours. That of group A is left at its
    // default, which reads as 1 day and 0 hours.
    root.FindPath("configuration/General/AlivePeriod1", false)->SetText("2,12");
    VZelXmlNode& specials = *root.FindPath("configuration/SpecialEvents", false);
    // Deleting a child moves the next one into its place, so the index steps back to avoid
    // skipping it.
    for (int i = 0; i < specials.GetChildCount(); ++i)
      if (specials.GetChild(i)->GetUpperName() == "ALIVE0") specials.DeleteChild(i--);
  });
  EXPECT_NE(page.find("<td class=\"param_value\" colspan=\"2\">1 days, 0 hours</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\" colspan=\"2\">2 days, 12 hours</td>"), std::string::npos);
  // Group A's list is missing: "no" and the no-actions row, inactive, each after one gap.
  const size_t a = page.find("<h3>Repeated Action Group A</h3>"), b = page.find("<h3>Repeated Action Group B</h3>");
  // Both headings must be found before the page is cut, since substr with a missing position would
  // throw or take the wrong part.
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The search is limited to the part between the two headings, so that a row of group B cannot
  // satisfy the checks for group A.
  std::string groupA = page.substr(a, b - a);
  // Carriage returns are removed because the expected rows below are written with plain line
  // feeds.
  groupA.erase(std::remove(groupA.begin(), groupA.end(), '\r'), groupA.end());
  EXPECT_NE(groupA.find("      <td>&nbsp;</td>\n      <td class=\"param_name_inactive\">Enabled:</td>\n"
                        "      <td class=\"param_value_inactive\">No</td>"),
            std::string::npos)
      << groupA;
  EXPECT_NE(groupA.find("      <td>&nbsp;</td>\n      <td class=\"param_name_inactive\" colspan=\"2\">"),
            std::string::npos);
}

// The report shows the device's own settings: every analog input of the document, whatever the
// expansion flag.
TEST_F(B5Report, EveryAnalogInputIsShown)
{
  for (const int major : {2, 3}) {
    const std::string xml = NewConfigurationXml(major, "-A");
    std::istringstream stream(xml);
    const std::unique_ptr<VZelXmlNode> root = VZelXmlNode::CreateFromStream(stream, 0);
    ASSERT_TRUE(root);
    VZelXmlNode& inputs = *root->FindPath("configuration/AnalogInputs", false);
    EXPECT_EQ(inputs.GetChildCount(), 20);
    for (bool expansion : {false, true}) {
      const std::string page = Page(expansion, xml);
      for (int i = 0; i < inputs.GetChildCount(); ++i) {
        // The label is the input's own x-name or, without one, "A" and its name attribute.
        std::string label = inputs.GetChild(i)->GetAttribute("x-name", "");
        if (label.empty()) label = "A" + inputs.GetChild(i)->GetAttribute("name", "");
        // The "<" after the label closes the match; without it "A1" would also be found in "A101".
        EXPECT_NE(page.find("<td class=\"param_group\" rowspan=\"2\">" + label + "<"), std::string::npos)
            << major << " " << label;
      }
    }
  }
}

TEST_F(B5Report, NumberedEventsShowOnlyWhatDiffersFromAnEmptyEnabledEvent)
{
  const std::string xml = NewConfigurationXml(3, "-A");
  const std::string none = Page(false, xml);
  const size_t at = none.find("Numbered events");
  ASSERT_NE(at, std::string::npos);
  // With no event to show, the section still has a parameter row after its heading.
  EXPECT_NE(none.find("param_name", at), std::string::npos);
  const std::string some = Page(false, xml, [](VZelXmlNode& root) {
    B5Keyed(root, "configuration/NumberedEvents", "id", "5").SetAttribute("Enabled", "0", true);
    AddSms(B5Keyed(root, "configuration/NumberedEvents", "id", "9"), "Nine");
  });
  // The page numbers events from 0 and the document from 1: ids 5 and 9 appear as 4 and 8. Id 8,
  // which would appear as 7, is untouched and must be absent.
  EXPECT_NE(some.find("param_group\" rowspan=\"2\">4<"), std::string::npos);
  EXPECT_NE(some.find("param_group\" rowspan=\"2\">8<"), std::string::npos);
  EXPECT_EQ(some.find("param_group\" rowspan=\"2\">7<"), std::string::npos);
}

TEST_F(B5Report, ThePageIsUtf8WithCzechTexts)
{
  // Started before Page, which would otherwise choose English.
  Start("Čeština");
  const std::string page = Page(false, NewConfigurationXml(3, "-A"));
  EXPECT_NE(page.find("charset=utf-8"), std::string::npos);
  EXPECT_NE(page.find("<style type=\"text/css\">"), std::string::npos);
  EXPECT_NE(page.find("Skupina pravidelných akcí A"), std::string::npos) << page.substr(page.find("<h3>"), 300);
}

// A new version 3 document makes a report as it is. The second half takes out the list of numbered
// events and shows that Generate does report failure when a part it needs is gone.
TEST_F(B5Report, TheVersion3DocumentNeedsNoReservedCount)
{
  bool ok = false;
  Page(false, NewConfigurationXml(3, "-A"), {}, &ok);
  EXPECT_TRUE(ok);
  Page(false, NewConfigurationXml(3, "-A"), [](VZelXmlNode& root) {
    VZelXmlNode& configuration = *root.FindPath("configuration", false);
    // The step back after a deletion keeps the child that moved up from being skipped.
    for (int i = 0; i < configuration.GetChildCount(); ++i)
      if (configuration.GetChild(i)->GetUpperName() == "NUMBEREDEVENTS") configuration.DeleteChild(i--);
  }, &ok);
  EXPECT_FALSE(ok);
}

} // namespace
} // namespace kxtest
