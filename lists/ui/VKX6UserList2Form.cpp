/*
 * Runs the window in which users from the table are picked for a subset or for an action.
 * ButtonClick records the table, the change mark and the button's look, then ShowPicker hooks the
 * shared window to this controller and OpenWindow shows it. Picking and removing change the
 * subset's Members directly, and the chosen tree draws its rows from them. OkClick sets Taken_ and
 * accepts before closing the window; WindowClosing takes a close without Taken_ as a cancel and
 * puts the recorded state back.
 */
#include "lists/ui/VKX6UserList2Form.h"

#include "foundation/ZelUtils.h"
#include "lists/UserTreeRules.h"
#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/ChannelRow.h"
#include "lists/ui/TFormKX6UserList.h"
#include "model/ModelServices.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/FormHelpers.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <exception>

using platform::VirtualNode;

namespace {

using formhelpers::Guard;

// One window serves the controllers in turn. The pointer becomes null by itself when the window is
// deleted, so it is tested before use.
QPointer<TFormKX6UserList> g_pickerWindow;

// Answers the action lists whether the picker is on screen.
class PickerState : public IUserPickerWindowState {
public:
  bool PickerShown() override { return g_pickerWindow && g_pickerWindow->isVisible(); }
};
PickerState g_state;

} // namespace

TPickerFormClass PlainPickerFormClass()
{
  return {"TFormKX6UserList", [] { return new TFormKX6UserList; }};
}

TFormKX6UserList* SharedPickerWindow() { return g_pickerWindow.data(); }

void FreeSharedPickerWindow()
{
  if (TFormKX6UserList* w = g_pickerWindow.data()) {
    w->close();
    delete w;
  }
}

VKX6UserList2Form::VKX6UserList2Form(TPickerFormClass formClass, VSetting* owner, VMostGlobalUserList& table,
                                     int subsetIndex, VActionWithUsers* action, QAbstractButton* button,
                                     std::string pressedGlyph, std::string normalGlyph)
    : VKX6mgul2VT(owner, table), FormClass_(std::move(formClass)), Button_(button), Action_(action),
      SubsetIndex_(subsetIndex), PressedGlyph_(std::move(pressedGlyph)), NormalGlyph_(std::move(normalGlyph))
{
  // A form class without a Create function is replaced by the plain picker, so ShowPicker can call
  // Create without a test.
  if (!FormClass_.Create) FormClass_ = PlainPickerFormClass();
  if (button)
    ButtonConnection_ = QObject::connect(button, &QAbstractButton::clicked, button,
                                         [this] { Guard("VKX6UserList2Form.ButtonClick", [this] { ButtonClick(); }); });
}

VKX6UserList2Form::~VKX6UserList2Form()
{
  // Does nothing when the picker is closed. Otherwise it removes the handlers that capture this
  // object from the window, which lives on for the next controller.
  ShowPicker(false);
  QObject::disconnect(ButtonConnection_);
}

void VKX6UserList2Form::ButtonClick()
{
  // Text still being typed is committed first, so it is part of the state recorded below.
  CommitFocusedEdit(Button_.data());
  // Recorded only on the way from closed to open. A click while the picker is open keeps the first
  // record, so a cancel still goes back to the real opening.
  if (!Open_) {
    Taken_ = false;
    SavedAtOpen_ = modelsvc::ConfigurationSaved();
    TableAtOpen_ = Table().TakeState();
    if (QAbstractButton* b = Button_.data()) {
      IconAtOpen_ = b->icon();
      GlyphAtOpen_ = b->property("glyph");
    }
  }
  ShowPicker(true);
  OpenWindow();
}

void VKX6UserList2Form::ShowPicker(bool open)
{
  if (open == Open_) return;
  // On closing, the hook runs while Open_ is still true and the window is still attached; on
  // opening, it runs after everything has been hooked.
  if (!open) OnOpenClose(false);
  Open_ = open;
  // The controller holding the window lets it go (this one, when closing, is closed already).
  if (g_pickerWindow) g_pickerWindow->SetController(nullptr);
  if (open) {
    // A window of the same form class is used again; another class needs a new window.
    if (!g_pickerWindow || !g_pickerWindow->IsFormClass(FormClass_.Name)) {
      // The old window may be the sender of what runs now: it goes once control returns to the loop.
      if (g_pickerWindow) {
        g_pickerWindow->hide();
        g_pickerWindow->deleteLater();
      }
      g_pickerWindow = FormClass_.Create();
      SetUserPickerWindowState(&g_state);
    }
    TFormKX6UserList* w = g_pickerWindow.data();
    Window_ = w;
    platform::VirtualStringTree* chosen = w->VSTSelected;
    chosen->OnGetText.Set(this, [this](VirtualNode* node, int, platform::TextType, std::string& text) {
      const TMostGlobalSubset* s = Table().Subset(SubsetIndex_);
      if (!node || !s || node->Index >= s->Members.size()) return;
      // Members holds user indexes in the order picked. With Members {2, 0}, row 0 shows user 2
      // and row 1 shows user 0. An index outside the table leaves the text as it was.
      const int32_t m = s->Members[node->Index];
      if (m >= 0 && m < int(Table().Users().size()))
        text = platform::DeviceToUi(PickedUserText(Table().Users()[size_t(m)], m));
    });
    chosen->OnGetHint.Set(this, [this](VirtualNode* node, int, std::string& hint) {
      const TMostGlobalSubset* s = Table().Subset(SubsetIndex_);
      if (!node || !s || node->Index >= s->Members.size() || !Window_) return;
      const int32_t m = s->Members[node->Index];
      if (m < 0 || m >= int(Table().Users().size())) return;
      std::vector<std::string> headers;
      // The hint gets the column titles of the available-users tree, read at the time it is asked
      // for, so they follow the current captions.
      for (int c = 0; c < Window_->VSTAvailable->ColumnCount(); ++c) headers.push_back(Window_->VSTAvailable->ColumnText(c));
      hint = PickedUserHint(Table().Users()[size_t(m)], headers);
    });
    chosen->OnChange.Set(this, [this](VirtualNode*) {
      if (Window_) Window_->BtnUnselect->setEnabled(Window_->VSTSelected->SelectedCount() > 0);
    });
    QObject::connect(w->BtnSelect, &QPushButton::clicked, w->BtnSelect,
                     [this] { Guard("VKX6UserList2Form.SelectUsers", [this] { SelectUsers(); }); });
    QObject::connect(w->BtnUnselect, &QPushButton::clicked, w->BtnUnselect,
                     [this] { Guard("VKX6UserList2Form.UnselectUsers", [this] { UnselectUsers(); }); });
    AttachUserTree(w->VSTAvailable, w->BtnAdd, nullptr, w->BtnEdit, w->BBtnMoveGlobalUp, w->BBtnMoveGlobalDown,
                   w->VSTEditor1);
    w->controller_ = this;
    w->BtnUnselect->setEnabled(chosen->SelectedCount() > 0);
    // Sets the state that RestoreUsers goes back to, before the user can change the choice.
    SaveUsers();
    // Gives the chosen tree its rows. It skips that tree unless Open_ and Window_ are set, so both
    // are assigned earlier.
    UpdateUserCount();
    OnOpenClose(true);
    w->SetInitialFocus();
  } else {
    if (TFormKX6UserList* w = Window_.data()) {
      w->VSTSelected->OnGetText.ClearIfSetBy(this);
      w->VSTSelected->OnGetHint.ClearIfSetBy(this);
      w->VSTSelected->OnChange.ClearIfSetBy(this);
      w->VSTSelected->SetRootNodeCount(0);
      // The connections were not stored, so this cuts every receiver of the button's clicked
      // signal, not only this controller's.
      QObject::disconnect(w->BtnSelect, &QPushButton::clicked, nullptr, nullptr);
      QObject::disconnect(w->BtnUnselect, &QPushButton::clicked, nullptr, nullptr);
      if (w->controller_ == this) w->controller_ = nullptr;
      if (w->stateCallback_.IsSetBy(this)) w->ClearStateCallback();
    }
    Window_ = nullptr;
    // Null controls make the base class let go of the window's user tree and buttons.
    AttachUserTree(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void VKX6UserList2Form::OpenWindow()
{
  TFormKX6UserList* w = Window_.data();
  if (!w) return;
  platform::Event<void(bool)> callback;
  callback.Set(this, [this](bool down) { ButtonState(down); });
  w->SetStateCallback(callback);
  // The window may last have served another list, so its caption is written anew before it is
  // shown.
  LanguageChanged();
  // Modal to the program, without a nested loop: the window's buttons end it.
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  w->raise();
  w->activateWindow();
}

void VKX6UserList2Form::ButtonState(bool down)
{
  QAbstractButton* b = Button_.data();
  if (!b) return;
  if (auto* tool = qobject_cast<QToolButton*>(b)) {
    tool->setCheckable(true);
    tool->setChecked(down);
    QPalette p = tool->palette();
    // The released colour comes from the style's standard palette, not from a saved one.
    p.setColor(QPalette::Button, down ? QColor(255, 0, 0) : tool->style()->standardPalette().color(QPalette::Button));
    tool->setPalette(p);
  }
  // The glyph property recorded at opening decides how the button is restored: if it was set, that
  // glyph is drawn again; if not, the recorded icon returns and the property is cleared.
  if (down) {
    channelrow::ShowGlyph(b, PressedGlyph_);
  } else if (GlyphAtOpen_.isValid()) {
    channelrow::ShowGlyph(b, GlyphAtOpen_.toString().toStdString());
  } else {
    // A button that showed its caption alone shows it again.
    b->setIcon(IconAtOpen_);
    b->setProperty("glyph", QVariant());
  }
}

void VKX6UserList2Form::SaveUsers()
{
  if (Action_) Action_->SaveState();
  else Table().SaveSubset(SubsetIndex_);
}

void VKX6UserList2Form::RestoreUsers()
{
  if (Action_) Action_->RestoreState();
  else Table().RestoreSubset(SubsetIndex_);
}

// Three cases: with the picker closed, the choice is saved as the new state to go back to; with it
// open and OK not yet pressed, the saved state stays; once OkClick has set Taken_, it is saved.
// The base class accepts in all three.
void VKX6UserList2Form::RequestAccept()
{
  // An edit in the open window's user tree is no OK: its Cancel still goes back to the opening.
  if (!Open_ || Taken_) SaveUsers();
  VKX6mgul2VT::RequestAccept();
}

void VKX6UserList2Form::RequestRevert()
{
  // The users are restored first, so the base class reverts with the old choice already in place.
  RestoreUsers();
  VKX6mgul2VT::RequestRevert();
}

void VKX6UserList2Form::ChildChanged(VSetting* child, bool force)
{
  // IsAccepted answers from the action, so the mark is taken off before the base class passes the
  // change on. The action hears of the changed subset last.
  if (Action_) Action_->SetAccepted(false);
  VKX6mgul2VT::ChildChanged(child, force);
  if (Action_) Action_->SubsetChanged();
}

bool VKX6UserList2Form::IsAccepted() const { return Action_ ? Action_->IsAccepted() : VKX6mgul2VT::IsAccepted(); }

// An action gives its hint and it becomes the window title; a plain user list or action list gives
// its caption and it goes to the main label. The button's tooltip is set even when no window is
// open.
bool VKX6UserList2Form::LanguageChanged()
{
  std::string text;
  bool windowCaption = false;
  if (Action_) {
    text = Action_->GetHint();
    windowCaption = true;
  } else if (auto* subset = dynamic_cast<VKX6UserList*>(Subset())) {
    text = subset->GetCaption();
  } else if (auto* list = dynamic_cast<VActionList*>(Subset())) {
    text = list->GetCaption();
  }
  if (Button_) Button_->setToolTip(platform::UiToQString(text));
  if (TFormKX6UserList* w = Window_.data()) {
    if (windowCaption) w->setWindowTitle(platform::UiToQString(text));
    else if (w->LabelMain) w->LabelMain->setText(platform::UiToQString(text));
    else DebugNote("VKX6UserList2Form.LanguageChanged: no LabelMain");
  }
  return false;
}

void VKX6UserList2Form::UpdateUserCount()
{
  if (TFormKX6UserList* w = Window_.data(); w && Open_) {
    const TMostGlobalSubset* s = Table().Subset(SubsetIndex_);
    w->VSTSelected->SetRootNodeCount(s ? uint32_t(s->Members.size()) : 0);
    w->VSTSelected->Invalidate();
  }
  VKX6mgul2VT::UpdateUserCount();
}

void VKX6UserList2Form::UserTreeDblClick()
{
  platform::VirtualStringTree* t = UserTree();
  if (!t) return;
  // The row under the mouse counts, not the selection, so a double click on empty space adds
  // nobody. The row number is the user's index.
  const auto hit = t->GetHitTestInfoAt(t->viewport()->mapFromGlobal(QCursor::pos()));
  if (hit.Node) AppendMembers({int(hit.Node->Index)});
}

void VKX6UserList2Form::UserTreeChange()
{
  VKX6mgul2VT::UserTreeChange();
  if (TFormKX6UserList* w = Window_.data()) w->BtnSelect->setEnabled(UserTree() && UserTree()->SelectedCount() > 0);
}

void VKX6UserList2Form::AppendMembers(const std::vector<int>& users)
{
  TMostGlobalSubset* s = Table().Subset(SubsetIndex_);
  if (!Open_ || !s) {
    DebugNote("VKX6UserList2Form: picker not open");
    return;
  }
  // Users are added at the end without a test for duplicates: adding user 3 to {1, 3} gives {1, 3,
  // 3}.
  for (int u : users) s->Members.push_back(u);
  // Comes after the members have changed, so an action told through SubsetChanged already finds
  // the new list.
  ChildChanged(this, false);
  Table().MarkForRefresh();
  UpdateUserCount();
}

void VKX6UserList2Form::SelectUsers()
{
  std::vector<int> users;
  if (platform::VirtualStringTree* t = UserTree())
    for (VirtualNode* n : t->GetSelected()) users.push_back(int(n->Index));
  AppendMembers(users);
}

void VKX6UserList2Form::UnselectUsers()
{
  TMostGlobalSubset* s = Table().Subset(SubsetIndex_);
  TFormKX6UserList* w = Window_.data();
  if (!Open_ || !s || !w) {
    DebugNote("VKX6UserList2Form: picker not open");
    return;
  }
  // Rows are marked by position, not by user, so one of two equal entries can go alone: with {4,
  // 7, 4} and the last row selected, {4, 7} is left.
  std::vector<bool> marked(s->Members.size(), false);
  for (VirtualNode* n : w->VSTSelected->GetSelected())
    if (n->Index < marked.size()) marked[n->Index] = true;
  std::vector<int32_t> kept;
  for (size_t i = 0; i < s->Members.size(); ++i)
    if (!marked[i]) kept.push_back(s->Members[i]);
  // With nothing removed, the setting is not marked as changed.
  if (kept.size() == s->Members.size()) return;
  s->Members = std::move(kept);
  // After the removal the old row numbers stand for other users, so the selection cannot stay.
  w->VSTSelected->ClearSelection();
  Table().NotifySubsetOwner(SubsetIndex_);
  ChildChanged(this, false);
  Table().MarkForRefresh();
  UpdateUserCount();
}

void VKX6UserList2Form::OkClick()
{
  // The question and the accept may run other code that frees the window; the guarded pointer is
  // then null and the close is skipped.
  QPointer<TFormKX6UserList> w = Window_;
  // An action nobody receives does nothing: the user says whether that is meant.
  const TMostGlobalSubset* s = Table().Subset(SubsetIndex_);
  // Asked for actions alone; a plain list may be empty without a question. Any answer but Yes
  // returns with Taken_ unset, so the picker stays open and can still be cancelled.
  if (Action_ && s && s->Members.empty()) {
    const std::string text = modelsvc::Text("Texts", "ActionNoRecipient",
                                            "Akce nemá žádného příjemce: nikomu nic nepošle ani nikomu nezavolá.\r\n"
                                            "Přesto ji takto převzít?");
    const int answer = platform::MessageBox(text, platform::QStringToUi(QCoreApplication::applicationName()),
                                            platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    if (answer != platform::IDYES) return;
  }
  // Must be set before the accept: RequestAccept saves the choice of an open picker only when it
  // is set, and WindowClosing then does not treat the close as a cancel.
  Taken_ = true;
  RequestAccept();
  // The memo shows the text as taken; what the take did to the typed text is told once.
  if (Action_) Action_->TellTakenText();
  if (w) w->close();
}

void VKX6UserList2Form::WindowClosing()
{
  QPointer<TFormKX6UserList> w = Window_;
  // Worked out first, because ShowPicker below clears Open_.
  const bool cancelled = Open_ && !Taken_;
  // Users added or edited in the window go with the Cancel too, not only the choice.
  if (cancelled) Table().PutBackState(TableAtOpen_);
  RequestOwnRevert();
  if (w) w->ClearStateCallback();
  ShowPicker(false);
  if (!cancelled) return;
  // Comes after the table and the choice have been put back, so the change mark ends as it was at
  // opening, whatever those steps did to it.
  modelsvc::PutBackSavedMark(SavedAtOpen_);
  OnCancelled();
}

void VKX6UserList2Form::WindowGone()
{
  // The window's children are still there: unhook from them before they go.
  ShowPicker(false);
}
