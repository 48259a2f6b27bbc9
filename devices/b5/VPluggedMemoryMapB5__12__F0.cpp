// The B5 module's identity, options, scoring, build, teardown and import. The image it builds, in
// append order:
//   [address of wholeEEP2] bootEEP{CRC, signature F0 12 B5 01 00 00, addresses, PIN, modem commands}
//   wholeEEP2{used length, wholeEEP{CRC, address table, static data, 16 reserved, FF F1, five arrays
//   (no analog outputs), user table, inits, FF F2, text groups, pool, analog text groups, action-list
//   bodies}}
// Version 1 lacks the alive settings at the end of the static data (5 bytes) and their two events.
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "devices/b5/B5Build.h"
#include "devices/b5/TReport_B512F0_01_00.h"

#include "analog/AinPool.h"
#include "analog/AnalogXml.h"
#include "analog/VOneAnaInput7.h"
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "foundation/XmlUtils.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/BindingForms.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"

namespace {

using B5 = VPluggedMemoryMapB5__12__F0;

// The variants of a version, with the options text a new configuration of each is made with.
DeviceTypeRow B5Row(uint16_t version, const char* variant) { return {B5::Type, version, variant, std::string("-") + variant}; }

// B5-12-80 is served but not offered as a type of its own; it names no variant, its new
// configuration is the A's, and so is what its device tells.
const TB5Identity kB5Identity = {
    .types = {{B5::Type, "KX9"}, {B5::TypeD, "KX9D"}},
    .rows = {B5Row(0x0100, "A"), B5Row(0x0100, "D"), B5Row(0x0132, "A"), B5Row(0x0132, "D"), B5Row(0x0201, "A"),
             B5Row(0x0201, "D"), {B5::TypeD, 0x0100, "", "-A", false}},
    .firstMajor = 1,
    .lastMajor = 2,
    .scoreOlder = VPluggedMemoryMapB5__12__F0::ScoreOlder,
    .scoreNewer = VPluggedMemoryMapB5__12__F0::ScoreNewer,
    .version3 = false};

// What a new analog input of a code starts with.
struct B5AnalogDefaults {
  int kind;
  // At 0 or above the kind is given by the device.
  int fixedKind;  // below 0: the user chooses
  int filter;
  bool celsius;   // the postfix "'C"
};

// Picks the defaults by code. The inputs of both boards share one pattern by their place on the
// board: the first two start as kind 2 in degrees Celsius, the next two as kind 1, the rest as
// kind 0.
B5AnalogDefaults B5AnalogDefaultsOf(int code)
{
  if (code == 0) return {255, 255, 7, false};
  if (code == 1 || code == 2) return {0, 255, 8, false};
  if (code == 3) return {1, 1, 1, false};
  // Codes 0..3 have returned above, so what is left starts at 32 or 64. Code 65 gives place 1 and
  // so kind 2, code 34 gives place 2 and so kind 1.
  const int onBoard = code >= 64 ? code - 64 : code - 32;
  if (onBoard <= 1) return {2, -1, 1, true};
  if (onBoard <= 3) return {1, -1, 1, false};
  return {0, -1, 1, false};
}

} // namespace

// Only stores the factory; the frame is made by BuildMajor, once there is a configuration to show.
VPluggedMemoryMapB5__12__F0::VPluggedMemoryMapB5__12__F0(VUniModule& owner, int enabled, int brandVariant,
                                                         FrameKXA9Factory frameFactory, B5OptionsChooser chooser)
    : VB5Map(kB5Identity, owner, enabled, brandVariant, std::move(chooser)), FrameFactory(std::move(frameFactory))
{
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMapB5__12__F0::Rows() { return kB5Identity.rows; }

VPluggedMemoryMapB5__12__F0::~VPluggedMemoryMapB5__12__F0() = default;

// Applies an options text to a configuration that may or may not be built: entries of AnalogInputs
// can be null, and so can the reserved-count setting. The text is parsed first because the steps
// after it read Options. The frame is told after the inputs have their new state.
void VPluggedMemoryMapB5__12__F0::ApplyOptions(const std::string& options)
{
  b5::ParseOptions(options, Options);
  for (int k = 0; k < AnalogInputCount(); ++k)
    if (VOneAnaInput7* in = AnalogInputs[size_t(k)]) {
      const int code = in->Number;
      // A1 can be used with the variant A alone, and codes 1 and 2 with no variant. The other
      // codes keep their Enabled state here.
      if (code == 3) in->Enabled = Options.Variant == 'A';
      else if (code == 1 || code == 2) in->Enabled = false;
    }
  // The count stays what the configuration holds: changed options alone do not free the inputs.
  ReservedInputsChanged(Settings.ReservedInputs ? Settings.ReservedInputs->GetValue() : 0);
  if (FrameObject) FrameObject->OptionsApplied();
  FitReportToOptions();
}

bool VPluggedMemoryMapB5__12__F0::DigitalInputAvailable(int index) const
{
  // The index counts from 0, so 9 and 10 are X10 and X11. Any other index passes, without a range
  // check.
  return (index != 9 && index != 10) || Options.Variant == 'D';
}

int VPluggedMemoryMapB5__12__F0::EffectiveReservedCount() const
{
  // Without a frame there is no option to ask, so the reserved count applies in full.
  return FrameObject && !FrameObject->BlockReservedInputs() ? 0 : ReservedCount;
}

// Keeps the raw count and marks the reserved inputs with a star. A count of 3 gives "X1*", "X2*",
// "X3*", "X4" and so on. While the frame's option is off the stars are gone and the frame receives
// 0 for the inputs but still 3 for the events.
void VPluggedMemoryMapB5__12__F0::ReservedInputsChanged(int count)
{
  ReservedCount = count;
  const int c = EffectiveReservedCount();
  // The captions are built anew each time, so stars cannot pile up. The loop ends before PWW,
  // which stands at place 11 and is never reserved.
  for (int i = 0; i < DigitalInputCount(); ++i)
    if (VA4DigInput* in = DigitalInputs[size_t(i)]) in->Caption = "X" + std::to_string(i + 1) + (i < c ? "*" : "");
  if (FrameObject) FrameObject->ReservedInputsApplied(c, count);
}

// Null when no factory was given, before the first build and after Teardown.
QObject* VPluggedMemoryMapB5__12__F0::Frame() { return FrameObject ? FrameObject->Object() : nullptr; }

VOneAnaInput7* VPluggedMemoryMapB5__12__F0::AnalogInput(int index) const
{
  return index >= 0 && index < AnalogInputCount() ? AnalogInputs[size_t(index)] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Build

void VPluggedMemoryMapB5__12__F0::BuildMajor(uint8_t major, const std::string&)
{
  // Set before the build steps, because BuildSkeleton and BuildSpecialEvents choose by it what a
  // version has.
  Major = major;
  ReportObject = std::make_unique<TReport_B512F0_01_00>(false);
  Report = ReportObject.get();
  VConfigByteArray& image = Owner.GetImage();
  image.NewLayout = true;
  image.HeaderLength = 32;
  image.DefaultMemorySize = 4096;
  if (FrameFactory) FrameObject = FrameFactory(*this);

  B = std::make_unique<newlayout::Groups>();
  // From here on the steps append to the groups in B, so their order decides the layout of the
  // image and must not be changed.
  newlayout::AddElements(*B, StartBuild(), true);
  BuildSkeleton();
  BuildDigitalInputs();
  newlayout::BuildNumberedEvents(NumberedEventCount(), *B->numberedEvents, NewListFn());
  BuildDigitalOutputs();
  BuildAnalogInputs();
  BuildSpecialEvents();
  // Comes after the last action list was made, since the bodies of the lists close the image.
  WalkActionTable(*B->evt, *B->whole);
  // The groups serve the build only; the settings themselves stay in the settings tree.
  B.reset();

  if (FrameObject) FrameObject->Bind(*this);
  // Gives the inputs their first captions and tells the frame, which has to be bound by then.
  ReservedInputsChanged(0);
  FinishBuild();
}

void VPluggedMemoryMapB5__12__F0::BuildSkeleton()
{
  // The signature does not depend on Major: versions 1 and 2 carry the same six bytes.
  newlayout::BuildMainTable(*this, *B, {0xF0, 0x12, 0xB5, 0x01, 0x00, 0x00}, true, 0, Settings);
  newlayout::BuildUserTable(*this, 4, *B, Settings);
  Users = Settings.Users;
  const bool v2 = Major >= 2;
  std::vector<newlayout::FlagElement> flags;
  if (v2) flags = {{"MentionGSM", 0x10}, {"MentionBatt", 0x20}};
  flags.push_back({"UseStationName", 0x40});
  // The second mask holds the bits the flags leave free. Version 2 has the flags 0x10 + 0x20 +
  // 0x40 = 0x70 and so 0x8F, version 1 has 0x40 and so 0xBF. The callback passes a changed
  // reserved count on to the captions and the frame.
  const newlayout::GeneralFlags general = newlayout::BuildStaticHead(
      *this, *B, v2 ? 0x70 : 0x40, v2 ? 0x8F : 0xBF, flags, Settings, [this](int count) { ReservedInputsChanged(count); });
  Settings.StationFlags = general.flags;
  Settings.StationFlagBits = general.bits;
  Settings.Port = newlayout::BuildPortSettings(*this, *B);
  // Stands between the port settings and the arrays because the alive settings are the end of the
  // static data.
  if (v2) b5::BuildAliveSettings(*this, *B, Settings);
  // Dereferences Settings.Users, so BuildUserTable must have run before.
  newlayout::AppendArrays(*this, *B, 16, *Settings.Users);
  newlayout::BuildInitTexts(*this, *B->inits, B->general, Settings);
  newlayout::AppendFixed(*this, *B->whole, 0xFF);
  newlayout::AppendFixed(*this, *B->whole, 0xF2);
}

std::string VPluggedMemoryMapB5__12__F0::PageName(const std::string& element, int name) const
{
  // The name counts from 1. PWW would be 12 and is left to the base class.
  if (element == "DigitalInput" && name >= 1 && name <= DigitalInputCount()) return "X" + std::to_string(name);
  return VB5Map::PageName(element, name);
}

void VPluggedMemoryMapB5__12__F0::BuildDigitalInputs()
{
  // Places 0..10 are X1..X11 and place 11 is PWW, one more than DigitalInputCount says.
  for (int j = 0; j < 12; ++j) {
    const bool pww = j == 11;
    newlayout::DigInputForm form;
    form.caption = pww ? "PWW" : PageName("DigitalInput", j + 1);
    form.xName = pww ? "PWW" : "";
    form.flags = VA4DigInput::FlagRemember;
    form.forcedMask = 0x57;
    form.remember = true;
    form.ordinaryCount = 11;
    form.specialStrings = "special-strings";
    VA4DigInput& in = newlayout::BuildDigitalInput(*this, j, form, *B->digitalInputs, *B->din, *B->whole, NewListFn());
    if (pww) {
      // The power input's transitions are the power-recovery and power-failure events.
      in.ActionsLH = &NewActionList(11, B->specialEvents->AddChild("PowerOn"), "HintSpecialActionsPowerLH", 0,
                                    "Obnovení napájení");
      // The falling edge has the code of the rising one plus 256: 11 + 256 = 267.
      in.ActionsHL = &NewActionList(267, B->specialEvents->AddChild("PowerOff"), "HintSpecialActionsPowerHL", 0,
                                    "Výpadek napájení");
    } else {
      // An input may come without one of its lists, hence the test. The lists take the plain
      // caption, so the star of a reserved input does not show in them.
      for (VActionList* list : {in.ActionsLH, in.ActionsHL})
        if (list) list->CaptionText = form.caption;
    }
    DigitalInputs[size_t(j)] = &in;
  }
}

void VPluggedMemoryMapB5__12__F0::BuildDigitalOutputs()
{
  std::vector<VA4DigOutput*> outputs;
  for (int i = 0; i < DigitalOutputCount(); ++i) {
    VA4DigOutput& out =
        newlayout::BuildDigitalOutput(*this, i, {2, 0x5C, true}, *B->digitalOutputs, *B->dout, *B->whole);
    out.Caption = "Y" + std::to_string(i + 1);
    DigitalOutputs[size_t(i)] = &out;
    outputs.push_back(&out);
  }
  // Needs the outputs together and therefore follows the loop.
  newlayout::KeepOutputNamesApart(*this, outputs);
}

void VPluggedMemoryMapB5__12__F0::BuildAnalogInputs()
{
  // The pool comes before the inputs, as each input is built against it and its place in the image
  // is ahead of their text groups.
  AinPool = &Owner.SettingsRoot()->Add(std::make_unique<VMostGlobalAinExtract>());
  B->whole->addSubSetting(AinPool->GetEepSetting());
  for (int k = 0; k < AnalogInputCount(); ++k) {
    const int n = b5::AnalogInputCode(k);
    const B5AnalogDefaults d = B5AnalogDefaultsOf(n);
    const std::string caption = b5::AnalogCaption(n);
    VOneAnaInput7& input = b5::BuildAnalogInput(*this, {n, k, caption, d.kind, d.fixedKind, d.filter, d.celsius, false},
                                                *AinPool, *B, NewListFn());
    if (n <= 2) input.CaptionKey = "Caption" + caption;
    // Stored by list index and not by code: code 64 is at index 8.
    AnalogInputs[size_t(k)] = &input;
  }
}

void VPluggedMemoryMapB5__12__F0::BuildSpecialEvents()
{
  struct Special {
    uint16_t code;
    const char* element;
    const char* caption;
    const char* key;
    int number;
    // Set for the captions that contain %1, null for the others.
    const char* parameter;
  };
  static const Special specials[5] = {
      {0xFF02, "DeviceOn", "Zapnutí zařízení", "HintSpecialActionsSwitchLH", 0, nullptr},
      {0xFF03, "DeviceOff", "Vypnutí zařízení", "HintSpecialActionsSwitchHL", 0, nullptr},
      {0xFF04, "LowCredit", "Nízký kredit", "HintSpecialActionsLowCredit", 0, nullptr},
      {AliveA, "Alive0", "Pravidelné hlášení %1", "HintSpecialActionsAliveX", 1, "A"},
      {AliveB, "Alive1", "Pravidelné hlášení %1", "HintSpecialActionsAliveX", 2, "B"},
  };
  for (const Special& s : specials) {
    // Both alive codes, 0xFF10 and 0xFF11, are at or above AliveA and the other three are below
    // it, so version 1 gets three lists and version 2 gets five.
    if (s.code >= AliveA && Major < 2) continue;
    VActionList& list = NewActionList(s.code, B->specialEvents->AddChild(s.element), s.key, s.number, s.caption);
    if (s.parameter) list.CaptionText = s.parameter;
  }
}

// ---------------------------------------------------------------------------------------------
// Teardown

void VPluggedMemoryMapB5__12__F0::Teardown()
{
  ForgetB5Build();
  // These are plain pointers into the settings tree, so they are cleared before the base class
  // takes the configuration down.
  Settings = TB5Settings{};
  Major = 0;
  VPluggedMemoryMap::Teardown();
  // The frame goes last and so still exists while the base class tears down.
  FrameObject.reset();
}
