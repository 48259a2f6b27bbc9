/*
 * Connects the terminal frame's controls to the module's settings and lets go of them again. Bind
 * sets up the general controls, phone rows, output rows and event rows in turn. BindEvents makes
 * eight check bindings per shown event without a control, and List lends them the widgets of a row
 * through AttachEvent and DetachEvent. Shown and EventChecks run in parallel, one entry per shown
 * event, so HidePages has to empty both before another Bind, which appends to EventChecks.
 */
#include "devices/adc-term/ui/Term31FrameLink.h"

#include "controller/VUniModule.h"
#include "devices/pages/ui/PageControls.h"
#include "foundation/HexText.h"
#include "model/VEepSetting.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// The high four bits give the first digit and the low four the second, so 0x31 becomes "31" and
// 0x05 keeps its leading zero.
std::string KxtermCode(uint8_t code) { return std::string{HexDigitChar(code >> 4), HexDigitChar(code & 15)}; }

} // namespace

// The scroll bar goes with the frame, which the base destructor deletes after List is already
// gone, so the list lets go of the bar here.
VTerm31FrameLink::~VTerm31FrameLink() { List.SetBar(nullptr); }

void VTerm31FrameLink::ShowAlwaysInternational(bool shown)
{
  // Frame_ is a QPointer and turns null if Qt deletes the frame first.
  if (!Frame_) return;
  Frame_->CheckAlwaysInterNumber->setVisible(shown);
  if (!Shown.empty()) List.Scrolled();
}

void VTerm31FrameLink::HidePages()
{
  if (!Frame_) return;
  Frame_->ShowSheets(false, false);
  for (QWidget* w : std::initializer_list<QWidget*>{Frame_->LabelGprsEnable, Frame_->LabelGprsApn, Frame_->SBarSendEvents})
    w->hide();
  // DetachEvent looks its bindings up in EventChecks, so this loop has to run before the lists are
  // cleared.
  for (int i = 0; i < int(Shown.size()); ++i) DetachEvent(i);
  List.SetBar(nullptr);
  Shown.clear();
  EventChecks.clear();
}

// The parameter is unused, as the base already holds the same kind of module, typed, in Module.
void VTerm31FrameLink::Bind(VOlderLayoutMap&)
{
  if (!Frame_) return;
  BindGeneral();
  BindPhones();
  BindOutputs();
  BindEvents();
  Frame_->ShowSheets(true, Module.BuiltMajor > 1);
}

void VTerm31FrameLink::BindGeneral()
{
  TFrameKXTERMs& f = *Frame_;
  TOlderSettings& s = Module.Settings;
  const auto check = [this](VSettingBit* bit, QCheckBox* box) {
    Register(bit->MakeDependant<VSettingBit2Check>(box, BitCheckTexts{}));
  };
  const auto text = [this](VSettingVarByteArray* string, QLineEdit* edit) {
    Register(string->MakeDependant<VSVBA2TEdit>(edit));
  };
  if (Module.HasGprs()) {
    // One bit drives both the combo's index and whether the APN edit is enabled.
    VSettingBit& mode = *s.OptionsA.Bit(0);
    Register(mode.MakeDependant<VSettingBit2TComboIndex>(f.ComboGprsEnable, false, "GprsEnable"));
    Register(mode.MakeDependant<VSettingBit2Enable>(f.EditGprsApn, true));
    f.LabelGprsEnable->show();
    text(Module.GprsApn, f.EditGprsApn);
    f.LabelGprsApn->show();
  }
  check(s.OptionsA.Bit(2), f.CheckSendAlwaysToT0);
  check(s.OptionsA.Bit(7), f.CheckDataCallsEnable);
  check(s.OptionsB.Bit(7), f.CheckPINAuth);
  Register(s.ValidityPeriod->MakeDependant<VSettingByte2ValidityPeriod>(f.EditVP));
  text(s.StationName, f.EditStationName);
  text(s.PIN, f.EditPIN);
  // QComboBox::lineEdit() is null unless the combo is editable, so the frame must make it so.
  f.ComboKXLanguage->lineEdit()->setMaxLength(57);
  Register(Module.Language->MakeDependant<VSVBA2TComboBox_KXLang>(f.ComboKXLanguage));
  check(s.AlwaysInternational, f.CheckAlwaysInterNumber);
  // The base remembers this binding and removes it from the controller's prefix in its destructor.
  BindPrefix(f.EditInternationalPrefix);
}

void VTerm31FrameLink::BindPhones()
{
  TFrameKXTERMs& f = *Frame_;
  f.LabelTelSend->setVisible(Module.HasEventsTo());
  // A copy, so that clearing Events for this build leaves the frame's own template whole.
  rowkit::PhoneWidgets templates = f.TelTempl;
  if (!Module.HasEventsTo()) templates.Events = nullptr;
  termlink::MakePhoneRows(Module, Module.Settings, templates, older::kRows);
}

void VTerm31FrameLink::BindOutputs()
{
  TOlderSettings& s = Module.Settings;
  // Five rows; outputs 6 to 8 live in the image and the file only.
  rowkit::MakeOutputRows(Module, Frame_->DOutTempl, 5, 5, [&s](int i) {
    const older::OutputRow& out = s.Outputs[size_t(i)];
    return rowkit::OutputRow{out.Name, out.StateL, out.StateH, out.Pulse, out.PulseLength, s.DoutNegate.Bit(i),
                             s.DoutMention.Bit(i)};
  });
}

void VTerm31FrameLink::BindEvents()
{
  // Shown stays empty on this path, which makes ShowAlwaysInternational and HidePages skip the
  // event rows.
  if (!Module.HasSendEvents()) return;
  TFrameKXTERMs& f = *Frame_;
  Shown = Module.ShownEvents();
  for (int index : Shown) {
    TTerminalEvent& e = Module.Events[size_t(index)];
    std::array<VSettingBit2Check*, 8> checks{};
    // Bit n of sendTo belongs to phone column n + 1, so bit 0 gets the hint parameter "1". For
    // code 0x31 the keys are "HintSendEvent31" and "SendEvent31".
    for (int n = 0; n < 8; ++n) {
      BitCheckTexts texts;
      texts.hintKey = "HintSendEvent" + KxtermCode(e.code);
      texts.hintDefault = "HintDefaultFormat";
      texts.hintParam = std::to_string(n + 1);
      texts.composeSection = "SendEvents";
      texts.composeKey = "SendEvent" + KxtermCode(e.code);
      texts.composeDefault = e.text;
      checks[size_t(n)] = &Register(e.sendTo.Bit(n)->MakeDependant<VSettingBit2Check>(nullptr, texts));
    }
    EventChecks.push_back(checks);
  }
  const QColor face = f.palette().color(QPalette::Button);
  for (int r = 0; r < VPluggedMemoryMap31__D3__82::kEventRows; ++r) {
    const int dy = kRowPitch * r;
    EventRow& row = Rows[size_t(r)];
    row.code = f.Copy(f.EventsTemplId, 0, dy, rowkit::RowName("LabelSEvtId%1", r));
    row.text = f.Copy(f.EventsTemplComm, 0, dy, rowkit::RowName("EditSEvtComm%1", r));
    row.text->setReadOnly(true);
    // isEnabledTo leaves out the frame's own state, so a frame that is disabled for the moment
    // doesn't leave the copies disabled.
    row.text->setEnabled(f.EventsTemplComm->isEnabledTo(&f));
    QPalette palette = row.text->palette();
    // The read-only text takes the button colour as its background, so it doesn't look like a
    // field to type in.
    palette.setColor(QPalette::Base, face);
    row.text->setPalette(palette);
    for (int j = 0; j < 8; ++j)
      row.checks[size_t(j)] =
          f.Copy(f.EventsTemplT1, TFrameKXTERMs::kEventPhonePitch * j, dy, QStringLiteral("CheckSEvt%1T%2").arg(r).arg(j + 1));
  }
  // Both callbacks are set before the list gets its bar and count, so they are in place whenever
  // it first attaches a row.
  List.Attach = [this](int item, int row) { AttachEvent(item, row); };
  List.Detach = [this](int item) { DetachEvent(item); };
  List.SetBar(f.SBarSendEvents);
  List.Configure(int(Shown.size()));
  f.SBarSendEvents->setPageStep(1);
}

// `shown` is a position in Shown, not an event index: with Shown {2, 5}, position 1 reads
// Events[5] but EventChecks[1]. The text is translated on every attach, which is how a changed
// language reaches the rows.
void VTerm31FrameLink::AttachEvent(int shown, int row)
{
  const TTerminalEvent& e = Module.Events[size_t(Shown[size_t(shown)])];
  EventRow& r = Rows[size_t(row)];
  SetControlText(r.code, KxtermCode(e.code));
  SetControlText(r.text, VEepSetting::TranslateText("SendEvent" + KxtermCode(e.code), e.text, "SendEvents"));
  for (int n = 0; n < 8; ++n) EventChecks[size_t(shown)][size_t(n)]->AttachControl(r.checks[size_t(n)]);
}

// Frees the row's eight checks for another event; the bindings themselves stay in EventChecks.
void VTerm31FrameLink::DetachEvent(int shown)
{
  for (VSettingBit2Check* check : EventChecks[size_t(shown)]) check->AttachControl(nullptr);
}

// The cast is unchecked, so the factory must be handed a VPluggedMemoryMap31__D3__82. The frame is
// made without a parent, and the link deletes it.
OlderFrameFactory MakeFrameKXTERMsFactory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VTerm31FrameLink>(static_cast<VPluggedMemoryMap31__D3__82&>(module),
                                              new TFrameKXTERMs(nullptr, services.pages));
  };
}
