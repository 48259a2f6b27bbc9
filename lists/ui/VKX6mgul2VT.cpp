/*
 * Keeps a user tree, its buttons and in-place editors, and an optional rights tree with two check
 * boxes in step with one user table. A row holds no data: its node index is the user's place in
 * Table_.Users(). The two Attach methods hook the widget events. Typed text goes from the editor
 * through the tree's SetText to UserTreeNewText, which writes the cell, and the end of the edit
 * asks for accept or revert. Adding, deleting and moving change the table first, then announce the
 * change and recount the rows. The selection drives the button states and decides whose rights are
 * shown.
 */
#include "lists/ui/VKX6mgul2VT.h"

#include "foundation/ZelUtils.h"
#include "foundation/ui/ZelFormUtils.h"
#include "lists/UserTreeRules.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VSVBA_TelNum.h"
#include "model/ValueCodings.h"
#include "model/ui/ControlBinding.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <exception>
#include <utility>

using platform::VirtualNode;
using platform::VirtualStringTree;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Marks other than Error and Changed give back the colour passed in, so a normal cell keeps what
// its caller paints with.
QColor MarkColour(TCellMark mark, const QColor& normal)
{
  switch (mark) {
  case TCellMark::Error: return kRed;
  case TCellMark::Changed: return kBlue;
  default: return normal;
  }
}

// Works on a copy of the widget's palette and sets it back, so the other colour roles stay as they
// were.
void SetFontColour(QWidget* w, const QColor& colour)
{
  QPalette p = w->palette();
  SetLiveColour(p, QPalette::Text, colour);
  w->setPalette(p);
}

} // namespace

// Catches what derives from std::exception and notes it with the handler's name in front. Steps
// that f finished before the throw are not undone.
template <class F> void VKX6mgul2VT::Guarded(const char* where, F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    DebugNote(std::string(where) + ": " + e.what());
  }
}

// The table is both the base class's argument and a reference held here, so it must outlive the
// binding. Nothing is hooked until an Attach method runs.
VKX6mgul2VT::VKX6mgul2VT(VSetting* subset, VMostGlobalUserList& table)
    : VSetting(&table), Table_(table), Subset_(subset)
{
}

// The hooked lambdas capture this, so they are removed before the members they use are destroyed.
VKX6mgul2VT::~VKX6mgul2VT()
{
  DetachRightsTree();
  DetachUserTree();
}

// Controls that are null or already freed are skipped, so this may run with nothing attached, as
// it does on the first AttachUserTree.
void VKX6mgul2VT::DetachUserTree()
{
  for (const QMetaObject::Connection& c : userConnections_) QObject::disconnect(c);
  userConnections_.clear();
  if (VirtualStringTree* t = userTree_.data()) {
    // Unhooked before the edit is cancelled: no revert may run from a binding being torn down.
    t->OnEditCancelled.ClearIfSetBy(this);
    t->OnEdited.ClearIfSetBy(this);
    if (t->IsEditing()) t->CancelEditNode();
    t->OnDblClick.ClearIfSetBy(this);
    t->OnChange.ClearIfSetBy(this);
    t->OnCreateEditor.ClearIfSetBy(this);
    t->OnFocusChanged.ClearIfSetBy(this);
    t->OnKeyDown.ClearIfSetBy(this);
    t->OnKeyPress.ClearIfSetBy(this);
    t->OnEditCancelled.ClearIfSetBy(this);
    t->OnEdited.ClearIfSetBy(this);
    t->OnPaintText.ClearIfSetBy(this);
    t->OnGetText.ClearIfSetBy(this);
    t->OnNewText.ClearIfSetBy(this);
    // Emptied after the hooks are cleared, so dropping the rows cannot call back into this
    // binding.
    t->SetRootNodeCount(0);
  }
  if (TVSTEditor* e = editor_.data()) {
    if (TMFCustomEdit* edit = e->Editor()) {
      edit->OnKeyPress.ClearIfSetBy(this);
      edit->OnChange.ClearIfSetBy(this);
    }
    if (TMFCustomComboEdit* combo = e->ComboEditor()) {
      combo->OnKeyPress.ClearIfSetBy(this);
      combo->OnChange.ClearIfSetBy(this);
    }
  }
  userTree_ = nullptr;
  editor_ = nullptr;
  addButton_ = deleteButton_ = editButton_ = upButton_ = downButton_ = nullptr;
}

void VKX6mgul2VT::AttachUserTree(VirtualStringTree* tree, QAbstractButton* addButton, QAbstractButton* deleteButton,
                                 QAbstractButton* editButton, QAbstractButton* upButton, QAbstractButton* downButton,
                                 TVSTEditor* editor)
{
  // Must come before the members are overwritten: DetachUserTree finds the old controls through
  // them.
  DetachUserTree();
  userTree_ = tree;
  addButton_ = addButton;
  deleteButton_ = deleteButton;
  editButton_ = editButton;
  upButton_ = upButton;
  downButton_ = downButton;
  editor_ = editor;
  if (tree) {
    tree->OnDblClick.Set(this, [this] { Guarded("UserTreeDblClick", [this] { UserTreeDblClick(); }); });
    tree->OnChange.Set(this, [this](VirtualNode*) { Guarded("UserTreeChange", [this] { UserTreeChange(); }); });
    tree->OnCreateEditor.Set(this, [this](VirtualNode* node, int column, std::shared_ptr<platform::IVTEditLink>& link) {
      Guarded("CreateEditor", [&] { CreateEditor(node, column, link); });
    });
    tree->OnFocusChanged.Set(this, [this](VirtualNode*, int) { Guarded("FocusChanged", [this] { FocusChanged(); }); });
    tree->OnKeyDown.Set(this, [this](int& key, Qt::KeyboardModifiers) { Guarded("KeyDown", [&] { UserTreeKeyDown(key); }); });
    tree->OnKeyPress.Set(this, [this](char16_t& key) { Guarded("KeyPress", [&] { UserTreeKeyPress(key); }); });
    // EditorChange stores the text with each change while typing, so a cancelled edit has
    // something to take back in the table.
    tree->OnEditCancelled.Set(this, [this](int) { Guarded("EditCancelled", [this] { RequestOwnRevert(); }); });
    tree->OnEdited.Set(this, [this](VirtualNode*, int) {
      Guarded("Edited", [this] {
        RequestAccept();
        // The number typed last could not be coded: the accepted one holds, and the user is told.
        if (!RefusedPhone_.empty()) ReportRefusedPhoneNumber(std::exchange(RefusedPhone_, {}));
        // std::exchange empties the member as it hands over the text, so the end of the next edit
        // does not report it again.
        if (!RefusedText_.empty()) ReportRefusedDeviceText(std::exchange(RefusedText_, {}));
        if (!RefusedCode_.empty()) ReportRefusedDigits(std::exchange(RefusedCode_, {}));
        if (!FoldedText_.empty()) ReportFoldedDeviceText(std::exchange(FoldedText_, {}));
      });
    });
    tree->OnPaintText.Set(this, [this](VirtualNode* node, int column, platform::TextType, platform::TextPaint& paint) {
      PaintUserText(node, column, paint);
    });
    // The row count trails the table until UpdateUserCount runs, so an index may lie past the last
    // user; such a row leaves the text as it came.
    tree->OnGetText.Set(this, [this](VirtualNode* node, int column, platform::TextType, std::string& text) {
      // The cells hold device texts; the tree and its editor the interface's.
      if (node && node->Index < Table_.Users().size())
        text = platform::DeviceToUi(UserCellText(Table_.Users()[node->Index], column));
    });
    tree->OnNewText.Set(this, [this](VirtualNode* node, int column, const std::string& text) {
      Guarded("NewText", [&] { UserTreeNewText(node, column, text); });
    });
  }
  // The button is the connection's context, so a freed button drops its connection by itself. The
  // stored handle lets DetachUserTree cut it while the button still lives.
  auto hook = [this](QAbstractButton* b, void (VKX6mgul2VT::*action)(), const char* where) {
    if (!b) return;
    userConnections_.push_back(QObject::connect(b, &QAbstractButton::clicked, b, [this, action, where] {
      Guarded(where, [&] { (this->*action)(); });
    }));
  };
  hook(addButton, &VKX6mgul2VT::AddUser, "AddUser");
  hook(deleteButton, &VKX6mgul2VT::DeleteUsers, "DeleteUsers");
  hook(editButton, &VKX6mgul2VT::EditUser, "EditUser");
  hook(upButton, &VKX6mgul2VT::MoveUsersUp, "MoveUsersUp");
  hook(downButton, &VKX6mgul2VT::MoveUsersDown, "MoveUsersDown");
  if (editor) {
    if (TMFCustomEdit* edit = editor->Editor()) {
      edit->OnKeyPress.Set(this, [this](QObject*, char16_t& key) { Guarded("EditorKeyPress", [&] { EditorKeyPress(key); }); });
      edit->OnChange.Set(this, [this](QObject*) { Guarded("EditorChange", [this] { EditorChange(); }); });
      // Enter must reach the binding, which moves on to the next column.
      edit->EnterEndsEdit = false;
    }
    if (TMFCustomComboEdit* combo = editor->ComboEditor()) {
      combo->OnKeyPress.Set(this, [this](QObject*, char16_t& key) { Guarded("EditorKeyPress", [&] { EditorKeyPress(key); }); });
      combo->OnChange.Set(this, [this](QObject*) { Guarded("EditorChange", [this] { EditorChange(); }); });
    }
  }
  // Sets the buttons from the present selection, then gives the tree its rows. With nothing
  // selected, delete and edit start disabled.
  UserTreeChange();
  FocusChanged();
  UpdateUserCount();
}

void VKX6mgul2VT::DetachRightsTree()
{
  for (const QMetaObject::Connection& c : rightsConnections_) QObject::disconnect(c);
  rightsConnections_.clear();
  if (VirtualStringTree* t = rightsTree_.data()) {
    t->OnChange.ClearIfSetBy(this);
    t->OnFocusChanged.ClearIfSetBy(this);
    t->OnGetText.ClearIfSetBy(this);
    t->OnInitNode.ClearIfSetBy(this);
    t->OnInitChildren.ClearIfSetBy(this);
    t->OnAfterCellPaint.ClearIfSetBy(this);
    t->OnMouseUp.ClearIfSetBy(this);
    t->SetRootNodeCount(0);
  }
  // The boxes stay on the page, but nothing answers a click on them any more, so they are
  // disabled.
  for (QCheckBox* box : {readBox_.data(), changeBox_.data()})
    if (box) box->setEnabled(false);
  rightsTree_ = nullptr;
  readBox_ = changeBox_ = nullptr;
  rightsItemName_ = nullptr;
}

void VKX6mgul2VT::AttachRightsTree(VirtualStringTree* tree, QCheckBox* readBox, QCheckBox* changeBox,
                                   RightsItemName itemName)
{
  // Must run before the new values are stored: it also clears rightsItemName_, and a later call
  // would lose the function just given.
  DetachRightsTree();
  rightsTree_ = tree;
  rightsItemName_ = std::move(itemName);
  readBox_ = readBox;
  changeBox_ = changeBox;
  if (tree) {
    tree->OnChange.Set(this, [this](VirtualNode*) { Guarded("RightsTreeChange", [this] { RightsTreeChange(); }); });
    tree->OnFocusChanged.Set(this, [](VirtualNode*, int) {});
    // Column 0 alone has text; columns 1 and 2 get their check marks in RightsAfterCellPaint. The
    // name function is asked for child rows, not for group rows.
    tree->OnGetText.Set(this, [this](VirtualNode* node, int column, platform::TextType, std::string& text) {
      if (column != 0 || !rightsTree_) return;
      int group = 0, child = -1;
      RightsRow(*rightsTree_, node, group, child);
      text = RightsRowText(group, child, child >= 0 && rightsItemName_ ? rightsItemName_(group, child) : std::string());
    });
    // Handles group rows only. The count comes from the same method that later creates the child
    // rows, so a group with no rights entries for the focused user is not offered as one that can
    // be opened.
    tree->OnInitNode.Set(this, [this](VirtualNode* parent, VirtualNode* node, platform::NodeInitStates& states) {
      if (!rightsTree_ || (parent && rightsTree_->GetNodeLevel(node) != 0)) return;
      uint32_t count = 0;
      RightsInitChildren(node, count);
      states.HasChildren = count > 0;
    });
    tree->OnInitChildren.Set(this, [this](VirtualNode* node, uint32_t& count) { RightsInitChildren(node, count); });
    tree->OnAfterCellPaint.Set(this, [this](QPainter& p, VirtualNode* node, int column, QRect rect) {
      RightsAfterCellPaint(p, node, column, rect);
    });
    tree->OnMouseUp.Set(this, [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point) {
      Guarded("RightsMouseUp", [&] { RightsMouseUp(button, modifiers, point); });
    });
  }
  // Bit 0 belongs to the read box and bit 1 to the change box. It advances for a null box too, so
  // the other box keeps its own bit.
  int bit = 0;
  for (QCheckBox* box : {readBox, changeBox}) {
    if (box) {
      rightsConnections_.push_back(QObject::connect(box, &QCheckBox::clicked, box, [this, box, bit] {
        // RightsTreeChange makes the boxes tristate, so a click steps from unchecked to partly
        // checked to checked and back to unchecked. Anything but unchecked counts as on: a click
        // on an unchecked box gives partly checked, which sets the right, and RightsTreeChange
        // then shows the true state.
        Guarded("RightsBoxClicked", [&] { RightsBoxClicked(bit, box->checkState() != Qt::Unchecked); });
      }));
    }
    ++bit;
  }
  // Fills the new rights tree for the user already selected, without waiting for the next
  // selection change.
  UserTreeChange();
}

// Invalidate matters when the count stays the same but texts or order changed, as after a move.
void VKX6mgul2VT::UpdateUserCount()
{
  if (VirtualStringTree* t = userTree_.data()) {
    t->SetRootNodeCount(uint32_t(Table_.Users().size()));
    t->Invalidate();
  }
}

// Also -1 when the focused row lies past the end of the table, so a caller may index Users() with
// a result that is not negative.
int VKX6mgul2VT::FocusedUser() const
{
  VirtualStringTree* t = userTree_.data();
  VirtualNode* n = t ? t->FocusedNode() : nullptr;
  return n && n->Index < Table_.Users().size() ? int(n->Index) : -1;
}

// One flag for each row the tree has now, and an empty vector without a tree. With four rows and
// the middle two selected the result is false, true, true, false.
std::vector<bool> VKX6mgul2VT::SelectedRows() const
{
  std::vector<bool> selected;
  VirtualStringTree* t = userTree_.data();
  if (!t) return selected;
  selected.assign(t->RootNodeCount(), false);
  for (VirtualNode* n : t->GetSelected())
    if (n->Index < selected.size()) selected[n->Index] = true;
  return selected;
}

void VKX6mgul2VT::FocusChanged()
{
  VirtualStringTree* t = userTree_.data();
  if (editButton_) editButton_->setEnabled(t && t->FocusedNode() && t->SelectedCount() == 1);
  UserTreeChange();
}

void VKX6mgul2VT::UserTreeChange()
{
  VirtualStringTree* t = userTree_.data();
  const std::vector<bool> selected = SelectedRows();
  const int count = t ? t->SelectedCount() : 0;
  VirtualNode* focused = t ? t->FocusedNode() : nullptr;
  // The focus can sit on a row that is not selected. Editing and the rights tree work on the
  // focused user, so that very row must be the one selected.
  const bool single = focused && count == 1 && t->Selected(focused);
  if (deleteButton_) deleteButton_->setEnabled(count > 0);
  if (editButton_) editButton_->setEnabled(single);
  if (upButton_) upButton_->setEnabled(CanMoveUsersUp(selected));
  if (downButton_) downButton_->setEnabled(CanMoveUsersDown(selected));
  if (VirtualStringTree* r = rightsTree_.data()) {
    if (single && focused->Index < Table_.Users().size()) {
      // Emptied first to drop the child rows of the user shown before, whose groups may have had
      // other sizes. ReinitNode then has the child counts asked for anew.
      r->SetRootNodeCount(0);
      r->SetRootNodeCount(TMostGlobalUser::GroupCount);
      for (uint32_t i = 0; i < TMostGlobalUser::GroupCount; ++i) r->ReinitNode(r->Child(nullptr, i), true);
      // Selects and focuses the first group when no row is selected, so RightsTreeChange has a row
      // to read the box states from.
      if (r->SelectedCount() == 0) {
        VirtualNode* first = r->Child(nullptr, 0);
        r->SetSelected(first, true);
        r->SetFocusedNode(first);
      }
    } else {
      r->SetRootNodeCount(0);
    }
  }
  // Runs without a single selected user too; otherwise the boxes would keep showing the rights of
  // the user selected before.
  RightsTreeChange();
}

// Nothing is accepted here: the edit started at the end asks for accept when it ends and for
// revert when it is cancelled. Without a tree the user is still added, but no edit starts.
void VKX6mgul2VT::AddUser()
{
  const int n = AddTreeUser(Table_);
  ChildChanged(this, false);
  Table_.MarkForRefresh();
  // The new row must exist before Child can find it; n is both the user's place in the table and
  // the row's index.
  UpdateUserCount();
  VirtualStringTree* t = userTree_.data();
  VirtualNode* node = t ? t->Child(nullptr, uint32_t(n)) : nullptr;
  if (!node) return;
  t->ClearSelection();
  t->SetSelected(node, true);
  t->SetFocusedNode(node);
  t->SetFocusedColumn(0);
  EditUser();
}

void VKX6mgul2VT::EditUser()
{
  VirtualStringTree* t = userTree_.data();
  // With no focused column the value is negative, and the edit starts in column 0.
  if (t && t->FocusedNode()) t->EditNode(t->FocusedNode(), std::max(0, t->FocusedColumn()));
}

// The deletion is made in the table's current values before the question appears. Yes accepts it
// and another answer takes it back. Both requests go to the table, since this binding's own Accept
// and Revert do nothing. With no user deleted there is no question.
void VKX6mgul2VT::DeleteUsers()
{
  const int count = DeleteSelectedUsers(Table_, SelectedRows());
  if (count == 0) return;
  ChildChanged(this, false);
  Table_.MarkForRefresh();
  const int answer = platform::MessageBox(ReallyDeleteUsersText(count),
                                          platform::QStringToUi(QCoreApplication::applicationName()),
                                          platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer == platform::IDYES) Table_.RequestAccept();
  else Table_.RequestOwnRevert();
  // After a revert the users are back, so the rows are counted again.
  UpdateUserCount();
}

// The nodes stay where they are while the users change places, so the selection has to follow by
// hand. The flags are those after the move: if the user of row 2 went up alone, row 1 is selected
// and focused. A negative focused leaves the focus alone.
void VKX6mgul2VT::ApplyMovedSelection(const std::vector<bool>& selected, int focused)
{
  VirtualStringTree* t = userTree_.data();
  if (!t) return;
  t->ClearSelection();
  for (size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) t->SetSelected(t->Child(nullptr, uint32_t(i)), true);
  if (focused >= 0) t->SetFocusedNode(t->Child(nullptr, uint32_t(focused)));
}

void VKX6mgul2VT::MoveUsersUp()
{
  std::vector<bool> selected = SelectedRows();
  int focused = FocusedUser();
  // The leading :: calls the free function; without it the name would mean this method. False ends
  // the call before anything is marked or accepted.
  if (!::MoveUsersUp(Table_, selected, focused)) return;
  ApplyMovedSelection(selected, focused);
  ChildChanged(this, false);
  Table_.MarkForRefresh();
  // A move is accepted at once, with no question as for a deletion.
  Table_.RequestAccept();
  UpdateUserCount();
  // The rows' new places decide whether they can move further, so the button states are worked out
  // again.
  UserTreeChange();
}

void VKX6mgul2VT::MoveUsersDown()
{
  std::vector<bool> selected = SelectedRows();
  int focused = FocusedUser();
  // Follows the same steps as MoveUsersUp, in the same order, with the free function for the other
  // direction.
  if (!::MoveUsersDown(Table_, selected, focused)) return;
  ApplyMovedSelection(selected, focused);
  ChildChanged(this, false);
  Table_.MarkForRefresh();
  Table_.RequestAccept();
  UpdateUserCount();
  UserTreeChange();
}

void VKX6mgul2VT::UserTreeKeyDown(int& key)
{
  if (key == Qt::Key_Insert) {
    // Cleared before the action runs, so the key counts as used even if the action throws into
    // Guarded.
    key = 0;
    AddUser();
  } else if (key == Qt::Key_Delete) {
    key = 0;
    DeleteUsers();
  }
}

// Backspace (8), ASCII letters, digits and the underscore open the editor on the focused cell;
// other keys stay with the tree. The accepted keys are all below 128, so the cast to char loses
// nothing. EditNode leads to CreateEditor, which picks the key up from pendingKey_.
void VKX6mgul2VT::UserTreeKeyPress(char16_t& key)
{
  VirtualStringTree* t = userTree_.data();
  const bool starts = key == 8 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') ||
                      (key >= 'a' && key <= 'z') || key == '_';
  if (!starts || !t || !t->FocusedNode() || t->IsEditing()) return;
  pendingKey_ = char(key);
  key = 0;
  t->EditNode(t->FocusedNode(), std::max(0, t->FocusedColumn()));
  // CreateEditor does not use the key up when it returns early or opens the combo box, and a key
  // left here would turn up in the next edit.
  pendingKey_ = 0;
}

void VKX6mgul2VT::CreateEditor(VirtualNode* node, int column, std::shared_ptr<platform::IVTEditLink>& link)
{
  TVSTEditor* e = editor_.data();
  if (!e || !node || node->Index >= Table_.Users().size()) return;
  // Kept in the device's form: UserTreeNewText puts it back in the cell when typed text is
  // refused.
  EditStartText_ = UserCellText(Table_.Users()[node->Index], column);
  const std::string text = platform::DeviceToUi(EditStartText_);
  // The tree need not report IsEditing yet while its editor is being made; this count lets
  // EditorChange work in that time.
  ++creatingEditor_;
  if (column >= 0 && column < ucCallPulse) {
    if (TMFCustomEdit* edit = e->Editor()) edit->setMaxLength(UserColumnMaxLength(column));
    // A key that opened the edit is worked into the text before the editor shows it. The last
    // argument of StartTextEdit tells whether that changed the text.
    const std::string keyed = pendingKey_ ? ApplyKeyToText(pendingKey_, text) : text;
    pendingKey_ = 0;
    e->StartTextEdit(link, keyed, keyed != text);
  } else if (column == ucCallPulse) {
    if (TMFCustomComboEdit* combo = e->ComboEditor()) combo->SetStyle(csDropDownList);
    e->StartComboEdit(link, text);
  }
  // Run once by hand, so the cell and the editor's colour match the text the editor starts with.
  EditorChange();
  --creatingEditor_;
}

// Writes the editor's text to the cell as it is typed and colours the editor by what it finds. It
// takes the focused cell to be the edited one, and ignores changes made while no edit is running
// or being set up.
void VKX6mgul2VT::EditorChange()
{
  VirtualStringTree* t = userTree_.data();
  TVSTEditor* e = editor_.data();
  if (!t || !e || (!t->IsEditing() && creatingEditor_ == 0)) return;
  VirtualNode* node = t->FocusedNode();
  const int column = t->FocusedColumn();
  if (!node || node->Index >= Table_.Users().size()) return;
  if (column == ucCallPulse) {
    if (TMFCustomComboEdit* combo = e->ComboEditor()) t->SetText(node, column, combo->Text());
    return;
  }
  TMFCustomEdit* edit = e->Editor();
  if (!edit) return;
  const std::string text = platform::QStringToUi(edit->text());
  t->SetText(node, column, text);
  TCellMark mark = TCellMark::Normal;
  if (column == ucCode) {
    // SetEditedCode can also move the codes of other users, so the whole tree is repainted and not
    // just this row.
    mark = SetEditedCode(Table_.Users(), int(node->Index), text) ? TCellMark::Error : TCellMark::Normal;
    t->Invalidate();
  } else {
    bool replaced = false, refused = false;
    mark = TypedTextMark(column, TypedDeviceText(text, replaced, refused));
    // A refused character is red whatever the column's own mark says. A replaced one turns the
    // text blue only if the mark is normal, so it never hides an error.
    if (refused) mark = TCellMark::Error;
    else if (replaced && mark == TCellMark::Normal) mark = TCellMark::Changed;
  }
  // The normal colour comes from the application's palette, since the editor's own may still be
  // red or blue from the previous change.
  SetFontColour(edit, MarkColour(mark, QApplication::palette().color(QPalette::Text)));
}

void VKX6mgul2VT::EditorKeyPress(char16_t& key)
{
  VirtualStringTree* t = userTree_.data();
  if (!t) return;
  // Enter (13) and Tab (9) end the edit and go on to the next column, up to ucPrefix; from there
  // on the focus returns to the tree. Escape (27) cancels.
  if (key == 13 || key == 9) {
    key = 0;
    // Column and node are read before EndEditNode, because its handlers accept, may show messages
    // and can move the focus. The old node is used again only if the tree still has it focused.
    const int column = t->FocusedColumn();
    VirtualNode* node = t->FocusedNode();
    t->EndEditNode();
    if (column < ucPrefix && node && t->FocusedNode() == node) {
      t->SetFocusedColumn(column + 1);
      t->EditNode(node, column + 1);
    } else {
      t->setFocus();
    }
  } else if (key == 27) {
    key = 0;
    t->CancelEditNode();
    t->setFocus();
  }
}

// Users marked as deleted are passed over. The column title comes from the tree, so without one
// nothing is noted and the result is false.
bool VKX6mgul2VT::FindRefused()
{
  VirtualStringTree* t = userTree_.data();
  if (!t) return false;
  // Every user's number, not the first alone: the question names each that would not be written.
  bool found = false;
  for (const TMostGlobalUser& u : Table_.Users()) {
    if (u.RefusedPhone.empty() || u.Deleted) continue;
    NoteRefusedRow(t, platform::DeviceToUi(u.RefusedPhone), t->ColumnText(ucPhone));
    found = true;
  }
  return found;
}

// Colours by the stored value; the text being typed gets its colour in EditorChange.
void VKX6mgul2VT::PaintUserText(VirtualNode* node, int column, platform::TextPaint& paint)
{
  if (!node || node->Index >= Table_.Users().size()) return;
  paint.Color = MarkColour(StoredCellMark(Table_.Users()[node->Index], column), paint.Color);
}

// Runs for each change while typing, and sets the report members anew each time, so a corrected
// text clears an earlier refusal. For example, "12a" in the code column fills RefusedCode_ and
// puts the starting text back in the cell; once the letter is deleted, "12" empties RefusedCode_
// and is stored.
void VKX6mgul2VT::UserTreeNewText(VirtualNode* node, int column, const std::string& text)
{
  if (!node || node->Index >= Table_.Users().size()) return;
  bool refused = false;
  // Called just for its refused flag. The coded result is not used, and a number that cannot be
  // coded still goes on to SetUserCell.
  if (column == ucPhone) EncodePhonePdu(text, refused);
  RefusedPhone_ = refused ? text : std::string();
  bool replaced = false, lacking = false;
  const std::string bytes = TypedDeviceText(text, replaced, lacking);
  // A code with a letter is refused whole, as a number that cannot be coded is.
  const bool notDigits = column == ucCode && !lacking && !HoldsOnlyDigits(bytes);
  // At most one of RefusedCode_, RefusedText_ and FoldedText_ is filled, so one text does not
  // bring several of these messages when the edit ends.
  RefusedCode_ = notDigits ? text : std::string();
  lacking |= notDigits;
  // Reported when the edit ends, as a refused number is; the cell keeps the text it began with.
  RefusedText_ = lacking && !notDigits ? text : std::string();
  FoldedText_ = replaced && !lacking ? text : std::string();
  // The codes other users moved to while it was typed go back with it.
  if (notDigits) SetEditedCode(Table_.Users(), int(node->Index), EditStartText_);
  if (!SetUserCell(Table_.Users()[node->Index], column, lacking ? EditStartText_ : bytes)) return;
  ChildChanged(this, false);
  Table_.MarkForRefresh();
}

// The group row at index 1 gives group 1 and child -1; the third row below it gives group 1 and
// child 2. A null node gives -1 for both.
void VKX6mgul2VT::RightsRow(VirtualStringTree& tree, VirtualNode* node, int& group, int& child)
{
  group = -1;
  child = -1;
  if (!node) return;
  if (tree.GetNodeLevel(node) == 0) {
    group = int(node->Index);
  } else {
    group = int(node->Parent->Index);
    child = int(node->Index);
  }
}

// Serves both OnInitNode and OnInitChildren. Child rows, and a tree with no focused user, get 0.
void VKX6mgul2VT::RightsInitChildren(VirtualNode* node, uint32_t& count)
{
  count = 0;
  const int user = FocusedUser();
  if (!node || user < 0 || !rightsTree_ || rightsTree_->GetNodeLevel(node) != 0) return;
  if (node->Index < TMostGlobalUser::GroupCount) count = uint32_t(Table_.Users()[size_t(user)].Rights[node->Index].size());
}

void VKX6mgul2VT::RightsAfterCellPaint(QPainter& painter, VirtualNode* node, int column, QRect rect)
{
  const int user = FocusedUser();
  if ((column != 1 && column != 2) || user < 0 || !rightsTree_) return;
  int group = 0, child = -1;
  RightsRow(*rightsTree_, node, group, child);
  const TRightsState st = GetRightsState(Table_.Users()[size_t(user)], group, child);
  if (st.Empty) return;
  // Column 1 tests bit value 1 and column 2 bit value 2. With Any = 3 and All = 1, column 1 is
  // drawn checked and column 2 mixed.
  const unsigned bit = 1u << (column - 1);
  QStyleOptionButton option;
  // Leaves a pixel above and below, up to a side of 14: a row 12 high gets 10, one 18 high gets
  // 14.
  const int side = std::min(rect.height() - 2, 14);
  option.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  option.state = QStyle::State_Enabled;
  if ((st.Any & bit) && !(st.All & bit)) option.state |= QStyle::State_NoChange;
  else if (st.Any & bit) option.state |= QStyle::State_On;
  else option.state |= QStyle::State_Off;
  rightsTree_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, rightsTree_);
}

// Clicks in the tree and on the boxes both end here. RightsTreeChange runs last because a clicked
// box has already stepped to a state of its own and must show the stored one again.
void VKX6mgul2VT::ChangeRight(int group, int child, int bit, bool on)
{
  const int user = FocusedUser();
  if (user < 0) return;
  SetRight(Table_.Users()[size_t(user)], group, child, bit, on);
  if (rightsTree_) rightsTree_->Invalidate();
  Table_.ChildChanged(this, false);
  RightsTreeChange();
}

// Clicks with Shift, Ctrl or Alt change no right. Column 1 or 2 gives bit 0 or 1, and the row
// under the pointer counts, not the focused one.
void VKX6mgul2VT::RightsMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point)
{
  const int user = FocusedUser();
  if (button != Qt::LeftButton || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ||
      !rightsTree_ || user < 0)
    return;
  const VirtualStringTree::HitInfo hit = rightsTree_->GetHitTestInfoAt(point);
  if (!hit.Node || (hit.Column != 1 && hit.Column != 2)) return;
  int group = 0, child = -1;
  RightsRow(*rightsTree_, hit.Node, group, child);
  const int bit = hit.Column - 1;
  ChangeRight(group, child, bit, RightsClickState(Table_.Users()[size_t(user)], group, child, bit));
}

void VKX6mgul2VT::RightsTreeChange()
{
  // While this is above zero RightsBoxClicked does nothing, so setting the boxes here cannot
  // change a right.
  ++reentry_;
  const int user = FocusedUser();
  VirtualStringTree* r = rightsTree_.data();
  VirtualNode* row = r ? r->FocusedNode() : nullptr;
  int bit = 0;
  for (QCheckBox* box : {readBox_.data(), changeBox_.data()}) {
    if (box) {
      const QSignalBlocker block(box);
      box->setTristate(true);
      TRightsState st;
      if (row && user >= 0) {
        int group = 0, child = -1;
        RightsRow(*r, row, group, child);
        st = GetRightsState(Table_.Users()[size_t(user)], group, child);
      }
      const unsigned mask = 1u << bit;
      // With no rights to show, a box is neither on nor off: it is partly checked and disabled.
      if (st.Empty) {
        box->setCheckState(Qt::PartiallyChecked);
        box->setEnabled(false);
      } else {
        box->setCheckState((st.Any & mask) && !(st.All & mask) ? Qt::PartiallyChecked
                           : (st.Any & mask)                  ? Qt::Checked
                                                              : Qt::Unchecked);
        box->setEnabled(true);
      }
    }
    ++bit;
  }
  --reentry_;
}

// Acts on the focused rights row of the focused user; without both there is nothing to change.
void VKX6mgul2VT::RightsBoxClicked(int bit, bool checked)
{
  if (reentry_ > 0 || !userTree_ || !rightsTree_ || FocusedUser() < 0 || !rightsTree_->FocusedNode()) return;
  int group = 0, child = -1;
  RightsRow(*rightsTree_, rightsTree_->FocusedNode(), group, child);
  ChangeRight(group, child, bit, checked);
}

// Rows are recounted first, so whoever is told next finds the tree matching the table. Subset_ is
// given this binding as the changed child, not the child passed in.
void VKX6mgul2VT::ChildChanged(VSetting* child, bool force)
{
  UpdateUserCount();
  VSetting::ChildChanged(child, force);
  if (Subset_) Subset_->ChildChanged(this, force);
}

// The table may have gained or lost users since the last count, so the rows are set right before
// the base class refreshes.
void VKX6mgul2VT::Refresh()
{
  UpdateUserCount();
  VSetting::Refresh();
}
