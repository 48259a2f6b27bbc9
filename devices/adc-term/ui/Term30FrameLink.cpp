/*
 * Ties the settings of one terminal module to the widgets of its page frame. Bind goes through the
 * pages in turn, making for each setting a dependant object attached to a widget, and shows the
 * pages last. Phones, outputs and analog inputs get fixed rows, but the 32 digital inputs share
 * eight: each input keeps its own bindings, and a row list attaches them to whichever row shows
 * that input. HidePages takes the pages away again and drops the pointers to the analog groups.
 */
#include "devices/adc-term/ui/Term30FrameLink.h"

#include "analog/ui/VOneAnaInput3.h"
#include "controller/VUniModule.h"
#include "devices/pages/ui/PageControls.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

// The list's callbacks capture this object and use its rows and bindings, so the list goes first,
// while those members still exist.
VTerm30FrameLink::~VTerm30FrameLink() { InputList.reset(); }

void VTerm30FrameLink::ShowAlwaysInternational(bool shown)
{
  if (Frame_) Frame_->CheckAlwaysInterNumber->setVisible(shown);
}

void VTerm30FrameLink::HidePages()
{
  // These are plain pointers to groups that the module owns. They are cleared before the frame
  // check, so none stays behind even when there is no frame.
  AnalogInputs = {};
  if (!Frame_) return;
  Frame_->ShowSheets(false);
  Frame_->SBarAnaIn->hide();
  Frame_->SBarDigIn->hide();
}

void VTerm30FrameLink::Bind(VOlderLayoutMap&)
{
  if (!Frame_) return;
  BindGeneral();
  BindInputs();
  BindOutputs();
  BindAnalogs();
  BindPhones();
  // Shown only after all the binding is done, so the pages do not appear half filled.
  Frame_->ShowSheets(true);
}

void VTerm30FrameLink::BindGeneral()
{
  TFrameKXTERM& f = *Frame_;
  TOlderSettings& s = Module.Settings;
  // Makes a dependant of the bit for the given box and registers it with this link; `text` below
  // does the same for strings and edits.
  const auto check = [this](VSettingBit* bit, QWidget* box) {
    Register(bit->MakeDependant<VSettingBit2Check>(box, BitCheckTexts{}));
  };
  const auto text = [this](VSettingVarByteArray* string, QLineEdit* edit) {
    Register(string->MakeDependant<VSVBA2TEdit>(edit));
  };
  // The bit numbers follow the stored option bytes, not the order of the boxes on the page. Bits
  // 0, 1 and 6 of OptionsA get no box here.
  check(s.OptionsA.Bit(2), f.CheckSendAlwaysToT0);
  check(s.OptionsA.Bit(3), f.CheckSwitchReport);
  check(s.OptionsA.Bit(4), f.CheckPowerReport);
  check(s.OptionsA.Bit(5), f.CheckOffOnLowBat);
  check(s.OptionsA.Bit(7), f.CheckEnableDataCalls);
  check(s.OptionsB.Bit(7), f.CheckPINAuth);
  // The period is a single byte, not a string, so it needs its own dependant instead of the `text`
  // helper.
  Register(s.ValidityPeriod->MakeDependant<VSettingByte2ValidityPeriod>(f.EditVP));
  // The list is loaded before the combo is bound below, so the binding meets a combo that already
  // has its entries.
  LoadSmscList(f.ComboSCA);
  text(s.StationName, f.EditStationName);
  text(s.PIN, f.EditPIN);
  // Set after the binding, so this limit replaces any length the binding may have given the edit.
  f.EditPIN->setMaxLength(8);
  Register(s.SCA->MakeDependant<VSVBA2TComboBox_SCA>(f.ComboSCA));
  // A combo has a line edit only while it is editable; otherwise lineEdit() is null and this call
  // would fail.
  f.ComboSCA->lineEdit()->setMaxLength(57);
  text(Module.MsgPowerUp, f.EditPowerUp);
  text(Module.MsgPowerDown, f.EditPowerDown);
  text(Module.MsgSwitchOn, f.EditSwitchOn);
  text(Module.MsgSwitchOff, f.EditSwitchOff);
  check(s.AlwaysInternational, f.CheckAlwaysInterNumber);
  BindPrefix(f.EditInternationalPrefix);
}

void VTerm30FrameLink::BindPhones()
{
  rowkit::PhoneNames names;
  // The accept and events boxes are numbered from 0 in their object names; the other phone widgets
  // keep the default start.
  names.Accept.first = names.Events.first = 0;
  termlink::MakePhoneRows(Module, Module.Settings, Frame_->TelTempl, kxterm::kPhones, names);
}

void VTerm30FrameLink::BindInputs()
{
  TFrameKXTERM& f = *Frame_;
  VPluggedMemoryMap30__D3__82& m = Module;
  // Every input gets its bindings now, but with no widget, because only eight can be on screen.
  // Attach supplies the widgets later.
  for (int i = 0; i < kxterm::kInputs; ++i) {
    const kxterm::Input& in = m.Inputs[size_t(i)];
    InputBindings& b = Inputs[size_t(i)];
    // Name, low and high state, then the two messages: `edits` below must keep this order, because
    // Attach pairs texts and edits by index alone.
    const std::array<VSettingVarByteArray*, 5> texts{in.Name, in.StateL, in.StateH, in.MessLH, in.MessHL};
    for (size_t t = 0; t < texts.size(); ++t) b.texts[t] = &Register(texts[t]->MakeDependant<VSVBA2TEdit>(nullptr));
    const auto check = [&](size_t at, VSettingBit* bit, rowkit::Hint hint) {
      b.checks[at] = &Register(bit->MakeDependant<VSettingBit2Check>(nullptr, rowkit::HintOf(hint, i + 1)));
    };
    // The flags of all inputs lie in four shared masks, one bit per input: input 9 (i = 8) uses
    // bit 8 of each. The slots 0 to 3 must match the order of `checks` below.
    check(0, m.DinLH.Bit(i), rowkit::Hint::InputLH);
    check(1, m.DinHL.Bit(i), rowkit::Hint::InputHL);
    check(2, m.DinMention.Bit(i), rowkit::Hint::InputMentionInState);
    check(3, m.DinInvert.Bit(i), rowkit::Hint::InputNegate);
  }
  for (int r = 0; r < int(InputRows.size()); ++r) {
    InputRowControls& row = InputRows[size_t(r)];
    // Row names take r, counted from 0, whereas the analog rows further down pass i + 1.
    row.number = f.Row(f.DInTempl.Number, r, rowkit::RowName("LabelDin%1", r));
    const rowkit::InputWidgets& t = f.DInTempl;
    const std::array<QLineEdit*, 5> edits{t.Name, t.StateL, t.StateH, t.MessLH, t.MessHL};
    const std::array<const char*, 5> editNames{"EditDinName%1", "EditDinStateL%1", "EditDinStateH%1",
                                               "EditDinMsgLH%1", "EditDinMsgHL%1"};
    for (size_t t = 0; t < edits.size(); ++t) row.texts[t] = f.Row(edits[t], r, rowkit::RowName(editNames[t], r));
    const std::array<QCheckBox*, 4> checks{t.LH, t.HL, t.Mention, t.Negate};
    const std::array<const char*, 4> checkNames{"CheckDinLH%1", "CheckDinHL%1", "CheckDinMent%1", "CheckDinCpl%1"};
    for (size_t c = 0; c < checks.size(); ++c) row.checks[c] = f.Row(checks[c], r, rowkit::RowName(checkNames[c], r));
  }
  InputList = std::make_unique<FrameRowList>(8, 8);
  // Connects input `item` to screen row `r`. When input 9 is in the top row, item is 8 and r is 0:
  // the label reads 9 and the bindings of Inputs[8] take over the first row's widgets.
  InputList->Attach = [this](int item, int r) {
    const InputRowControls& row = InputRows[size_t(r)];
    InputBindings& b = Inputs[size_t(item)];
    row.number->setText(QString::number(item + 1));
    for (size_t t = 0; t < b.texts.size(); ++t) b.texts[t]->AttachControl(row.texts[t]);
    for (size_t c = 0; c < b.checks.size(); ++c) b.checks[c]->AttachControl(row.checks[c]);
  };
  // Releases the widgets but keeps the bindings, so an input scrolled out of view can be attached
  // again, perhaps to another row.
  InputList->Detach = [this](int item) {
    InputBindings& b = Inputs[size_t(item)];
    for (VSVBA2TEdit* t : b.texts) t->AttachControl(nullptr);
    for (VSettingBit2Check* c : b.checks) c->AttachControl(nullptr);
  };
  // Both callbacks are in place before the list gets its bar and its item count, from which point
  // it may call them.
  InputList->SetBar(f.SBarDigIn);
  InputList->Configure(kxterm::kInputs);
}

void VTerm30FrameLink::BindOutputs()
{
  VPluggedMemoryMap30__D3__82& m = Module;
  rowkit::OutputNames names;
  // Only these four name patterns differ from the defaults, which still apply to the number, name
  // and state widgets.
  names.Pulse = {"EditDoutImp%1"};
  names.PulseLength = {"EditDoutImpLen%1"};
  names.Negate = {"CheckDoutCpl%1"};
  names.Mention = {"CheckDoutMent%1"};
  // Outputs 6 to 8 keep what the image and the file hold, without controls.
  rowkit::MakeOutputRows(
      Module, Frame_->DOutTempl, kxterm::kShownOutputs, kxterm::kShownOutputs,
      [&m](int i) {
        // Texts and pulse length come from the output's own record, but negate and mention are bit
        // i of masks shared by all outputs. The values must stay in the field order of OutputRow.
        const kxterm::Output& out = m.Outputs[size_t(i)];
        return rowkit::OutputRow{out.Name, out.StateL, out.StateH, out.Pulse, out.PulseLength, m.DoutNegate.Bit(i),
                                 m.DoutMention.Bit(i)};
      },
      names);
}

void VTerm30FrameLink::BindAnalogs()
{
  TFrameKXTERM& f = *Frame_;
  VPluggedMemoryMap30__D3__82& m = Module;
  for (int i = 0; i < kxterm::kAnalogInputs; ++i) {
    const kxterm::AnalogInput& in = m.AnalogInputs[size_t(i)];
    // The module keeps the elements and the constraints; the group gives the row and the dialog.
    TAnaInput3Settings s = AnaInput3SettingsOf(i, in, m);
    // The index makes the layout name different for each input: ainW0, ainW1 and so on.
    s.LayoutName = "ainW" + std::to_string(i);
    auto group = std::make_unique<VOneAnaInputW>(
        s, VOneAnaInputW::Levels{in.WordLevelLM, in.WordHystLM, in.WordLevelMH, in.WordHystMH, kxterm::kRawLow, kxterm::kRawHigh});
    // The reference is taken before the move, since `group` is empty once ownership has passed to
    // the module. The object itself stays where it is, so the reference and the stored pointer
    // remain usable while the module keeps it.
    VOneAnaInputW& input = *group;
    m.AddEepSetting(std::move(group));
    AnalogInputs[size_t(i)] = &input;

    // Each analog input has a row of its own, so its widgets are attached once and never swapped.
    // Row i lies i steps below the template, while its names count from 1.
    TAnaInput3Controls c;
    c.Number = f.Row(f.AInTemplLabel, i, rowkit::RowName("LabelAin%1", i + 1));
    c.Name = f.Row(f.AInTemplName, i, rowkit::RowName("EditAinName%1", i + 1));
    c.StateL = f.Row(f.AInTemplStateL, i, rowkit::RowName("EditAinStateL%1", i + 1));
    c.StateM = f.Row(f.AInTemplStateM, i, rowkit::RowName("EditAinStateM%1", i + 1));
    c.StateH = f.Row(f.AInTemplStateH, i, rowkit::RowName("EditAinStateH%1", i + 1));
    c.LevelLM = f.Row(f.AInTemplLMLevel, i, rowkit::RowName("EditAinLMLevel%1", i + 1));
    c.HystLM = f.Row(f.AInTemplLMHyst, i, rowkit::RowName("EditAinLMHyst%1", i + 1));
    c.LevelMH = f.Row(f.AInTemplMHLevel, i, rowkit::RowName("EditAinMHLevel%1", i + 1));
    c.HystMH = f.Row(f.AInTemplMHHyst, i, rowkit::RowName("EditAinMHHyst%1", i + 1));
    // Each threshold has two boxes: Up belongs to the change from the lower state to the higher
    // (LM, MH), Down to the way back (ML, HM).
    c.SendLM = f.Row(f.AInTemplLMUp, i, rowkit::RowName("CheckAinLMUp%1", i + 1));
    c.SendML = f.Row(f.AInTemplLMDown, i, rowkit::RowName("CheckAinLMDown%1", i + 1));
    c.SendMH = f.Row(f.AInTemplMHUp, i, rowkit::RowName("CheckAinMHUp%1", i + 1));
    c.SendHM = f.Row(f.AInTemplMHDown, i, rowkit::RowName("CheckAinMHDown%1", i + 1));
    c.MentionState = f.Row(f.AInTemplMentS, i, rowkit::RowName("CheckAinMentS%1", i + 1));
    c.MentionValue = f.Row(f.AInTemplMentV, i, rowkit::RowName("CheckAinMentV%1", i + 1));
    c.Negate = f.Row(f.AInTemplCpl, i, rowkit::RowName("CheckAinCpl%1", i + 1));
    c.Details = f.Row(f.AInTemplDetail, i, rowkit::RowName("BtnAinDetail%1", i + 1));
    input.AttachControls(c);
  }
  // Nine rows hold the nine inputs: the bar stays hidden.
  const ScrollBarValues bar = ConfigureScrollBar(kxterm::kAnalogInputs, kxterm::kAnalogInputs);
  f.SBarAnaIn->setVisible(bar.visible);
}

OlderFrameFactory MakeFrameKXTERMFactory(const AppServices& services)
{
  // The factory holds `services` by reference, so it must outlive every use of the factory. The
  // cast to the concrete map is unchecked: the factory may be used only with modules of that
  // class.
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VTerm30FrameLink>(static_cast<VPluggedMemoryMap30__D3__82&>(module),
                                              new TFrameKXTERM(nullptr, services.pages));
  };
}
