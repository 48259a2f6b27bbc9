/*
 * Builds the two-list user picker and passes its events on to a controller. The window holds the
 * widgets and the layout, while OK, closing and destruction are reported to the VKX6UserList2Form
 * in charge, if there is one. SetController hands the window from one controller to the next, and
 * SetStateCallback does the same for the listener that follows whether the window is in use.
 */
#include "lists/ui/TFormKX6UserList.h"

#include "lists/ui/VKX6UserList2Form.h"
#include "model/ModelServices.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

using formhelpers::Ui;

} // namespace

TFormKX6UserList::TFormKX6UserList(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormKX6UserList");
  setWindowTitle(Ui("Seznam uživatelů"));
  setMinimumSize(417, 241);
  SetBorderStyle(platform::BorderStyle::bsSizeable);

  const platform::FormBuilder ui = formhelpers::Builder(this);
  LabelMain = ui.Caption("LabelMain");
  LabelAvailable = ui.Label("LabelAvailable", "Definovaní uživatelé");
  LabelSelected = ui.Label("LabelSelected", "Vybraní");

  // The window shows all four columns, the names taking the room the others leave.
  VSTAvailable = ui.List("VSTAvailable", {{"Tel. číslo", 110}, {"Jméno", 110}, {"Kód", 60}, {"Prefix", 120}},
                         platform::lfMultiSelect | platform::lfEditable);
  // Column 1 is the name column, counted from 0.
  VSTAvailable->FitColumns(1);
  VSTSelected = ui.List("VSTSelected", {{"Jméno", 140}}, platform::lfMultiSelect);

  // Both editors start hidden and are handed to VSTEditor1.
  MFEdit1 = new TMFEdit(this);
  MFEdit1->setObjectName("MFEdit1");
  MFEdit1->hide();
  MFComboEdit1 = new TMFComboEdit(this);
  MFComboEdit1->setObjectName("MFComboEdit1");
  MFComboEdit1->hide();
  VSTEditor1 = new TVSTEditor(this);
  VSTEditor1->setObjectName("VSTEditor1");
  VSTEditor1->SetEditor(MFEdit1);
  VSTEditor1->SetComboEditor(MFComboEdit1);

  ui.Buttons({{BtnSelect, "BtnSelect", ">>"}, {BtnUnselect, "BtnUnselect", "<<"}, {BtnAdd, "BtnAdd", "Přidat"},
              {BtnEdit, "BtnEdit", "Upravit"}, {BBtnMoveGlobalUp, "BBtnMoveGlobalUp", "Nahoru"},
              {BBtnMoveGlobalDown, "BBtnMoveGlobalDown", "Dolů"}, {BtnOK, "BtnOK", "OK"},
              {BtnCancel, "BtnCancel", "Storno"}});
  BtnOK->setDefault(true);

  using platform::kStretch;
  // Derived windows rely on this grid: row 0 holds only LabelMain, across all three columns, and
  // can be rebuilt.
  auto* grid = new QGridLayout(this);
  grid->addWidget(LabelMain, 0, 0, 1, 3);
  grid->addWidget(LabelAvailable, 1, 0);
  grid->addWidget(LabelSelected, 1, 2);
  grid->addWidget(VSTAvailable, 2, 0);
  grid->addLayout(platform::Column({kStretch, BtnSelect, BtnUnselect, kStretch}), 2, 1);
  grid->addWidget(VSTSelected, 2, 2);
  grid->addLayout(platform::Row({BtnAdd, BtnEdit, BBtnMoveGlobalUp, BBtnMoveGlobalDown, kStretch}), 3, 0);
  grid->addLayout(platform::Row({kStretch, BtnOK, BtnCancel}), 4, 0, 1, 3);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(2, 2);
  resize(780, 360);

  // With a controller, OK leaves it to OkClick what happens to the window; without one the window
  // just closes.
  connect(BtnOK, &QPushButton::clicked, this, [this] {
    if (controller_) controller_->OkClick();
    else close();
  });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TFormKX6UserList::~TFormKX6UserList()
{
  // The controller is told first, then the state listener hears that the window is down.
  if (controller_) controller_->WindowGone();
  stateCallback_(false);
}

void TFormKX6UserList::SetInitialFocus() { VSTAvailable->setFocus(); }

void TFormKX6UserList::SetController(VKX6UserList2Form* controller)
{
  // Setting the same controller again must not close and reopen the picker.
  if (controller == controller_) return;
  VKX6UserList2Form* previous = controller_;
  // Cleared before the old controller closes, so during ShowPicker(false) the window already has
  // no controller. The new one is not stored here; VKX6UserList2Form is a friend and can reach the
  // field.
  controller_ = nullptr;
  if (previous) previous->ShowPicker(false);
  if (controller) controller->ShowPicker(true);
}

void TFormKX6UserList::SetStateCallback(platform::Event<void(bool)> callback)
{
  // The old callback is copied and replaced before it is called, so if it looks at the window
  // again it finds the new one in place.
  const platform::Event<void(bool)> previous = stateCallback_;
  stateCallback_ = callback;
  previous(false);
  stateCallback_(true);
}

void TFormKX6UserList::closeEvent(QCloseEvent* event)
{
  if (controller_) controller_->WindowClosing();
  event->accept();
}

void TFormKX6UserList::keyPressEvent(QKeyEvent* event)
{
  // Escape takes the same way as Cancel, through closeEvent, so the controller hears of it.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  platform::Form::keyPressEvent(event);
}

#include "moc_TFormKX6UserList.cpp"
