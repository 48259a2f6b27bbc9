// Configurations carried between the device families of the newer layout: every input, special input
// and special event goes to the place of the same meaning in the other family, or is told as not
// carried; nothing lands where it means something else.
#include "B5Rig.h"
#include "B5v3Rig.h"
#include "NewerFrameLogs.h"
#include "devices/a-series/A4Rig.h"
#include "devices/a-series/KX6Rig.h"
#include "devices/legacy/KX6v1Rig.h"

#include "analog/AinDialogRules.h"
#include "analog/VOneAnaInput7.h"
#include "foundation/LanguageLines.h"
#include "foundation/XmlUtils.h"
#include "model/VSettingVarByteArray.h"
#include "model/WordCodes.h"
#include "platform/Clock.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace kxtest {
namespace {

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;

// Every module of the newer layout, as the program has them.
class ConvRig : public NewerFrameLogs, public OlderFrameLogHolder, public DeviceRig {
public:
  ConvRig()
      : DeviceRig({A4ModuleClassWithFakeFrame(aSeries), A8ModuleClassWithFakeFrame(aSeries),
                   KX6ModuleClassWithFakeFrame(kx6), B5ModuleClassWithFakeFrame(b5), B5v3ModuleClass(b5v3),
                   KX6v1ModuleClass(Fake())})
  {
    window.language.texts = {{"NotCarriedAnalogInput", "AIN %1"}, {"NotCarriedDigitalInput", "DIN %1"},
                             {"NotCarriedOutput", "OUT %1"},       {"NotCarriedEvent", "EVENT %1"},
                             {"NotCarriedAnalogOutput", "AOUT %1"}, {"NotCarriedUserRights", "RIGHTS %1"},
                             {"NotCarriedUser", "USER %1"}, {"NotCarriedRecipient", "RECIPIENT %1"}};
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
  // What an import or a transfer told it could not carry, and the other problems.
  std::vector<std::string> NotCarried(bool carried = false) const
  {
    std::vector<std::string> lines;
    for (const TLoadProblem& p : controller->LoadProblems())
      if ((p.kind == TLoadProblem::lpNotCarried) != carried) lines.push_back(p.where);
    return lines;
  }
};

// KX6v1: the A0-D3-02 of version 1, whose files are only imported.
enum class ConvFamily { A4, A8, KX6, B5, B5v3, KX6v1 };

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
    {"B5v100", 0xB512F0, 1, 0, "-A", ConvFamily::B5},   {"B5v150", 0xB512F0, 1, 50, "-A", ConvFamily::B5},
    {"B5v201", 0xB512F0, 2, 1, "-A", ConvFamily::B5},   {"B5v300", 0xB512F0, 3, 0, "-A", ConvFamily::B5v3},
    {"KX6v1", 0xA0D302, 1, 0, "", ConvFamily::KX6v1},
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
  case ConvFamily::KX6v1: return items;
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

// What each byte of a user's five rights groups stands for, in the device's order of its inputs, as
// the meanings of ConvItemsOf (the further rights E0..E2); empty where the table keeps a byte the
// device has no input for.
using ConvRights = std::array<std::vector<std::string>, 5>;

ConvRights ConvRightsOf(const ConvIdentity& id)
{
  ConvRights r;
  auto add = [&r](int group, const std::string& prefix, int first, int last) {
    for (int n = first; n <= last; ++n) r[size_t(group)].push_back(prefix + std::to_string(n));
  };
  const bool expansion = id.type == 0xA4D381, a8x = id.type == 0xA8D381;
  switch (id.family) {
  case ConvFamily::KX6:
  case ConvFamily::KX6v1: return r;
  case ConvFamily::A4:
  case ConvFamily::A8:
    add(0, "D", 1, 8);
    r[0].insert(r[0].end(), {"PWW", "PWB", "BATIN"});
    add(1, "O", 1, expansion ? 8 : 4);
    r[2] = {"IN1", "IN2"};
    add(2, "AX", 3, expansion ? 12 : 2);
    r[2].push_back("PWR");
    if (expansion) r[3] = {"AO1", "AO2"};
    // The A8-D3-81 has the A4-D3-81's table.
    if (a8x) {
      r[1].resize(8);
      r[2].resize(13);
      r[3].resize(2);
    }
    break;
  case ConvFamily::B5:
  case ConvFamily::B5v3:
    add(0, "D", 1, 11);
    add(1, "O", 1, 8);
    r[2] = {"PWR", id.family == ConvFamily::B5v3 ? "CAP" : "BAT", id.family == ConvFamily::B5v3 ? "BAT" : "CAP", "IN1"};
    add(2, "BOARD", 0, 3);
    add(2, "EXP", 0, 11);
    break;
  }
  r[4] = {"E0", "E1", "E2"};
  return r;
}

// The right planted for a meaning: one of its own for each; full rights stay the default.
uint8_t ConvRightOf(const std::string& meaning)
{
  static std::vector<std::string> known;
  auto it = std::find(known.begin(), known.end(), meaning);
  if (it == known.end()) it = known.insert(known.end(), meaning);
  return uint8_t(it - known.begin() + 1);
}
constexpr uint8_t kSpareRight = 0xEE;  // planted in the bytes of no input

std::string ConvRightsText(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (uint8_t b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", b);
    text += (text.empty() ? "" : ",") + std::string(hex);
  }
  return text;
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

// Whether the type's user table keeps a call-pulse output (the A0-D3-02 from version 3, the B5).
bool ConvHoldsCallPulse(const ConvIdentity& id)
{
  return (id.family == ConvFamily::KX6 && id.major >= 3) || id.family == ConvFamily::B5 || id.family == ConvFamily::B5v3;
}

std::unique_ptr<VZelXmlNode> ConvParsed(const std::string& text)
{
  std::unique_ptr<VZelXmlNode> doc = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  EXPECT_TRUE(doc->LoadFromString(text, VZelXmlLoadMode::Rebuild, 0, error, errorPos)) << error;
  return doc;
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
  // A user whose every right is its input's own, and one with full rights; each with a value of its
  // own in every other field, a call-pulse output among them.
  VZelXmlNode* users = ConvFind(*doc, "configuration/UserList");
  EXPECT_NE(users, nullptr) << id.label;
  const ConvRights rights = ConvRightsOf(id);
  int next = 0;
  for (int c = 0; c < users->GetChildCount(); ++c) next += users->GetChild(c)->GetUpperName() == "USER";
  for (const char* name : {"R1", "R2"}) {
    VZelXmlNode* user = users->AddChild("User");
    user->SetAttribute("id", std::to_string(next++), true);
    user->SetAttribute("name", name, true);
    const bool first = std::string(name) == "R1";
    user->SetAttribute("code", first ? "5555" : "6666", true);
    user->SetAttribute("phone", first ? "+420601000001" : "+420601000002", true);
    user->SetAttribute("prefix", first ? "PRE1" : "PRE2", true);
    user->SetAttribute("prozvoneni", first ? "$02" : "$07", true);
    for (int g = 0; g < 5 && std::string(name) == "R1"; ++g) {
      if (rights[size_t(g)].empty()) continue;
      std::vector<uint8_t> bytes;
      for (const std::string& m : rights[size_t(g)]) bytes.push_back(m.empty() ? kSpareRight : ConvRightOf(m));
      VZelXmlNode* r = user->AddChild("rights");
      r->SetAttribute("group", std::to_string(g), true);
      r->SetText(ConvRightsText(bytes));
    }
  }
  if (ConvHasAlive(id)) ConvFind(*doc, "configuration/General/AlivePeriod0")->SetText(ConvTwelveHours(id));
  if (ConvHasReserved(id)) ConvFind(*doc, "configuration/General/VDigInCfg")->SetText("3");
  // The configuration reads back as planted; a table without call pulses tells the planted ones.
  ConvRig check;
  EXPECT_TRUE(check.LoadXml(doc->SaveToString())) << id.label;
  std::vector<std::string> told;
  for (int user : {next - 2, next - 1})
    if (!ConvHoldsCallPulse(id)) told.push_back("configuration/UserList/User[id=" + std::to_string(user) + "]/@prozvoneni");
  EXPECT_EQ(check.Problems(), told) << id.label;
  if (told.empty()) return made[id.label] = check.SaveXml();
  // Such a table's files hold them all the same (earlier imports kept the byte): so does this one.
  std::unique_ptr<VZelXmlNode> saved = ConvParsed(check.SaveXml());
  VZelXmlNode* again = ConvFind(*saved, "configuration/UserList");
  for (int c = 0; again && c < again->GetChildCount(); ++c)
    if (VZelXmlNode* user = again->GetChild(c); user->GetAttribute("name") == "R1" || user->GetAttribute("name") == "R2")
      user->SetAttribute("prozvoneni", user->GetAttribute("name") == "R1" ? "$02" : "$07", true);
  return made[id.label] = saved->SaveToString();
}

std::string ConvValue(VZelXmlNode& doc, const ConvItem& item)
{
  VZelXmlNode* element = ConvFind(doc, item.path);
  VZelXmlNode* field = element ? ConvFind(*element, item.field) : nullptr;
  return field ? field->GetText() : std::string();
}

// The line that tells an item has no place, as the source's page names it (x-name, else its number).
std::string ConvLine(VZelXmlNode& source, const ConvIdentity& id, const ConvItem& item)
{
  VZelXmlNode* element = ConvFind(source, item.path);
  std::string named = element ? element->GetAttribute("x-name") : "?";
  // The A4's and the A8's AIn1, AIn2 and expansion inputs, as their page shows them; the ordinary
  // digital inputs of the A4 and A8 (DIn1) and of the B5 before version 3 (X1).
  const bool analog = item.path.find("/AnalogInputs/") != std::string::npos;
  const bool ordinary = item.path.find("/DigitalInput[") != std::string::npos;
  std::string page;
  if (ordinary && (id.family == ConvFamily::A4 || id.family == ConvFamily::A8)) page = "DIn";
  if (ordinary && id.family == ConvFamily::B5) page = "X";
  if (named.empty()) named = (analog ? "AIn" : page) + element->GetAttribute("name");
  if (item.field == "SMS/Text") return "EVENT NotCarriedEvent_" + item.meaning;
  if (item.path.find("/DigitalOutputs/") != std::string::npos) {
    // The outputs as the source family's pages name them: the B5's Y1..Y8, the others' DOut1..DOut8.
    const std::string number = element->GetAttribute("name");
    const int n = std::stoi(number);
    std::string output = number;
    if (n <= 8) output = "DOut" + number;
    if ((id.family == ConvFamily::B5 || id.family == ConvFamily::B5v3) && n <= 8) output = "Y" + number;
    return "OUT " + output + ": NotCarriedField_Name";
  }
  if (item.path.find("/DigitalInputs/") != std::string::npos) return "DIN " + named + ": NotCarriedField_Name";
  return "AIN " + named + ": NotCarriedField_Units";
}


std::vector<std::string> ConvSorted(std::vector<std::string> v)
{
  std::sort(v.begin(), v.end());
  return v;
}

// The lines told and not expected, then those expected and not told: long lists differ in a few.
std::string ConvDifference(const std::vector<std::string>& told, const std::vector<std::string>& expected)
{
  std::string text;
  for (const std::string& line : told)
    if (std::find(expected.begin(), expected.end(), line) == expected.end()) text += "\n  told only: " + line;
  for (const std::string& line : expected)
    if (std::find(told.begin(), told.end(), line) == told.end()) text += "\n  expected only: " + line;
  return text;
}

class Conversions : public ::testing::TestWithParam<std::pair<int, int>> {};
class ConversionsUntouched : public ::testing::TestWithParam<std::pair<int, int>> {};

// The rights of the user named in the document, by group; none for a group it lacks.
ConvRights ConvUserRights(VZelXmlNode& doc, const std::string& name)
{
  ConvRights rights;
  VZelXmlNode* users = ConvFind(doc, "configuration/UserList");
  for (int c = 0; users && c < users->GetChildCount(); ++c) {
    VZelXmlNode* user = users->GetChild(c);
    if (user->GetAttribute("name") != name) continue;
    for (int k = 0; k < user->GetChildCount(); ++k)
      if (VZelXmlNode* r = user->GetChild(k); r->GetName() == "rights")
        rights[size_t(std::stoi(r->GetAttribute("group")))].push_back(r->GetText());
  }
  return rights;
}

// The caption of a right's input, as the list gives it.
std::string ConvRightCaption(VZelXmlNode& source, const ConvIdentity& id, int group, const std::string& meaning)
{
  if (group == 4) return "NotCarriedField_Extra" + std::string(meaning == "E0" ? "CanConf" : meaning == "E1" ? "ReadHist" : "Status");
  if (group == 3) return "AOUT AOut" + meaning.substr(2);
  for (const ConvItem& item : ConvItemsOf(id))
    if (item.meaning == meaning) return ConvLine(source, id, item).substr(0, ConvLine(source, id, item).find(':'));
  return "?" + meaning;
}

// Each user's right goes with its input: it stands at the place of the input's meaning, or it is
// listed; a place no right reaches, and a byte of no input, has full rights.
void ConvExpectRights(VZelXmlNode& source, VZelXmlNode& out, const ConvIdentity& from, const ConvIdentity& to,
                      std::vector<std::string>& expected)
{
  const ConvRights given = ConvRightsOf(from), places = ConvRightsOf(to);
  const ConvRights now = ConvUserRights(out, "R1"), full = ConvUserRights(out, "R2");
  std::string lost;
  for (int g = 0; g < 5; ++g) {
    std::vector<uint8_t> want;
    for (const std::string& m : places[size_t(g)]) {
      const auto at = std::find(given[size_t(g)].begin(), given[size_t(g)].end(), m);
      want.push_back(!m.empty() && at != given[size_t(g)].end() ? ConvRightOf(m) : 255);
    }
    const std::vector<std::string> text = want.empty() ? std::vector<std::string>{} : std::vector{ConvRightsText(want)};
    EXPECT_EQ(now[size_t(g)], text) << "rights group " << g;
    EXPECT_EQ(full[size_t(g)], want.empty() ? text : std::vector{ConvRightsText(std::vector<uint8_t>(want.size(), 255))})
        << "full rights, group " << g;
    for (const std::string& m : given[size_t(g)])
      if (!m.empty() && std::find(places[size_t(g)].begin(), places[size_t(g)].end(), m) == places[size_t(g)].end())
        lost += (lost.empty() ? "" : ", ") + ConvRightCaption(source, from, g, m);
  }
  if (!lost.empty()) expected.push_back("RIGHTS R1: " + lost);
}

// A file of `from` carried into `to`: imported into a new configuration of it, or loaded and
// transferred to a device of it.
void ConvCarry(ConvRig& rig, const std::string& file, const ConvIdentity& from, const ConvIdentity& to, bool transfer)
{
  if (transfer) {
    ASSERT_EQ(rig.NewOf(from.type, from.major, from.minor, from.options), CreateeepGoOn);
    ASSERT_TRUE(rig.LoadXml(file));
    rig.messages.answers = {1};  // transfer
    ASSERT_EQ(rig.controller->Createeep(to.type, to.options, to.major, to.minor, CreateeepConnect, nullptr),
              CreateeepTransfer);
  } else {
    ASSERT_EQ(rig.NewOf(to.type, to.major, to.minor, to.options), CreateeepGoOn);
    rig.messages.answers = {1};  // import into the configuration held
    ASSERT_TRUE(rig.LoadXml(file));
  }
  ASSERT_EQ(rig.controller->GetImage().Identity().TypeCode(), to.type);
}


// Each user's own values go with it: a call-pulse output the file gives stays where the target's
// table keeps one and is listed where it does not, whether or not the source's table keeps one.
// A configuration transferred holds none its table does not keep: its load told those.
void ConvExpectUserValues(VZelXmlNode& source, VZelXmlNode& out, const ConvIdentity& from, const ConvIdentity& to,
                          bool transfer, std::vector<std::string>& expected)
{
  VZelXmlNode* given = ConvFind(source, "configuration/UserList");
  VZelXmlNode* now = ConvFind(out, "configuration/UserList");
  ASSERT_NE(given, nullptr);
  ASSERT_NE(now, nullptr);
  ASSERT_EQ(now->GetChildCount(), given->GetChildCount());
  for (int c = 0; c < given->GetChildCount(); ++c) {
    VZelXmlNode& was = *given->GetChild(c);
    VZelXmlNode& is = *now->GetChild(c);
    SCOPED_TRACE(was.GetAttribute("name"));
    for (const char* field : {"name", "phone", "prefix", "code"}) EXPECT_EQ(is.GetAttribute(field), was.GetAttribute(field)) << field;
    const std::string pulse = was.GetAttribute("prozvoneni");
    ASSERT_NE(pulse, "$FF") << "each user has a call-pulse output planted";
    const bool given = !transfer || ConvHoldsCallPulse(from);
    const bool carried = given && ConvHoldsCallPulse(to);
    EXPECT_EQ(is.GetAttribute("prozvoneni"), carried ? pulse : "$FF");
    if (given && !carried)
      expected.push_back("USER " + was.GetAttribute("name") + ": NotCarriedField_CallPulse DOut " +
                         std::to_string(std::stoi(pulse.substr(1), nullptr, 16) + 1));
  }
}

TEST_P(Conversions, EachValueLandsWhereItsMeaningIsOrIsTold)
{
  const ConvIdentity& from = kConvIdentities[GetParam().first];
  const ConvIdentity& to = kConvIdentities[GetParam().second];
  const std::string file = ConvPlanted(from);
  // Versions 1.00 and 1.50 of the B5 are one configuration: no transfer.
  for (const bool transfer : {false, true}) {
    if (transfer && from.type == to.type && from.major == to.major) continue;
    SCOPED_TRACE(transfer ? "transfer" : "import");
    ConvRig rig;
    ASSERT_NO_FATAL_FAILURE(ConvCarry(rig, file, from, to, transfer));
    const std::vector<std::string> told = rig.NotCarried();
    // The planted file parsed once for every pair that carries it; only read.
    static std::map<std::string, std::unique_ptr<VZelXmlNode>> parsed;
    std::unique_ptr<VZelXmlNode>& source = parsed[from.label];
    if (!source) source = ConvParsed(file);
    std::unique_ptr<VZelXmlNode> out = ConvParsed(rig.SaveXml());

    // Each planted value is carried to its meaning's place, or its line is in the list: the list holds
    // those lines, each once, and nothing else, and the load has no other problem.
    std::vector<std::string> expected;
    const std::vector<ConvItem> targets = ConvItemsOf(to);
    for (const ConvItem& item : ConvItemsOf(from)) {
      auto place = std::find_if(targets.begin(), targets.end(), [&](const ConvItem& t) { return t.meaning == item.meaning; });
      if (place == targets.end()) expected.push_back(ConvLine(*source, from, item));
      else EXPECT_EQ(ConvValue(*out, *place), item.meaning) << item.path << " did not reach " << place->path;
    }
    // Nothing lands where its meaning is other: a place holds its own meaning or its default.
    for (const ConvItem& t : targets) {
      const std::string value = ConvValue(*out, t);
      EXPECT_TRUE(value.empty() || value == t.meaning) << t.path << " holds " << value;
    }
    ConvExpectRights(*source, *out, from, to, expected);
    ConvExpectUserValues(*source, *out, from, to, transfer, expected);
    // A value whose text differs between the versions is carried as its value.
    if (ConvHasAlive(from)) {
      if (ConvHasAlive(to)) EXPECT_EQ(ConvFind(*out, "configuration/General/AlivePeriod0")->GetText(), ConvTwelveHours(to));
      else expected.push_back("NotCarried_AlivePeriod0");
    }
    if (ConvHasReserved(from)) {
      if (ConvHasReserved(to)) EXPECT_EQ(ConvFind(*out, "configuration/General/VDigInCfg")->GetText(), "3");
      else expected.push_back("NotCarried_VDigInCfg");
    }
    EXPECT_EQ(ConvSorted(told), ConvSorted(expected)) << ConvDifference(told, expected);
    EXPECT_EQ(rig.NotCarried(true), std::vector<std::string>{});
  }
}

// A new configuration that nobody touched loses nothing the user gave: the list is empty, by import
// and by transfer alike, and the settings of an input of another kind stay the target's own.
TEST_P(ConversionsUntouched, AnUntouchedSourceListsNothing)
{
  const ConvIdentity& from = kConvIdentities[GetParam().first];
  const ConvIdentity& to = kConvIdentities[GetParam().second];
  // The untouched file of each source, saved once for every pair that imports it.
  static std::map<std::string, std::string> untouched;
  if (!untouched.count(from.label)) {
    ConvRig maker;
    ASSERT_EQ(maker.NewOf(from.type, from.major, from.minor, from.options), CreateeepGoOn);
    untouched[from.label] = maker.SaveXml();
  }
  const std::string& file = untouched[from.label];
  // Versions 1.00 and 1.50 of the B5 are one configuration: no transfer.
  if (from.family != ConvFamily::KX6v1 && !(from.type == to.type && from.major == to.major)) {
    ConvRig rig;
    ASSERT_EQ(rig.NewOf(from.type, from.major, from.minor, from.options), CreateeepGoOn);
    // Saved before the transfer as ever; each new configuration of a type is the same.
    EXPECT_EQ(rig.SaveXml(), file);
    rig.messages.answers = {1};  // transfer
    ASSERT_EQ(rig.controller->Createeep(to.type, to.options, to.major, to.minor, CreateeepConnect, nullptr),
              CreateeepTransfer);
    EXPECT_EQ(rig.Problems(), std::vector<std::string>{}) << "transfer";
    EXPECT_EQ(rig.messages.messages.size(), 0u);
  }

  ConvRig fresh;
  ASSERT_EQ(fresh.NewOf(to.type, to.major, to.minor, to.options), CreateeepGoOn);
  fresh.messages.answers = {1};  // import
  ASSERT_TRUE(fresh.LoadXml(file));
  EXPECT_EQ(fresh.Problems(), std::vector<std::string>{}) << "import";
}

// Every ordered pair of the newer layout's types; the A0-D3-02 of version 1 only as an imported
// source, for the untouched configuration (its planted values are the older import's own test).
std::vector<std::pair<int, int>> ConvPairs(bool withImportOnly)
{
  std::vector<std::pair<int, int>> pairs;
  const int n = int(std::size(kConvIdentities));
  const auto importOnly = [](int k) { return kConvIdentities[k].family == ConvFamily::KX6v1; };
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      if (a != b && !importOnly(b) && (withImportOnly || !importOnly(a))) pairs.push_back({a, b});
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(EveryPair, Conversions, ::testing::ValuesIn(ConvPairs(false)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::string(kConvIdentities[info.param.first].label) + "_to_" +
                                  kConvIdentities[info.param.second].label;
                         });
INSTANTIATE_TEST_SUITE_P(EveryPair, ConversionsUntouched, ::testing::ValuesIn(ConvPairs(true)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::string(kConvIdentities[info.param.first].label) + "_to_" +
                                  kConvIdentities[info.param.second].label;
                         });


// The source's caption of an input (its x-name).
std::string ConvCaption(const std::string& file, const std::string& path)
{
  std::unique_ptr<VZelXmlNode> doc = ConvParsed(file);
  VZelXmlNode* element = ConvFind(*doc, path);
  const std::string named = element ? element->GetAttribute("x-name") : std::string("?");
  // The A4's and the A8's AIn1 and AIn2 as their page shows them.
  const bool analog = path.find("/AnalogInputs/") != std::string::npos;
  return named.empty() ? (analog ? "AIn" : "") + element->GetAttribute("name") : named;
}

// A new configuration of the identity with the texts given at paths ("@name" at the end: an
// attribute), as a file that loads without a problem gives it.
std::string ConvEdited(const ConvIdentity& id, const std::vector<std::pair<std::string, std::string>>& edits)
{
  ConvRig rig;
  EXPECT_EQ(rig.NewOf(id.type, id.major, id.minor, id.options), CreateeepGoOn);
  std::unique_ptr<VZelXmlNode> doc = ConvParsed(rig.SaveXml());
  for (const auto& [path, text] : edits) {
    const size_t at = path.find("/@");
    VZelXmlNode* element = ConvFind(*doc, path.substr(0, at));
    EXPECT_NE(element, nullptr) << path;
    if (!element) continue;
    if (at == std::string::npos) element->SetText(text);
    else element->SetAttribute(path.substr(at + 2), text, true);
  }
  ConvRig check;
  EXPECT_TRUE(check.LoadXml(doc->SaveToString()));
  EXPECT_EQ(check.Problems(), std::vector<std::string>{});
  return check.SaveXml();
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
  // Only the battery input's name was given; the capacity input and A1's table are as new.
  const std::string battery = ConvCaption(file, "configuration/AnalogInputs/AnalogInput[name=1]");
  EXPECT_EQ(rig.NotCarried(), std::vector<std::string>{"AIN " + battery + ": NotCarriedField_Name"});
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
  EXPECT_EQ(rig.NotCarried(), std::vector<std::string>{});
}

// A device of version 3 connected while a version 2.01 configuration is held, and its settings
// transferred: the repeated action's period stays twelve hours, the power-watch input keeps its
// settings, and the message window lists what version 3 has no place for.
TEST(ConversionCases, AB5Version2TransferredToVersion3KeepsItsPeriodsAndTellsTheRest)
{
  const ConvIdentity v201{"B5v201", VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A", ConvFamily::B5};
  ConvRig rig;
  ConvNew<VPluggedMemoryMapB5__12__F0>(rig, VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A");
  ASSERT_TRUE(rig.LoadXml(ConvEdited(v201, {{"configuration/SpecialEvents/DeviceOff/@Enabled", "0"}})));
  auto& v2 = static_cast<VPluggedMemoryMapB5__12__F0&>(*rig.controller->CurrentModule());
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
  EXPECT_EQ(rig.messages.messages[0].text, "TransferProblems\nEVENT NotCarriedEvent_DeviceOff");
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

namespace kxtest {
namespace {

// An analog input's settings that belong to its kind.
struct ConvKindPart {
  int kind, format;
  size_t levels;
  std::vector<std::string> states;
  std::vector<std::pair<int, int>> table;
  bool operator==(const ConvKindPart&) const = default;
};

ConvKindPart ConvKindOf(const VOneAnaInput7& in)
{
  ConvKindPart part{in.Kind.GetValue(), in.ValueFormat.GetValue(), in.Levels.Items.size(), in.States.Items, {}};
  for (const TAinLinearPoint& p : in.Linear.Items) part.table.push_back({int(p.Orig), int(p.Fixed)});
  return part;
}

// Where the kinds differ, the input's kind, table, levels, state names and decimal places stay the
// target's own together; those the source gave are listed together.
enum class ConvChange { Kind, Decimals, StateName };
struct ConvKindCase {
  const char* label;
  ConvIdentity from, to;
  int sourceInput, targetInput;  // indexes of the modules' analog inputs
  const char* sourceName;         // the source input's "name"
  ConvChange change;              // what the source input is given
  std::vector<std::string> fields;  // the fields listed; none: the target's kind is free, all move
};

class ConversionKinds : public ::testing::TestWithParam<ConvKindCase> {};

TEST_P(ConversionKinds, TheKindsPartsStayTogether)
{
  const ConvKindCase& c = GetParam();
  ConvRig source;
  ASSERT_EQ(source.NewOf(c.from.type, c.from.major, c.from.minor, c.from.options), CreateeepGoOn);
  if (c.change == ConvChange::Decimals) {
    const std::string path = std::string("configuration/AnalogInputs/AnalogInput[name=") + c.sourceName + "]";
    ASSERT_TRUE(source.LoadXml(ConvEdited(c.from, {{path + "/ValueFormat/PointOfs", "3"}})));
  }
  auto& sourceModule = static_cast<VNewLayoutMap&>(*source.controller->CurrentModule());
  VOneAnaInput7& in = *sourceModule.AnalogInput(c.sourceInput);
  if (c.change == ConvChange::Kind) {
    in.Kind.LoadValue(1);
    AinResetForKind(in);
  }
  if (c.change == ConvChange::Decimals) in.ValueFormat.SetValue(uint8_t((in.ValueFormat.GetValue() & ~7) | 3));
  if (c.change == ConvChange::StateName) in.States.Items.front() = "COLD";
  source.controller->SettingsRoot()->RequestAccept();
  const std::string file = source.SaveXml();
  const std::string caption =
      ConvCaption(file, std::string("configuration/AnalogInputs/AnalogInput[name=") + c.sourceName + "]");
  const ConvKindPart given = ConvKindOf(in);

  ConvRig fresh;
  ASSERT_EQ(fresh.NewOf(c.to.type, c.to.major, c.to.minor, c.to.options), CreateeepGoOn);
  const ConvKindPart own =
      ConvKindOf(*static_cast<VNewLayoutMap&>(*fresh.controller->CurrentModule()).AnalogInput(c.targetInput));
  fresh.messages.answers = {1};  // import
  ASSERT_TRUE(fresh.LoadXml(file));
  const ConvKindPart now =
      ConvKindOf(*static_cast<VNewLayoutMap&>(*fresh.controller->CurrentModule()).AnalogInput(c.targetInput));
  if (c.fields.empty()) {
    EXPECT_EQ(now, given);
    EXPECT_EQ(fresh.NotCarried(), std::vector<std::string>{});
    return;
  }
  EXPECT_EQ(now, own);
  std::string line = "AIN " + caption + ": ";
  for (size_t i = 0; i < c.fields.size(); ++i) line += (i ? ", " : "") + c.fields[i];
  EXPECT_EQ(fresh.NotCarried(), std::vector<std::string>{line});
}

const ConvIdentity kA4{"A4D380", 0xA4D380, 2, 0, "", ConvFamily::A4};
const ConvIdentity kA8v80{"A8D380", 0xA8D380, 2, 0, "", ConvFamily::A8};
const ConvIdentity kA8v81{"A8D381", 0xA8D381, 2, 0, "", ConvFamily::A8};
const ConvIdentity kB5v201{"B5v201", 0xB512F0, 2, 1, "-A", ConvFamily::B5};

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionKinds,
    ::testing::Values(
        // The -80's AIn1 is a logic input; the -81's of another kind.
        ConvKindCase{"A8D381_AIn1_to_A8D380", kA8v81, kA8v80, 0, 0, "1", ConvChange::Kind,
                     {"NotCarriedField_TypeAndLin", "NotCarriedField_PointOfs"}},
        // The A4's AIn1 takes any kind: the logic input's level comes with its kind and table.
        ConvKindCase{"A8D380_AIn1_to_A4D380", kA8v80, kA4, 0, 0, "1", ConvChange::StateName, {}},
        // A temperature input's zones are none of a logic input's.
        ConvKindCase{"A4D380_AIn1_to_A8D380", kA4, kA8v80, 0, 0, "1", ConvChange::StateName,
                     {"NotCarriedField_StatesEvents"}},
        // The B5's current input A1 and the A4's AIn1.
        ConvKindCase{"B5v201_A1_to_A4D380", kB5v201, kA4, 3, 0, "3", ConvChange::Decimals,
                     {"NotCarriedField_PointOfs"}}),
    [](const ::testing::TestParamInfo<ConvKindCase>& info) { return std::string(info.param.label); });

// The B5's inputs 9 to 11, which the A4 has no place for, are told by the names their page gives
// them (the file names them by number only), by import and by transfer.
TEST(ConversionCases, TheB5sInputsNineToElevenAreToldByTheirPagesNames)
{
  std::vector<std::pair<std::string, std::string>> names;
  for (int n = 9; n <= 11; ++n)
    names.push_back({ConvKeyed("DigitalInputs", "DigitalInput", n) + "/Name", "DOOR" + std::to_string(n)});
  const std::string file = ConvEdited(kB5v201, names);
  for (const bool transfer : {false, true}) {
    SCOPED_TRACE(transfer ? "transfer" : "import");
    ConvRig rig;
    ASSERT_NO_FATAL_FAILURE(ConvCarry(rig, file, kB5v201, kA4, transfer));
    EXPECT_EQ(rig.NotCarried(), (std::vector<std::string>{"DIN X9: NotCarriedField_Name", "DIN X10: NotCarriedField_Name",
                                                          "DIN X11: NotCarriedField_Name"}));
  }
}

// The supply-watch input's start-up memory has no place in the A0-D3-02's, and is told.
TEST(ConversionCases, TheSupplyWatchInputsMemoryIsToldWhereItHasNoPlace)
{
  ConvRig rig;
  ConvNew<VPluggedMemoryMapB5__12__F0>(rig, VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A");
  const std::string path = "configuration/DigitalInputs/SpecialInput[name=12]";
  const std::string file = ConvEdited(kB5v201, {{path + "/Remember", "False"}});
  ASSERT_TRUE(rig.LoadXml(file));
  rig.messages.answers = {1};  // transfer
  ASSERT_EQ(rig.controller->Createeep(VPluggedMemoryMapA0__D3__02_v2::Type, "", 2, 0, CreateeepConnect, nullptr),
            CreateeepTransfer);
  EXPECT_EQ(rig.NotCarried(), std::vector<std::string>{"DIN " + ConvCaption(file, path) + ": NotCarriedField_Remember"});
}

// A clock that moves a second and a half at each look.
class TurningClock : public platform::ClockSource {
public:
  TurningClock() { platform::SetClockSource(this); }
  ~TurningClock() override { platform::SetClockSource(nullptr); }
  uint32_t Tick() override { return tick_ += 10; }
  platform::TDateTime LocalNow() override { return now_ += 1.5 / 86400; }
  platform::TDateTime UtcNow() override { return now_ += 1.5 / 86400; }

private:
  uint32_t tick_ = 0;
  platform::TDateTime now_ = 46000.5;
};

// The clock text the program refills at each layout is no value of the file: a second that turns
// between the layout of the held image and that of its XML file leaves nothing to tell.
TEST(ConversionCases, AClockThatTurnsWhileTheFileIsCheckedLeavesNothingBehind)
{
  ConvRig b5;
  ConvNew<VPluggedMemoryMapB5__12__F0>(b5, VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A");
  ConvRig a4;
  ConvNew<VPluggedMemoryMapA4__D3__80>(a4, VPluggedMemoryMapA4__D3__80::TypeBase, 2, 0, "");
  const TurningClock turning;
  EXPECT_EQ(b5.controller->XmlLeavesBehind(), std::vector<std::string>{});
  EXPECT_EQ(a4.controller->XmlLeavesBehind(), std::vector<std::string>{});
}

// Version 3 gives its battery input the language's name and state names: the earlier versions' own
// are listed with the reason, by import and by transfer.
TEST(ConversionCases, TheBatteryInputsTextsInVersion3AreTheLanguagesAndThatIsTold)
{
  for (const int minor : {50, 1})
    for (const bool transfer : {false, true}) {
      const int major = minor == 50 ? 1 : 2;
      SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + (transfer ? " transfer" : " import"));
      ConvRig source;
      auto& b5 = ConvNew<VPluggedMemoryMapB5__12__F0>(source, VPluggedMemoryMapB5__12__F0::Type, major, minor, "-A");
      VOneAnaInput7& battery = *b5.AnalogInput(1);
      ASSERT_EQ(battery.Caption, "BAT");
      battery.NameSetting.SetValue("MYBAT");
      ASSERT_FALSE(battery.States.Items.empty());
      battery.States.Items.front() = "EMPTY";
      source.controller->SettingsRoot()->RequestAccept();
      const std::string file = source.SaveXml();
      ConvRig rig;
      if (transfer) {
        ConvNew<VPluggedMemoryMapB5__12__F0>(rig, VPluggedMemoryMapB5__12__F0::Type, major, minor, "-A");
        ASSERT_TRUE(rig.LoadXml(file));
        rig.messages.answers = {1};  // transfer
        ASSERT_EQ(rig.controller->Createeep(B5v3::Type, "-A", 3, 0, CreateeepConnect, nullptr), CreateeepTransfer);
      } else {
        ASSERT_EQ(rig.NewOf(B5v3::Type, 3, 0, "-A"), CreateeepGoOn);
        rig.messages.answers = {1};  // import
        ASSERT_TRUE(rig.LoadXml(file));
      }
      EXPECT_EQ(static_cast<B5v3&>(*rig.controller->CurrentModule()).AnalogInput(2)->NameSetting.GetBytes(),
                "B5__12__F0_overrideA2");
      EXPECT_EQ(rig.NotCarried(), std::vector<std::string>{"AIN BAT: NotCarriedField_FollowsLanguage"});
    }
}

// A configuration of `id` with every setting given (each leaf's text changed), as its load keeps it;
// made once for every pair that carries it.
std::string ConvPlantedWhole(const ConvIdentity& id)
{
  static std::map<std::string, std::string> made;
  if (auto it = made.find(id.label); it != made.end()) return it->second;
  ConvRig rig;
  EXPECT_EQ(rig.NewOf(id.type, id.major, id.minor, id.options), CreateeepGoOn);
  std::unique_ptr<VZelXmlNode> doc = ConvParsed(rig.SaveXml());
  int n = 0;
  const std::function<void(VZelXmlNode&)> plant = [&](VZelXmlNode& node) {
    bool leaf = true;
    for (int c = 0; c < node.GetChildCount(); ++c)
      if (VZelXmlNode& child = *node.GetChild(c); !child.GetName().empty() && child.GetName()[0] != '!') {
        leaf = false;
        plant(child);
      }
    if (!leaf) return;
    const std::string text = node.GetText();
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (text == "True" || text == "False") node.SetText(text == "True" ? "False" : "True");
    else if (digits) node.SetText(text == "1" ? "2" : "1");
    else node.SetText("Z" + std::to_string(++n));
  };
  plant(*ConvFind(*doc, "configuration"));
  ConvRig check;
  EXPECT_EQ(check.NewOf(id.type, id.major, id.minor, id.options), CreateeepGoOn);
  EXPECT_TRUE(check.LoadXml(doc->SaveToString()));
  return made[id.label] = check.SaveXml();
}

// The names of the document's elements.
void ConvElementNames(const VZelXmlNode& node, std::set<std::string>& names)
{
  for (int c = 0; c < node.GetChildCount(); ++c) {
    names.insert(node.GetChild(c)->GetName());
    ConvElementNames(*node.GetChild(c), names);
  }
}

class ConversionsNaming : public ::testing::TestWithParam<std::pair<int, int>> {};

// A file with every setting given, imported into another type: its list names what it leaves by the
// words of the language files (each key in all three), never by the file's element names.
TEST_P(ConversionsNaming, TheListNamesNoElement)
{
  const ConvIdentity& from = kConvIdentities[GetParam().first];
  const ConvIdentity& to = kConvIdentities[GetParam().second];
  const std::string file = ConvPlantedWhole(from);
  static std::map<std::string, std::set<std::string>> elementsOf;
  if (!elementsOf.count(from.label)) ConvElementNames(*ConvParsed(file), elementsOf[from.label]);
  const std::set<std::string>& elements = elementsOf[from.label];
  // The language files, read once for every pair.
  static std::vector<VZelLanguageLines> languages;
  if (languages.empty()) {
    std::vector<VZelLanguageLines> read;
    for (const char* name : {":/lang/Czech.lng", ":/lang/English.lng", ":/lang/Swedish.lng"}) {
      QFile lng(QString::fromLatin1(name));
      ASSERT_TRUE(lng.open(QIODevice::ReadOnly)) << name;
      read.emplace_back(lng.readAll().toStdString());
    }
    languages = std::move(read);
  }
  ConvRig rig;
  ASSERT_EQ(rig.NewOf(to.type, to.major, to.minor, to.options), CreateeepGoOn);
  rig.messages.answers = {1};  // import
  ASSERT_TRUE(rig.LoadXml(file));
  const std::vector<std::string> lines = rig.NotCarried();
  for (const std::string& line : lines) {
    std::string word;
    for (const char c : line + " ") {
      if (c != ' ' && c != ':' && c != ',') {
        word += c;
        continue;
      }
      EXPECT_EQ(elements.count(word), 0u) << word << " in " << line;
      VZelLanguageLines::Match match;
      const bool key = word.rfind("NotCarried", 0) == 0;
      for (const VZelLanguageLines& language : languages)
        EXPECT_TRUE(!key || language.FindSectionValue("Texts", word, match)) << word << " in " << line;
      word.clear();
    }
  }
  // The older unit's whole file leaves something behind in every newer type, and nothing else.
  if (from.family == ConvFamily::KX6v1) {
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(rig.NotCarried(true), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPair, ConversionsNaming, ::testing::ValuesIn(ConvPairs(true)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::string(kConvIdentities[info.param.first].label) + "_to_" +
                                  kConvIdentities[info.param.second].label;
                         });

// A list longer than a screen's worth is given whole in the message.
TEST(ConversionCases, TheTransferMessageListsEverything)
{
  ConvRig rig;
  auto& b5 = ConvNew<VPluggedMemoryMapB5__12__F0>(rig, VPluggedMemoryMapB5__12__F0::Type, 2, 1, "-A");
  for (int n = 4; n < 8; ++n) b5.DigitalOutput(n)->Texts[0]->SetValue("OUT" + std::to_string(n + 1));
  for (int n = 0; n < 24; ++n)
    if (VOneAnaInput7* in = b5.AnalogInput(n); in && n != 0 && n != 3) in->NameSetting.SetValue("N" + std::to_string(n));
  rig.controller->SettingsRoot()->RequestAccept();
  rig.messages.answers = {1};  // transfer
  ASSERT_EQ(rig.controller->Createeep(VPluggedMemoryMapA4__D3__80::TypeBase, "", 2, 0, CreateeepConnect, nullptr),
            CreateeepTransfer);
  const std::vector<std::string> lines = rig.NotCarried();
  EXPECT_GT(lines.size(), 20u);
  ASSERT_EQ(rig.messages.messages.size(), 1u);
  std::string whole = "TransferProblems";
  for (const std::string& line : lines) whole += "\n" + line;
  EXPECT_EQ(rig.messages.messages[0].text, whole);
  EXPECT_NE(whole.find("OUT Y8: NotCarriedField_Name"), std::string::npos) << whole;
}

// A plain load of a version 3 file keeps every input's decimal places as the file gives them.
TEST(ConversionCases, AVersion3FileKeepsItsDecimalPlaces)
{
  ConvRig rig;
  ASSERT_EQ(rig.NewOf(B5v3::Type, 3, 0, "-T"), CreateeepGoOn);
  std::unique_ptr<VZelXmlNode> doc = ConvParsed(rig.SaveXml());
  VZelXmlNode* inputs = ConvFind(*doc, "configuration/AnalogInputs");
  ASSERT_NE(inputs, nullptr);
  std::map<std::string, std::string> given;
  for (int c = 0; c < inputs->GetChildCount(); ++c) {
    VZelXmlNode* places = inputs->GetChild(c)->FindPath("ValueFormat/PointOfs", false);
    if (!places) continue;
    const std::string other = places->GetText() == "3" ? "2" : "3";
    places->SetText(other);
    given[inputs->GetChild(c)->GetAttribute("name")] = other;
  }
  ASSERT_FALSE(given.empty());
  ConvRig load;
  ASSERT_TRUE(load.LoadXml(doc->SaveToString()));
  std::unique_ptr<VZelXmlNode> out = ConvParsed(load.SaveXml());
  for (const auto& [name, places] : given)
    EXPECT_EQ(ConvFind(*out, "configuration/AnalogInputs/AnalogInput[name=" + name + "]/ValueFormat/PointOfs")->GetText(),
              places)
        << "input " << name;
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// A user as the tests tell one: name and phone.
using ImpUser = std::pair<std::string, std::string>;
const ImpUser kImpBoth{"Both", "+420601222000"};  // in the table held and in the file, at other places

std::string ImpWho(const VZelXmlNode& user) { return user.GetAttribute("name") + " " + user.GetAttribute("phone"); }

// The elements named `upper` below `node`.
void ImpCollect(VZelXmlNode& node, const std::string& upper, std::vector<VZelXmlNode*>& found)
{
  for (int c = 0; c < node.GetChildCount(); ++c) {
    VZelXmlNode* child = node.GetChild(c);
    if (child->GetUpperName() == upper) found.push_back(child);
    ImpCollect(*child, upper, found);
  }
}

// A new configuration of the identity with the users given; every action list sends an SMS `text`
// to all of them, and every user list holds the users numbered in `listed`.
std::string ImpPlanted(const ConvIdentity& id, const std::vector<ImpUser>& users, const std::string& text,
                       const std::vector<int>& listed)
{
  ConvRig rig;
  EXPECT_EQ(rig.NewOf(id.type, id.major, id.minor, id.options), CreateeepGoOn) << id.label;
  std::unique_ptr<VZelXmlNode> doc = ConvParsed(rig.SaveXml());
  VZelXmlNode* table = ConvFind(*doc, "configuration/UserList");
  if (!table) return {};
  table->Clear(false);
  for (size_t i = 0; i < users.size(); ++i) {
    VZelXmlNode* u = table->AddChild("User");
    u->SetAttribute("id", std::to_string(i), true);
    u->SetAttribute("name", users[i].first, true);
    u->SetAttribute("phone", users[i].second, true);
    u->SetAttribute("code", std::to_string(4000 + i), true);
  }
  const std::function<void(VZelXmlNode&)> plant = [&](VZelXmlNode& node) {
    for (int c = 0; c < node.GetChildCount(); ++c) {
      VZelXmlNode& child = *node.GetChild(c);
      if (&child == table) continue;
      if (child.GetAttribute("Enabled", "-") == "-") {
        plant(child);
        continue;
      }
      child.Clear(false);
      child.SetAttribute("Enabled", "1", true);
      VZelXmlNode* sms = child.AddChild("SMS");
      for (size_t i = 0; i < users.size(); ++i) sms->AddChild("User")->SetAttribute("id", std::to_string(i), true);
      sms->AddChild("Text")->SetText(text);
    }
  };
  plant(*ConvFind(*doc, "configuration"));
  if (VZelXmlNode* lists = ConvFind(*doc, "configuration/UserLists"))
    for (int c = 0; c < lists->GetChildCount(); ++c) {
      lists->GetChild(c)->Clear(false);
      for (int i : listed) lists->GetChild(c)->AddChild("User")->SetAttribute("id", std::to_string(i), true);
    }
  ConvRig check;
  EXPECT_TRUE(check.LoadXml(doc->SaveToString())) << id.label;
  EXPECT_EQ(check.Problems(), std::vector<std::string>{}) << id.label;
  return check.SaveXml();
}

// A held configuration's type, the imported file's, and whether the file leaves any of the held
// actions to keep (a file that gives every action the held type has leaves none).
struct ImpPair {
  int held, from;
  bool keeps;
};

class ImportIntoHeld : public ::testing::TestWithParam<ImpPair> {};

// Another type's file imported into a configuration held: the actions and user lists the file does
// not give stay, and so do their recipients, by who they are. A recipient the file's user table does
// not hold is dropped and named in the list, never left to the file's user of the same number. The
// configuration's own file stays the one it is saved to.
TEST_P(ImportIntoHeld, NoActionReachesSomeoneElse)
{
  const ConvIdentity& held = kConvIdentities[GetParam().held];
  const ConvIdentity& from = kConvIdentities[GetParam().from];
  const std::vector<ImpUser> heldUsers = {{"Held Zero", "+420601111000"}, kImpBoth, {"Held Two", "+420601333000"}};
  const std::vector<ImpUser> fileUsers = {{"File Zero", "+420602111000"}, {"File One", "+420602222000"}, kImpBoth};
  const std::string heldFile = ImpPlanted(held, heldUsers, "HELD", {0, 1});
  const std::string file = ImpPlanted(from, fileUsers, "FILE", {1, 2});
  ConvRig rig;
  ASSERT_EQ(rig.NewOf(held.type, held.major, held.minor, held.options), CreateeepGoOn);
  ASSERT_TRUE(rig.LoadXml(heldFile));
  EXPECT_FALSE(rig.controller->LoadImported());
  rig.messages.answers = {1};  // import into the configuration held
  ASSERT_TRUE(rig.LoadXml(file));
  ASSERT_EQ(rig.controller->GetImage().Identity().TypeCode(), held.type);
  EXPECT_TRUE(rig.controller->LoadImported());

  std::unique_ptr<VZelXmlNode> out = ConvParsed(rig.SaveXml());
  std::vector<VZelXmlNode*> table;
  ImpCollect(*ConvFind(*out, "configuration/UserList"), "USER", table);
  ASSERT_EQ(table.size(), fileUsers.size()) << "the file's user table";
  const auto who = [&table](const VZelXmlNode& reference) {
    const size_t at = size_t(std::stoi(reference.GetAttribute("id")));
    return at < table.size() ? ImpWho(*table[at]) : "no user " + reference.GetAttribute("id");
  };
  const std::string both = kImpBoth.first + " " + kImpBoth.second;
  // A kept action still reaches the one user both tables hold, and nobody else.
  std::vector<VZelXmlNode*> messages;
  ImpCollect(*ConvFind(*out, "configuration"), "SMS", messages);
  int kept = 0;
  for (VZelXmlNode* sms : messages) {
    const std::string text = ConvFind(*sms, "Text") ? ConvFind(*sms, "Text")->GetText() : "";
    std::vector<VZelXmlNode*> to;
    ImpCollect(*sms, "USER", to);
    std::vector<std::string> reached;
    for (VZelXmlNode* r : to) reached.push_back(who(*r));
    if (text == "HELD") {
      ++kept;
      EXPECT_EQ(reached, std::vector<std::string>{both}) << sms->Parent()->GetPath();
    } else {
      EXPECT_EQ(text, "FILE");
      EXPECT_EQ(reached.size(), fileUsers.size()) << sms->Parent()->GetPath();
    }
  }
  // A kept user list keeps "Both" only; one the file gives is the file's.
  if (VZelXmlNode* lists = ConvFind(*out, "configuration/UserLists"))
    for (int c = 0; c < lists->GetChildCount(); ++c) {
      std::vector<VZelXmlNode*> members;
      ImpCollect(*lists->GetChild(c), "USER", members);
      for (VZelXmlNode* m : members) EXPECT_NE(who(*m), "File Zero +420602111000") << lists->GetChild(c)->GetName();
    }
  // Those dropped are named, each once, by their names; nobody else is.
  std::vector<std::string> named;
  for (const std::string& line : rig.NotCarried())
    if (line.rfind("RECIPIENT ", 0) == 0) named.push_back(line.substr(0, line.find(':')));
  const std::vector<std::string> dropped = {"RECIPIENT Held Zero", "RECIPIENT Held Two"};
  ASSERT_EQ(kept > 0, GetParam().keeps) << kept << " held actions kept";
  EXPECT_EQ(ConvSorted(named), kept > 0 ? ConvSorted(dropped) : std::vector<std::string>{});
  // The held configuration's other problems are none of its recipients.
  EXPECT_EQ(rig.NotCarried(true), std::vector<std::string>{});
}

// The pairs an import was seen to misdirect, and the reverse of each.
std::vector<ImpPair> ImpPairs()
{
  const auto at = [](const std::string& label) {
    for (int k = 0; k < int(std::size(kConvIdentities)); ++k)
      if (label == kConvIdentities[k].label) return k;
    return -1;
  };
  struct Seen {
    const char *a, *b;
    bool aKeeps, bKeeps;  // a's held actions kept when a takes b's file, and b's when b takes a's
  };
  // The A4D381's file gives every action an A4D380 holds: nothing of the held is kept.
  const Seen seen[] = {{"A4D380", "B5v201", true, true},
                       {"A4D381", "A4D380", true, false},
                       {"B5v201", "A4D381", true, true},
                       {"KX6v3", "B5v201", true, true}};
  std::vector<ImpPair> pairs;
  for (const Seen& p : seen) {
    pairs.push_back({at(p.a), at(p.b), p.aKeeps});
    pairs.push_back({at(p.b), at(p.a), p.bKeeps});
  }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(SeenPairs, ImportIntoHeld, ::testing::ValuesIn(ImpPairs()),
                         [](const ::testing::TestParamInfo<ImpPair>& info) {
                           return std::string(kConvIdentities[info.param.held].label) + "_takes_" +
                                  kConvIdentities[info.param.from].label;
                         });

const ConvIdentity& ImpIdentity(const std::string& label)
{
  for (const ConvIdentity& id : kConvIdentities)
    if (label == id.label) return id;
  return kConvIdentities[0];
}

// Kept recipients are found by who they are as the device holds them, and a dropped one is named so
// that no two people share a line.
struct ImpNamesCase {
  const char* label;
  const char* held;
  const char* from;
  std::vector<ImpUser> heldUsers, fileUsers;
  std::pair<std::string, std::string> fileSpelling;  // the file writes this name so (the device cannot)
  std::string reached;                               // whom a kept action reaches afterwards
  std::vector<std::string> named;                    // the users named as dropped
  bool fileListedBackwards = false;                  // the file lists its users last id first
};

class ImportIntoHeldNames : public ::testing::TestWithParam<ImpNamesCase> {};

TEST_P(ImportIntoHeldNames, AsTheDeviceHoldsThem)
{
  const ImpNamesCase& c = GetParam();
  std::string file = ImpPlanted(ImpIdentity(c.from), c.fileUsers, "FILE", {0});
  if (c.fileListedBackwards) {
    std::unique_ptr<VZelXmlNode> doc = ConvParsed(file);
    VZelXmlNode* table = ConvFind(*doc, "configuration/UserList");
    ASSERT_NE(table, nullptr);
    for (int k = 1; k < table->GetChildCount(); ++k) table->InsertChild(table->ExtractChild(k), 0);
    file = doc->SaveToString();
  }
  for (size_t at = file.find(c.fileSpelling.first); !c.fileSpelling.first.empty() && at != std::string::npos;
       at = file.find(c.fileSpelling.first, at + 1))
    file.replace(at, c.fileSpelling.first.size(), c.fileSpelling.second);
  ConvRig rig;
  const ConvIdentity& held = ImpIdentity(c.held);
  ASSERT_EQ(rig.NewOf(held.type, held.major, held.minor, held.options), CreateeepGoOn);
  ASSERT_TRUE(rig.LoadXml(ImpPlanted(held, c.heldUsers, "HELD", {0, 1})));
  rig.messages.answers = {1};  // import into the configuration held
  ASSERT_TRUE(rig.LoadXml(file));
  ASSERT_TRUE(rig.controller->LoadImported());

  std::unique_ptr<VZelXmlNode> out = ConvParsed(rig.SaveXml());
  std::vector<VZelXmlNode*> table, messages;
  ImpCollect(*ConvFind(*out, "configuration/UserList"), "USER", table);
  ImpCollect(*ConvFind(*out, "configuration"), "SMS", messages);
  int kept = 0;
  for (VZelXmlNode* sms : messages) {
    if (!ConvFind(*sms, "Text") || ConvFind(*sms, "Text")->GetText() != "HELD") continue;
    ++kept;
    std::vector<VZelXmlNode*> to;
    ImpCollect(*sms, "USER", to);
    std::vector<std::string> reached;
    for (VZelXmlNode* r : to) reached.push_back(ImpWho(*table.at(size_t(std::stoi(r->GetAttribute("id"))))));
    EXPECT_EQ(reached, c.reached.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reached})
        << sms->Parent()->GetPath();
  }
  EXPECT_GT(kept, 0);
  std::vector<std::string> named;
  for (const std::string& line : rig.NotCarried())
    if (line.rfind("RECIPIENT ", 0) == 0) named.push_back(line.substr(0, line.find(": ")));
  EXPECT_EQ(ConvSorted(named), ConvSorted(c.named));
}

const ImpNamesCase kImpNamesCases[] = {
    // The A4 has no "Å": the configuration holds "Asa Both"; a B5 file writes "Åsa Both".
    {"FoldedName", "A4D380", "B5v201",
     {{"Held Zero", "+420601111000"}, {"Asa Both", "+420601222000"}, {"Held Two", "+420601333000"}},
     {{"File Zero", "+420602111000"}, {"Asa Both", "+420601222000"}}, {"Asa Both", "\xC3\x85sa Both"},
     "Asa Both +420601222000", {"RECIPIENT Held Zero", "RECIPIENT Held Two"}},
    // Two users of one name dropped: each named with the phone, never one line for both.
    {"SharedName", "A4D380", "B5v201",
     {{"Jan Novak", "+420601111000"}, {"Jan Novak", "+420601222000"}, {"Both", "+420601333000"}},
     {{"File Zero", "+420602111000"}, {"Both", "+420601333000"}}, {},
     "Both +420601333000", {"RECIPIENT Jan Novak (+420601111000)", "RECIPIENT Jan Novak (+420601222000)"}},
    // Two users of one name and one phone dropped: each named by its place too.
    {"SharedNameAndPhone", "A4D380", "B5v201",
     {{"Jan Novak", "+420601111000"}, {"Jan Novak", "+420601111000"}, {"Both", "+420601333000"}},
     {{"File Zero", "+420602111000"}, {"Both", "+420601333000"}}, {},
     "Both +420601333000",
     {"RECIPIENT Jan Novak (+420601111000) [U0]", "RECIPIENT Jan Novak (+420601111000) [U1]"}},
    // The file lists its users out of id order: a kept action follows "Both" to the id the file gives it.
    {"FileOutOfIdOrder", "A4D380", "B5v201", {{"Held Zero", "+420601111000"}, kImpBoth, {"Held Two", "+420601333000"}},
     {{"File Zero", "+420602111000"}, {"File One", "+420602222000"}, kImpBoth}, {},
     kImpBoth.first + " " + kImpBoth.second, {"RECIPIENT Held Zero", "RECIPIENT Held Two"}, true},
};

// An older file replaces the user lists and events it converts into: the held members that the
// replacement drops are named with where they were; one it keeps is not named for it.
TEST(ImportIntoHeldOlder, TheMembersAnOlderFileReplacesAreNamed)
{
  const std::vector<ImpUser> heldUsers = {{"Held Zero", "+420601111000"}, kImpBoth, {"Held Two", "+420601333000"}};
  const std::string heldFile = ImpPlanted(ImpIdentity("A4D380"), heldUsers, "HELD", {0, 1, 2});
  const std::string older = R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap>
  <information><Device>A0-D3-02</Device><Version>1.0</Version></information>
  <configuration>
    <General><SendStateToT0>False</SendStateToT0></General>
    <Phones>
      <Phone name="Both"><Phone>+420601222000</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>True</SendEventsTo></Phone>
    </Phones>
  </configuration>
</EEPROMmap>
)";
  ConvRig rig;
  rig.window.language.texts["NotCarried_UsersNotify"] = "COPIES";
  rig.window.language.texts["NotCarried_UsersCanConfig"] = "MAYCONF";
  ASSERT_EQ(rig.NewOf(0xA4D380, 2, 0, ""), CreateeepGoOn);
  ASSERT_TRUE(rig.LoadXml(heldFile));
  rig.messages.answers = {1};  // import into the configuration held
  ASSERT_TRUE(rig.LoadXml(older));
  ASSERT_TRUE(rig.controller->LoadImported());
  std::map<std::string, std::string> lines;
  for (const std::string& line : rig.NotCarried())
    if (line.rfind("RECIPIENT ", 0) == 0) lines[line.substr(0, line.find(": "))] = line;
  for (const char* dropped : {"RECIPIENT Held Zero", "RECIPIENT Held Two"}) {
    EXPECT_NE(lines[dropped].find("COPIES"), std::string::npos) << lines[dropped];
    EXPECT_NE(lines[dropped].find("MAYCONF"), std::string::npos) << lines[dropped];
  }
  // "Both" is the file's user 0, who gets the copies and may configure.
  EXPECT_EQ(lines["RECIPIENT Both"].find("COPIES"), std::string::npos) << lines["RECIPIENT Both"];
  EXPECT_EQ(lines["RECIPIENT Both"].find("MAYCONF"), std::string::npos) << lines["RECIPIENT Both"];
  std::unique_ptr<VZelXmlNode> out = ConvParsed(rig.SaveXml());
  for (const char* list : {"configuration/UserLists/UsersNotify", "configuration/UserLists/UsersCanConfig"}) {
    std::vector<VZelXmlNode*> members;
    ImpCollect(*ConvFind(*out, list), "USER", members);
    ASSERT_EQ(members.size(), 1u) << list;
    EXPECT_EQ(members[0]->GetAttribute("id"), "0") << list;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportIntoHeldNames, ::testing::ValuesIn(kImpNamesCases),
                         [](const ::testing::TestParamInfo<ImpNamesCase>& info) { return std::string(info.param.label); });

} // namespace
} // namespace kxtest
