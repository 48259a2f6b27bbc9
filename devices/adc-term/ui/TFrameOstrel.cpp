#include "devices/adc-term/ui/TFrameOstrel.h"

#include "devices/pages/ui/FrameControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

TFrameOstrel* TFrameOstrel::CurrentFrameOstrel = nullptr;

namespace {

constexpr int kOstrelRowsTop = 80;     // below the column captions, turned ones included
constexpr int kOstrelPhonesTop = 116;  // the phone page's turned captions are longer

void OstrelHide(std::initializer_list<QWidget*> widgets)
{
  for (QWidget* w : widgets) w->hide();
}

} // namespace

TFrameOstrel::TFrameOstrel(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameOstrel"));
  resize(640, 330);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControlOstrel = new TDevicePageControl(this);
  PageControlOstrel->setObjectName(QStringLiteral("PageControlOstrel"));
  layout->addWidget(PageControlOstrel);
  for (QStyle::StandardPixmap p : {QStyle::SP_ComputerIcon, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                   QStyle::SP_DriveHDIcon, QStyle::SP_DesktopIcon, QStyle::SP_FileDialogDetailedView})
    PageControlOstrel->Images.push_back(style()->standardIcon(p));
  const auto sheet = [this](QWidget*& page, const char* name, const char* caption) {
    page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    PageControlOstrel->addTab(page, QString::fromUtf8(caption));
  };
  sheet(SheetGeneral, "SheetGeneral", "Obecné");
  sheet(SheetNumbers, "SheetNumbers", "Telefonní seznam");
  sheet(SheetMsg, "SheetMsg", "SMS");
  sheet(SheetDOuts, "SheetDOuts", "Digitální výstupy");
  sheet(SheetAIns, "SheetAIns", "Analogové vstupy");
  sheet(SheetCredit, "SheetCredit", "Kredit");
  BuildGeneral();
  BuildNumbers();
  BuildMessages();
  BuildOutputs();
  BuildAnalogs();
  for (QWidget* s : {SheetGeneral, SheetNumbers, SheetMsg, SheetDOuts, SheetAIns, SheetCredit}) ShowSheet(s, false);
  CurrentFrameOstrel = this;
  InitDocking(PageControlOstrel);
}

TFrameOstrel::~TFrameOstrel()
{
  if (CurrentFrameOstrel == this) CurrentFrameOstrel = nullptr;
}

void TFrameOstrel::ShowSheet(QWidget* sheet, bool shown)
{
  PageControlOstrel->setTabVisible(PageControlOstrel->indexOf(sheet), shown);
}

bool TFrameOstrel::SheetShown(QWidget* sheet) const
{
  return PageControlOstrel->isTabVisible(PageControlOstrel->indexOf(sheet));
}

void TFrameOstrel::BuildGeneral()
{
  GroupDevice = PageControl<QGroupBox>(SheetGeneral, "GroupDevice", 4, 4, 440, 110);
  GroupDevice->setTitle(QString::fromUtf8(" Zařízení "));
  PageLabel(GroupDevice, "LabelOstrelStationName", "Název stanice:", 8, 22, 130);
  EditStationName = PageEdit(GroupDevice, "EditStationName", 140, 20, 180, 40);
  PageLabel(GroupDevice, "LabelOstrelPIN", "PIN:", 8, 48, 130);
  EditPIN = PageEdit(GroupDevice, "EditPIN", 140, 46, 80, 8);
  PageLabel(GroupDevice, "LabelOstrelSCA", "Servisní centrum:", 8, 74, 130);
  ComboSCA = PageControl<QComboBox>(GroupDevice, "ComboSCA", 140, 72, 180, 21);
  ComboSCA->setEditable(true);
  LabelSCADesc = PageLabel(GroupDevice, "LabelSCADesc", "(číslo SMS centra operátora)", 326, 62, 110, 46);
  LabelSCADesc->setWordWrap(true);
}

void TFrameOstrel::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  const int top = kOstrelPhonesTop;
  ColumnCaption(p, "LabelOstrelTelNumber", "Telefonní číslo", 40, 200, top);
  TurnedCaption(p, "LabelOstrelTelAccept", "Přijímat příkazy", 246, top);
  TurnedCaption(p, "LabelOstrelTelSend", "Zasílat stav", 270, top);
  TelTemplLabel = RowNumberTemplate(p, "TelTemplLabel", 4, 30, top);
  TelTemplPhone = PageEdit(p, "TelTemplPhone", 40, top, 200, 40);
  TelTemplAccept = PageCheck(p, "TelTemplAccept", "", 248, top + 1, 18);
  TelTemplSend = PageCheck(p, "TelTemplSend", "", 272, top + 1, 18);
  PageLabel(p, "LabelOstrelInterPrefix", "Mezinárodní předvolba", 320, top + 2, 160);
  EditInternationalPrefix = PageEdit(p, "EditInternationalPrefix", 480, top, 70, 10);
  EditInternationalPrefix->setText(QStringLiteral("+420"));
  CheckAlwaysInterNumber = PageCheck(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 320, top + 30, 280);
  OstrelHide({TelTemplLabel, TelTemplPhone, TelTemplAccept, TelTemplSend});
}

void TFrameOstrel::BuildMessages()
{
  GroupMsgOther = PageControl<QGroupBox>(SheetMsg, "GroupMsgOther", 4, 4, 440, 50);
  GroupMsgOther->setTitle(QString::fromUtf8(" Ostatní "));
  CheckSendAlwaysToT0 = PageCheck(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu odesílat vždy i na T1", 8, 22, 420);
}

void TFrameOstrel::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  const int top = kOstrelRowsTop;
  ColumnCaption(p, "LabelOstrelDoutName", "Název", 30, 110, top);
  ColumnCaption(p, "LabelOstrelDoutStateL", "Stav L", 145, 80, top);
  ColumnCaption(p, "LabelOstrelDoutStateH", "Stav H", 230, 80, top);
  ColumnCaption(p, "LabelOstrelDoutImp", "Pulzní příkaz", 315, 80, top);
  LabelDoutImpulsLen = ColumnCaption(p, "LabelDoutImpulsLen", "Délka [s]", 400, 50, top);
  TurnedCaption(p, "LabelOstrelDoutCpl", "Negovat", 455, top);
  TurnedCaption(p, "LabelOstrelDoutMent", "Uvádět", 480, top);
  DOutTemplLabel = RowNumberTemplate(p, "DOutTemplLabel", 4, 22, top);
  DOutTemplName = PageEdit(p, "DOutTemplName", 30, top, 110, 79);
  DOutTemplStateL = PageEdit(p, "DOutTemplStateL", 145, top, 80, 79);
  DOutTemplStateH = PageEdit(p, "DOutTemplStateH", 230, top, 80, 79);
  DOutTemplImp = PageEdit(p, "DOutTemplImp", 315, top, 80, 79);
  DOutTemplImpLen = PageEdit(p, "DOutTemplImpLen", 400, top, 50, 6);
  DOutTemplCpl = PageCheck(p, "DOutTemplCpl", "", 457, top + 1, 18);
  DOutTemplMent = PageCheck(p, "DOutTemplMent", "", 482, top + 1, 18);
  OstrelHide({DOutTemplLabel, DOutTemplName, DOutTemplStateL, DOutTemplStateH, DOutTemplImp, DOutTemplImpLen,
              DOutTemplCpl, DOutTemplMent});
}

void TFrameOstrel::BuildAnalogs()
{
  QWidget* p = SheetAIns;
  const int top = kOstrelRowsTop;
  // "Mention" over the turned "value" of its column.
  PageLabel(p, "LabelAinMention", "Uvádět", 14, 2, 70);
  TurnedCaption(p, "RLabelAInMentV", "Hodnotu", 28, top)->setGeometry(28, 20, 18, top - 22);
  ColumnCaption(p, "LabelAinName", "Jméno", 52, 160, top);
  AInTemplLabel = RowNumberTemplate(p, "AInTemplLabel", 2, 22, top);
  AInTemplMentV = PageCheck(p, "AInTemplMentV", "", 30, top + 1, 18);
  AInTemplName = PageEdit(p, "AInTemplName", 52, top, 160, 40);
  OstrelHide({AInTemplLabel, AInTemplMentV, AInTemplName});

  GroupBoxCredit = PageControl<QGroupBox>(SheetCredit, "GroupBoxCredit", 4, 4, 300, 100);
  GroupBoxCredit->setTitle(QString::fromUtf8("Kredit"));
  GroupBoxCredit->hide();
}
