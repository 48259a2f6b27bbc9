// Configurations carried between the device families of the newer layout: every input, special input
// and special event goes to the place of the same meaning in the other family, or is told as not
// carried; nothing lands where it means something else.
#include "B5Rig.h"
#include "B5v3Rig.h"
#include "devices/a-series/A4Rig.h"
#include "devices/a-series/KX6Rig.h"

#include "analog/VOneAnaInput7.h"
#include "foundation/XmlUtils.h"
#include "model/VSettingVarByteArray.h"
#include "model/WordCodes.h"

#include <QBuffer>

#include <algorithm>
#include <map>

namespace kxtest {
namespace {

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;

struct ConvLogs {
  std::shared_ptr<FakeFrame::Log> aSeries = std::make_shared<FakeFrame::Log>();
  std::shared_ptr<FakeFrameKX6::Log> kx6 = std::make_shared<FakeFrameKX6::Log>();
  std::shared_ptr<FakeFrameKXA9::Log> b5 = std::make_shared<FakeFrameKXA9::Log>();
  std::shared_ptr<FakeFrameKXA9v3::Log> b5v3 = std::make_shared<FakeFrameKXA9v3::Log>();
};

// Every module of the newer layout, as the program has them.
class ConvRig : public ConvLogs, public DeviceRig {
public:
  ConvRig()
      : DeviceRig({A4ModuleClassWithFakeFrame(aSeries), A8ModuleClassWithFakeFrame(aSeries),
                   KX6ModuleClassWithFakeFrame(kx6), B5ModuleClassWithFakeFrame(b5), B5v3ModuleClass(b5v3)})
  {
  }
  int NewOf(uint32_t type, int major, int minor, const std::string& options)
  {
    return controller->Createeep(type, options, major, minor, CreateeepNew, nullptr);
  }
  std::vector<std::string> Problems() const
  {
    std::vector<std::string> paths;
    for (const TLoadProblem& p : controller->LoadProblems()) paths.push_back(p.where);
    return paths;
  }
};

enum class ConvFamily { A4, A8, KX6, B5, B5v3 };

struct ConvIdentity {
  const char* label;
  uint32_t type;
  int major, minor;
  const char* options;
  ConvFamily family;
};

const ConvIdentity kConvIdentities[] = {
    {"A4D380", 0xA4D380, 2, 0, "", ConvFamily::A4},     {"A4D381", 0xA4D381, 2, 0, "", ConvFamily::A4},
    {"A8D380", 0xA8D380, 2, 0, "", ConvFamily::A8},     {"A8D381", 0xA8D381, 2, 0, "", ConvFamily::A8},
    {"KX6v2", 0xA0D302, 2, 0, "", ConvFamily::KX6},     {"KX6v3", 0xA0D302, 3, 0, "", ConvFamily::KX6},
    {"B5v100", 0xB512F0, 1, 0, "-A", ConvFamily::B5},   {"B5v201", 0xB512F0, 2, 1, "-A", ConvFamily::B5},
    {"B5v300", 0xB512F0, 3, 0, "-A", ConvFamily::B5v3},
};

// One element that holds a value of its own: where it stands and what it means. The value planted
// is the meaning itself, so a value that lands elsewhere shows.
struct ConvItem {
  std::string path;
  std::string meaning;
  std::string field;  // the element below it that holds the value
};

std::string ConvKeyed(const std::string& list, const std::string& element, int name)
{
  return "configuration/" + list + "/" + element + "[name=" + std::to_string(name) + "]";
}

// The meanings as the devices' descriptions give them, written apart from the program's tables.
std::vector<ConvItem> ConvItemsOf(const ConvIdentity& id)
{
  std::vector<ConvItem> items;
  auto analog = [&](int name, const std::string& meaning) {
    items.push_back({ConvKeyed("AnalogInputs", "AnalogInput", name), meaning, "ValueFormat/Prefix"});
  };
  auto digital = [&](const char* element, int name, const std::string& meaning) {
    items.push_back({ConvKeyed("DigitalInputs", element, name), meaning, "Name"});
  };
  auto event = [&](const std::string& name) { items.push_back({"configuration/SpecialEvents/" + name, name, "SMS/Text"}); };
  const bool expansion = id.type == 0xA4D381;
  int outputs = 8;
  switch (id.family) {
  case ConvFamily::A4:
  case ConvFamily::A8:
  case ConvFamily::KX6:
    if (id.family != ConvFamily::KX6) {
      analog(1, "IN1");
      analog(2, "IN2");
      analog(id.family == ConvFamily::A4 ? 13 : 9, "PWR");
      for (int n = 3; expansion && n <= 12; ++n) analog(n, "AX" + std::to_string(n));
      outputs = expansion ? 8 : 4;
    }
    for (int n = 1; n <= 8; ++n) digital("DigitalInput", n, "D" + std::to_string(n));
    digital("SpecialInput", 9, "PWW");
    digital("SpecialInput", 10, "PWB");
    digital("SpecialInput", 11, "BATIN");
    for (const char* e : {"PowerOn", "PowerOff", "DeviceOn", "DeviceOff", "LowCredit", "BatteryOK", "LowBattery",
                          "BoxpwrOn", "BoxpwrOff"})
      event(e);
    break;
  case ConvFamily::B5:
  case ConvFamily::B5v3: {
    const bool v3 = id.family == ConvFamily::B5v3;
    analog(0, "PWR");
    analog(1, v3 ? "CAP" : "BAT");
    analog(2, v3 ? "BAT" : "CAP");
    analog(3, "IN1");
    for (int n = 32; n <= 35; ++n) analog(n, "BOARD" + std::to_string(n - 32));
    for (int n = 64; n <= 75; ++n) analog(n, "EXP" + std::to_string(n - 64));
    for (int n = 1; n <= 11; ++n) digital("DigitalInput", n, "D" + std::to_string(n));
    digital(v3 ? "DigitalInput" : "SpecialInput", 12, "PWW");
    for (int n = 13; v3 && n <= 21; ++n) digital("DigitalInput", n, "X" + std::to_string(n + 188));
    if (v3) digital("SpecialInput", 22, "COMM");
    std::vector<std::string> events = {"PowerOn", "PowerOff", "DeviceOn", "LowCredit"};
    if (!v3) events.push_back("DeviceOff");
    if (v3) events.insert(events.end(), {"DacsCommStateOn", "DacsCommStateOff"});
    if (id.major >= 2) events.insert(events.end(), {"Alive0", "Alive1"});
    for (const std::string& e : events) event(e);
    break;
  }
  }
  for (int n = 1; n <= outputs; ++n)
    items.push_back({ConvKeyed("DigitalOutputs", "DigitalOutput", n), "O" + std::to_string(n), "Name"});
  return items;
}

// The element at a path of steps "Name" or "Name[name=value]"; none when a step is missing.
VZelXmlNode* ConvFind(VZelXmlNode& root, const std::string& path)
{
  VZelXmlNode* node = &root;
  size_t start = 0;
  while (node && start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string step = path.substr(start, end - start);
    const size_t bracket = step.find('[');
    const std::string name = step.substr(0, bracket);
    std::string key;
    if (bracket != std::string::npos) key = step.substr(step.find('=') + 1, step.size() - step.find('=') - 2);
    VZelXmlNode* next = nullptr;
    for (int c = 0; c < node->GetChildCount() && !next; ++c) {
      VZelXmlNode* child = node->GetChild(c);
      if (child->GetName() == name && (key.empty() || child->GetAttribute("name") == key)) next = child;
    }
    node = next;
    start = end + 1;
  }
  return node;
}

bool ConvHasAlive(const ConvIdentity& id) { return id.family == ConvFamily::B5v3 || (id.family == ConvFamily::B5 && id.major == 2); }
bool ConvHasReserved(const ConvIdentity& id) { return id.family != ConvFamily::B5v3; }

// Twelve hours as the identity writes a repeated action's period.
std::string ConvTwelveHours(const ConvIdentity& id)
{
  bool error = false;
  const uint16_t code = LogTimeFromXmlText("12:0:0", error, 0);
  return id.family == ConvFamily::B5v3 ? LogTimeDHToXmlText(code) : LogTimeToXmlText(code);
}

// A new configuration of the identity whose every item holds its meaning.
std::string ConvPlanted(const ConvIdentity& id)
{
  static std::map<std::string, std::string> made;
  if (auto it = made.find(id.label); it != made.end()) return it->second;
  ConvRig rig;
  EXPECT_EQ(rig.NewOf(id.type, id.major, id.minor, id.options), CreateeepGoOn) << id.label;
  std::unique_ptr<VZelXmlNode> doc = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  EXPECT_TRUE(doc->LoadFromString(rig.SaveXml(), VZelXmlLoadMode::Rebuild, 0, error, errorPos));
  for (const ConvItem& item : ConvItemsOf(id)) {
    VZelXmlNode* element = ConvFind(*doc, item.path);
    EXPECT_NE(element, nullptr) << id.label << " lacks " << item.path;
    if (!element) continue;
    if (item.field == "SMS/Text") {
      element->Clear(false);
      element->SetAttribute("Enabled", "1", true);
      element->AddChild("SMS")->AddChild("Text")->SetText(item.meaning);
    } else {
      VZelXmlNode* field = element->FindPath(item.field, true);
      field->SetText(item.meaning);
    }
  }
  if (ConvHasAlive(id)) ConvFind(*doc, "configuration/General/AlivePeriod0")->SetText(ConvTwelveHours(id));
  if (ConvHasReserved(id)) ConvFind(*doc, "configuration/General/VDigInCfg")->SetText("3");
  // The configuration reads back as planted.
  ConvRig check;
  EXPECT_TRUE(check.LoadXml(doc->SaveToString())) << id.label;
  EXPECT_EQ(check.Problems(), std::vector<std::string>{}) << id.label;
  return made[id.label] = check.SaveXml();
}

std::string ConvValue(VZelXmlNode& doc, const ConvItem& item)
{
  VZelXmlNode* element = ConvFind(doc, item.path);
  VZelXmlNode* field = element ? ConvFind(*element, item.field) : nullptr;
  return field ? field->GetText() : std::string();
}

class Conversions : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Conversions, EachValueLandsWhereItsMeaningIsOrIsTold)
{
  const ConvIdentity& from = kConvIdentities[GetParam().first];
  const ConvIdentity& to = kConvIdentities[GetParam().second];
  const std::string file = ConvPlanted(from);
  ConvRig rig;
  ASSERT_EQ(rig.NewOf(to.type, to.major, to.minor, to.options), CreateeepGoOn);
  rig.messages.answers = {1};  // import into the configuration held
  ASSERT_TRUE(rig.LoadXml(file));
  ASSERT_EQ(rig.controller->GetImage().Identity().TypeCode(), to.type);
  const std::vector<std::string> problems = rig.Problems();
  auto told = [&](const std::string& path) { return std::find(problems.begin(), problems.end(), path) != problems.end(); };
  std::unique_ptr<VZelXmlNode> out = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  ASSERT_TRUE(out->LoadFromString(rig.SaveXml(), VZelXmlLoadMode::Rebuild, 0, error, errorPos));

  const std::vector<ConvItem> targets = ConvItemsOf(to);
  for (const ConvItem& item : ConvItemsOf(from)) {
    auto place = std::find_if(targets.begin(), targets.end(), [&](const ConvItem& t) { return t.meaning == item.meaning; });
    if (place == targets.end()) EXPECT_TRUE(told(item.path)) << item.path << " (" << item.meaning << ") is not told";
    else EXPECT_EQ(ConvValue(*out, *place), item.meaning) << item.path << " did not reach " << place->path;
  }
  // Nothing lands where its meaning is other: a place holds its own meaning or its default.
  for (const ConvItem& t : targets) {
    const std::string value = ConvValue(*out, t);
    EXPECT_TRUE(value.empty() || value == t.meaning) << t.path << " holds " << value;
  }
  // A value whose text differs between the versions is carried as its value.
  if (ConvHasAlive(from)) {
    EXPECT_TRUE(ConvHasAlive(to) ? ConvFind(*out, "configuration/General/AlivePeriod0")->GetText() == ConvTwelveHours(to)
                                 : told("configuration/General/AlivePeriod0"));
  }
  if (ConvHasReserved(from)) {
    EXPECT_TRUE(ConvHasReserved(to) ? ConvFind(*out, "configuration/General/VDigInCfg")->GetText() == "3"
                                    : told("configuration/General/VDigInCfg"));
  }
  // Every problem names an element of the configuration.
  for (const std::string& path : problems) EXPECT_EQ(path.rfind("configuration/", 0), 0u) << path;
}

std::vector<std::pair<int, int>> ConvPairs()
{
  std::vector<std::pair<int, int>> pairs;
  const int n = int(std::size(kConvIdentities));
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      if (a != b) pairs.push_back({a, b});
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(EveryPair, Conversions, ::testing::ValuesIn(ConvPairs()),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::string(kConvIdentities[info.param.first].label) + "_to_" +
                                  kConvIdentities[info.param.second].label;
                         });


bool ConvTold(const ConvRig& rig, const std::string& path)
{
  const std::vector<std::string> problems = rig.Problems();
  return std::find(problems.begin(), problems.end(), path) != problems.end();
}

// A new configuration of the identity, and its module.
template <class Module>
Module& ConvNew(ConvRig& rig, uint32_t type, int major, int minor, const std::string& options)
{
  EXPECT_EQ(rig.NewOf(type, major, minor, options), CreateeepGoOn);
  return static_cast<Module&>(*rig.controller->CurrentModule());
}

// The B5's battery and capacity inputs have no place in an A4: its AIn1 and AIn2 keep their kinds,
// the B5's base input A1 goes to AIn1 without its current table, and the supply input to the A4's.
TEST(ConversionCases, AB5ImportIntoAnA4CarriesA1AndThePowerInputByMeaning)
{
  ConvRig b5;
  auto& source = ConvNew<VPluggedMemoryMapB5__12__F0>(b5, VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A");
  source.AnalogInput(0)->NameSetting.SetValue("SUPPLY");
  source.AnalogInput(1)->NameSetting.SetValue("BATT");
  source.AnalogInput(3)->NameSetting.SetValue("LEVEL");
  b5.controller->SettingsRoot()->RequestAccept();
  const std::string file = b5.SaveXml();

  ConvRig rig;
  auto& a4 = ConvNew<VPluggedMemoryMapA4__D3__80>(rig, VPluggedMemoryMapA4__D3__80::TypeBase, 2, 0, "");
  const int kind1 = a4.AnalogInput(0)->Kind.GetValue(), kind2 = a4.AnalogInput(1)->Kind.GetValue();
  const size_t points = a4.AnalogInput(0)->Linear.Items.size();
  rig.messages.answers = {1};  // import
  ASSERT_TRUE(rig.LoadXml(file));
  VPluggedMemoryMapA4__D3__80& m = static_cast<VPluggedMemoryMapA4__D3__80&>(*rig.controller->CurrentModule());
  EXPECT_EQ(m.AnalogInput(0)->NameSetting.GetBytes(), "LEVEL");
  EXPECT_EQ(m.AnalogInput(12)->NameSetting.GetBytes(), "SUPPLY");
  EXPECT_EQ(m.AnalogInput(1)->NameSetting.GetBytes(), "");
  EXPECT_EQ(m.AnalogInput(0)->Kind.GetValue(), kind1);
  EXPECT_EQ(m.AnalogInput(1)->Kind.GetValue(), kind2);
  EXPECT_EQ(m.AnalogInput(0)->Linear.Items.size(), points);
  EXPECT_TRUE(ConvTold(rig, "configuration/AnalogInputs/AnalogInput[name=1]"));
  EXPECT_TRUE(ConvTold(rig, "configuration/AnalogInputs/AnalogInput[name=2]"));
  EXPECT_TRUE(ConvTold(rig, "configuration/AnalogInputs/AnalogInput[name=3]/TypeAndLin"));
  EXPECT_FALSE(ConvTold(rig, "configuration/AnalogInputs/AnalogInput[name=0]/TypeAndLin"));
}

// The A4's temperature table is not copied onto the B5's current input A1, which keeps its own.
TEST(ConversionCases, ATableGoesOnlyToAnInputOfItsKind)
{
  ConvRig a4;
  ASSERT_EQ(a4.NewOf(VPluggedMemoryMapA4__D3__80::TypeBase, 2, 0, ""), CreateeepGoOn);
  const std::string file = a4.SaveXml();
  ConvRig rig;
  auto& b5 = ConvNew<VPluggedMemoryMapB5__12__F0>(rig, VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A");
  const std::vector<TAinLinearPoint> own = b5.AnalogInput(3)->Linear.Items;
  rig.messages.answers = {1};
  ASSERT_TRUE(rig.LoadXml(file));
  auto& m = static_cast<VPluggedMemoryMapB5__12__F0&>(*rig.controller->CurrentModule());
  ASSERT_EQ(m.AnalogInput(3)->Linear.Items.size(), own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(m.AnalogInput(3)->Linear.Items[i].Orig, own[i].Orig);
    EXPECT_EQ(m.AnalogInput(3)->Linear.Items[i].Fixed, own[i].Fixed);
  }
  EXPECT_EQ(m.AnalogInput(3)->Kind.GetValue(), 1);
  EXPECT_TRUE(ConvTold(rig, "configuration/AnalogInputs/AnalogInput[name=1]/TypeAndLin"));
}

// A device of version 3 connected while a version 2.01 configuration is held, and its settings
// transferred: the repeated action's period stays twelve hours, the power-watch input keeps its
// settings, and the message window lists what version 3 has no place for.
TEST(ConversionCases, AB5Version2TransferredToVersion3KeepsItsPeriodsAndTellsTheRest)
{
  ConvRig rig;
  auto& v2 = ConvNew<VPluggedMemoryMapB5__12__F0>(rig, VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A");
  bool error = false;
  const uint16_t twelveHours = LogTimeFromXmlText("12:0:0", error, 0);
  ASSERT_FALSE(error);
  v2.Settings.AlivePeriods[0]->SetValue(twelveHours);
  v2.DigitalInput(11)->Name->SetValue("MAINS");
  rig.controller->SettingsRoot()->RequestAccept();
  rig.messages.answers = {1};  // transfer
  ASSERT_EQ(rig.controller->Createeep(B5v3::Type, "-A", 3, 0, CreateeepConnect, nullptr), CreateeepTransfer);
  auto& v3 = static_cast<B5v3&>(*rig.controller->CurrentModule());
  EXPECT_EQ(v3.Settings.AlivePeriods[0]->GetValue(), twelveHours);
  EXPECT_EQ(v3.DigitalInput(B5v3::kPww)->Name->GetBytes(), "MAINS");
  ASSERT_EQ(rig.messages.messages.size(), 1u);
  const std::string& text = rig.messages.messages[0].text;
  EXPECT_EQ(text.rfind("TransferProblems", 0), 0u) << text;
  EXPECT_NE(text.find("configuration/SpecialEvents/DeviceOff: LoadProblemElement"), std::string::npos) << text;
  EXPECT_NE(text.find("configuration/General/VDigInCfg: LoadProblemElement"), std::string::npos) << text;
}

TEST(ConversionCases, AnA4TransferredToAnA8CarriesItsPowerInput)
{
  ConvRig rig;
  auto& a4 = ConvNew<VPluggedMemoryMapA4__D3__80>(rig, VPluggedMemoryMapA4__D3__80::TypeBase, 2, 0, "");
  a4.AnalogInput(12)->NameSetting.SetValue("SUPPLY");
  a4.AnalogInput(12)->PrefixSetting.SetValue("U=");
  rig.controller->SettingsRoot()->RequestAccept();
  rig.messages.answers = {1};  // transfer
  ASSERT_EQ(rig.controller->Createeep(VPluggedMemoryMapA8__D3__81::TypeKXA8, "", 2, 0, CreateeepConnect, nullptr),
            CreateeepTransfer);
  auto& a8 = static_cast<VPluggedMemoryMapA8__D3__81&>(*rig.controller->CurrentModule());
  EXPECT_EQ(a8.AnalogInput(8)->NameSetting.GetBytes(), "SUPPLY");
  EXPECT_EQ(a8.AnalogInput(8)->PrefixSetting.GetBytes(), "U=");
}

} // namespace
} // namespace kxtest
