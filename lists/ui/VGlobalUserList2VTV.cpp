/*
 * Shows a user table in a tree, row for row, and edits its cells in place. AttachControls hooks
 * the tree and the buttons; Detach undoes this and runs before a new attach, in TableGone and in
 * the destructor. Typed text goes from the edit through EditChange to the tree's SetText, and the
 * OnNewText handler converts it to device text and writes it to the table. Enter, Tab and Escape
 * are handled in EditKeyPress. Busy_ stops EditChange and EditKeyPress from running again while
 * one of them changes the table.
 */
#include "lists/ui/VGlobalUserList2VTV.h"

#include "lists/UserTreeRules.h"
#include "lists/VUserList.h"

#include "foundation/ZelUtils.h"
#include "model/ui/FormHelpers.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include "platform/UiText.h"

#include <QAbstractButton>
#include <utility>
#include <QCursor>
#include <QKeyEvent>
#include <QCoreApplication>
#include <exception>

using platform::VirtualNode;
using platform::VirtualStringTree;

namespace {

using formhelpers::Guard;

} // namespace

VGlobalUserList2VTV::VGlobalUserList2VTV(IGlobalUserTable& table, VSetting* parent)
    : VSetting(parent), Table_(&table), Editor_(new TVSTEditor), Edit_(new TMFEdit)
{
  TVSTEditorOptions options;
  options.Minimalistic = true;
  Editor_->SetOptions(options);
  Edit_->hide();
  // Enter must reach the key handler, which accepts and moves on.
  Edit_->EnterEndsEdit = false;
  Editor_->SetEditor(Edit_.data());
  Edit_->OnChange.Set(this, [this](QObject*) { Guard("VGlobalUserList2VTV.EditChange", [this] { EditChange(); }); });
  Edit_->OnKeyPress.Set(this, [this](QObject*, char16_t& key) {
    Guard("VGlobalUserList2VTV.EditKeyPress", [&] { EditKeyPress(key); });
  });
}

VGlobalUserList2VTV::~VGlobalUserList2VTV()
{
  // The tree's handlers capture this object, so they are unhooked before the edit and the editor
  // are freed.
  Detach();
  delete Edit_.data(); // unless the tree it sat on took it along
  delete Editor_;
}

void VGlobalUserList2VTV::Detach()
{
  for (const QMetaObject::Connection& c : Connections_) QObject::disconnect(c);
  Connections_.clear();
  if (VirtualStringTree* t = Tree_.data()) {
    // An open edit is cancelled while the handlers are still set, so whatever the tree asks for as
    // the edit ends is still answered.
    if (t->IsEditing()) t->CancelEditNode();
    t->OnGetText.ClearIfSetBy(this);
    t->OnNewText.ClearIfSetBy(this);
    t->OnFocusChanged.ClearIfSetBy(this);
    t->OnChange.ClearIfSetBy(this);
    t->OnDblClick.ClearIfSetBy(this);
    t->OnCreateEditor.ClearIfSetBy(this);
    t->OnKeyPress.ClearIfSetBy(this);
    t->OnKeyDown.ClearIfSetBy(this);
    t->OnEdited.ClearIfSetBy(this);
    // The rows get their text from OnGetText, which is unhooked by now, so none are left to draw.
    t->SetRootNodeCount(0);
    t->Invalidate();
  }
  for (QAbstractButton* b : {AddButton_.data(), DeleteButton_.data(), EditButton_.data()})
    if (b) b->setEnabled(false);
  Tree_ = nullptr;
  AddButton_ = DeleteButton_ = EditButton_ = nullptr;
}

void VGlobalUserList2VTV::AttachControls(VirtualStringTree* tree, QAbstractButton* addButton,
                                         QAbstractButton* deleteButton, QAbstractButton* editButton)
{
  Detach();
  // After TableGone there is no table to show: the old controls are let go and the new ones are
  // not hooked.
  if (!Table_) return;
  Tree_ = tree;
  AddButton_ = addButton;
  DeleteButton_ = deleteButton;
  EditButton_ = editButton;
  if (tree) {
    tree->SetRootNodeCount(uint32_t(Table_->UserCount()));
    tree->OnGetText.Set(this, [this](VirtualNode* node, int column, platform::TextType, std::string& text) {
      if (node) text = platform::DeviceToUi(globalusers::CellText(*Table_, int(node->Index), column));
    });
    // The cells hold device texts; the tree and its editor the interface's.
    tree->OnNewText.Set(this, [this](VirtualNode* node, int column, const std::string& text) {
      // The tree row number is the user's index in the table. If the text is refused, the cell
      // gets back the text it had when the edit began: with "Jan" at the start, a refused text
      // writes "Jan" again and RefusedText_ keeps what was typed. The next change sets both fields
      // anew, so once the text fits, nothing is left to report as refused.
      if (!node) return;
      Guard("VGlobalUserList2VTV.NewText", [&] {
        bool replaced = false, refused = false;
        const std::string bytes = TypedDeviceText(text, replaced, refused);
        RefusedText_ = refused ? text : std::string();
        FoldedText_ = replaced && !refused ? text : std::string();
        globalusers::NewText(*Table_, int(node->Index), column, refused ? EditStartText_ : bytes);
      });
    });
    tree->OnEdited.Set(this, [this](VirtualNode*, int) {
      Guard("VGlobalUserList2VTV.Edited", [this] {
        // The field is emptied before the report, so an edit that ends while the report is showing
        // does not tell the same text again.
        if (!RefusedText_.empty()) ReportRefusedDeviceText(std::exchange(RefusedText_, {}));
        if (!FoldedText_.empty()) ReportFoldedDeviceText(std::exchange(FoldedText_, {}));
      });
    });
    tree->OnFocusChanged.Set(this, [this](VirtualNode*, int) { UpdateButtons(); });
    tree->OnChange.Set(this, [this](VirtualNode*) { UpdateButtons(); });
    tree->OnDblClick.Set(this, [this] { Guard("VGlobalUserList2VTV.DblClick", [this] { DblClick(); }); });
    tree->OnCreateEditor.Set(this, [this](VirtualNode* node, int column, std::shared_ptr<platform::IVTEditLink>& link) {
      if (!node || !Edit_) return;
      Edit_->setMaxLength(globalusers::ColumnMaxLength(column));
      // Kept in device form, so a refusal can write it back without another conversion; the editor
      // gets the interface form.
      EditStartText_ = globalusers::CellText(*Table_, int(node->Index), column);
      Editor_->StartTextEdit(link, platform::DeviceToUi(EditStartText_), false);
    });
    tree->OnKeyDown.Set(this, [this](int& key, Qt::KeyboardModifiers) {
      if (key != Qt::Key_Insert) return;
      // A zero key tells the tree that Insert has been dealt with here.
      key = 0;
      Guard("VGlobalUserList2VTV.Insert", [this] { AddClick(); });
    });
  }
  // The button is also the connection's context, so the connection ends with the button. It is
  // stored as well, so Detach can cut it while the button lives on.
  auto hook = [this](QAbstractButton* b, void (VGlobalUserList2VTV::*action)()) {
    if (b)
      Connections_.push_back(QObject::connect(b, &QAbstractButton::clicked, b, [this, action] {
        Guard("VGlobalUserList2VTV.Click", [&] { (this->*action)(); });
      }));
  };
  hook(addButton, &VGlobalUserList2VTV::AddClick);
  hook(deleteButton, &VGlobalUserList2VTV::DeleteClick);
  hook(editButton, &VGlobalUserList2VTV::EditClick);
  UpdateButtons();
}

void VGlobalUserList2VTV::UpdateButtons()
{
  VirtualStringTree* t = Tree_.data();
  // The limit is checked whenever the table may have grown, not only when the controls are attached.
  if (AddButton_) AddButton_->setEnabled(Table_ && globalusers::CanAddUser(*Table_));
  if (DeleteButton_) DeleteButton_->setEnabled(t && t->SelectedCount() > 0);
  if (EditButton_) EditButton_->setEnabled(t && t->FocusedNode() && t->SelectedCount() == 1);
}

void VGlobalUserList2VTV::TableGone()
{
  // Detach comes first because the tree's handlers dereference Table_; the pointer is cleared once
  // they are unhooked.
  Detach();
  Table_ = nullptr;
}

bool VGlobalUserList2VTV::ShowValue()
{
  VirtualStringTree* t = Tree_.data();
  if (!t || !Table_) return false;
  t->SetRootNodeCount(uint32_t(Table_->UserCount()));
  t->Invalidate();
  UpdateButtons();
  return true;
}

void VGlobalUserList2VTV::AddClick()
{
  if (!Table_ || !(List_ ? List_->AddNewGlobalUser() : globalusers::AddUser(*Table_))) return;
  UpdateButtons();
  VirtualStringTree* t = Tree_.data();
  if (!t) return;
  // The row has to exist before GetLast can return it. With four users before the add, the tree
  // gets five rows and the row with index 4 opens for editing in its first column.
  t->SetRootNodeCount(uint32_t(Table_->UserCount()));
  VirtualNode* last = t->GetLast();
  if (!last) return;
  t->ClearSelection();
  t->SetFocusedNode(last);
  t->SetSelected(last, true);
  t->SetFocusedColumn(0);
  t->EditNode(last, 0);
}

void VGlobalUserList2VTV::DeleteClick()
{
  VirtualStringTree* t = Tree_.data();
  if (!t || !Table_ || !t->FocusedNode()) return;
  const int user = int(t->FocusedNode()->Index);
  if (List_) List_->DeleteGlobalUser(user);
  else Table_->DeleteUser(user);
}

void VGlobalUserList2VTV::EditClick()
{
  VirtualStringTree* t = Tree_.data();
  // With no focused column the number can be negative; the edit then starts in column 0.
  if (t && t->FocusedNode()) t->EditNode(t->FocusedNode(), std::max(0, t->FocusedColumn()));
}

void VGlobalUserList2VTV::DblClick()
{
  VirtualStringTree* t = Tree_.data();
  if (!t) return;
  const auto hit = t->GetHitTestInfoAt(t->viewport()->mapFromGlobal(QCursor::pos()));
  if (!hit.Node) return;
  t->SetFocusedNode(hit.Node);
  t->SetFocusedColumn(std::max(0, hit.Column));
  // The edit starts through the tree's own handling of F2, as if the key had been pressed on the
  // cell that was hit.
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QCoreApplication::sendEvent(t, &f2);
}

void VGlobalUserList2VTV::EditChange()
{
  VirtualStringTree* t = Tree_.data();
  if (Busy_ > 0 || !t || !t->IsEditing() || !Edit_ || !t->FocusedNode()) return;
  // Writing the cell can set the edit's text again; the raised counter makes that nested change
  // return at once.
  ++Busy_;
  t->SetText(t->FocusedNode(), t->FocusedColumn(), platform::QStringToUi(Edit_->text()));
  --Busy_;
}

void VGlobalUserList2VTV::EditKeyPress(char16_t& key)
{
  VirtualStringTree* t = Tree_.data();
  if (!t || !Table_ || Busy_ > 0) return;
  if (key == 13 || key == 9) {
    key = 0;
    VirtualNode* node = t->FocusedNode();
    // Row and column are read before the edit ends, because ending it and accepting may move the
    // focus.
    const int column = t->FocusedColumn();
    // The edit writes its text back as it ends; the accept then takes it with the rest.
    t->EndEditNode();
    ++Busy_;
    Table_->RequestAccept();
    --Busy_;
    // Editing goes on in the next column of the same row. In the last column, or when the accept
    // left fewer users than this row needs, the tree takes the keyboard focus instead.
    if (node && column < globalusers::ColumnCount - 1 && node->Index < uint32_t(Table_->UserCount())) {
      t->SetFocusedColumn(column + 1);
      t->EditNode(node, column + 1);
    } else {
      t->setFocus();
    }
  } else if (key == 27) {
    key = 0;
    // If the revert changes the edit's text, EditChange ignores it and does not write it to the
    // table as typing.
    ++Busy_;
    Table_->RequestCellRevert();
    --Busy_;
    t->CancelEditNode();
    t->setFocus();
  }
}
