/*
 * Shows one action list for editing and leaves the work on it to a controller. Bind ties the
 * window to a list and its controller and tells the controllers through SetOpen, while SetNotify
 * lets the opener follow whether its list is shown. OK and the window's own close both end in
 * FormClose, which asks the controller to accept, informs the opener and unbinds. Cancel and
 * Escape go to the controller instead, when there is one.
 */
#include "lists/ui/TFormActionList.h"

#include "foundation/ZelUtils.h"
#include "lists/ui/VActionControls.h"
#include "lists/ui/VActionList2Form.h"
#include "model/ModelServices.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/VirtualTree.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <exception>

namespace {

using formhelpers::Guard;
using formhelpers::Ui;


} // namespace


TFormActionList::TFormActionList(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormActionList");
  setWindowTitle(Ui("Seznam akcí"));
  const platform::FormBuilder ui = formhelpers::Builder(this);
  LabelMain = ui.Caption("LabelMain");
  CheckEnabled = new QCheckBox(Ui("Provádět tento seznam"), this);
  CheckEnabled->setObjectName("CheckEnabled");
  VSTActions = ui.List("VSTActions", {{"Akce", 400}}, platform::lfMultiSelect | platform::lfRowSelect |
                                                          platform::lfFlat | platform::lfBare);
  ui.Buttons({{BtnAdd, "BtnAdd", "Přidat..."}, {BtnRem, "BtnRem", "Smazat"}, {BBtnDetails, "BBtnDetails", "Upravit"},
              {BBtnMoveUp, "BBtnMoveUp", "Nahoru"}, {BBtnMoveDown, "BBtnMoveDown", "Dolů"}, {BtnOk, "BtnOk", "OK"},
              {BtnCancel, "BtnCancel", "Storno"}});
  BBtnDetails->setEnabled(false);
  BBtnMoveUp->setToolTip(Ui("Posunout vybranou akci v seznamu nahoru"));
  BBtnMoveDown->setToolTip(Ui("Posunout vybranou akci v seznamu dolů"));
  BtnOk->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(LabelMain, 0, 0, 1, 2);
  grid->addWidget(CheckEnabled, 1, 0, 1, 2);
  grid->addWidget(VSTActions, 2, 0);
  grid->addLayout(platform::Column({BtnAdd, BtnRem, BBtnDetails, platform::BoxItem::Gap(12), BBtnMoveUp, BBtnMoveDown,
                                    platform::kStretch}),
                  2, 1);
  grid->addLayout(platform::Row({platform::kStretch, BtnOk, BtnCancel}), 3, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  resize(560, 300);

  ui.OnClicks({{BtnOk, "TFormActionList.BtnOkClick", [this] { BtnOkClick(); }},
               {BtnCancel, "TFormActionList.BtnCancelClick", [this] { BtnCancelClick(); }}});
}

TFormActionList::~TFormActionList()
{
  // A controller still attached learns here that its window is closed.
  Bind(nullptr, nullptr);
}

void TFormActionList::Bind(VActionList* list, VActionList2Form* controller)
{
  if (list == List_ && controller == Controller_) return;
  VActionList2Form* previous = Controller_;
  List_ = list;
  Controller_ = controller;
  // The fields already hold the new pair when the controllers are called. If only the list
  // changes, the same controller gets SetOpen(true) again with no false before it.
  if (previous && previous != controller) previous->SetOpen(false);
  if (controller) controller->SetOpen(true);
}

void TFormActionList::SetNotify(platform::Event<void(bool)> notify)
{
  // The new callback is stored before the old one hears false, so the order is false to the old
  // opener, then true to the new one.
  const platform::Event<void(bool)> previous = Notify;
  Notify = notify;
  previous(false);
  Notify(true);
}

void TFormActionList::BindDetails(VActionControls* controls)
{
  if (controls) controls->AttachControls(nullptr, nullptr, nullptr, nullptr, BBtnDetails);
}

void TFormActionList::BtnOkClick() { close(); }

void TFormActionList::BtnCancelClick()
{
  // With a controller bound, the window isn't closed here, since close() leads to FormClose and
  // its request to accept.
  if (Controller_) Controller_->Cancel();
  else close();
}

void TFormActionList::FormClose()
{
  // Accepting comes first, while the controller is still bound and before the opener hears that
  // the list is closed.
  if (Controller_) Controller_->RequestAccept();
  // The callback is copied and cleared before the call, so it hears false once even if it leads
  // back here.
  const platform::Event<void(bool)> notify = Notify;
  Notify.Clear();
  notify(false);
  // Bind calls SetOpen(false) on a controller that is still bound, so SetOpen has to bear being
  // told twice.
  if (Controller_) Controller_->SetOpen(false);
  Bind(nullptr, nullptr);
}

void TFormActionList::closeEvent(QCloseEvent* event)
{
  Guard("TFormActionList.FormClose", [this] { FormClose(); });
  event->accept();
}

void TFormActionList::keyPressEvent(QKeyEvent* event)
{
  // Escape is the Cancel button's key.
  if (event->key() == Qt::Key_Escape) {
    // Returning afterwards keeps the key from the base form's own handling.
    Guard("TFormActionList.BtnCancelClick", [this] { BtnCancelClick(); });
    return;
  }
  platform::Form::keyPressEvent(event);
}

#include "moc_TFormActionList.cpp"
