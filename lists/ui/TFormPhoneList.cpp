/*
 * Edits a phone list in a window that stays on top, writing each change to the list at once.
 * VPL2TListView ties one VPhoneList to the window: AttachForm connects them and fills the rows,
 * OpenForm shows the window. The window keeps its own copy of the rows in Items_, which must stay
 * in step with the list by index; a row just added may exist only in the view until something is
 * typed. Selection drives the edit field through SelectionChanged, and typing flows back through
 * EditChanged.
 */
#include "lists/ui/TFormPhoneList.h"

#include "foundation/ui/ZelFormUtils.h"
#include "foundation/ZelUtils.h"
#include "lists/SelectionMoves.h"
#include "lists/ui/ListViews.h"
#include "model/ModelServices.h"
#include "model/VSVBA_TelNum.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <exception>

using platform::VirtualNode;

namespace {

using formhelpers::Guard;
using formhelpers::Ui;

// Characters typed into the list view that start a new entry.
bool StartsEntry(char16_t c)
{
  // The letters A to D count in both cases.
  return c == '+' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd');
}

} // namespace

// ---------------------------------------------------------------------------------------------

VPL2TListView::VPL2TListView(VPhoneList& list) : VPhoneListView(&list), List_(list) {}

VPL2TListView::~VPL2TListView()
{
  // Detaches only if the window still shows this list; another list may have taken it over since.
  if (TFormPhoneList* f = Form_.data(); f && f->Shows(&List_)) f->Attach(nullptr, nullptr);
}

void VPL2TListView::AttachForm(TFormPhoneList* form)
{
  // The old window lets go of the list before the new one takes it, even when both are the same
  // window.
  if (TFormPhoneList* f = Form_.data(); f && f->Shows(&List_)) f->Attach(nullptr, nullptr);
  Form_ = form;
  if (!form) return;
  form->Attach(&List_, this);
  // Must follow Attach, because Fill does nothing until the window shows this list.
  Fill();
}

void VPL2TListView::OpenForm(std::function<void(bool)> closeCallback)
{
  TFormPhoneList* f = Form_.data();
  if (!f) return;
  // The former listener hears false and the new one true before the window appears.
  f->SetCloseCallback(std::move(closeCallback));
  f->SetCaption();
  CenterFormOverActiveWindow(f);
  f->show();
  f->raise();
  f->activateWindow();
}

void VPL2TListView::Fill()
{
  TFormPhoneList* f = Form_.data();
  // Form_ stays set after the window closes or moves to another list, so this check keeps the rows
  // out of a window that no longer shows this one.
  if (!f || !f->Shows(&List_)) return;
  std::vector<PhoneLine> items;
  for (const std::string& e : List_.Entries()) items.push_back({VPhoneList::ItemText(e), {}, {}});
  f->SetItems(std::move(items));
}

// ---------------------------------------------------------------------------------------------

TFormPhoneList::TFormPhoneList(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormPhoneList");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setMinimumSize(356, 240);
  const platform::FormBuilder ui = formhelpers::Builder(this);
  ListView1 = ui.List("ListView1", {{"Telefonní číslo", 200}},
                      platform::lfMultiSelect | platform::lfRowSelect | platform::lfFlat | platform::lfBare);
  ListView1->FitColumns(0); // the numbers' one column, as wide as the list: no scroll bar under it
  LabelPhone = ui.Label("LabelPhone", "Tel. číslo");
  EditPhone = new QLineEdit(this);
  EditPhone->setObjectName("EditPhone");
  // The filter sees keys before the field does, which lets eventFilter refuse characters and take
  // over Enter.
  EditPhone->installEventFilter(this);
  ui.Buttons({{BtnAdd, "BtnAdd", "Přidat"}, {BtnRem, "BtnRem", "Odebrat"}, {BtnRemAll, "BtnRemAll", "Vymazat vše"},
              {BtnCopy, "BtnCopy", "Kopírovat"}, {BtnPaste, "BtnPaste", "Vložit"}, {BitBtn1, "BitBtn1", "OK"}});
  BtnCopy->setEnabled(false);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setArrowType(Qt::UpArrow);
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setArrowType(Qt::DownArrow);

  using platform::kStretch;
  auto* grid = new QGridLayout(this);
  grid->addWidget(ListView1, 0, 0);
  grid->addLayout(platform::Column({kStretch, SpeedButton1, SpeedButton2, kStretch}), 0, 1);
  grid->addLayout(platform::Column({LabelPhone, EditPhone, BtnAdd, BtnRem, BtnRemAll, BtnCopy, BtnPaste, kStretch,
                                    BitBtn1}),
                  0, 2);
  grid->setColumnStretch(0, 1);
  resize(380, 280);

  ListView1->OnGetText.Set(this, [this](VirtualNode* node, int, platform::TextType, std::string& text) {
    if (node && node->Index < Items_.size()) text = Items_[node->Index].Phone;
  });
  ListView1->OnChange.Set(this, [this](VirtualNode*) { Guard("TFormPhoneList.Change", [this] { SelectionChanged(); }); });
  ListView1->OnKeyDown.Set(this, [this](int& key, Qt::KeyboardModifiers mods) {
    Guard("TFormPhoneList.KeyDown", [&] {
      const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
      // The order of the tests matters: Insert with Ctrl copies and with Shift pastes, so both
      // must come before plain Insert, which adds.
      if (ctrl && key == Qt::Key_C) CopyClick();
      else if (ctrl && key == Qt::Key_V) PasteClick();
      else if (key == Qt::Key_Delete) RemoveClick();
      else if (key == Qt::Key_Insert && ctrl) CopyClick();
      else if (key == Qt::Key_Insert && shift) PasteClick();
      else if (key == Qt::Key_Insert) AddClick();
      else if (key == Qt::Key_Escape) close();
      else return;
      // Zero marks the key as handled; the return above leaves other keys to the view.
      key = 0;
    });
  });
  ListView1->OnKeyPress.Set(this, [this](char16_t& ch) {
    if (!StartsEntry(ch)) return;
    const char c = char(ch);
    // Taken from the view before the entry starts, so that it goes only to the edit field.
    // Inserting it there raises textChanged, and EditChanged stores it.
    ch = 0;
    Guard("TFormPhoneList.KeyPress", [this, c] {
      AddClick();
      if (PhoneEditAccepts(c)) EditPhone->insert(QString(QChar(c)));
    });
  });
  connect(EditPhone, &QLineEdit::textChanged, this, [this] { Guard("TFormPhoneList.EditPhone", [this] { EditChanged(); }); });
  ui.OnClicks({{BtnAdd, "TFormPhoneList.Add", [this] { AddClick(); }},
               {BtnRem, "TFormPhoneList.Remove", [this] { RemoveClick(); }},
               {BtnRemAll, "TFormPhoneList.RemoveAll", [this] { RemoveAllClick(); }},
               {BtnCopy, "TFormPhoneList.Copy", [this] { CopyClick(); }},
               {BtnPaste, "TFormPhoneList.Paste", [this] { PasteClick(); }},
               {SpeedButton1, "TFormPhoneList.Up", [this] { MoveUp(); }},
               {SpeedButton2, "TFormPhoneList.Down", [this] { MoveDown(); }}});
  connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
  // No row is selected yet, so there is nothing to edit.
  EnableEdit(false);
}

TFormPhoneList::~TFormPhoneList()
{
  // The window still hides after the items are gone: the view must not ask for them then.
  ListView1->OnChange.ClearIfSetBy(this);
  ListView1->OnGetText.ClearIfSetBy(this);
  // Both handlers are off by now, so dropping the rows cannot call back into this object.
  ListView1->SetRootNodeCount(0);
}

void TFormPhoneList::Open(VSetting* list, std::function<void(bool)> onOpen)
{
  auto* phones = dynamic_cast<VPhoneList*>(list);
  // A setting of another type changes nothing, and onOpen is not called.
  if (!phones) return;
  VPL2TListView& binding = ViewOf<VPL2TListView>(*phones);
  // The order counts: OpenForm shows the window stored by AttachForm and takes the caption from
  // the list attached there.
  binding.AttachForm(this);
  binding.OpenForm(std::move(onOpen));
}

void TFormPhoneList::Attach(VPhoneList* list, VPL2TListView* binding)
{
  // Nothing attached and nothing to attach, as when the window is closed twice.
  if (!List_ && !list && !binding) return;
  EditPos = -1;
  // The list is dropped before the edit field is cleared, so clearing cannot write an empty number
  // into it.
  List_ = nullptr;
  Binding_ = nullptr;
  ShowInEdit({});
  EnableEdit(false);
  List_ = list;
  Binding_ = binding;
  // With a new list the old rows stay until Fill replaces them.
  if (!list) SetItems({});
}

void TFormPhoneList::SetCloseCallback(std::function<void(bool)> callback)
{
  // Exchanged before either call, so a callback that sets another one meets the new state. Passing
  // null only tells the previous listener false, which is how closing is reported.
  std::function<void(bool)> previous = std::exchange(CloseCallback, std::move(callback));
  if (previous) previous(false);
  if (CloseCallback) CloseCallback(true);
}

void TFormPhoneList::SetCaption()
{
  if (List_) setWindowTitle(platform::UiToQString(List_->GetCaption()));
}

void TFormPhoneList::SetItems(std::vector<PhoneLine> items)
{
  Items_ = std::move(items);
  ListView1->ClearSelection();
  // Going through zero drops the old nodes, so none carries its state over to a row of the new
  // list.
  ListView1->SetRootNodeCount(0);
  SetRowCount();
}

void TFormPhoneList::SetRowCount()
{
  ListView1->SetRootNodeCount(uint32_t(Items_.size()));
  ListView1->ReinitChildren(nullptr, false);
  ListView1->Invalidate();
  BtnRemAll->setEnabled(!Items_.empty());
  BtnRem->setEnabled(ListView1->SelectedCount() > 0);
}

void TFormPhoneList::Select(int row, bool selected)
{
  // A row without a node is ignored.
  if (VirtualNode* n = ListView1->Child(nullptr, uint32_t(row))) ListView1->SetSelected(n, selected);
}

std::vector<bool> TFormPhoneList::SelectedRows() const
{
  // One flag per item, in row order. RemoveRows, Move and CopyClick depend on that order, whatever
  // order the view lists its selection in.
  std::vector<bool> selected(Items_.size());
  for (VirtualNode* n : ListView1->GetSelected())
    if (n->Index < selected.size()) selected[n->Index] = true;
  return selected;
}

void TFormPhoneList::NewEntry()
{
  // The first empty row is reused, otherwise one is appended: with "123" and "" the position is 1,
  // with "123" and "456" it is 2. This keeps repeated Add clicks from piling up blank rows. The
  // list itself is not touched here; the entry reaches it when EditChanged stores the text.
  int pos = int(Items_.size());
  for (size_t i = 0; i < Items_.size(); ++i)
    if (Items_[i].Phone.empty()) {
      pos = int(i);
      break;
    }
  if (pos == int(Items_.size())) {
    Items_.push_back({});
    SetRowCount();
  }
  EditPos = pos;
  VirtualNode* n = ListView1->Child(nullptr, uint32_t(pos));
  ListView1->SetFocusedNode(n);
  // Leaves the new row as the only selected one, the state in which SelectionChanged allows
  // editing.
  ListView1->ClearSelection();
  ListView1->SetSelected(n, true);
}

void TFormPhoneList::ShowInEdit(const std::string& text)
{
  // setText emits textChanged at once. While Showing is above zero EditChanged ignores it, so
  // displaying a number never counts as typing. A counter, unlike a flag, also survives nested
  // calls.
  ++Showing;
  EditPhone->setText(platform::UiToQString(text));
  --Showing;
}

void TFormPhoneList::EnableEdit(bool enabled)
{
  EditPhone->setEnabled(enabled);
  QPalette p = EditPhone->palette();
  // The colour comes from the application's palette, since the field's own may already hold the
  // disabled colour.
  p.setColor(QPalette::Base, QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button));
  EditPhone->setPalette(p);
}

void TFormPhoneList::SelectionChanged()
{
  const std::vector<VirtualNode*> selected = ListView1->GetSelected();
  // Only a single selected row can be edited; none or several lock the field and reset EditPos to
  // -1.
  if (selected.size() == 1 && selected[0]->Index < Items_.size()) {
    EditPos = int(selected[0]->Index);
    EnableEdit(true);
    ShowInEdit(Items_[size_t(EditPos)].Phone);
  } else {
    EnableEdit(false);
    EditPos = -1;
    ShowInEdit({});
  }
  BtnCopy->setEnabled(!selected.empty());
  // Nothing chosen, nothing to remove; an empty list, nothing to clear.
  BtnRem->setEnabled(!selected.empty());
  BtnRemAll->setEnabled(!Items_.empty());
}

void TFormPhoneList::EditChanged()
{
  // Only the user's typing may pass: text set by ShowInEdit, a locked field and a window without a
  // list all stop here.
  if (Showing || !EditPhone->isEnabled() || !List_) return;
  if (EditPos < 0) NewEntry();
  const std::string text = platform::QStringToUi(EditPhone->text());
  Items_[size_t(EditPos)].Phone = text;
  // Only the edited row needs repainting.
  ListView1->InvalidateNode(ListView1->Child(nullptr, uint32_t(EditPos)));
  // Stored at every keystroke, so closing the window has nothing left to save.
  List_->SetItem(EditPos, text);
  if (ListView1->SelectedCount() == 0) Select(EditPos, true);
}

void TFormPhoneList::AddClick()
{
  NewEntry();
  // Enabled first, because a disabled field cannot take the focus.
  EnableEdit(true);
  EditPhone->setFocus();
}

void TFormPhoneList::RemoveRows(bool all)
{
  const std::vector<bool> selected = SelectedRows();
  // Runs from the end so that the indexes still to come stay valid: to remove rows 0 and 2, row 2
  // goes first; the other way round it would have slid to 1. An empty list skips the loop.
  for (size_t i = Items_.size(); i-- > 0;) {
    if (!all && !selected[i]) continue;
    Select(int(i), false);
    // The list and Items_ lose the same index in the same step, which keeps them aligned.
    if (List_) List_->DeleteItem(int(i));
    Items_.erase(Items_.begin() + long(i));
  }
  ListView1->ClearSelection();
  SetRowCount();
  // Called directly, so the edit field and the buttons fit the emptied selection even if the view
  // reported no change.
  SelectionChanged();
}

void TFormPhoneList::RemoveClick() { RemoveRows(false); }
void TFormPhoneList::RemoveAllClick() { RemoveRows(true); }
void TFormPhoneList::MoveUp() { Move(true); }
void TFormPhoneList::MoveDown() { Move(false); }

void TFormPhoneList::Move(bool up)
{
  std::vector<bool> selected = SelectedRows();
  const int focused = ListView1->FocusedNode() ? int(ListView1->FocusedNode()->Index) : -1;
  // order[k] is the old index of the row that now stands at k. An order of {1, 0, 2} turns a, b, c
  // into b, a, c. Below, selected[k] is read as the flag of the new row k.
  const std::vector<int> order = up ? MoveSelectedUp(selected) : MoveSelectedDown(selected);
  std::vector<PhoneLine> moved(Items_.size());
  for (size_t k = 0; k < order.size(); ++k) moved[k] = Items_[size_t(order[k])];
  Items_ = std::move(moved);
  // Switched off while the selection is rebuilt, or SelectionChanged would run on half-finished
  // states. It is set again below and then called once.
  ListView1->OnChange.ClearIfSetBy(this);
  ListView1->ClearSelection();
  for (size_t k = 0; k < order.size(); ++k) {
    // Only rows that changed place are written: with {1, 0, 2} rows 0 and 1, not 2.
    if (order[k] != int(k) && List_) List_->SetItem(int(k), Items_[k].Phone);
    if (selected[k]) Select(int(k), true);
    // The focus follows its entry to the new row; without a focused row the -1 matches none.
    if (order[k] == focused) ListView1->SetFocusedNode(ListView1->Child(nullptr, uint32_t(k)));
  }
  ListView1->OnChange.Set(this, [this](VirtualNode*) { Guard("TFormPhoneList.Change", [this] { SelectionChanged(); }); });
  ListView1->Invalidate();
  SelectionChanged();
}

void TFormPhoneList::CopyClick()
{
  std::vector<PhoneLine> lines;
  const std::vector<bool> selected = SelectedRows();
  // Lines are collected in row order, not in the order they were selected.
  for (size_t i = 0; i < Items_.size(); ++i)
    if (selected[i]) lines.push_back(Items_[i]);
  QApplication::clipboard()->setText(platform::UiToQString(FormatPhoneLines(lines)));
}

void TFormPhoneList::PasteClick()
{
  // Each pasted row is selected below, so in the end the selection is just what was pasted.
  ListView1->ClearSelection();
  if (!List_) return;
  // An entry started with Přidat but not typed yet is the view's alone: pasted entries go after
  // the list's own, so the view drops it first.
  const size_t count = List_->Entries().size();
  // With two entries in the list and three rows in the view, the third row is cut.
  if (Items_.size() > count) {
    Items_.resize(count);
    SetRowCount();
  }
  for (const PhoneLine& line : SplitPhoneLines(platform::QStringToUi(QApplication::clipboard()->text()))) {
    // The index just past the last entry, so SetItem appends. It is read again for each line
    // because the list may have grown.
    const int at = int(List_->Entries().size());
    if (List_->SetItem(at, line.Phone)) {
      Items_.push_back(line);
      SetRowCount();
      Select(int(Items_.size()) - 1, true);
    } else if (int(List_->Entries().size()) > at) {
      List_->DeleteItem(at);
      // A number given but refused cannot be coded (nothing of it was stored): the user is told.
      if (!line.Phone.empty()) ReportRefusedPhoneNumber(line.Phone);
    }
  }
}

void TFormPhoneList::closeEvent(QCloseEvent* event)
{
  Guard("TFormPhoneList.Close", [this] {
    // The listener hears false while the list is still attached; only then does the window let go
    // of it.
    SetCloseCallback(nullptr);
    Attach(nullptr, nullptr);
  });
  event->accept();
}

void TFormPhoneList::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  platform::Form::keyPressEvent(event);
}

bool TFormPhoneList::eventFilter(QObject* watched, QEvent* event)
{
  // Applies to the edit field alone; the list view has its own key handlers.
  if (watched == EditPhone && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Guard("TFormPhoneList.Enter", [this] {
        // Enter finishes the current number, already stored while typing, and starts the next.
        // ShowInEdit clears the field without writing to the list.
        NewEntry();
        EnableEdit(true);
        ShowInEdit({});
        EditPhone->setFocus();
      });
      // Swallowed here, so Enter does not travel on through the field.
      return true;
    }
    const QString text = key->text();
    // Keys without text, such as arrows, and Ctrl combinations pass through unchecked.
    if (!text.isEmpty() && !(key->modifiers() & Qt::ControlModifier)) {
      const std::string typed = platform::QStringToUi(text);
      // One refused character drops the whole key press.
      for (char c : typed)
        if (!PhoneEditAccepts(c)) return true;
    }
  }
  return platform::Form::eventFilter(watched, event);
}

#include "moc_TFormPhoneList.cpp"
