#include "devices/a-series/Conversions.h"

#include "foundation/XmlUtils.h"
#include "model/VSetting.h"
#include "model/WordCodes.h"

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
int DigitalMeaning(TFamily f, const TDigitalPlace& in)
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
    const TDigitalPlace place = DigitalPlace(from, {element, NameNumber(in)}, to);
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

TFamily FamilyOf(uint32_t typeCode, int major)
{
  switch (typeCode & 0xFFFFFF) {
  case 0xA4D380:
  case 0xA4D381: return TFamily::A4;
  case 0xA8D380:
  case 0xA8D381: return TFamily::A8;
  case 0xA0D302: return major == 2 || major == 3 ? TFamily::KX6 : TFamily::Other;
  case 0xB51280: return major == 1 ? TFamily::B5 : TFamily::Other;
  case 0xB512F0: return major == 1 || major == 2 ? TFamily::B5 : major == 3 ? TFamily::B5v3 : TFamily::Other;
  default: return TFamily::Other;
  }
}

int AnalogPlace(TFamily from, int name, TFamily to)
{
  const int meaning = AnalogMeaning(from, name);
  if (meaning < 0) return -1;
  for (int n = 0; n <= 75; ++n)
    if (AnalogMeaning(to, n) == meaning) return n;
  return -1;
}

TDigitalPlace DigitalPlace(TFamily from, const TDigitalPlace& input, TFamily to)
{
  const int meaning = DigitalMeaning(from, {Upper(input.element), input.name});
  if (meaning < 0) return {};
  for (const char* element : {"DigitalInput", "SpecialInput"})
    for (int n = 1; n <= 22; ++n)
      if (DigitalMeaning(to, {Upper(element), n}) == meaning) return {element, n};
  return {};
}

TRenames Convert(VZelXmlNode& old, const VZelXmlNode& target, TFamily from, TFamily to, const TTargetInputs& inputs)
{
  TRenames renames;
  VZelXmlNode* oldCfg = old.FindChild("configuration");
  const VZelXmlNode* newCfg = target.FindChild("configuration");
  if (!oldCfg || !newCfg) return renames;
  // Paths in the reports name the inputs by their key, as a load's do.
  for (const char* name : {"DigitalInputs", "DigitalOutputs", "AnalogInputs", "AnalogOutputs"})
    if (VZelXmlNode* list = oldCfg->FindChild(name)) list->SetKeyAttribute("name");
  if (VZelXmlNode* events = oldCfg->FindChild("NumberedEvents")) events->SetKeyAttribute("id");
  ConvertAnalogInputs(*oldCfg, *newCfg, from, to, inputs, renames);
  ConvertDigitalInputs(*oldCfg, *newCfg, from, to, renames);
  ConvertAlivePeriods(*oldCfg, from, to);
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
