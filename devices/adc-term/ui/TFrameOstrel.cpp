#include "devices/adc-term/ui/TFrameOstrel.h"

#include "devices/pages/ui/FrameRows.h"
#include "platform/ui/RotatedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

TFrameOstrel* TFrameOstrel::CurrentFrameOstrel = nullptr;

namespace {

constexpr int kOstrelRowHeight = 21;
constexpr int kOstrelRowsTop = 80;  // below the column captions, turned ones included
constexpr int kOstrelPhonesTop = 116;  // the phone page's turned captions are longer

QString OstrelText(const char* utf8) { return QString::fromUtf8(utf8); }

template <class W>
W* OstrelMake(QWidget* parent, const char* name, int x, int y, int w, int h)
{
  auto* c = new W(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, w, h);
  return c;
}

QLabel* OstrelLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 16)
{
  auto* l = OstrelMake<QLabel>(parent, name, x, y, w, h);
  l->setText(OstrelText(text));
  return l;
}

QLineEdit* OstrelEdit(QWidget* parent, const char* name, int x, int y, int w, int maxLength)
{
  auto* e = OstrelMake<QLineEdit>(parent, name, x, y, w, kOstrelRowHeight);
  e->setMaxLength(maxLength);
  return e;
}

QCheckBox* OstrelCheck(QWidget* parent, const char* name, const char* text, int x, int y, int w)
{
  auto* c = OstrelMake<QCheckBox>(parent, name, x, y, w, 19);
  c->setText(OstrelText(text));
  return c;
}

// A column caption standing on the first row, or turned to read from bottom to top.
QLabel* OstrelHeader(QWidget* parent, const char* name, const char* text, int x, int w, int top = kOstrelRowsTop)
{
  auto* l = OstrelLabel(parent, name, text, x, top - 34, w, 32);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return l;
}

QLabel* OstrelRotated(QWidget* parent, const char* name, const char* text, int x, int top = kOstrelRowsTop)
{
  auto* l = new platform::RotatedLabel(parent, 90);
  l->setObjectName(QString::fromLatin1(name));
  l->setText(OstrelText(text));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setGeometry(x, 2, 18, top - 4);
  return l;
}

QLabel* OstrelRowLabel(QWidget* parent, const char* name, int x, int w, int top = kOstrelRowsTop)
{
  auto* l = OstrelLabel(parent, name, "", x, top, w, kOstrelRowHeight);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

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
    PageControlOstrel->addTab(page, OstrelText(caption));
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
  GroupDevice = OstrelMake<QGroupBox>(SheetGeneral, "GroupDevice", 4, 4, 440, 110);
  GroupDevice->setTitle(OstrelText(" Zařízení "));
  OstrelLabel(GroupDevice, "LabelOstrelStationName", "Název stanice:", 8, 22, 130);
  EditStationName = OstrelEdit(GroupDevice, "EditStationName", 140, 20, 180, 40);
  OstrelLabel(GroupDevice, "LabelOstrelPIN", "PIN:", 8, 48, 130);
  EditPIN = OstrelEdit(GroupDevice, "EditPIN", 140, 46, 80, 8);
  OstrelLabel(GroupDevice, "LabelOstrelSCA", "Servisní centrum:", 8, 74, 130);
  ComboSCA = OstrelMake<QComboBox>(GroupDevice, "ComboSCA", 140, 72, 180, kOstrelRowHeight);
  ComboSCA->setEditable(true);
  LabelSCADesc = OstrelLabel(GroupDevice, "LabelSCADesc", "(číslo SMS centra operátora)", 326, 70, 110, 32);
  LabelSCADesc->setWordWrap(true);
}

void TFrameOstrel::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  const int top = kOstrelPhonesTop;
  OstrelHeader(p, "LabelOstrelTelNumber", "Telefonní číslo", 40, 200, top);
  OstrelRotated(p, "LabelOstrelTelAccept", "Přijímat příkazy", 246, top);
  OstrelRotated(p, "LabelOstrelTelSend", "Zasílat stav", 270, top);
  TelTemplLabel = OstrelRowLabel(p, "TelTemplLabel", 4, 30, top);
  TelTemplPhone = OstrelEdit(p, "TelTemplPhone", 40, top, 200, 40);
  TelTemplAccept = OstrelCheck(p, "TelTemplAccept", "", 248, top + 1, 18);
  TelTemplSend = OstrelCheck(p, "TelTemplSend", "", 272, top + 1, 18);
  OstrelLabel(p, "LabelOstrelInterPrefix", "Mezinárodní předvolba", 320, top + 2, 160);
  EditInternationalPrefix = OstrelEdit(p, "EditInternationalPrefix", 480, top, 70, 10);
  EditInternationalPrefix->setText(QStringLiteral("+420"));
  CheckAlwaysInterNumber = OstrelCheck(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 320, top + 30, 280);
  OstrelHide({TelTemplLabel, TelTemplPhone, TelTemplAccept, TelTemplSend});
}

void TFrameOstrel::BuildMessages()
{
  GroupMsgOther = OstrelMake<QGroupBox>(SheetMsg, "GroupMsgOther", 4, 4, 440, 50);
  GroupMsgOther->setTitle(OstrelText(" Ostatní "));
  CheckSendAlwaysToT0 =
      OstrelCheck(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu odesílat vždy i na T1", 8, 22, 420);
}

void TFrameOstrel::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  OstrelHeader(p, "LabelOstrelDoutName", "Název", 30, 110);
  OstrelHeader(p, "LabelOstrelDoutStateL", "Stav L", 145, 80);
  OstrelHeader(p, "LabelOstrelDoutStateH", "Stav H", 230, 80);
  OstrelHeader(p, "LabelOstrelDoutImp", "Pulzní příkaz", 315, 80);
  LabelDoutImpulsLen = OstrelHeader(p, "LabelDoutImpulsLen", "Délka [s]", 400, 50);
  OstrelRotated(p, "LabelOstrelDoutCpl", "Negovat", 455);
  OstrelRotated(p, "LabelOstrelDoutMent", "Uvádět", 480);
  DOutTemplLabel = OstrelRowLabel(p, "DOutTemplLabel", 4, 22);
  DOutTemplName = OstrelEdit(p, "DOutTemplName", 30, kOstrelRowsTop, 110, 79);
  DOutTemplStateL = OstrelEdit(p, "DOutTemplStateL", 145, kOstrelRowsTop, 80, 79);
  DOutTemplStateH = OstrelEdit(p, "DOutTemplStateH", 230, kOstrelRowsTop, 80, 79);
  DOutTemplImp = OstrelEdit(p, "DOutTemplImp", 315, kOstrelRowsTop, 80, 79);
  DOutTemplImpLen = OstrelEdit(p, "DOutTemplImpLen", 400, kOstrelRowsTop, 50, 6);
  DOutTemplCpl = OstrelCheck(p, "DOutTemplCpl", "", 457, kOstrelRowsTop + 1, 18);
  DOutTemplMent = OstrelCheck(p, "DOutTemplMent", "", 482, kOstrelRowsTop + 1, 18);
  OstrelHide({DOutTemplLabel, DOutTemplName, DOutTemplStateL, DOutTemplStateH, DOutTemplImp, DOutTemplImpLen,
              DOutTemplCpl, DOutTemplMent});
}

void TFrameOstrel::BuildAnalogs()
{
  QWidget* p = SheetAIns;
  // "Mention" over the turned "value" of its column.
  OstrelLabel(p, "LabelAinMention", "Uvádět", 14, 2, 70);
  OstrelRotated(p, "RLabelAInMentV", "Hodnotu", 28)->setGeometry(28, 20, 18, kOstrelRowsTop - 22);
  OstrelHeader(p, "LabelAinName", "Jméno", 52, 160);
  AInTemplLabel = OstrelRowLabel(p, "AInTemplLabel", 2, 22);
  AInTemplMentV = OstrelCheck(p, "AInTemplMentV", "", 30, kOstrelRowsTop + 1, 18);
  AInTemplName = OstrelEdit(p, "AInTemplName", 52, kOstrelRowsTop, 160, 40);
  OstrelHide({AInTemplLabel, AInTemplMentV, AInTemplName});

  GroupBoxCredit = OstrelMake<QGroupBox>(SheetCredit, "GroupBoxCredit", 4, 4, 300, 100);
  GroupBoxCredit->setTitle(OstrelText("Kredit"));
  GroupBoxCredit->hide();
}
