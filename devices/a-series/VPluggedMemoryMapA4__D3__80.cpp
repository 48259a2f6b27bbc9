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
#include "foundation/ZelFormat.h"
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

// The explicit length of 4 keeps the closing zero character in the set; without it the string
// would end after "@".
const std::string kOutputForbidden(" =@\0", 4);

// Quoted("name", 3) gives name="3", ready to follow an element's tag.
std::string Quoted(const std::string& name, int value) { return name + "=\"" + std::to_string(value) + "\""; }

// The kind a new analog input starts with: its fixed kind, else by its number (the A4's table: KTY
// sensors on 1, 3, 4 and 5, currents on 8, 11 and 12, voltages on the others).
int AnalogKindDefault(int number, bool supply, int fixedKind)
{
  // Numbers count from zero here, so input 1 is number 0 and input 12 is number 11. The supply
  // input is tested first and gets 255 whatever its number; a fixedKind of -1 means the table
  // below decides.
  if (supply) return 255;
  if (fixedKind >= 0) return fixedKind;
  if (number == 0 || (number >= 2 && number <= 4)) return 2;
  if (number == 7 || number == 10 || number == 11) return 1;
  return 0;
}

} // namespace

namespace {
std::unique_ptr<TReport_A4D380_02_00> MakeA4Report(bool expansion)
{
  return std::make_unique<TReport_A4D380_02_00>(expansion);
}
// Returns the A8 report through the A4 report's type, so Build() can call either family's
// MakeReport in the same way.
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

// Current starts at the family's first model, so UserForm() and FileModelName() have one to read
// before the first build.
VPluggedMemoryMapA4__D3__80::VPluggedMemoryMapA4__D3__80(const TA4Family& family, VUniModule& owner, int enabled,
                                                         int brandVariant, FrameKXA7Factory frameFactory)
    : VNewLayoutMap(owner, enabled, brandVariant, ActionTableSize), Types(family), Current(&family.Models[0]),
      FrameFactory(std::move(frameFactory))
{
}

// Searches only this module's own family, so an A8 type code gives null in an A4 module.
const TA4Model* VPluggedMemoryMapA4__D3__80::ModelOf(uint32_t typeCode) const
{
  for (const TA4Model& m : Types.Models)
    if (m.Type == typeCode) return &m;
  return nullptr;
}

VPluggedMemoryMapA4__D3__80::~VPluggedMemoryMapA4__D3__80() = default;

const std::vector<DeviceTypeRow>& VPluggedMemoryMapA4__D3__80::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{TypeBase, Version}, {TypeExpansion, Version}};
  return rows;
}

const std::vector<DeviceTypeRow>& VPluggedMemoryMapA8__D3__81::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{TypeKX8, Version}, {TypeKXA8, Version}};
  return rows;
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
  // The shift binds tighter than the comparison, so major is compared with the high byte of
  // Version. The minor number plays no part in the score.
  if (major == Version >> 8) {
    score = kScoreExact;
    if (build) {
      // Current must be set before Build(), which takes the signature, the report, the user table
      // variant and the input kinds from it. A call that only scores leaves it alone.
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

std::string VPluggedMemoryMapA4__D3__80::FileModelName() const { return Current ? Current->Name : ""; }

int VPluggedMemoryMapA8__D3__81::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                       bool build)
{
  // Set before the base Match(), since that call runs the build. The condition repeats the one
  // under which a build happens, so scoring or a refused version does not change the flag of the
  // configuration already built.
  if (build && major == Version >> 8 && ModelOf(typeCode)) IsA8D381 = typeCode == TypeKXA8;
  return VPluggedMemoryMapA4__D3__80::Match(typeCode, options, major, minor, build);
}

// Null until a build has made a frame, and again after Teardown().
QObject* VPluggedMemoryMapA4__D3__80::Frame() { return FrameObject ? FrameObject->Object() : nullptr; }

void VPluggedMemoryMapA4__D3__80::OptionsChanged() { VPluggedMemoryMap::OptionsChanged(); }

conversion::TUserForm VPluggedMemoryMapA4__D3__80::UserForm(uint32_t typeCode, int) const
{
  // The form can be asked for a type other than the one built; a code outside the family falls
  // back to the current model.
  const TA4Model& m = ModelOf(typeCode) ? *ModelOf(typeCode) : *Current;
  conversion::TRightsLayout items;
  conversion::AddRights(items, 0, "DigitalInput", 1, DigitalInputCount());
  // The three special inputs continue the numbering after the eight digital inputs.
  conversion::AddRights(items, 0, "SpecialInput", 9, 11);
  conversion::AddRights(items, 1, "DigitalOutput", 1, m.DigitalOutputs);
  // In the device's order: the supply input is the last.
  conversion::AddRights(items, 2, "AnalogInput", 1, m.AnalogInputs - 1);
  // SupplyNumber counts from zero and the names from one. The A4-D3-80 has 3 inputs and supply
  // number 12, so it gets names 1 to 2 and then 13; the A8 types get 1 to 2 and then 9.
  conversion::AddRights(items, 2, "AnalogInput", m.SupplyNumber + 1, m.SupplyNumber + 1);
  conversion::AddRights(items, 3, "AnalogOutput", 1, m.AnalogOutputs);
  // The family is told by the address of its table, so a module built on a copy of A8Family would
  // count as an A4.
  return {&Types == &A8Family ? conversion::TFamily::A8 : conversion::TFamily::A4, m.UserVariant,
          conversion::FormatRights(items, m.UserVariant)};
}

conversion::TTargetInputs VPluggedMemoryMapA4__D3__80::TargetInputs() const
{
  // The element of input n is named n + 1.
  return {{}, [this](int name) {
            // Accepts only inputs whose kind can be chosen. The supply input (255) and the
            // A8-D3-80's logic inputs (4) are refused, and so is a name without an input. The
            // lambda holds this, so it must not outlive the module.
            const VOneAnaInput7* in = AnalogInput(name - 1);
            return in && in->FixedKind < 0;
          },
          {}};
}

// The index is the input's number, not its position among those present. An A4-D3-80 fills only
// slots 0, 1 and 12, so callers must expect null inside the range as well.
VOneAnaInput7* VPluggedMemoryMapA4__D3__80::AnalogInput(int index) const
{
  return index >= 0 && index < int(AnalogInputs.size()) ? AnalogInputs[size_t(index)] : nullptr;
}

VOneAnaOutput7* VPluggedMemoryMapA4__D3__80::AnalogOutput(int index) const
{
  return index >= 0 && index < int(AnalogOutputs.size()) ? AnalogOutputs[size_t(index)] : nullptr;
}

// Packs four code ranges into consecutive table entries: 0 to 511, 512 to 767, 768 to 2303 and
// 2304 to 2559. Code 0x8010, for instance, gives 768 + 16 = 784. Each base is the end of the range
// before it, so widening one moves those that follow.
int VPluggedMemoryMapA4__D3__80::ActionTableIndex(uint16_t code)
{
  if (code <= 0x01FF) return code;
  if (code >= 0x1000 && code <= 0x10FF) return 512 + (code - 0x1000);
  if (code >= 0x8000 && code <= 0x85FF) return 768 + (code - 0x8000);
  if (code >= 0xFF00) return 2304 + (code - 0xFF00);
  throw std::out_of_range("A4 event code " + std::to_string(code));
}

// Passed as a callback to BuildStaticHead() before the digital inputs exist, hence the test for an
// empty slot. The frame, if there is one, is told after the captions have changed.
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
  ReportObject = Types.MakeReport(Current->ReportExpansion);
  Report = ReportObject.get();
  if (FrameFactory) FrameObject = FrameFactory(*this);

  // Holds the groups the build steps append to, and lives only until the reset below; the Build...
  // methods that use it cannot be called outside this one.
  B = std::make_unique<newlayout::Groups>();
  newlayout::AddElements(*B, StartBuild(), true);
  // Comes first, as it lays down the fixed front of the image. The steps after it append to the
  // same groups, so their order is part of the image layout: the analog input pool lands before
  // the output pool.
  BuildSkeleton();
  BuildDigitalInputs();
  BuildNumberedEvents();
  BuildDigitalOutputs();
  BuildAnalogInputs();
  // Without analog outputs no output pool is made or appended, and AoutPool stays null.
  if (AnalogOutputCount() > 0) BuildAnalogOutputs();
  BuildSpecialEvents();
  // Runs once the inputs, events and outputs are in place, and while B still holds the groups it
  // writes to.
  WalkActionTable(*B->evt, *B->whole);
  B.reset();

  if (FrameObject) FrameObject->Bind(*this);
  // Gives the inputs their first captions, and reaches the frame only after Bind has connected it.
  ReservedInputsChanged(0);
  FinishBuild();
}

void VPluggedMemoryMapA4__D3__80::BuildSkeleton()
{
  // The type code goes in low byte first, so 0xA4D381 becomes 81 D3 A4, followed by the high and
  // low bytes of Version.
  newlayout::BuildMainTable(
      *this, *B, {uint8_t(Current->Type), uint8_t(Current->Type >> 8), uint8_t(Current->Type >> 16), uint8_t(Version >> 8),
       uint8_t(Version & 0xFF), 0},
      true, 0, Settings);
  // Must come before AppendArrays(), which dereferences Settings.Users.
  newlayout::BuildUserTable(*this, Current->UserVariant, *B, Settings);
  Users = Settings.Users;
  // 0xBF is the complement of 0x40, the one flag with an element of its own here.
  const newlayout::GeneralFlags flags = newlayout::BuildStaticHead(
      *this, *B, 0x40, 0xBF, {{"UseStationName", 0x40}}, Settings, [this](int count) { ReservedInputsChanged(count); });
  Settings.StationFlags = flags.flags;
  Settings.StationFlagBits = flags.bits;
  const newlayout::PortSettings port = newlayout::BuildPortSettings(*this, *B);
  Settings.PortSpeed = port.speed;
  Settings.PortFormat = port.format;
  Settings.PortFlow = port.flow;
  Settings.PortFlowBits = port.flowBits;

  newlayout::AppendArrays(*this, *B, 16, *Settings.Users);

  newlayout::BuildInitTexts(*this, *B->inits, B->general, Settings);
  // This pair closes the fixed part; the pools are appended to the same group later and so follow
  // it.
  newlayout::AppendFixed(*this, *B->whole, 0xFF);
  newlayout::AppendFixed(*this, *B->whole, 0xF2);
}

std::string VPluggedMemoryMapA4__D3__80::PageName(const std::string& element, int name) const
{
  // Input 3 becomes "DIn3". A number outside the digital inputs, or another element, gets the base
  // class's name.
  if (element == "DigitalInput" && name >= 1 && name <= DigitalInputCount()) return "DIn" + std::to_string(name);
  return VNewLayoutMap::PageName(element, name);
}

void VPluggedMemoryMapA4__D3__80::BuildDigitalInputs()
{
  static const char* const specials[3] = {"PWW", "PWB", "BAT"};
  for (int j = 0; j < 11; ++j) {
    newlayout::DigInputForm form;
    form.caption = j < 8 ? PageName("DigitalInput", j + 1) : specials[j - 8];
    // Only the three special inputs carry an extra name; for the numbered ones it stays empty.
    form.xName = j < 8 ? "" : specials[j - 8];
    form.flags = VA4DigInput::FlagRemember;
    form.forcedMask = 0x57;
    // True for the eight numbered inputs and for PWW at index 8, false for PWB and BAT.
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
  // Called once all outputs exist, as it takes the whole list to compare their names.
  newlayout::KeepOutputNamesApart(*this, outputs);
}

void VPluggedMemoryMapA4__D3__80::BuildAnalogInputs()
{
  // The pool is created and appended before the loop because every input is built on it.
  AinPool = &Owner.SettingsRoot()->Add(std::make_unique<VMostGlobalAinExtract>());
  B->whole->addSubSetting(AinPool->GetEepSetting());
  for (int k = 0; k < AnalogInputCount(); ++k) {
    // k counts the inputs this model has; n is the input's own number, which can jump ahead to the
    // supply input.
    const int n = AnalogInputNumber(k);
    const bool supply = n == Current->SupplyNumber;
    newlayout::AnalogInputForm form;
    form.number = n;
    form.index = k;
    form.xmlName = n + 1;
    // The supply input is always 255. Inputs 0 and 1 take the model's base kind, which is 4 on the
    // A8-D3-80 and -1, meaning free, on the other types; higher numbers are free.
    form.fixedKind = supply ? 255 : n <= 1 ? Current->BaseInputKind : -1;
    form.kind = AnalogKindDefault(n, supply, form.fixedKind);
    form.filter = supply ? 7 : 1;
    // Follows from the starting kind: on an A4, number 0 starts as kind 2 and gets this set,
    // number 1 starts as kind 0 and does not.
    form.celsius = form.kind == 2;
    // The expansion board carries the A4-D3-81's inputs 3 to 12; inputs 1, 2 and the supply input
    // sit on the base board of every type.
    form.onExpansion = Current->Expansion && n >= 2 && !supply;
    // A logic input of fixed kind has no zones to act on.
    form.actions = supply || form.fixedKind < 0;
    if (supply) form.actionCaption = "PWR";
    VOneAnaInput7& input = newlayout::BuildAnalogInput(*this, *AinPool, form, *B->analogInputs, *B->ain, *B->whole,
                                                       NewListFn());
    if (supply) {
      input.SetCaption("PWR");
      // Its dialog is titled as the supply voltage, not as a numbered input.
      input.CaptionKey = "CaptionPWR";
    } else if (form.fixedKind >= 0) input.Enabled = false;
    // Stored by number, not by k, so AnalogInput() finds the supply input under SupplyNumber.
    AnalogInputs[size_t(n)] = &input;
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
    strings->ShareKind = "aout-strings";
    auto& name = settings.Add(std::make_unique<VSVBA_PelString>());
    // This filter lists the characters to refuse and leaves the list of allowed ones empty.
    name.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, kOutputForbidden, true});
    strings->addSubSetting(name.GetEep());
    auto& stateCount = settings.Add(std::make_unique<VSettingByte>());
    // Loaded before NewStates() receives the setting, so the states are created with a count of 2
    // already in place.
    stateCount.LoadValue(2);
    VAoutStates& states = AoutPool->NewStates(stateCount);
    auto& kind = settings.Add(std::make_unique<VSettingByte>());
    VAoutLinear& linear = AoutPool->NewLinear();
    auto& format = settings.Add(std::make_unique<VSettingByte>());
    auto& formatBits = format.MakeDependant<VSettingBitByte>();
    // The parts refer to objects that number and strings still own at this point. Moving those
    // pointers further down does not move the objects, so the references stay valid.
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
    // The number is copied into the lambda, because i changes and then ends with the loop while
    // the lambda may be called later.
    newlayout::ShowAnalogTables(*this, *element, [n = i + 1] {
      return FormatArgs(VUniModule::Text("NotCarriedAnalogOutput", "Analogový výstup %1"), {"AOut" + std::to_string(n)});
    });
    // The groups and AnalogOutputs take only bare pointers.
    B->aout->addSubSetting(output.get());
    AnalogOutputs[size_t(i)] = output.get();
    B->whole->addSubSetting(strings.get());
    // Ownership passes on here, last of all, because the three local pointers are null once moved
    // from.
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
  // Both arrays hold bare pointers to settings the module is about to drop, so the accessors
  // return null from here on.
  AnalogOutputs.fill(nullptr);
  AnalogInputs.fill(nullptr);
  Settings = TA4Settings{};
  AinPool = nullptr;
  AoutPool = nullptr;
  // The base teardown runs while the frame and the report still exist; they are released after it.
  VPluggedMemoryMap::Teardown();
  FrameObject.reset();
  // Cleared before ReportObject deletes the report it points at.
  Report = nullptr;
  ReportObject.reset();
}
