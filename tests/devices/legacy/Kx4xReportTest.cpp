// The settings report of the 07/08-D3-02 units and the 30-D3-82 terminal from documents written by
// hand: golden pages, the phone-list cell, the service times, the credit test, and a terminal's
// document, which lacks phone lists, the pulse length and the services.
#include "Kx4xRig.h"

#include "devices/legacy/TReport_07D302_07_00.h"
#include "lists/VPhoneList.h"
#include "model/TimeValues.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "support/FakeClock.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kxtest {
namespace {

class Kx4xReport : public ::testing::Test {
protected:
  Kx4xReport()
  {
    language.Start();
    language.SelectLanguageByName("English");
  }
  std::unique_ptr<VZelXmlNode> Load(const std::string& fixture)
  {
    std::istringstream stream(ReadWholeFile(OlderFixturesDir() + "/" + fixture));
    return VZelXmlNode::CreateFromStream(stream, 0);
  }
  std::string Page(VZelXmlNode& root, bool expected = true)
  {
    std::vector<std::string> lines;
    EXPECT_EQ(report.Generate(root, lines, language), expected);
    return ReportText(lines);
  }
  // The lines from the one holding `from` on, `count` of them, joined by "\n" (the page ends its lines
  // with CR LF).
  static std::string LinesFrom(const std::string& page, const std::string& from, int count)
  {
    size_t a = page.find(from);
    if (a == std::string::npos) return "<missing " + from + ">";
    a = page.rfind('\n', a) + 1;
    size_t b = a;
    for (int i = 0; i < count && b != std::string::npos; ++i) b = page.find('\n', b + 1);
    std::string lines = page.substr(a, b - a);
    std::erase(lines, '\r');
    return lines;
  }

  TempSettings settings;
  LanguageState state;
  FakeClock clock{1000, 46371.5};  // the footer's date
  VZelLanguage language;
  TReport_07D302_07_00 report;
};

TEST_F(Kx4xReport, AFullDocumentGivesTheGoldenPage)
{
  auto root = Load("07D302-handmade.xml");
  ASSERT_NE(root, nullptr);
  const std::string page = Page(*root);
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/07D302-handmade.html", page));
  // Document texts are escaped; the PIN and the device code are masked.
  EXPECT_NE(page.find("Door &lt;open&gt;"), std::string::npos);
  EXPECT_EQ(page.find("2468"), std::string::npos);
  EXPECT_EQ(page.find("XK77"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\">0 (= unlimited)</td>"), std::string::npos);
}

TEST_F(Kx4xReport, PhoneNumbersStandOnePerLineWithTheBreaksInComments)
{
  auto root = Load("07D302-handmade.xml");
  const std::string page = Page(*root);
  EXPECT_EQ(LinesFrom(page, "+420602000001", 2), "        +420602000001\n      </td>");
  EXPECT_EQ(LinesFrom(page, "+420602000002", 4),
            "        +420602000002<!--\n        --><br>+420602000003<!--\n        --><br>+420602000004\n      </td>");
  // An empty list shows the no-items cell inside its item table.
  const size_t third = page.find("<td class=\"param_group\" rowspan=\"2\">3</td>");
  ASSERT_NE(third, std::string::npos);
  EXPECT_NE(page.find("<td class=\"no_value\">.:: No Items ::.</td>", third), std::string::npos);
  // The SMS and the fax flags have labels of their own.
  EXPECT_NE(page.find("<td class=\"param_name\">SMS on L-&gt;H:</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_name\">Fax on L-&gt;H:</td>"), std::string::npos);
}

TEST_F(Kx4xReport, ServicesShowTheirDaysTypesAndActivity)
{
  auto root = Load("07D302-handmade.xml");
  const std::string page = Page(*root);
  EXPECT_NE(page.find("<td class=\"param_value\">Wednesday 8:30:00</td>"), std::string::npos);
  // A day the week does not have.
  EXPECT_NE(page.find("<td class=\"param_value_inactive\">? 0:00:00</td>"), std::string::npos);
  // Service 2 is off: its four rows are inactive.
  const size_t second = page.find("<td class=\"param_group\">2</td>"), quiet = page.find("<td class=\"param_group\">3</td>");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(quiet, std::string::npos);
  const std::string two = page.substr(second, quiet - second);
  EXPECT_EQ(two.find("\"param_value\">G"), std::string::npos);
  EXPECT_NE(two.find("<td class=\"param_value_inactive\">G4</td>"), std::string::npos);
  // The quiet mode has no source or destination rows.
  const std::string three = page.substr(quiet, page.find("<h2>", quiet) - quiet);
  EXPECT_NE(three.find("Quiet mode"), std::string::npos);
  EXPECT_EQ(three.find("From input"), std::string::npos);
  EXPECT_EQ(three.find("To input"), std::string::npos);
}

TEST_F(Kx4xReport, TheCreditTestIsOnForANonZeroCountOnly)
{
  struct Case {
    const char* after;
    const char* enabled;
    const char* cls;
  };
  for (const Case c : {Case{"5", "Yes", "param_value"}, Case{"0", "No", "param_value_inactive"},
                       Case{"many", "No", "param_value_inactive"}}) {
    auto root = Load("07D302-handmade.xml");
    root->FindPath("configuration/General/Credit/TestAfter", false)->SetText(c.after);
    const std::string page = Page(*root);
    const std::string credit = page.substr(page.find("<h2>Credit check</h2>"));
    EXPECT_NE(credit.find(std::string("<td class=\"param_value\">") + c.enabled + "</td>"), std::string::npos) << c.after;
    EXPECT_NE(credit.find(std::string("<td class=\"") + c.cls + "\">*101#</td>"), std::string::npos) << c.after;
  }
}

// A terminal's document has inputs without phone lists, outputs without a pulse length and no
// services: those parts show as empty, the rest of the page as usual.
TEST_F(Kx4xReport, ATerminalDocumentGivesTheReportNotTheErrorPage)
{
  auto root = Load("30D382-like.xml");
  ASSERT_NE(root, nullptr);
  const std::string page = Page(*root);
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/30D382-like.html", page));
  EXPECT_EQ(page.find("Generator Report"), std::string::npos);
  EXPECT_EQ(page.find("Pulse length"), std::string::npos);
  const size_t inputs = page.find("<h2>Digital inputs</h2>"), services = page.find("<h2>Timed services</h2>");
  ASSERT_NE(inputs, std::string::npos);
  ASSERT_NE(services, std::string::npos);
  // One no-items cell per input, then the services' no-items block.
  size_t count = 0;
  for (size_t at = page.find("No Items", inputs); at < services; at = page.find("No Items", at + 1)) ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_NE(page.find("No Items", services), std::string::npos);
  EXPECT_EQ(page.find("1234"), std::string::npos);
}

TEST_F(Kx4xReport, AServiceWithoutItsTimesOrADocumentWithoutInputsGivesTheErrorPage)
{
  for (const char* drop : {"configuration/Bypasses/Bypass name=\"1\"/Start", "configuration/DigitalInputs"}) {
    auto root = Load("07D302-handmade.xml");
    std::string path = drop;
    const size_t cut = path.rfind('/');
    VZelXmlNode* parent = root->FindPath(path.substr(0, cut), false);
    ASSERT_NE(parent, nullptr) << drop;
    for (int i = 0; i < parent->GetChildCount(); ++i)
      if (parent->GetChild(i)->GetName() == path.substr(cut + 1)) parent->DeleteChild(i);
    const std::string page = Page(*root, false);
    EXPECT_NE(page.find("TReport_07D302_07_00"), std::string::npos) << drop;
    EXPECT_EQ(page.find("param_group"), std::string::npos) << drop;
  }
}

// The pages of the documents the module writes.
TEST_F(Kx4xReport, TheModulesDocumentsGiveTheGoldenPages)
{
  using KX4X = VPluggedMemoryMap08__D3__02;
  {
    Kx4xRig rig;
    ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
    TKx4xSettings& s = rig.S();
    s.Inputs[0].MessLH->SetValue("Door");
    s.Inputs[0].Phones->SetItem(0, "+420602000001");
    s.Inputs[0].Phones->SetItem(1, "+420602000002");
    s.DinLH[0].Byte->LoadValue(0x01);
    s.Outputs[0].Pulse->SetValue("GATE");
    s.ServiceFlags.Byte->LoadValue(0x11);
    s.Services[0].Start->SetValue(std::string("\x00\x30\x08\x03", 4));
    s.CreditAfter->LoadValue(5);
    s.PIN->SetValue("2468");
    s.DeviceCode->SetValue("XK77");
    rig.Accept();
    rig.controller->UpdateXml();
    const std::string page = Page(rig.controller->GetXml());
    EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/08D302-full.html", page));
    EXPECT_EQ(LinesFrom(page, "+420602000001", 3), "        +420602000001<!--\n        --><br>+420602000002\n      </td>");
    EXPECT_NE(page.find("<td class=\"param_value\">Wednesday 8:30:00</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"param_group\" rowspan=\"2\">24</td>"), std::string::npos);
    EXPECT_EQ(page.find("2468"), std::string::npos);
    EXPECT_EQ(page.find("XK77"), std::string::npos);
  }
  Kx4xRig eight;
  ASSERT_EQ(eight.New(KX4X::Type08 | KX4X::EightInputs, 7, 0), 0);
  eight.controller->UpdateXml();
  const std::string page = Page(eight.controller->GetXml());
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/108D302-new.html", page));
  const size_t inputs = page.find("<h2>Digital inputs</h2>"), outputs = page.find("<h2>Digital outputs</h2>");
  const std::string section = page.substr(inputs, outputs - inputs);
  size_t count = 0;
  for (size_t at = section.find("rowspan"); at != std::string::npos; at = section.find("rowspan", at + 1)) ++count;
  EXPECT_EQ(count, 8u);
  EXPECT_NE(section.find(">8</td>"), std::string::npos);
  EXPECT_EQ(section.find(">9</td>"), std::string::npos);
}

} // namespace
} // namespace kxtest
