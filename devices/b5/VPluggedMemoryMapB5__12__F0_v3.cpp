// The B5 module of version 3. The image it builds, in append order:
//   [address of wholeEEP2] bootEEP{CRC, signature F0 12 B5 03 00 00, addresses, PIN, modem commands}
//   wholeEEP2{used length, wholeEEP{CRC, address table, static data (22 bytes), 16 reserved, FF F1,
//   five arrays (no analog outputs), user table, inits, FF F2, text groups, pool, analog text groups,
//   action-list bodies}}
// The image is the same for every variant and board but for the default kind of A1.
#include "devices/b5/VPluggedMemoryMapB5__12__F0_v3.h"

#include "analog/AinPool.h"
#include "analog/AnalogXml.h"
#include "analog/VOneAnaInput7.h"
#include "controller/VUniModule.h"
#include "devices/a-series/NewLayoutBuild.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/b5/B5Build.h"
#include "devices/b5/TReport_B512F0_01_00.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/BindingForms.h"
#include "model/LoadChanges.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"
#include "platform/DebugNote.h"
#include "platform/UiText.h"

#include <algorithm>

namespace {

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;

// One table row for a variant: "D" gives version 0x0300 with the options text "-D".
DeviceTypeRow B5v3Row(const char* variant) { return {B5v3::Type, 0x0300, variant, std::string("-") + variant}; }

const TB5Identity kB5v3Identity = {.types = {{B5v3::Type, "KX9"}},
                                   .rows = {B5v3Row("A"), B5v3Row("D"), B5v3Row("T")},
                                   .firstMajor = 3,
                                   .lastMajor = 3,
                                   .scoreOlder = VPluggedMemoryMapB5__12__F0_v3::ScoreOlder,
                                   .scoreNewer = VPluggedMemoryMapB5__12__F0_v3::ScoreNewer,
                                   .version3 = true};

// The caption of numbered event 0, the call to the device.
constexpr const char* kCallEventKey = "HintVDigInAction0";
constexpr const char* kCallEventCaption = "Volání";

// The characters allowed in the two DACS command texts that BuildInits adds.
const char* const kDacsCommandCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

// What a new analog input of version 3 starts with, by its code.
b5::AnalogForm B5v3AnalogForm(int code, int index, char variant)
{
  b5::AnalogForm f;
  f.code = code;
  f.index = index;
  f.caption = VPluggedMemoryMapB5__12__F0_v3::AnalogCaption(code);
  // Codes from 32 up belong to a board or the expansion; the four below are on the device itself.
  f.onExpansion = code >= 32;
  if (code <= 2) {
    f.kind = f.fixedKind = 255;
    f.filter = code == 0 ? 7 : 8;
  } else if (code == 3) {
    // A1 has no free choice of kind: 7 with the variant T, otherwise 1. ApplyOptions sets the same
    // two values when the variant changes later, so both places must agree.
    f.kind = f.fixedKind = variant == 'T' ? 7 : 1;
  } else {
    // The place on the board decides: code 65 is place 1, so kind 2 in degrees Celsius; code 66 is
    // place 2, so kind 1; code 68 is place 4, so kind 0.
    const int onBoard = code >= 64 ? code - 64 : code - 32;
    f.kind = onBoard <= 1 ? 2 : onBoard <= 3 ? 1 : 0;
    f.celsius = onBoard <= 1;
  }
  return f;
}

} // namespace

VPluggedMemoryMapB5__12__F0_v3::VPluggedMemoryMapB5__12__F0_v3(VUniModule& owner, int enabled, int brandVariant,
                                                               FrameKXA9v3Factory frameFactory, B5OptionsChooser chooser)
    : VB5Map(kB5v3Identity, owner, enabled, brandVariant, std::move(chooser)), FrameFactory(std::move(frameFactory))
{
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMapB5__12__F0_v3::Rows() { return kB5v3Identity.rows; }

VPluggedMemoryMapB5__12__F0_v3::~VPluggedMemoryMapB5__12__F0_v3() = default;

// The variant decides X10 and X11 and the communication state, the expansion board the inputs
// between PWW and that state. What remains, PWW included, is available whenever the index is in
// range.
bool VPluggedMemoryMapB5__12__F0_v3::DigitalInputAvailable(int index) const
{
  if (index == 9 || index == 10) return Options.Variant == 'D';
  if (index == kCommState) return Options.Variant == 'T';
  if (index > kPww && index < kCommState) return Options.ExpansionText == "EXP";
  return index >= 0 && index < kDigitalInputs;
}

bool VPluggedMemoryMapB5__12__F0_v3::AnalogInputListed(int code) const
{
  // Inputs above code 70 are built and kept in the image but never listed.
  return code <= 70 && b5::AnalogInstalled(code, Options);
}

// May run with nothing built, when the entries of AnalogInputs are null. The inputs are brought in
// line first, then the report, and the frame is told last so that it finds both ready.
void VPluggedMemoryMapB5__12__F0_v3::ApplyOptions(const std::string& options)
{
  b5::ParseOptions(options, Options, "ADT", true);
  for (VOneAnaInput7* in : AnalogInputs)
    if (in) {
      if (in->Number == 3) {
        in->Enabled = Options.Variant != 'D';
        // The kind follows the variant in the same way as in B5v3AnalogForm. With D the input is
        // disabled and keeps the kind it had.
        if (Options.Variant != 'D') in->SetFixedKind(Options.Variant == 'T' ? 7 : 1);
      } else if (in->Number == 1 || in->Number == 2) {
        // Codes 1 and 2 cannot be enabled under any options.
        in->Enabled = false;
      }
    }
  FitReportToOptions();
  if (FrameObject) FrameObject->OptionsApplied();
}

std::vector<VPluggedMemoryMap::LanguageText> VPluggedMemoryMapB5__12__F0_v3::LanguageTexts() const
{
  // The order is a contract with PutLanguageTexts, which takes the texts by position: the name
  // first, then the low and the OK state.
  return {{"EEPROM", "B5__12__F0_overrideA2", "BatNab"},
          {"EEPROM", "B5__12__F0_overrideA2l", "Low"},
          {"EEPROM", "B5__12__F0_overrideA2h", "OK"}};
}

void VPluggedMemoryMapB5__12__F0_v3::PutLanguageTexts(const std::vector<std::string>& texts)
{
  // Index 2 is the battery in this version, where AnalogCaption names code 2 "BAT"; the older
  // caption table has "CAP" there. Unless there are exactly three texts nothing is changed.
  if (VOneAnaInput7* battery = AnalogInputs[2]; battery && texts.size() == 3)
    battery->OverrideTexts(7, texts[0], texts[1], texts[2]);
}

// Replaces the battery input's name and zone texts with those of the program's language and
// reports what was lost. Called after a build and after a load; it does nothing while the input
// does not exist.
void VPluggedMemoryMapB5__12__F0_v3::OverrideBatteryTexts()
{
  VOneAnaInput7* battery = AnalogInputs[2];
  if (!battery) return;
  // The old name and zones are copied before PutLanguageTexts overwrites them, because the
  // comparison below needs both states.
  const std::string name = battery->NameSetting.GetBytes();
  const std::vector<std::string> zones = battery->States.Items;
  std::vector<std::string> texts;
  for (const LanguageText& t : LanguageTexts()) texts.push_back(modelsvc::Text(t.section, t.key, t.czech));
  PutLanguageTexts(texts);
  // The texts a loaded file or a read device had are replaced: the load tells it.
  std::string pairs;
  // Adds one pair "old" → "new" to the message, separated by a comma from the pair before.
  const auto told = [&pairs](const std::string& was, const std::string& now) {
    // A text the file or the device did not hold (an empty zone name) is only filled in.
    if (was == now || was.empty()) return;
    if (!pairs.empty()) pairs += ", ";
    pairs += "\"" + platform::DeviceToUi(was) + "\"" + platform::WideToUi(u" \u2192 ") + "\"" + platform::DeviceToUi(now) + "\"";
  };
  told(name, battery->NameSetting.GetBytes());
  // The number of zones may differ before and after, so the comparison stops at the shorter list.
  for (size_t i = 0; i < std::min(zones.size(), battery->States.Items.size()); ++i) told(zones[i], battery->States.Items[i]);
  // No pair means that nothing the user had was replaced, and then no change is reported.
  if (!pairs.empty())
    ReportLoadChange(FormatArgs(modelsvc::Text("EEPROM", "B5__12__F0_overrideTold",
                                               "Vstup baterie nese vždy texty jazyka programu: %1"),
                                {pairs}));
}

conversion::TTargetInputs VPluggedMemoryMapB5__12__F0_v3::TargetInputs() const
{
  conversion::TTargetInputs inputs = VB5Map::TargetInputs();
  // Input 2 is the battery, the one whose texts PutLanguageTexts replaces.
  inputs.languageTexts = [](int name) { return name == 2; };
  return inputs;
}

void VPluggedMemoryMapB5__12__F0_v3::AfterBuild()
{
  VPluggedMemoryMap::AfterBuild();
  // Runs after the base class's step, so that the texts compared are the ones that were loaded.
  OverrideBatteryTexts();
  // Accepted at once, as after the build: a revert would bring back the texts read while the image
  // laid out already carries the language's, so the window and the device would disagree.
  Owner.SettingsRoot()->RequestAccept();
}

QObject* VPluggedMemoryMapB5__12__F0_v3::Frame() { return FrameObject ? FrameObject->Object() : nullptr; }

// Maps a list index to the input's code in the device. Up to PWW the two are equal, the expansion
// inputs start at 64 (index 12 gives 64, index 13 gives 65), and the communication state is 250.
int VPluggedMemoryMapB5__12__F0_v3::DigitalInputCode(int index)
{
  if (index >= 0 && index <= kPww) return index;
  if (index > kPww && index < kCommState) return 64 + index - 12;
  if (index == kCommState) return 250;
  DebugNote("Zase jsi nic nepochopil");
  // The index was outside the list. The 0 returned is also the code of X1, so callers must pass a
  // valid index.
  return 0;
}

int VPluggedMemoryMapB5__12__F0_v3::AnalogInputCode(int index) { return b5::AnalogInputCode(index); }

// Differs from b5::AnalogCaption in two places: codes 1 and 2 are "CAP" and "BAT" here and not the
// reverse, and code 32 is "VBAT" instead of "A101".
std::string VPluggedMemoryMapB5__12__F0_v3::AnalogCaption(int code)
{
  static const char* const fixed[3] = {"PWR", "CAP", "BAT"};
  if (code >= 0 && code <= 2) return fixed[code];
  if (code == 3) return "A1";
  if (code == 32) return "VBAT";
  // Code 33 gives 33 + 69 = 102, so "A102"; below, code 64 gives 64 + 137 = 201, so "A201".
  if (code > 32 && code < 64) return "A" + std::to_string(code + 69);
  return "A" + std::to_string(code + 137);
}

std::string VPluggedMemoryMapB5__12__F0_v3::DigitalCaption(int index)
{
  // The two special inputs are named first, since the formula below would make ordinary X names of
  // their codes.
  if (index == kPww) return "PWW";
  if (index == kCommState) return "COMM STATE";
  const int code = DigitalInputCode(index);
  // Index 0 has code 0 and becomes "X1"; index 12 has code 64 and becomes "X201".
  return "X" + std::to_string(code < 64 ? code + 1 : code + 137);
}

VA4DigInput* VPluggedMemoryMapB5__12__F0_v3::DigitalInput(int index) const
{
  // Callers may pass an expansion input by its code as well as by list index: 64 turns into index
  // 12, which undoes DigitalInputCode. Anything out of range gives null.
  if (index >= 64 && index <= 73) index -= 52;
  return index >= 0 && index < kDigitalInputs ? DigitalInputs[size_t(index)] : nullptr;
}

VOneAnaInput7* VPluggedMemoryMapB5__12__F0_v3::AnalogInput(int index) const
{
  // The same for the analog expansion inputs: 64 turns into index 8, the place where
  // AnalogInputCode gives 64.
  if (index >= 64 && index <= 71) index -= 56;
  return index >= 0 && index < AnalogInputCount() ? AnalogInputs[size_t(index)] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Build

void VPluggedMemoryMapB5__12__F0_v3::BuildMajor(uint8_t, const std::string& options)
{
  ReportObject = std::make_unique<TReport_B512F0_01_00>(false);
  Report = ReportObject.get();
  VConfigByteArray& image = Owner.GetImage();
  image.NewLayout = true;
  image.HeaderLength = 32;
  image.DefaultMemorySize = 4096;
  // Without a factory the module is built with no page, and the later calls to the frame are
  // skipped.
  if (FrameFactory) FrameObject = FrameFactory(*this);
  // The options are needed before the build, because the variant decides the default kind of A1.
  b5::ParseOptions(options, Options, "ADT", true);

  B = std::make_unique<newlayout::Groups>();
  newlayout::AddElements(*B, StartBuild(), true);
  // The steps from here to WalkActionTable append to the groups in B, so their order decides the
  // layout of the image.
  newlayout::BuildMainTable(*this, *B, {0xF0, 0x12, 0xB5, 0x03, 0x00, 0x00}, true, 0, Settings);
  newlayout::BuildUserTable(*this, kUserVariant, *B, Settings);
  Users = Settings.Users;
  BuildStaticData();
  // Reads the user table through Settings.Users, which BuildUserTable has filled.
  newlayout::AppendArrays(*this, *B, 16, *Settings.Users);
  newlayout::AppendFixed(*this, *B->whole, 0xFF);
  newlayout::AppendFixed(*this, *B->whole, 0xF2);
  BuildDigitalInputs();
  BuildNumberedEvents();
  BuildDigitalOutputs();
  BuildAnalogInputs();
  // The init texts go into a group of their own that lies ahead of FF F2 in the image, although
  // they are added after those two bytes.
  BuildInits();
  BuildSpecialEvents();
  // Must follow the last NewActionList call, as the bodies of the lists end the image.
  WalkActionTable(*B->evt, *B->whole);
  B.reset();
  Built = true;

  if (FrameObject) FrameObject->Bind(*this);
  FinishBuild();
  // A new configuration carries the language's battery texts as a loaded one does; the zone names
  // exist once the settings were accepted.
  OverrideBatteryTexts();
  // Accepted once more, because the battery texts were changed after FinishBuild and a revert
  // would otherwise undo them.
  Owner.SettingsRoot()->RequestAccept();
}

// Appends the settings of the static data one after another: head, port, alive settings, spare
// word, readiness output, daily limit. The device finds them by position, so a new one may not be
// put in between.
void VPluggedMemoryMapB5__12__F0_v3::BuildStaticData()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  VEepSettingGroup& staticData = *B->staticData;
  using F = VSettingByte2XmlText;
  // The five flags take 0x02 + 0x08 + 0x10 + 0x20 + 0x40 = 0x7A, and the second mask is what they
  // leave free: 0xFF - 0x7A = 0x85. No callback is given for the reserved count, unlike in the
  // older versions.
  const newlayout::GeneralFlags general = newlayout::BuildStaticHead(
      *this, *B, 0x78, 0x85,
      {{"ReadinessEnable", 0x02}, {"MentionGSM", 0x10}, {"MentionBatt", 0x20}, {"NoPwwNoEvts", 0x08},
       {"UseStationName", 0x40}},
      Settings, {});
  Settings.StationFlags = general.flags;
  Settings.StationFlagBits = general.bits;
  Settings.SpareByte = general.spare;
  Settings.Port = newlayout::BuildPortSettings(*this, *B);
  b5::BuildAliveSettings(*this, *B, Settings, true);
  // The spare word is bound to no element of the file; it only holds its two bytes in the image.
  Settings.SpareWord = &settings.Add(std::make_unique<VSettingWord>());
  staticData.addSubSetting(Settings.SpareWord->GetEep());
  Settings.ReadinessOutput = &settings.Add(std::make_unique<VSettingByte>());
  // The outputs count from 0, so the default 7 is the one captioned "Y8".
  Settings.ReadinessOutput->LoadValue(7);
  // The output's index, as the device holds it: the file takes the whole byte, as an image does.
  Settings.ReadinessOutput->MakeDependant<F>(analogxml::FindOrAddElement(B->general, "ReadinessToDOut"), 0xFF,
                                             F::xfNumber);
  staticData.addSubSetting(Settings.ReadinessOutput->GetEep());
  Settings.DailyLimit = &settings.Add(std::make_unique<VSettingByte>());
  // A new configuration allows 30 calls a day.
  Settings.DailyLimit->LoadValue(30);
  Settings.DailyLimit->MakeDependant<F>(analogxml::FindOrAddElement(B->general, "MaxCallsPerDay"), 0xFF, F::xfNumber);
  staticData.addSubSetting(Settings.DailyLimit->GetEep());
}

void VPluggedMemoryMapB5__12__F0_v3::BuildDigitalInputs()
{
  for (int i = 0; i < kDigitalInputs; ++i) {
    // PWW and the communication state are not ordinary inputs: they get an ordinary count of 0,
    // and their action lists are made below under the special events.
    const bool special = i == kPww || i == kCommState;
    newlayout::DigInputForm form;
    form.caption = DigitalCaption(i);
    form.xName = form.caption;
    form.code = DigitalInputCode(i);
    form.flags = VA4DigInput::FlagRemember;
    form.forcedMask = 0x57;
    form.remember = true;
    form.ordinaryCount = special ? 0 : kDigitalInputs;
    // PWW is written as a digital input with its own strings; the communication state takes the
    // special-input form.
    form.specialStrings = i == kPww ? "din-strings" : "special-strings";
    form.specialElement = i == kPww ? "DigitalInput" : "SpecialInput";
    VA4DigInput& in = newlayout::BuildDigitalInput(*this, i, form, *B->digitalInputs, *B->din, *B->whole, NewListFn());
    if (i == kPww) {
      // The power input's transitions are the power-recovery and power-failure events.
      in.ActionsLH = &NewActionList(11, B->specialEvents->AddChild("PowerOn"), "HintSpecialActionsPowerLH", 0,
                                    "Obnovení napájení");
      // The falling edge has the rising code plus 256: 11 + 256 = 267, and for the communication
      // state 250 + 256 = 506.
      in.ActionsHL = &NewActionList(267, B->specialEvents->AddChild("PowerOff"), "HintSpecialActionsPowerHL", 0,
                                    "Výpadek napájení");
    } else if (i == kCommState) {
      in.ActionsLH = &NewActionList(250, B->specialEvents->AddChild("DacsCommStateOn"), "HintDacsCommStateLH", 0,
                                    "Obnovení komunikace");
      in.ActionsHL = &NewActionList(506, B->specialEvents->AddChild("DacsCommStateOff"), "HintDacsCommStateHL", 0,
                                    "Výpadek komunikace");
    } else {
      // Either list may be missing. The caption makes the lists carry the name of their input.
      for (VActionList* list : {in.ActionsLH, in.ActionsHL})
        if (list) list->CaptionText = form.caption;
    }
    DigitalInputs[size_t(i)] = &in;
  }
}

std::string VPluggedMemoryMapB5__12__F0_v3::PageName(const std::string& element, int name) const
{
  // Names count from 1, so name 1 is event 0, the call, which has its own text in place of the
  // numbered pattern.
  if (element == "Event" && name == 1) return modelsvc::SuffixedText("EEPROM", kCallEventKey, kCallEventCaption);
  return VB5Map::PageName(element, name);
}

// Makes one action list for each event. Event n has the code 0x1000 + n and the id n + 1 in the
// file, so event 0 is 0x1000 with id 1.
void VPluggedMemoryMapB5__12__F0_v3::BuildNumberedEvents()
{
  // Event 0 is the call to the device.
  for (int n = 0; n < NumberedEventCount(); ++n)
    NewActionList(uint16_t(0x1000 + n), B->numberedEvents->AddChild("Event id=\"" + std::to_string(n + 1) + "\""),
                  n == 0 ? kCallEventKey : newlayout::kNumberedEventKey, n,
                  n == 0 ? kCallEventCaption : newlayout::kNumberedEventPattern);
}

void VPluggedMemoryMapB5__12__F0_v3::BuildDigitalOutputs()
{
  std::vector<VA4DigOutput*> outputs;
  for (int i = 0; i < DigitalOutputCount(); ++i) {
    VA4DigOutput& out =
        newlayout::BuildDigitalOutput(*this, i, {2, 0x5C, true}, *B->digitalOutputs, *B->dout, *B->whole);
    out.Caption = "Y" + std::to_string(i + 1);
    // Child i is the element of the output just built. The attribute puts the caption into the
    // file beside the name the user gave.
    B->digitalOutputs->GetChild(i)->SetAttribute("x-name", out.Caption, true);
    DigitalOutputs[size_t(i)] = &out;
    outputs.push_back(&out);
  }
  // Compares the outputs with one another and therefore needs the finished list.
  newlayout::KeepOutputNamesApart(*this, outputs);
}

void VPluggedMemoryMapB5__12__F0_v3::BuildAnalogInputs()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  // Made before the inputs, which are built against it, and appended ahead of their text groups.
  AinPool = &settings.Add(std::make_unique<VMostGlobalAinExtract>());
  B->whole->addSubSetting(AinPool->GetEepSetting());
  for (int k = 0; k < AnalogInputCount(); ++k) {
    const int n = AnalogInputCode(k);
    VOneAnaInput7& input = b5::BuildAnalogInput(*this, B5v3AnalogForm(n, k, Options.Variant), *AinPool, *B, NewListFn());
    // The three supply inputs have translated captions under the keys "CaptionPWR", "CaptionCAP"
    // and "CaptionBAT".
    if (n <= 2) input.CaptionKey = "Caption" + input.Caption;
    AnalogInputs[size_t(k)] = &input;
  }
}

void VPluggedMemoryMapB5__12__F0_v3::BuildInits()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  newlayout::BuildInitTexts(*this, *B->inits, B->general, Settings);
  // Each pair holds the address of a settings pointer and the element's name, so the loop can fill
  // in both texts. Reset comes before test in the image.
  for (auto [text, name] : {std::pair{&Settings.DacsReset, "DacsReset"}, {&Settings.DacsTest, "DacsTest"}}) {
    *text = &settings.Add(std::make_unique<VSVBA_PelString>());
    (*text)->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{kDacsCommandCharacters, {}, true});
    (*text)->MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(B->general, name));
    B->inits->addSubSetting((*text)->GetEep());
  }
}

void VPluggedMemoryMapB5__12__F0_v3::BuildSpecialEvents()
{
  struct Special {
    uint16_t code;
    const char* element;
    const char* caption;
    const char* key;
    int number;
    // The text that stands for %1 in the caption, null where the caption has none.
    const char* parameter;
  };
  // There is no device-off event here, and the alive events need no version test because version 3
  // always has them. The lists for power and communication were made with the digital inputs.
  static const Special specials[4] = {
      {0xFF02, "DeviceOn", "Zapnutí zařízení", "HintSpecialActionsSwitchLH", 0, nullptr},
      {0xFF04, "LowCredit", "Nízký kredit", "HintSpecialActionsLowCredit", 0, nullptr},
      {0xFF10, "Alive0", "Pravidelné hlášení %1", "HintSpecialActionsAliveX", 1, "A"},
      {0xFF11, "Alive1", "Pravidelné hlášení %1", "HintSpecialActionsAliveX", 2, "B"},
  };
  for (const Special& s : specials) {
    VActionList& list = NewActionList(s.code, B->specialEvents->AddChild(s.element), s.key, s.number, s.caption);
    if (s.parameter) list.CaptionText = s.parameter;
  }
}

// ---------------------------------------------------------------------------------------------
// Teardown

void VPluggedMemoryMapB5__12__F0_v3::Teardown()
{
  ForgetB5Build();
  // Clears the plain pointers into the settings tree before the base class takes the configuration
  // down.
  Settings = TB5v3Settings{};
  Built = false;
  VPluggedMemoryMap::Teardown();
  // Released last, so the frame still exists during the base class's teardown.
  FrameObject.reset();
}
