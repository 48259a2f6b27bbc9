// The settings reports of the 01-DA-01/02/03 and the 03-D3-02 from the documents their modules
// write: golden pages of a full and an empty configuration, and the edge cases of their sections.
#include "OlderRig.h"

#include "devices/legacy/TReport_01DA01_01_10.h"
#include "devices/legacy/TReport_03D302_01_06.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "model/VSVBA_TelNum.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

namespace kxtest {
namespace {

using KX2 = VPluggedMemoryMap01DA0_123_01;
using KX4 = VPluggedMemoryMap03__D3__02;

// Shared path of the tests: New makes a configuration, settings are changed and accepted, Document
// brings the XML up to date, and Page turns it into text through the module's own report.
class OlderReport : public ::testing::Test {
protected:
  OlderReport()
  {
    // The tests look for English headings such as "Digital outputs", so the language is fixed
    // before a page is generated.
    language.Start();
    language.SelectLanguageByName("English");
  }
  VOlderLayoutMap& New(uint32_t type)
  {
    // The version follows the type: KX2::Type02 gets 2.0, KX4::Type 1.5 and the remaining KX2
    // types 1.8.
    const int major = type == KX2::Type02 ? 2 : 1, minor = type == KX4::Type ? 5 : type == KX2::Type02 ? 0 : 8;
    EXPECT_EQ(rig.New(type, major, minor), 0);
    return type == KX4::Type ? static_cast<VOlderLayoutMap&>(rig.KX4()) : rig.KX2();
  }
  // Every setting the page shows away from its default.
  void Fill(VOlderLayoutMap& m)
  {
    TOlderSettings& s = m.Settings;
    // The presence of OptionsB tells the two layouts apart. It also guards the block below, which
    // writes through that pointer, and picks the number encoding.
    const bool pdu = s.OptionsB.Byte != nullptr;
    s.StationName->SetValue("Pump <North>");
    s.PIN->SetValue("2468");
    s.SCA->SetValue("+420602909909");
    s.OptionsA.Byte->LoadValue(0xE1);
    s.NotAuthorized->SetValue("Access denied & logged");
    for (int i = 0; i < older::kRows; ++i) {
      bool error = false;
      // The row index ends the number, so row 3 holds +420602000003 and a page that mixed up rows
      // would not match.
      const std::string text = "+42060200000" + std::to_string(i);
      s.Phones[size_t(i)].Number->SetValue(pdu ? TelNumPduTextToBytes(text, error) : TelNumOpenTextToBytes(text, error));
      s.Inputs[size_t(i)].Name->SetValue("IN" + std::to_string(i));
      s.Inputs[size_t(i)].MessLH->SetValue("Input " + std::to_string(i) + " on");
      s.Outputs[size_t(i)].Name->SetValue("OUT" + std::to_string(i));
    }
    // Accept sets the low four bits and Events the high four, so the two bytes share no set bit
    // and cannot pass for each other.
    s.Accept.Byte->LoadValue(0x0F);
    s.Events.Byte->LoadValue(0xF0);
    s.DinLH.Byte->LoadValue(0x55);
    s.DinNegate.Byte->LoadValue(0x80);
    s.DoutMention.Byte->LoadValue(0x03);
    if (pdu) {
      s.OptionsB.Byte->LoadValue(0x15);
      s.DeviceOn->SetValue("Hello");
      s.MainPowerOff->SetValue("Power lost");
      s.PulseLength->LoadValue(15);
      s.SmsAttempts->LoadValue(5);
      s.Outputs[0].Pulse->SetValue("PULSE");
    }
    rig.Accept();
  }
  VZelXmlNode& Document()
  {
    // Without UpdateXml the tree could lack settings accepted since the last call. The result is a
    // reference, so a test that deletes nodes changes the controller's tree.
    rig.controller->UpdateXml();
    return rig.controller->GetXml();
  }
  std::string Page(TReport& report, VZelXmlNode& root)
  {
    std::vector<std::string> lines;
    // Generate returns false for the error page, so a test that expects that page calls Generate
    // itself.
    EXPECT_TRUE(report.Generate(root, lines, language));
    return ReportText(lines);
  }

  // Members are built in this order and destroyed in reverse: the temporary settings and language
  // state exist before the rig and the language, and outlast both.
  TempSettings settings;
  LanguageState state;
  OlderRig rig;
  VZelLanguage language;
};

struct OlderGoldenCase {
  const char* name;
  uint32_t type;
  bool full;
  const char* golden;
};

class OlderReportGolden : public OlderReport, public ::testing::WithParamInterface<OlderGoldenCase> {};

TEST_P(OlderReportGolden, IsTheGoldenPage)
{
  const OlderGoldenCase c = GetParam();
  VOlderLayoutMap& m = New(c.type);
  if (c.full) Fill(m);
  // Stops here on a null report, which the next line would dereference.
  ASSERT_NE(m.Report, nullptr);
  const std::string page = Page(*m.Report, Document());
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/" + c.golden, page));
  // Document texts are escaped, the PIN masked.
  EXPECT_EQ(page.find("<North>"), std::string::npos);
  // Checked apart from the golden file, so a golden page that itself held the raw PIN would still
  // fail.
  EXPECT_EQ(page.find("2468"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Pages, OlderReportGolden,
                         ::testing::Values(OlderGoldenCase{"KX2Full", KX2::Type01, true, "01DA01-full.html"},
                                           OlderGoldenCase{"KX2Empty", KX2::Type02, false, "01DA02-empty.html"},
                                           OlderGoldenCase{"KX4Full", KX4::Type, true, "03D302-full.html"},
                                           OlderGoldenCase{"KX4Empty", KX4::Type, false, "03D302-empty.html"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OlderReport, UnlimitedAttemptsAreNamedAndACountIsShownAsItIs)
{
  VOlderLayoutMap& m = New(KX2::Type01);
  // A new configuration holds 0 attempts, which the page must explain in words.
  const std::string unlimited = Page(*m.Report, Document());
  EXPECT_NE(unlimited.find("<td class=\"param_value\">0 (= unlimited)</td>"),
            std::string::npos);
  m.Settings.SmsAttempts->LoadValue(5);
  rig.Accept();
  const std::string five = Page(*m.Report, Document());
  EXPECT_NE(five.find("<td class=\"param_value\">5</td>"), std::string::npos);
  // No value on the page may carry the bracketed explanation once the count is 5.
  EXPECT_EQ(five.find("(= "), std::string::npos);
}

// One output is a list as one input is: each shows its item table, neither the no-items block.
TEST_F(OlderReport, ASingleOutputIsAListAsASingleInputIs)
{
  VOlderLayoutMap& m = New(KX4::Type);
  VZelXmlNode& root = Document();
  for (const char* list : {"configuration/DigitalInputs", "configuration/DigitalOutputs"}) {
    // Children are deleted from the end until one is left, so the item that stays is the first,
    // the one numbered 1 in the page.
    VZelXmlNode* node = root.FindPath(list, false);
    ASSERT_NE(node, nullptr);
    while (node->GetChildCount() > 1) node->DeleteChild(node->GetChildCount() - 1);
  }
  const std::string page = Page(*m.Report, root);
  const size_t outputs = page.find("<h2>Digital outputs</h2>");
  ASSERT_NE(outputs, std::string::npos);
  const std::string group = "<td class=\"param_group\" rowspan=\"2\">1</td>";
  // The first match must lie before the outputs heading, in the inputs part. A missing cell gives
  // npos, the largest size_t, and fails the comparison.
  EXPECT_LT(page.find(group), outputs);
  // Searching from outputs + 1 skips the outputs heading itself, so the bound is the next section.
  // If no heading follows, the bound is npos and a cell that is found still passes.
  EXPECT_LT(page.find(group, outputs), page.find("<h2>", outputs + 1));
  // Equal positions mean that the first no-items block of the page comes after the outputs
  // section, or that there is none at all (npos on both sides).
  EXPECT_EQ(page.find("class=\"no_value\""), page.find("class=\"no_value\"", page.find("<h2>", outputs + 1)));
}

TEST_F(OlderReport, AnEventSwitchedOffGreysItsText)
{
  // A new configuration has the device-off event switched off, so its text is shown with the
  // inactive class.
  VOlderLayoutMap& m = New(KX2::Type01);
  m.Settings.DeviceOff->SetValue("Bye");
  rig.Accept();
  const std::string page = Page(*m.Report, Document());
  EXPECT_NE(page.find("<td class=\"param_value_inactive\">Bye</td>"), std::string::npos);
  // Only bit 1 is set; the same text must then move to the normal value class.
  m.Settings.OptionsB.Byte->LoadValue(0x02);
  rig.Accept();
  EXPECT_NE(Page(*m.Report, Document()).find("<td class=\"param_value\">Bye</td>"), std::string::npos);
}

TEST_F(OlderReport, AMissingListGivesTheErrorPageOnly)
{
  VOlderLayoutMap& m = New(KX2::Type01);
  VZelXmlNode& root = Document();
  VZelXmlNode* configuration = root.FindPath("configuration", false);
  // The count is read again on each round, so the index stays within the list after a deletion.
  // The name is compared in capitals because GetUpperName returns it so.
  for (int i = 0; i < configuration->GetChildCount(); ++i)
    if (configuration->GetChild(i)->GetUpperName() == "DIGITALOUTPUTS") configuration->DeleteChild(i);
  std::vector<std::string> lines;
  // The engine tells the caller that the page is the error page.
  EXPECT_FALSE(m.Report->Generate(root, lines, language));
  const std::string page = ReportText(lines);
  EXPECT_NE(page.find("<h2>Generator Report</h2>"), std::string::npos);
  EXPECT_NE(page.find("TReport_01DA01_01_10"), std::string::npos);
  // The inputs list is still in the document, yet its section must not appear: the error page
  // replaces the whole report, not just the broken part.
  EXPECT_EQ(page.find("<h2>Digital inputs</h2>"), std::string::npos);
  EXPECT_EQ(page.find("param_group"), std::string::npos);
}

} // namespace
} // namespace kxtest
