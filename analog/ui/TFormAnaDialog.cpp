#include "analog/ui/TFormAnaDialog.h"

#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/TabPages.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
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
  // A refused edit of this window is named with its title: the window is not the page it opens from.
  setProperty("namesRefusedEditsByTitle", true);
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
  // The tab row may keep a hidden page before the shown one (TabPages): the first one shown opens.
  platform::ShowFirstPage(*PageControl1);
  resize(width, height);
}

void TFormAnaDialog::MakeLinearTree(QWidget* sheet, const char* rawColumnUtf8, int rawUnitWidth, int userUnitWidth)
{
  using platform::TextType;
  using platform::VirtualNode;
  VSTLinear = formhelpers::Named(new platform::VirtualStringTree(sheet), "VSTLinear");
  VSTLinear->AddColumn(modelsvc::UiDefaultLossy(rawColumnUtf8), 100);
  VSTLinear->AddColumn("", rawUnitWidth);
  VSTLinear->AddColumn("", 20);
  VSTLinear->AddColumn(modelsvc::UiDefaultLossy("Uživatel"), 100);
  VSTLinear->AddColumn("", userUnitWidth);
  VSTLinear->SetColumnAlignment(0, Qt::AlignRight);
  VSTLinear->SetColumnAlignment(3, Qt::AlignRight);
  // The two value columns share the table's width, whatever the dialog's size.
  for (int column : {0, 3}) VSTLinear->header()->setSectionResizeMode(column, QHeaderView::Stretch);
  VSTLinear->OnGetText.Set(this, [this](VirtualNode* node, int column, TextType type, std::string& text) {
    if (node && type == TextType::ttNormal) text = LinearCellText(int(node->Index), column);
  });
  // The units and the table's two end points are not the user's to edit.
  VSTLinear->OnPaintText.Set(this, [this](VirtualNode* node, int column, TextType, platform::TextPaint& paint) {
    if (!node) return;
    const int last = int(VSTLinear->RootNodeCount()) - 1;
    if (column == 1 || column == 4 || (column == 0 && (node->Index == 0 || int(node->Index) == last)))
      paint.Color = QColor(Qt::gray);
  });
}

void TFormAnaDialog::ResetLinearTree(int rows, const char* section, const char* rawColumnUtf8)
{
  VSTLinear->Clear();
  VSTLinear->SetRootNodeCount(uint32_t(rows));
  if (platform::VirtualNode* first = VSTLinear->Child(nullptr, 0)) {
    VSTLinear->SetFocusedNode(first);
    VSTLinear->SetSelected(first, true);
  }
  VSTLinear->SetColumnText(0, modelsvc::Text(section, "VSTLinear_0", rawColumnUtf8));
  VSTLinear->SetColumnText(3, modelsvc::Text(section, "VSTLinear_3", "Uživatel"));
}

void TFormAnaDialog::closeEvent(QCloseEvent* event)
{
  analogui::Guard("FormClose", [this] { ShowNone(); });
  event->accept();
}

void TFormAnaDialog::keyPressEvent(QKeyEvent* event)
{
  // Edits take effect as made, so Escape closes as the Close button does; a cell editor or an
  // open list that takes Escape itself keeps it.
  if (event->key() == Qt::Key_Escape) close();
  else platform::Form::keyPressEvent(event);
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

#include "moc_TFormAnaDialog.cpp"
