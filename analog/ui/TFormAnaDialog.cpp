#include "analog/ui/TFormAnaDialog.h"

#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormAnaDialog::TFormAnaDialog(IAnalogDialogHost* host, QWidget* parent, const char* name, const char* captionUtf8,
                               const char* eventsSheetUtf8)
    : platform::Form(parent), Host_(host)
{
  using formhelpers::Named;
  using formhelpers::Ui;
  setObjectName(name);
  setWindowTitle(Ui(captionUtf8));
  SetBorderStyle(platform::BorderStyle::bsSingle);
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  SheetTypPrep = Named(new QWidget, "SheetTypPrep");
  SheetEvents = Named(new QWidget, "SheetEvents");
  PageControl1->addTab(SheetTypPrep, Ui("Typ a převod"));
  PageControl1->addTab(SheetEvents, Ui(eventsSheetUtf8));
  MFEdit1 = Named(new TMFEdit(this), "MFEdit1");
  MFEdit1->hide();
  VSTEditor1 = Named(new TVSTEditor(this), "VSTEditor1");
  VSTEditor1->SetEditor(MFEdit1);
}

void TFormAnaDialog::FinishPages(int width, int height)
{
  // Made after the sheets' controls, so that it comes last in the tab order.
  BtnClose = formhelpers::Named(new QPushButton(formhelpers::Ui("Zavřít"), this), "BtnClose");
  BtnClose->setAutoDefault(false);
  connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(BtnClose);
  main->addLayout(bottom);
  PageControl1->setCurrentIndex(0);
  resize(width, height);
}

void TFormAnaDialog::closeEvent(QCloseEvent* event)
{
  analogui::Guard("FormClose", [this] { ShowNone(); });
  event->accept();
}

void TFormAnaDialog::FillItems(QComboBox* combo, const char* section, const char* prefix,
                               std::initializer_list<const char*> defaults, const TImageList* images)
{
  combo->clear();
  int i = 0;
  for (const char* d : defaults) {
    // The picture also shows in the closed list.
    const QString text = platform::UiToQString(modelsvc::SuffixedTextEx(section, prefix, d, i));
    if (images && size_t(i) < images->Images.size()) combo->addItem(QIcon(images->Images[size_t(i)]), text);
    else combo->addItem(text);
    ++i;
  }
}
