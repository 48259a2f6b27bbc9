/*
 * Connects a module's settings to the shared pages of its frame. BindAll first binds the controls
 * that exist once, then makes the controllers of each input, event and output without any widgets,
 * and finally gives the row lists their handlers and lengths. When a list brings an item into a
 * row, its Attach handler lends that row's widgets to the item's controllers; Detach takes them
 * back by passing an empty row. Listed maps the items of the digital input list to positions in
 * Inputs. ApplyReservedCount later switches the controllers on or off, whether or not a row shows
 * them.
 */
#include "devices/a-series/ui/NewLayoutFrameLink.h"

#include "analog/VOneAnaInput7.h"
#include "analog/ui/AnaBindings.h"
#include "analog/ui/TFormAnaIn7.h"
#include "devices/pages/ui/FrameRowKit.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "foundation/ui/TIACheckControl.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/TFormChooseMacro.h"
#include "lists/ui/TFormKX6UserList.h"
#include "lists/ui/VActionList2Form.h"
#include "lists/ui/VKX6UserList2Form.h"
#include "lists/ui/VKX6mgul2VT.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingByteControls.h"
#include "model/ui/VSettingWordBindings.h"
#include "platform/UiText.h"
#include "platform/ui/Form.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

// More than any module of this layout has (the B5's 20).
constexpr int kMaxAnalogInputs = 32;

// The reserved-input count's track-bar positions.
const std::vector<uint8_t> kReservedTable = {0, 2, 3, 4, 5, 6, 7, 8};

// Special events and the fixed buttons that open them.
constexpr uint16_t kPowerOn = 0xFF00, kPowerOff = 0xFF01, kDeviceOn = 0xFF02, kDeviceOff = 0xFF03,
                   kLowCredit = 0xFF04, kLowBattery = 0xFF06, kBoxPowerOn = 0xFF07, kBoxPowerOff = 0xFF08;

// A null label is passed over, which a detached output row relies on. The label comes back so that
// a caller can chain a call, but then it must not be null.
QLabel* SetLabel(QLabel* label, const std::string& text)
{
  if (label) label->setText(platform::UiToQString(text));
  return label;
}

// A time word on its three edits (all, minutes, seconds); a row without them takes it off every edit.
void AttachTime(VSettingWord2LogTime* binding, const std::array<QLineEdit*, 3>& edits)
{
  // An item without this time word has no controller, and the row's edits are left alone.
  if (!binding) return;
  binding->AttachControl(edits[0]);
  binding->AttachMinSecEdits(edits[1], edits[2]);
}

// The rights tree's rows by the inputs their bytes stand for, as the page names them. An analog
// right: the input's own name, else its caption. A digital right: the page's caption where the input's
// number is not its name (PWW, PWB, BAT). A byte of no input keeps its number.
VKX6mgul2VT::RightsItemName RightNames(const VNewLayoutMap& module)
{
  // The lambda refers to the module, which must therefore outlive the tree. Group 0 holds the
  // digital rights and group 2 the analog ones; an empty answer leaves the text to the tree.
  return [&module](int group, int child) -> std::string {
    if (group != 0 && group != 2) return {};
    // Asked at each paint: the identity is the build's only once the build is over.
    const std::vector<conversion::TPlace> places = module.BuiltUserForm().rights[size_t(group)];
    // The list of places may be shorter than the group, and a place whose name is below 1 stands
    // for no input.
    if (child >= int(places.size()) || places[size_t(child)].name < 1) return {};
    const conversion::TPlace& place = places[size_t(child)];
    const std::string name = std::to_string(place.name);
    if (group == 0) {
      // Names count from 1 and indexes from 0, so name 3 asks for input 2. If there is none, the
      // caption and thus the answer are empty.
      const VA4DigInput* in = module.DigitalInput(place.name - 1);
      const std::string& caption = in ? in->Caption : std::string();
      // Tests whether the caption ends in the name's digits. Under name 3 a caption ending in 3
      // counts as numbered and yields an empty text, while PWW does not and is returned as it is.
      const bool numbered = caption.size() >= name.size() && caption.compare(caption.size() - name.size(), name.size(), name) == 0;
      return numbered ? std::string() : caption;
    }
    if (place.element != "AnalogInput") return {};
    // The input is found by the name attribute of its XML node, because its index need not follow
    // from the name: supply inputs leave gaps in the numbers. Indexes up to 31 are asked for, so
    // AnalogInput must answer null where it has no input.
    for (int i = 0; i < kMaxAnalogInputs; ++i) {
      const VOneAnaInput7* in = module.AnalogInput(i);
      if (!in || !in->XmlNode || in->XmlNode->GetAttribute("name") != name) continue;
      // The user's name is stored in the device's coding and needs converting. With neither a name
      // nor a caption the text is built from the number, such as AIn3.
      if (!in->NameSetting.GetBytes().empty()) return platform::DeviceToUi(in->NameSetting.GetBytes());
      return in->Caption.empty() ? "AIn" + name : in->Caption;
    }
    return {};
  };
}

} // namespace

VNewLayoutFrameLink::VNewLayoutFrameLink(VNewLayoutMap& module, newlayout::CommonSettings& settings,
                                         const AppServices& services, TFrameKXA7* frame)
    : Map(module), Common(settings), Services(services), Frame_(frame)
{
}

// The link owns the frame that the subclass made and passed in.
VNewLayoutFrameLink::~VNewLayoutFrameLink() { delete Frame_.data(); }

// Null if the module has no action list under this code, so each caller tests the result.
// Otherwise the list's controller comes back, and a button is attached to it separately.
VActionList2Form* VNewLayoutFrameLink::ActionButton(uint16_t code)
{
  VActionList* list = Map.ActionList(code);
  return list ? &VActionList2Form::Create(*list, nullptr, Services.actions) : nullptr;
}

// The steps build on each other. The rows must exist before the lists use them, and Inputs, Events
// and Outputs must be full before their sizes are taken. The subclass hooks have fixed places too:
// BindOwn follows the fixed controls, MakeOwnItemBindings the shared items, and ConfigureOwnLists
// the shared lists.
void VNewLayoutFrameLink::BindAll(const Shape& shape)
{
  TFrameKXA7& f = *Frame_;
  // The macro chooser, when it exists, offers the macros of this model.
  for (platform::Form* form : platform::AllForms())
    if (auto* chooser = qobject_cast<TFormChooseMacro*>(form)) chooser->ModelKey = shape.macroKey;
  // Filled before BindFixed binds the combo, so that filling it cannot reach the setting through a
  // controller.
  LoadSmscList(f.ComboSCA);
  f.MakeRows(shape.expansion);
  BindFixed(shape);
  BindOwn();
  if (shape.specialInputs) BindSpecialInputs();
  MakeItemBindings(shape.startup);
  MakeOwnItemBindings();
  SetRowHandlers();
  Listed.clear();
  // At first the list shows the inputs in the order they were made; ListInputs can replace this.
  for (size_t k = 0; k < Inputs.size(); ++k) Listed.push_back(k);
  f.DigitalInputList.Configure(int(Listed.size()));
  // Events below FirstListedEvent have no place in this list. The lower bound of 0 covers a module
  // with fewer events than that: 3 events and a first of 8 would otherwise give -5.
  f.NumberedEventList.Configure(std::max(0, int(Events.size()) - FirstListedEvent()));
  f.DigitalOutputList.Configure(int(Outputs.size()));
  ConfigureOwnLists();
  f.LabelModemInits->show();
  f.ShowSheets(true, HasAnalogOutputs());
}

void VNewLayoutFrameLink::BindFixed(const Shape& shape)
{
  TFrameKXA7& f = *Frame_;
  newlayout::CommonSettings& s = Common;
  // Each common setting is optional. One that the module's build left null is skipped, and its
  // controls stay without a controller.
  if (s.PIN) {
    Register(s.PIN->MakeDependant<VSVBA2TEdit>(f.EditPIN));
    f.EditPIN->setMaxLength(8);
  }
  if (s.ModemInits) Register(s.ModemInits->MakeDependant<VPelStringList2TMemoLines>(f.MemoModemInits));
  if (shape.stationFlagBits) {
    // The same bit sets the check box and enables the name edit, so the edit follows the box.
    VSettingBit& bit = *shape.stationFlagBits->GetBit(6);
    Register(bit.MakeDependant<VSettingBit2Check>(f.CheckStationName,
                                                  BitCheckTexts::Hint("CheckStationName", "Uvádět ve zprávách jméno stanice")));
    Register(bit.MakeDependant<VSettingBit2Enable>(f.EditStationName, true));
  }
  if (s.SmsAttempts)
    Register(s.SmsAttempts->MakeDependant<VSettingByte2ButButEdit>(f.RBtnSMSTriesFull, f.RBtnSMSTriesNumber,
                                                                   f.EditNrAttempts, uint8_t(31)));
  if (s.CallAttempts)
    Register(s.CallAttempts->MakeDependant<VSettingByte2ButButEdit>(f.RBtnSMSTriesFullC, f.RBtnSMSTriesNumberC,
                                                                    f.EditNrAttemptsC, uint8_t(31)));
  if (s.Users) {
    // Ties a button to one subset of the users. A module without that subset leaves the button
    // unbound.
    const auto picker = [&](VKX6UserList* subset, QToolButton* button) {
      if (!subset) return;
      auto c = std::make_unique<VKX6UserList2Form>(PlainPickerFormClass(), subset, *s.Users, subset->SubsetIndex(),
                                                   nullptr, button, "GLYPH_USERS_P", "GLYPH_USERS_N");
      // Registered before the move, since c is empty once s.Users has taken it over. The tree
      // below keeps the same order.
      Register(*c);
      s.Users->AddBinding(std::move(c));
    };
    picker(s.UsersNotify, f.SBtnUsersNotify);
    picker(s.UsersCanConfig, f.SBtnUsersCanConfig);
    auto tree = std::make_unique<VKX6mgul2VT>(nullptr, *s.Users);
    tree->AttachUserTree(f.VSTAllUsers, f.BtnAddGlobalUser, f.BtnDelGlobalUser, f.BtnEditGlobalUser,
                         f.BBtnMoveGlobalUp, f.BBtnMoveGlobalDown, f.VSTEditor1);
    if (shape.rights) tree->AttachRightsTree(f.VSTUserRights, nullptr, nullptr, RightNames(Map));
    Register(*tree);
    s.Users->AddBinding(std::move(tree));
  }
  if (s.ReservedInputs) {
    // Three controllers share this setting, so the bar, the edit and the picture show the same
    // count. The bar and the picture go through kReservedTable: position 0 means 0 inputs,
    // position 1 means 2 and position 7 means 8, so the bar has no position for a single input.
    Register(s.ReservedInputs->MakeDependant<VSettingByte2TrackBar>(f.VDinTBarReserved, uint8_t(0x0F), kReservedTable));
    Register(s.ReservedInputs->MakeDependant<VSettingByte2Interval>(f.VDinEditReserved, std::string(), 0, uint8_t(0),
                                                                     uint8_t(8)));
    Register(s.ReservedInputs->MakeDependant<VSettingByte2ZelImageIndex>(static_cast<IZelImage*>(f.VDinImage),
                                                                          uint8_t(0x0F), kReservedTable));
  }
  if (s.StationName) {
    Register(s.StationName->MakeDependant<VSVBA2TEdit>(f.EditStationName));
    f.EditStationName->setMaxLength(100);
  }
  if (s.SCA) {
    Register(s.SCA->MakeDependant<VSVBA2TComboBox_SCA>(f.ComboSCA));
    f.ComboSCA->lineEdit()->setMaxLength(57);
    f.LabelSCA->show();
  }
  for (auto [code, button] : FixedActionButtons()) {
    const bool wasHidden = button->isHidden();
    if (VActionList2Form* b = ActionButton(code)) b->AttachButton(button);
    // A controller never changes whether its button shows.
    button->setHidden(wasHidden);
  }
}

// The power events 0xFF00 and 0xFF01 are absent because MakeItemBindings opens them from the power
// input's row.
std::vector<std::pair<uint16_t, QToolButton*>> VNewLayoutFrameLink::FixedActionButtons() const
{
  const TFrameKXA7& f = *Frame_;
  return {{kDeviceOn, f.SBtnSwitchOn},   {kDeviceOff, f.SBtnSwitchOff},  {kLowCredit, f.SBtnLowCredit},
          {kLowBattery, f.SBtnBatteryLow}, {kBoxPowerOn, f.SBtnPwrBoxLH}, {kBoxPowerOff, f.SBtnPwrBoxHL}};
}

void VNewLayoutFrameLink::BindSpecialInputs()
{
  TFrameKXA7& f = *Frame_;
  struct Fixed {
    int index;
    QLabel* label;
    QLineEdit *name, *stateL, *stateH;
    TIACheckControl* ment;
    const char* mentKey;
    const char* mentDefault;
    std::array<QLineEdit*, 3>* lh;
    std::array<QLineEdit*, 3>* hl;
  };
  // These two digital inputs have controls of their own on the page instead of a list row. BATT
  // has no edits for DelayLH, so its lh is null.
  const Fixed fixed[2] = {
      {9, f.LabelPwrBoxLabel, f.EditPwrBoxName, f.EditPwrBoxStateL, f.EditPwrBoxStateH, f.CheckPwrBoxMentS,
       "HintBOXPWRMentS", "Uvádět stav vstupu BOX PWR ve zprávě o stavu", &f.EditPwrBoxLH, &f.EditPwrBoxHL},
      {10, f.LabelBattLabel, f.EditBattName, f.EditBattStateL, f.EditBattStateH, f.CheckBattMentS, "HintBATTMentS",
       "Uvádět stav vstupu BATT ve zprávě o stavu", nullptr, &f.EditBattHL}};
  for (const Fixed& x : fixed) {
    VA4DigInput* in = Map.DigitalInput(x.index);
    if (!in) continue;
    SetLabel(x.label, in->Caption)->show();
    if (in->Name) Register(in->Name->MakeDependant<VSVBA2TEdit>(x.name));
    if (in->StateL) Register(in->StateL->MakeDependant<VSVBA2TEdit>(x.stateL));
    if (in->StateH) Register(in->StateH->MakeDependant<VSVBA2TEdit>(x.stateH));
    if (in->FlagBits)
      Register(in->FlagBits->GetBit(5)->MakeDependant<VSettingBit2Check>(x.ment, BitCheckTexts::Hint(x.mentKey, x.mentDefault)));
    // Needs both the word and the edits: with either missing no controller is made.
    const auto delay = [this](VSettingWord* word, std::array<QLineEdit*, 3>* edits) {
      if (!word || !edits) return;
      auto& b = word->MakeDependant<VSettingWord2LogTime>();
      b.AttachControl((*edits)[0]);
      b.AttachMinSecEdits((*edits)[1], (*edits)[2]);
      Register(b);
    };
    delay(in->DelayLH, x.lh);
    delay(in->DelayHL, x.hl);
  }
}

namespace {

// Hint keys and built-in texts of an input's start-up, mention and negate check boxes.
struct FlagHints {
  const char* startup;
  const char* startupText;
  const char* ment;
  const char* mentText;
  const char* cpl;
  const char* cplText;
};
// Only these texts carry %1 for the input's number. The two sets below name their input outright,
// and MakeItemBindings passes them an empty number.
const FlagHints kDigitalInputHints{"HintDigInStartup",
                                   "Po zapnutí zařízení zjistit změny stavu vstupu %1 proti poslední známé hodnotě",
                                   "HintDigInMentS", "Uvádět stav Digitálního vstupu %1 ve zprávě o stavu",
                                   "HintDigInCpl", "Negovat dig. vstup %1"};
const FlagHints kPowerWatchHints{"HintPWRWATCHStartup",
                                 "Po zapnutí zařízení zjistit změny stavu vstupu PWR WATCH proti poslední známé hodnotě",
                                 "HintPWRWATCHMentS", "Uvádět stav vstupu PWR WATCH ve zprávě o stavu",
                                 "HintPWRWATCHCpl", "Negovat vstup PWR WATCH"};
const FlagHints kCommStateHints{"HintDacsCommStateStartup",
                                "Po zapnutí zařízení zjistit změny stavu vstupu COMM STATE proti poslední známé hodnotě",
                                "HintDacsCommStateMentS", "Uvádět stav vstupu COMM STATE ve zprávě o stavu",
                                "HintDacsCommStateCpl", "Negovat vstup COMM STATE"};

} // namespace

// Without startup neither the inputs' start-up boxes nor the outputs' start-up combos get a
// controller; the attach code tests for that.
void VNewLayoutFrameLink::MakeItemBindings(bool startup)
{
  // The count itself is included: with 8 inputs the indexes 0 to 8 are tried, and one past the
  // ordinary inputs gets a row if the module has an input there. Indexes 9 and 10 then stay out,
  // so BindSpecialInputs does not bind them a second time.
  for (int j = 0; j <= Map.DigitalInputCount(); ++j) {
    VA4DigInput* in = Map.DigitalInput(j);
    if (!in) continue;
    const bool pww = j == PowerWatchIndex();
    InputRow r;
    r.index = j;
    r.input = in;
    int t = 0;
    // The order fixes the positions that AttachInputRow relies on: 0 is the name, 1 StateL and 2
    // StateH. A missing text keeps its place as null.
    for (VSVBA_PelString* text : {in->Name, in->StateL, in->StateH})
      r.texts[size_t(t++)] = text ? Register(text->MakeDependant<VSVBA2TEdit>(nullptr)) : nullptr;
    if (in->FlagBits) {
      // The special inputs' check boxes have hints of their own, without an input number.
      const bool special = pww || j == CommStateIndex();
      const FlagHints& hints = pww ? kPowerWatchHints : special ? kCommStateHints : kDigitalInputHints;
      const auto check = [&](int bit, const char* key, const char* def) {
        return Register(in->FlagBits->GetBit(bit)->MakeDependant<VSettingBit2Check>(
            nullptr, BitCheckTexts::Hint(key, def, special ? std::string() : InputHintNumber(j))));
      };
      // In the input's flag byte bit 3 is the start-up check, bit 5 the mention in the state
      // message and bit 7 the negation.
      if (startup) r.startup = check(3, hints.startup, hints.startupText);
      r.ment = check(5, hints.ment, hints.mentText);
      r.cpl = check(7, hints.cpl, hints.cplText);
    }
    if (in->DelayLH) r.delayLH = Register(in->DelayLH->MakeDependant<VSettingWord2LogTime>());
    if (in->DelayHL) r.delayHL = Register(in->DelayHL->MakeDependant<VSettingWord2LogTime>());
    // A power input with lists of its own (the B5's PWW) opens them, others the power events.
    const int code = InputCode(j);
    // The actHL list lies 256 above the actLH list: an input with code 3 opens lists 3 and 259.
    // Each side is decided alone, so a power input with just one list of its own takes the other
    // from the power events.
    r.actLH = ActionButton(pww && !in->ActionsLH ? kPowerOn : uint16_t(code));
    r.actHL = ActionButton(pww && !in->ActionsHL ? kPowerOff : uint16_t(256 + code));
    Inputs.push_back(r);
  }
  // Events is later read by event number, so the lists must run from 0x1000 without a gap: the
  // list 0x1005 has to land in Events[5].
  for (int n = 0; n < Map.NumberedEventCount(); ++n)
    if (VActionList2Form* b = ActionButton(uint16_t(0x1000 + n))) Events.push_back(b);
  for (int i = 0; i < Map.DigitalOutputCount(); ++i) {
    VA4DigOutput* out = Map.DigitalOutput(i);
    if (!out) continue;
    OutputRow r;
    r.output = out;
    for (size_t t = 0; t < 4; ++t)
      r.texts[t] = out->Texts[t] ? Register(out->Texts[t]->MakeDependant<VSVBA2TEdit>(nullptr)) : nullptr;
    if (out->FlagBits) {
      // Hints number the outputs from 1, so output 0 is shown as 1.
      r.ment = Register(out->FlagBits->GetBit(5)->MakeDependant<VSettingBit2Check>(
          nullptr, rowkit::HintOf(rowkit::Hint::OutputMentionInState, i + 1)));
      r.cpl = Register(out->FlagBits->GetBit(7)->MakeDependant<VSettingBit2Check>(
          nullptr, rowkit::HintOf(rowkit::Hint::OutputNegate, i + 1)));
    }
    // An input has a single start-up bit, whereas an output's choice is picked in a combo and kept
    // in the StartupMask bits of Flags.
    if (out->Flags && startup)
      r.startup = Register(out->Flags->MakeDependant<VSettingByte2TComboIndex>(true, nullptr, 0, "LOutStartup",
                                                                                uint8_t(VA4DigOutput::StartupMask),
                                                                                nullptr));
    if (out->Pulse) r.pulse = Register(out->Pulse->MakeDependant<VSettingWord2LogTime>());
    Outputs.push_back(r);
  }
}

void VNewLayoutFrameLink::SetRowHandlers()
{
  TFrameKXA7& f = *Frame_;
  f.DigitalInputList.Attach = [this](int item, int row) { AttachInput(item, row); };
  // DetachInput takes a position in Inputs, so the list item is translated here, while AttachInput
  // does that itself. Passing the bare item would detach the wrong input once ListInputs has
  // changed the order.
  f.DigitalInputList.Detach = [this](int item) { DetachInput(int(Listed[size_t(item)])); };
  f.NumberedEventList.Attach = [this](int item, int col) {
    const NumberedEventColumn& c = Frame_->NumberedEventColumns[size_t(col)];
    // List item 0 is the first listed event: if that is 8, item 2 shows and opens event 10.
    const int event = item + FirstListedEvent();
    SetLabel(c.Label, std::to_string(event));
    Events[size_t(event)]->AttachButton(c.Button);
    // An event that cannot be used is greyed by its number too, not by its button's dots alone.
    c.Label->setEnabled(c.Button->isEnabled());
  };
  f.NumberedEventList.Detach = [this](int item) { Events[size_t(item + FirstListedEvent())]->AttachButton(nullptr); };
  f.DigitalOutputList.Attach = [this](int item, int row) { AttachOutput(item, row); };
  f.DigitalOutputList.Detach = [this](int item) { DetachOutput(item); };
}

void VNewLayoutFrameLink::RegisterAnalogInput(VOneAnaInput7& in)
{
  VOneAnaInput7Bindings& b = VOneAnaInput7Bindings::Of(in);
  // An analog input has up to six action lists, 0x100 apart and offset by its number: t = 2 for
  // input 3 gives 0x8203. Where the module lacks a list, the form's slot is not set.
  for (int t = 0; t < 6; ++t)
    if (VActionList* list = Map.ActionList(uint16_t(0x8000 + 0x100 * t + in.Number)))
      b.ActionForms[size_t(t)] = &VActionList2Form::Create(*list, nullptr, Services.actions);
  Register(b);
}

// The handlers keep a reference to the vector, not a copy. It must outlive their use and hold its
// order, because list items index it directly.
void VNewLayoutFrameLink::SetAnalogInputRows(const std::vector<VOneAnaInput7*>& inputs)
{
  TFrameKXA7& f = *Frame_;
  f.AnalogInputList.Attach = [this, &inputs](int item, int row) {
    const AnalogInputRow& c = Frame_->AnalogInputRows[size_t(row)];
    VOneAnaInput7Bindings::Of(*inputs[size_t(item)])
        .AttachControls({c.Label, c.Name, c.MentS, c.MentV, c.Filter, c.Startup, c.Details, Services.analogInput});
  };
  f.AnalogInputList.Detach = [&inputs](int item) { VOneAnaInput7Bindings::Of(*inputs[size_t(item)]).AttachControls({}); };
}

// Shows the inputs in the order of indexes; an index without a row is passed over. Listed receives
// positions in Inputs, not the indexes themselves, since the two differ as soon as the module
// lacks an input.
void VNewLayoutFrameLink::ListInputs(const std::vector<int>& indexes, const std::vector<int>& fixed)
{
  if (!Frame_) return;
  const auto has = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
  Listed.clear();
  for (int index : indexes)
    for (size_t k = 0; k < Inputs.size(); ++k)
      if (Inputs[k].index == index) Listed.push_back(k);
  // An input that leaves the list must give up its widgets, or it would go on driving a row that
  // now belongs to another. Those in fixed keep the controls they got outside the list.
  for (size_t k = 0; k < Inputs.size(); ++k)
    if (!has(indexes, Inputs[k].index) && !has(fixed, Inputs[k].index)) DetachInput(int(k));
  Frame_->DigitalInputList.Configure(int(Listed.size()));
}

// Serves inputs placed outside the list. An index that no row has changes nothing.
void VNewLayoutFrameLink::AttachInputTo(int index, const DigitalInputRow& controls)
{
  for (const InputRow& r : Inputs)
    if (r.index == index) AttachInputRow(r, controls);
}

void VNewLayoutFrameLink::AttachInput(int item, int row)
{
  AttachInputRow(Inputs[Listed[size_t(item)]], Frame_->DigitalInputRows[size_t(row)]);
}

void VNewLayoutFrameLink::AttachInputRow(const InputRow& r, const DigitalInputRow& c)
{
  // The delay edits first, then the row.
  AttachTime(r.delayLH, c.TimeLH);
  AttachTime(r.delayHL, c.TimeHL);
  // DetachInput comes through here with an empty row: there is no label to write to, and each
  // controller below receives null and lets go of its widget.
  if (c.Label) SetLabel(c.Label, r.input->Caption);
  if (r.texts[0]) r.texts[0]->AttachControl(c.Name);
  if (r.texts[1]) r.texts[1]->AttachControl(c.StateL);
  if (r.texts[2]) r.texts[2]->AttachControl(c.StateH);
  if (r.ment) r.ment->AttachControl(c.Ment);
  if (r.startup) r.startup->AttachControl(c.Startup);
  if (r.cpl) r.cpl->AttachControl(c.Cpl);
  if (r.actLH) r.actLH->AttachButton(c.ActLH);
  if (r.actHL) r.actHL->AttachButton(c.ActHL);
}

void VNewLayoutFrameLink::DetachInput(int item) { AttachInputRow(Inputs[size_t(item)], DigitalInputRow{}); }

void VNewLayoutFrameLink::AttachOutput(int item, int row)
{
  AttachOutputRow(Outputs[size_t(item)], Frame_->DigitalOutputRows[size_t(row)]);
}

void VNewLayoutFrameLink::DetachOutput(int item) { AttachOutputRow(Outputs[size_t(item)], DigitalOutputRow{}); }

void VNewLayoutFrameLink::AttachOutputRow(const OutputRow& r, const DigitalOutputRow& c)
{
  AttachTime(r.pulse, c.ImpLen);
  SetLabel(c.Label, r.output->Caption);
  // The order must match that of Texts in the output, as both are walked with the same index.
  const std::array<QLineEdit*, 4> edits = {c.Name, c.StateL, c.StateH, c.Imp};
  for (size_t t = 0; t < 4; ++t)
    if (r.texts[t]) r.texts[t]->AttachControl(edits[t]);
  if (r.ment) r.ment->AttachControl(c.Ment);
  if (r.cpl) r.cpl->AttachControl(c.Cpl);
  if (r.startup) r.startup->AttachControl(c.Startup);
}

void VNewLayoutFrameLink::ApplyReservedCount(int count, int events)
{
  if (!Frame_) return;
  for (const InputRow& r : Inputs) {
    // The power watch input takes no part in the reservation and keeps its state.
    if (r.index == PowerWatchIndex()) continue;
    const int i = r.index;
    const bool available = InputAvailable(i);
    // Texts, flags and delays follow InputEnabled, the two action lists the separate
    // TransitionsEnabled below. An input that is not available fails both tests, whatever the
    // count.
    const bool enabled = available && a4reserved::InputEnabled(i, count);
    // The state goes to the controllers and not to the widgets, so inputs without a row at the
    // moment are covered too.
    for (VSVBA2TEdit* t : r.texts)
      if (t) t->SetEnabled(enabled);
    for (VSettingBit2Check* b : {r.ment, r.startup, r.cpl})
      if (b) b->SetEnabled(enabled);
    for (VSettingWord2LogTime* b : {r.delayLH, r.delayHL})
      if (b) b->SetEnabled(enabled);
    const bool transitions = available && a4reserved::TransitionsEnabled(i, count);
    for (VActionList2Form* b : {r.actLH, r.actHL})
      if (b) b->SetEnabled(transitions);
  }
  // The rows show the inputs' new names.
  Frame_->DigitalInputList.Scrolled();
  Frame_->LabelReservedExplain->setVisible(count > 0);
  // Numbered events depend on the events argument, not on count, and n is the event's number as
  // well as its position.
  for (int n = 0; n < int(Events.size()); ++n) Events[size_t(n)]->SetEnabled(a4reserved::NumberedEventEnabled(n, events));
  // The labels copy the state of their buttons, so this has to follow the loop above; before it
  // they would show the old state.
  for (const NumberedEventColumn& c : Frame_->NumberedEventColumns) c.Label->setEnabled(c.Button->isEnabled());
}
