// The 03-D3-02 image, in append order: pointers{12 address words, 1A 27, check byte} reserved(3)
// used length, eeOptions(31 bytes from 32), the string groups in the order of their words, FF FF.
#include "devices/legacy/VPluggedMemoryMap03__D3__02.h"

#include "analog/AnalogXml.h"
#include "controller/VUniModule.h"
#include "devices/legacy/TReport_03D302_01_06.h"
#include "foundation/XmlUtils.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"

VPluggedMemoryMap03__D3__02::VPluggedMemoryMap03__D3__02(VUniModule& owner, int enabled, int brandVariant,
                                                         OlderFrameFactory frameFactory)
    : VOlderLayoutMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMap03__D3__02::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0105}};
  return rows;
}

std::string VPluggedMemoryMap03__D3__02::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  known = typeCode == Type;
  return known ? "KX4" : std::string();
}

// Within major 1, versions from 1.5 up are exact. 1.4 gets kScoreKnownType - 1005 and 2.0 gets
// kScoreKnownType + 1005; a major of 0 counts as older whatever its minor. 0 is kept for other
// types.
int VPluggedMemoryMap03__D3__02::Score(uint32_t typeCode, uint8_t major, uint8_t minor)
{
  if (typeCode != Type) return 0;
  if (major == 1 && minor >= 5) return kScoreExact;
  return major >= 2 ? kScoreKnownType + 1005 : kScoreKnownType - 1005;
}

// A newer major is built with this layout, while an older version lies below kScoreKnownType and
// only returns its score. The base Match runs in both cases.
int VPluggedMemoryMap03__D3__02::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  const int score = Score(typeCode, major, minor);
  if (score == 0) return 0;
  if (build && score > kScoreKnownType) Build();
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}

namespace {

using older::OutputPart;

// No pulse commands and no pulse length; state H holds against state L.
const older::OutputRowPlan kKx4OutputRows{{{OutputPart::Name, "Name"},
                                           {OutputPart::StateL, "StateL"},
                                           {OutputPart::StateH, "StateH"},
                                           {OutputPart::Negate, "Negate"},
                                           {OutputPart::Mention, "InStateMessage"}},
                                          older::CommandPrefixes::LaterAgainstEarlier};
const older::PhoneRowPlan kKx4PhoneRows{"Phone", 1, false};

} // namespace

// The calls follow the image. The options run from 32 to 62: seven single bytes, 8 reserved, four
// single bytes and 12 reserved, 31 in all. The groups then lie in the order of the StringGroup
// calls. A call moved or left out shifts what comes after it.
void VPluggedMemoryMap03__D3__02::Build()
{
  using analogxml::FindOrAddElement;
  TOlderSettings& s = Settings;
  s.FirstRowNumber = 1;
  VZelXmlNode& configuration = StartBuild(std::make_unique<TReport_03D302_01_06>(), older::ReservedWords(true));
  VZelXmlNode* general = configuration.AddChild("General");
  for (const char* name : {"SendNotAuthToT0", "SendStateToT0", "AuthenticationByPIN", "ValidityPeriod", "InitStrings",
                           "AllPhonesInternational"})
    general->AddChild(name);
  VZelXmlNode* inits = general->FindChild("InitStrings");

  BuildHeader(3);
  s.OptionsA = NextOption(0);
  BitElement(s.OptionsA, 0, general, "SendNotAuthToT0");
  BitElement(s.OptionsA, 5, general, "SendStateToT0");
  BitElement(s.OptionsA, 7, general, "AuthenticationByPIN");
  s.ValidityPeriod = NextOption(169, false).Byte;
  s.ValidityPeriod->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(general, "ValidityPeriod"),
                                                        older::ValidityText, older::ValidityFromText);
  s.Accept = NextOption(0);
  // Option byte 3, at 35 in the image. It gets no element but must be taken here, so that Events
  // stays at 36.
  KeptByte = NextOption(0).Byte;
  s.Events = NextOption(0);
  s.DinMention = NextOption(0);
  s.DoutMention = NextOption(0);
  // Covers 39 to 46, which puts DinLH at 47.
  NextReserved(8);
  s.DinLH = NextOption(0);
  s.DinHL = NextOption(0);
  s.DoutNegate = NextOption(0);
  s.DinNegate = NextOption(0);
  NextReserved(12);

  VZelXmlNode* inputs = configuration.AddChild("DigitalInputs");
  inputs->SetKeyAttribute("name");
  VZelXmlNode* outputs = configuration.AddChild("DigitalOutputs");
  outputs->SetKeyAttribute("name");

  VESGDakGroup& dinNames = StringGroup("eeDinNames");
  VESGDakGroup& doutNames = StringGroup("eeDOutNames");
  // State H stands before state L in this image, for inputs and outputs alike, the reverse of the
  // 01-DA units.
  VESGDakGroup& dinStateH = StringGroup("eeDinStateH");
  VESGDakGroup& dinStateL = StringGroup("eeDinStateL");
  VESGDakGroup& outStateH = StringGroup("eeOutStateH");
  VESGDakGroup& outStateL = StringGroup("eeOutStateL");
  StringGroup("eeOutImp");  // the unit has no pulse commands: an empty group
  VESGDakGroup& messLH = StringGroup("eeMessInLH");
  VESGDakGroup& messHL = StringGroup("eeMessInHL");

  VESGDakGroup& initGroup = StringGroup("eeInits");
  s.StationName = &Text(initGroup, inits, "StationName");
  s.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kStationNameCharacters, {}, true});
  s.PIN = &Text(initGroup, inits, "PIN");
  s.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  s.SCA = &Text(initGroup, inits, "SCA");
  PlainText(*s.SCA);
  analogxml::CodeAsSmsCentre(*s.SCA);
  // A text without a node or a name holds the fourth place in the group. Without it NotAuthorized
  // would slip from the fifth string to the fourth.
  KeptText = &Text(initGroup, nullptr, nullptr);
  BitElement(s.OptionsA, 6, inits, "SendNotAuthorized");
  s.NotAuthorized = &Text(initGroup, inits, "TextNotAuthorized");
  PlainText(*s.NotAuthorized);
  ShowPageFields(*inits, {"SheetGeneral", "Obecné"}, older::kOlderMessageFields);

  // Here the phone numbers come after eeInits, and there is no prefix group, hence the null passed
  // to PhoneRows.
  VESGDakGroup& numbers = StringGroup("eeTelNumbers");
  VZelXmlNode* phones = configuration.AddChild("Phones");
  phones->SetKeyAttribute("name");
  PhoneRows(kKx4PhoneRows, numbers, nullptr, phones);

  ClosePointers(0x1A, 0x27);

  // This list follows the slots of the row plan, state L before state H, and not the order in the
  // image.
  InputRows(older::kTransitionInputRows, {&dinNames, &dinStateL, &dinStateH, &messLH, &messHL}, inputs);

  // The pulse slot is null, to match a plan without a pulse part.
  OutputRows(kKx4OutputRows, {&doutNames, &outStateL, &outStateH, nullptr}, outputs, s.Outputs, s.DoutMention,
             s.DoutNegate);
  AlwaysInternational(general, false);
  // The two closing bytes go to the image root behind the last group, so these calls must stay
  // after every StringGroup call.
  AppendFixed(Owner.GetImage().Root(), 0xFF);
  AppendFixed(Owner.GetImage().Root(), 0xFF);
  FinishBuild();
}

// Clears the pointers this class adds to the shared settings, so that neither outlives the setting
// it points to once the module is torn down.
void VPluggedMemoryMap03__D3__02::Teardown()
{
  KeptByte = nullptr;
  KeptText = nullptr;
  VOlderLayoutMap::Teardown();
}
