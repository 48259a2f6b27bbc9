// The 07/08-D3-02 image, in append order: pointers{29 address words, 31 17, check byte} reserved(3)
// (a 64-byte header without a used-length word), eeOptions(75 bytes from 64), eeMessInLH, eeOutImp,
// the 24 phone lists, eeTemperTexts, eeInits.
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"

#include "analog/AnalogXml.h"
#include "controller/VUniModule.h"
#include "devices/legacy/TReport_07D302_07_00.h"
#include "foundation/XmlUtils.h"
#include "lists/VPhoneList.h"
#include "model/TextConstraints.h"
#include "model/TimeValues.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"
#include "model/XmlNodeElement.h"
#include "protocol/KxMonitoringView.h"

#include <charconv>

namespace {

// A whole number from min to max, blanks around it allowed.
bool Kx4xNumber(const std::string& text, int min, int max, int& value)
{
  // Trims by index and parses in place. For " +12 " a ends on the 1 and b just behind the 2, so
  // value becomes 12; "12 3" fails because the parse stops at the inner blank.
  size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return false;
  const size_t b = text.find_last_not_of(" \t\r\n") + 1;
  // from_chars takes a minus sign but no plus, so a plus is stepped over here. A lone "+" leaves
  // an empty range, which fails.
  if (text[a] == '+') ++a;
  const auto [end, error] = std::from_chars(text.data() + a, text.data() + b, value);
  // The parse must use up the whole trimmed text. value may already be overwritten when the range
  // test fails, so the callers pass a local and copy it only on success.
  return error == std::errc() && end == text.data() + b && value >= min && value <= max;
}

// The bounds as the unit's signed byte holds them; the page keeps typed ones to -55..125.
std::string Kx4xSignedText(uint8_t value) { return std::to_string(int(int8_t(value))); }

// Stores the number in two's complement: "-5" becomes the byte 251, which Kx4xSignedText turns
// back into -5. The byte is left alone when the text fails.
bool Kx4xTemperatureFromText(const std::string& text, uint8_t& value)
{
  int v = 0;
  if (!Kx4xNumber(text, -128, 127, v)) return false;
  value = uint8_t(int8_t(v));
  return true;
}

std::string Kx4xNumberText(uint8_t value) { return std::to_string(value); }

// Any byte, as a read of the unit or its .eep takes it (a new unit holds the pulse length 0): a file
// saved after a read must write the unit back as it was. The page keeps what is typed to its limits.
bool Kx4xByteFromText(const std::string& text, uint8_t& value)
{
  int v = 0;
  if (!Kx4xNumber(text, 0, 255, v)) return false;
  value = uint8_t(v);
  return true;
}

// An input of a redirection as the page's combo names it: "G1" for the value 0. A file saved where
// no page was shown holds the value itself ("0").
std::string Kx4xInputChoiceText(uint8_t value) { return "G" + std::to_string(value + 1); }

bool Kx4xInputChoiceFromText(const std::string& text, uint8_t& value)
{
  // The two forms count differently: "G3" gives 2, a plain "3" gives 3. The test for a blank text
  // must come before text[a] is read.
  const size_t a = text.find_first_not_of(" \t\r\n");
  int v = 0;
  if (a == std::string::npos) return false;
  if (text[a] != 'G' && text[a] != 'g') return Kx4xByteFromText(text, value);
  // Every byte the unit may hold, as the page would name it ("G256" for 255).
  if (!Kx4xNumber(text.substr(a + 1), 1, 256, v)) return false;
  value = uint8_t(v - 1);
  return true;
}

// An output is its pulse command and its negate bit.
const older::OutputRowPlan kKx4xOutputRows{
    {{older::OutputPart::Pulse, "ImpulseCommand"}, {older::OutputPart::Negate, "Negate"}}};

const older::PageCaption kKx4xGeneral{"SheetGeneral", "Obecné"}, kKx4xTemperature{"SheetTemp", "Kontrola teploty"};
const older::PageField kKx4xInits[] = {{"FaxGateway", {"LabelFaxGateway", "Faxová brána:"}},
                                       {"FaxPrefix", {"LabelFaxPrefix", "Prefix faxu:"}},
                                       {"DeviceCodeEnable", {"CheckDeviceCode", "Kód zařízení"}},
                                       {"DeviceCode", {"CheckDeviceCode", "Kód zařízení"}}};
const older::PageField kKx4xCredit[] = {
    {"TestAfter", {"RBtnCreditTestEnable", "Po počtu událostí:"}, {"GroupBoxCredit", "Kontrola kreditu"}},
    {"Question", {"LabelCreditQuestion", "Dotaz na kredit:"}, {"GroupBoxCredit", "Kontrola kreditu"}},
    {"Destination", {"LabelCreditDestination", "Číslo pro dotaz:"}, {"GroupBoxCredit", "Kontrola kreditu"}}};
// A transition's message and its two boxes stand in the row its caption heads.
const older::PageCaption kKx4xBelowToWithin{"LabelTempLM", "Pod dolní mezí -> v rozmezí"},
    kKx4xWithinToAbove{"LabelTempMH", "V rozmezí -> nad horní mezí"},
    kKx4xAboveToWithin{"LabelTempHM", "Nad horní mezí -> v rozmezí"},
    kKx4xWithinToBelow{"LabelTempML", "V rozmezí -> pod dolní mezí"};
// In the names L is below the lower bound, M between the bounds and H above the upper one, so LM
// is the step from below into the range. The switches have a table of their own because they sit
// under Temperature/Options, and ShowPageFields is called for one parent node at a time.
const older::PageField kKx4xTemperatureFields[] = {{"BoundLow", {"LabelTempBoundLo", "Dolní mez (°C):"}},
                                                   {"BoundHigh", {"LabelTempBoundHi", "Horní mez (°C):"}},
                                                   {"MessageTextLM", {"LabelTempMess", "Text zprávy"}, kKx4xBelowToWithin},
                                                   {"MessageTextMH", {"LabelTempMess", "Text zprávy"}, kKx4xWithinToAbove},
                                                   {"MessageTextHM", {"LabelTempMess", "Text zprávy"}, kKx4xAboveToWithin},
                                                   {"MessageTextML", {"LabelTempMess", "Text zprávy"}, kKx4xWithinToBelow}};
const older::PageField kKx4xTemperatureOptions[] = {
    {"SendOnEvent", {"CheckSendTemp", "Uvádět teplotu ve zprávách o událostech"}},
    {"SendOnTransitionLM", {"CheckSendTempLM", "Poslat zprávu"}, kKx4xBelowToWithin},
    {"SendOnTransitionMH", {"CheckSendTempMH", "Poslat zprávu"}, kKx4xWithinToAbove},
    {"SendOnTransitionHM", {"CheckSendTempHM", "Poslat zprávu"}, kKx4xAboveToWithin},
    {"SendOnTransitionML", {"CheckSendTempML", "Poslat zprávu"}, kKx4xWithinToBelow},
    {"SendFaxOnTransitionLM", {"CheckSendTempFaxLM", "Poslat fax"}, kKx4xBelowToWithin},
    {"SendFaxOnTransitionMH", {"CheckSendTempFaxMH", "Poslat fax"}, kKx4xWithinToAbove},
    {"SendFaxOnTransitionHM", {"CheckSendTempFaxHM", "Poslat fax"}, kKx4xAboveToWithin},
    {"SendFaxOnTransitionML", {"CheckSendTempFaxML", "Poslat fax"}, kKx4xWithinToBelow}};

} // namespace

VPluggedMemoryMap08__D3__02::VPluggedMemoryMap08__D3__02(VUniModule& owner, int enabled, int brandVariant,
                                                         OlderFrameFactory frameFactory)
    : VOlderLayoutMap(owner, enabled, brandVariant, std::move(frameFactory))
{
}

VPluggedMemoryMap08__D3__02::~VPluggedMemoryMap08__D3__02() = default;

// The 07-D3-02 shares the 08-D3-02's layout: served by the simulator, not offered by File > New.
const std::vector<DeviceTypeRow>& VPluggedMemoryMap08__D3__02::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type08, 0x0700},
                                                  {Type08 | EightInputs, 0x0700, "8", ""},
                                                  {Type07, 0x0700, "", "", false},
                                                  {Type07 | EightInputs, 0x0700, "8", "", false}};
  return rows;
}

std::string VPluggedMemoryMap08__D3__02::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  // Asked with major 7 because only the type matters here: a known type then scores exact, any
  // other 0.
  known = Score(typeCode, 7) != 0;
  if (!known) return {};
  return typeCode & EightInputs ? "TR5500/5510 (8)" : "TR5500/5510 (24)";
}

std::string VPluggedMemoryMap08__D3__02::BuiltModelName() const
{
  return Variant == 1 ? "TR5500/5510 (8)" : "TR5500/5510 (24)";
}

// Gives just the pulse text, since the output rows of this unit have no name or states. False
// comes back for an index out of range and for an output whose Pulse is null; the range is tested
// while the index is still signed, before the cast.
bool VPluggedMemoryMap08__D3__02::LiveOutput(int index, KxDigOutputTexts& out) const
{
  if (index < 0 || index >= TKx4xSettings::kOutputs || !Kx4x.Outputs[size_t(index)].Pulse) return false;
  out = {"", "", "", older::LiveText(Kx4x.Outputs[size_t(index)].Pulse)};
  return true;
}

// Compares whole type codes, with and without the eight-input flag, and looks at the major number
// alone: 7 is exact, 6 gets kScoreKnownType - 7000 and 8 gets kScoreKnownType + 7000.
int VPluggedMemoryMap08__D3__02::Score(uint32_t typeCode, uint8_t major)
{
  if (typeCode != Type07 && typeCode != Type08 && typeCode != (Type07 | EightInputs) &&
      typeCode != (Type08 | EightInputs))
    return 0;
  if (major == 7) return kScoreExact;
  return major > 7 ? kScoreKnownType + 7000 : kScoreKnownType - 7000;
}

// An older major scores below kScoreKnownType and is not built. The top byte of the type code goes
// to BuildSettings as the variant, and the same byte is kept in the code handed to the base Match.
int VPluggedMemoryMap08__D3__02::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  const int score = Score(typeCode, major);
  if (score == 0) return 0;
  if (build && score > kScoreKnownType) BuildSettings(int(typeCode >> 24));
  // A 07-D3-02 is built like an 08-D3-02, so its pages take the 08's texts.
  VPluggedMemoryMap::Match(Type08 | (typeCode & 0xFF000000), options, major, minor, build);
  return score;
}

// Wraps a node for the settings that want an IXmlElement. Elements owns the wrapper and the caller
// borrows it until Teardown; since the vector holds pointers, its growth does not move wrappers
// already handed out. Null gives null.
IXmlElement* VPluggedMemoryMap08__D3__02::Element(VZelXmlNode* node)
{
  if (!node) return nullptr;
  Elements.push_back(std::make_unique<XmlNodeElement>(*node));
  return Elements.back().get();
}

// Adds one timed service: 0 and 1 have a source and a destination input, 2 is the quiet one, with
// times only. Its bytes go into the options at the point of the call: start, stop, source,
// destination. ServiceFlags must already be set, as the service binds two of its bits.
void VPluggedMemoryMap08__D3__02::Service(int s, VZelXmlNode* bypasses, VESGDakGroup& options)
{
  using analogxml::FindOrAddElement;
  TKx4xSettings& k = Kx4x;
  TKx4xSettings::Service& service = k.Services[size_t(s)];
  VSettingTop& root = *Owner.SettingsRoot();
  const bool quiet = s == 2;
  const int bit = 2 * s;  // the on bit; the one above it is the over-the-week bit
  auto group = std::make_unique<VEepSettingGroup>("bypass" + std::to_string(s + 1));
  VEepSettingGroup& bytes = *group;
  AddEepSetting(std::move(group));
  options.addSubSetting(&bytes);

  VZelXmlNode* item = bypasses->AddChild(std::string("Bypass name=\"") + (quiet ? "quiet1" : std::to_string(s + 1)) + "\"");
  BitElement(k.ServiceFlags, bit, item, "master");
  // A new service runs from 0:00 to 0:30 on Monday: byte 3 is the day and byte 1 the minutes in
  // BCD, so 0x30 is 30. The two times differ from the start, which the checks below ask for.
  service.Start = &root.Add(std::make_unique<VSVBA_4>(nullptr, 0));
  service.Start->SetByte(3, 1);  // Monday 0:00:00
  service.Stop = &root.Add(std::make_unique<VSVBA_4>(nullptr, 0));
  service.Stop->SetByte(3, 1);  // Monday 0:30:00
  service.Stop->SetByte(1, 0x30);
  service.StartParts = &service.Start->MakeDependant<VSVBA_42BypassTime>();
  service.StartParts->SetXmlNode(Element(FindOrAddElement(item, "Start")));
  service.StopParts = &service.Stop->MakeDependant<VSVBA_42BypassTime>();
  service.StopParts->SetXmlNode(Element(FindOrAddElement(item, "Stop")));
  bytes.addSubSetting(service.Start->GetEep());
  bytes.addSubSetting(service.Stop->GetEep());
  // The mask is the over-the-week bit: 2, 8 and 32 for services 0, 1 and 2. Each service hangs its
  // own validator on the one shared flag byte.
  k.ServiceFlags.Byte->MakeDependant<VSettingBitValidatorBypassOverSunday>(uint8_t(2u << bit), *service.Start,
                                                                           *service.Stop);
  service.Start->MakeDependant<VSVBA_ConstraintDifValsWarn>(std::vector<VSettingVarByteArray*>{service.Stop}, "Texts",
                                                            "BypassTimesShouldDiffer");
  service.Stop->MakeDependant<VSVBA_ConstraintDifValsWarn>(std::vector<VSettingVarByteArray*>{service.Start}, "Texts",
                                                           "BypassTimesShouldDiffer");
  // The quiet service ends here with Source and Destination not set, so code that goes through the
  // services must allow for that.
  if (quiet) return;
  service.Source = &root.Add(std::make_unique<VSettingByte>());
  bytes.addSubSetting(service.Source->GetEep());
  service.Source->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(item, "Source"), Kx4xInputChoiceText,
                                                      Kx4xInputChoiceFromText);
  service.Destination = &root.Add(std::make_unique<VSettingByte>());
  // Starts as G2, so that it differs from a source of 0, which is G1.
  service.Destination->LoadValue(1);
  bytes.addSubSetting(service.Destination->GetEep());
  service.Destination->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(item, "Destination"), Kx4xInputChoiceText,
                                                           Kx4xInputChoiceFromText);
  service.Source->MakeDependant<VSB_ConstraintDifVals>(std::vector<VSettingByte*>{service.Destination}, uint8_t(0),
                                                       uint8_t(31));
  service.Destination->MakeDependant<VSB_ConstraintDifVals>(std::vector<VSettingByte*>{service.Source}, uint8_t(0),
                                                            uint8_t(31));
}

// Builds either variant in one pass. The order of the calls that add bytes is the byte order in
// the image, while the XML elements hang where their parents are; a line can therefore look out of
// place for the XML and still have to stay. Kx4x keeps pointers to the settings until Teardown.
void VPluggedMemoryMap08__D3__02::BuildSettings(int variant)
{
  using analogxml::FindOrAddElement;
  // Any value but 1 becomes 0, the 24-input form; Teardown uses -1 for nothing built.
  Variant = variant == 1 ? 1 : 0;
  TKx4xSettings& k = Kx4x;
  VZelXmlNode& configuration = StartBuild(std::make_unique<TReport_07D302_07_00>(), older::ReservedWords(true));
  Settings.FirstRowNumber = 1;  // the pages number the rows from 1
  VSettingTop& root = *Owner.SettingsRoot();
  VEepSettingGroup& image = Owner.GetImage().Root();

  // The 29 words take 58 bytes; two fixed bytes, the check byte and three reserved ones bring the
  // header to 64, where the options begin.
  BuildHeader(3, kHeaderLength, false);
  VZelXmlNode* general = configuration.AddChild("General");
  k.Options = NextOption(0x02);
  // The mask 0xFB takes in all bits but 2, the only one with an element, and 0x02 is the value the
  // byte starts with.
  k.Options.Byte->MakeDependant<VSettingByteMask>(ByteBits{0xFB, 0x02});
  BitElement(k.Options, 2, general, "InMessageSendTime");
  k.ValidityPeriod = NextOption(169, false).Byte;
  k.ValidityPeriod->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(general, "ValidityPeriod"), older::ValidityText,
                                                        older::ValidityFromText);
  for (auto* run : {&k.DinLH, &k.DinFax})
    for (older::OptionByte& byte : *run) byte = NextOption(0);
  k.DoutNegate = NextOption(0);
  VZelXmlNode* inputs = configuration.AddChild("DigitalInputs");
  inputs->SetKeyAttribute("name");
  VZelXmlNode* outputs = configuration.AddChild("DigitalOutputs");
  outputs->SetKeyAttribute("name");

  // A new configuration must pass its own limits: the pulse length starts at 1 s.
  k.PulseLength = NextOption(1, false).Byte;
  k.PulseLength->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(outputs, "PulseLength"), Kx4xNumberText,
                                                     Kx4xByteFromText);
  k.SmsAttempts = NextOption(3, false).Byte;
  k.SmsAttempts->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(general, "SmsSendAttempts"), Kx4xNumberText,
                                                     Kx4xByteFromText);

  VZelXmlNode* temperature = general->AddChild("Temperature");
  k.TempLow = NextOption(0, false).Byte;
  k.TempLow->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(temperature, "BoundLow"), Kx4xSignedText,
                                                 Kx4xTemperatureFromText);
  // A fixed 0 follows each bound. It has no setting, but without it the options behind it would
  // move up by one byte.
  AppendFixed(*Options, 0);
  k.TempHigh = NextOption(0, false).Byte;
  k.TempHigh->MakeDependant<VSettingByte2XmlForm>(FindOrAddElement(temperature, "BoundHigh"), Kx4xSignedText,
                                                  Kx4xTemperatureFromText);
  AppendFixed(*Options, 0);
  // Set on both bounds, so that a change of either is checked; this has to wait until TempHigh
  // exists.
  k.TempLow->MakeDependant<VSB_ConstraintLEGE>(*k.TempHigh, LEGEOptions{true, true});
  k.TempHigh->MakeDependant<VSB_ConstraintLEGE>(*k.TempLow, LEGEOptions{false, true});
  VZelXmlNode* temperatureOptions = temperature->AddChild("Options");
  // Bits 0 to 3 stand for the steps LM, MH, HM and ML; TempFax and the message texts below use the
  // same order. Bits 4 to 6 have no element.
  k.TempFlags = NextOption(0);
  BitElement(k.TempFlags, 0, temperatureOptions, "SendOnTransitionLM");
  BitElement(k.TempFlags, 1, temperatureOptions, "SendOnTransitionMH");
  BitElement(k.TempFlags, 2, temperatureOptions, "SendOnTransitionHM");
  BitElement(k.TempFlags, 3, temperatureOptions, "SendOnTransitionML");
  BitElement(k.TempFlags, 7, temperatureOptions, "SendOnEvent");
  k.TempFax = NextOption(0);
  BitElement(k.TempFax, 0, temperatureOptions, "SendFaxOnTransitionLM");
  BitElement(k.TempFax, 1, temperatureOptions, "SendFaxOnTransitionMH");
  BitElement(k.TempFax, 2, temperatureOptions, "SendFaxOnTransitionHM");
  BitElement(k.TempFax, 3, temperatureOptions, "SendFaxOnTransitionML");

  // The settings root takes the clock itself, and its bytes are added to the options separately.
  // Without the second call it would have no room in the image.
  k.Clock = &root.Add(std::make_unique<VSVBA_7>(nullptr, true));
  Options->addSubSetting(k.Clock->GetEep());
  for (older::OptionByte& byte : k.DinDisplay) byte = NextOption(0);
  k.ServiceFlags = NextOption(0);

  VZelXmlNode* bypasses = configuration.AddChild("Bypasses");
  bypasses->SetKeyAttribute("name");
  Service(0, bypasses, *Options);
  Service(1, bypasses, *Options);
  VZelXmlNode* credit = general->AddChild("Credit");
  k.CreditAfter = NextOption(0, false).Byte;
  k.CreditAfter->MakeDependant<VSettingByte2XmlText>(FindOrAddElement(credit, "TestAfter"), uint8_t(0xFF),
                                                     VSettingByte2XmlText::xfNumber);
  // The quiet service comes after the credit count because its bytes do. Called next to the other
  // two, it would swap places with CreditAfter in the image.
  Service(2, bypasses, *Options);
  k.TimeZone = &root.Add(std::make_unique<VSVBA_TZIbrask>(nullptr));
  Options->addSubSetting(k.TimeZone->GetEep());

  VESGDakGroup& messages = StringGroup("eeMessInLH");
  VESGDakGroup& pulses = StringGroup("eeOutImp");
  // Runs over all inputs in both variants: one beyond ShownInputs() gets no row and no elements,
  // but its text, phone list and address word still take their places, so both variants share one
  // layout.
  for (int i = 0; i < TKx4xSettings::kInputs; ++i) {
    VZelXmlNode* row = i < ShownInputs() ? inputs->AddChild("DigitalInput name=\"" + std::to_string(i + 1) + "\"")
                                         : nullptr;
    TKx4xSettings::Input& in = k.Inputs[size_t(i)];
    in.MessLH = &Text(messages, row, row ? "MessageLH" : nullptr);
    // One bit per input: number 14 on the page is i = 13, so byte 1, bit 5.
    const int byte = i / 8, bit = i % 8;
    if (row) {
      BitElement(k.DinLH[size_t(byte)], bit, row, "SendOnTransitionLH");
      BitElement(k.DinFax[size_t(byte)], bit, row, "SendFaxOnTransitionLH");
      BitElement(k.DinDisplay[size_t(byte)], bit, row, "SendToDisplay");
    }
    in.Phones = &root.Add(std::make_unique<VPhoneList>(nullptr, "FormPhoneList", "Caption",
                                                       "Seznam pro digitální vstup %1", i));
    // The unit reads a list at its address even when it is empty: it takes its closing 0.
    in.Phones->GetEep()->AbsentWhenEmpty = false;
    // The list goes straight to the image root, behind eeMessInLH and eeOutImp, whose groups were
    // opened before the loop. Its address word is added to the pointers at the end of the pass, so
    // both follow the order of the inputs.
    image.addSubSetting(in.Phones->GetEep());
    if (row) {
      VZelXmlNode* phones = FindOrAddElement(row, "Phones");
      in.Phones->SetXmlNode(Element(phones));
      // Named by the list's window, which the input's row opens.
      ShowRow(*phones, [list = in.Phones] { return list->GetCaption(); });
    }
    Pointers->addSubSetting(in.Phones->GetEep()->GetAddrWord());
  }

  // Only the pulse slot is filled, and the empty braces stand where the other units pass their
  // mention byte, in line with a plan of pulse and negate.
  OutputRows(kKx4xOutputRows, {nullptr, nullptr, nullptr, &pulses}, outputs, k.Outputs, {}, k.DoutNegate);

  VESGDakGroup& temperTexts = StringGroup("eeTemperTexts");
  const char* const transitions[] = {"MessageTextLM", "MessageTextMH", "MessageTextHM", "MessageTextML"};
  // The unit sends its temperature messages as written, in its own code page.
  for (size_t t = 0; t < 4; ++t) k.TempMessages[t] = &Text(temperTexts, temperature, transitions[t]);

  VZelXmlNode* inits = general->AddChild("InitStrings");
  // The strings lie in the order of the calls below: PIN, SCA, fax prefix, fax gateway, device
  // code, credit question, credit destination. The last two belong to the Credit element in the
  // XML but are kept in this group.
  VESGDakGroup& initGroup = StringGroup("eeInits");
  k.PIN = &Text(initGroup, inits, "PIN");
  k.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  k.SCA = &Text(initGroup, inits, "SCA");
  PlainText(*k.SCA);
  analogxml::CodeAsSmsCentre(*k.SCA);
  k.FaxPrefix = &Text(initGroup, inits, "FaxPrefix");
  PlainText(*k.FaxPrefix);
  // The phone numbers are semi-octets: folding letters or removing zero bytes would change them.
  const auto number = [&](VZelXmlNode* parent, const char* element) {
    // The bytes join eeInits at the moment of the call, so the order of the calls to number counts
    // like that of the Text calls. The setting belongs to the root, so the returned pointer
    // outlives the lambda.
    VSettingVarByteArray& n = root.Add(std::make_unique<VSVBA_TelNumPDU>());
    initGroup.addSubSetting(n.GetEep());
    n.MakeDependant<VTelNum2XmlText>(FindOrAddElement(parent, element), true);
    return &n;
  };
  k.FaxGateway = number(inits, "FaxGateway");
  // Made by hand and not with NextOption, which would take a byte of the options: the switch has
  // an element, but its byte is not added to the image here. Its Bits must exist before Bit(0) is
  // passed to the device code.
  k.DeviceCodeFlag.Byte = &root.Add(std::make_unique<VSettingByte>());
  k.DeviceCodeFlag.Bits = &k.DeviceCodeFlag.Byte->MakeDependant<VSettingBitByte>();
  k.DeviceCodeFlag.Byte->LoadValue(1);
  BitElement(k.DeviceCodeFlag, 0, inits, "DeviceCodeEnable");
  k.DeviceCode = &root.Add(std::make_unique<VSVBA_DakStringClearable>(nullptr, *k.DeviceCodeFlag.Bit(0)));
  initGroup.addSubSetting(k.DeviceCode->GetEep());
  k.DeviceCode->MakeDependant<VSettingVarByteArray2XmlText>(FindOrAddElement(inits, "DeviceCode"));
  k.DeviceCode->MakeDependant<VSVBA_ConstraintSubChar>('\0');
  k.DeviceCodeFlag.Byte->MakeDependant<VSB_ConstraintNStr2Bit>(
      ByteBits{1, 1}, std::vector<VSettingVarByteArray*>{k.DeviceCode}, false);
  k.CreditQuestion = &Text(initGroup, credit, "Question");
  PlainText(*k.CreditQuestion);
  k.CreditDestination = number(credit, "Destination");

  // The address words are all in by now: two groups, 24 lists and two more groups were added
  // above. A word added later would land behind the check byte.
  ClosePointers(0x31, 0x17);
  ShowPageWords(configuration);
  FinishBuild();
}

// Looks up the nodes made by BuildSettings and attaches the page captions to them. The named
// groups are used without a null test, so this must run after they are created, and a name changed
// there must be changed here too.
void VPluggedMemoryMap08__D3__02::ShowPageWords(VZelXmlNode& configuration)
{
  VZelXmlNode* general = configuration.FindChild("General");
  ShowPageFields(*general->FindChild("InitStrings"), kKx4xGeneral, kKx4xInits);
  ShowPageFields(*general->FindChild("Credit"), kKx4xGeneral, kKx4xCredit);
  VZelXmlNode* temperature = general->FindChild("Temperature");
  ShowPageFields(*temperature, kKx4xTemperature, kKx4xTemperatureFields);
  ShowPageFields(*temperature->FindChild("Options"), kKx4xTemperature, kKx4xTemperatureOptions);
  // The input's phone list keeps the name of its own window.
  static const std::vector<older::ShownCell> kInputCells{{"MessageLH", {"LabelDinMessLH", "Zpráva L->H"}},
                                                         {"SendOnTransitionLH", {"LabelDinSendMsg", "SMS"}},
                                                         {"SendFaxOnTransitionLH", {"LabelDinSendFax", "Fax"}},
                                                         {"SendToDisplay", {"LabelDinNadisp", "Na displej"}}};
  VZelXmlNode* inputs = configuration.FindChild("DigitalInputs");
  for (int i = 0; i < ShownInputs(); ++i)
    if (const VZelXmlNode* row = inputs->FindChild("DigitalInput name=\"" + std::to_string(i + 1) + "\""))
      ShowPageRow(*row, {"SheetDIns", "Logické vstupy"}, i + 1, kInputCells);
}

void VPluggedMemoryMap08__D3__02::Teardown()
{
  Kx4x = TKx4xSettings{};
  Variant = -1;
  VOlderLayoutMap::Teardown();
  // Cleared last: the service times and the phone lists were given plain pointers to these
  // wrappers, so the wrappers must outlive the settings.
  Elements.clear();
}
