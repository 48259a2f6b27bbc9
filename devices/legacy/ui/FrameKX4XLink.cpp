/*
 * Connects the settings built by the 07/08-D3-02 module with the controls of its page. The
 * general, temperature and service controls are bound once and keep their setting. The 24 inputs
 * each get bindings without a control, and eight visible rows are lent to them as the list
 * scrolls. RowInput notes which input a row shows at the moment, and the phone buttons rely on it.
 * The module's settings must be filled before Bind runs, and the factory at the end creates page
 * and link as a pair.
 */
#include "devices/legacy/ui/FrameKX4XLink.h"

#include "controller/VUniModule.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/pages/ui/FrameRowTemplates.h"
#include "devices/pages/ui/FrameRows.h"
#include "foundation/ui/TIACheckControl.h"
#include "lists/VPhoneList.h"
#include "model/TimeValues.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSB22PaintBox.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingByteControls.h"
#include "platform/DebugNote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

VFrameKX4XLink::VFrameKX4XLink(VPluggedMemoryMap08__D3__02& module, TFrameKX4X* frame, const ListWindows* lists)
    : Module(module), Frame_(frame), Lists(lists)
{
  // -1 means that the row shows no input; 0 would already name the first one.
  RowInput.fill(-1);
}

VFrameKX4XLink::~VFrameKX4XLink()
{
  // The row list goes first because its callbacks reach into the page. If the page is already gone
  // the pointer is null, and deleting null does nothing.
  Rows.reset();
  delete Frame_.data();
}

void VFrameKX4XLink::HidePages()
{
  if (!Frame_) return;
  Frame_->ShowSheets(false);
  Frame_->SBarDigIn->hide();
}

// The rows must exist before anything is bound to them, and the input bindings before the row list
// is configured, as Attach uses them unchecked. The sheets are shown last, once their controls
// have values.
void VFrameKX4XLink::Bind(VOlderLayoutMap&)
{
  if (!Frame_) return;
  TFrameKX4X& f = *Frame_;
  TKx4xSettings& s = Module.Kx4x;
  f.MakeRows();
  BindGeneral();
  BindTemperature();
  BindServices();
  // All 24 inputs get bindings even on the 8-input unit; only the count given to Configure limits
  // what is shown.
  for (int i = 0; i < TKx4xSettings::kInputs; ++i) {
    InputBindings& b = Inputs[size_t(i)];
    // Input 10 has index 9, which is bit 1 of byte 1.
    const int byte = i / 8, bit = i % 8;
    // The null control is deliberate: Attach supplies one when the input scrolls into a row.
    b.message = &Register(s.Inputs[size_t(i)].MessLH->MakeDependant<VSVBA2TEdit>(nullptr));
    b.lh = &Register(s.DinLH[size_t(byte)].Bit(bit)->MakeDependant<VSettingBit2Check>(
        nullptr, rowkit::HintOf(rowkit::Hint::InputLH, i + 1)));
    b.fax = &Register(s.DinFax[size_t(byte)].Bit(bit)->MakeDependant<VSettingBit2Check>(
        nullptr, rowkit::NumberedHint("HintDigInFaxLH", "Dig. vstup %1 L->H (Fax)", i + 1)));
    b.display = &Register(s.DinDisplay[size_t(byte)].Bit(bit)->MakeDependant<VSettingBit2Check>(
        nullptr, rowkit::NumberedHint("DInXTemplComboNaDisp", "Zaslat na displej", i + 1)));
  }
  // The buttons belong to rows, not inputs, so they are connected once with the row number.
  // OpenPhones looks up the input at the click, and scrolling needs no new connection.
  for (int r = 0; r < 8; ++r) {
    QToolButton* button = f.InputRows[r].Phones;
    QObject::connect(button, &QToolButton::clicked, button, [this, r] {
      // An exception must not escape into Qt's event handling, so it ends here as a debug note.
      try {
        OpenPhones(r);
      } catch (const std::exception& e) {
        DebugNote(std::string("phone list: ") + e.what());
      }
    });
  }
  Rows = std::make_unique<FrameRowList>(8, 8);
  Rows->Attach = [this](int item, int row) {
    TDigInVis& v = Frame_->InputRows[row];
    InputBindings& b = Inputs[size_t(item)];
    RowInput[size_t(row)] = item;
    v.Number->setText(QString::number(item + 1));
    b.message->AttachControl(v.MessLH);
    b.lh->AttachControl(v.CheckLH);
    b.fax->AttachControl(v.CheckFax);
    b.display->AttachControl(v.Display);
    // The button now stands for another input, so its pressed state is worked out again from the
    // list window.
    v.Phones->setChecked(Lists && Lists->phones && Lists->phones->Shows(Module.Kx4x.Inputs[size_t(item)].Phones));
  };
  Rows->Detach = [this](int item) {
    InputBindings& b = Inputs[size_t(item)];
    b.message->AttachControl(nullptr);
    b.lh->AttachControl(nullptr);
    b.fax->AttachControl(nullptr);
    b.display->AttachControl(nullptr);
  };
  Rows->ShowRow = [this](int row, bool shown) {
    TDigInVis& v = Frame_->InputRows[row];
    // Only hiding clears the entry; for a visible row Attach has set it.
    if (!shown) RowInput[size_t(row)] = -1;
    for (QWidget* w : std::initializer_list<QWidget*>{v.Number, v.MessLH, v.CheckLH, v.CheckFax, v.Phones, v.Display})
      w->setVisible(shown);
  };
  Rows->SetBar(f.SBarDigIn);
  // Configure follows the three callbacks and the scroll bar because it puts them to use. With 8
  // inputs every one has a row; with 24, sixteen are out of sight at a time.
  Rows->Configure(Module.ShownInputs());
  BindOutputRows();
  f.ShowSheets(true);
}

// Eight rows serve eight outputs, so a row keeps its output and needs no attaching or detaching.
// The index picks both the pulse text and the bit of DoutNegate.
void VFrameKX4XLink::BindOutputRows()
{
  TKx4xSettings& s = Module.Kx4x;
  // The copies stay unnamed, as the language files have them.
  Frame_->OutputRows = rowkit::MakeOutputRows(
      Module, Frame_->DOutTempl, TKx4xSettings::kOutputs, TKx4xSettings::kOutputs,
      [&s](int i) { return rowkit::OutputRow{.Pulse = s.Outputs[size_t(i)].Pulse, .Negate = s.DoutNegate.Bit(i)}; },
      {.Number = {}, .Pulse = {}, .Negate = {}});
}

void VFrameKX4XLink::OpenPhones(int row)
{
  const int item = RowInput[size_t(row)];
  // The guarded pointer turns null if the page is destroyed, so the callback below may still run
  // after that.
  QPointer<QToolButton> button = Frame_ ? Frame_->InputRows[row].Phones : nullptr;
  if (item < 0 || !Lists || !Lists->phones) {
    // The click may have left the button pressed, and with no list to open it has to come up
    // again.
    if (button) button->setChecked(false);
    return;
  }
  Lists->phones->Open(Module.Kx4x.Inputs[size_t(item)].Phones, [button](bool open) {
    if (button) button->setChecked(open);
  });
}

void VFrameKX4XLink::BindGeneral()
{
  TFrameKX4X& f = *Frame_;
  TKx4xSettings& s = Module.Kx4x;
  Register(s.Options.Bit(2)->MakeDependant<VSettingBit2Check>(f.CheckShowTime, BitCheckTexts{}));
  Register(s.ValidityPeriod->MakeDependant<VSettingByte2ValidityPeriod>(f.EditVP));
  // The first button stands for the stored 0, no limit; the second takes a count up to 31.
  Register(s.SmsAttempts->MakeDependant<VSettingByte2ButButEdit>(f.RBtnSMSTriesFull, f.RBtnSMSTriesNumber,
                                                                 f.EditNrAttempts, uint8_t(31)));
  Register(s.PIN->MakeDependant<VSVBA2TEdit>(f.EditPIN));
  f.EditPIN->setMaxLength(8);
  // The choices are loaded while no setting is bound to the combo box yet.
  LoadSmscList(f.ComboSCA);
  Register(s.SCA->MakeDependant<VSVBA2TComboBox_SCA>(f.ComboSCA));
  // Qt returns no line edit for a combo box that is not editable.
  if (f.ComboSCA->lineEdit()) f.ComboSCA->lineEdit()->setMaxLength(57);
  Register(s.FaxPrefix->MakeDependant<VSVBA2TEdit>(f.EditFaxPrefix));
  Register(s.FaxGateway->MakeDependant<VSVBA_TelNumPDU2TEdit>(f.ComboFaxGateway));
  VSettingBit& codeOn = *s.DeviceCodeFlag.Bit(0);
  Register(codeOn.MakeDependant<VSettingBit2Check>(f.CheckDeviceCode, BitCheckTexts{}));
  Register(s.DeviceCode->MakeDependant<VSVBA2TEdit>(f.EditDeviceCode));
  // The field follows the bit and not the check box, so it is also right when the value comes from
  // elsewhere than a click.
  codeOn.MakeDependant<VSettingBit2Enable>(f.EditDeviceCode, true);
  Register(s.CreditAfter->MakeDependant<VSettingByte2ButButEdit>(f.RBtnCreditTestDisable, f.RBtnCreditTestEnable,
                                                                 f.EditCreditTestAfter, uint8_t(255)));
  Register(s.CreditQuestion->MakeDependant<VSVBA2TEdit>(f.EditCreditQuestion));
  Register(s.CreditDestination->MakeDependant<VSVBA_TelNumPDU2TEdit>(f.EditCreditDestination));
  Register(s.PulseLength->MakeDependant<VSettingByte2Interval>(f.EditPulseTime, std::string(), 0, uint8_t(1),
                                                               uint8_t(255)));
}

void VFrameKX4XLink::BindTemperature()
{
  TFrameKX4X& f = *Frame_;
  TKx4xSettings& s = Module.Kx4x;
  // The degrees are signed in a single byte, so -55 is stored as 0xC9. The same limits go to both
  // fields and to the drawing below, and must be changed together.
  Register(s.TempLow->MakeDependant<VSettingByte2Interval2>(f.EditTempBoundLo, -55, 125));
  Register(s.TempHigh->MakeDependant<VSettingByte2Interval2>(f.EditTempBoundHi, -55, 125));
  s.TempLow->MakeDependant<VSB22PaintBox>(f.PaintBoxTemps, *s.TempHigh, -55, 125, "PaintBoxTemps");
  Register(s.TempFlags.Bit(7)->MakeDependant<VSettingBit2Check>(f.CheckSendTemp, BitCheckTexts{}));
  // One index serves flag, fax bit, text and controls, so the page must keep the order LM, MH, HM,
  // ML.
  for (int t = 0; t < 4; ++t) {
    Register(s.TempFlags.Bit(t)->MakeDependant<VSettingBit2Check>(f.CheckSendTempMsg[t], BitCheckTexts{}));
    Register(s.TempFax.Bit(t)->MakeDependant<VSettingBit2Check>(f.CheckSendTempFax[t], BitCheckTexts{}));
    Register(s.TempMessages[size_t(t)]->MakeDependant<VSVBA2TEdit>(f.EditTempMess[t]));
  }
}

void VFrameKX4XLink::BindServices()
{
  TFrameKX4X& f = *Frame_;
  TKx4xSettings& s = Module.Kx4x;
  // The count is the page's own and must not exceed the three services of the settings.
  for (int i = 0; i < TFrameKX4X::kServices; ++i) {
    TFrameKX4X::ServiceControls& c = f.Bypass[i];
    TKx4xSettings::Service& service = s.Services[size_t(i)];
    // Services 0, 1 and 2 use bits 0, 2 and 4. The odd bits between them, for a span over the end
    // of the week, get no control here.
    VSettingBit& on = *s.ServiceFlags.Bit(2 * i);
    Register(on.MakeDependant<VSettingBit2Check>(c.Master, BitCheckTexts{}));
    const auto time = [&](VSVBA_42BypassTime& parts, QComboBox* day, QLineEdit* hours, QLineEdit* minutes) {
      Register(parts.GetPart(3)->MakeDependant<VSettingByte2TComboIndex>(false, day, 1, std::string("BypassDay"),
                                                                          uint8_t(0xFF), nullptr));
      // The limits are plain numbers while the stored byte is BCD: 23 hours is kept as 0x23. Part
      // 0, the seconds, is not bound.
      Register(parts.GetPart(2)->MakeDependant<VSettingByte2IntervalBCD>(hours, uint8_t(0), uint8_t(23)));
      Register(parts.GetPart(1)->MakeDependant<VSettingByte2IntervalBCD>(minutes, uint8_t(0), uint8_t(59)));
    };
    time(*service.StartParts, c.StartDow, c.StartHours, c.StartMins);
    time(*service.StopParts, c.StopDow, c.StopHours, c.StopMins);
    std::vector<QWidget*> enabled{c.StartDow, c.StartHours, c.StartMins, c.StartSecs, c.StopDow, c.StopHours,
                                  c.StopMins, c.StopSecs, c.LabelTimeFrom, c.LabelTimeTo, c.LabelTimeFHM,
                                  c.LabelTimeTHM};
    // The quiet mode has no source, so its input boxes are neither bound nor added to the list.
    if (service.Source) {
      Register(service.Source->MakeDependant<VSettingByte2TComboIndex>(false, c.InputFrom, 0, std::string(),
                                                                       uint8_t(0xFF), nullptr));
      Register(service.Destination->MakeDependant<VSettingByte2TComboIndex>(false, c.InputTo, 0, std::string(),
                                                                            uint8_t(0xFF), nullptr));
      for (QWidget* w : std::initializer_list<QWidget*>{c.InputFrom, c.InputTo, c.LabelInputFrom, c.LabelInputTo})
        enabled.push_back(w);
    }
    // The master check box is not in the list; if it were, switching the service off would lock
    // the way back on.
    for (QWidget* w : enabled) on.MakeDependant<VSettingBit2Enable>(w, true);
  }
}

OlderFrameFactory MakeFrameKX4XFactory(const AppServices& services)
{
  // The services are held by reference, and the link keeps a pointer to their lists, so they must
  // outlive both. The cast is unchecked: this factory may be given only to the 07/08-D3-02 module.
  // The link takes over the new page and deletes it.
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    auto& kx4x = static_cast<VPluggedMemoryMap08__D3__02&>(module);
    return std::make_unique<VFrameKX4XLink>(kx4x, new TFrameKX4X(nullptr, services.pages), &services.lists);
  };
}
