#include "devices/a-series/Conversions.h"

#include "foundation/XmlUtils.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VSetting.h"
#include "model/ValueCodings.h"
#include "model/WordCodes.h"

#include <algorithm>
#include <memory>
#include <string>

namespace conversion {

namespace {

// Meanings, the same in every family.
constexpr int kSupply = 1000, kBattery = 1001, kCapacity = 1002;
constexpr int kBase1 = 1;  // AIn1 of the A4 and A8, A1 of the B5; AIn2 is 2
constexpr int kA4Expansion = 100;   // + the A4-D3-81's input 3..12
constexpr int kB5Board = 200;       // + 0..3: the B5's add-on board
constexpr int kB5Expansion = 300;   // + 0..11: the B5's expansion
constexpr int kPowerWatch = 100, kBoxPower = 101, kBatteryInput = 102, kCommState = 300;
constexpr int kB5v3Expansion = 200;  // + 1..9: X201..X209

int AnalogMeaning(TFamily f, int name)
{
  switch (f) {
  case TFamily::A4:
    if (name == 1 || name == 2) return name;
    if (name >= 3 && name <= 12) return kA4Expansion + name;
    return name == 13 ? kSupply : -1;
  case TFamily::A8:
    if (name == 1 || name == 2) return name;
    return name == 9 ? kSupply : -1;
  case TFamily::B5:
  case TFamily::B5v3:
    if (name == 0) return kSupply;
    if (name == 1) return f == TFamily::B5 ? kBattery : kCapacity;
    if (name == 2) return f == TFamily::B5 ? kCapacity : kBattery;
    if (name == 3) return kBase1;
    if (name >= 32 && name <= 35) return kB5Board + name - 32;
    if (name >= 64 && name <= 75) return kB5Expansion + name - 64;
    return -1;
  default: return -1;
  }
}

// Digital inputs: the ordinary ones by their number, the special ones by what they watch.
int DigitalMeaning(TFamily f, const TPlace& in)
{
  const bool ordinary = in.element == "DIGITALINPUT";
  const int n = in.name;
  switch (f) {
  case TFamily::A4:
  case TFamily::A8:
  case TFamily::KX6:
    if (ordinary) return n >= 1 && n <= 8 ? n : -1;
    return n == 9 ? kPowerWatch : n == 10 ? kBoxPower : n == 11 ? kBatteryInput : -1;
  case TFamily::B5:
    if (ordinary) return n >= 1 && n <= 11 ? n : -1;
    return n == 12 ? kPowerWatch : -1;
  case TFamily::B5v3:
    if (!ordinary) return n == 22 ? kCommState : -1;
    if (n >= 1 && n <= 11) return n;
    if (n == 12) return kPowerWatch;
    return n >= 13 && n <= 21 ? kB5v3Expansion + n - 12 : -1;
  default: return -1;
  }
}

std::string Upper(std::string s)
{
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

int NameNumber(const VZelXmlNode& node)
{
  const std::string text = node.GetAttribute("name", "");
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(text);
}

void NotCarried(const std::string& path) { ReportLoadProblem(TLoadProblem::lpElement, path, {}); }

const VZelXmlNode* TargetInput(const VZelXmlNode* inputs, const std::string& element, int name)
{
  if (!inputs) return nullptr;
  const std::string n = std::to_string(name);
  const VZelXmlNode* found = inputs->FindChildByAttribute("name", std::u16string(n.begin(), n.end()));
  return found && found->GetUpperName() == Upper(element) ? found : nullptr;
}

std::string KindText(const VZelXmlNode& input)
{
  const VZelXmlNode* jumpers = const_cast<VZelXmlNode&>(input).FindPath("TypeAndLin/Jumpers", false);
  return jumpers ? jumpers->GetText() : std::string();
}

// The inputs whose kinds are those of an expansion board (another scale for the same kind number).
bool OnExpansionBoard(TFamily f, int name)
{
  return (f == TFamily::A4 && name >= 3 && name <= 12) || (f == TFamily::B5v3 && name >= 32);
}

bool ShareKinds(TFamily a, TFamily b)
{
  const auto aSeries = [](TFamily f) { return f == TFamily::A4 || f == TFamily::A8; };
  return a == b || (aSeries(a) && aSeries(b));
}

void RemoveChild(VZelXmlNode& parent, const VZelXmlNode* child)
{
  for (int k = 0; k < parent.GetChildCount(); ++k)
    if (parent.GetChild(k) == child) return parent.DeleteChild(k);
}

// What goes with an input's kind: a table, levels, state names and decimal places mean something
// only for it.
constexpr const char* kKindBound[] = {"TypeAndLin", "StatesEvents", "ValueFormat/PointOfs"};

// The names of an input's states, in order.
std::vector<std::string> StateNames(const VZelXmlNode& input)
{
  std::vector<std::string> names;
  if (const VZelXmlNode* states = const_cast<VZelXmlNode&>(input).FindPath("StatesEvents", false))
    for (int c = 0; c < states->GetChildCount(); ++c)
      if (states->GetChild(c)->GetUpperName() == "STATE") names.push_back(states->GetChild(c)->GetAttribute("Name"));
  return names;
}

std::string ChildText(const VZelXmlNode& node, const char* name)
{
  const VZelXmlNode* child = node.FindChild(name);
  return child ? child->GetText() : std::string();
}

// The target gives the input its own name and state names in the language in use: those the file
// gave are told, with the reason.
void TellLanguageTexts(const VZelXmlNode& in, const VZelXmlNode& there)
{
  const std::string path = in.GetPath();
  if (ChildText(in, "Name") != ChildText(there, "Name")) NotCarried(path + "/Name|FollowsLanguage");
  const std::vector<std::string> given = StateNames(in), own = StateNames(there);
  for (size_t k = 0; k < std::min(given.size(), own.size()); ++k)
    if (given[k] != own[k]) return NotCarried(path + "/StatesEvents|FollowsLanguage");
}

void ConvertAnalogInputs(VZelXmlNode& oldCfg, const VZelXmlNode& newCfg, TFamily from, TFamily to,
                         const TTargetInputs& target, TRenames& renames)
{
  VZelXmlNode* inputs = oldCfg.FindChild("AnalogInputs");
  if (!inputs) return;
  const VZelXmlNode* targets = newCfg.FindChild("AnalogInputs");
  for (int c = 0; c < inputs->GetChildCount();) {
    VZelXmlNode& in = *inputs->GetChild(c);
    if (in.GetUpperName() != "ANALOGINPUT") {
      ++c;
      continue;
    }
    const std::string path = in.GetPath();
    const int name = NameNumber(in);
    const int place = AnalogPlace(from, name, to);
    const VZelXmlNode* there = place >= 0 ? TargetInput(targets, "AnalogInput", place) : nullptr;
    if (!there || (target.fitted && !target.fitted(place))) {
      NotCarried(path);
      inputs->DeleteChild(c);
      continue;
    }
    if (target.languageTexts && target.languageTexts(place)) TellLanguageTexts(in, *there);
    // Within a family too: the A8-D3-80's AIn1 and AIn2 are logic inputs, the -81's are not.
    const bool sameKind = !KindText(in).empty() && KindText(in) == KindText(*there) &&
                          OnExpansionBoard(from, name) == OnExpansionBoard(to, place);
    const bool kindFree = ShareKinds(from, to) && target.kindFree && target.kindFree(place);
    if (!sameKind && !kindFree)
      for (const char* bound : kKindBound)
        if (VZelXmlNode* part = in.FindPath(bound, false)) {
          NotCarried(path + "/" + bound);
          RemoveChild(*part->Parent(), part);
        }
    in.SetAttribute("name", std::to_string(place), true);
    renames.push_back({in.GetPath(), path});
    ++c;
  }
  // A target without analog inputs has nothing to merge them into.
  if (!targets && inputs->GetChildCount() == 0) RemoveChild(oldCfg, inputs);
}

void ConvertDigitalInputs(VZelXmlNode& oldCfg, const VZelXmlNode& newCfg, TFamily from, TFamily to,
                          TRenames& renames)
{
  VZelXmlNode* inputs = oldCfg.FindChild("DigitalInputs");
  if (!inputs) return;
  const VZelXmlNode* targets = newCfg.FindChild("DigitalInputs");
  for (int c = 0; c < inputs->GetChildCount();) {
    VZelXmlNode& in = *inputs->GetChild(c);
    const std::string element = in.GetUpperName();
    if (element != "DIGITALINPUT" && element != "SPECIALINPUT") {
      ++c;
      continue;
    }
    const std::string path = in.GetPath();
    const TPlace place = DigitalPlace(from, {element, NameNumber(in)}, to);
    if (place.name < 0 || !TargetInput(targets, place.element, place.name)) {
      NotCarried(path);
      inputs->DeleteChild(c);
      continue;
    }
    in.SetName(place.element);
    in.SetAttribute("name", std::to_string(place.name), true);
    renames.push_back({in.GetPath(), path});
    ++c;
  }
}

// The place of an item of the same meaning in the family `to`: inputs by their meaning, outputs and
// the further rights by their number; name -1 when it has none.
TPlace PlaceIn(TFamily from, const TPlace& item, TFamily to, const TTargetInputs& inputs)
{
  if (item.element == "DigitalInput" || item.element == "SpecialInput") return DigitalPlace(from, item, to);
  if (item.element != "AnalogInput") return item;
  const int name = AnalogPlace(from, item.name, to);
  if (name < 0 || (inputs.fitted && !inputs.fitted(name))) return {};
  return {item.element, name};
}

std::string ItemPath(const TPlace& item)
{
  const std::string keyed = item.element + "[name=" + std::to_string(item.name) + "]";
  if (item.element == "DigitalInput" || item.element == "SpecialInput") return "configuration/DigitalInputs/" + keyed;
  if (item.element == "AnalogInput") return "configuration/AnalogInputs/" + keyed;
  if (item.element == "DigitalOutput") return "configuration/DigitalOutputs/" + keyed;
  if (item.element == "AnalogOutput") return "configuration/AnalogOutputs/" + keyed;
  return item.element;
}

using TUserRights = std::array<std::vector<uint8_t>, kRightsGroups>;

// A user's call-pulse output as the table reads it; -1 for a value the load refuses.
int CallPulseOf(const VZelXmlNode& user)
{
  int value = 255;
  return VMostGlobalUserList::PulseFromXml(user.GetAttribute("prozvoneni", "$FF"), value) ? value : -1;
}

// The user's rights as the file gives them, in the source's layout; a byte the file lacks is full.
// The elements read are taken out.
TUserRights TakeRights(VZelXmlNode& user, const TRightsLayout& layout)
{
  TUserRights rights;
  std::array<bool, kRightsGroups> taken{};
  for (int g = 0; g < kRightsGroups; ++g) rights[size_t(g)].assign(layout[size_t(g)].size(), 255);
  for (int c = 0; c < user.GetChildCount();) {
    VZelXmlNode& r = *user.GetChild(c);
    const int64_t group = WholeDecimalDef(r.GetAttribute("group", "-1"), -1);
    // A group the table does not know, a row given again and one that does not read stay, for the load
    // to tell; the first row of a group applies.
    const bool known = r.GetUpperName() == "RIGHTS" && group >= 0 && group < kRightsGroups;
    std::vector<uint8_t> row = known ? rights[size_t(group)] : std::vector<uint8_t>{};
    if (!known || taken[size_t(group)] || ReadRightsText(r.GetText(), row) == TRightsRead::Unreadable) {
      ++c;
      continue;
    }
    rights[size_t(group)] = std::move(row);
    taken[size_t(group)] = true;
    user.DeleteChild(c);
  }
  return rights;
}

// Each user's right goes with its input; a place of the target no right reaches keeps full rights.
void ConvertRights(VZelXmlNode& user, const TUserForm& from, const TUserForm& to, const TTargetInputs& inputs)
{
  const TUserRights given = TakeRights(user, from.rights);
  TUserRights rights;
  for (int g = 0; g < kRightsGroups; ++g) {
    const std::vector<TPlace>& places = to.rights[size_t(g)];
    rights[size_t(g)].assign(places.size(), 255);
    for (size_t k = 0; k < given[size_t(g)].size(); ++k) {
      const TPlace& item = from.rights[size_t(g)][k];
      if (item.element.empty()) continue;  // a byte of no input
      const TPlace place = PlaceIn(from.family, item, to.family, inputs);
      const auto there = place.element.empty() ? places.end() : std::find(places.begin(), places.end(), place);
      if (there != places.end()) rights[size_t(g)][size_t(there - places.begin())] = given[size_t(g)][k];
      else if (given[size_t(g)][k] != 255) NotCarried(user.GetPath() + "|" + ItemPath(item));
    }
    if (places.empty()) continue;
    VZelXmlNode* r = user.AddChild("rights");
    r->SetAttribute("group", std::to_string(g), true);
    r->SetText(RightsText(rights[size_t(g)]));
  }
}

// The output a call from the user pulses stays where the target's table keeps one, whichever
// table the file came from: files of a table without one hold it too (earlier imports kept it).
void ConvertCallPulse(VZelXmlNode& user, const TUserForm& to)
{
  const int pulse = CallPulseOf(user);
  if (pulse < 0 || pulse == 255) return;  // none, or one the load refuses and tells
  if (VMostGlobalUserList::HasCallPulse(uint8_t(to.userVariant))) return;
  NotCarried(user.GetPath() + "|CallPulse");
  user.SetAttribute("prozvoneni", "$FF", true);
}

// Every value of a user the target's table cannot hold is told.
void ConvertUsers(VZelXmlNode& oldCfg, const TUserForm& from, const TUserForm& to, const TTargetInputs& inputs)
{
  VZelXmlNode* users = oldCfg.FindChild("UserList");
  if (!users) return;
  users->SetKeyAttribute("id");
  for (int u = 0; u < users->GetChildCount(); ++u) {
    VZelXmlNode& user = *users->GetChild(u);
    if (user.GetUpperName() != "USER") continue;
    ConvertRights(user, from, to, inputs);
    ConvertCallPulse(user, to);
  }
}

// The repeated actions' periods: version 2 of the B5 writes them as "h:m:s", version 3 as days and
// hours; the device word is the same.
void ConvertAlivePeriods(VZelXmlNode& oldCfg, TFamily from, TFamily to)
{
  const bool toDaysHours = from == TFamily::B5 && to == TFamily::B5v3;
  if (!toDaysHours && !(from == TFamily::B5v3 && to == TFamily::B5)) return;
  for (const char* name : {"General/AlivePeriod0", "General/AlivePeriod1"}) {
    VZelXmlNode* period = oldCfg.FindPath(name, false);
    if (!period) continue;
    bool error = false;
    const std::string text = period->GetText();
    const uint16_t code = toDaysHours ? LogTimeFromXmlText(text, error, 0) : LogTimeDHFromXmlText(text, error, 0);
    if (error) continue;
    const std::string converted = toDaysHours ? LogTimeDHToXmlText(code) : LogTimeToXmlText(code);
    bool back = false;
    // A period the target's form cannot hold stays as written, and the load tells it.
    const uint16_t again =
        toDaysHours ? LogTimeDHFromXmlText(converted, back, 0) : LogTimeFromXmlText(converted, back, 0);
    if (!back && again == code) period->SetText(converted);
  }
}

} // namespace

int AnalogPlace(TFamily from, int name, TFamily to)
{
  const int meaning = AnalogMeaning(from, name);
  if (meaning < 0) return -1;
  for (int n = 0; n <= 75; ++n)
    if (AnalogMeaning(to, n) == meaning) return n;
  return -1;
}

TPlace DigitalPlace(TFamily from, const TPlace& input, TFamily to)
{
  const int meaning = DigitalMeaning(from, {Upper(input.element), input.name});
  if (meaning < 0) return {};
  for (const char* element : {"DigitalInput", "SpecialInput"})
    for (int n = 1; n <= 22; ++n)
      if (DigitalMeaning(to, {Upper(element), n}) == meaning) return {element, n};
  return {};
}

void AddRights(TRightsLayout& layout, int group, const char* element, int first, int last)
{
  for (int n = first; n <= last; ++n) layout[size_t(group)].push_back({element, n});
}

TRightsLayout FormatRights(TRightsLayout items, int userVariant)
{
  for (const char* further : {"ExtraCanConf", "ExtraReadHist", "ExtraStatus"}) items[4].push_back({further, 0});
  for (int g = 0; g < kRightsGroups; ++g)
    items[size_t(g)].resize(size_t(VMostGlobalUserList::GroupSize(uint8_t(userVariant), g)));
  return items;
}

TRenames Convert(VZelXmlNode& old, const VZelXmlNode& target, const TUserForm& from, const TUserForm& to,
                 const TTargetInputs& inputs)
{
  TRenames renames;
  VZelXmlNode* oldCfg = old.FindChild("configuration");
  const VZelXmlNode* newCfg = target.FindChild("configuration");
  if (!oldCfg || !newCfg) return renames;
  // Paths in the reports name the inputs by their key, as a load's do.
  for (const char* name : {"DigitalInputs", "DigitalOutputs", "AnalogInputs", "AnalogOutputs"})
    if (VZelXmlNode* list = oldCfg->FindChild(name)) list->SetKeyAttribute("name");
  if (VZelXmlNode* events = oldCfg->FindChild("NumberedEvents")) events->SetKeyAttribute("id");
  ConvertAnalogInputs(*oldCfg, *newCfg, from.family, to.family, inputs, renames);
  ConvertDigitalInputs(*oldCfg, *newCfg, from.family, to.family, renames);
  ConvertUsers(*oldCfg, from, to, inputs);
  ConvertAlivePeriods(*oldCfg, from.family, to.family);
  return renames;
}

std::string SourcePath(const TRenames& renames, const std::string& path)
{
  for (const TRename& r : renames) {
    const std::string& now = r.now;
    if (path.compare(0, now.size(), now) == 0 && (path.size() == now.size() || path[now.size()] == '/'))
      return r.before + path.substr(now.size());
  }
  return path;
}

} // namespace conversion
