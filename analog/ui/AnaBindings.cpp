/*
 * Ties the settings of an analog input or output to the widgets of a page row and to its details
 * dialog. Of finds the record's binding set among the dependants of its kind byte or makes it, and
 * Create then builds the single bindings with no control, starting from the current setting
 * values. AttachControls can be called repeatedly to move the set to other widgets, and an empty
 * Row lets them go. The details button stays pressed while the dialog shows the record, which both
 * the attaching and the click handler see to.
 */
#include "analog/ui/AnaBindings.h"

#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "analog/ui/AnalogUi.h"
#include "model/VSettingVarByteArray.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByteControls.h"

#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "foundation/ZelFormat.h"
#include "model/ModelServices.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/ControlEvents.h"
#include "platform/UiText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <functional>
#include <string>

namespace {

// Searches the dependants by dynamic type, because the kind byte also holds others, such as the
// kind combo's binding. Gives the first match, or null when the set was not made yet.
template <class B> B* Find(VSettingByte& kind)
{
  for (const auto& d : kind.Dependants())
    if (auto* b = dynamic_cast<B*>(d.get())) return b;
  return nullptr;
}

// Hooks a details button to open; the previous button, still hooked by owner, goes up and loose.
void SwapDetailsButton(QPointer<QAbstractButton>& slot, QAbstractButton* button, const void* owner,
                       std::function<void()> open, bool shown)
{
  // The click is cleared only while this owner still holds it. If a row's button has meanwhile
  // been hooked by another record, clearing it here would cut off that record's click.
  if (QAbstractButton* old = slot.data())
    if (ControlEvents* e = ControlEvents::Find(old); e && e->OnClick.IsSetBy(owner)) {
      e->OnClick.Clear();
      old->setDown(false);
    }
  // The slot is a QPointer, so it turns null by itself when the page destroys the button.
  slot = button;
  if (!button) return;
  ControlEvents::Of(button).OnClick.Set(owner, [open] { analogui::Guard("DetailsButtonClick", open); });
  // A newly attached button has to take over the state of a dialog that may already be showing the
  // record.
  button->setDown(shown);
  button->setVisible(true);
}

// A binding made after its setting got its value starts from that value, accepted.
template <class B, class V> B* Synced(B* binding, V value)
{
  // The value goes in first and is accepted second, so what gets accepted is the setting's present
  // value.
  binding->SetValue(value);
  binding->Accept();
  return binding;
}

} // namespace

VOneAnaInput7Bindings& VOneAnaInput7Bindings::Of(VOneAnaInput7& input)
{
  // The record is compared as well as the type, so a set is returned only to the input it refers
  // to.
  if (auto* b = Find<VOneAnaInput7Bindings>(input.Kind); b && &b->Input == &input) return *b;
  // Made before the bindings, so that it goes first when the kind byte frees its dependants.
  auto& b = input.Kind.MakeDependant<VOneAnaInput7Bindings>(input);
  b.Create();
  return b;
}

VOneAnaInput7Bindings::VOneAnaInput7Bindings(VSettingByte& kind, VOneAnaInput7& input)
    : VSettingByteDependant(kind), Input(input)
{
}

// Mirrors the kind byte. SetValue does nothing and answers false, so the byte is not changed
// through this dependant.
uint8_t VOneAnaInput7Bindings::GetValue() { return Input.Kind.GetValue(); }

// Runs once, straight after construction in Of. The other methods use these pointers without a
// null check, so nothing may be called on the set before this.
void VOneAnaInput7Bindings::Create()
{
  VOneAnaInput7& in = Input;
  NameEdit = &in.NameSetting.MakeDependant<VSVBA2TEdit>(nullptr);
  PrefixEdit = &in.PrefixSetting.MakeDependant<VSVBA2TEdit>(nullptr);
  PostfixEdit = &in.PostfixSetting.MakeDependant<VSVBA2TEdit>(nullptr);
  PrefixLabel = &in.PrefixSetting.MakeDependant<VSVBA2TLabel>(nullptr);
  PostfixLabel = &in.PostfixSetting.MakeDependant<VSVBA2TLabel>(nullptr);
  // The 7 confines the combo to bits 0-2, which share the byte with the flags. A value format of
  // 0x62 means 2 decimals with bits 5 and 6 set.
  DecimalsCombo = &in.ValueFormat.MakeDependant<VSettingByte2TComboIndex>(true, nullptr, 0, "AInTemplPts", uint8_t(7),
                                                                          nullptr);
  // Pictures and item texts are chosen by the same flag, because picture and item are matched by
  // position: seven pictures for the base board, five for an expansion.
  const TImageList& images = in.OnExpansion ? analogui::ExpansionKindImages() : analogui::BaseKindImages();
  KindCombo = &in.Kind.MakeDependant<VSettingByte2TComboIndexCallbacked>(
      true, nullptr, 0, in.OnExpansion ? "ComboAinKind3" : "ComboAinKind", uint8_t(255), &images);
  // Item and kind byte are not simply equal here, as several items can differ only in the sensor.
  // Comparing, showing and taking over are therefore all left to the input.
  KindCombo->OnControlDiffers.Set(this, [this](VSetting&, bool& differs, uint8_t item, uint8_t current) {
    differs = Input.KindItemDiffers(current, item);
  });
  KindCombo->OnShowValue.Set(this, [this](VSetting&, bool& differs, uint8_t current, QComboBox* combo) {
    // The combo is touched only when its item is wrong, and differs reports whether that was so.
    const int item = Input.ShowKindItem(current);
    differs = combo->currentIndex() != item;
    if (differs) combo->setCurrentIndex(item);
  });
  KindCombo->OnTakeFromControl.Set(this, [this](VSetting&, bool&, bool& force, uint8_t& value, int item) {
    Input.TakeKindItem(item, value, force);
  });
  FilterCombo = &in.Filter.MakeDependant<VSettingByte2TComboIndex>(true, nullptr, 0, "AinFilter", uint8_t(255), nullptr);
  const auto bit = [&](int i) -> VSettingBit& { return *in.ValueFormatBits.GetBit(i); };
  // Numbers count from 0 in the model and from 1 on the screen: input 0 is named 1 in the hint.
  SendStateCheck = &bit(5).MakeDependant<VSettingBit2Check>(
      nullptr, BitCheckTexts::Hint("HintAnaInMentS", "Ve zprávě o stavu uvádět zónu analogového vstupu %1",
                                     std::to_string(in.Number + 1)));
  SendValueCheck = &bit(6).MakeDependant<VSettingBit2Check>(
      nullptr, BitCheckTexts::Hint("HintAnaInMentV", "Ve zprávě o stavu uvádět hodnotu analogového vstupu %1",
                                     std::to_string(in.Number + 1)));
  RememberCheck = &bit(3).MakeDependant<VSettingBit2Check>(
      nullptr, BitCheckTexts::Hint("HintAnaInStartup", "Po zapnutí porovnat analogový vstup %1 s poslední známou hodnotou",
                                     std::to_string(in.Number + 1)));
  // Each edit's parent is the setting it was made on above. The unchecked cast relies on all of
  // these being byte-array settings, so an edit over another type must not join the list.
  for (VSVBA2TEdit* e : {NameEdit, PrefixEdit, PostfixEdit}) Synced(e, static_cast<VSettingVarByteArray&>(*e->Parent()).GetBytes());
  for (VSVBA2TLabel* l : {PrefixLabel, PostfixLabel}) Synced(l, static_cast<VSettingVarByteArray&>(*l->Parent()).GetBytes());
  Synced(DecimalsCombo, in.ValueFormat.GetValue());
  Synced(KindCombo, in.Kind.GetValue());
  Synced(FilterCombo, in.Filter.GetValue());
  Synced(SendStateCheck, bit(5).GetValue());
  Synced(SendValueCheck, bit(6).GetValue());
  Synced(RememberCheck, bit(3).GetValue());
}

// Also serves as the release: each null in the row leaves its binding without a control.
void VOneAnaInput7Bindings::AttachControls(const Row& row)
{
  CaptionControl = row.Caption;
  if (row.Caption) {
    // Without a caption of its own the input is named by its number, so Number 0 gives AIn1.
    row.Caption->setText(platform::UiToQString(Input.Caption.empty() ? "AIn" + std::to_string(Input.Number + 1)
                                                                     : Input.Caption));
    row.Caption->setEnabled(Input.Enabled);
    row.Caption->setVisible(true);
  }
  NameEdit->AttachControl(row.Name);
  SendStateCheck->AttachControl(row.SendState);
  SendValueCheck->AttachControl(row.SendValue);
  // Filled only while empty, since the same combo can be attached again and would otherwise get
  // its items twice. It comes before the binding is attached, so that the filter value has an item
  // to select. The loop bound must match the number of texts.
  if (row.Filter && row.Filter->count() == 0)
    for (int i = 0; i < 9; ++i)
      row.Filter->addItem(platform::UiToQString(modelsvc::SuffixedTextEx(
          "EEPROM", "AinFilter",
          std::array{"Bez filtru", "0,2 s", "0,5 s", "1 s", "2 s", "4 s", "7 s", "15 s", "30 s"}[size_t(i)], i)));
  FilterCombo->AttachControl(row.Filter);
  RememberCheck->AttachControl(row.Remember);
  // Has to be set before the button is swapped, because the pressed state is worked out from
  // Dialog_. The click handler also reads Dialog_, at the time of the click.
  Dialog_ = row.Dialog;
  SwapDetailsButton(DetailsButton, row.Details, this,
                    [this] {
                      if (Dialog_) Dialog_->ShowInput(&Input);
                      ShowDetailsOpen(true);
                    },
                    Dialog_ && Dialog_->Input() == &Input);
  if (row.Details) {
    row.Details->setEnabled(Input.Enabled);
    row.Details->setToolTip(platform::UiToQString(FormatArgs(
        modelsvc::SuffixedText("EEPROM", "HintAnaInDetails", "Podrobnosti pro analogový vstup %1"), {Input.Number + 1})));
  }
}

void VOneAnaInput7Bindings::DetachControl()
{
  // The window showing the input (the input's link), whichever row opened it.
  if (Input.Dialog) Input.Dialog->InputDestroyed(Input);
  // The empty row takes the controls from the bindings, unhooks the details button and clears
  // Dialog_.
  AttachControls({});
  // The pointers are only forgotten here, not deleted.
  ActionForms = {};
}

// The flag is also kept in the input, so that a caption and a details button attached later get
// the same state.
void VOneAnaInput7Bindings::SetControlsEnabled(bool enabled)
{
  Input.Enabled = enabled;
  if (CaptionControl) CaptionControl->setEnabled(enabled);
  NameEdit->SetEnabled(enabled);
  for (VSettingBit2Check* c : {SendStateCheck, SendValueCheck, RememberCheck}) c->SetEnabled(enabled);
  FilterCombo->SetEnabled(enabled);
  if (DetailsButton) DetailsButton->setEnabled(enabled);
}

void VOneAnaInput7Bindings::ShowDetailsOpen(bool open)
{
  if (DetailsButton) DetailsButton->setDown(open);
}

// The refused edits are reported one by one through NoteRefusedEdit. The result stays false even
// when some were noted.
bool VOneAnaInput7Bindings::FindRefused()
{
  if (Dialog_ && Dialog_->Input() == &Input)
    for (QWidget* edit : Dialog_->RefusedEdits()) NoteRefusedEdit(edit, Dialog_->TypedText(edit), Dialog_->FieldName(edit));
  return false;
}

// Works like its input counterpart, including the order: the set registers with the kind byte
// first, and its bindings follow.
VOneAnaOutput7Bindings& VOneAnaOutput7Bindings::Of(VOneAnaOutput7& output)
{
  if (auto* b = Find<VOneAnaOutput7Bindings>(output.Kind); b && &b->Output == &output) return *b;
  auto& b = output.Kind.MakeDependant<VOneAnaOutput7Bindings>(output);
  b.Create();
  return b;
}

VOneAnaOutput7Bindings::VOneAnaOutput7Bindings(VSettingByte& kind, VOneAnaOutput7& output)
    : VSettingByteDependant(kind), Output(output)
{
}

uint8_t VOneAnaOutput7Bindings::GetValue() { return Output.Kind.GetValue(); }

// The kind combo needs no callbacks, unlike the input's, because item and byte are equal: item 0
// is voltage, item 1 the digital output. All bindings start without a control and are then brought
// to the setting values.
void VOneAnaOutput7Bindings::Create()
{
  VOneAnaOutput7& out = Output;
  NameEdit = &out.NameSetting.MakeDependant<VSVBA2TEdit>(nullptr);
  DecimalsCombo = &out.ValueFormat.MakeDependant<VSettingByte2TComboIndex>(true, nullptr, 0, "AOutTemplPts",
                                                                           uint8_t(7), nullptr);
  KindCombo = &out.Kind.MakeDependant<VSettingByte2TComboIndex>(true, nullptr, 0, "ComboAoutKind", uint8_t(255),
                                                                &analogui::OutputKindImages());
  const auto bit = [&](int i) -> VSettingBit& { return *out.ValueFormatBits.GetBit(i); };
  SendStateCheck = &bit(5).MakeDependant<VSettingBit2Check>(
      nullptr, BitCheckTexts::Hint("HintAnaOutMentS", "Ve zprávě o stavu uvádět stav analogového výstupu %1",
                                     std::to_string(out.Number + 1)));
  SendValueCheck = &bit(6).MakeDependant<VSettingBit2Check>(
      nullptr, BitCheckTexts::Hint("HintAnaOutMentV", "Ve zprávě o stavu uvádět hodnotu analogového výstupu %1",
                                     std::to_string(out.Number + 1)));
  Synced(NameEdit, out.NameSetting.GetBytes());
  Synced(DecimalsCombo, out.ValueFormat.GetValue());
  Synced(KindCombo, out.Kind.GetValue());
  Synced(SendStateCheck, bit(5).GetValue());
  Synced(SendValueCheck, bit(6).GetValue());
}

// The caption comes from the number alone, so Number 0 shows AOut1, and the label is not kept
// afterwards. An empty row releases the controls.
void VOneAnaOutput7Bindings::AttachControls(const Row& row)
{
  if (row.Caption) row.Caption->setText(QStringLiteral("AOut%1").arg(Output.Number + 1));
  NameEdit->AttachControl(row.Name);
  // The page has no control for the state mention.
  SendStateCheck->AttachControl(nullptr);
  SendValueCheck->AttachControl(row.SendValue);
  // Set ahead of the button swap, which asks this dialog whether it shows the output.
  Dialog_ = row.Dialog;
  SwapDetailsButton(DetailsButton, row.Details, this,
                    [this] {
                      if (Dialog_) Dialog_->ShowOutput(&Output);
                      ShowDetailsOpen(true);
                    },
                    Dialog_ && Dialog_->Output() == &Output);
  if (row.Details)
    row.Details->setToolTip(platform::UiToQString(FormatArgs(
        modelsvc::SuffixedText("EEPROM", "HintAnaOutDetails", "Podrobnosti pro analogový výstup %1"), {Output.Number + 1})));
}

// The dialog showing the output is reached through the output's own link, since another row may
// have opened it. It is told before the row's controls are released.
void VOneAnaOutput7Bindings::DetachControl()
{
  if (Output.Dialog) Output.Dialog->OutputDestroyed(Output);
  AttachControls({});
}

// Does nothing when no button is attached or the button is already destroyed.
void VOneAnaOutput7Bindings::ShowDetailsOpen(bool open)
{
  if (DetailsButton) DetailsButton->setDown(open);
}
