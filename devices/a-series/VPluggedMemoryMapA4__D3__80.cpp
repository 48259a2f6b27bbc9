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
#include "devices/a-series/NewLayoutBuild.h"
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

const std::string kOutputForbidden(" =@\0", 4);

std::string Quoted(const std::string& name, int value) { return name + "=\"" + std::to_string(value) + "\""; }

} // namespace

VPluggedMemoryMapA4__D3__80::VPluggedMemoryMapA4__D3__80(VUniModule& owner, int enabled, int brandVariant,
                                                         FrameKXA7Factory frameFactory)
    : VNewLayoutMap(owner, enabled, brandVariant, ActionTableSize), FrameFactory(std::move(frameFactory))
{
}

VPluggedMemoryMapA4__D3__80::~VPluggedMemoryMapA4__D3__80() = default;

uint32_t VPluggedMemoryMapA4__D3__80::DeviceType(int index)
{
  if (index == 0) return TypeBase;
  if (index == 1) return TypeExpansion;
  return kNoMoreTypes;
}

int VPluggedMemoryMapA4__D3__80::DeviceVersion(uint32_t typeCode, int index)
{
  return (typeCode == TypeBase || typeCode == TypeExpansion) && index == 0 ? Version : kNoMoreVersions;
}

std::string VPluggedMemoryMapA4__D3__80::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  known = true;
  if (typeCode == TypeBase) return "KXA7";
  if (typeCode == TypeExpansion) return "KXA7 + KXA7 EXP";
  known = false;
  return {};
}

int VPluggedMemoryMapA4__D3__80::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  if (typeCode != TypeBase && typeCode != TypeExpansion) return 0;
  int score;
  if (major == Version >> 8) {
    score = kScoreExact;
    if (build) {
      HasExpansion = typeCode == TypeExpansion;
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
  return StationName ? SafeFileName(StationName->GetBytes()) : std::string();
}

QObject* VPluggedMemoryMapA4__D3__80::Frame() { return FrameObject ? FrameObject->Object() : nullptr; }

void VPluggedMemoryMapA4__D3__80::OptionsChanged() { VPluggedMemoryMap::OptionsChanged(); }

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
  ReportObject = std::make_unique<TReport_A4D380_02_00>(HasExpansion);
  Report = ReportObject.get();
  if (FrameFactory) FrameObject = FrameFactory(*this);

  B = std::make_unique<newlayout::Groups>();
  newlayout::AddElements(*B, StartBuild(), true);
  BuildSkeleton();
  BuildDigitalInputs();
  BuildNumberedEvents();
  BuildDigitalOutputs();
  BuildAnalogInputs();
  if (HasExpansion) BuildAnalogOutputs();
  BuildSpecialEvents();
  WalkActionTable(*B->evt, *B->whole);
  B.reset();

  if (FrameObject) FrameObject->Bind(*this);
  ReservedInputsChanged(0);
  FinishBuild();
}

void VPluggedMemoryMapA4__D3__80::BuildSkeleton()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  auto byteXml = [](VSettingByte& b, VZelXmlNode* parent, const char* name, uint8_t mask, VSettingByte2XmlText::TForm f,
                    uint8_t max = 255) {
    b.MakeDependant<VSettingByte2XmlText>(analogxml::FindOrAddElement(parent, name), mask, f, max);
  };
  newlayout::BuildMainTable(
      *this, *B, {uint8_t(HasExpansion ? 0x81 : 0x80), 0xD3, 0xA4, uint8_t(Version >> 8), uint8_t(Version & 0xFF), 0},
      true, 0, Settings);
  VEepSettingGroup& staticData = *B->staticData;
  newlayout::BuildUserTable(*this, uint8_t(HasExpansion ? 2 : 1), *B, Settings);
  Users = Settings.Users;
  const newlayout::GeneralFlags flags = newlayout::BuildStaticHead(
      *this, *B, 0x40, 0xBF, {{"UseStationName", 0x40}}, Settings, [this](int count) { ReservedInputsChanged(count); });
  Settings.StationFlags = flags.flags;
  Settings.StationFlagBits = flags.bits;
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

  newlayout::AppendArrays(*this, *B, 16, *Settings.Users);

  newlayout::BuildInitTexts(*this, *B->inits, B->general, Settings);
  newlayout::AppendFixed(*this, *B->whole, 0xFF);
  newlayout::AppendFixed(*this, *B->whole, 0xF2);
}

void VPluggedMemoryMapA4__D3__80::BuildDigitalInputs()
{
  static const char* const specials[3] = {"PWW", "PWB", "BAT"};
  for (int j = 0; j < 11; ++j) {
    newlayout::DigInputForm form;
    form.stringsPrefix = "special-strings";
    form.caption = j < 8 ? "DIn" + std::to_string(j + 1) : specials[j - 8];
    form.xName = j < 8 ? "" : specials[j - 8];
    form.flags = VA4DigInput::FlagRemember;
    form.forcedMask = 0x57;
    form.remember = j <= 8;
    DigitalInputs[size_t(j)] =
        &newlayout::BuildDigitalInput(*this, j, form, *B->digitalInputs, *B->din, *B->whole, NewListFn());
  }
}

void VPluggedMemoryMapA4__D3__80::BuildNumberedEvents()
{
  newlayout::BuildNumberedEvents(NumberedEventCount(), *B->numberedEvents, NewListFn());
}

void VPluggedMemoryMapA4__D3__80::BuildDigitalOutputs()
{
  std::vector<VA4DigOutput*> outputs;
  for (int i = 0; i < DigitalOutputCount(); ++i) {
    DigitalOutputs[size_t(i)] = &newlayout::BuildDigitalOutput(*this, i, {2, 0x5C, true}, *B->digitalOutputs, *B->dout,
                                                               *B->whole);
    outputs.push_back(DigitalOutputs[size_t(i)]);
  }
  newlayout::KeepOutputNamesApart(*this, outputs);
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
    VZelXmlNode* element = B->analogInputs->AddChild("AnalogInput " + Quoted("name", n + 1));
    auto number = std::make_unique<VESFixedByte>(uint8_t(n));
    auto strings = std::make_unique<VESGDakGroup>("ain-strings" + std::to_string(n));
    auto& name = settings.Add(std::make_unique<VSVBA_PelString>());
    auto& prefix = settings.Add(std::make_unique<VSVBA_PelString>());
    auto& postfix = settings.Add(std::make_unique<VSVBA_PelString>());
    if (n == 0 || (n >= 2 && n <= 4)) postfix.SetValue("'C");
    for (VSVBA_PelString* s : {&name, &prefix, &postfix}) strings->addSubSetting(s->GetEep());
    auto& levelCount = settings.Add(std::make_unique<VSettingByte>());
    levelCount.LoadValue(1);
    auto& kind = settings.Add(std::make_unique<VSettingByte>());
    int kindDefault = 0;
    if (n == 0 || (n >= 2 && n <= 4)) kindDefault = 2;
    else if (n == 7 || n == 10 || n == 11) kindDefault = 1;
    else if (n == 12) kindDefault = 255;
    kind.LoadValue(uint8_t(kindDefault));
    VAinLevels& levels = AinPool->NewLevels(levelCount);
    VAinStates& states = AinPool->NewStates(levelCount);
    VAinLinear& linear = AinPool->NewLinear();
    auto& filter = settings.Add(std::make_unique<VSettingByte>());
    filter.LoadValue(n == 12 ? 7 : 1);
    auto& format = settings.Add(std::make_unique<VSettingByte>());
    format.LoadValue(8);
    auto& formatBits = format.MakeDependant<VSettingBitByte>();
    const std::string shown = n == 12 ? std::string("PWR") : std::string();
    for (int t = 0; t < 6; ++t) {
      VActionList& list = NewActionList(uint16_t(0x8000 + 0x100 * t + n), analogxml::FindOrAddElement(element, actionElements[t]),
                                        "HintAnaInAction8" + std::to_string(t), n + 1, actionPatterns[t]);
      if (!shown.empty()) list.CaptionText = shown;
    }
    auto input = std::make_unique<VOneAnaInput7>(TAnaInput7Parts{
        .OnExpansion = HasExpansion,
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
        .FixedKind = n == 12 ? 255 : -1,
        .Filter = filter,
        .ValueFormat = format,
        .ValueFormatBits = formatBits,
        .XmlNode = element,
        .LayoutName = "ain7_" + std::to_string(n),
        .NumberByte = *number,
        .StringsGroup = *strings,
    });
    if (n == 12) {
      input->SetFixedKind(255);
      input->SetCaption(shown);
    }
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
  newlayout::BuildSpecialEvents(*B->specialEvents, NewListFn());
}

// ---------------------------------------------------------------------------------------------
// Teardown

void VPluggedMemoryMapA4__D3__80::Teardown()
{
  ForgetItems();
  AnalogOutputs.fill(nullptr);
  AnalogInputs.fill(nullptr);
  Settings = TA4Settings{};
  AinPool = nullptr;
  AoutPool = nullptr;
  VPluggedMemoryMap::Teardown();
  FrameObject.reset();
  Report = nullptr;
  ReportObject.reset();
}
