/*
 * Binds one digital input's texts, checks, delays and lists to a row of widgets, and decides
 * whether the input counts as empty. The constructor creates the text bindings, while
 * AttachControls may run again to move the row to other widgets. The three buttons open shared
 * list windows through BindButton and Open. Each button sits in a shared slot, so a window's
 * callback finds the button that is current when it fires.
 */
#include "lists/ui/VOneDigInput.h"

#include "foundation/ui/VZelFormTranslator.h"
#include "foundation/ZelFormat.h"
#include "lists/VPhoneList.h"
#include "lists/VUserList.h"
#include "lists/ui/ChannelRow.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingWord.h"
#include "model/ui/ControlEvents.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingWordBindings.h"

#include <QAbstractButton>
#include <QLabel>

VOneDigInput::VOneDigInput(const VOneDigInputParams& params) : VChannelGroup(params.groupName, params.number, params.addressed, 3), P(params)
{
  for (size_t i = 0; i < P.texts.size(); ++i) {
    VSettingVarByteArray* text = P.texts[i];
    if (!text) continue;
    Edits[i] = &text->MakeDependant<VSVBA2TEdit>(nullptr);
    if (i == 3) continue;  // text 4 is taken as typed
    text->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, {}, true});
    if (i == 0 && P.reservedWords) text->MakeDependant<VSVBA_ConstraintSubstrIC>(*P.reservedWords);
  }
}

VOneDigInput::~VOneDigInput()
{
  // The click handlers capture this, so one left on a surviving button would call into a destroyed
  // input.
  for (const ButtonSlot& slot : {PhonesButton, UsersLHButton, UsersHLButton})
    if (ControlEvents* e = slot->data() ? ControlEvents::Find(slot->data()) : nullptr) e->ClearAllSetBy(this);
}

bool VOneDigInput::IsEmpty(const VConfigByteArray& image) const
{
  if (image.FullLayout) return false;
  // Index 3, text 4, is left out here and in Read, so an input with only that text still counts as
  // empty.
  for (size_t i : {0, 1, 2, 4, 5})
    if (!channelrow::TextEmpty(P.texts[i])) return false;
  if (P.phoneList && !P.phoneList->IsEmpty()) return false;
  for (VSettingWord* w : P.delayWords)
    if (w && w->GetValue() != EmptyDelay) return false;
  return true;
}

bool VOneDigInput::Read(VConfigByteArray& image, int& position, int length)
{
  if (length != 0) return VEepSettingGroup::Read(image, position, length);
  // With no record stored nothing is taken from the image, so the position stays put while texts,
  // flags and the phone list's address are reset.
  for (size_t i : {0, 1, 2, 4, 5}) channelrow::ClearText(P.texts[i]);
  if (P.flagByte) P.flagByte->LoadValue(0);
  if (P.phoneList) P.phoneList->GetEep()->SetAddress(0);
  return false;
}

void VOneDigInput::AttachControls(const VOneDigInputControls& c)
{
  NumberLabel = c.number;
  channelrow::ShowNumber(c.number, Caption, P.number);
  if (c.number) c.number->setEnabled(Enabled);
  for (size_t i = 0; i < Edits.size(); ++i)
    if (Edits[i]) Edits[i]->AttachControl(c.texts[i]);
  for (size_t i = 0; i < 8; ++i) {
    if (P.checks[i]) P.checks[i]->AttachControl(c.checks[i]);
    if (P.combos[i]) P.combos[i]->AttachControl(c.combos[i]);
  }
  for (size_t i = 0; i < 2; ++i)
    if (P.delayBindings[i]) P.delayBindings[i]->AttachControl(c.delays[i]);
  // Must precede the BindButton calls, which look up their window through Windows.
  if (c.windows) Windows = c.windows;
  BindButton(PhonesButton, c.phones, P.phoneList, &ListWindows::phones);
  if (P.usersLH) BindButton(UsersLHButton, c.usersLH, P.usersLH, &ListWindows::users);
  if (P.usersHL) BindButton(UsersHLButton, c.usersHL, P.usersHL, &ListWindows::users);
}

void VOneDigInput::BindButton(const ButtonSlot& slot, QAbstractButton* button, VSetting* list, WindowOf which)
{
  const IListWindow* w = Window(which);
  // If the window is showing this list right now, the open mark has to move from the old button to
  // the new one.
  const bool shown = w && list && w->Shows(list);
  if (QAbstractButton* old = slot->data()) {
    // The old button may meanwhile carry another owner's handler, so it is cleared only if still
    // set by this input.
    if (ControlEvents* e = ControlEvents::Find(old); e && e->OnClick.IsSetBy(this)) e->OnClick.Clear();
    if (shown) channelrow::ShowButtonOpen(old, false);
  }
  *slot = button;
  if (!button) return;
  if (shown) channelrow::ShowButtonOpen(button, true);
  ControlEvents::Of(button).OnClick.Set(this, [this, slot, list, which] { Open(slot, list, which); });
  const char* key = "HintDigInPhones";
  const char* def = "Telefonní čísla pro digitální vstup %1";
  if (list == P.usersLH) {
    key = "HintDigInLHevent";
    def = "Uživatelé pro přechod L->H digitálního vstupu %1";
  } else if (list == P.usersHL) {
    key = "HintDigInHLevent";
    def = "Uživatelé pro přechod H->L digitálního vstupu %1";
  }
  VZelFormTranslator::SetComponentHint(button, FormatArgs(modelsvc::SuffixedText("EEPROM", key, def), {P.number + 1}));
  button->setEnabled(Enabled);
}

void VOneDigInput::Open(const ButtonSlot& slot, VSetting* list, WindowOf which)
{
  IListWindow* w = Window(which);
  if (!w || !list) return;
  channelrow::ShowButtonOpen(slot->data(), true);
  // The row may be bound to other buttons before the window closes: the callback follows the slot.
  std::weak_ptr<QPointer<QAbstractButton>> weak = slot;
  // A failed lock means the slot is gone, and the callback then does nothing.
  w->Open(list, [weak](bool open) {
    if (auto s = weak.lock()) channelrow::ShowButtonOpen(s->data(), open);
  });
}

void VOneDigInput::AttachDelayEdits(QLineEdit* minutes1, QLineEdit* seconds1, QLineEdit* minutes2, QLineEdit* seconds2)
{
  // Minute and second edits fit only VSettingWord2LogTime; for another kind or a missing binding
  // the cast gives null and nothing is attached.
  if (auto* d = dynamic_cast<VSettingWord2LogTime*>(P.delayBindings[0])) d->AttachMinSecEdits(minutes1, seconds1);
  if (auto* d = dynamic_cast<VSettingWord2LogTime*>(P.delayBindings[1])) d->AttachMinSecEdits(minutes2, seconds2);
}

void VOneDigInput::SetEnabled(bool enabled)
{
  // Kept for AttachControls and BindButton, which apply it to a label and buttons attached later.
  Enabled = enabled;
  if (NumberLabel) NumberLabel->setEnabled(enabled);
  for (size_t i = 0; i < 3; ++i)
    if (Edits[i]) Edits[i]->SetEnabled(enabled);
  for (VSettingBit2Check* c : P.checks)
    if (c) c->SetEnabled(enabled);
  for (VSettingWord2TEdit* d : P.delayBindings)
    if (d) d->SetEnabled(enabled);
  for (const ButtonSlot& slot : {PhonesButton, UsersLHButton, UsersHLButton})
    if (QAbstractButton* b = slot->data()) b->setEnabled(enabled);
}
