// The 30-D3-82 image, in append order: pointers{20 address words, 42 A5, check byte} reserved(19)
// used length (the 64-byte header), eeOptions(181 bytes: 64 reserved, then the options), the 19
// string groups in the order of their words.
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"

#include "analog/AnalogXml.h"
#include "controller/TReport.h"
#include "controller/VUniModule.h"
#include "devices/adc-term/TReport_30D382_01_00.h"
#include "foundation/XmlUtils.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"
#include "model/VSettingWord.h"
#include "model/ValueConstraints.h"
#include "model/WordCodes.h"
#include "protocol/KxMonitoringView.h"

namespace {

using older::InputPart;

const older::InputRowPlan kTerm30InputRows{{{InputPart::Name, "Name"},
                                            {InputPart::StateL, "StateL"},
                                            {InputPart::StateH, "StateH"},
                                            {InputPart::MessLH, "MessageLH"},
                                            {InputPart::MessHL, "MessageHL"},
                                            {InputPart::Mention, "MentionInState"},
                                            {InputPart::SendLH, "SendOnTransitionLH"},
                                            {InputPart::SendHL, "SendOnTransitionHL"},
                                            {InputPart::Negate, "Invert"}}};
// The outputs are the output group's, each with its own pulse length.
const older::OutputRowPlan kTerm30OutputRows{{{older::OutputPart::Name, "Name"},
                                              {older::OutputPart::StateL, "StateL"},
                                              {older::OutputPart::StateH, "StateH"},
                                              {older::OutputPart::Pulse, "ImpulseCommand"},
                                              {older::OutputPart::Mention, "MentionInState"},
                                              {older::OutputPart::PulseLength, "ImpulseLength"},
                                              {older::OutputPart::Negate, "Negate"}},
                                             older::CommandPrefixes::EarlierAgainstLater};
// Word levels over the whole word.
const older::AnalogRowPlan kTerm30AnalogRows{older::AnalogElements("ValueInState", "MentionInState"), false, false,
                                             kxterm::kRawLow, kxterm::kRawHigh};
// Phones T1..T8, kept as "T0".."T7" in the file.
const older::PhoneColumns kTerm30PhoneColumns{
    {"LabelTelPhone", "Telefonní číslo"}, {"LabelTelAccept", "Příjem SMS"}, {"LabelTelSend", "Události"}, {}};
const older::PhoneRowPlan kTerm30PhoneRows{"User", 0, true, true, 1, &kTerm30PhoneColumns};

} // namespace

VPluggedMemoryMap30__D3__82::VPluggedMemoryMap30__D3__82(VUniModule& owner, int enabled, int brandVariant,
                                                         OlderFrameFactory frameFactory)
    : VThreeStateMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMap30__D3__82::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0100}};
  return rows;
}

std::string VPluggedMemoryMap30__D3__82::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  // The version is not consulted: each major of this type is named, including those that Match
  // does not build.
  known = typeCode == Type;
  return known ? "KX Term" : std::string();
}

// The score also decides on building, as Match builds only above kScoreKnownType. Major 2 and
// upwards get 1000 more and are built with the layout of major 1; major 0 gets 1000 less and is
// recognised without being laid out.
int VPluggedMemoryMap30__D3__82::Score(uint32_t typeCode, uint8_t major)
{
  if (typeCode != Type) return 0;
  if (major == 1) return kScoreExact;
  return major > 1 ? kScoreKnownType + 1000 : kScoreKnownType - 1000;
}

int VPluggedMemoryMap30__D3__82::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  const int score = Score(typeCode, major);
  // A foreign type code leaves before the base call, so neither the settings nor the base's
  // bookkeeping is touched.
  if (score == 0) return 0;
  // The base call below runs for every known type, built or not, and after the build when there is
  // one.
  if (build && score > kScoreKnownType) Build();
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}

// Takes the next N option bytes, each starting at 0, so the place of a run in the image follows
// from when it is added.
template <size_t N> void VPluggedMemoryMap30__D3__82::AddBitRun(kxterm::BitRun<N>& run)
{
  for (older::OptionByte& byte : run.Bytes) byte = NextOption(0);
}

// Builds the settings and their XML in one pass. Options and string groups are appended as they
// are requested, so the order of the calls is the layout of the image, and moving one shifts
// whatever follows it. The configuration elements are added along the way, in places in a
// different order from the image.
void VPluggedMemoryMap30__D3__82::Build()
{
  using analogxml::FindOrAddElement;
  using namespace kxterm;
  TOlderSettings& s = Settings;
  s.FirstRowNumber = 1;
  VZelXmlNode& configuration = StartBuild(std::make_unique<TReport_30D382_01_00>(), older::ReservedWords(false));
  VSettingTop& root = *Owner.SettingsRoot();
  VZelXmlNode* general = configuration.AddChild("General");

  // The header adds up to 64 bytes: 20 address words make 40, the 42 A5 and the check byte 3, the
  // reserve 19 and the used length 2. The 20 words are eeOptions and 19 string groups: 5 for
  // inputs, 4 for outputs, 8 for analog inputs, 1 for init strings and 1 for phones.
  BuildHeader(19, kxterm::kHeaderLength);
  NextReserved(64);
  s.OptionsA = NextOption(0);
  // The mask 0x43 names bits 0, 1 and 6, exactly those without an element, since bits 2, 3, 4, 5
  // and 7 get theirs below. A bit newly given an element has to leave the mask.
  s.OptionsA.Byte->MakeDependant<VSettingByteMask>(ByteBits{0x43, 0});
  BitElement(s.OptionsA, 2, general, "SendAlwaysToT0");
  BitElement(s.OptionsA, 3, general, "SendSwitchReport");
  BitElement(s.OptionsA, 4, general, "SendPowerReport");
  BitElement(s.OptionsA, 5, general, "OffOnLowBat");
  BitElement(s.OptionsA, 7, general, "EnableDataCalls");
  s.OptionsB = NextOption(0);
  // Here 0x7F names bits 0 to 6, which leaves bit 7 for the one element.
  s.OptionsB.Byte->MakeDependant<VSettingByteMask>(ByteBits{0x7F, 0});
  BitElement(s.OptionsB, 7, general, "UseDeviceCode");
  s.ValidityPeriod = NextOption(169, false).Byte;
  s.ValidityPeriod->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(general, "ValidityPeriod"),
                                                        older::ValidityText, older::ValidityFromText);
  s.Accept = NextOption(0);
  s.Events = NextOption(0);
  // The runs stand in the image in the order listed. That order is not regular: the analog runs
  // below have ML before LM and HM before MH, and the analog negation comes only after the level
  // words.
  for (auto* run : {&DinMention, &DinLH, &DinHL, &DinInvert}) AddBitRun(*run);
  AddBitRun(DoutMention);
  AddBitRun(DoutNegate);
  for (auto* run : {&AinMentionState, &AinMentionValue, &AinML, &AinLM, &AinHM, &AinMH}) AddBitRun(*run);
  // Lays the words out by kind, not by input: the LM level of every input, then every MH level,
  // then the two hystereses. So the LM word of input 1 is followed by that of input 2. The
  // settings root owns the words, the rows keep plain pointers, and Options gets their memory
  // part.
  const auto words = [&](VSettingWord* AnalogInput::*member) {
    for (AnalogInput& in : AnalogInputs) {
      in.*member = &root.Add(std::make_unique<VSettingWord>());
      Options->addSubSetting((in.*member)->GetEep());
    }
  };
  words(&AnalogInput::WordLevelLM);
  words(&AnalogInput::WordLevelMH);
  words(&AnalogInput::WordHystLM);
  words(&AnalogInput::WordHystMH);
  AddBitRun(AinNegate);
  for (Output& out : Outputs) out.PulseLength = NextOption(0, false).Byte;

  VZelXmlNode* inputs = configuration.AddChild("DigitalInputs");
  inputs->SetKeyAttribute("name");
  // The groups are made with the high states before the low ones, in the order of their address
  // words, but InputRows takes the low states first. Making the groups inside the call's list
  // would therefore swap the two in the image.
  VESGDakGroup& dinNames = StringGroup("eeDinNames");
  VESGDakGroup& dinStatesH = StringGroup("eeDinStatesH");
  VESGDakGroup& dinStatesL = StringGroup("eeDinStatesL");
  VESGDakGroup& dinMsgsLH = StringGroup("eeDinMsgsLH");
  VESGDakGroup& dinMsgsHL = StringGroup("eeDinMsgsHL");
  InputRows(kTerm30InputRows, {&dinNames, &dinStatesL, &dinStatesH, &dinMsgsLH, &dinMsgsHL}, inputs, Inputs,
            {DinMention.Bytes, DinLH.Bytes, DinHL.Bytes, DinInvert.Bytes});

  // Digital outputs.
  VZelXmlNode* outputs = configuration.AddChild("DigitalOutputs");
  outputs->SetKeyAttribute("name");
  VESGDakGroup& doutNames = StringGroup("eeDoutNames");
  VESGDakGroup& doutStatesH = StringGroup("eeDoutStatesH");
  VESGDakGroup& doutStatesL = StringGroup("eeDoutStatesL");
  VESGDakGroup& doutImps = StringGroup("eeDoutImps");
  // The group order differs from the argument order here too. Only the first byte of each run is
  // handed over, which gives mention and negation bits for at most eight outputs.
  OutputRows(kTerm30OutputRows, {&doutNames, &doutStatesL, &doutStatesH, &doutImps}, outputs, Outputs,
             DoutMention.Bytes[0], DoutNegate.Bytes[0]);

  // This makes the eight analog string groups, so the call has to stay between the output groups
  // and the init strings. It also needs the level words made above, because the rows link them to
  // their elements.
  BuildAnalogs(configuration);

  // Init strings.
  VZelXmlNode* inits = general->AddChild("InitStrings");
  // One group holds all seven init texts: station name, PIN, SCA and the four messages. They are
  // made in that order, so a text inserted among them would move the later ones.
  VESGDakGroup& initGroup = StringGroup("eeInits");
  s.StationName = &Text(initGroup, inits, "StationName");
  s.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kStationNameCharacters, {}, true});
  s.PIN = &Text(initGroup, inits, "PIN");
  s.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  s.SCA = &Text(initGroup, inits, "SCA");
  PlainText(*s.SCA);
  analogxml::CodeAsSmsCentre(*s.SCA);
  MsgPowerUp = &Text(initGroup, inits, "MsgOnPowerUp");
  MsgPowerDown = &Text(initGroup, inits, "MsgOnPowerDown");
  MsgSwitchOn = &Text(initGroup, inits, "MsgOnSwitchOn");
  MsgSwitchOff = &Text(initGroup, inits, "MsgOnSwitchOff");
  // The messages stand on a page of their own, each beside its label.
  static const older::PageField kMessages[] = {{"MsgOnPowerUp", {"LabelPowerUp", "Napájení obnoveno:"}},
                                               {"MsgOnPowerDown", {"LabelPowerDown", "Výpadek napájení:"}},
                                               {"MsgOnSwitchOn", {"LabelSwitchOn", "Zapnutí:"}},
                                               {"MsgOnSwitchOff", {"LabelSwitchOff", "Vypnutí:"}}};
  // The first entry of each field repeats the element name given to Text above, so the two have to
  // be renamed together.
  ShowPageFields(*inits, {"SheetMsg", "SMS zprávy"}, kMessages);

  // Phones.
  VZelXmlNode* phones = configuration.AddChild("PhoneNumbers");
  phones->SetKeyAttribute("name");
  VESGDakGroup& numbers = StringGroup("eeTelNumbers");
  PhoneRows(kTerm30PhoneRows, numbers, nullptr, phones);
  AlwaysInternational(general, true);

  // Closing comes after the last string group because the bytes 42 A5 and the check byte stand
  // behind all 20 address words. A group requested later would have no place in front of them.
  ClosePointers(0x42, 0xA5);
  FinishBuild();
}

// The scales come from the descriptor file.
void VPluggedMemoryMap30__D3__82::BuildAnalogs(VZelXmlNode& configuration)
{
  const TAnalogDescriptorFile file = AnalogDescriptorFileFor(Type, 1);
  // Folders set on the map replace the reader's own choice of where to look; with none set, the
  // call without folders leaves that choice to the reader.
  Scales = DescriptorFolders.empty() ? ReadAnalogScales(file) : ReadAnalogScales(file, DescriptorFolders);
  // The scales have to be in the rows before AnalogRows runs, as it passes each row's scale to the
  // level elements. Scales.Inputs needs an entry for every analog input.
  for (size_t i = 0; i < AnalogInputs.size(); ++i) AnalogInputs[i].Scale = Scales.Inputs[i];
  // The runs follow the field order of AnalogBits: state mention, value mention, negation, LM, ML,
  // MH, HM. All seven have the same type, so a swapped pair would compile and tie the elements to
  // the wrong bits.
  AnalogRows(kTerm30AnalogRows, configuration, AnalogInputs,
             {AinMentionState.Bytes, AinMentionValue.Bytes, AinNegate.Bytes, AinLM.Bytes, AinML.Bytes, AinMH.Bytes,
              AinHM.Bytes});
}

bool VPluggedMemoryMap30__D3__82::LiveInput(int index, KxDigInputTexts& out) const
{
  // The index counts from 0. The name pointer tells whether a layout exists: it is null before a
  // build and after Teardown, and then the method returns false and leaves out untouched.
  if (index < 0 || index >= kxterm::kInputs || !Inputs[size_t(index)].Name) return false;
  const kxterm::Input& in = Inputs[size_t(index)];
  out = {"", older::LiveText(in.Name), older::LiveText(in.StateL), older::LiveText(in.StateH)};
  return true;
}

bool VPluggedMemoryMap30__D3__82::LiveOutput(int index, KxDigOutputTexts& out) const
{
  // The same test as for the inputs; the range is checked first, so a negative index never reaches
  // the cast to size_t.
  if (index < 0 || index >= kxterm::kOutputs || !Outputs[size_t(index)].Name) return false;
  const kxterm::Output& o = Outputs[size_t(index)];
  out = {older::LiveText(o.Name), older::LiveText(o.StateL), older::LiveText(o.StateH), older::LiveText(o.Pulse)};
  return true;
}

bool VPluggedMemoryMap30__D3__82::LiveAnalogInput(int index, KxAnalogTexts& out) const
{
  if (index < 0 || index >= kxterm::kAnalogInputs || !AnalogInputs[size_t(index)].Name) return false;
  // Only the name is handed out, behind an empty first text; the three state texts of the row are
  // not part of the answer.
  out = {"", older::LiveText(AnalogInputs[size_t(index)].Name)};
  return true;
}

// Drops the pointers into the settings before the base takes its own part down. Clearing the rows
// makes the Live methods answer false until the next build; Scales may stay, since BuildAnalogs
// overwrites it.
void VPluggedMemoryMap30__D3__82::Teardown()
{
  MsgPowerUp = MsgPowerDown = MsgSwitchOn = MsgSwitchOff = nullptr;
  DinMention = DinLH = DinHL = DinInvert = {};
  DoutMention = DoutNegate = {};
  AinMentionState = AinMentionValue = AinML = AinLM = AinHM = AinMH = AinNegate = {};
  Inputs = {};
  Outputs = {};
  AnalogInputs = {};
  VThreeStateMap::Teardown();
}
