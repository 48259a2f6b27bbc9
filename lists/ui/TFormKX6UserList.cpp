#include "lists/ui/TFormKX6UserList.h"

#include "lists/ui/VKX6UserList2Form.h"
#include "model/ModelServices.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using formhelpers::MakeButton;
using formhelpers::Ui;

} // namespace

TFormKX6UserList::TFormKX6UserList(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormKX6UserList");
  setWindowTitle(Ui("Seznam uživatelů"));
  setMinimumSize(417, 241);
  SetBorderStyle(platform::BorderStyle::bsSizeable);

  LabelMain = new QLabel(this);
  LabelMain->setObjectName("LabelMain");
  QFont bold = LabelMain->font();
  bold.setBold(true);
  LabelMain->setFont(bold);
  LabelMain->setAlignment(Qt::AlignCenter);
  LabelAvailable = new QLabel(Ui("Definovaní uživatelé"), this);
  LabelAvailable->setObjectName("LabelAvailable");
  LabelSelected = new QLabel(Ui("Vybraní"), this);
  LabelSelected->setObjectName("LabelSelected");

  VSTAvailable = new platform::VirtualStringTree(this);
  VSTAvailable->setObjectName("VSTAvailable");
  VSTAvailable->SetMultiSelect(true);
  VSTAvailable->Editable = true;
  const char* columns[] = {"Tel. číslo", "Jméno", "Heslo", "Prefix"};
  const int widths[] = {110, 110, 60, 80};
  for (int i = 0; i < 4; ++i) VSTAvailable->AddColumn(modelsvc::UiDefault(columns[i]), widths[i]);
  VSTSelected = new platform::VirtualStringTree(this);
  VSTSelected->setObjectName("VSTSelected");
  VSTSelected->SetMultiSelect(true);
  VSTSelected->AddColumn(modelsvc::UiDefault("Jméno"), 140);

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

  BtnSelect = MakeButton(this, "BtnSelect", ">>");
  BtnUnselect = MakeButton(this, "BtnUnselect", "<<");
  BtnAdd = MakeButton(this, "BtnAdd", "Přidat");
  BtnEdit = MakeButton(this, "BtnEdit", "Upravit");
  BBtnMoveGlobalUp = MakeButton(this, "BBtnMoveGlobalUp", "Nahoru");
  BBtnMoveGlobalDown = MakeButton(this, "BBtnMoveGlobalDown", "Dolů");
  BtnOK = MakeButton(this, "BtnOK", "OK");
  BtnOK->setDefault(true);
  BtnCancel = MakeButton(this, "BtnCancel", "Storno");

  auto* grid = new QGridLayout(this);
  grid->addWidget(LabelMain, 0, 0, 1, 3);
  grid->addWidget(LabelAvailable, 1, 0);
  grid->addWidget(LabelSelected, 1, 2);
  grid->addWidget(VSTAvailable, 2, 0);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(BtnSelect);
  middle->addWidget(BtnUnselect);
  middle->addStretch();
  grid->addLayout(middle, 2, 1);
  grid->addWidget(VSTSelected, 2, 2);
  auto* below = new QHBoxLayout;
  for (QPushButton* b : {BtnAdd, BtnEdit, BBtnMoveGlobalUp, BBtnMoveGlobalDown}) below->addWidget(b);
  below->addStretch();
  grid->addLayout(below, 3, 0);
  auto* end = new QHBoxLayout;
  end->addStretch();
  end->addWidget(BtnOK);
  end->addWidget(BtnCancel);
  grid->addLayout(end, 4, 0, 1, 3);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(2, 2);
  resize(640, 360);

  connect(BtnOK, &QPushButton::clicked, this, [this] {
    if (controller_) controller_->OkClick();
    else close();
  });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

TFormKX6UserList::~TFormKX6UserList()
{
  if (controller_) controller_->WindowGone();
  stateCallback_(false);
}

void TFormKX6UserList::SetInitialFocus() { VSTAvailable->setFocus(); }

void TFormKX6UserList::SetController(VKX6UserList2Form* controller)
{
  if (controller == controller_) return;
  VKX6UserList2Form* previous = controller_;
  controller_ = nullptr;
  if (previous) previous->ShowPicker(false);
  if (controller) controller->ShowPicker(true);
}

void TFormKX6UserList::SetStateCallback(platform::Event<void(bool)> callback)
{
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
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  platform::Form::keyPressEvent(event);
}
