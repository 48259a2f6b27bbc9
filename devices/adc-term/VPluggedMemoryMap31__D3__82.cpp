// The terminal image, in append order: pointers{7 or 8 address words, 17 05/25/E6, check byte}
// reserved(45 in major 1, else 43) used length, eeOptions(64 reserved, 15 option bytes), the output
// string groups, eeInits, eeTelNumbers, eeSendEvents (one byte per event code, not in major 1).
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"

#include "analog/AnalogXml.h"
#include "controller/VUniModule.h"
#include "devices/adc-term/TReport_31D382_01_10.h"
#include "devices/adc-term/TReport_31D382_02_00.h"
#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"

namespace {

// The version packs the major into the high byte and the minor into the low one, so 0x0107 is
// major 1, minor 7. Score takes it apart again in that way.
struct KxtermVersion {
  uint32_t type;
  uint16_t version;
  const char* model;
};

// ModelName returns the name of the first row with the wanted type, so all rows of one type must
// carry the same name. Rows() and Score walk the same table, so a row added here changes both the
// device table and the matching.
constexpr KxtermVersion kKxtermVersions[] = {
    {VPluggedMemoryMap31__D3__82::Type31, 0x0107, "KXTERM Simple"},
    {VPluggedMemoryMap31__D3__82::Type31, 0x0200, "KXTERM Simple"},
    {VPluggedMemoryMap31__D3__82::Type31, 0x0300, "KXTERM Simple"},
    {VPluggedMemoryMap31__D3__82::Type32, 0x0200, "KXTERM QIL"},
    {VPluggedMemoryMap31__D3__82::Type33, 0x0300, "KXTERM WUJ"},
};

// The code doubles as the index into the table that EventTable fills without a bounds check, so it
// must stay below kEventCodes (0x85).
struct KxtermEventText {
  uint8_t code;
  const char* text;
  uint8_t visibility;
};

constexpr KxtermEventText kKxtermEvents31[] = {
    {0x20, "Control box door opened", 1},
    {0x21, "Control box door closed", 1},
    {0x22, "System emergency block occured!", 3},
    {0x23, "End of system emergency block", 1},
    {0x24, "System has been blocked permamently within last 12 hours", 2},
    {0x25, "End of long blocking", 1},
    {0x26, "No block occured within last 24 hours", 2},
    {0x27, "End of long \"no block\" state", 1},
    {0x28, "Point on signalization lamp for long period!", 3},
    {0x29, "End of long period of point on signalization lamp", 1},
    {0x2A, "Invalid symbol lighting on signaling lamp!", 3},
    {0x2B, "End of invalid symbol on signaling lamp", 1},
    {0x2C, "Trolley wire on power", 1},
    {0x2D, "Failure of trolley wire power", 1},
    {0x2E, "Heating system failure!", 3},
    {0x2F, "Heating system OK", 1},
    {0x30, "CPR overcurrent protection of drive coils active!", 3},
    {0x31, "Reset of CPR overcurrent protection", 1},
    {0x32, "Non-critical system error", 1},
    {0x33, "No error in system", 1},
    {0x34, "History memory exhausted from 80%", 2},
    {0x35, "History memory OK", 1},
};

// Every type reports the power and the credit alike.
constexpr KxtermEventText kKxtermEventsCommon[] = {
    {0x80, "Main power OK", 1},
    {0x81, "Main power failure", 2},
    {0x82, "Device switched on", 1},
    {0x83, "Device shutting down", 1},
    {0x84, "Low credit on SIM card has been detected!", 2},
};

// Takes the low byte only, high digit first: 0x20 gives "20". The shift binds tighter than the &,
// so no brackets are needed.
std::string KxtermHex2(int value) { return std::string{HexDigitChar(value >> 4 & 15), HexDigitChar(value & 15)}; }

// The GPRS mode bit as the text of its combo item (key "GprsEnable" of the main window, item 0 or
// 1); "True", "False" and the items of the other languages read as well.
class VSettingBit2KxtermModeText : public VSettingBitDependant {
public:
  // The node may be null; loading and saving then do nothing and still report success.
  VSettingBit2KxtermModeText(VSettingBit& bit, VZelXmlNode* node) : VSettingBitDependant(bit), Node(node) {}
  bool GetValue() override { return static_cast<VSettingBit&>(*Parent()).GetValue(); }
  // Changes through this dependant are refused. A value read from the file goes straight to the
  // parent bit with LoadValue instead.
  bool SetValue(bool) override { return false; }
  bool LoadFromXml() override
  {
    if (!Node) return true;
    const std::string text = Node->GetText();
    // -1 stands for a text not recognised. The current language's items and the two fixed words
    // are tried first, and the lookup through the other languages runs only when they fail.
    int mode = -1;
    if (text == ItemText(true) || text == "True") mode = 1;
    else if (text == ItemText(false) || text == "False") mode = 0;
    else mode = modelsvc::ItemOfAnyLanguage("FormMain", "GprsEnable", VZelXmlNode::UnescapeText(Node->GetRawText()), 2);
    // An unknown text leaves the bit as it was and is reported with the node's path. The method
    // still returns true, so the caller learns of the bad value only through that report.
    if (mode >= 0) static_cast<VSettingBit&>(*Parent()).LoadValue(mode == 1);
    else ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
    return true;
  }
  bool SaveToXml() override
  {
    if (Node) Node->SetText(ItemText(GetValue()));
    return true;
  }

private:
  static std::string ItemText(bool value)
  {
    return modelsvc::SuffixedTextEx("FormMain", "GprsEnable", value ? "True" : "False", value ? 1 : 0);
  }
  VZelXmlNode* Node;
};


} // namespace

VPluggedMemoryMap31__D3__82::VPluggedMemoryMap31__D3__82(VUniModule& owner, int enabled, int brandVariant,
                                                         OlderFrameFactory frameFactory)
    : VOlderLayoutMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMap31__D3__82::Rows()
{
  // Filled once, on the first call, and kept for the life of the program, so the returned
  // reference stays valid.
  static const std::vector<DeviceTypeRow> rows = [] {
    std::vector<DeviceTypeRow> out;
    for (const KxtermVersion& v : kKxtermVersions) out.push_back({v.type, v.version});
    return out;
  }();
  return rows;
}

std::string VPluggedMemoryMap31__D3__82::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  // Options and version play no part in the name. The flag is written on both paths, so the caller
  // need not preset it.
  for (const KxtermVersion& v : kKxtermVersions)
    if (v.type == typeCode) {
      known = true;
      return v.model;
    }
  known = false;
  return {};
}

std::string VPluggedMemoryMap31__D3__82::BuiltModelName() const
{
  bool known = false;
  // ModelName is not const in the interface, but this override writes nothing except its out
  // parameter, hence the cast. With nothing built BuiltType is 0 and the name of Type31 is given.
  return const_cast<VPluggedMemoryMap31__D3__82*>(this)->ModelName(BuiltType ? BuiltType : Type31, {}, 0, known);
}

// An unlisted type scores 0 and a listed major scores exact. Otherwise the nearest lower listed
// version counts as a bonus, and only without one does the nearest higher version count as a
// deduction. Type33 at major 5 gets kScoreKnownType + 3000, Type32 at major 1 gets kScoreKnownType
// - 2000. The minor is not looked at.
int VPluggedMemoryMap31__D3__82::Score(uint32_t typeCode, uint8_t major, uint8_t)
{
  int lower = -1, higher = -1;
  bool listed = false;
  for (const KxtermVersion& v : kKxtermVersions) {
    if (v.type != typeCode) continue;
    listed = true;
    // The minor is at most 255, so a factor of 1000 lets the major decide first: 0x0107 weighs
    // 1007 and 0x0200 weighs 2000.
    const int m = v.version >> 8, weight = m * 1000 + (v.version & 0xFF);
    if (m == major) return kScoreExact;
    if (m < major && weight > lower) lower = weight;
    if (m > major && (higher < 0 || weight < higher)) higher = weight;
  }
  if (!listed) return 0;
  return lower >= 0 ? kScoreKnownType + lower : kScoreKnownType - higher;
}

int VPluggedMemoryMap31__D3__82::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  const int score = Score(typeCode, major, minor);
  // An older major than any listed builds as well: devices in the field may rely on it.
  if (build && score > 0) Build(typeCode, major);
  // The base runs after the build, and whatever it returns is dropped: the caller gets the score
  // worked out above.
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}

const char* VPluggedMemoryMap31__D3__82::VisibilityName(uint8_t visibility)
{
  static const char* const names[] = {"none", "information", "warning", "error"};
  return visibility < 4 ? names[visibility] : "none";
}

std::vector<TTerminalEvent> VPluggedMemoryMap31__D3__82::EventTable(uint32_t typeCode)
{
  // Each entry gets its code first, so codes without a text below keep visibility 0 and are still
  // present. The index therefore equals the code throughout, and the image needs that for its one
  // byte per code.
  std::vector<TTerminalEvent> events(kEventCodes);
  for (int i = 0; i < kEventCodes; ++i) events[size_t(i)].code = uint8_t(i);
  if (typeCode == Type31) {
    for (const KxtermEventText& e : kKxtermEvents31) events[e.code] = {e.code, e.text, e.visibility, {}};
  } else {
    // The derived models name their own events by code; even codes are errors, odd ones their end.
    const int last = typeCode == Type33 ? 0x2F : 0x2D;
    // Type33 gets sixteen events (0x20 to 0x2F), the other derived types fourteen (0x20 to 0x2D).
    // Code 0x20 becomes "Evt20" with class 3, 0x21 becomes "Evt21" with class 1.
    for (int code = 0x20; code <= last; ++code)
      events[size_t(code)] = {uint8_t(code), "Evt" + KxtermHex2(code), uint8_t(code % 2 ? 1 : 3), {}};
  }
  // Written after either branch, since the codes from 0x80 on are the same for all types.
  for (const KxtermEventText& e : kKxtermEventsCommon) events[e.code] = {e.code, e.text, e.visibility, {}};
  return events;
}

std::vector<int> VPluggedMemoryMap31__D3__82::ShownEvents() const
{
  std::vector<int> shown;
  for (size_t i = 0; i < Events.size(); ++i)
    if (Events[i].visibility != 0) shown.push_back(int(i));
  return shown;
}

// Type31 has 27 shown events, 22 of its own and 5 common ones. At position 24 the rows 0 to 2 hold
// the codes 0x82, 0x83 and 0x84, and the other five stay -1. Rows before the start, from a
// negative position, stay -1 too.
std::array<int, VPluggedMemoryMap31__D3__82::kEventRows> VPluggedMemoryMap31__D3__82::EventsInRows(int position) const
{
  std::array<int, kEventRows> rows;
  rows.fill(-1);
  const std::vector<int> shown = ShownEvents();
  for (int r = 0; r < kEventRows; ++r)
    if (position + r >= 0 && size_t(position + r) < shown.size()) rows[size_t(r)] = shown[size_t(position + r)];
  return rows;
}

// Each part is appended to the image when its call is made, so the order of the calls here is the
// layout. Moving one shifts the addresses of what follows.
void VPluggedMemoryMap31__D3__82::Build(uint32_t typeCode, int major)
{
  using analogxml::FindOrAddElement;
  // Set before anything else, because HasGprs, HasEventsTo and HasSendEvents read these two and
  // steer the rest of the build.
  BuiltType = typeCode;
  BuiltMajor = major;
  TOlderSettings& s = Settings;
  s.FirstRowNumber = 1;
  std::unique_ptr<TReport> report;
  // Major 1 has its own report whatever the type; only for the other majors does the type choose.
  if (major == 1) report = std::make_unique<TReport_31D382_01_10>();
  else if (typeCode == Type32) report = std::make_unique<TReport_32D382_02_00>(uint8_t(major));
  else report = std::make_unique<TReport_31D382_02_00>(uint8_t(major));
  VZelXmlNode& configuration = StartBuild(std::move(report), older::ReservedWords(false));
  VSettingTop& root = *Owner.SettingsRoot();

  // The header is 64 bytes whether or not the event table has its word.
  BuildHeader(major == 1 ? 45 : 43, 64);
  // These are the reserved bytes that open eeOptions, apart from the header, which has the same
  // length. The header comes to 64 either way: 7 words, 3 closing bytes, 45 reserved and 2 for the
  // length, or 8 words, 3, 43 and 2.
  NextReserved(64);

  VZelXmlNode* general = configuration.AddChild("General");
  s.OptionsA = NextOption(0);
  if (HasGprs())
    s.OptionsA.Bit(0)->MakeDependant<VSettingBit2KxtermModeText>(FindOrAddElement(general, "GprsEnable"));
  BitElement(s.OptionsA, 2, general, "SendStateToT0");
  BitElement(s.OptionsA, 7, general, "DataCallsEnable");
  // The mask holds the bits that have no element of their own. Bits 2 and 7 are in use, which
  // leaves 0x7B; with GPRS bit 0 is used as well, which leaves 0x7A. A bit that gets an element
  // must leave the mask. Options B below uses bit 7 alone, hence 0x7F.
  s.OptionsA.Byte->MakeDependant<VSettingByteMask>(ByteBits{uint8_t(HasGprs() ? 0x7A : 0x7B), 0});
  s.OptionsB = NextOption(0);
  BitElement(s.OptionsB, 7, general, "AuthenticationByPIN");
  s.OptionsB.Byte->MakeDependant<VSettingByteMask>(ByteBits{0x7F, 0});
  s.ValidityPeriod = NextOption(169, false).Byte;
  s.ValidityPeriod->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(general, "ValidityPeriod"),
                                                        older::ValidityText, older::ValidityFromText);
  s.Accept = NextOption(0);
  s.Events = NextOption(0);
  s.DoutMention = NextOption(0);
  s.DoutNegate = NextOption(0);
  // The pulse lengths close the option bytes, one per output, so they are taken here although the
  // output rows are made further down.
  for (older::OutputRow& out : s.Outputs) out.PulseLength = NextOption(0, false).Byte;

  VZelXmlNode* outputs = configuration.AddChild("DigitalOutputs");
  outputs->SetKeyAttribute("name");
  // The groups are created in image order, the H states before the L states, while OutputRows
  // takes L before H. Swapping either pair would exchange the two texts of an output.
  VESGDakGroup& names = StringGroup("eeDoutNames");
  VESGDakGroup& statesH = StringGroup("eeDoutStatesH");
  VESGDakGroup& statesL = StringGroup("eeDoutStatesL");
  VESGDakGroup& pulses = StringGroup("eeDoutImps");
  OutputRows(older::kOutputGroupRows, {&names, &statesL, &statesH, &pulses}, outputs, s.Outputs, s.DoutMention,
             s.DoutNegate);

  VZelXmlNode* inits = general->AddChild("InitStrings");
  VESGDakGroup& initGroup = StringGroup("eeInits");
  s.StationName = &Text(initGroup, inits, "StationName");
  s.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kStationNameCharacters, {}, true});
  s.PIN = &Text(initGroup, inits, "PIN");
  s.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  Language = &Text(initGroup, inits, "KXLanguage");
  // The APN comes last in its group, so the three texts before it keep their places in the majors
  // without GPRS. There GprsApn stays null.
  if (HasGprs()) {
    GprsApn = &Text(initGroup, inits, "GprsApn");
    PlainText(*GprsApn);
  }
  static const older::PageField kDeviceFields[] = {{"KXLanguage", {"LabelKXLanguage", "Jazyk zařízení:"}},
                                                   {"GprsApn", {"LabelGprsApn", "APN pro GPRS:"}}};
  ShowPageFields(*inits, {"SheetGeneral", "Obecné"}, kDeviceFields);

  VZelXmlNode* phones = configuration.AddChild("PhoneNumbers");
  phones->SetKeyAttribute("name");
  VESGDakGroup& numbers = StringGroup("eeTelNumbers");
  static const older::PhoneColumns columns{
      {"LabelTelPhone", "Telefonní číslo"}, {"LabelTelAccept", "Přijímat příkazy"}, {"LabelTelSend", "Události"}, {}};
  // Only major 1 lets a phone row choose events as a whole. In the other majors the phones are
  // chosen per event code, in SendEvents below.
  PhoneRows({"User", 1, false, HasEventsTo(), 1, &columns}, numbers, nullptr, phones);
  AlwaysInternational(general, false);

  if (HasSendEvents()) {
    VZelXmlNode* list = configuration.AddChild("SendEvents");
    list->SetKeyAttribute("code");
    VESGDakGroup& group = StringGroup("eeSendEvents");
    Events = EventTable(typeCode);
    for (TTerminalEvent& e : Events) {
      // Every code gets a row, shown or not, so that the file covers the whole byte table. Code
      // 0x20 of Type31 is written with code "20" and visible "information".
      VZelXmlNode* row = list->AddChild("SendEvent code=\"" + KxtermHex2(e.code) + "\" visible=\"" +
                                        VisibilityName(e.visibility) + "\"");
      // Named as the Events page shows the row: its code and its text.
      ShowRow(*row, [code = KxtermHex2(e.code), text = e.text] {
        return FormatArgs(VUniModule::Text("LoadProblemSendEvent", "Událost %1: %2"),
                          {code, VEepSetting::TranslateText("SendEvent" + code, text, "SendEvents")});
      });
      // The settings root owns the byte; the event keeps plain pointers to it, which is why
      // Teardown clears Events.
      e.sendTo.Byte = &root.Add(std::make_unique<VSettingByte>());
      e.sendTo.Bits = &e.sendTo.Byte->MakeDependant<VSettingBitByte>();
      // Added in code order, so the byte of an event lies at its code's offset within the group.
      group.addSubSetting(e.sendTo.Byte->GetEep());
      for (int n = 0; n < 8; ++n) BitElement(e.sendTo, n, row, ("T" + std::to_string(n + 1)).c_str());
    }
  }

  // The second byte tells the layouts apart: 05 for major 1, 25 for major 2 and E6 for any other
  // major.
  ClosePointers(0x17, major == 1 ? 0x05 : major == 2 ? 0x25 : 0xE6);
  FinishBuild();
}

void VPluggedMemoryMap31__D3__82::Teardown()
{
  // The events and the two text pointers refer to settings of the build, so they are dropped
  // before the base takes the build down. The type and major are reset only afterwards, so the
  // Has... questions still answer for the old build until then.
  Events.clear();
  Language = nullptr;
  GprsApn = nullptr;
  VOlderLayoutMap::Teardown();
  BuiltType = 0;
  BuiltMajor = 0;
}
