// The 01-DA image, in append order: pointers{13 address words, 3F F5, check byte} reserved(1)
// used length, eeOptions(13 bytes from 32), then the string groups in the order of their words.
#include "devices/legacy/VPluggedMemoryMap01DA0_123_01.h"

#include "analog/AnalogXml.h"
#include "controller/VUniModule.h"
#include "devices/legacy/TReport_01DA01_01_10.h"
#include "foundation/XmlUtils.h"
#include "model/TextConstraints.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"

VPluggedMemoryMap01DA0_123_01::VPluggedMemoryMap01DA0_123_01(VUniModule& owner, int enabled, int brandVariant,
                                                             OlderFrameFactory frameFactory)
    : VOlderLayoutMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMap01DA0_123_01::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type01, 0x0108}, {Type02, 0x0200}, {Type03, 0x0108}};
  return rows;
}

// Sets known on both outcomes, so the caller need not preset it; an unknown type gives false and
// an empty name. The options and the version have no say in the name.
std::string VPluggedMemoryMap01DA0_123_01::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  known = true;
  if (typeCode == Type01) return "KX0 Siemens M1";
  if (typeCode == Type02) return "KX2 Siemens xC35";
  if (typeCode == Type03) return "KX1 Siemens A1/TC35";
  known = false;
  return {};
}

// Grades the version against the layout built here. For Type01 and Type03, 1.8 and 1.12 are exact,
// 1.7 gets kScoreKnownType - 1000 and 2.0 gets kScoreKnownType + 1000. For Type02 the minor number
// is ignored: 2.x is exact, 1.x lands 2000 below and 3.x 2000 above. Match decides by this
// distance whether to build.
int VPluggedMemoryMap01DA0_123_01::Score(uint32_t typeCode, uint8_t major, uint8_t minor)
{
  if (typeCode == Type01 || typeCode == Type03) {
    if (major == 1 && minor >= 8) return kScoreExact;
    return major >= 2 ? kScoreKnownType + 1000 : kScoreKnownType - 1000;
  }
  if (typeCode == Type02) {
    if (major == 2) return kScoreExact;
    return major >= 3 ? kScoreKnownType + 2000 : kScoreKnownType - 2000;
  }
  return 0;
}

// An unknown type returns before anything is touched. Otherwise the base Match runs whether or not
// the module was built here; its result is dropped and the score is what the caller gets.
int VPluggedMemoryMap01DA0_123_01::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                         bool build)
{
  const int score = Score(typeCode, major, minor);
  if (score == 0) return 0;
  // An older device than the module knows is told apart by its score and never built.
  if (build && score > kScoreKnownType) {
    // The flag can be ignored: a score other than 0 already means one of the three types. The name
    // is stored because BuiltModelName gets no type code later.
    bool known = false;
    Model = ModelName(typeCode, options, 0, known);
    Build();
  }
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}

namespace {

using older::OutputPart;

// The rows are numbered from 0 on the screen, the phones in the file too.
const older::OutputRowPlan kKx2OutputRows{{{OutputPart::Name, "Name"},
                                        {OutputPart::StateL, "StateL"},
                                        {OutputPart::StateH, "StateH"},
                                        {OutputPart::Pulse, "Impulse"},
                                        {OutputPart::Negate, "Negate"},
                                        {OutputPart::Mention, "InStateMessage"}},
                                       older::CommandPrefixes::LaterAgainstEarlier};
const older::PhoneRowPlan kKx2PhoneRows{"Phone", 0, true, true, 0};

} // namespace

// Builds settings, image bytes and XML elements in one pass. The NextOption calls fix the place of
// each option byte and the StringGroup calls the order of the groups, so moving one changes the
// image even where the XML would stay the same. ClosePointers comes after the last group and
// FinishBuild at the very end.
void VPluggedMemoryMap01DA0_123_01::Build()
{
  using analogxml::FindOrAddElement;
  TOlderSettings& s = Settings;
  s.FirstRowNumber = 0;
  VZelXmlNode& configuration = StartBuild(std::make_unique<TReport_01DA01_01_10>(), older::ReservedWords(true));
  VZelXmlNode* general = configuration.AddChild("General");
  // Created up front so that their order in the file follows this list and not the order in which
  // the bytes below are bound; FindOrAddElement then finds the element already there.
  for (const char* name : {"SendNotAuthToT0", "SendStateToT0", "AuthenticationByPIN", "ValidityPeriod",
                           "SMSSendAttempts", "InitStrings", "PowerSaveMode", "AllPhonesInternational"})
    general->AddChild(name);
  VZelXmlNode* inits = general->FindChild("InitStrings");
  VZelXmlNode* inputs = configuration.AddChild("DigitalInputs");
  inputs->SetKeyAttribute("name");
  VZelXmlNode* outputs = configuration.AddChild("DigitalOutputs");
  outputs->SetKeyAttribute("name");
  VZelXmlNode* phones = configuration.AddChild("Phones");
  phones->SetKeyAttribute("name");

  // The header fills 32 bytes: the 13 words take 26, then come two fixed bytes, the check byte,
  // one reserved byte and the two bytes of the used length. The options begin right behind it.
  BuildHeader(1);
  s.OptionsA = NextOption(0);
  BitElement(s.OptionsA, 0, general, "SendNotAuthToT0");
  BitElement(s.OptionsA, 5, general, "SendStateToT0");
  BitElement(s.OptionsA, 7, general, "AuthenticationByPIN");
  s.OptionsB = NextOption(0);
  s.ValidityPeriod = NextOption(169, false).Byte;
  s.ValidityPeriod->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(general, "ValidityPeriod"),
                                                        older::ValidityText, older::ValidityFromText);
  // Down to DoutNegate the bytes are only given their places; the two output bytes are handed to
  // OutputRows near the end.
  s.Accept = NextOption(0);
  s.Events = NextOption(0);
  s.DinMention = NextOption(0);
  s.DinLH = NextOption(0);
  s.DinHL = NextOption(0);
  s.DinNegate = NextOption(0);
  s.DoutMention = NextOption(0);
  s.DoutNegate = NextOption(0);
  s.PulseLength = NextOption(0, false).Byte;
  s.PulseLength->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(outputs, "PulseLength"), older::TenthsText,
                                                     older::TenthsFromText);
  s.SmsAttempts = NextOption(0, false).Byte;
  // Any count the unit holds, as its read takes it; the page keeps typed ones to 31.
  s.SmsAttempts->MakeDependant<VSettingByte2XmlText>(FindOrAddElement(general, "SMSSendAttempts"), uint8_t(0xFF),
                                                     VSettingByte2XmlText::xfNumber);

  VESGDakGroup& dinNames = StringGroup("eeDinNames");
  VESGDakGroup& dinStateL = StringGroup("eeDinStateL");
  VESGDakGroup& dinStateH = StringGroup("eeDinStateH");
  VESGDakGroup& messLH = StringGroup("eeMessInLH");
  VESGDakGroup& messHL = StringGroup("eeMessInHL");
  VESGDakGroup& doutNames = StringGroup("eeDOutNames");
  VESGDakGroup& outStateL = StringGroup("eeOutStateL");
  VESGDakGroup& outStateH = StringGroup("eeOutStateH");
  VESGDakGroup& outImp = StringGroup("eeOutImp");
  VESGDakGroup& numbers = StringGroup("eeTelNumbers");
  VESGDakGroup& prefixes = StringGroup("eePrefixes");

  PhoneRows(kKx2PhoneRows, numbers, &prefixes, phones);

  // The order of the Text calls is the order of the strings in the group: name, PIN, SCA, then the
  // five event texts. The BitElement calls between them take no room in the group; they put each
  // switch next to its text in the XML.
  VESGDakGroup& initGroup = StringGroup("eeInits");
  BitElement(s.OptionsB, 4, general, "PowerSaveMode");
  s.StationName = &Text(initGroup, inits, "StationName");
  s.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kStationNameCharacters, {}, true});
  s.PIN = &Text(initGroup, inits, "PIN");
  s.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  s.SCA = &Text(initGroup, inits, "SCA");
  PlainText(*s.SCA);
  analogxml::CodeAsSmsCentre(*s.SCA);
  BitElement(s.OptionsA, 6, inits, "SendNotAuthorized");
  s.NotAuthorized = &Text(initGroup, inits, "TextNotAuthorized");
  BitElement(s.OptionsB, 3, inits, "SendMainPowerOff");
  s.MainPowerOff = &Text(initGroup, inits, "TextMainPowerOff");
  BitElement(s.OptionsB, 2, inits, "SendMainPowerOn");
  s.MainPowerOn = &Text(initGroup, inits, "TextMainPowerOn");
  BitElement(s.OptionsB, 1, inits, "SendDeviceOff");
  s.DeviceOff = &Text(initGroup, inits, "TextDeviceOff");
  BitElement(s.OptionsB, 0, inits, "SendDeviceOn");
  s.DeviceOn = &Text(initGroup, inits, "TextDeviceOn");
  // The name and the PIN are left out here, as they have character filters of their own.
  for (VSVBA_DakString* text : {s.NotAuthorized, s.MainPowerOff, s.MainPowerOn, s.DeviceOff, s.DeviceOn})
    PlainText(*text);
  ShowPageFields(*inits, {"SheetGeneral", "Obecné"}, older::kOlderMessageFields);

  ClosePointers(0x3F, 0xF5);

  InputRows(older::kTransitionInputRows, {&dinNames, &dinStateL, &dinStateH, &messLH, &messHL}, inputs);

  // The slots are fixed: name, state L, state H, pulse. A group in the wrong slot would put its
  // strings under another element.
  OutputRows(kKx2OutputRows, {&doutNames, &outStateL, &outStateH, &outImp}, outputs, s.Outputs, s.DoutMention,
             s.DoutNegate);
  AlwaysInternational(general, true);
  FinishBuild();
}
