/*
 * Ties one action to a set of controls that can be swapped while the action lives. AttachControls
 * is the centre: it releases the old controls, wires the new ones, and makes or frees the picker
 * controller depending on whether there is a users button. SwitchToDialog calls it to move the
 * action into the picker window's controls and later back to the remembered ones. The table owns
 * the picker controller, so the two objects hold raw pointers to each other, and whichever goes
 * first clears the other's.
 */
#include "lists/ui/VActionControls.h"

#include "lists/VAction.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/ActionHost.h"
#include "lists/ui/TActionMemo.h"
#include "lists/ui/TFormKX6act.h"
#include "lists/ui/VKX6UserList2Form.h"
#include "model/ui/ControlEvents.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QAbstractButton>
#include <QLabel>

// The table owns the picker controller and may free it first (when a configuration is torn
// down): the controller then tells its action's controls.
class VActionControls::PickerController : public VKX6UserList2Form {
public:
  PickerController(VActionControls& owner, QAbstractButton* button)
      : VKX6UserList2Form(ActionPickerFormClass(owner.Action.GetFormClass()), nullptr, owner.Action.Table(),
                          owner.Action.SubsetIndex(), &owner.Action, button, "GLYPH_KLIC_PRESSED",
                          "GLYPH_KLIC_NORMAL"),
        Owner(&owner)
  {
  }
  ~PickerController() override
  {
    OnOpenClose.Clear();
    // Owner is null when FreePicker started the destruction. Otherwise the table freed the
    // controller first, and the owner must forget its pointer.
    if (Owner) Owner->Picker_ = nullptr;
  }
  VActionControls* Owner;
};

VActionControls::VActionControls(VActionWithUsers& action, const ActionServices& services)
    : Action(action), Services(services)
{
}

VActionControls::~VActionControls()
{
  // The action may be half gone already: release the controls without asking it anything.
  Release();
  FreePicker();
}

void VActionControls::Release()
{
  // The QPointers turn null when Qt destroys a widget, so controls that went first are skipped.
  if (QAbstractButton* b = Button.data()) {
    if (ControlEvents* e = ControlEvents::Find(b)) e->OnClick.ClearIfSetBy(this);
    b->setEnabled(false);
  }
  if (QLabel* l = Label.data()) {
    l->clear();
    l->setEnabled(false);
  }
  if (TActionMemo* m = Memo.data()) {
    if (ControlEvents* e = ControlEvents::Find(m)) {
      // Must go before the memo is cleared, or a change event from the clearing would make the
      // action take the empty text.
      e->OnChange.ClearIfSetBy(this);
      e->OnExit.ClearIfSetBy(this);
    }
    m->clear();
    m->setEnabled(false);
  }
  if (QAbstractButton* u = UsersButton.data()) u->setEnabled(false);
  Button = nullptr;
  Label = nullptr;
  Memo = nullptr;
  UsersButton = nullptr;
}

void VActionControls::FreePicker()
{
  if (!Picker_) return;
  VKX6UserList2Form* p = Picker_;
  static_cast<PickerController*>(p)->OnOpenClose.Clear();
  static_cast<PickerController*>(p)->Owner = nullptr;
  Picker_ = nullptr;
  // RemoveBinding hands the ownership back, and the controller is destroyed when this local goes
  // out of scope.
  std::unique_ptr<VSetting> owned = p->Table().RemoveBinding(p);
}

void VActionControls::AttachControls(QLabel* label, TActionMemo* memo, QWidget* extra, QAbstractButton* button,
                                     QAbstractButton* usersButton)
{
  // The action lets go of the old memo before Release empties it.
  Action.SetMemo(nullptr);
  Release();
  Label = label;
  Memo = memo;
  Button = button;
  UsersButton = usersButton;
  if (extra) extra->setEnabled(false);
  if (button) {
    button->setEnabled(true);
    ControlEvents::Of(button).OnClick.Set(this, [this] { ButtonClick(); });
  }
  Action.SetMemo(memo);
  ShowDescription();
  Action.ShowValue();
  if (label) label->setEnabled(true);
  if (memo) {
    ControlEvents& e = ControlEvents::Of(memo);
    // Hooked only after the action has filled the memo, so the filling is not taken for the user's
    // typing.
    e.OnChange.Set(this, [this] { Action.TakeFromDialog(); });
    e.OnExit.Set(this, [this] { Action.ShowInDialog(); });
    memo->setEnabled(true);
  }
  if (usersButton) {
    usersButton->setEnabled(true);
    // An existing picker is kept. SwitchToDialog relies on this: it passes the same users button,
    // so the open picker survives the change of controls.
    if (!Picker_ && Action.SubsetIndex() >= 0) {
      auto picker = std::make_unique<PickerController>(*this, usersButton);
      picker->OnOpenClose.Set(this, [this](bool open) { SwitchToDialog(open); });
      Picker_ = picker.get();
      Action.Table().AddBinding(std::move(picker));
    }
  } else {
    // The picker goes with its window: the window's closing must not switch the controls back from
    // inside this call, which would free the picker while it is still closing.
    if (Picker_) static_cast<PickerController*>(Picker_)->OnOpenClose.Clear();
    // Forgets the remembered controls, so a later SwitchToDialog(false) does nothing.
    Aside = false;
    AsideLabel = nullptr;
    AsideMemo = nullptr;
    AsideButton = nullptr;
    // The window is shared, so it is closed only when this action's picker is the one open in it.
    if (TFormKX6UserList* w = SharedPickerWindow(); w && w->isVisible() && Picker_ && Picker_->IsOpen()) w->close();
    FreePicker();
  }
}

void VActionControls::ShowDescription()
{
  if (QLabel* l = Label.data()) l->setText(platform::UiToQString(Action.GetDescription()));
  if (Picker_) Picker_->LanguageChanged();
}

void VActionControls::OpenEditor(std::function<void()> cancelled)
{
  if (!Picker_) return;
  // Without a callback the previous one is cleared, or it would run for an opening it does not
  // belong to.
  if (cancelled) Picker_->OnCancelled.Set(this, std::move(cancelled));
  else Picker_->OnCancelled.Clear();
  Picker_->ButtonClick();
}

void VActionControls::SwitchToDialog(bool open)
{
  if (open) {
    auto* w = dynamic_cast<TFormKX6actBase*>(Picker_ ? Picker_->Window() : nullptr);
    if (!w) return;
    // Remembered before AttachControls, whose Release empties Label, Memo and Button.
    AsideLabel = Label;
    AsideMemo = Memo;
    AsideButton = Button;
    Aside = true;
    AttachControls(w->LabelMain, w->Memo(), nullptr, w->ActionButton(), UsersButton);
  } else if (Aside) {
    Aside = false;
    // A control destroyed in the meantime comes back as null, which AttachControls accepts.
    AttachControls(AsideLabel, AsideMemo, nullptr, AsideButton, UsersButton);
    AsideLabel = nullptr;
    AsideMemo = nullptr;
    AsideButton = nullptr;
  }
}

void VActionControls::ButtonClick()
{
  if (auto* sms = dynamic_cast<VActionSMS*>(&Action)) {
    // Stays -1 unless the picker window is visible and has a focused row.
    int row = -1;
    if (TFormKX6UserList* w = SharedPickerWindow(); w && w->isVisible())
      if (platform::VirtualNode* n = w->VSTSelected->FocusedNode()) row = int(n->Index);
    IActionModule* module = Services.module;
    sms->Preview(module ? module->MacroSource() : nullptr, row);
  } else if (auto* tones = dynamic_cast<VActionDTMF*>(&Action)) {
    if (ISoundQueue* q = Services.sounds) tones->Play(*q);
  }
}
