/*
 * Connects an action list to the buttons that open it and to an action-list window shared with
 * other lists. ButtonClick calls SetOpen(true), which takes the window over, fills it and hooks
 * its events; SetOpen(false) undoes that and accepts the list. Edits go straight into the list and
 * are reported through ChildChanged, which refills the rows, while Cancel puts back the table
 * state saved at opening. The focused action is the detail action; its controls are made on first
 * use and kept in Controls_ until the action is removed.
 */
#include "lists/ui/VActionList2Form.h"

#include "foundation/ZelUtils.h"
#include "lists/SelectionMoves.h"
#include "lists/VAction.h"
#include "lists/ui/ActionHost.h"
#include "lists/ui/ChannelRow.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/TFormChooseActionKindV2.h"
#include "lists/ui/VActionControls.h"
#include "model/ModelServices.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/ControlEvents.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <algorithm>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <exception>

using platform::VirtualNode;

namespace {

using formhelpers::Guard;
} // namespace

VActionList2Form& VActionList2Form::Create(VActionList& list, QAbstractButton* firstButton,
                                           const ActionServices& services)
{
  auto* c = new VActionList2Form(list, firstButton, services);
  // The list takes ownership, so the caller must not delete the returned object.
  list.AddDependant(std::unique_ptr<VActionListDependant>(c));
  return *c;
}

VActionList2Form::VActionList2Form(VActionList& list, QAbstractButton* firstButton, const ActionServices& services)
    : VActionListDependant(&list), List_(list), Services_(services)
{
  Rebind(Button1, firstButton);
}

VActionList2Form::~VActionList2Form()
{
  SetOpen(false);
  Rebind(Button1, nullptr);
  Rebind(Button2, nullptr);
  // Comes after SetOpen(false), which still looks up the detail action's controls here.
  Controls_.clear();
}

void VActionList2Form::AttachButton(QAbstractButton* button) { Rebind(Button1, button); }
void VActionList2Form::AttachSecondButton(QAbstractButton* button) { Rebind(Button2, button); }

void VActionList2Form::Rebind(QPointer<QAbstractButton>& slot, QAbstractButton* button)
{
  QAbstractButton* old = slot.data();
  if (!old && !button) return;
  if (old) {
    ControlEvents* e = ControlEvents::Find(old);
    // Another object may have taken the button over since; then its handler and its look are left
    // alone.
    const bool hooked = e && e->OnClick.IsSetBy(this);
    // The same button again stays as it is (rows rebind the buttons in view on every scroll).
    if (old == button && hooked) return;
    if (hooked) {
      e->OnClick.Clear();
      channelrow::ShowButtonOpen(old, false);
    }
  }
  slot = button;
  if (!button) return;
  ControlEvents::Of(button).OnClick.Set(this, [this] { ButtonClick(); });
  channelrow::ShowButtonOpen(button, Open_);
  button->setEnabled(Enabled_);
  // A newly bound button has not been drawn yet. Forgetting the last state makes UpdateGlyph draw
  // it even when the list's state is the same.
  Glyph_ = GlyphUnknown;
  UpdateGlyph();
  LanguageChanged();
}

void VActionList2Form::SetEnabled(bool enabled)
{
  // Remembered as well as applied, because Rebind gives the same state to a button bound later.
  Enabled_ = enabled;
  for (QAbstractButton* b : {Button1.data(), Button2.data()})
    if (b) b->setEnabled(enabled);
}

bool VActionList2Form::IsListEmpty() { return List_.isEmpty(); }

void VActionList2Form::ButtonClick()
{
  QAbstractButton* sender = Button1 ? Button1.data() : Button2.data();
  // Runs before SetOpen saves the table state, so whatever it commits counts as done before the
  // opening and survives Cancel.
  CommitFocusedEdit(sender);
  TFormActionList* w = Services_.window;
  if (!w) {
    DebugNote("VActionList2Form.ButtonClick: no action-list window");
    return;
  }
  SetOpen(true);
  platform::Event<void(bool)> notify;
  notify.Set(this, [this](bool down) { SetButtonsDown(down); });
  w->SetNotify(notify);
  // Open_ and Window_ are set by now, so this writes the window's heading as well as the tooltips.
  LanguageChanged();
  w->show();
  w->raise();
  w->activateWindow();
}

void VActionList2Form::SetButtonsDown(bool down)
{
  for (QAbstractButton* b : {Button1.data(), Button2.data()}) channelrow::ShowButtonOpen(b, down);
}

// Takes the shared window over or gives it back; asking for the current state does nothing. Events
// are hooked in stages on opening, so that filling the tree and setting the first focus do not run
// handlers that expect a finished setup.
void VActionList2Form::SetOpen(bool open)
{
  if (open == Open_) return;
  Open_ = open;
  TFormActionList* w = Services_.window;
  if (w) w->Bind(nullptr, nullptr);
  if (open) {
    if (!w) return;
    Window_ = w;
    // Cancel needs both values, so they are taken before the window can change anything.
    SavedAtOpen_ = modelsvc::ConfigurationSaved();
    TableAtOpen_ = List_.Table().TakeState();
    platform::VirtualStringTree* t = w->VSTActions;
    t->OnGetText.Set(this, [this](VirtualNode* node, int, platform::TextType, std::string& text) {
      const int i = node ? List_.ActionIndex(int(node->Index)) : -1;
      if (i >= 0) text = List_.Actions()[size_t(i)]->GetSummary();
    });
    // Off while the first row gets the focus; the handler is set afterwards and FocusChanged is
    // then called once by hand.
    t->OnFocusChanged.ClearIfSetBy(this);
    ControlEvents::Of(w->BtnAdd).OnClick.Set(this, [this] { AddClick(); });
    ControlEvents::Of(w->BtnRem).OnClick.Set(this, [this] { RemoveClick(); });
    ControlEvents::Of(w->CheckEnabled).OnClick.Set(this, [this] { EnabledClick(); });
    Refill();
    t->SetFocusedNode(t->GetFirst());
    t->ClearSelection();
    if (VirtualNode* f = t->FocusedNode()) t->SetSelected(f, true);
    t->OnFocusChanged.Set(this, [this](VirtualNode* node, int) {
      if (!Quiet_) Guard("VActionList2Form.FocusChanged", [&] { FocusChanged(node); });
    });
    FocusChanged(t->FocusedNode());
    t->OnChange.Set(this, [this](VirtualNode*) {
      if (!Quiet_) Guard("VActionList2Form.SelectionChanged", [this] { SelectionChanged(); });
    });
    t->OnDblClick.Set(this, [this] { Guard("VActionList2Form.DblClick", [this] { DblClick(); }); });
    SelectionChanged();
    w->Bind(&List_, this);
    ControlEvents::Of(w->BBtnMoveUp).OnClick.Set(this, [this] { MoveUp(); });
    ControlEvents::Of(w->BBtnMoveDown).OnClick.Set(this, [this] { MoveDown(); });
  } else {
    DetachDetail();
    TFormActionList* mine = Window_.data();
    // Cleared before Accept, so a Refill set off by it leaves the window alone. The local pointer
    // is kept for the unhooking.
    Window_ = nullptr;
    List_.Accept();
    if (mine) {
      platform::VirtualStringTree* t = mine->VSTActions;
      // Only handlers set by this object are removed, because another list may have hooked the
      // shared window already.
      t->OnGetText.ClearIfSetBy(this);
      t->OnFocusChanged.ClearIfSetBy(this);
      t->OnChange.ClearIfSetBy(this);
      t->OnDblClick.ClearIfSetBy(this);
      t->SetRootNodeCount(0);
      for (QWidget* c : std::initializer_list<QWidget*>{mine->BtnAdd, mine->BtnRem, mine->CheckEnabled, mine->BBtnMoveUp,
                                                        mine->BBtnMoveDown})
        if (ControlEvents* e = ControlEvents::Find(c)) e->OnClick.ClearIfSetBy(this);
    }
    // Open_ is false by now, so the buttons go from the pressed glyph to the empty or normal one.
    UpdateGlyph();
  }
}

void VActionList2Form::DetachDetail()
{
  if (!Detail_) return;
  VAction* d = Detail_;
  // Cleared before the controls are released, so a nested call stops at the check above.
  Detail_ = nullptr;
  if (VActionControls* c = ControlsOf(d)) c->AttachControls(nullptr, nullptr, nullptr, nullptr, nullptr);
}

VActionControls* VActionList2Form::ControlsOf(VAction* action)
{
  auto* a = dynamic_cast<VActionWithUsers*>(action);
  // Actions of other kinds have no controls, so callers must be ready for null.
  if (!a) return nullptr;
  // The lookup adds an empty entry for a new action, which the next line fills; later calls return
  // the same object.
  std::unique_ptr<VActionControls>& c = Controls_[action];
  if (!c) c = std::make_unique<VActionControls>(*a, Services_);
  return c.get();
}

void VActionList2Form::UpdateGlyph()
{
  if (!Button1 && !Button2) {
    // With no button nothing is drawn, so the state is forgotten and the next button gets its
    // glyph.
    Glyph_ = GlyphUnknown;
    return;
  }
  // Open wins over empty: an open list without actions shows the pressed glyph, and the empty one
  // only after closing.
  int state = Open_ ? GlyphOpen : List_.isEmpty() ? GlyphEmpty : GlyphActions;
  if (state == Glyph_) return;
  Glyph_ = state;
  const char* glyph = state == GlyphOpen ? "GLYPH_KLIC_PRESSED" : state == GlyphEmpty ? "GLYPH_KLIC_EMPTY" : "GLYPH_KLIC_NORMAL";
  for (QAbstractButton* b : {Button1.data(), Button2.data()}) channelrow::ShowGlyph(b, glyph);
}

void VActionList2Form::Refill()
{
  TFormActionList* w = Window_.data();
  if (!w) return;
  platform::VirtualStringTree* t = w->VSTActions;
  t->SetRootNodeCount(uint32_t(List_.ActionCount()));
  w->CheckEnabled->setChecked(List_.Flags & VActionList::FlagEnabled);
  if (Detail_)
    if (VActionControls* c = ControlsOf(Detail_)) c->ShowDescription();
  t->ReinitChildren(nullptr, false);
  t->Invalidate();
  UpdateGlyph();
}

// Guards the click handlers: once it returns true, Window_ can be used without a further check.
bool VActionList2Form::Working(const char* where) const
{
  if (Open_ && Window_) return true;
  DebugNote(std::string(where) + ": to nekdo neuridil");
  return false;
}

void VActionList2Form::AddClick()
{
  if (!Working("VActionList2Form.AddClick")) return;
  IActionModule* module = Services_.module;
  TFormChooseActionKindV2* chooser = Services_.kindChooser;
  if (!chooser) {
    DebugNote("VActionList2Form.AddClick: no kind chooser");
    return;
  }
  const int kind = chooser->Choose(module ? module->ActionKindCount() : 2);
  // A negative kind means nothing was chosen. Window_ is checked again because the window may have
  // gone while the chooser was up.
  if (kind < 0 || kind > 2 || !Window_) return;
  std::unique_ptr<VAction> action;
  switch (kind) {
  case 0: action = std::make_unique<VActionSMS>(List_, List_.Table()); break;
  case 1: action = std::make_unique<VActionDTMF>(List_, List_.Table()); break;
  default: action = std::make_unique<VActionDomino>(List_, List_.Table()); break;
  }
  platform::VirtualStringTree* t = Window_->VSTActions;
  const uint32_t rows = t->RootNodeCount();
  // Rows and action indexes can differ, so the place is worked out from the last row. If there are
  // three rows and the last one shows action 4, the new action goes to index 5; with no rows it
  // goes to 0.
  const int index = rows ? List_.ActionIndex(int(rows) - 1) + 1 : 0;
  // Read before the insertion, so that a cancelled add can restore the mark as it was.
  const bool savedBefore = modelsvc::ConfigurationSaved();
  VAction* added = List_.InsertAction(index, std::move(action));
  if (!added) return;
  // Refills the tree, so the last node fetched below belongs to the new action.
  ChildChanged(nullptr, false);
  List_.MarkForRefresh();
  VirtualNode* last = t->GetLast();
  t->SetFocusedNode(last);
  t->ClearSelection();
  if (last) t->SetSelected(last, true);
  VActionControls* c = ControlsOf(added);
  if (!c) return;
  // Cancel in the editor of the action just added takes the adding back too; after the editor's
  // handlers, which the action's going frees.
  const std::weak_ptr<int> life = Life_;
  c->OpenEditor([this, life, added, savedBefore] {
    QTimer::singleShot(0, [this, life, added, savedBefore] {
      // The timer can fire after this object has gone; the expired token then stops the call
      // before any member is touched.
      if (!life.expired()) Guard("VActionList2Form.DropNewAction", [&] { DropNewAction(added, savedBefore); });
    });
  });
}

void VActionList2Form::DropNewAction(VAction* action, bool savedBefore)
{
  // A list taken with OK meanwhile keeps the action.
  const std::vector<VAction*>& actions = List_.Actions();
  // The pointer is only compared until it is found in the list, since the action may have been
  // removed and freed in the meantime.
  if (!Open_ || std::find(actions.begin(), actions.end(), action) == actions.end()) return;
  if (action == Detail_) DetachDetail();
  List_.RemoveAction(action);
  ChildChanged(nullptr, false);
  List_.MarkForRefresh();
  if (Window_) FocusChanged(Window_->VSTActions->FocusedNode());
  // Adding and dropping cancel out, so the saved mark returns to its value from before the
  // insertion.
  modelsvc::PutBackSavedMark(savedBefore);
}

void VActionList2Form::Cancel()
{
  // Kept in a local, so nothing is read from this object after the window has closed.
  const bool saved = SavedAtOpen_;
  List_.Table().PutBackState(TableAtOpen_);
  RequestOwnRevert();
  if (TFormActionList* w = Window_.data()) w->close();
  // Comes last, so that it overrides a change of the mark made by the revert or by the closing.
  modelsvc::PutBackSavedMark(saved);
}

void VActionList2Form::RemoveClick()
{
  if (!Working("VActionList2Form.RemoveClick")) return;
  platform::VirtualStringTree* t = Window_->VSTActions;
  // Collects the actions rather than their rows, because the indexes shift with each removal while
  // the pointers still name the right actions.
  std::vector<VAction*> gone;
  for (VirtualNode* n : t->GetSelected())
    if (const int i = List_.ActionIndex(int(n->Index)); i >= 0) gone.push_back(List_.Actions()[size_t(i)]);
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    // The detail controls must let go while the action still exists.
    if (*it == Detail_) DetachDetail();
    List_.RemoveAction(*it);
  }
  ChildChanged(nullptr, false);
  List_.MarkForRefresh();
  // The focus may now be on a row with another action, so the detail is bound again by hand.
  if (Window_) FocusChanged(Window_->VSTActions->FocusedNode());
}

void VActionList2Form::EnabledClick()
{
  if (!Working("VActionList2Form.EnabledClick")) return;
  const uint8_t flags = uint8_t(Window_->CheckEnabled->isChecked() ? (List_.Flags | VActionList::FlagEnabled)
                                                                    : (List_.Flags & ~VActionList::FlagEnabled));
  // Equal flags mean the box only follows the list, as when Refill sets it; stopping here keeps
  // that from counting as a change.
  if (flags == List_.Flags) return;
  List_.Flags = flags;
  ChildChanged(nullptr, false);
  List_.MarkForRefresh();
}

void VActionList2Form::MoveUp() { Move(true); }
void VActionList2Form::MoveDown() { Move(false); }

void VActionList2Form::Move(bool up)
{
  if (!Working(up ? "VActionList2Form.MoveUp" : "VActionList2Form.MoveDown")) return;
  platform::VirtualStringTree* t = Window_->VSTActions;
  const uint32_t rows = t->RootNodeCount();
  std::vector<bool> selected(rows);
  for (uint32_t r = 0; r < rows; ++r) selected[r] = t->Selected(t->Child(nullptr, r));
  const int focused = t->FocusedNode() ? int(t->FocusedNode()->Index) : -1;
  // order[r] is the old row that ends up in row r. With three rows and only row 2 selected, moving
  // up gives 0, 2, 1; if row 2 had the focus, order[1] == 2 moves it to row 1. The loop below
  // reads `selected` as the positions after the move.
  const std::vector<int> order = up ? MoveSelectedUp(selected) : MoveSelectedDown(selected);
  List_.ReorderRows(order);
  ChildChanged(nullptr, false);
  List_.MarkForRefresh();
  if (!Window_) return;
  {
    // The selection and the focus follow the actions; the focused action stays the detail one.
    Quiet_ = true;
    t->ClearSelection();
    for (uint32_t r = 0; r < rows; ++r) {
      if (selected[r]) t->SetSelected(t->Child(nullptr, r), true);
      if (focused >= 0 && order[r] == focused) t->SetFocusedNode(t->Child(nullptr, r));
    }
    Quiet_ = false;
  }
  // The handlers were silenced during the loop, so the button states are brought up to date once
  // here.
  SelectionChanged();
}

void VActionList2Form::FocusChanged(VirtualNode* node)
{
  // The old detail action lets go first, so two actions do not share the window's controls.
  DetachDetail();
  TFormActionList* w = Window_.data();
  if (!w) return;
  const int i = node ? List_.ActionIndex(int(node->Index)) : -1;
  if (i >= 0) {
    Detail_ = List_.Actions()[size_t(i)];
    w->BindDetails(ControlsOf(Detail_));
  } else {
    w->BBtnDetails->setEnabled(false);
  }
}

void VActionList2Form::SelectionChanged()
{
  TFormActionList* w = Window_.data();
  if (!w) return;
  platform::VirtualStringTree* t = w->VSTActions;
  std::vector<bool> selected(t->RootNodeCount());
  for (uint32_t r = 0; r < selected.size(); ++r) selected[r] = t->Selected(t->Child(nullptr, r));
  // Judged on the whole selection, not on the focused row, because Move shifts all selected rows
  // together.
  w->BBtnMoveUp->setEnabled(CanMoveSelectedUp(selected));
  w->BBtnMoveDown->setEnabled(CanMoveSelectedDown(selected));
  // Delete acts on the selection: nothing selected (an empty list included), nothing to delete.
  w->BtnRem->setEnabled(std::find(selected.begin(), selected.end(), true) != selected.end());
}

void VActionList2Form::DblClick()
{
  // No cancel callback is passed, so cancelling the editor here does not remove the action as it
  // does for one just added.
  if (Detail_)
    if (VActionControls* c = ControlsOf(Detail_)) c->OpenEditor();
}

void VActionList2Form::ChildChanged(VSetting* child, bool force)
{
  // The handlers count on this refill: AddClick reads the tree's last row right after calling
  // here.
  Refill();
  VActionListDependant::ChildChanged(child, force);
}

bool VActionList2Form::IsAccepted() const { return List_.IsAccepted(); }

bool VActionList2Form::LanguageChanged()
{
  const std::string caption = List_.GetCaption();
  // The window's heading belongs to whichever list is open, so a closed list updates only its
  // buttons' tooltips.
  if (TFormActionList* w = Window_.data(); w && Open_) w->LabelMain->setText(platform::UiToQString(" " + caption + " "));
  for (QAbstractButton* b : {Button1.data(), Button2.data()})
    if (b) b->setToolTip(platform::UiToQString(caption));
  return false;
}

void VActionList2Form::Refresh()
{
  UpdateGlyph();
  if (Open_) Refill();
  VActionListDependant::Refresh();
}

void VActionList2Form::ActionRemoved(VAction* action)
{
  // DetachDetail is avoided here because it would cast and use an action that may be partly
  // destroyed. Erasing the entry below is enough: the destructor of the controls releases them
  // without asking the action.
  if (action == Detail_) Detail_ = nullptr;
  Controls_.erase(action);
}
