// The settings report of the first KX6 (A0-D3-02 version 1) from the documents its module writes:
// golden pages of a full and an empty configuration, and the edge cases of its sections.
#include "KX6v1Rig.h"

#include "devices/legacy/TReport_A0D302_01_00.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "model/VSVBA_TelNum.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

namespace kxtest {
namespace {

using KX6v1 = VPluggedMemoryMapA0__D3__02;

class Kx6v1Report : public ::testing::Test {
protected:
  Kx6v1Report()
  {
    language.Start();
    language.SelectLanguageByName("English");
    EXPECT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  }
  // Every setting the page shows away from its default.
  void Fill()
  {
    TOlderSettings& s = rig.S();
    s.StationName->SetValue("Pump <North>");
    s.PIN->SetValue("2468");
    s.OptionsA.Byte->LoadValue(0x80);
    s.OptionsB.Byte->LoadValue(0x05);
    s.DeviceOn->SetValue("Hello & welcome");
    s.DeviceOff->SetValue("Bye");
    s.MainPowerOn->SetValue("Power back");
    for (int i = 0; i < older::kRows; ++i) {
      bool error = false;
      s.Phones[size_t(i)].Number->SetValue(TelNumOpenTextToBytes("+42060200000" + std::to_string(i), error));
      s.Inputs[size_t(i)].Name->SetValue("IN" + std::to_string(i + 1));
      s.Inputs[size_t(i)].MessLH->SetValue("Input " + std::to_string(i + 1) + " on");
      s.Inputs[size_t(i)].MessHL->SetValue("Input " + std::to_string(i + 1) + " off");
      s.Outputs[size_t(i)].Name->SetValue("OUT" + std::to_string(i + 1));
      s.Outputs[size_t(i)].Pulse->SetValue("P" + std::to_string(i + 1));
    }
    s.Accept.Byte->LoadValue(0x0F);
    s.Events.Byte->LoadValue(0xF0);
    s.DinLH.Byte->LoadValue(0x55);
    s.DinHL.Byte->LoadValue(0x0F);
    s.DinNegate.Byte->LoadValue(0x80);
    s.DinMention.Byte->LoadValue(0x01);
    s.DoutMention.Byte->LoadValue(0x03);
    s.DoutNegate.Byte->LoadValue(0x40);
    s.PulseLength->LoadValue(15);
    rig.Accept();
  }
  VZelXmlNode& Document()
  {
    rig.controller->UpdateXml();
    return rig.controller->GetXml();
  }
  std::string Page(VZelXmlNode& root, bool expectPage = true)
  {
    std::vector<std::string> lines;
    EXPECT_EQ(rig.KX6().Report->Generate(root, lines, language), expectPage);
    return ReportText(lines);
  }
  // The document is not refreshed after this: the settings still point into it.
  static void Remove(VZelXmlNode& node, const char* upperName)
  {
    for (int i = node.GetChildCount() - 1; i >= 0; --i)
      if (node.GetChild(i)->GetUpperName() == upperName) node.DeleteChild(i);
  }

  TempSettings settings;
  LanguageState state;
  KX6v1Rig rig;
  VZelLanguage language;
};

TEST_F(Kx6v1Report, AFullConfigurationIsTheGoldenPage)
{
  Fill();
  ASSERT_NE(rig.KX6().Report, nullptr);
  const std::string page = Page(Document());
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/A0D302-full.html", page));
  // Document texts are escaped; the PIN is masked.
  EXPECT_EQ(page.find("<North>"), std::string::npos);
  EXPECT_EQ(page.find("2468"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\">****</td>"), std::string::npos);
}

// Eight inputs "1" to "8", the pulse line, eight outputs, eight phones T1 to T8, all empty.
TEST_F(Kx6v1Report, ANewConfigurationIsTheGoldenPage)
{
  const std::string page = Page(Document());
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/A0D302-empty.html", page));
  EXPECT_NE(page.find("<td class=\"param_group\" rowspan=\"2\">8</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_group\" rowspan=\"2\">T8</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\">0.0 s</td>"), std::string::npos);
}

// An input that reports H->L only: its L->H text row greyed, its H->L text row active.
TEST_F(Kx6v1Report, ATransitionSwitchedOffGreysItsTextOnly)
{
  rig.S().Inputs[0].MessLH->SetValue("Opened");
  rig.S().Inputs[0].MessHL->SetValue("Closed");
  rig.S().DinHL.Byte->LoadValue(0x01);
  rig.Accept();
  const std::string page = Page(Document());
  EXPECT_NE(page.find("<td class=\"param_value_inactive\">Opened</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_value\">Closed</td>"), std::string::npos);
}

TEST_F(Kx6v1Report, OutputsOfThePulseLengthAloneAreNoList)
{
  VZelXmlNode& root = Document();
  VZelXmlNode* outputs = root.FindPath("configuration/DigitalOutputs", false);
  ASSERT_NE(outputs, nullptr);
  Remove(*outputs, "DIGITALOUTPUT");
  ASSERT_EQ(outputs->GetChildCount(), 1);
  const std::string page = Page(root);
  const size_t section = page.find("<h2>Digital outputs</h2>");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(page.find("class=\"no_value\"", section), std::string::npos);
  EXPECT_EQ(page.find(" s</td>"), std::string::npos);
}

struct Kx6v1MissingCase {
  const char* parent;
  const char* element;  // upper-cased
  bool page;            // a page rather than the error page
};

class Kx6v1ReportMissing : public Kx6v1Report, public ::testing::WithParamInterface<Kx6v1MissingCase> {};

// The general settings without their init strings show the empty marker; outputs listed without a
// pulse length, or no input or output list at all, give the error page.
TEST_P(Kx6v1ReportMissing, GivesThePageOrTheErrorPage)
{
  const Kx6v1MissingCase c = GetParam();
  VZelXmlNode& root = Document();
  VZelXmlNode* parent = root.FindPath(c.parent, false);
  ASSERT_NE(parent, nullptr);
  Remove(*parent, c.element);
  const std::string page = Page(root, c.page);
  if (c.page) {
    EXPECT_NE(page.find("<h2>Digital inputs</h2>"), std::string::npos);
    EXPECT_NE(page.find("<font color=\"#808080\">"), std::string::npos);
  } else {
    EXPECT_NE(page.find("TReport_A0D302_01_00"), std::string::npos);
    EXPECT_EQ(page.find("param_group"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Kx6v1ReportMissing,
                         ::testing::Values(Kx6v1MissingCase{"configuration/General", "INITSTRINGS", true},
                                           Kx6v1MissingCase{"configuration/DigitalOutputs", "PULSELENGTH", false},
                                           Kx6v1MissingCase{"configuration", "DIGITALINPUTS", false},
                                           Kx6v1MissingCase{"configuration", "DIGITALOUTPUTS", false}));

} // namespace
} // namespace kxtest
