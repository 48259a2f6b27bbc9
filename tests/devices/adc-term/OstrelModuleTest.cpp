// The 23-D3-82 module without its frame: scores, the menu, the 19-D3-82's layouts byte for byte,
// the smaller configuration file, XML round trips, what only the image keeps through a read and a
// write, and the reports of new configurations of every analog-unit identity.
#include "OstrelRig.h"

#include "controller/TReport.h"
#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSettingVarByteArray.h"
#include "support/GoldenFile.h"
#include "support/TestPaths.h"

#include <sstream>

namespace kxtest {
namespace {

using U23 = VPluggedMemoryMap23__D3__82;

std::string OstrelHexLines(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32)
    text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

std::vector<std::string> OstrelChildNames(VZelXmlNode* node)
{
  std::vector<std::string> names;
  for (int i = 0; node && i < node->GetChildCount(); ++i) names.push_back(node->GetChild(i)->GetName());
  return names;
}

std::unique_ptr<VZelXmlNode> OstrelDocument(const std::string& text)
{
  std::istringstream stream(text);
  return VZelXmlNode::CreateFromStream(stream, 0);
}

// ---------------------------------------------------------------------------------------------
// Identity and scores

struct OstrelScoreCase {
  int major, minor;
  int score;
  int generation;  // 0: nothing built
};

class OstrelScore : public ::testing::TestWithParam<OstrelScoreCase> {};

TEST_P(OstrelScore, PicksTheGenerationByMajorVersion)
{
  const OstrelScoreCase c = GetParam();
  OstrelRig rig;
  U23& m = rig.Ostrel();
  EXPECT_EQ(m.Match(U23::Type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), false), c.score);
  EXPECT_EQ(m.Unit.Generation, 0);
  EXPECT_EQ(m.Match(U23::Type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  EXPECT_EQ(m.Unit.Generation, c.generation);
  // The other analog units leave this type alone, and this module theirs.
  for (int other = 0; other < 3; ++other)
    EXPECT_EQ(rig.controller->Module(other)->Match(U23::Type, std::string(1, '\0'), uint8_t(c.major), 0, false), 0);
  EXPECT_EQ(m.Match(VPluggedMemoryMap19__D3__82::Type, std::string(1, '\0'), uint8_t(c.major), 0, false), 0);
  if (!c.generation) return;
  EXPECT_EQ(m.InputCount() * 1000 + m.OutputCount() * 100 + m.AnalogCount() * 10 + m.CounterCount(), 8481);
  EXPECT_EQ(m.PhoneCount(), 8);
  ASSERT_NE(m.Report, nullptr);
  EXPECT_EQ(m.Report->ClassName(), c.generation == 3 ? "TReport_19D382_02_00" : "TReport_19D382_01_10");
  m.Teardown();
  EXPECT_EQ(m.InputCount() + m.OutputCount() + m.AnalogCount() + m.PhoneCount() + m.CounterCount(), 0);
  EXPECT_EQ(m.Frame(), nullptr);
  EXPECT_EQ(m.Report, nullptr);
  EXPECT_EQ(rig.frameLog->hides, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, OstrelScore,
                         ::testing::Values(OstrelScoreCase{1, 7, 4000000, 1}, OstrelScoreCase{2, 0, 4000000, 2},
                                           OstrelScoreCase{3, 0, 4000000, 3}, OstrelScoreCase{5, 0, 1003000, 2},
                                           OstrelScoreCase{0, 90, 998993, 0}));

TEST(OstrelIdentity, TheMenuOffersTwoVersionsUnderTheModelName)
{
  OstrelRig rig;
  U23& m = rig.Ostrel();
  std::vector<std::string> menu;
  for (int t = 0; m.DeviceType(t) != kNoMoreTypes; ++t)
    for (int v = 0; m.DeviceVersion(m.DeviceType(t), v) != kNoMoreVersions; ++v) {
      const int version = m.DeviceVersion(m.DeviceType(t), v);
      bool known = false;
      menu.push_back(m.ModelName(m.DeviceType(t), {}, uint16_t(version), known) + " " + std::to_string(version));
      EXPECT_TRUE(known);
    }
  EXPECT_EQ(menu, (std::vector<std::string>{"KXADC3 OSTREL 263", "KXADC3 OSTREL 512"}));
  bool known = true;
  EXPECT_EQ(m.ModelName(VPluggedMemoryMap19__D3__82::Type, {}, 0x0107, known), "");
  EXPECT_FALSE(known);
  ASSERT_EQ(rig.New(U23::Type, 1, 7), 0);
  EXPECT_EQ(m.DefaultFileName(), "KXADC3 OSTREL");
  EXPECT_EQ(m.Unit.Outputs.size(), 4u);
  EXPECT_FALSE(m.Unit.Variant);
}

// The program's New menu, from the four analog-unit modules.
TEST(OstrelIdentity, TheNewConfigurationMenuListsEveryAnalogUnit)
{
  OstrelRig rig;
  // As the settings' Devices keys enable them.
  for (int m = 0; m < 4; ++m) rig.controller->Module(m)->Enabled = 1;
  std::vector<std::string> menu;
  for (const NewConfigurationItem& item : rig.controller->BuildNewConfigurationMenu()) {
    std::string line = item.caption;
    for (const NewConfigurationItem::Version& v : item.versions) line += " " + v.caption;
    menu.push_back(line);
  }
  // Sorted by caption; a version shows its minor number as it is (V1.7 is 1.07).
  EXPECT_EQ(menu, (std::vector<std::string>{"KXA37 (A2-D3-80) V1.40", "KXA37K (A3-D3-80) V1.40",
                                            "KXADC3 (19-D3-82) V1.07 V2.00", "KXADC3 OSTREL (23-D3-82) V1.07 V2.00"}));
}

// ---------------------------------------------------------------------------------------------
// New images and the configuration file

class OstrelNewImage : public ::testing::TestWithParam<int> {};

// The layouts are the 19-D3-82's: a new image is the same, byte for byte.
TEST_P(OstrelNewImage, IsThe19D382ImageOfItsGeneration)
{
  const int major = GetParam();
  OstrelRig rig;
  ASSERT_EQ(rig.New(U23::Type, major, major == 1 ? 7 : 0), 0);
  const std::vector<uint8_t> image = rig.Image();
  const char* golden[] = {"", "23D382-0107-new.hex", "23D382-0200-new.hex", "23D382-0300-new.hex"};
  EXPECT_TRUE(MatchesGolden(AnalogUnitFixturesDir() + "/" + golden[major], OstrelHexLines(image)));
  EXPECT_EQ(image[64 + 66], 169);
  OstrelRig other;
  ASSERT_EQ(other.New(VPluggedMemoryMap19__D3__82::Type, major, 0), 0);
  EXPECT_EQ(image, other.Image());
}

INSTANTIATE_TEST_SUITE_P(Generations, OstrelNewImage, ::testing::Values(1, 2, 3));

TEST(OstrelXml, TheFileHoldsOnlyWhatThePageOffersAndTheLists)
{
  for (int major : {1, 2, 3}) {
    OstrelRig rig;
    ASSERT_EQ(rig.New(U23::Type, major, 0), 0);
    auto root = OstrelDocument(rig.SaveXml());
    VZelXmlNode* configuration = root->FindPath("configuration", false);
    ASSERT_NE(configuration, nullptr);
    const bool g3 = major == 3;
    EXPECT_EQ(OstrelChildNames(configuration->FindPath("General", false)),
              g3 ? (std::vector<std::string>{"SendStateToT0", "InitStrings"})
                 : (std::vector<std::string>{"SendStateToT0", "InitStrings", "AllPhonesInternational"}))
        << major;
    EXPECT_EQ(OstrelChildNames(configuration->FindPath("General/InitStrings", false)),
              (std::vector<std::string>{"StationName", "PIN", "SCA"}));
    EXPECT_EQ(OstrelChildNames(configuration),
              g3 ? (std::vector<std::string>{"General", "GlobalUserList", "Events", "DigitalInputs", "DigitalOutputs",
                                             "AnalogInputs", "Counters"})
                 : (std::vector<std::string>{"General", "DigitalInputs", "DigitalOutputs", "AnalogInputs", "Counters",
                                             "PhoneNumbers"}));
    VZelXmlNode* outputs = configuration->FindPath("DigitalOutputs", false);
    ASSERT_EQ(outputs->GetChildCount(), 4);
    for (int o = 0; o < 4; ++o) EXPECT_NE(outputs->GetChild(o)->FindPath("PulseLength", false), nullptr) << o;
    // The inputs and their X texts stay in the file though the page shows none of them.
    VZelXmlNode* input = configuration->FindPath("DigitalInputs", false)->GetChild(7);
    EXPECT_EQ(input->FindPath("StateX", false) != nullptr, !g3);
    if (g3) {
      VZelXmlNode* events = configuration->FindPath("Events", false);
      ASSERT_EQ(events->GetChildCount(), 16 + 32 + 4);
      EXPECT_EQ(events->GetChild(51)->GetAttribute("id"), "133");
      EXPECT_EQ(events->GetChild(48)->GetAttribute("id"), "130");
    }
  }
}

class OstrelXmlRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(OstrelXmlRoundTrip, GivesTheSameDocumentAndImage)
{
  const int major = GetParam();
  OstrelRig first;
  ASSERT_EQ(first.New(U23::Type, major, 0), 0);
  ChangeOstrel(first);
  const std::string xml = first.SaveXml();
  const std::vector<uint8_t> image = first.Image();
  OstrelRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  EXPECT_EQ(second.SaveXml(), xml);
  EXPECT_EQ(second.Image(), image);
  TAnalogUnitSettings& u = second.Ostrel().Unit;
  EXPECT_EQ(u.Generation, major);
  EXPECT_EQ(u.Analogs[2].Name->GetBytes(), "Tank");
  EXPECT_EQ(u.Outputs[3].PulseLength->GetValue(), 25);
  EXPECT_EQ(u.AinMentionValue.Byte->GetValue(), 0x04);
  EXPECT_EQ(u.OptionsA.Byte->GetValue(), 0x04);
}

INSTANTIATE_TEST_SUITE_P(Generations, OstrelXmlRoundTrip, ::testing::Values(1, 2, 3));

// ---------------------------------------------------------------------------------------------
// Thresholds the rules move

// An .eep of a new configuration with a level of input 1 (a byte, or a word low byte first) given at
// its place: what the device holds stays as held, and a load whose rules move a value the file gave
// (over the other band, beyond its range) names it.
struct ThresholdCase {
  const char* name;
  uint32_t type;
  int major, minor;
  size_t at;                  // file offset of the level
  std::vector<uint8_t> was;   // what a new configuration holds there
  std::vector<uint8_t> bytes; // what the file holds there
  const char* eepMoves;       // the element the .eep load moves, or none
  const char* xmlMoves;       // the element its XML file's load moves, or none
};

class ThresholdsMoved : public ::testing::TestWithParam<ThresholdCase> {};

std::vector<std::string> MovedLines(const char* element)
{
  if (!element) return {};
  return {std::string("configuration/AnalogInputs/AnalogInput[name=1]/") + element + " moved"};
}

TEST_P(ThresholdsMoved, AreToldByTheLoadThatMovesThem)
{
  const ThresholdCase& c = GetParam();
  std::string file;
  {
    OstrelRig made;
    ASSERT_EQ(made.New(c.type, c.major, c.minor), 0);
    file = made.SaveEep();
  }
  ASSERT_EQ(file.substr(c.at, c.was.size()), std::string(c.was.begin(), c.was.end())) << "not the level's place";
  file.replace(c.at, c.bytes.size(), std::string(c.bytes.begin(), c.bytes.end()));

  OstrelRig eep;
  eep.window.language.texts["LevelMoved"] = "%1 moved";
  ASSERT_TRUE(eep.LoadEep(file));
  EXPECT_EQ(eep.controller->LoadChanges(), MovedLines(c.eepMoves));
  const std::string saved = eep.SaveEep();
  EXPECT_EQ(saved == file, !c.eepMoves);

  OstrelRig xml;
  xml.window.language.texts["LevelMoved"] = "%1 moved";
  ASSERT_TRUE(xml.LoadXml(eep.SaveXml()));
  EXPECT_TRUE(xml.controller->LoadProblems().empty());
  EXPECT_EQ(xml.controller->LoadChanges(), MovedLines(c.xmlMoves));
  EXPECT_EQ(xml.SaveEep() == saved, !c.xmlMoves);
}

// Input 1's low/middle level: a 14-byte file header, the 64-byte image header, 86 bytes into the
// options; its middle/high level 8 bytes on (bytes).
constexpr size_t kLevelLM = 14 + 64 + 86;

INSTANTIATE_TEST_SUITE_P(
    Table, ThresholdsMoved,
    ::testing::Values(
        ThresholdCase{"OstrelInOrder", U23::Type, 1, 7, kLevelLM + 8, {1}, {5}, nullptr, nullptr},
        ThresholdCase{"OstrelOverTheBand", U23::Type, 1, 7, kLevelLM, {0}, {2}, nullptr, "Level2"},
        ThresholdCase{"OstrelAtTheTop", U23::Type, 1, 7, kLevelLM, {0}, {255}, "Level1", "Level2"},
        ThresholdCase{"Unit19WordsOverTheBand", VPluggedMemoryMap19__D3__82::Type, 2, 0, kLevelLM, {255, 255},
                      {100, 0}, nullptr, "Level1"}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// What only the image keeps

class OstrelKept : public ::testing::TestWithParam<int> {};

TEST_P(OstrelKept, ValidityOptionsAndMessagesSurviveAReadAndAWrite)
{
  const int major = GetParam();
  std::vector<uint8_t> device;
  {
    // A device configured by other means: every setting this page leaves out, away from its default.
    OstrelRig rig;
    ASSERT_EQ(rig.New(U23::Type, major, 0), 0);
    TAnalogUnitSettings& u = rig.Ostrel().Unit;
    u.ValidityPeriod->LoadValue(11);
    u.OptionsA.Byte->LoadValue(0x7E);
    u.OptionsB.Byte->LoadValue(0x8A);
    for (size_t m = 0; m < 4; ++m) u.Messages[m]->SetValue("Message " + std::to_string(m));
    u.Inputs[4].Name->SetValue("DOOR");
    u.DinLH[0].Byte->LoadValue(0x11);
    u.CounterName->SetValue("Litres");
    for (size_t o = 0; o < 4; ++o) u.Outputs[o].PulseLength->LoadValue(uint8_t(10 + o));
    rig.Accept();
    device = rig.Image();
  }
  EXPECT_EQ(std::vector<uint8_t>(device.begin() + 128, device.begin() + 131), (std::vector<uint8_t>{0x7E, 0x8A, 11}));
  OstrelRig rig;
  ASSERT_EQ(rig.New(U23::Type, major, 0), 0);
  ASSERT_EQ(rig.Interpret(device), int(device.size()));
  rig.Accept();
  EXPECT_EQ(rig.Image(), device);
  EXPECT_EQ(rig.Ostrel().Unit.Messages[3]->GetBytes(), "Message 3");
  // The file leaves them out.
  const std::string xml = rig.SaveXml();
  for (const char* absent : {"ValidityPeriod", "Message 0", "MsgOnPowerUp", "SendSwitchReport", "AuthenticationByPIN"})
    EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
  // and a save to XML says so; what the page offers, the file carries.
  EXPECT_FALSE(rig.controller->XmlLeavesBehind().empty());
  OstrelRig edited;
  ASSERT_EQ(edited.New(U23::Type, major, 0), 0);
  ChangeOstrel(edited);
  EXPECT_EQ(edited.controller->XmlLeavesBehind(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Generations, OstrelKept, ::testing::Values(1, 2, 3));

// ---------------------------------------------------------------------------------------------
// Reports

struct OstrelReportCase {
  uint32_t type;
  int major, minor;
};

class OstrelNewReport : public ::testing::TestWithParam<OstrelReportCase> {};

// Every analog-unit identity's new configuration, saved and read back as a file, makes a real
// report in its module's form, never the error page.
TEST_P(OstrelNewReport, IsARealReport)
{
  const OstrelReportCase c = GetParam();
  OstrelRig rig;
  ASSERT_EQ(rig.New(c.type, c.major, c.minor), 0);
  VPluggedMemoryMap* built = nullptr;
  for (int m = 0; m < 4; ++m)
    if (rig.controller->Module(m)->Report) built = rig.controller->Module(m);
  ASSERT_NE(built, nullptr);
  auto root = OstrelDocument(rig.SaveXml());
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName("English");
  std::vector<std::string> lines;
  EXPECT_TRUE(built->Report->Generate(*root, lines, language));
  const std::string page = ReportText(lines);
  EXPECT_EQ(page.find("Generator Report"), std::string::npos);
  EXPECT_NE(page.find(c.major == 3 ? "<h2>User accounts</h2>" : "<h2>Phone book</h2>"), std::string::npos);
  EXPECT_NE(page.find("<h2>Analog inputs</h2>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"param_group\" rowspan=\"2\">8</td>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Identities, OstrelNewReport,
                         ::testing::Values(OstrelReportCase{VPluggedMemoryMap19__D3__82::Type, 1, 7},
                                           OstrelReportCase{VPluggedMemoryMap19__D3__82::Type, 2, 0},
                                           OstrelReportCase{VPluggedMemoryMap19__D3__82::Type, 3, 0},
                                           OstrelReportCase{VPluggedMemoryMapA2__D3__80_v1::Type, 1, 40},
                                           OstrelReportCase{VPluggedMemoryMapA3__D3__80_v1::Type, 1, 40},
                                           OstrelReportCase{U23::Type, 1, 7}, OstrelReportCase{U23::Type, 2, 0},
                                           OstrelReportCase{U23::Type, 3, 0}));

} // namespace
} // namespace kxtest
