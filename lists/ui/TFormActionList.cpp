#include "lists/ui/TFormActionList.h"

#include "foundation/ZelUtils.h"
#include "lists/ui/VActionControls.h"
#include "lists/ui/VActionList2Form.h"
#include "model/ModelServices.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

using formhelpers::Guard;
using formhelpers::MakeButton;
using formhelpers::Ui;


} // namespace


TFormActionList::TFormActionList(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormActionList");
  setWindowTitle(Ui("Seznam akcí"));
  LabelMain = new QLabel(this);
  LabelMain->setObjectName("LabelMain");
  QFont bold = LabelMain->font();
  bold.setBold(true);
  LabelMain->setFont(bold);
  LabelMain->setAlignment(Qt::AlignCenter);
  CheckEnabled = new QCheckBox(Ui("Provádět tento seznam"), this);
  CheckEnabled->setObjectName("CheckEnabled");
  VSTActions = new platform::VirtualStringTree(this);
  VSTActions->setObjectName("VSTActions");
  VSTActions->SetMultiSelect(true);
  VSTActions->setSelectionBehavior(QAbstractItemView::SelectRows);
  VSTActions->AddColumn(modelsvc::UiDefault("Akce"), 400);
  VSTActions->setHeaderHidden(true);
  VSTActions->setRootIsDecorated(false);
  VSTActions->header()->setStretchLastSection(true);
  BtnAdd = MakeButton(this, "BtnAdd", "Přidat...");
  BtnRem = MakeButton(this, "BtnRem", "Smazat");
  BBtnDetails = MakeButton(this, "BBtnDetails", "Upravit");
  BBtnDetails->setEnabled(false);
  BBtnMoveUp = MakeButton(this, "BBtnMoveUp", "Nahoru");
  BBtnMoveUp->setToolTip(Ui("Posunout vybranou akci v seznamu nahoru"));
  BBtnMoveDown = MakeButton(this, "BBtnMoveDown", "Dolů");
  BBtnMoveDown->setToolTip(Ui("Posunout vybranou akci v seznamu dolů"));
  BtnOk = MakeButton(this, "BtnOk", "OK");
  BtnOk->setDefault(true);
  BtnCancel = MakeButton(this, "BtnCancel", "Storno");

  auto* side = new QVBoxLayout;
  for (QPushButton* b : {BtnAdd, BtnRem, BBtnDetails}) side->addWidget(b);
  side->addSpacing(12);
  side->addWidget(BBtnMoveUp);
  side->addWidget(BBtnMoveDown);
  side->addStretch();
  auto* end = new QHBoxLayout;
  end->addStretch();
  end->addWidget(BtnOk);
  end->addWidget(BtnCancel);
  auto* grid = new QGridLayout(this);
  grid->addWidget(LabelMain, 0, 0, 1, 2);
  grid->addWidget(CheckEnabled, 1, 0, 1, 2);
  grid->addWidget(VSTActions, 2, 0);
  grid->addLayout(side, 2, 1);
  grid->addLayout(end, 3, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  resize(560, 300);

  connect(BtnOk, &QPushButton::clicked, this, [this] { Guard("TFormActionList.BtnOkClick", [this] { BtnOkClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this,
          [this] { Guard("TFormActionList.BtnCancelClick", [this] { BtnCancelClick(); }); });
}

TFormActionList::~TFormActionList()
{
  Bind(nullptr, nullptr);
}

void TFormActionList::Bind(VActionList* list, VActionList2Form* controller)
{
  if (list == List_ && controller == Controller_) return;
  VActionList2Form* previous = Controller_;
  List_ = list;
  Controller_ = controller;
  if (previous && previous != controller) previous->SetOpen(false);
  if (controller) controller->SetOpen(true);
}

void TFormActionList::SetNotify(platform::Event<void(bool)> notify)
{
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
  if (Controller_) Controller_->RequestRevert();
  close();
}

void TFormActionList::FormClose()
{
  if (Controller_) Controller_->RequestAccept();
  const platform::Event<void(bool)> notify = Notify;
  Notify.Clear();
  notify(false);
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
    Guard("TFormActionList.BtnCancelClick", [this] { BtnCancelClick(); });
    return;
  }
  platform::Form::keyPressEvent(event);
}
