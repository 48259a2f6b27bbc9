// The A0-D3-02 version 1 image, in append order: pointers{12 address words, 1A 37, check byte}
// reserved(3) used length, eeOptions(12 bytes from 32), the string groups in the order of their
// words, FF FF.
#include "devices/legacy/VPluggedMemoryMapA0__D3__02.h"

#include "analog/AnalogXml.h"
#include "controller/VUniModule.h"
#include "devices/legacy/TReport_A0D302_01_00.h"
#include "foundation/XmlUtils.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"

// The constructor only passes its arguments on. The settings and the tree are made later by Build,
// which is reached from Match.
VPluggedMemoryMapA0__D3__02::VPluggedMemoryMapA0__D3__02(VUniModule& owner, int enabled, int brandVariant,
                                                         OlderFrameFactory frameFactory)
    : VOlderLayoutMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMapA0__D3__02::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0100}};
  return rows;
}

// The partner editions sell the unit under names of their own.
std::string VPluggedMemoryMapA0__D3__02::BuiltModelName() const
{
  // A variant other than 2 or 3 falls through to the plain name, so an unexpected number still
  // yields a usable one.
  if (BrandVariant == 2) return "BRV KX6";
  if (BrandVariant == 3) return "PNX KX6";
  return "KX6";
}

std::string VPluggedMemoryMapA0__D3__02::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  // The out flag is written on every call, and a foreign type gets an empty name with it. Options
  // and version play no part, and the name follows the brand this module was created with, not
  // anything read from the device.
  known = typeCode == Type;
  return known ? BuiltModelName() : std::string();
}

// Any 1.x is this layout; a newer device builds it too, scored below the later module's own versions;
// an older one (0.x) is told as older and not built.
int VPluggedMemoryMapA0__D3__02::Score(uint32_t typeCode, uint8_t major, uint8_t)
{
  // Zero is kept for a foreign type, and Match takes it as the sign to leave without touching
  // anything.
  if (typeCode != Type) return 0;
  if (major == 1) return kScoreExact;
  // Major 2 gives kScoreKnownType + 1000 and major 0 gives kScoreKnownType - 1000. The minor
  // number has no influence.
  return major >= 2 ? kScoreKnownType + 1000 : kScoreKnownType - 1000;
}

int VPluggedMemoryMapA0__D3__02::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  const int score = Score(typeCode, major, minor);
  if (score == 0) return 0;
  // Major 0 still gets its score and the base call below, but no build, even when one was asked
  // for.
  if (build && major >= 1) Build();
  // The base result is dropped on purpose of the scoring: what the caller compares is the value
  // from Score.
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}

const older::InputRow* VPluggedMemoryMapA0__D3__02::DigitalInput(int index) const
{
  // The range is tested before the cast, since a negative index would turn into a huge size_t. A
  // row without a Name setting counts as not built, so callers get null and not a row of empty
  // pointers.
  if (index < 0 || index >= older::kRows || !Settings.Inputs[size_t(index)].Name) return nullptr;
  return &Settings.Inputs[size_t(index)];
}

const older::OutputRow* VPluggedMemoryMapA0__D3__02::DigitalOutput(int index) const
{
  if (index < 0 || index >= older::kRows || !Settings.Outputs[size_t(index)].Name) return nullptr;
  return &Settings.Outputs[size_t(index)];
}

namespace {

using older::InputPart;
using older::OutputPart;

// The inputs name their mention and negate bits before the transitions.
const older::InputRowPlan kKx6InputRows{{{InputPart::Name, "Name"},
                                         {InputPart::StateL, "StateL"},
                                         {InputPart::StateH, "StateH"},
                                         {InputPart::Mention, "InStateMessage"},
                                         {InputPart::Negate, "Negate"},
                                         {InputPart::SendLH, "SendOnTransitionLH"},
                                         {InputPart::MessLH, "TextOnTransitionLH"},
                                         {InputPart::SendHL, "SendOnTransitionHL"},
                                         {InputPart::MessHL, "TextOnTransitionHL"}},
                                        false,
                                        true};
// The outputs are the output group's, with its word pairs.
const older::OutputRowPlan kKx6OutputRows{{{OutputPart::Name, "Name"},
                                           {OutputPart::StateL, "StateL"},
                                           {OutputPart::StateH, "StateH"},
                                           {OutputPart::Pulse, "Impulse"},
                                           {OutputPart::Negate, "Negate"},
                                           {OutputPart::Mention, "InStateMessage"}},
                                          older::CommandPrefixes::EarlierAgainstLater};
const older::PhoneRowPlan kKx6PhoneRows{"Phone", 1, false};

// The page sets each pair of messages under a caption of its own.
const older::PageField kKx6MessageFields[] = {
    {"TextMainPowerOn", {"CheckMainPwrOnKX6", "obnovení"}, {"LabelMainPwrKX6", "Změně napájení"}},
    {"TextMainPowerOff", {"CheckMainPwrOffKX6", "výpadek"}, {"LabelMainPwrKX6", "Změně napájení"}},
    {"TextDeviceOn", {"CheckSendOnMsgKX6", "zapnutí"}, {"LabelDevicePwrKX6", "Zapnutí/vypnutí"}},
    {"TextDeviceOff", {"CheckSendOffMsgKX6", "vypnutí"}, {"LabelDevicePwrKX6", "Zapnutí/vypnutí"}}};

} // namespace

// Image and configuration tree grow together here. The nodes are added first, which fixes their
// order in the file; after that each option and string group takes the next place in the image, so
// the order of those calls is the layout. Moving one shifts whatever follows it.
void VPluggedMemoryMapA0__D3__02::Build()
{
  using analogxml::FindOrAddElement;
  TOlderSettings& s = Settings;
  s.FirstRowNumber = 1;
  VZelXmlNode& configuration = StartBuild(std::make_unique<TReport_A0D302_01_00>(), older::ReservedWords(true));
  VZelXmlNode* general = configuration.AddChild("General");
  for (const char* name : {"SendStateToT0", "AuthenticationByPIN", "InitStrings", "AllPhonesInternational"})
    general->AddChild(name);
  // The name has to stay in the list above, because the node found here is used without a check.
  VZelXmlNode* inits = general->FindChild("InitStrings");
  for (const char* name : {"StationName", "PIN", "SendMainPowerOn", "TextMainPowerOn", "SendMainPowerOff",
                           "TextMainPowerOff", "SendDeviceOn", "TextDeviceOn", "SendDeviceOff", "TextDeviceOff"})
    inits->AddChild(name);
  VZelXmlNode* inputs = configuration.AddChild("DigitalInputs");
  inputs->SetKeyAttribute("name");
  VZelXmlNode* outputs = configuration.AddChild("DigitalOutputs");
  outputs->SetKeyAttribute("name");
  VZelXmlNode* phones = configuration.AddChild("Phones");
  phones->SetKeyAttribute("name");

  // The 3 is the reserved bytes. Twelve words make 24 bytes, the two marks, the check byte and the
  // reserve bring it to 30, and the used length fills the two bytes up to the options at 32.
  BuildHeader(3);
  // Twelve options follow one another, from OptionsA at 32 to PulseLength at 43.
  s.OptionsA = NextOption(0);
  BitElement(s.OptionsA, 5, general, "SendStateToT0");
  BitElement(s.OptionsA, 7, general, "AuthenticationByPIN");
  s.OptionsB = NextOption(0);
  // It must be taken although nothing shows it: without this call Accept and the options after it
  // would each move down one byte.
  KeptByte = NextOption(169, false).Byte;
  s.Accept = NextOption(0);
  s.Events = NextOption(0);
  s.DinMention = NextOption(0);
  s.DinLH = NextOption(0);
  s.DinHL = NextOption(0);
  s.DinNegate = NextOption(0);
  s.DoutMention = NextOption(0);
  s.DoutNegate = NextOption(0);
  s.PulseLength = NextOption(0, false).Byte;
  // One pulse length serves all the outputs, so its element hangs on the list node and not on a
  // row. The two converters have to undo each other, or a saved file would load as a different
  // time.
  s.PulseLength->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(outputs, "PulseLength"), older::TenthsText,
                                                     older::TenthsFromText);

  // The groups are only opened here, in the order of their address words; the input and output
  // rows fill them further down. The H states come before the L states in the image.
  VESGDakGroup& dinNames = StringGroup("eeDinNames");
  VESGDakGroup& doutNames = StringGroup("eeDOutNames");
  VESGDakGroup& dinStateH = StringGroup("eeDinStateH");
  VESGDakGroup& dinStateL = StringGroup("eeDinStateL");
  VESGDakGroup& outStateH = StringGroup("eeOutStateH");
  VESGDakGroup& outStateL = StringGroup("eeOutStateL");
  VESGDakGroup& outImp = StringGroup("eeOutImp");
  VESGDakGroup& messLH = StringGroup("eeMessInLH");
  VESGDakGroup& messHL = StringGroup("eeMessInHL");

  // This group is filled at once, and the order of the Text calls is the order of its strings:
  // station name, PIN, the kept text, then the four event texts.
  VESGDakGroup& initGroup = StringGroup("eeInits");
  s.StationName = &Text(initGroup, inits, "StationName");
  s.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kStationNameCharacters, {}, true});
  s.PIN = &Text(initGroup, inits, "PIN");
  s.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  // It has no node and no name because the file does not carry it, yet it must stay third so that
  // the event texts keep their places.
  KeptText = &Text(initGroup, nullptr, nullptr);
  // The switches do not run in the order of the texts: mains on and off are bits 2 and 3, device
  // on and off bits 0 and 1.
  BitElement(s.OptionsB, 2, inits, "SendMainPowerOn");
  s.MainPowerOn = &Text(initGroup, inits, "TextMainPowerOn");
  BitElement(s.OptionsB, 3, inits, "SendMainPowerOff");
  s.MainPowerOff = &Text(initGroup, inits, "TextMainPowerOff");
  BitElement(s.OptionsB, 0, inits, "SendDeviceOn");
  s.DeviceOn = &Text(initGroup, inits, "TextDeviceOn");
  BitElement(s.OptionsB, 1, inits, "SendDeviceOff");
  s.DeviceOff = &Text(initGroup, inits, "TextDeviceOff");
  for (VSVBA_DakString* text : {s.MainPowerOn, s.MainPowerOff, s.DeviceOn, s.DeviceOff}) PlainText(*text);
  ShowPageFields(*inits, {"SheetGeneral", "Obecné"}, kKx6MessageFields);

  VESGDakGroup& numbers = StringGroup("eeTelNumbers");
  PhoneRows(kKx6PhoneRows, numbers, nullptr, phones);

  // This comes after the last StringGroup, since the marks and the check byte stand behind the
  // address words. Nine row groups, the init texts and the phone numbers make eleven words, and
  // the options take the twelfth.
  ClosePointers(0x1A, 0x37);

  // The groups are passed in the order of the plan's text parts, L before H, not in image order.
  // They share one type, so the compiler would not notice two of them swapped.
  InputRows(kKx6InputRows, {&dinNames, &dinStateL, &dinStateH, &messLH, &messHL}, inputs);

  OutputRows(kKx6OutputRows, {&doutNames, &outStateL, &outStateH, &outImp}, outputs, s.Outputs, s.DoutMention,
             s.DoutNegate);
  AlwaysInternational(general, false);
  // The two closing bytes must be the last thing appended to the root; a group added after them
  // would lie behind the end of the image.
  AppendFixed(Owner.GetImage().Root(), 0xFF);
  AppendFixed(Owner.GetImage().Root(), 0xFF);
  FinishBuild();
}

void VPluggedMemoryMapA0__D3__02::Teardown()
{
  // The base class does not know these two pointers, so they are cleared here, before it takes the
  // settings down, and never point at something already gone.
  KeptByte = nullptr;
  KeptText = nullptr;
  VOlderLayoutMap::Teardown();
}
