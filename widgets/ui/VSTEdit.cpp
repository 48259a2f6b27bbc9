/*
 * Edits tree cells in place with controls that belong elsewhere and are borrowed for one edit.
 * Starting an edit creates a link, registers it and fills the control with text. PrepareEdit then
 * moves the control into the tree and hooks its events, BeginEdit shows and focuses it, and
 * EndEdit or CancelEdit puts the old handlers back. Releasing the link returns the control to the
 * parent noted when it was assigned. A handler may end the very edit it serves, so running
 * handlers are counted in busy_ and deletion waits for them.
 */
#include "widgets/ui/VSTEdit.h"

#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "widgets/CellEditorRules.h"
#include "widgets/ui/MFButtonEdit.h"
#include "widgets/ui/MFDateTimeEdit.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/MFNumEdit.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <vector>

using platform::VirtualNode;
using platform::VirtualStringTree;

namespace {

void ShowMisuse(const char* text)
{
  platform::MessageBox(text, platform::QStringToUi(QCoreApplication::applicationName()), platform::MB_OK);
}

// Collects the indices from the top level down to the node. The loop stops at the node without a
// parent, so the root adds nothing: a node with index 2 under a top-level node with index 0 gives
// {0, 2}.
std::vector<uint32_t> PathOf(const VirtualNode* node)
{
  std::vector<uint32_t> path;
  for (; node && node->Parent; node = node->Parent) path.push_back(node->Index);
  std::reverse(path.begin(), path.end());
  return path;
}

// Follows a path from PathOf back down, starting with nullptr for the top level. An index that
// finds no child ends the walk with nullptr, and an empty path gives nullptr too.
VirtualNode* NodeAt(VirtualStringTree& tree, const std::vector<uint32_t>& path)
{
  VirtualNode* n = nullptr;
  for (uint32_t index : path)
    if (!(n = tree.Child(n, index))) return nullptr;
  return n;
}

// The selection of a line edit, kept across a move or a focus change.
struct LineSelection {
  explicit LineSelection(QLineEdit* e)
      : edit(e), start(e ? e->selectionStart() : -1), length(e ? int(e->selectedText().size()) : 0),
        cursor(e ? e->cursorPosition() : 0)
  {
  }
  void Restore() const
  {
    if (!edit) return;
    if (start >= 0 && length > 0) {
      // The caret stays at the end the selection was made from.
      if (cursor == start) edit->setSelection(start + length, -length);
      else edit->setSelection(start, length);
    } else {
      edit->deselect();
      edit->setCursorPosition(cursor);
    }
  }
  QLineEdit* edit;
  int start, length, cursor;
};

} // namespace

// TVSTEditor

TVSTEditor::TVSTEditor(QObject* owner) : QObject(owner) {}

TVSTEditor::~TVSTEditor() = default;

// Maps a kind to its index in editors_ and homes_. The kinds have a gap, so kDateTime, which is 6,
// takes slot 4, and an unknown kind such as 5 gives -1.
int TVSTEditor::Slot(int kind)
{
  switch (kind) {
  case kText: return 0;
  case kButton: return 1;
  case kCombo: return 2;
  case kNum: return 3;
  case kDateTime: return 4;
  default: return -1;
  }
}

void TVSTEditor::Assign(int kind, QWidget* editor)
{
  const int slot = Slot(kind);
  // Assigning the same control again must not touch its home: during an edit its parent is the
  // tree's, and that would be recorded as the place to return to.
  if (editors_[size_t(slot)].data() == editor) return;
  editors_[size_t(slot)] = editor;
  homes_[size_t(slot)] = editor ? editor->parentWidget() : nullptr;
}

QWidget* TVSTEditor::EditorOfKind(int kind) const
{
  const int slot = Slot(kind);
  return slot < 0 ? nullptr : editors_[size_t(slot)].data();
}

TMFCustomEdit* TVSTEditor::Editor() const { return qobject_cast<TMFCustomEdit*>(EditorOfKind(kText)); }
void TVSTEditor::SetEditor(TMFCustomEdit* editor) { Assign(kText, editor); }
TMFCustomComboEdit* TVSTEditor::ComboEditor() const { return qobject_cast<TMFCustomComboEdit*>(EditorOfKind(kCombo)); }
void TVSTEditor::SetComboEditor(TMFCustomComboEdit* editor) { Assign(kCombo, editor); }

std::shared_ptr<platform::IVTEditLink> TVSTEditor::NewLink(int kind)
{
  auto* link = new TVSTEditorLink(this, kind);
  SetLink(link);
  // The tree's release goes through Release, which frees the link once none of its handlers runs.
  return std::shared_ptr<platform::IVTEditLink>(link, [](TVSTEditorLink* l) { l->Release(); });
}

void TVSTEditor::StartTextEdit(std::shared_ptr<platform::IVTEditLink>& link, const std::string& text, bool textDiffers)
{
  link = NewLink(kText);
  TMFCustomEdit* edit = Editor();
  if (!edit) return;
  edit->SetText(text);
  // The text was set before PrepareEdit hooks OnChange, so the link has not seen a change. It is
  // marked as changed by hand, or EndEdit would skip writing the converted text back.
  if (textDiffers) {
    edit->deselect();
    edit->setCursorPosition(int(edit->text().size()));
    static_cast<TVSTEditorLink*>(link.get())->SetChanged(true);
  } else if (edit->AutoSelect) {
    edit->selectAll();
  }
}

void TVSTEditor::StartComboEdit(std::shared_ptr<platform::IVTEditLink>& link, const std::string& text)
{
  link = NewLink(kCombo);
  if (TMFCustomComboEdit* combo = ComboEditor()) combo->SetText(text);
}

void TVSTEditor::SetLink(TVSTEditorLink* link)
{
  if (link) {
    if (link_) return ShowMisuse("TVSTEditor: Failure in SetLink (must be nil)!");
    link_ = link;
    return;
  }
  if (!link_) return ShowMisuse("TVSTEditor: Failure in SetLink (must not be nil)!");
  // The control and its kind are read from the link, so this has to happen before link_ is
  // cleared. A control that is already at home is left alone.
  if (QWidget* control = link_->Control()) {
    const int slot = Slot(link_->Kind());
    if (slot >= 0 && control->parentWidget() != homes_[size_t(slot)].data()) {
      control->setParent(homes_[size_t(slot)].data());
      control->hide();
    }
  }
  link_ = nullptr;
}

// TVSTEditorLink

// Marks a handler of the link as running; the last one to return frees a released link.
class TVSTEditorLink::Busy {
public:
  explicit Busy(TVSTEditorLink* link) : link_(link) { ++link_->busy_; }
  ~Busy()
  {
    // Handlers can nest, for instance when a key handler ends the edit and EndEdit runs inside it.
    // The count then goes from 2 to 1 without deleting, and the outer handler frees the link.
    if (--link_->busy_ == 0 && link_->released_) delete link_;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

private:
  TVSTEditorLink* link_;
};

TVSTEditorLink::TVSTEditorLink(TVSTEditor* editor, int kind) : editor_(editor), kind_(kind) {}

TVSTEditorLink::~TVSTEditorLink() { RestoreWindowProc(); }

// Takes the link off its control before the owner sends that control home. The delete comes last,
// because no member may be used after it; with a handler still running, Busy does it instead.
void TVSTEditorLink::Release()
{
  if (released_) return;
  released_ = true;
  RestoreWindowProc();
  if (hooked_) ReleaseEditor();
  if (editor_) editor_->SetLink(nullptr);
  if (busy_ == 0) delete this;
}

bool TVSTEditorLink::Minimalistic() const { return editor_ && editor_->Options().Minimalistic; }

TMFEditorEvents* TVSTEditorLink::Events() const { return dynamic_cast<TMFEditorEvents*>(control_.data()); }

bool TVSTEditorLink::BeginEdit()
{
  Busy busy(this);
  if (stopped_ || !control_) return false;
  control_->show();
  if (auto* edit = qobject_cast<TMFCustomEdit*>(control_.data())) {
    // Taking the focus can change the selection of a line edit, so the one chosen when the edit
    // was started is put back.
    const LineSelection selection(edit);
    edit->setFocus();
    selection.Restore();
  } else if (auto* combo = qobject_cast<TMFCustomComboEdit*>(control_.data())) {
    combo->setFocus();
    combo->showPopup();
  } else {
    control_->setFocus();
  }
  // Installed after the focus has been set, so the filter does not see focus events caused by
  // showing the control.
  control_->installEventFilter(this);
  filterInstalled_ = true;
  return true;
}

bool TVSTEditorLink::CancelEdit()
{
  Busy busy(this);
  if (stopped_) return false;
  // Set before anything else is called, so a nested CancelEdit or EndEdit returns false instead of
  // finishing the edit twice.
  stopped_ = true;
  RestoreWindowProc();
  ReleaseEditor();
  if (tree_) {
    tree_->CancelEditNode();
    tree_->Invalidate();
  }
  return true;
}

bool TVSTEditorLink::EndEdit()
{
  Busy busy(this);
  // The refusal is used up here and leaves stopped_ unset, so the edit goes on and a later call
  // can end it.
  if (editor_ && editor_->IgnoreNextEndEdit) {
    editor_->IgnoreNextEndEdit = false;
    return false;
  }
  if (stopped_) return false;
  stopped_ = true;
  // The filter goes before the control is hidden. Hiding a focused control sends a focus-out,
  // which would ask the tree to end the edit again.
  RestoreWindowProc();
  // A minimalistic link has no change hook and cannot tell whether the text was edited, so it
  // writes regardless. Otherwise an unchanged text is not written.
  if ((Minimalistic() || changed_) && tree_ && control_) tree_->SetText(node_, column_, EditorText());
  changed_ = false;
  ReleaseEditor();
  if (tree_) {
    tree_->EndEditNode();
    tree_->Invalidate();
  }
  return true;
}

bool TVSTEditorLink::PrepareEdit(VirtualStringTree* tree, VirtualNode* node, int column)
{
  Busy busy(this);
  if (stopped_) return false;
  tree_ = tree;
  node_ = node;
  column_ = column;
  control_ = editor_ ? editor_->EditorOfKind(kind_) : nullptr;
  if (!control_ || !tree) return false;
  control_->hide();
  {
    // Moving the control to another parent can disturb its selection, so it is carried across the
    // move.
    const LineSelection selection(qobject_cast<QLineEdit*>(control_.data()));
    control_->setParent(tree->EditorParent());
    selection.Restore();
  }
  if (TMFEditorEvents* events = Events(); events && !Minimalistic()) {
    // The owner's handlers are kept before the link's own replace them; EditorChanged passes
    // changes on to the saved one, and ReleaseEditor restores both.
    savedChange_ = events->OnChange;
    savedKeyDown_ = events->OnKeyDown;
    events->OnChange.Set(this, [this](QObject* sender) { EditorChanged(sender); });
    events->OnKeyDown.Set(this, [this](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
      EditorKeyDown(sender, key, shift);
    });
    hooked_ = true;
  }
  // A column outside the tree's range, such as -1, leaves alignment and direction as they are, as
  // do the button and date kinds.
  if ((kind_ == TVSTEditor::kText || kind_ == TVSTEditor::kCombo || kind_ == TVSTEditor::kNum) && column >= 0 &&
      column < tree->ColumnCount()) {
    const TAlignment alignment = FromQtAlignment(tree->ColumnAlignment(column));
    if (auto* edit = qobject_cast<TMFCustomEdit*>(control_.data())) edit->SetAlignment(alignment);
    else if (auto* combo = qobject_cast<TMFCustomComboEdit*>(control_.data())) combo->SetAlignment(alignment);
    control_->setLayoutDirection(tree->ColumnBiDiMode(column));
  }
  return true;
}

QRect TVSTEditorLink::GetBounds() { return control_ ? control_->geometry() : QRect(); }

void TVSTEditorLink::ProcessMessage(QEvent* event)
{
  Busy busy(this);
  if (control_) QCoreApplication::sendEvent(control_.data(), event);
}

void TVSTEditorLink::SetBounds(QRect rect)
{
  if (!control_ || !tree_) return;
  const bool combo = qobject_cast<QComboBox*>(control_.data()) != nullptr;
  const int minWidth = editor_ ? editor_->Options().MinComboWidth : 0;
  control_->setGeometry(CellEditorBounds(rect, combo, minWidth, tree_->ClientWidth()));
}

bool TVSTEditorLink::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != control_.data() || event->type() != QEvent::FocusOut) return false;
  Busy busy(this);
  const TMFEditorEvents* events = Events();
  // Focus going to the editor's own list or popup is no leaving.
  if (!(events && events->DropDownOpen()) && tree_) tree_->EndEditNode();
  // The focus-out stops here and does not reach the control's own handler, even when an open list
  // keeps the edit going.
  return true;
}

void TVSTEditorLink::EditorChanged(QObject* sender)
{
  Busy busy(this);
  changed_ = true;
  // Called through a copy, because the handler may end the edit, and ReleaseEditor would then
  // clear savedChange_ while it is running.
  const auto handler = savedChange_;
  handler(sender);
}

// Turns a key into an action on the tree. A key that is acted on is set to 0 through the
// reference; with None it stays unchanged for the editor.
void TVSTEditorLink::EditorKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift)
{
  Busy busy(this);
  VirtualStringTree* tree = tree_.data();
  if (!tree) return;
  bool enterEndsEdit = false;
  if (kind_ == TVSTEditor::kText || kind_ == TVSTEditor::kButton || kind_ == TVSTEditor::kNum)
    if (auto* edit = qobject_cast<TMFCustomEdit*>(control_.data())) enterEndsEdit = edit->EnterEndsEdit;
  const TMFEditorEvents* events = Events();
  const CellEditorKeyAction action = CellEditorKey(key, shift, events && events->DropDownOpen(), enterEndsEdit);
  switch (action) {
  case CellEditorKeyAction::None: return;
  case CellEditorKeyAction::Cancel:
    key = 0;
    tree->CancelEditNode();
    return;
  case CellEditorKeyAction::EndAndPrevious:
  case CellEditorKeyAction::EndAndNext: {
    key = 0;
    // Taken before the edit ends, because writing the text may make the owner rebuild the nodes
    // and leave node_ dangling. The position can still be looked up afterwards.
    const std::vector<uint32_t> path = PathOf(node_);
    // A refused end keeps the edit where it is.
    if (!tree->EndEditNode()) return;
    VirtualNode* node = NodeAt(*tree, path);
    VirtualNode* next = !node                                           ? nullptr
                        : action == CellEditorKeyAction::EndAndPrevious ? tree->GetPreviousVisible(node)
                                                                        : tree->GetNextVisible(node);
    // With no visible neighbour in that direction, or the old position gone, the edit has ended
    // but selection and focus are not moved.
    if (!next) return;
    tree->ClearSelection();
    tree->SetFocusedNode(next);
    tree->SetSelected(next, true);
    return;
  }
  }
}

// Can run twice in one edit, from EndEdit and again from Release. Once hooked_ is false the events
// are left alone, so the cleared copies cannot overwrite the owner's handlers.
void TVSTEditorLink::ReleaseEditor()
{
  if (TMFEditorEvents* events = Events(); events && hooked_) {
    events->OnChange = savedChange_;
    // Left pointing at a freed link, the next key would call into nothing.
    events->OnKeyDown = savedKeyDown_;
  }
  hooked_ = false;
  savedChange_.Clear();
  savedKeyDown_.Clear();
  if (control_) control_->hide();
}

void TVSTEditorLink::RestoreWindowProc()
{
  if (!filterInstalled_) return;
  filterInstalled_ = false;
  if (control_) control_->removeEventFilter(this);
}

// Reads the text by kind. A control that is gone or of another type gives an empty string.
std::string TVSTEditorLink::EditorText() const
{
  switch (kind_) {
  case TVSTEditor::kCombo:
    if (auto* combo = qobject_cast<TMFCustomComboEdit*>(control_.data())) return combo->Text();
    return {};
  case TVSTEditor::kDateTime:
    if (auto* date = qobject_cast<TMFDateTimeEdit*>(control_.data())) return date->Text();
    return {};
  default:
    // Every character typed: the tree's owner decides what its cell can hold.
    if (auto* edit = qobject_cast<TMFCustomEdit*>(control_.data())) return platform::QStringToUi(edit->text());
    return {};
  }
}

#include "moc_VSTEdit.cpp"
