/*
 * Lets the user pick which users of a table belong to one list, in a dialog that many lists share.
 * Opening goes through the binding: SetFormAttached passes the list to Attach, which unhooks both
 * trees and hooks them to the new list's table, then OpenForm sets the close callback and shows
 * the window. Window and binding point at each other, and both pointers are cleared when the list
 * changes, the window closes or either side is destroyed. The move buttons and paste change the
 * list directly and end in UpdateCounts, which brings the trees and the enabled states back in
 * line.
 */
#include "lists/ui/TFormUserList.h"

#include "foundation/ui/ZelFormUtils.h"
#include "foundation/ZelUtils.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "lists/ui/ListViews.h"
#include "lists/ui/VGlobalUserList2VTV.h"
#include "model/ModelServices.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QPushButton>

#include <exception>
#include <stdexcept>

using platform::VirtualNode;

namespace {

using formhelpers::Guard;
using formhelpers::Ui;

// The user's text shown in a column: name, phone, code, prefix.
std::string MemberText(const VUserList& list, int user, int column)
{
  // Indexed by column, so column 1 reads guPhone. The range check below guards this lookup, and a
  // list without a table gives empty text.
  static constexpr int kinds[] = {guName, guPhone, guCode, guPrefix};
  if (!list.Table() || column < 0 || column > 3) return {};
  // A device text, shown in the interface's terms.
  return platform::DeviceToUi(list.Table()->UserText(user, kinds[column]));
}

} // namespace

// ---------------------------------------------------------------------------------------------

VUserList2VTV::VUserList2VTV(VUserList& list, TFormUserList* window) : VSetting(&list), List_(list), Window_(window)
{
}

// The dialog holds raw pointers to the list and to this binding, so it must drop them before they
// go. If it has moved on to another list, Shows is false and it is left alone.
VUserList2VTV::~VUserList2VTV()
{
  if (TFormUserList* f = Form_.data(); f && f->Shows(&List_)) f->Attach(nullptr, nullptr);
}

void VUserList2VTV::SetFormAttached(TFormUserList* form)
{
  if (!form) {
    if (TFormUserList* f = Form_.data(); f && f->Shows(&List_)) f->Attach(nullptr, nullptr);
    Form_ = nullptr;
    return;
  }
  // Form_ is set only after this call: when the dialog already shows this list, the detaching
  // clears this binding's own Form_.
  form->Attach(nullptr, nullptr);
  Form_ = form;
  form->Attach(&List_, this);
  ShowValue();
}

// Needs SetFormAttached first; without an attached dialog nothing happens. The callback hears true
// before the window is shown.
void VUserList2VTV::OpenForm(std::function<void(bool)> closeCallback)
{
  TFormUserList* f = Form_.data();
  if (!f) return;
  f->SetCloseCallback(std::move(closeCallback));
  f->setWindowTitle(platform::UiToQString(GetCaption()));
  CenterFormOverActiveWindow(f);
  f->show();
  f->raise();
  f->activateWindow();
}

void VUserList2VTV::OpenClick()
{
  auto* form = Window_.data();
  // A null window passed on to SetFormAttached would mean detach, not open.
  if (!form) return;
  SetFormAttached(form);
  OpenForm([](bool) {});
}

std::string VUserList2VTV::GetCaption() const { return List_.GetCaption(); }

// False tells the caller that the dialog is gone or shows another list, so nothing was refreshed.
bool VUserList2VTV::ShowValue()
{
  TFormUserList* f = Form_.data();
  if (!f || !f->Shows(&List_)) return false;
  f->UpdateCounts();
  return true;
}

// Changes go to the list at once, so there is nothing to compare: the argument is ignored, the
// error flag is cleared and the answer is whether a dialog is attached.
bool VUserList2VTV::ControlDiffers(bool)
{
  SetErrorFlag(false);
  return Form_ != nullptr;
}

bool VUserList2VTV::LanguageChanged()
{
  if (TFormUserList* f = Form_.data(); f && f->Shows(&List_)) f->setWindowTitle(platform::UiToQString(GetCaption()));
  return true;
}

// ---------------------------------------------------------------------------------------------

TFormUserList::TFormUserList(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormUserList");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetBorderStyle(platform::BorderStyle::bsSingle);
  const platform::FormBuilder ui = formhelpers::Builder(this);
  LabelGlobalUList = ui.Label("LabelGlobalUList", "Uživatelské účty:");
  LabelUList = ui.Label("LabelUList", "Vybrané účty:");
  // "VST_<i>" are the report's header cells, in another order
  VST = ui.List("VSTAccounts", {{"Jméno", 110}, {"Tel. číslo", 110}, {"Kód", 60}, {"Prefix", 70}},
                platform::lfMultiSelect | platform::lfEditable | platform::lfFlat);
  VST2 = ui.List("VST2", {{"Jméno", 110}, {"Tel. číslo", 110}},
                 platform::lfMultiSelect | platform::lfRowSelect | platform::lfFlat);
  ui.Buttons({{BtnAddAll, "BtnAddAll", ">>"}, {BtnAddSel, "BtnAddSel", "->"}, {BtnRemSel, "BtnRemSel", "<-"},
              {BtnRemAll, "BtnRemAll", "<<"}, {BtnAdd, "BtnAdd", "Přidat"}, {BtnRem, "BtnRem", "Odebrat"},
              {BtnEdit, "BtnEdit", "Upravit"}, {BtnCopy, "BtnCopy", "Kopírovat"}, {BtnPaste, "BtnPaste", "Vložit"},
              {BtnOk, "BtnOk", "OK"}});
  BtnEdit->setEnabled(false);
  BtnCopy->setEnabled(false);

  using platform::kStretch;
  auto* grid = new QGridLayout(this);
  grid->addWidget(LabelGlobalUList, 0, 0);
  grid->addWidget(LabelUList, 0, 2);
  grid->addWidget(VST, 1, 0);
  grid->addLayout(platform::Column({kStretch, BtnAddAll, BtnAddSel, BtnRemSel, BtnRemAll, kStretch}), 1, 1);
  grid->addWidget(VST2, 1, 2);
  grid->addLayout(platform::Row({BtnAdd, BtnRem, BtnEdit, BtnCopy, BtnPaste, kStretch, BtnOk}), 2, 0, 1, 3);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(2, 2);
  resize(700, 340);

  // Set once for the life of the dialog, unlike the handlers in Hook, which come and go with each
  // list.
  VST2->OnChange.Set(this, [this](VirtualNode*) {
    BtnCopy->setEnabled(VST2->SelectedCount() > 0);
    UpdateMoveButtons();
  });
  // The left tree's own change event belongs to its table binding.
  connect(VST->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateMoveButtons(); });
  UpdateMoveButtons();
  ui.OnClicks({{BtnAddAll, "TFormUserList.AddAll", [this] { AddAll(); }},
               {BtnAddSel, "TFormUserList.AddSelected", [this] { AddSelected(); }},
               {BtnRemSel, "TFormUserList.RemoveSelected", [this] { RemoveSelected(); }},
               {BtnRemAll, "TFormUserList.RemoveAll", [this] { RemoveAll(); }},
               {BtnCopy, "TFormUserList.Copy", [this] { CopyClick(); }},
               {BtnPaste, "TFormUserList.Paste", [this] { PasteClick(); }}});
  connect(BtnOk, &QPushButton::clicked, this, [this] { close(); });
}

TFormUserList::~TFormUserList()
{
  Guard("TFormUserList.Destroy", [this] {
    // Dropped first, because detaching a visible dialog releases the callback and would otherwise
    // call it during destruction.
    CloseCallback = nullptr;
    if (Binding_) Binding_->SetFormAttached(nullptr);
    // Needed when no binding was attached; after a detach it finds nothing left to release. The
    // trees are child widgets and still exist here.
    Unhook();
  });
}

bool TFormUserList::Shows(const VSetting* list) const { return list && list == List_; }

void TFormUserList::Open(VSetting* list, std::function<void(bool)> onOpen)
{
  auto* users = dynamic_cast<VUserList*>(list);
  if (!users) return;
  VUserList2VTV& binding = ViewOf<VUserList2VTV>(*users);
  // A binding made without a window learns it here, so that a later OpenClick has a dialog to
  // open.
  if (!binding.Window_) binding.Window_ = this;
  binding.SetFormAttached(this);
  binding.OpenForm(std::move(onOpen));
}

// Moves the dialog from one list to another, or to none when both arguments are null. The old
// handlers go before the pointers change, and the old binding hears of it only when the new
// pointers are in place, so a callback that asks Shows gets the new answer.
void TFormUserList::Attach(VUserList* list, VUserList2VTV* binding)
{
  if (list == List_ && binding == Binding_) return;
  VUserList2VTV* previous = Binding_;
  Unhook();
  List_ = list;
  Binding_ = binding;
  if (previous && previous != binding) {
    previous->Form_ = nullptr;
    // During closeEvent the callback has already been released and the close itself hides the
    // window, so both steps are skipped.
    if (isVisible() && !Closing) {
      hide();
      ReleaseCallback();
    }
  }
  if (list && binding) Hook();
}

void TFormUserList::Hook()
{
  VGlobalUserList* table = List_->Table();
  // A list without a table leaves the trees empty, as Unhook left them, and Users_ null, which
  // keeps the move buttons disabled.
  if (!table) return;
  // The left tree edits the table as the pages' user trees do.
  Users_ = std::make_unique<VGlobalUserList2VTV>(*table, table);
  Users_->AddAndDeleteThrough(List_);
  Users_->AttachControls(VST, BtnAdd, BtnRem, BtnEdit);
  // A double click takes the user into the list (the edit starts with Upravit, F2 or typing).
  VST->OnDblClick.Set(this, [this] {
    Guard("TFormUserList.DblClick", [this] {
      const auto hit = VST->GetHitTestInfoAt(VST->viewport()->mapFromGlobal(QCursor::pos()));
      if (hit.Node) Attached("TFormUserList.DblClick").AddMember(int(hit.Node->Index));
      UpdateCounts();
    });
  });
  // The right tree reads its names and phones from the same table, so an edit on the left must
  // repaint it.
  VST->OnEdited.Set(this, [this](VirtualNode*, int) { VST2->Invalidate(); });
  VST2->OnGetText.Set(this, [this](VirtualNode* node, int column, platform::TextType, std::string& text) {
    // The tree can ask for a row after the list has shrunk but before UpdateCounts has run; such a
    // row gets no text.
    if (!List_ || !node || node->Index >= List_->GetMembers().size()) return;
    text = MemberText(*List_, List_->GetMembers()[node->Index], column);
  });
  UpdateCounts();
}

void TFormUserList::Unhook()
{
  // List_ may still be the old list at this point. With Users_ gone, UpdateMoveButtons below
  // treats the dialog as unattached and disables the four move buttons.
  Users_.reset();
  VST->OnDblClick.ClearIfSetBy(this);
  VST->OnEdited.ClearIfSetBy(this);
  VST2->OnGetText.ClearIfSetBy(this);
  VST->SetRootNodeCount(0);
  VST2->ClearSelection();
  VST2->SetRootNodeCount(0);
  BtnCopy->setEnabled(false);
  UpdateMoveButtons();
}

void TFormUserList::UpdateCounts()
{
  if (Users_) Users_->ShowValue();
  VST2->SetRootNodeCount(List_ ? uint32_t(List_->GetMembers().size()) : 0);
  // The count alone does not show every change: three members replaced by three others leave it
  // the same, yet the rows must be repainted.
  VST2->Invalidate();
  BtnCopy->setEnabled(VST2->SelectedCount() > 0);
  UpdateMoveButtons();
}

void TFormUserList::UpdateMoveButtons()
{
  const bool attached = List_ && Users_;
  BtnAddAll->setEnabled(attached && VST->RootNodeCount() > 0);
  BtnAddSel->setEnabled(attached && VST->SelectedCount() > 0);
  BtnRemSel->setEnabled(attached && VST2->SelectedCount() > 0);
  BtnRemAll->setEnabled(attached && VST2->RootNodeCount() > 0);
}

void TFormUserList::SetCloseCallback(std::function<void(bool)> callback)
{
  // The new callback is stored before the old one runs, so the old one already finds its successor
  // in place.
  std::function<void(bool)> previous = std::exchange(CloseCallback, std::move(callback));
  if (previous) previous(false);
  if (CloseCallback) CloseCallback(true);
}

void TFormUserList::ReleaseCallback()
{
  std::function<void(bool)> previous = std::exchange(CloseCallback, nullptr);
  if (previous) previous(false);
}

// Throws when no list is attached, so the callers can use the reference without a check of their
// own.
VUserList& TFormUserList::Attached(const char* where) const
{
  if (!List_) throw std::logic_error(std::string(where) + ": Tenhle formulář neměl být vůbec vidět, model=nil.");
  return *List_;
}

void TFormUserList::AddMembers(bool all)
{
  VUserList& list = Attached("TFormUserList.AddMembers");
  // Rows are collected before the first change, so the walk over the nodes does not depend on what
  // AddMember sets off. A row's index on the left is the user's index in the table.
  std::vector<int> users;
  for (VirtualNode* n = VST->GetFirst(); n; n = VST->GetNext(n))
    if (all || VST->Selected(n)) users.push_back(int(n->Index));
  for (int u : users) list.AddMember(u);
  UpdateCounts();
}

void TFormUserList::AddAll() { AddMembers(true); }
void TFormUserList::AddSelected() { AddMembers(false); }

void TFormUserList::RemoveSelected()
{
  VUserList& list = Attached("TFormUserList.RemoveSelected");
  std::vector<int> gone;
  for (VirtualNode* n : VST2->GetSelected()) gone.push_back(int(n->Index));
  // Cleared before the rows shift, or the selection would stay on rows that now show other
  // members.
  VST2->ClearSelection();
  // Removes from the bottom up, relying on GetSelected giving rows from the top down. With rows 1
  // and 3 selected, 3 goes first and 1 keeps its index; the other way round, the old row 3 would
  // have become row 2.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) list.RemoveMember(*it);
  UpdateCounts();
}

void TFormUserList::RemoveAll()
{
  VUserList& list = Attached("TFormUserList.RemoveAll");
  VST2->ClearSelection();
  // The test lowers i before the body runs: three members are removed as 2, 1, 0, and an empty
  // list skips the body.
  for (int i = int(list.GetMembers().size()); i-- > 0;) list.RemoveMember(i);
  UpdateCounts();
}

void TFormUserList::CopyClick()
{
  VUserList& list = Attached("TFormUserList.CopyClick");
  std::string text;
  // Nothing is put between the pieces here, so a line break has to come from CopyLine itself.
  for (VirtualNode* n : VST2->GetSelected()) text += list.CopyLine(int(n->Index));
  QApplication::clipboard()->setText(platform::UiToQString(platform::DeviceToUi(text)));
}

void TFormUserList::PasteClick()
{
  VUserList& list = Attached("TFormUserList.PasteClick");
  // The table holds the device's texts: a pasted name is compared as the device holds it.
  std::u16string folded;
  bool lost = false;
  list.PasteLines(platform::UiToDevice(platform::QStringToUi(QApplication::clipboard()->text()), folded, lost));
  UpdateCounts();
}

void TFormUserList::closeEvent(QCloseEvent* event)
{
  // Tells Attach, reached through SetFormAttached below, that the window is already on its way
  // out.
  Closing = true;
  Guard("TFormUserList.Close", [this] {
    // Released while the list is still attached, so a callback that asks Shows still finds its
    // list.
    ReleaseCallback();
    if (Binding_) Binding_->SetFormAttached(nullptr);
  });
  Closing = false;
  event->accept();
}

void TFormUserList::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    // Goes through closeEvent like the OK button, so the changes made so far stay in the list.
    close();
    return;
  }
  platform::Form::keyPressEvent(event);
}

#include "moc_TFormUserList.cpp"
