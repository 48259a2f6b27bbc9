// The A4 module's identity, scoring, build and teardown. The image it builds, in append order:
//   [address of wholeEEP2] bootEEP{CRC, signature, addresses, PIN, modem commands}
//   wholeEEP2{used length, wholeEEP{CRC, address table, static data, 16 reserved, FF F1, five arrays,
//   user table, inits, FF F2, text groups, pools, action-list bodies}}
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"

#include "analog/AinPool.h"
#include "analog/AnalogXml.h"
#include "analog/AoutPool.h"
#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "devices/a-series/OlderImport.h"
#include "devices/a-series/TReport_A4D380_02_00.h"
#include "controller/VUniModule.h"
#include "foundation/XmlUtils.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/BindingForms.h"
#include "model/TextConstraints.h"
#include "model/TimeValues.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"

#include <QIODevice>

#include <stdexcept>

namespace {

constexpr const char* kStationNameCharacters =
    " ()+-*/#%@!:;\"'<>?=|ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
const std::string kOutputForbidden(" =@\0", 4);

std::string Quoted(const std::string& name, int value) { return name + "=\"" + std::to_string(value) + "\""; }

// The kind a new analog input starts with: its fixed kind, else by its number (the A4's table: KTY
// sensors on 1, 3, 4 and 5, currents on 8, 11 and 12, voltages on the others).
int AnalogKindDefault(int number, bool supply, int fixedKind)
{
  if (supply) return 255;
  if (fixedKind >= 0) return fixedKind;
  if (number == 0 || (number >= 2 && number <= 4)) return 2;
  if (number == 7 || number == 10 || number == 11) return 1;
  return 0;
}

} // namespace

// The groups and elements the build appends to while it runs.
struct VPluggedMemoryMapA4__D3__80::BuildState {
  VEepSettingGroup* boot = nullptr;
  VEepSettingGroup* whole = nullptr;  // the main part
  VESGDakGroup* staticData = nullptr;
  VESG8Group* din = nullptr;
  VESG8Group* dout = nullptr;
  VESG8Group* ain = nullptr;
  VESG8Group* aout = nullptr;
  VESG8Group* evt = nullptr;
  VESGDakGroup* userWrap = nullptr;
  VESGDakGroup* inits = nullptr;
  VZelXmlNode* general = nullptr;
  VZelXmlNode* userLists = nullptr;
  VZelXmlNode* userList = nullptr;
  VZelXmlNode* digitalInputs = nullptr;
  VZelXmlNode* digitalOutputs = nullptr;
  VZelXmlNode* analogInputs = nullptr;
  VZelXmlNode* analogOutputs = nullptr;
  VZelXmlNode* numberedEvents = nullptr;
  VZelXmlNode* specialEvents = nullptr;
};

namespace {
std::unique_ptr<TReport_A4D380_02_00> MakeA4Report(bool expansion)
{
  return std::make_unique<TReport_A4D380_02_00>(expansion);
}
std::unique_ptr<TReport_A4D380_02_00> MakeA8Report(bool expansion)
{
  return std::make_unique<TReport_A8D381_01_00>(expansion);
}
} // namespace

// Type, name, macro key, expansion board, report expansion, user table, digital outputs, analog
// inputs, supply input, analog outputs, kind of AIn1 and AIn2.
const TA4Family A4Family{{{{0xA4D380, "KXA7", "KXA7", false, false, 1, 4, 3, 12, 0, -1},
                           {0xA4D381, "KXA7 + KXA7 EXP", "KXA7X", true, true, 2, 8, 13, 12, 2, -1}}},
                         MakeA4Report};
// The A8-D3-80's AIn1 and AIn2 are isolated logic inputs (kind 4).
const TA4Family A8Family{{{{0xA8D380, "KX8", "KX8", false, false, 1, 4, 3, 8, 0, 4},
                           {0xA8D381, "KXA8", "KXA8", false, true, 2, 4, 3, 8, 0, -1}}},
                         MakeA8Report};

VPluggedMemoryMapA4__D3__80::VPluggedMemoryMapA4__D3__80(const TA4Family& family, VUniModule& owner, int enabled,
                                                         int brandVariant, FrameKXA7Factory frameFactory)
    : VPluggedMemoryMap(owner, enabled, brandVariant), Family(family), Current(&family.Models[0]),
      FrameFactory(std::move(frameFactory))
{
}

const TA4Model* VPluggedMemoryMapA4__D3__80::ModelOf(uint32_t typeCode) const
{
  for (const TA4Model& m : Family.Models)
    if (m.Type == typeCode) return &m;
  return nullptr;
}

VPluggedMemoryMapA4__D3__80::~VPluggedMemoryMapA4__D3__80() = default;

uint32_t VPluggedMemoryMapA4__D3__80::DeviceType(int index)
{
  return index >= 0 && index < int(Family.Models.size()) ? Family.Models[size_t(index)].Type : kNoMoreTypes;
}

int VPluggedMemoryMapA4__D3__80::DeviceVersion(uint32_t typeCode, int index)
{
  return ModelOf(typeCode) && index == 0 ? Version : kNoMoreVersions;
}

std::string VPluggedMemoryMapA4__D3__80::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  const TA4Model* model = ModelOf(typeCode);
  known = model != nullptr;
  return model ? model->Name : std::string();
}

int VPluggedMemoryMapA4__D3__80::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  const TA4Model* model = ModelOf(typeCode);
  if (!model) return 0;
  int score;
  if (major == Version >> 8) {
    score = kScoreExact;
    if (build) {
      Current = model;
      HasExpansion = model->Expansion;
      Build();
    }
  } else {
    // A newer device is told as newer, an older one as older; neither is built.
    score = major > Version >> 8 ? ScoreOtherMajorNewer : ScoreOtherMajorOlder;
  }
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}

std::string VPluggedMemoryMapA4__D3__80::DefaultFileName()
{
  const std::string name = StationName ? SafeFileName(StationName->GetBytes()) : std::string();
  // A name that loses every character still names the file.
  return name.empty() ? std::string(Current->Name) : name;
}

int VPluggedMemoryMapA8__D3__81::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  if (build && major == Version >> 8 && ModelOf(typeCode)) IsA8D381 = typeCode == TypeKXA8;
  return VPluggedMemoryMapA4__D3__80::Match(typeCode, options, major, minor, build);
}

QObject* VPluggedMemoryMapA4__D3__80::Frame() { return FrameObject ? FrameObject->Object() : nullptr; }

void VPluggedMemoryMapA4__D3__80::OptionsChanged() { VPluggedMemoryMap::OptionsChanged(); }

VA4DigInput* VPluggedMemoryMapA4__D3__80::DigitalInput(int index) const
{
  return index >= 0 && index < int(DigitalInputs.size()) ? DigitalInputs[size_t(index)] : nullptr;
}

VA4DigOutput* VPluggedMemoryMapA4__D3__80::DigitalOutput(int index) const
{
  return index >= 0 && index < int(DigitalOutputs.size()) ? DigitalOutputs[size_t(index)] : nullptr;
}

VOneAnaInput7* VPluggedMemoryMapA4__D3__80::AnalogInput(int index) const
{
  return index >= 0 && index < int(AnalogInputs.size()) ? AnalogInputs[size_t(index)] : nullptr;
}

VOneAnaOutput7* VPluggedMemoryMapA4__D3__80::AnalogOutput(int index) const
{
  return index >= 0 && index < int(AnalogOutputs.size()) ? AnalogOutputs[size_t(index)] : nullptr;
}

int VPluggedMemoryMapA4__D3__80::ActionTableIndex(uint16_t code)
{
  if (code <= 0x01FF) return code;
  if (code >= 0x1000 && code <= 0x10FF) return 512 + (code - 0x1000);
  if (code >= 0x8000 && code <= 0x85FF) return 768 + (code - 0x8000);
  if (code >= 0xFF00) return 2304 + (code - 0xFF00);
  throw std::out_of_range("A4 event code " + std::to_string(code));
}

VActionList* VPluggedMemoryMapA4__D3__80::ActionList(uint16_t code) const
{
  return ActionTable[size_t(ActionTableIndex(code))];
}

void VPluggedMemoryMapA4__D3__80::ReservedInputsChanged(int count)
{
  for (int i = 0; i < DigitalInputCount(); ++i)
    if (VA4DigInput* in = DigitalInputs[size_t(i)]) in->Caption = a4reserved::InputCaption(i, count);
  if (FrameObject) FrameObject->ReservedInputsChanged(count);
}

// ---------------------------------------------------------------------------------------------
// Build

void VPluggedMemoryMapA4__D3__80::Build()
{
  VConfigByteArray& image = Owner.GetImage();
  image.NewLayout = true;
  image.HeaderLength = 32;
  image.DefaultMemorySize = 4096;
  ReportObject = Family.MakeReport(Current->ReportExpansion);
  Report = ReportObject.get();
  if (FrameFactory) FrameObject = FrameFactory(*this);

  VZelXmlNode& root = Owner.GetXml();
  VZelXmlNode* configuration = root.FindChild("configuration");
  if (!configuration) configuration = root.AddChild("configuration");
  configuration->Clear(false);
  ReservedWords = std::make_unique<std::vector<std::string>>(std::vector<std::string>{
      "STATE", "STAV", "BACK", "ZPET", "NOBACK", "NEZPET", "RESET", "SHUTDOWN", "NAME", "JMENO"});

  B = std::make_unique<BuildState>();
  B->general = configuration->AddChild("General");
  B->userLists = configuration->AddChild("UserLists");
  B->userList = configuration->AddChild("UserList");
  B->digitalInputs = configuration->AddChild("DigitalInputs");
  B->digitalInputs->SetKeyAttribute("name");
  B->digitalOutputs = configuration->AddChild("DigitalOutputs");
  B->digitalOutputs->SetKeyAttribute("name");
  B->analogInputs = configuration->AddChild("AnalogInputs");
  B->analogInputs->SetKeyAttribute("name");
  B->analogOutputs = configuration->AddChild("AnalogOutputs");
  B->analogOutputs->SetKeyAttribute("name");
  B->numberedEvents = configuration->AddChild("NumberedEvents");
  B->numberedEvents->SetKeyAttribute("id");
  B->specialEvents = configuration->AddChild("SpecialEvents");

  BuildSkeleton();
  BuildDigitalInputs();
  BuildNumberedEvents();
  BuildDigitalOutputs();
  BuildAnalogInputs();
  if (AnalogOutputCount() > 0) BuildAnalogOutputs();
  BuildSpecialEvents();
  WalkActionTable();
  B.reset();

  if (FrameObject) FrameObject->Bind(*this);
  ReservedInputsChanged(0);
  image.Root().Invalidate();
  VSettingTop& settings = *Owner.SettingsRoot();
  settings.RequestAccept();
  settings.RunLanguagePass();
  if (IControllerWindow* window = ControllerWindow()) {
    window->ShowMonitoring();
    window->ChangeMonitoring(nullptr, true, nullptr);
  }
}

void VPluggedMemoryMapA4__D3__80::BuildSkeleton()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  VEepSettingGroup& top = Owner.GetImage().Root();
  auto node = [this]<class T>(std::unique_ptr<T> n) -> T& {
    T& ref = *n;
    AddEepSetting(std::move(n));
    return ref;
  };
  auto fixed = [&](VEepSettingGroup& g, uint8_t value) { g.addSubSetting(&node(std::make_unique<VESFixedByte>(value))); };
  auto byteXml = [](VSettingByte& b, VZelXmlNode* parent, const char* name, uint8_t mask, VSettingByte2XmlText::TForm f,
                    uint8_t max = 255) {
    b.MakeDependant<VSettingByte2XmlText>(analogxml::FindOrAddElement(parent, name), mask, f, max);
  };
  auto textXml = [](VSettingVarByteArray& s, VZelXmlNode* parent, const char* name) {
    s.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(parent, name));
  };

  // Root: the address of wholeEEP2, the boot part, wholeEEP2.
  auto& boot = node(std::make_unique<VESGNewCRC2>("bootEEP"));
  auto& whole2 = node(std::make_unique<VESGDakGroup>("wholeEEP2"));
  top.addSubSetting(whole2.GetAddressSetting());
  top.addSubSetting(&boot);
  top.addSubSetting(&whole2);

  // Boot part.
  // The type code low byte first, the version, a zero.
  const uint32_t type = Current->Type;
  for (uint8_t b : {uint8_t(type), uint8_t(type >> 8), uint8_t(type >> 16), uint8_t(Version >> 8),
                    uint8_t(Version & 0xFF), uint8_t(0)})
    fixed(boot, b);
  auto& bootInits = node(std::make_unique<VESGDakGroup>("eeBootInits"));
  auto& bootInits2 = node(std::make_unique<VESGDakGroup>("eeBootInits2"));
  boot.addSubSetting(bootInits.GetAddressSetting());
  boot.addSubSetting(bootInits2.GetAddressSetting());
  boot.addSubSetting(&bootInits);
  Settings.PIN = &settings.Add(std::make_unique<VSVBA_PelString>());
  Settings.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  textXml(*Settings.PIN, B->general, "PIN");
  bootInits.addSubSetting(Settings.PIN->GetEep());
  boot.addSubSetting(&bootInits2);
  Settings.ModemInits = &settings.Add(std::make_unique<VSVBA_PelStringList>());
  Settings.ModemInits->MakeDependant<VSettingVarByteArray2XmlForm>(
      analogxml::FindOrAddElement(B->general, "ModemInits"),
      [](const std::string& bytes) { return StringListBytesToText(bytes); },
      [](const std::string& text) { return StringListTextToBytes(text); });
  bootInits2.addSubSetting(Settings.ModemInits->GetEep());

  // wholeEEP2: used length, the main part.
  whole2.addSubSetting(&node(std::make_unique<VESUsedLength2LH>()));
  auto& whole = node(std::make_unique<VESGNewCRC2>("wholeEEP"));
  whole2.addSubSetting(&whole);
  B->whole = &whole;

  auto& staticData = node(std::make_unique<VESGDakGroup>("eeStaticData"));
  B->din = &node(std::make_unique<VESG8Group>("dinArray", 8, 3));
  B->dout = &node(std::make_unique<VESG8Group>("doutArray", 6, 3));
  B->ain = &node(std::make_unique<VESG8Group>("ainArray", 13, 3));
  B->aout = &node(std::make_unique<VESG8Group>("aoutArray", 9, 3));
  B->evt = &node(std::make_unique<VESG8Group>("evtArray", 6, 4));
  auto& userWrap = node(std::make_unique<VESGDakGroup>("mostGlobalUserListWrap"));
  auto& inits = node(std::make_unique<VESGDakGroup>("eeInits"));
  whole.addSubSetting(staticData.GetAddressSetting());
  for (VESG8Group* a : {B->din, B->dout, B->ain, B->aout, B->evt}) whole.addSubSetting(a->GetStartAddressSetting());
  whole.addSubSetting(userWrap.GetAddressSetting());
  whole.addSubSetting(inits.GetAddressSetting());
  whole.addSubSetting(&staticData);

  // Static data.
  Settings.StationFlags = &settings.Add(std::make_unique<VSettingByte>());
  Settings.StationFlags->LoadValue(0x40);
  Settings.StationFlags->MakeDependant<VSettingByteMask>(ByteBits{0xBF, 0});
  Settings.StationFlagBits = &Settings.StationFlags->MakeDependant<VSettingBitByte>();
  byteXml(*Settings.StationFlags, B->general, "UseStationName", 0x40, VSettingByte2XmlText::xfBool);
  staticData.addSubSetting(Settings.StationFlags->GetEep());
  staticData.addSubSetting(&node(std::make_unique<VESFixedByteWA>(0xFF)));
  Settings.SmsAttempts = &settings.Add(std::make_unique<VSettingByte>());
  byteXml(*Settings.SmsAttempts, B->general, "SMSSendAttempts", 0xFF, VSettingByte2XmlText::xfNumber, 31);
  staticData.addSubSetting(Settings.SmsAttempts->GetEep());
  Settings.CallAttempts = &settings.Add(std::make_unique<VSettingByte>());
  byteXml(*Settings.CallAttempts, B->general, "DTMFCallAttempts", 0xFF, VSettingByte2XmlText::xfNumber, 31);
  staticData.addSubSetting(Settings.CallAttempts->GetEep());

  Settings.Users = &settings.Add(std::make_unique<VMostGlobalUserList>(Current->UserVariant, nullptr));
  Settings.Users->SetXmlNode(B->userList);
  Settings.UsersNotify = &settings.Add(
      std::make_unique<VKX6UserList>(nullptr, *Settings.Users, "HintUsersNotify", "Zasílat kopie STATUS"));
  Settings.UsersNotify->SetXmlNode(analogxml::FindOrAddElement(B->userLists, "UsersNotify"));
  Settings.UsersCanConfig = &settings.Add(
      std::make_unique<VKX6UserList>(nullptr, *Settings.Users, "HintUsersCanConfigure", "Mohou konfigurovat"));
  Settings.UsersCanConfig->WarnEmptyCodes = true;
  Settings.UsersCanConfig->SetXmlNode(analogxml::FindOrAddElement(B->userLists, "UsersCanConfig"));
  for (VKX6UserList* subset : {Settings.UsersNotify, Settings.UsersCanConfig}) {
    staticData.addSubSetting(subset->GetEep()->GetAddrWord());
    staticData.addSubSetting(subset->GetEep());
  }

  Settings.ReservedInputs = &settings.Add(std::make_unique<VSettingByte>());
  Settings.ReservedInputs->MakeDependant<VA4ReservedCount>(analogxml::FindOrAddElement(B->general, "VDigInCfg"),
                                                           [this](int count) { ReservedInputsChanged(count); });
  staticData.addSubSetting(Settings.ReservedInputs->GetEep());
  VZelXmlNode* port = analogxml::FindOrAddElement(B->general, "KXAXPort");
  Settings.PortSpeed = &settings.Add(std::make_unique<VSettingWord>());
  Settings.PortSpeed->SetValue(65500);
  Settings.PortSpeed->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(port, "Speed"),
                                                          VSettingWord2XmlText::xfBaudRate);
  staticData.addSubSetting(Settings.PortSpeed->GetEep());
  Settings.PortFormat = &settings.Add(std::make_unique<VSettingByte>());
  Settings.PortFormat->LoadValue(2);
  byteXml(*Settings.PortFormat, port, "Format", 0xFF, VSettingByte2XmlText::xfNumber, 4);  // five formats
  staticData.addSubSetting(Settings.PortFormat->GetEep());
  Settings.PortFlow = &settings.Add(std::make_unique<VSettingByte>());
  Settings.PortFlow->MakeDependant<VSettingByteMask>(ByteBits{0xFE, 0});
  Settings.PortFlowBits = &Settings.PortFlow->MakeDependant<VSettingBitByte>();
  byteXml(*Settings.PortFlow, port, "FlowControl", 0x01, VSettingByte2XmlText::xfBool);
  staticData.addSubSetting(Settings.PortFlow->GetEep());

  whole.addSubSetting(&node(std::make_unique<VESReserved>(16)));
  fixed(whole, 0xFF);
  fixed(whole, 0xF1);
  for (VESG8Group* a : {B->din, B->dout, B->ain, B->aout, B->evt}) whole.addSubSetting(a);
  whole.addSubSetting(&userWrap);
  userWrap.addSubSetting(Settings.Users->GetEep());
  whole.addSubSetting(&inits);

  // Initial settings.
  Settings.StationName = &settings.Add(std::make_unique<VSVBA_PelString>());
  Settings.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{kStationNameCharacters, {}, true});
  textXml(*Settings.StationName, B->general, "StationName");
  StationName = Settings.StationName;
  inits.addSubSetting(Settings.StationName->GetEep());
  Settings.SCA = &settings.Add(std::make_unique<VSVBA_PelString>());
  textXml(*Settings.SCA, B->general, "SCA");
  inits.addSubSetting(Settings.SCA->GetEep());
  auto& clock = settings.Add(std::make_unique<VSVBA_TimeATCCLK>(nullptr, ClockTextOptions{false, false}));
  inits.addSubSetting(clock.GetEep());
  fixed(whole, 0xFF);
  fixed(whole, 0xF2);
}

VActionList& VPluggedMemoryMapA4__D3__80::NewActionList(uint16_t code, VZelXmlNode* element, const std::string& key,
                                                        int number, const std::string& pattern)
{
  auto& list = Owner.SettingsRoot()->Add(
      std::make_unique<VActionList>(nullptr, code, *Settings.Users, key, number, pattern));
  list.SetXmlNode(element);
  ActionTable[size_t(ActionTableIndex(code))] = &list;
  return list;
}

void VPluggedMemoryMapA4__D3__80::BuildDigitalInputs()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  struct Special {
    const char* name;
    bool remember;
  };
  static const Special specials[3] = {{"PWW", true}, {"PWB", false}, {"BAT", false}};
  for (int j = 0; j < 11; ++j) {
    const bool ordinary = j < 8;
    auto strings = std::make_unique<VESGDakGroup>((ordinary ? "din-strings" : "special-strings") + std::to_string(j));
    auto input = std::make_unique<VA4DigInput>(j, *strings);
    VA4DigInput& in = *input;
    VZelXmlNode* element =
        ordinary ? B->digitalInputs->AddChild("DigitalInput " + Quoted("name", j + 1))
                 : B->digitalInputs->AddChild("SpecialInput " + Quoted("name", j + 1) + " x-name=\"" +
                                              specials[j - 8].name + "\"");
    in.Caption = ordinary ? "DIn" + std::to_string(j + 1) : specials[j - 8].name;
    in.Name = &settings.Add(std::make_unique<VSVBA_PelString>());
    in.StateL = &settings.Add(std::make_unique<VSVBA_PelString>());
    in.StateH = &settings.Add(std::make_unique<VSVBA_PelString>());
    in.Name->MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
    for (auto [text, name] : {std::pair{in.Name, "Name"}, {in.StateL, "StateL"}, {in.StateH, "StateH"}}) {
      text->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, {}, true});
      text->MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(element, name));
      strings->addSubSetting(text->GetEep());
    }
    in.Flags = &settings.Add(std::make_unique<VSettingByte>());
    in.Flags->LoadValue(8);
    in.Flags->MakeDependant<VSettingByteMask>(ByteBits{0x57, 0});
    in.FlagBits = &in.Flags->MakeDependant<VSettingBitByte>();
    using F = VSettingByte2XmlText;
    if (ordinary || specials[j - 8].remember)
      in.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Remember"), VA4DigInput::FlagRemember, F::xfBool);
    in.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "InStateMessage"), VA4DigInput::FlagMention, F::xfBool);
    in.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Negate"), VA4DigInput::FlagNegate, F::xfBool);
    in.DelayLH = &settings.Add(std::make_unique<VSettingWord>());
    in.DelayHL = &settings.Add(std::make_unique<VSettingWord>());
    for (auto [word, name] : {std::pair{in.DelayLH, "TransitionTimeLH"}, {in.DelayHL, "TransitionTimeHL"}}) {
      word->SetValue(VA4DigInput::EmptyDelay);
      word->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(element, name), VSettingWord2XmlText::xfLogTime);
    }
    if (ordinary) {
      in.ActionsLH = &NewActionList(uint16_t(j), analogxml::FindOrAddElement(element, "ActionsLH"),
                                    "HintDigInLHactions", j + 1, "Přechod L->H digitálního vstupu %1");
      in.ActionsHL = &NewActionList(uint16_t(256 + j), analogxml::FindOrAddElement(element, "ActionsHL"),
                                    "HintDigInHLactions", j + 1, "Přechod H->L digitálního vstupu %1");
    }
    auto number = std::make_unique<VESFixedByte>(uint8_t(j));
    in.addSubSetting(number.get());
    in.addSubSetting(strings->GetAddressSetting());
    in.addSubSetting(in.Flags->GetEep());
    in.addSubSetting(in.DelayLH->GetEep());
    in.addSubSetting(in.DelayHL->GetEep());
    B->din->addSubSetting(&in);
    B->whole->addSubSetting(strings.get());
    DigitalInputs[size_t(j)] = &in;
    AddEepSetting(std::move(number));
    AddEepSetting(std::move(strings));
    AddEepSetting(std::move(input));
  }
}

void VPluggedMemoryMapA4__D3__80::BuildNumberedEvents()
{
  for (int n = 0; n < NumberedEventCount(); ++n)
    NewActionList(uint16_t(0x1000 + n), B->numberedEvents->AddChild("Event " + Quoted("id", n + 1)),
                  "HintVDigInActions", n, "Číslovaná událost %1");
}

void VPluggedMemoryMapA4__D3__80::BuildDigitalOutputs()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  std::vector<VSVBA_PelString*> names;
  for (int i = 0; i < DigitalOutputCount(); ++i) {
    auto strings = std::make_unique<VESGDakGroup>("dout-strings" + std::to_string(i));
    auto output = std::make_unique<VA4DigOutput>(i, *strings);
    VA4DigOutput& out = *output;
    out.Caption = "DOut" + std::to_string(i + 1);
    VZelXmlNode* element = B->digitalOutputs->AddChild("DigitalOutput " + Quoted("name", i + 1));
    static const char* const textNames[4] = {"Name", "StateL", "StateH", "Impulse"};
    for (size_t t = 0; t < 4; ++t) {
      VSVBA_PelString* text = &settings.Add(std::make_unique<VSVBA_PelString>());
      if (t == 0) text->MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
      text->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, kOutputForbidden, true});
      text->MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(element, textNames[t]));
      strings->addSubSetting(text->GetEep());
      out.Texts[t] = text;
    }
    names.push_back(out.Texts[0]);
    out.Flags = &settings.Add(std::make_unique<VSettingByte>());
    out.Flags->LoadValue(2);
    out.Flags->MakeDependant<VSettingByteMask>(ByteBits{0x5C, 0});
    out.FlagBits = &out.Flags->MakeDependant<VSettingBitByte>();
    using F = VSettingByte2XmlText;
    out.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Startup"), VA4DigOutput::StartupMask, F::xfNumber);
    out.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "InStateMessage"), VA4DigOutput::FlagMention, F::xfBool);
    out.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Negate"), VA4DigOutput::FlagNegate, F::xfBool);
    out.Pulse = &settings.Add(std::make_unique<VSettingWord>());
    out.Pulse->SetValue(VA4DigOutput::EmptyPulse);
    out.Pulse->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(element, "ImpulseDuration"),
                                                   VSettingWord2XmlText::xfLogTime);
    auto number = std::make_unique<VESFixedByte>(uint8_t(i));
    out.addSubSetting(number.get());
    out.addSubSetting(strings->GetAddressSetting());
    out.addSubSetting(out.Flags->GetEep());
    out.addSubSetting(out.Pulse->GetEep());
    B->dout->addSubSetting(&out);
    B->whole->addSubSetting(strings.get());
    DigitalOutputs[size_t(i)] = &out;
    AddEepSetting(std::move(number));
    AddEepSetting(std::move(strings));
    AddEepSetting(std::move(output));
  }
  settings.Add(std::make_unique<VSVBA_ConstraintDifPrefAll>(names, true));
}

void VPluggedMemoryMapA4__D3__80::BuildAnalogInputs()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  AinPool = &settings.Add(std::make_unique<VMostGlobalAinExtract>());
  B->whole->addSubSetting(AinPool->GetEepSetting());
  static const char* const actionElements[6] = {"ActionsLH0", "ActionsHL0", "ActionsLH1",
                                                "ActionsHL1", "ActionsLH2", "ActionsHL2"};
  static const char* const actionPatterns[6] = {
      "Přechod L0->L1 analogového vstupu %1", "Přechod L1->L0 analogového vstupu %1",
      "Přechod L1->L2 analogového vstupu %1", "Přechod L2->L1 analogového vstupu %1",
      "Přechod L2->L3 analogového vstupu %1", "Přechod L3->L2 analogového vstupu %1"};
  for (int k = 0; k < AnalogInputCount(); ++k) {
    const int n = AnalogInputNumber(k);
    const bool supply = n == Current->SupplyNumber;
    const int fixedKind = supply ? 255 : n <= 1 ? Current->BaseInputKind : -1;
    // The expansion board carries the A4-D3-81's inputs 3 to 12; inputs 1, 2 and the supply input
    // sit on the base board of every type.
    const bool onExpansion = Current->Expansion && n >= 2 && !supply;
    VZelXmlNode* element = B->analogInputs->AddChild("AnalogInput " + Quoted("name", n + 1));
    auto number = std::make_unique<VESFixedByte>(uint8_t(n));
    auto strings = std::make_unique<VESGDakGroup>("ain-strings" + std::to_string(n));
    auto& name = settings.Add(std::make_unique<VSVBA_PelString>());
    auto& prefix = settings.Add(std::make_unique<VSVBA_PelString>());
    auto& postfix = settings.Add(std::make_unique<VSVBA_PelString>());
    const int kindDefault = AnalogKindDefault(n, supply, fixedKind);
    if (kindDefault == 2) postfix.SetValue("'C");
    for (VSVBA_PelString* s : {&name, &prefix, &postfix}) strings->addSubSetting(s->GetEep());
    auto& levelCount = settings.Add(std::make_unique<VSettingByte>());
    levelCount.LoadValue(1);
    auto& kind = settings.Add(std::make_unique<VSettingByte>());
    kind.LoadValue(uint8_t(kindDefault));
    VAinLevels& levels = AinPool->NewLevels(levelCount);
    VAinStates& states = AinPool->NewStates(levelCount);
    VAinLinear& linear = AinPool->NewLinear();
    auto& filter = settings.Add(std::make_unique<VSettingByte>());
    filter.LoadValue(supply ? 7 : 1);
    auto& format = settings.Add(std::make_unique<VSettingByte>());
    format.LoadValue(8);
    auto& formatBits = format.MakeDependant<VSettingBitByte>();
    const std::string shown = supply ? std::string("PWR") : std::string();
    // A logic input of fixed kind has no zones to act on.
    for (int t = 0; t < 6 && (supply || fixedKind < 0); ++t) {
      VActionList& list = NewActionList(uint16_t(0x8000 + 0x100 * t + n), analogxml::FindOrAddElement(element, actionElements[t]),
                                        "HintAnaInAction8" + std::to_string(t), n + 1, actionPatterns[t]);
      if (!shown.empty()) list.CaptionText = shown;
    }
    auto input = std::make_unique<VOneAnaInput7>(TAnaInput7Parts{
        .OnExpansion = onExpansion,
        .ReservedNames = ReservedWords.get(),
        .Pool = *AinPool,
        .Number = n,
        .Index = k,
        .NameSetting = name,
        .PrefixSetting = prefix,
        .PostfixSetting = postfix,
        .Levels = levels,
        .States = states,
        .Linear = linear,
        .LevelCount = levelCount,
        .Kind = kind,
        .FixedKind = fixedKind,
        .Filter = filter,
        .ValueFormat = format,
        .ValueFormatBits = formatBits,
        .XmlNode = element,
        .LayoutName = "ain7_" + std::to_string(n),
        .NumberByte = *number,
        .StringsGroup = *strings,
    });
    if (fixedKind >= 0) input->SetFixedKind(fixedKind);
    if (supply) input->SetCaption(shown);
    else if (fixedKind >= 0) input->Enabled = false;
    B->ain->addSubSetting(input.get());
    B->whole->addSubSetting(strings.get());
    AnalogInputs[size_t(n)] = input.get();
    AddEepSetting(std::move(number));
    AddEepSetting(std::move(strings));
    AddEepSetting(std::move(input));
  }
}

void VPluggedMemoryMapA4__D3__80::BuildAnalogOutputs()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  AoutPool = &settings.Add(std::make_unique<VMostGlobalAoutExtract>());
  B->whole->addSubSetting(AoutPool->GetEepSetting());
  for (int i = 0; i < AnalogOutputCount(); ++i) {
    VZelXmlNode* element = B->analogOutputs->AddChild("AnalogOutput " + Quoted("name", i + 1));
    auto number = std::make_unique<VESFixedByte>(uint8_t(i));
    auto strings = std::make_unique<VESGDakGroup>("aout-strings" + std::to_string(i));
    auto& name = settings.Add(std::make_unique<VSVBA_PelString>());
    name.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, kOutputForbidden, true});
    strings->addSubSetting(name.GetEep());
    auto& stateCount = settings.Add(std::make_unique<VSettingByte>());
    stateCount.LoadValue(2);
    VAoutStates& states = AoutPool->NewStates(stateCount);
    auto& kind = settings.Add(std::make_unique<VSettingByte>());
    VAoutLinear& linear = AoutPool->NewLinear();
    auto& format = settings.Add(std::make_unique<VSettingByte>());
    auto& formatBits = format.MakeDependant<VSettingBitByte>();
    auto output = std::make_unique<VOneAnaOutput7>(TAnaOutput7Parts{
        .ReservedNames = ReservedWords.get(),
        .Pool = *AoutPool,
        .Number = i,
        .NameSetting = name,
        .States = states,
        .Linear = linear,
        .StateCount = stateCount,
        .Kind = kind,
        .ValueFormat = format,
        .ValueFormatBits = formatBits,
        .XmlNode = element,
        .LayoutName = "aout7_" + std::to_string(i),
        .NumberByte = *number,
        .StringsGroup = *strings,
    });
    B->aout->addSubSetting(output.get());
    AnalogOutputs[size_t(i)] = output.get();
    B->whole->addSubSetting(strings.get());
    AddEepSetting(std::move(number));
    AddEepSetting(std::move(strings));
    AddEepSetting(std::move(output));
  }
}

void VPluggedMemoryMapA4__D3__80::BuildSpecialEvents()
{
  struct Special {
    const char* element;
    const char* caption;
    const char* key;
  };
  static const Special specials[SpecialEventCount] = {
      {"PowerOn", "Obnovení napájení", "HintSpecialActionsPowerLH"},
      {"PowerOff", "Výpadek napájení", "HintSpecialActionsPowerHL"},
      {"DeviceOn", "Zapnutí zařízení", "HintSpecialActionsSwitchLH"},
      {"DeviceOff", "Vypnutí zařízení", "HintSpecialActionsSwitchHL"},
      {"LowCredit", "Nízký kredit", "HintSpecialActionsLowCredit"},
      {"BatteryOK", "Obnovení baterie", "HintSpecialActionsBatteryLH"},
      {"LowBattery", "Vybití baterie", "HintSpecialActionsLowBattery"},
      {"BoxpwrOn", "Obnovení napájení z BOXu", "HintSpecialActionsBoxpwrLH"},
      {"BoxpwrOff", "Výpadek napájení z BOXu", "HintSpecialActionsBoxpwrHL"},
  };
  for (int s = 0; s < SpecialEventCount; ++s)
    NewActionList(uint16_t(0xFF00 + s), B->specialEvents->AddChild(specials[s].element), specials[s].key, 0,
                  specials[s].caption);
}

void VPluggedMemoryMapA4__D3__80::WalkActionTable()
{
  // In entry order, so the references stand in "evtArray" by ascending event code.
  for (VActionList* list : ActionTable) {
    if (!list) continue;
    B->evt->addSubSetting(list->GetRef());
    B->whole->addSubSetting(list->GetBody());
  }
}

// ---------------------------------------------------------------------------------------------
// Teardown

void VPluggedMemoryMapA4__D3__80::Teardown()
{
  Owner.GetImage().NewLayout = false;
  AnalogOutputs.fill(nullptr);
  AnalogInputs.fill(nullptr);
  DigitalOutputs.fill(nullptr);
  DigitalInputs.fill(nullptr);
  ActionTable.fill(nullptr);
  Settings = TA4Settings{};
  StationName = nullptr;
  AinPool = nullptr;
  AoutPool = nullptr;
  VPluggedMemoryMap::Teardown();
  FrameObject.reset();
  Report = nullptr;
  ReportObject.reset();
}

// ---------------------------------------------------------------------------------------------
// Import

bool VPluggedMemoryMapA4__D3__80::ImportXml(VZelXmlNode& xmlRoot, QIODevice& stream, uint32_t typeCode, uint8_t major,
                                            uint8_t minor)
{
  if ((typeCode & 0xFFFFFF) == TypeA0D302 && major == 1 && stream.seek(0))
    ImportA0D302V1(xmlRoot, stream.readAll().toStdString());
  return VPluggedMemoryMap::ImportXml(xmlRoot, stream, typeCode, major, minor);
}
