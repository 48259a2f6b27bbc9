// The analog-unit image, in append order. Generations 1 and 2: pointers{22 address words, 2
// reserved, 130 or 140, 37, check byte} reserved(13) used length, eeOptions, reserved(32, 28), the
// string groups, eeInits with the clock, eeTelNumbers. Generation 3: pointers{18 string groups, user
// records, caEvents, eeInits, eeOptions, the four user pools, 130, 37, check byte} reserved(7) used
// length, eeOptions, reserved(32, 28), the string groups with the user lists of the inputs among
// them, the user records, caEvents, eeInits, the message user lists, the pools.
#include "devices/adc-term/AnalogUnitBuild.h"

#include "analog/AnalogXml.h"
#include "controller/TReport.h"
#include "controller/VUniModule.h"
#include "devices/adc-term/TReport_19D382_01_10.h"
#include "devices/adc-term/TReport_19D382_02_00.h"
#include "foundation/XmlUtils.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "model/BindingForms.h"
#include "model/TextConstraints.h"
#include "model/TimeValues.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"
#include "model/VSettingWord.h"
#include "model/ValueConstraints.h"
#include "model/WordCodes.h"
#include "model/XmlNodeElement.h"
#include "protocol/KxMonitoringView.h"

#include <cstdio>

namespace {

// Gives the node to the module, which owns it from then on, and returns a reference for the
// groups, which take bare pointers through addSubSetting. The reference is taken before the move,
// since the unique_ptr is empty afterwards.
template <class T>
T& OwnUnitNode(VPluggedMemoryMap& module, std::unique_ptr<T> node)
{
  T& ref = *node;
  module.AddEepSetting(std::move(node));
  return ref;
}

// Two upper-case digits, as the event names need them: 10 gives "0A". The mask keeps a larger or
// negative number to two digits.
std::string UnitHex2(int n)
{
  char text[8];
  std::snprintf(text, sizeof text, "%02X", n & 0xFF);
  return text;
}


// The power and switch messages: their elements, which are also the caption keys of their user
// lists, and those lists' default captions.
struct TUnitMessage {
  const char* element;
  const char* caption;
};
// The position in this table counts. BuildAccounts adds it to kEventPowerUp for the event code,
// and BuildInits uses it as the place of the text in "eeInits", so another order would exchange
// messages in the image.
const TUnitMessage kMessages[] = {{"MsgOnPowerUp", "Zpráva o zapnutí napájení"},
                                  {"MsgOnPowerDown", "Zpráva o vypnutí napájení"},
                                  {"MsgOnSwitchOn", "Zpráva o zapnutí zařízení"},
                                  {"MsgOnSwitchOff", "Zpráva o vypnutí zařízení"}};

using older::InputPart;

// Generations 1 and 2 keep a third state text; generation 3 has no group for it.
const older::InputRowPlan kUnitInputRows{{{InputPart::Name, "Name"},
                                          {InputPart::StateL, "StateL"},
                                          {InputPart::StateH, "StateH"},
                                          {InputPart::StateX, "StateX"},
                                          {InputPart::MessLH, "TextOnTransitionLH"},
                                          {InputPart::MessHL, "TextOnTransitionHL"},
                                          {InputPart::Mention, "InStateMessage"},
                                          {InputPart::SendLH, "SendOnTransitionLH"},
                                          {InputPart::SendHL, "SendOnTransitionHL"},
                                          {InputPart::Negate, "Negate"}}};

// Byte levels (generations 1 and 3) name the two mention bits "InStateMessage" and
// "InStateMessageState"; word levels (generation 2) name them as the terminal does and map the
// scale's raw range.
const older::AnalogRowPlan kUnitByteAnalogRows{older::AnalogElements("InStateMessage", "InStateMessageState")};
const older::AnalogRowPlan kUnitWordAnalogRows{older::AnalogElements("ValueInState", "MentionInState"), false, true};

} // namespace

VAnalogUnitMap::VAnalogUnitMap(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory)
    : VThreeStateMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

VAnalogUnitMap::~VAnalogUnitMap() = default;

// Major 0 gives 0, for which MatchUnit builds nothing. Every major other than 0, 1 and 3 gives 2,
// so a build for major 4 gets the layout of generation 2 although ScoreOf does not count it as
// exact.
int VAnalogUnitMap::GenerationOf(uint8_t major)
{
  if (major == 0) return 0;
  return major == 1 || major == 3 ? major : 2;
}

int VAnalogUnitMap::ScoreOf(uint8_t major)
{
  // The oldest and the newest version served (1.07 and 3.00) are what a refusal names.
  if (major == 0) return kScoreKnownType - 1007;
  // Majors 1 to 3 are exact whatever the minor. Outside them the score carries the nearest served
  // version as major times 1000 plus minor: 1007 is subtracted for an older unit and 3000 added
  // for a newer one, so the sign tells which end was missed.
  return major <= 3 ? kScoreExact : kScoreKnownType + 3000;
}

// The score comes from the type and the major alone and stays 0 for a foreign type. The base
// class's Match runs in either case, after the settings have been built if a build was asked for,
// and its result is not used.
int VAnalogUnitMap::MatchUnit(uint32_t ownType, uint32_t typeCode, const std::string& options, uint8_t major,
                              uint8_t minor, bool build)
{
  int score = 0;
  if (typeCode == ownType) {
    score = ScoreOf(major);
    const int generation = GenerationOf(major);
    if (build && generation == 3) BuildSettingsV3();
    else if (build && generation != 0) BuildSettings(generation);
  }
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}

std::unique_ptr<TReport> VAnalogUnitMap::MakeReport(bool generation3)
{
  if (generation3) return std::make_unique<TReport_19D382_02_00>();
  return std::make_unique<TReport_19D382_01_10>();
}

TAnalogScales VAnalogUnitMap::ReadScales(TAnalogDescriptorFile file) { return ReadAnalogScales(file); }

void VAnalogUnitMap::BuildSettings(int generation) { BuildPhoneBook(generation == 2 ? 2 : 1); }

void VAnalogUnitMap::BuildSettingsV3() { BuildAccounts(); }

// Gen decides whether the text is length-prefixed, so this works only after StartUnit has set it.
VSettingVarByteArray& VAnalogUnitMap::String(VESGDakGroup& group, VZelXmlNode* parent, const char* element)
{
  return RowText(group, parent, element, Gen == 3);
}

// Makes one event with its user list and ties both to the image, the XML and the page names.
// Unit.Users must exist before the call, because the list is built on the global user table. Each
// call appends to the image, so the order of the calls is the order of the records and lists in
// it.
VUserList& VAnalogUnitMap::Event(VEepSettingGroup& events, VZelXmlNode* eventsXml, uint8_t code,
                                 const std::string& name, const char* captionKey, const char* captionDefault,
                                 int number)
{
  VSettingTop& root = *Owner.SettingsRoot();
  VUserList& list = root.Add(std::make_unique<VUserList>(&root, Unit.Users, "EEPROM", captionKey, captionDefault, number));
  VOneEvent& event = OwnUnitNode(*this, std::make_unique<VOneEvent>(code, &list, name));
  events.addSubSetting(&event);
  // The record holds a reserved run of 1 and the address word of the list. The list itself does
  // not lie in the record but goes to the image root at this point, between the groups added
  // before and after the call.
  event.addSubSetting(&OwnUnitNode(*this, std::make_unique<VESReserved>(1)));
  event.addSubSetting(list.GetEep()->GetAddrWord());
  Owner.GetImage().Root().addSubSetting(list.GetEep());
  VZelXmlNode* element = eventsXml->AddChild("Event id=\"" + std::to_string(code) + "\"");
  VZelXmlNode* users = element->AddChild("UserList");
  // The list gets only a bare pointer to this adapter, and XmlViews owns it. The adapter must
  // therefore stay in XmlViews as long as the list may use its element.
  XmlViews.push_back(std::make_unique<XmlNodeElement>(*users));
  list.SetXmlNode(XmlViews.back().get());
  EventLists[code] = &list;
  // Named by the list's window, which the event's row opens; so is what the event's element holds
  // besides the list.
  ShowRow(*users, [&list] { return list.GetCaption(); });
  // The caption is fetched when a line is shown, not now. The lambda refers to the list, which the
  // settings root owns, so it must not be called once the root has dropped the list.
  ShowRow(*element, [&list] { return list.GetCaption(); });
  return list;
}

// Generations 1 and 2: the phone book of eight numbers; generation 2 has word levels.
void VAnalogUnitMap::BuildPhoneBook(int generation)
{
  // The calls follow the image, since each step appends to it. OptionBytes has to run before the
  // row builders, because they bind their elements to the option bytes it makes.
  TUnitBuild b = StartUnit(generation);
  OptionBytes(b);
  BuildInputs(b);
  BuildOutputs(b);
  BuildAnalogs(b);
  BuildCounter(b);
  VESGDakGroup& inits = BuildInits(b);
  auto& clock = Owner.SettingsRoot()->Add(std::make_unique<VSVBA_TimeATCCLK>(nullptr, ClockTextOptions{true, false}));
  // Added after BuildInits has returned, which puts the clock behind the four messages in
  // "eeInits".
  inits.addSubSetting(clock.GetEep());

  TAnalogUnitSettings& u = Unit;
  VZelXmlNode* phones = b.configuration->AddChild("PhoneNumbers");
  phones->SetKeyAttribute("name");
  VESGDakGroup& numbers = StringGroup("eeTelNumbers");
  u.Phones.resize(kPhones);
  // The 23-D3-82's page and the others' caption their columns apart.
  static const older::PhoneColumns adc3{{"LabelADC3TelNumber", "Telefonní číslo"},
                                        {"LabelADC3TelAccept", "Příkazy"},
                                        {"LabelADC3TelSend", "Zasílat stav"},
                                        {}};
  static const older::PhoneColumns ostrel{{"LabelOstrelTelNumber", "Telefonní číslo"},
                                          {"LabelOstrelTelAccept", "Přijímat příkazy"},
                                          {"LabelOstrelTelSend", "Zasílat stav"},
                                          {}};
  const bool ostrelPage = Profile().Type == 0x23D382;
  PhoneRows({"User", 1, false, true, 1, ostrelPage ? &ostrel : &adc3}, numbers, nullptr, phones, u.Phones, u.Accept,
            u.Events);
  u.AlwaysInternational = &AlwaysInternational(b.general, false, u.Phones);
  // The closing bytes stand behind the address words, so this comes after the last string group
  // has been made.
  ClosePointers(generation == 2 ? 140 : 130, 37, 2);
  FinishUnit();
}

// Generation 3: length-prefixed texts, the global user table and a user list per event.
void VAnalogUnitMap::BuildAccounts()
{
  TUnitBuild b = StartUnit(3);
  // The map holds bare pointers, and PageName follows them. Entries of an earlier build must go
  // before Event fills it again.
  EventLists.clear();
  TAnalogUnitSettings& u = Unit;
  VSettingTop& root = *Owner.SettingsRoot();
  VEepSettingGroup& imageRoot = Owner.GetImage().Root();
  OptionBytes(b);
  // The user table comes before the row builders, because their events make user lists on it. Its
  // records join the image only further down, behind the string groups.
  u.Users = &root.Add(std::make_unique<VGlobalUserList>(&root));
  VZelXmlNode& usersXml = *b.configuration->AddChild("GlobalUserList");
  // A line of a load names the user by the number the file gives it.
  usersXml.SetKeyAttribute("globalID");
  XmlViews.push_back(std::make_unique<XmlNodeElement>(usersXml));
  u.Users->SetXmlNode(XmlViews.back().get());
  // Made early so that the row builders can add events to it. Its place in the image is set later,
  // by addSubSetting behind the user records, and not by the moment it is created.
  b.events = &OwnUnitNode(*this, std::make_unique<VESGDakGroup>("caEvents"));
  b.eventsXml = b.configuration->AddChild("Events");
  b.eventsXml->SetKeyAttribute("id");
  BuildInputs(b);
  BuildOutputs(b);
  BuildAnalogs(b);
  BuildCounter(b);
  Pointers->addSubSetting(u.Users->GetEep()->GetAddrWord());
  imageRoot.addSubSetting(u.Users->GetEep());
  Pointers->addSubSetting(b.events->GetAddressSetting());
  imageRoot.addSubSetting(b.events);

  BuildInits(b);
  // These events still go into "caEvents", although the group already hangs in the image root: a
  // group may grow after it has been placed. The captions have no %1, so the number 0 does not
  // show.
  for (int m = 0; m < 4; ++m)
    u.MessageUsers[size_t(m)] = &Event(*b.events, b.eventsXml, uint8_t(kEventPowerUp + m),
                                       "caEvent" + UnitHex2(kEventPowerUp + m), kMessages[m].element,
                                       kMessages[m].caption, 0);
  // In this generation the options' address word stands behind that of "eeInits", although the
  // option bytes themselves lie near the start of the image. Moving this line would shift the
  // address words after it.
  Pointers->addSubSetting(Options->GetAddressSetting());
  // This byte has to follow the last event record. An Event call after it would put its record
  // behind the closing byte.
  AppendFixed(*b.events, 0xFF);
  // The address words and the pools go out in the same order: names, phones, prefixes, codes. Both
  // orders belong to the layout.
  for (VGlobalUserXXX2Eep* pool :
       {u.Users->GetNamesEep(), u.Users->GetPhonesEep(), u.Users->GetPrefixesEep(), u.Users->GetCodesEep()}) {
    Pointers->addSubSetting(pool->GetAddrWord());
    imageRoot.addSubSetting(pool);
  }
  AppendFixed(*Pointers, 130);
  AppendFixed(*Pointers, 37);
  FinishUnit();
}

VAnalogUnitMap::TUnitBuild VAnalogUnitMap::StartUnit(int generation)
{
  TUnitBuild b{Profile(), generation};
  // The variant exists in generation 1 only; a profile marked as one is built as an ordinary unit
  // in the other generations.
  const bool variant = b.profile.Variant && generation == 1;
  XmlViews.clear();
  Gen = generation;
  // The old settings are pointers into an earlier build. The reset clears them before any builder
  // or Live method can meet them.
  Unit = TAnalogUnitSettings{};
  Unit.Generation = generation;
  Unit.Variant = variant;
  Unit.A3 = variant && b.profile.Type == 0xA3D380;
  // The pages number the rows from 1.
  Settings.FirstRowNumber = 1;
  const int outputs = variant ? b.profile.Outputs : 4;
  Counts = {kInputs, outputs, kAnalogs, kPhones, kCounters};
  // The outputs get their number before OptionBytes runs, because it makes one pulse-length byte
  // for each. The length of "eeOptions" depends on this line.
  Unit.Outputs.resize(size_t(outputs));
  b.configuration = &StartBuild(MakeReport(generation == 3), older::ReservedWords(false));
  // The reserved run makes up for the differing pointer tables. Generations 1 and 2 have 22
  // address words, 2 reserved and 3 closing bytes, 49 in all, and 49 + 13 = 62. Generation 3 has
  // 26 address words and 3 closing bytes, 55 in all, and 55 + 7 = 62. What follows starts at the
  // same place in both.
  BuildHeader(generation == 3 ? 7 : 13, kHeader);
  NextReserved(64);
  b.general = b.configuration->AddChild("General");
  return b;
}

void VAnalogUnitMap::FinishUnit()
{
  FinishBuild();
  // Taken from the setting that BuildInits made, so it is valid only once the whole unit is built.
  StationName = Unit.StationName;
}

// The option bytes of "eeOptions", then the two reserved runs of the root.
void VAnalogUnitMap::OptionBytes(const TUnitBuild& b)
{
  using analogxml::FindOrAddElement;
  TAnalogUnitSettings& u = Unit;
  const TAnalogUnitProfile& p = b.profile;
  const bool g3 = b.generation == 3;
  // Each NextOption call takes the next place in "eeOptions", so the order of the calls is the
  // layout. A byte that a profile does not use is still made and merely gets no element; leaving
  // it out would move every later byte.
  u.OptionsA = NextOption(0);
  // 0x81 is bits 0 and 7, the two that the loop below gives no element.
  u.OptionsA.Byte->MakeDependant<VSettingByteMask>(ByteBits{0x81, 0});
  const char* optionsA[] = {"SendNotAuthToT0", "SendStateToT0", "SendSwitchReport", "SendPowerReport", "PowerSaveMode",
                            "SuppresLeadingZeros"};
  // Bit n has the name at n - 1. A variant lacks "SendNotAuthToT0" (bit 1) and "PowerSaveMode"
  // (bit 5), and a profile without the full set keeps only "SendStateToT0" (bit 2).
  for (int bit = 1; bit <= 6; ++bit) {
    if (u.Variant && (bit == 1 || bit == 5)) continue;
    if (!p.AllOptionsA && bit != 2) continue;
    BitElement(u.OptionsA, bit, b.general, optionsA[bit - 1]);
  }
  u.OptionsB = NextOption(0);
  // The mask 0x75 of generation 3 is bits 0, 2, 4, 5 and 6. It leaves free bits 1, 3 and 7, which
  // carry the elements below; a new element on another bit needs that bit taken out of the mask.
  u.OptionsB.Byte->MakeDependant<VSettingByteMask>(ByteBits{g3 ? uint8_t(0x75) : p.OptionsBMask, 0});
  if (p.OptionsBAndValidity) {
    if (g3) {
      BitElement(u.OptionsB, 1, b.general, "EnablePowerSave");
      BitElement(u.OptionsB, 3, b.general, "OutsOffOnPowerSave");
    }
    BitElement(u.OptionsB, 7, b.general, "AuthenticationByPIN");
  }
  // The byte is made for every profile to hold its place. Only profiles with OptionsBAndValidity
  // tie it to an element.
  u.ValidityPeriod = NextOption(169, false).Byte;
  if (p.OptionsBAndValidity)
    u.ValidityPeriod->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(b.general, "ValidityPeriod"),
                                                          older::ValidityText, older::ValidityFromText);
  u.Accept = NextOption(0);
  u.Events = NextOption(0);
  // The bytes are grouped by property, not by input: all of DinMention, then all of DinLH, DinHL
  // and DinNegate.
  for (auto* pair : {&u.DinMention, &u.DinLH, &u.DinHL, &u.DinNegate})
    for (older::OptionByte& byte : *pair) byte = NextOption(0);
  for (older::OptionByte* byte : {&u.DoutMention, &u.DoutNegate, &u.CntMention, &u.AinMentionState, &u.AinMentionValue,
                                  &u.AinML, &u.AinLM, &u.AinHM, &u.AinMH})
    *byte = NextOption(0);
  // Four runs of eight: low-middle levels, middle-high levels, their hystereses.
  VSettingTop& root = *Owner.SettingsRoot();
  const bool words = b.generation == 2;
  // The run is the outer loop, so the values of one input do not lie together. With eight inputs
  // the value of input i in a run is number 8 * run + i: the middle-high level of the third input
  // is 8 + 2 = 10, counted from 0. Exchanging the loops would give each level another input's
  // place.
  for (int run = 0; run < 4; ++run) {
    for (TAnalogUnitAnalog& a : u.Analogs) {
      if (words) {
        VSettingWord& w = root.Add(std::make_unique<VSettingWord>());
        // The settings root owns the word, and the options group gets only its image part. A byte
        // level comes from NextOption instead, as the other option bytes do.
        Options->addSubSetting(w.GetEep());
        (run == 0 ? a.WordLevelLM : run == 1 ? a.WordLevelMH : run == 2 ? a.WordHystLM : a.WordHystMH) = &w;
      } else {
        VSettingByte* level = NextOption(0, false).Byte;
        (run == 0 ? a.ByteLevelLM : run == 1 ? a.ByteLevelMH : run == 2 ? a.ByteHystLM : a.ByteHystMH) = level;
      }
    }
  }
  // This byte lies behind the levels and hystereses, apart from the other analog bits, and must be
  // made here.
  u.AinNegate = NextOption(0);
  for (TAnalogUnitOutput& out : u.Outputs) out.PulseLength = NextOption(0, false).Byte;
  VEepSettingGroup& imageRoot = Owner.GetImage().Root();
  imageRoot.addSubSetting(&OwnUnitNode(*this, std::make_unique<VESReserved>(32)));
  imageRoot.addSubSetting(&OwnUnitNode(*this, std::make_unique<VESReserved>(28)));
}

// Generation 3 gives each transition its user list and drops the X texts.
void VAnalogUnitMap::BuildInputs(const TUnitBuild& b)
{
  TAnalogUnitSettings& u = Unit;
  const bool g3 = b.generation == 3;
  VZelXmlNode* inputs = b.configuration->AddChild("DigitalInputs");
  inputs->SetKeyAttribute("name");
  VESGDakGroup& dinNames = StringGroup("eeDinNames");
  // The groups are made in image order, H before L, whereas InputRows takes L before H. The two
  // orders are independent, and neither may be adjusted to the other.
  VESGDakGroup& dinStatesH = StringGroup("eeDinStatesH");
  VESGDakGroup& dinStatesL = StringGroup("eeDinStatesL");
  // Generation 3 has no such group and passes null in its place, although the row plan names
  // "StateX" for all generations.
  VESGDakGroup* dinStatesX = g3 ? nullptr : &StringGroup("eeDinStatesX");
  VESGDakGroup& dinMsgsLH = StringGroup("eeDinMsgsLH");
  VESGDakGroup& dinMsgsHL = StringGroup("eeDinMsgsHL");
  older::InputRowPlan plan = kUnitInputRows;
  plan.lengthPrefixed = g3;
  InputRows(plan, {&dinNames, &dinStatesL, &dinStatesH, &dinMsgsLH, &dinMsgsHL, dinStatesX}, inputs, u.Inputs,
            {u.DinMention, u.DinLH, u.DinHL, u.DinNegate});
  // The user lists come after all string groups of the inputs and before those of the outputs,
  // which is their place in the image.
  if (g3)
    for (int i = 0; i < kInputs; ++i) InputEvents(b, i);
}

// The codes run in pairs, even for L->H and odd for H->L. Input index 5 has codes 10 and 11, named
// "caEventLH0A" and "caEventHL0B". The analog events start at 64, so these codes stay clear of
// them for up to 32 inputs.
void VAnalogUnitMap::InputEvents(const TUnitBuild& b, int i)
{
  older::InputRow& in = Unit.Inputs[size_t(i)];
  in.UsersLH = &Event(*b.events, b.eventsXml, uint8_t(2 * i), "caEventLH" + UnitHex2(2 * i), "HintDigInLHevent",
                      "Uživatelé pro přechod L->H digitálního vstupu %1", i);
  in.UsersHL = &Event(*b.events, b.eventsXml, uint8_t(2 * i + 1), "caEventHL" + UnitHex2(2 * i + 1),
                      "HintDigInHLevent", "Uživatelé pro přechod H->L digitálního vstupu %1", i);
}

void VAnalogUnitMap::BuildOutputs(const TUnitBuild& b)
{
  TAnalogUnitSettings& u = Unit;
  const bool g3 = b.generation == 3;
  VZelXmlNode* outputs = b.configuration->AddChild("DigitalOutputs");
  outputs->SetKeyAttribute("name");
  VESGDakGroup& doutNames = StringGroup("eeDoutNames");
  VESGDakGroup& doutStatesH = StringGroup("eeDoutStatesH");
  VESGDakGroup& doutStatesL = StringGroup("eeDoutStatesL");
  VESGDakGroup& doutImps = StringGroup("eeDoutImps");
  // The output group's rows; generation 3 gives every output its pulse length, the others output 1 only.
  older::OutputRowPlan plan = older::kOutputGroupRows;
  plan.lengthPrefixed = g3;
  // This counts the rows that show a pulse length, not the bytes stored. OptionBytes makes a byte
  // for each output, so outputs beyond the count keep theirs in the image without an element.
  plan.pulseLengthRows = g3 || b.profile.EveryPulseLength ? int(u.Outputs.size()) : 1;
  OutputRows(plan, {&doutNames, &doutStatesL, &doutStatesH, &doutImps}, outputs, u.Outputs, u.DoutMention,
             u.DoutNegate);
}

// Generation 2 has word levels and names its two mention bits apart; generation 3 gives each
// transition its user list.
void VAnalogUnitMap::BuildAnalogs(const TUnitBuild& b)
{
  TAnalogUnitSettings& u = Unit;
  // The scales are read and handed to the inputs before AnalogRows runs, because an element of a
  // level takes over its scale when it is made. A later change of Scale would not reach it.
  u.Scales = ReadScales(AnalogDescriptorFileFor(b.profile.Type, b.generation));
  // Both sizes bound the loop, since a descriptor may have another number of lines than the unit
  // has inputs. An input without a line keeps the default scale, 0 to 100 over raw 0 to 255.
  for (size_t i = 0; i < u.Analogs.size() && i < u.Scales.Inputs.size(); ++i) u.Analogs[i].Scale = u.Scales.Inputs[i];
  older::AnalogRowPlan plan = b.generation == 2 ? kUnitWordAnalogRows : kUnitByteAnalogRows;
  plan.lengthPrefixed = b.generation == 3;
  // Presents a single option byte as a span of one. The span refers to the byte itself, so it has
  // to be given members of Unit and not temporaries.
  const auto one = [](const older::OptionByte& byte) { return std::span<const older::OptionByte>(&byte, 1); };
  // The list follows the parameters of AnalogRows, LM before ML and MH before HM. In the image
  // OptionBytes puts ML before LM and HM before MH, so the names and not the positions tell which
  // byte is which.
  AnalogRows(plan, *b.configuration, u.Analogs,
             {one(u.AinMentionState), one(u.AinMentionValue), one(u.AinNegate), one(u.AinLM), one(u.AinML),
              one(u.AinMH), one(u.AinHM)});
  if (b.generation == 3)
    for (int i = 0; i < kAnalogs; ++i) AnalogEvents(b, i);
}

void VAnalogUnitMap::AnalogEvents(const TUnitBuild& b, int i)
{
  TAnalogUnitAnalog& a = Unit.Analogs[size_t(i)];
  // Each input has four codes from 64 on, in the order LM, MH, HM, ML. Input index 2 starts at 72,
  // so its lists are "caEvent48" to "caEvent4B". The order of the four calls is also the order of
  // the lists in the image.
  const int c = 64 + 4 * i;
  a.UsersLM = &Event(*b.events, b.eventsXml, uint8_t(c), "caEvent" + UnitHex2(c), "HintAnaInLM",
                     "Uživatelé pro přechod L->M analogového vstupu %1", i);
  a.UsersMH = &Event(*b.events, b.eventsXml, uint8_t(c + 1), "caEvent" + UnitHex2(c + 1), "HintAnaInMH",
                     "Uživatelé pro přechod M->H analogového vstupu %1", i);
  a.UsersHM = &Event(*b.events, b.eventsXml, uint8_t(c + 2), "caEvent" + UnitHex2(c + 2), "HintAnaInHM",
                     "Uživatelé pro přechod H->M analogového vstupu %1", i);
  a.UsersML = &Event(*b.events, b.eventsXml, uint8_t(c + 3), "caEvent" + UnitHex2(c + 3), "HintAnaInML",
                     "Uživatelé pro přechod M->L analogového vstupu %1", i);
}

void VAnalogUnitMap::BuildCounter(const TUnitBuild& b)
{
  VZelXmlNode* counters = b.configuration->AddChild("Counters");
  counters->SetKeyAttribute("name");
  VESGDakGroup& cntNames = StringGroup("eeCntNames");
  VZelXmlNode* counter = counters->AddChild("Counter name=\"1\"");
  Unit.CounterName = &String(cntNames, counter, "Name");
  // The single counter uses bit 0 of its own option byte, which OptionBytes must have made before.
  BitElement(Unit.CntMention, 0, counter, "InStateMessage");
}

// "eeInits" up to the four messages; generations 1 and 2 add the clock, 3 the messages' user lists.
VESGDakGroup& VAnalogUnitMap::BuildInits(const TUnitBuild& b)
{
  TAnalogUnitSettings& u = Unit;
  VESGDakGroup& inits = StringGroup("eeInits");
  VZelXmlNode* initsXml = b.general->AddChild("InitStrings");
  u.StationName = &String(inits, initsXml, "StationName");
  u.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kStationNameCharacters, {}, true});
  u.PIN = &String(inits, initsXml, "PIN");
  u.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  u.SCA = &String(inits, initsXml, "SCA");
  u.SCA->MakeDependant<VSVBA_ConstraintSubChar>('\0');
  analogxml::CodeAsSmsCentre(*u.SCA);
  // A fixed zero stands between the service centre and the messages. It has no element, but the
  // places of the texts after it depend on it.
  AppendFixed(inits, 0);
  const bool elements = b.profile.MessageElements;
  for (size_t m = 0; m < u.Messages.size(); ++m) {
    // A profile without message elements still gets the four texts, with no parent and no name.
    // They keep their places in the image, and the file does not carry them.
    VSettingVarByteArray& text =
        String(inits, elements ? initsXml : nullptr, elements ? kMessages[m].element : nullptr);
    text.MakeDependant<VSVBA_ConstraintSubChar>('\0');
    u.Messages[m] = &text;
  }
  // The 23-D3-82's page and the others' label the station apart; the messages' rows are the supply
  // and the switching, their columns the message on and off.
  static const older::PageField kAdc3Fields[] = {
      {"StationName", {"LabelADC3StationName", "Název stanice:"}},
      {"PIN", {"LabelADC3PIN", "PIN:"}},
      {"SCA", {"LabelADC3SCA", "Servisní centrum:"}}};
  static const older::PageField kOstrelFields[] = {
      {"StationName", {"LabelOstrelStationName", "Název stanice:"}},
      {"PIN", {"LabelOstrelPIN", "PIN:"}},
      {"SCA", {"LabelOstrelSCA", "Servisní centrum:"}}};
  static const older::PageField kMessageFields[] = {
      {"MsgOnPowerUp", {"LabelADC3MsgOn", "Obnovení napájení, zapnutí"}, {"CheckPowerReport", "Změně napájení"}},
      {"MsgOnPowerDown", {"LabelADC3MsgOff", "Výpadek napájení, vypnutí"}, {"CheckPowerReport", "Změně napájení"}},
      {"MsgOnSwitchOn", {"LabelADC3MsgOn", "Obnovení napájení, zapnutí"}, {"CheckSwitchReport", "Zapnutí/vypnutí"}},
      {"MsgOnSwitchOff", {"LabelADC3MsgOff", "Výpadek napájení, vypnutí"}, {"CheckSwitchReport", "Zapnutí/vypnutí"}}};
  const bool ostrelPage = Profile().Type == 0x23D382;
  ShowPageFields(*initsXml, {"SheetGeneral", "Obecné"}, ostrelPage ? std::span(kOstrelFields) : std::span(kAdc3Fields));
  if (!ostrelPage) ShowPageFields(*initsXml, {"SheetMsg", "SMS"}, kMessageFields);
  return inits;
}

// Fills the texts only for an input that has been built: a bad index or a missing Name gives false
// and leaves out as it was. The test for a negative index must precede the cast to size_t, which
// would turn it into a huge index.
bool VAnalogUnitMap::LiveInput(int index, KxDigInputTexts& out) const
{
  if (index < 0 || index >= InputCount() || !Unit.Inputs[size_t(index)].Name) return false;
  const TAnalogUnitInput& in = Unit.Inputs[size_t(index)];
  out = {"", older::LiveText(in.Name), older::LiveText(in.StateL), older::LiveText(in.StateH)};
  return true;
}

bool VAnalogUnitMap::LiveOutput(int index, KxDigOutputTexts& out) const
{
  // The bound is the vector itself, because the number of outputs varies with the profile. After
  // Teardown it is empty, so every index is refused.
  if (index < 0 || size_t(index) >= Unit.Outputs.size() || !Unit.Outputs[size_t(index)].Name) return false;
  const TAnalogUnitOutput& o = Unit.Outputs[size_t(index)];
  out = {older::LiveText(o.Name), older::LiveText(o.StateL), older::LiveText(o.StateH), older::LiveText(o.Pulse)};
  return true;
}

bool VAnalogUnitMap::LiveAnalogInput(int index, KxAnalogTexts& out) const
{
  if (index < 0 || index >= AnalogCount() || !Unit.Analogs[size_t(index)].Name) return false;
  out = {"", older::LiveText(Unit.Analogs[size_t(index)].Name)};
  return true;
}

std::string VAnalogUnitMap::PageName(const std::string& element, int name) const
{
  // The number in an event's name is its code, the key under which Event filed the list. A code
  // without a list falls through to the base class's naming.
  if (element == "Event")
    if (const auto it = EventLists.find(name); it != EventLists.end()) return it->second->GetCaption();
  return VThreeStateMap::PageName(element, name);
}

// The order matters. EventLists and Unit hold bare pointers to settings, so they are emptied
// before the base class takes down its part. XmlViews goes last, because the user lists were given
// bare pointers to its adapters.
void VAnalogUnitMap::Teardown()
{
  EventLists.clear();
  Unit = TAnalogUnitSettings{};
  // With the counts at zero the Live methods that test against them refuse every index until the
  // next build.
  Counts = {};
  Gen = 0;
  VThreeStateMap::Teardown();
  XmlViews.clear();
}
