// The analog-unit image, in append order. Generations 1 and 2: pointers{22 address words, 2
// reserved, 130 or 140, 37, check byte} reserved(13) used length, eeOptions, reserved(32, 28), the
// string groups, eeInits with the clock, eeTelNumbers. Generation 3: pointers{18 string groups, user
// records, caEvents, eeInits, eeOptions, the four user pools, 130, 37, check byte} reserved(7) used
// length, eeOptions, reserved(32, 28), the string groups with the user lists of the inputs among
// them, the user records, caEvents, eeInits, the message user lists, the pools.
#include "devices/adc-term/AnalogUnitBuild.h"

#include "analog/AinPoolTables.h"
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

// A level or hysteresis as its edit shows it, in the input's unit, so the file reads like the page.
class VAnalogUnitLevelByteXml : public VSettingByteDependant {
public:
  VAnalogUnitLevelByteXml(VSettingByte& byte, IXmlElement* node, ByteIntervalScale scale)
      : VSettingByteDependant(byte), Node(node), Scale(std::move(scale))
  {
  }
  uint8_t GetValue() override { return static_cast<VSettingByte&>(*Parent()).GetValue(); }
  bool SetValue(uint8_t) override { return false; }
  bool LoadFromXml() override
  {
    if (!Node) return true;
    bool error = false;
    const uint8_t value = ShrinkedTextToByte(Scale, Node->GetText(), error);
    if (error) ReportLoadProblem(TLoadProblem::lpValue, Node->Path(), Node->GetText());
    else static_cast<VSettingByte&>(*Parent()).LoadValue(value);
    return true;
  }
  bool SaveToXml() override
  {
    if (Node) Node->SetText(ShrinkedByteToText(Scale, GetValue()));
    return true;
  }

private:
  IXmlElement* Node;
  ByteIntervalScale Scale;
};

class VAnalogUnitLevelWordXml : public VSettingWordDependant {
public:
  VAnalogUnitLevelWordXml(VSettingWord& word, IXmlElement* node, WordIntervalScale scale)
      : VSettingWordDependant(word), Node(node), Scale(std::move(scale))
  {
  }
  uint16_t GetValue() override { return Word().GetValue(); }
  bool SetValue(uint16_t) override { return false; }
  bool LoadFromXml() override
  {
    if (!Node) return true;
    bool error = false;
    const uint16_t value = IntervalTextToWord(Scale, Node->GetText(), error);
    if (error) ReportLoadProblem(TLoadProblem::lpValue, Node->Path(), Node->GetText());
    else Word().SetValue(value);
    return true;
  }
  bool SaveToXml() override
  {
    if (Node) Node->SetText(IntervalWordToText(Scale, GetValue()));
    return true;
  }

private:
  VSettingWord& Word() const { return static_cast<VSettingWord&>(*Parent()); }
  IXmlElement* Node;
  WordIntervalScale Scale;
};

template <class T>
T& OwnUnitNode(VPluggedMemoryMap& module, std::unique_ptr<T> node)
{
  T& ref = *node;
  module.AddEepSetting(std::move(node));
  return ref;
}

std::string UnitHex2(int n)
{
  char text[8];
  std::snprintf(text, sizeof text, "%02X", n & 0xFF);
  return text;
}

} // namespace

VAnalogUnitMap::VAnalogUnitMap(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory)
    : VOlderLayoutMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

VAnalogUnitMap::~VAnalogUnitMap() = default;

int VAnalogUnitMap::GenerationOf(uint8_t major)
{
  if (major == 0) return 0;
  return major == 1 || major == 3 ? major : 2;
}

int VAnalogUnitMap::ScoreOf(uint8_t major)
{
  if (major == 0) return 998000;
  return major <= 3 ? kScoreExact : 1002000;
}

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

void VAnalogUnitMap::BuildSettings(int generation) { Build(generation == 2 ? 2 : 1); }

void VAnalogUnitMap::BuildSettingsV3() { Build(3); }

VSettingVarByteArray& VAnalogUnitMap::String(VESGDakGroup& group, VZelXmlNode* parent, const char* element)
{
  VSettingTop& root = *Owner.SettingsRoot();
  VSettingVarByteArray& text = Gen == 3 ? static_cast<VSettingVarByteArray&>(root.Add(std::make_unique<VSVBA_PelString>()))
                                        : root.Add(std::make_unique<VSVBA_DakString>());
  group.addSubSetting(text.GetEep());
  if (element) text.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(parent, element));
  return text;
}

VUserList& VAnalogUnitMap::Event(VEepSettingGroup& events, VZelXmlNode* eventsXml, uint8_t code,
                                 const std::string& name, const char* captionKey, const char* captionDefault,
                                 int number)
{
  VSettingTop& root = *Owner.SettingsRoot();
  VUserList& list = root.Add(std::make_unique<VUserList>(&root, Unit.Users, "EEPROM", captionKey, captionDefault, number));
  VOneEvent& event = OwnUnitNode(*this, std::make_unique<VOneEvent>(code, &list, name));
  events.addSubSetting(&event);
  event.addSubSetting(&OwnUnitNode(*this, std::make_unique<VESReserved>(1)));
  event.addSubSetting(list.GetEep()->GetAddrWord());
  Owner.GetImage().Root().addSubSetting(list.GetEep());
  VZelXmlNode* element = eventsXml->AddChild("Event id=\"" + std::to_string(code) + "\"");
  VZelXmlNode* users = element->AddChild("UserList");
  XmlViews.push_back(std::make_unique<XmlNodeElement>(*users));
  list.SetXmlNode(XmlViews.back().get());
  return list;
}

void VAnalogUnitMap::Build(int generation)
{
  using analogxml::FindOrAddElement;
  const TAnalogUnitProfile p = Profile();
  const bool g3 = generation == 3;
  const bool words = generation == 2;
  const bool variant = p.Variant && generation == 1;
  XmlViews.clear();
  Gen = generation;
  Unit = TAnalogUnitSettings{};
  TAnalogUnitSettings& u = Unit;
  u.Generation = generation;
  u.Variant = variant;
  u.A3 = variant && p.Type == 0xA3D380;
  const int outputs = variant ? p.Outputs : 4;
  Counts = {kInputs, outputs, kAnalogs, kPhones, kCounters};
  u.Outputs.resize(size_t(outputs));

  VZelXmlNode& configuration = StartBuild(MakeReport(g3), older::ReservedWords(false));
  VSettingTop& root = *Owner.SettingsRoot();
  VEepSettingGroup& imageRoot = Owner.GetImage().Root();
  BuildHeader(g3 ? 7 : 13, kHeader);
  NextReserved(64);

  VZelXmlNode* general = configuration.AddChild("General");
  u.OptionsA = NextOption(0);
  u.OptionsA.Byte->MakeDependant<VSettingByteMask>(ByteBits{0x81, 0});
  const char* optionsA[] = {"SendNotAuthToT0", "SendStateToT0", "SendSwitchReport", "SendPowerReport", "PowerSaveMode",
                            "SuppresLeadingZeros"};
  for (int bit = 1; bit <= 6; ++bit) {
    if (variant && (bit == 1 || bit == 5)) continue;
    if (!p.AllOptionsA && bit != 2) continue;
    BitElement(u.OptionsA, bit, general, optionsA[bit - 1]);
  }
  u.OptionsB = NextOption(0);
  u.OptionsB.Byte->MakeDependant<VSettingByteMask>(ByteBits{g3 ? uint8_t(0x75) : p.OptionsBMask, 0});
  if (p.OptionsBAndValidity) {
    if (g3) {
      BitElement(u.OptionsB, 1, general, "EnablePowerSave");
      BitElement(u.OptionsB, 3, general, "OutsOffOnPowerSave");
    }
    BitElement(u.OptionsB, 7, general, "AuthenticationByPIN");
  }
  u.ValidityPeriod = NextOption(169, false).Byte;
  if (p.OptionsBAndValidity)
    u.ValidityPeriod->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(general, "ValidityPeriod"),
                                                          older::ValidityText, older::ValidityFromText);
  u.Accept = NextOption(0);
  u.Events = NextOption(0);
  for (auto* pair : {&u.DinMention, &u.DinLH, &u.DinHL, &u.DinNegate})
    for (older::OptionByte& byte : *pair) byte = NextOption(0);
  u.DoutMention = NextOption(0);
  u.DoutNegate = NextOption(0);
  u.CntMention = NextOption(0);
  u.AinMentionState = NextOption(0);
  u.AinMentionValue = NextOption(0);
  u.AinML = NextOption(0);
  u.AinLM = NextOption(0);
  u.AinHM = NextOption(0);
  u.AinMH = NextOption(0);
  // Four runs of eight: low-middle levels, middle-high levels, their hystereses.
  for (int run = 0; run < 4; ++run) {
    for (int i = 0; i < kAnalogs; ++i) {
      TAnalogUnitAnalog& a = u.Analogs[size_t(i)];
      if (words) {
        VSettingWord& w = root.Add(std::make_unique<VSettingWord>());
        Options->addSubSetting(w.GetEep());
        (run == 0 ? a.WordLevelLM : run == 1 ? a.WordLevelMH : run == 2 ? a.WordHystLM : a.WordHystMH) = &w;
      } else {
        VSettingByte* b = NextOption(0, false).Byte;
        (run == 0 ? a.ByteLevelLM : run == 1 ? a.ByteLevelMH : run == 2 ? a.ByteHystLM : a.ByteHystMH) = b;
      }
    }
  }
  u.AinNegate = NextOption(0);
  for (TAnalogUnitOutput& out : u.Outputs) out.PulseLength = NextOption(0, false).Byte;
  imageRoot.addSubSetting(&OwnUnitNode(*this, std::make_unique<VESReserved>(32)));
  imageRoot.addSubSetting(&OwnUnitNode(*this, std::make_unique<VESReserved>(28)));

  VESGDakGroup* events = nullptr;
  VZelXmlNode* eventsXml = nullptr;
  if (g3) {
    u.Users = &root.Add(std::make_unique<VGlobalUserList>(&root));
    XmlViews.push_back(std::make_unique<XmlNodeElement>(*configuration.AddChild("GlobalUserList")));
    u.Users->SetXmlNode(XmlViews.back().get());
    events = &OwnUnitNode(*this, std::make_unique<VESGDakGroup>("caEvents"));
    eventsXml = configuration.AddChild("Events");
    eventsXml->SetKeyAttribute("id");
  }

  // Digital inputs.
  VZelXmlNode* inputs = configuration.AddChild("DigitalInputs");
  inputs->SetKeyAttribute("name");
  VESGDakGroup& dinNames = StringGroup("eeDinNames");
  VESGDakGroup& dinStatesH = StringGroup("eeDinStatesH");
  VESGDakGroup& dinStatesL = StringGroup("eeDinStatesL");
  VESGDakGroup* dinStatesX = g3 ? nullptr : &StringGroup("eeDinStatesX");
  VESGDakGroup& dinMsgsLH = StringGroup("eeDinMsgsLH");
  VESGDakGroup& dinMsgsHL = StringGroup("eeDinMsgsHL");
  for (int i = 0; i < kInputs; ++i) {
    VZelXmlNode* row = inputs->AddChild("DigitalInput name=\"" + std::to_string(i + 1) + "\"");
    TAnalogUnitInput& in = u.Inputs[size_t(i)];
    in.Name = &String(dinNames, row, "Name");
    in.StateL = &String(dinStatesL, row, "StateL");
    in.StateH = &String(dinStatesH, row, "StateH");
    if (dinStatesX) in.StateX = &String(*dinStatesX, row, "StateX");
    in.MessLH = &String(dinMsgsLH, row, "TextOnTransitionLH");
    in.MessHL = &String(dinMsgsHL, row, "TextOnTransitionHL");
    in.Name->MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
    const size_t byte = size_t(i / 8);
    const int bit = i % 8;
    BitElement(u.DinMention[byte], bit, row, "InStateMessage");
    BitElement(u.DinLH[byte], bit, row, "SendOnTransitionLH");
    BitElement(u.DinHL[byte], bit, row, "SendOnTransitionHL");
    BitElement(u.DinNegate[byte], bit, row, "Negate");
    if (g3) {
      in.UsersLH = &Event(*events, eventsXml, uint8_t(2 * i), "caEventLH" + UnitHex2(2 * i), "HintDigInLHevent",
                          "Uživatelé pro přechod L->H digitálního vstupu %1", i);
      in.UsersHL = &Event(*events, eventsXml, uint8_t(2 * i + 1), "caEventHL" + UnitHex2(2 * i + 1),
                          "HintDigInHLevent", "Uživatelé pro přechod H->L digitálního vstupu %1", i);
    }
  }

  // Digital outputs.
  VZelXmlNode* outputsXml = configuration.AddChild("DigitalOutputs");
  outputsXml->SetKeyAttribute("name");
  VESGDakGroup& doutNames = StringGroup("eeDoutNames");
  VESGDakGroup& doutStatesH = StringGroup("eeDoutStatesH");
  VESGDakGroup& doutStatesL = StringGroup("eeDoutStatesL");
  VESGDakGroup& doutImps = StringGroup("eeDoutImps");
  std::vector<VSettingVarByteArray*> outputNames;
  for (int i = 0; i < outputs; ++i) {
    VZelXmlNode* row = outputsXml->AddChild("DigitalOutput name=\"" + std::to_string(i + 1) + "\"");
    TAnalogUnitOutput& out = u.Outputs[size_t(i)];
    out.Name = &String(doutNames, row, "Name");
    out.StateL = &String(doutStatesL, row, "StateL");
    out.StateH = &String(doutStatesH, row, "StateH");
    out.Pulse = &String(doutImps, row, "Impulse");
    BitElement(u.DoutMention, i, row, "InStateMessage");
    if (g3 || p.EveryPulseLength || i == 0)
      out.PulseLength->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(row, "PulseLength"), older::TenthsText,
                                                           older::TenthsFromText);
    BitElement(u.DoutNegate, i, row, "Negate");
    out.Name->MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
    outputNames.push_back(out.Name);
  }
  for (VSettingVarByteArray* name : outputNames) name->MakeDependant<VSVBA_ConstraintDifPrefX>(outputNames);

  // Analog inputs.
  VZelXmlNode* analogs = configuration.AddChild("AnalogInputs");
  analogs->SetKeyAttribute("name");
  VESGDakGroup& ainNames = StringGroup("eeAinNames");
  VESGDakGroup& ainStatesL = StringGroup("eeAinStatesL");
  VESGDakGroup& ainStatesM = StringGroup("eeAinStatesM");
  VESGDakGroup& ainStatesH = StringGroup("eeAinStatesH");
  VESGDakGroup& ainMsgsML = StringGroup("eeAinMsgsML");
  VESGDakGroup& ainMsgsLM = StringGroup("eeAinMsgsLM");
  VESGDakGroup& ainMsgsHM = StringGroup("eeAinMsgsHM");
  VESGDakGroup& ainMsgsMH = StringGroup("eeAinMsgsMH");
  u.Scales = ReadScales(AnalogDescriptorFileFor(p.Type, generation));
  for (int i = 0; i < kAnalogs; ++i) {
    VZelXmlNode* row = analogs->AddChild("AnalogInput name=\"" + std::to_string(i + 1) + "\"");
    XmlViews.push_back(std::make_unique<XmlNodeElement>(*row));
    XmlNodeElement& view = *XmlViews.back();
    TAnalogUnitAnalog& a = u.Analogs[size_t(i)];
    if (size_t(i) < u.Scales.Inputs.size()) a.Scale = u.Scales.Inputs[size_t(i)];
    // Texts first, in the group order; the elements follow in the file's order below.
    a.Name = &String(ainNames, nullptr, nullptr);
    a.StateL = &String(ainStatesL, nullptr, nullptr);
    a.StateM = &String(ainStatesM, nullptr, nullptr);
    a.StateH = &String(ainStatesH, nullptr, nullptr);
    a.MessML = &String(ainMsgsML, nullptr, nullptr);
    a.MessLM = &String(ainMsgsLM, nullptr, nullptr);
    a.MessHM = &String(ainMsgsHM, nullptr, nullptr);
    a.MessMH = &String(ainMsgsMH, nullptr, nullptr);
    const auto text = [&](VSettingVarByteArray* s, const char* name) {
      s->MakeDependant<VSettingVarByteArray2XmlText>(FindOrAddElement(row, name));
    };
    const auto level = [&](VSettingByte* b, VSettingWord* w, bool hyst, const char* name) {
      FindOrAddElement(row, name);
      IXmlElement* node = view.FindChild(name);
      if (b) {
        b->MakeDependant<VAnalogUnitLevelByteXml>(
            node, ByteIntervalScale{0, 255, a.Scale.ShownMin(), a.Scale.ShownMax(), a.Scale.Decimals, a.Scale.UnitUi()});
      } else {
        const int rawMin = hyst ? 0 : a.Scale.RawLow, rawMax = hyst ? a.Scale.RawHigh - a.Scale.RawLow : a.Scale.RawHigh;
        const int shownMin = hyst ? 0 : a.Scale.ShownMin();
        const int shownMax = hyst ? a.Scale.ShownMax() - a.Scale.ShownMin() : a.Scale.ShownMax();
        w->MakeDependant<VAnalogUnitLevelWordXml>(
            node, WordIntervalScale{rawMin, rawMax, shownMin, shownMax, a.Scale.Decimals, a.Scale.UnitUi()});
      }
    };
    text(a.MessLM, "TextOnTransitionLM");
    text(a.MessML, "TextOnTransitionML");
    text(a.MessMH, "TextOnTransitionMH");
    text(a.MessHM, "TextOnTransitionHM");
    BitElement(u.AinMentionValue, i, row, words ? "ValueInState" : "InStateMessage");
    BitElement(u.AinMentionState, i, row, words ? "MentionInState" : "InStateMessageState");
    text(a.Name, "Name");
    BitElement(u.AinNegate, i, row, "Negate");
    text(a.StateL, "StateL");
    BitElement(u.AinLM, i, row, "SendOnTransitionLM");
    BitElement(u.AinML, i, row, "SendOnTransitionML");
    level(a.ByteLevelLM, a.WordLevelLM, false, "Level1");
    level(a.ByteHystLM, a.WordHystLM, true, "Hyst1");
    text(a.StateM, "StateM");
    BitElement(u.AinMH, i, row, "SendOnTransitionMH");
    BitElement(u.AinHM, i, row, "SendOnTransitionHM");
    level(a.ByteLevelMH, a.WordLevelMH, false, "Level2");
    level(a.ByteHystMH, a.WordHystMH, true, "Hyst2");
    text(a.StateH, "StateH");
    a.Name->MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
    a.Name->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{ainpool::NameCharacters, "", true});
    if (words)
      AddThresholdConstraints(WordThresholds{a.WordLevelLM, a.WordHystLM, a.WordLevelMH, a.WordHystMH},
                              WordRange{a.Scale.RawLow, a.Scale.RawHigh});
    else
      AddThresholdConstraints(ByteThresholds{a.ByteLevelLM, a.ByteHystLM, a.ByteLevelMH, a.ByteHystMH});
    if (g3) {
      const int c = 64 + 4 * i;
      a.UsersLM = &Event(*events, eventsXml, uint8_t(c), "caEvent" + UnitHex2(c), "HintAnaInLM",
                         "Uživatelé pro přechod L->M analogového vstupu %1", i);
      a.UsersMH = &Event(*events, eventsXml, uint8_t(c + 1), "caEvent" + UnitHex2(c + 1), "HintAnaInMH",
                         "Uživatelé pro přechod M->H analogového vstupu %1", i);
      a.UsersHM = &Event(*events, eventsXml, uint8_t(c + 2), "caEvent" + UnitHex2(c + 2), "HintAnaInHM",
                         "Uživatelé pro přechod H->M analogového vstupu %1", i);
      a.UsersML = &Event(*events, eventsXml, uint8_t(c + 3), "caEvent" + UnitHex2(c + 3), "HintAnaInML",
                         "Uživatelé pro přechod M->L analogového vstupu %1", i);
    }
  }

  // Counter.
  VZelXmlNode* counters = configuration.AddChild("Counters");
  counters->SetKeyAttribute("name");
  VESGDakGroup& cntNames = StringGroup("eeCntNames");
  VZelXmlNode* counter = counters->AddChild("Counter name=\"1\"");
  u.CounterName = &String(cntNames, counter, "Name");
  BitElement(u.CntMention, 0, counter, "InStateMessage");

  if (g3) {
    Pointers->addSubSetting(u.Users->GetEep()->GetAddrWord());
    imageRoot.addSubSetting(u.Users->GetEep());
    Pointers->addSubSetting(events->GetAddressSetting());
    imageRoot.addSubSetting(events);
  }

  // Init strings.
  VESGDakGroup& inits = StringGroup("eeInits");
  VZelXmlNode* initsXml = general->AddChild("InitStrings");
  u.StationName = &String(inits, initsXml, "StationName");
  u.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kStationNameCharacters, {}, true});
  u.PIN = &String(inits, initsXml, "PIN");
  u.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  u.SCA = &String(inits, initsXml, "SCA");
  u.SCA->MakeDependant<VSVBA_ConstraintSubChar>('\0');
  AppendFixed(inits, 0);
  const char* messages[] = {"MsgOnPowerUp", "MsgOnPowerDown", "MsgOnSwitchOn", "MsgOnSwitchOff"};
  const char* messageCaptions[] = {"Zpráva o zapnutí napájení", "Zpráva o vypnutí napájení",
                                   "Zpráva o zapnutí zařízení", "Zpráva o vypnutí zařízení"};
  for (int m = 0; m < 4; ++m) {
    VSettingVarByteArray& text = String(inits, p.MessageElements ? initsXml : nullptr,
                                        p.MessageElements ? messages[m] : nullptr);
    text.MakeDependant<VSVBA_ConstraintSubChar>('\0');
    u.Messages[size_t(m)] = &text;
  }
  if (g3) {
    for (int m = 0; m < 4; ++m)
      u.MessageUsers[size_t(m)] = &Event(*events, eventsXml, uint8_t(kEventPowerUp + m),
                                         "caEvent" + UnitHex2(kEventPowerUp + m), messages[m], messageCaptions[m], 0);
  } else {
    auto& clock = root.Add(std::make_unique<VSVBA_TimeATCCLK>(nullptr, ClockTextOptions{true, false}));
    inits.addSubSetting(clock.GetEep());
  }

  if (!g3) {
    // Phones.
    VZelXmlNode* phones = configuration.AddChild("PhoneNumbers");
    phones->SetKeyAttribute("name");
    VESGDakGroup& numbers = StringGroup("eeTelNumbers");
    for (int i = 0; i < kPhones; ++i) {
      VZelXmlNode* row = phones->AddChild("User name=\"T" + std::to_string(i + 1) + "\"");
      VSVBA_TelNumOpen& number = root.Add(std::make_unique<VSVBA_TelNumOpen>());
      numbers.addSubSetting(number.GetEep());
      number.MakeDependant<VTelNum2XmlText>(FindOrAddElement(row, "Phone"), false);
      for (const older::OptionByte* byte : {&u.Accept, &u.Events})
        byte->Byte->MakeDependant<VSB_ConstraintNStr2Bit>(ByteBits{uint8_t(1u << i), 0},
                                                          std::vector<VSettingVarByteArray*>{&number}, false);
      BitElement(u.Accept, i, row, "AcceptSMSFrom");
      BitElement(u.Events, i, row, "SendEventsTo");
      u.Phones.push_back(&number);
    }
    VSettingBit& bit = root.Add(std::make_unique<VSettingBit>());
    bit.MakeDependant<VSettingBit2XmlText>(FindOrAddElement(general, "AllPhonesInternational"));
    bit.LoadValue(true);
    u.AlwaysInternational = &bit;
    for (VSettingVarByteArray* number : u.Phones)
      bit.MakeDependant<VValidatorNumToInternumOpen>(number, Owner.InternationalPrefix());
    ClosePointers(generation == 2 ? 140 : 130, 37, 2);
  } else {
    Pointers->addSubSetting(Options->GetAddressSetting());
    AppendFixed(*events, 0xFF);
    for (VGlobalUserXXX2Eep* pool : {u.Users->GetNamesEep(), u.Users->GetPhonesEep(), u.Users->GetPrefixesEep(),
                                     u.Users->GetCodesEep()}) {
      Pointers->addSubSetting(pool->GetAddrWord());
      imageRoot.addSubSetting(pool);
    }
    AppendFixed(*Pointers, 130);
    AppendFixed(*Pointers, 37);
  }
  FinishBuild();
  StationName = u.StationName;
}

bool VAnalogUnitMap::LiveInput(int index, KxDigInputTexts& out) const
{
  if (index < 0 || index >= InputCount() || !Unit.Inputs[size_t(index)].Name) return false;
  const TAnalogUnitInput& in = Unit.Inputs[size_t(index)];
  out = {"", older::LiveText(in.Name), older::LiveText(in.StateL), older::LiveText(in.StateH)};
  return true;
}

bool VAnalogUnitMap::LiveOutput(int index, KxDigOutputTexts& out) const
{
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

void VAnalogUnitMap::Teardown()
{
  Unit = TAnalogUnitSettings{};
  Counts = {};
  Gen = 0;
  VOlderLayoutMap::Teardown();
  XmlViews.clear();
}
