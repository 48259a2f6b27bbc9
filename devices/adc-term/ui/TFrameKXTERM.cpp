#include "devices/adc-term/ui/TFrameKXTERM.h"

#include "devices/pages/ui/FrameRows.h"
#include "platform/ui/RotatedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TFrameKXTERM* TFrameKXTERM::CurrentFrameKXTERM = nullptr;

namespace {

constexpr int kTermRowHeight = 21;
constexpr int kTermRowsTop = 76;  // below the column captions, turned ones included

QString TermText(const char* utf8) { return QString::fromUtf8(utf8); }

template <class W>
W* TermMake(QWidget* parent, const char* name, int x, int y, int w, int h)
{
  auto* c = new W(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, w, h);
  return c;
}

QLabel* TermLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 16)
{
  auto* l = TermMake<QLabel>(parent, name, x, y, w, h);
  l->setText(TermText(text));
  return l;
}

QLineEdit* TermEdit(QWidget* parent, const char* name, int x, int y, int w, int maxLength)
{
  auto* e = TermMake<QLineEdit>(parent, name, x, y, w, kTermRowHeight);
  e->setMaxLength(maxLength);
  return e;
}

QCheckBox* TermCheck(QWidget* parent, const char* name, const char* text, int x, int y, int w)
{
  auto* c = TermMake<QCheckBox>(parent, name, x, y, w, 19);
  c->setText(TermText(text));
  return c;
}

// A column caption standing on the first row.
QLabel* TermHeader(QWidget* parent, const char* name, const char* text, int x, int w)
{
  auto* l = TermLabel(parent, name, text, x, kTermRowsTop - 34, w, 32);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return l;
}

// A caption turned to read from bottom to top, over a narrow column.
QLabel* TermRotated(QWidget* parent, const char* name, const char* text, int x)
{
  auto* l = new platform::RotatedLabel(parent, 90);
  l->setObjectName(QString::fromLatin1(name));
  l->setText(TermText(text));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setGeometry(x, 2, 18, kTermRowsTop - 4);
  return l;
}

QLabel* TermRowLabel(QWidget* parent, const char* name, int x, int w)
{
  auto* l = TermLabel(parent, name, "", x, kTermRowsTop, w, kTermRowHeight);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

QCheckBox* TermRowCheck(QWidget* parent, const char* name, int x) { return TermCheck(parent, name, "", x, kTermRowsTop + 1, 18); }

// A zone of the analog page: a coloured band behind its columns.
QFrame* TermZone(QWidget* parent, const char* name, int x, int w, const QColor& colour)
{
  auto* f = TermMake<QFrame>(parent, name, x, 2, w, kTermRowsTop + 9 * kRowPitch);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, colour);
  f->setPalette(p);
  f->setAutoFillBackground(true);
  f->lower();
  return f;
}

void TermColour(QWidget* w, const QColor& colour)
{
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::Button, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void TermHide(std::initializer_list<QWidget*> templates)
{
  for (QWidget* t : templates) t->hide();
}

} // namespace

TFrameKXTERM::TFrameKXTERM(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameKXTERM"));
  resize(720, 340);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControlKXTERM = new TDevicePageControl(this);
  PageControlKXTERM->setObjectName(QStringLiteral("PageControlKXTERM"));
  layout->addWidget(PageControlKXTERM);
  for (QStyle::StandardPixmap p : {QStyle::SP_ComputerIcon, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                   QStyle::SP_DriveHDIcon, QStyle::SP_DesktopIcon, QStyle::SP_FileDialogDetailedView})
    PageControlKXTERM->Images.push_back(style()->standardIcon(p));
  const auto sheet = [this](QWidget*& page, const char* name, const char* caption) {
    page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    PageControlKXTERM->addTab(page, TermText(caption));
  };
  sheet(SheetGeneral, "SheetGeneral", "Obecné");
  sheet(SheetNumbers, "SheetNumbers", "Telef. čísla");
  sheet(SheetDIns, "SheetDIns", "Log. vstupy");
  sheet(SheetDOuts, "SheetDOuts", "Log. výstupy");
  sheet(SheetAIns, "SheetAIns", "Analog. vstupy");
  sheet(SheetMsg, "SheetMsg", "SMS zprávy");
  sheet(SheetCredit, "SheetCredit", "Kredit");
  BuildGeneral();
  BuildNumbers();
  BuildInputs();
  BuildOutputs();
  BuildAnalogs();
  BuildMessages();
  GroupCredit = TermMake<QGroupBox>(SheetCredit, "GroupCredit", 4, 4, 300, 100);
  GroupCredit->setTitle(TermText("Test kreditu"));
  GroupCredit->hide();
  ShowSheets(false);
  CurrentFrameKXTERM = this;
  InitDocking(PageControlKXTERM);
}

TFrameKXTERM::~TFrameKXTERM()
{
  if (CurrentFrameKXTERM == this) CurrentFrameKXTERM = nullptr;
}

void TFrameKXTERM::ShowSheets(bool shown)
{
  for (QWidget* sheet : {SheetGeneral, SheetNumbers, SheetDIns, SheetDOuts, SheetAIns, SheetMsg})
    PageControlKXTERM->setTabVisible(PageControlKXTERM->indexOf(sheet), shown);
  PageControlKXTERM->setTabVisible(PageControlKXTERM->indexOf(SheetCredit), false);
}

void TFrameKXTERM::BuildGeneral()
{
  GroupDevice = TermMake<QGroupBox>(SheetGeneral, "GroupDevice", 4, 4, 460, 150);
  GroupDevice->setTitle(TermText("Zařízení"));
  TermLabel(GroupDevice, "LabelStationName", "Jméno stanice:", 8, 22, 120);
  EditStationName = TermEdit(GroupDevice, "EditStationName", 130, 20, 200, 100);
  TermLabel(GroupDevice, "LabelPIN", "PIN SIM karty:", 8, 48, 120);
  EditPIN = TermEdit(GroupDevice, "EditPIN", 130, 46, 80, 8);
  TermLabel(GroupDevice, "LabelSCA", "SMS centrum:", 8, 74, 120);
  ComboSCA = TermMake<QComboBox>(GroupDevice, "ComboSCA", 130, 72, 200, kTermRowHeight);
  ComboSCA->setEditable(true);
  QLabel* desc = TermLabel(GroupDevice, "LabelSCADesc",
                           "Číslo SMS centra v mezinárodním tvaru; prázdné pole ponechá číslo uložené na SIM kartě.",
                           8, 100, 440, 40);
  desc->setWordWrap(true);
  ImageDevice = TermMake<QLabel>(SheetGeneral, "ImageDevice", 480, 12, 64, 64);
  ImageDevice->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64));
}

void TFrameKXTERM::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  TermHeader(p, "LabelTelPhone", "Telefonní číslo", 40, 200);
  TermRotated(p, "LabelTelAccept", "Přijímat SMS", 246);
  TermRotated(p, "LabelTelSend", "Události", 270);
  TelTemplLabel = TermRowLabel(p, "TelTemplLabel", 4, 30);
  TelTemplPhone = TermEdit(p, "TelTemplPhone", 40, kTermRowsTop, 200, 40);
  TelTemplAccept = TermRowCheck(p, "TelTemplAccept", 248);
  TelTemplSend = TermRowCheck(p, "TelTemplSend", 272);
  TermLabel(p, "LabelInternationalPrefix", "Mezinárodní předvolba:", 310, kTermRowsTop + 2, 150);
  EditInternationalPrefix = TermEdit(p, "EditInternationalPrefix", 462, kTermRowsTop, 70, 10);
  CheckAlwaysInterNumber = TermCheck(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 310,
                                     kTermRowsTop + 28, 300);
  TermHide({TelTemplLabel, TelTemplPhone, TelTemplAccept, TelTemplSend});
}

void TFrameKXTERM::BuildInputs()
{
  QWidget* p = SheetDIns;
  TermHeader(p, "LabelDinName", "Název", 30, 90);
  TermHeader(p, "LabelDinStateL", "Stav L", 125, 60);
  TermHeader(p, "LabelDinStateH", "Stav H", 190, 60);
  TermRotated(p, "LabelDinCheckLH", "Zpráva", 255);
  TermHeader(p, "LabelDinMsgLH", "Zpráva L->H", 277, 120);
  TermRotated(p, "LabelDinCheckHL", "Zpráva", 402);
  TermHeader(p, "LabelDinMsgHL", "Zpráva H->L", 424, 120);
  TermRotated(p, "LabelDinMent", "Uvádět", 550);
  TermRotated(p, "LabelDinCpl", "Prohodit", 575);
  DInTemplLabel = TermRowLabel(p, "DInTemplLabel", 4, 22);
  DInTemplName = TermEdit(p, "DInTemplName", 30, kTermRowsTop, 90, 40);
  DInTemplStateL = TermEdit(p, "DInTemplStateL", 125, kTermRowsTop, 60, 40);
  DInTemplStateH = TermEdit(p, "DInTemplStateH", 190, kTermRowsTop, 60, 40);
  DInTemplCheckLH = TermRowCheck(p, "DInTemplCheckLH", 257);
  DInTemplMsgLH = TermEdit(p, "DInTemplMsgLH", 277, kTermRowsTop, 120, 253);
  DInTemplCheckHL = TermRowCheck(p, "DInTemplCheckHL", 404);
  DInTemplMsgHL = TermEdit(p, "DInTemplMsgHL", 424, kTermRowsTop, 120, 253);
  DinTemplMent = TermRowCheck(p, "DinTemplMent", 552);
  DInTemplCpl = TermRowCheck(p, "DInTemplCpl", 577);
  SBarDigIn = TermMake<QScrollBar>(p, "SBarDigIn", 605, kTermRowsTop, 17, 8 * kRowPitch - 2);
  SBarDigIn->setOrientation(Qt::Vertical);
  SBarDigIn->setPageStep(8);
  SBarDigIn->hide();
  TermHide({DInTemplLabel, DInTemplName, DInTemplStateL, DInTemplStateH, DInTemplCheckLH, DInTemplMsgLH,
            DInTemplCheckHL, DInTemplMsgHL, DinTemplMent, DInTemplCpl});
}

void TFrameKXTERM::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  TermHeader(p, "LabelDoutName", "Název", 30, 100);
  TermHeader(p, "LabelDoutStateL", "Stav L", 135, 80);
  TermHeader(p, "LabelDoutStateH", "Stav H", 220, 80);
  TermHeader(p, "LabelDoutImp", "Pulzní příkaz", 305, 90);
  TermHeader(p, "LabelDoutImpLen", "Délka pulzu [s]", 400, 70);
  TermRotated(p, "LabelDoutMent", "Uvádět", 475);
  TermRotated(p, "LabelDoutCpl", "Negovat", 500);
  DOutTemplLabel = TermRowLabel(p, "DOutTemplLabel", 4, 22);
  DOutTemplName = TermEdit(p, "DOutTemplName", 30, kTermRowsTop, 100, 79);
  DOutTemplStateL = TermEdit(p, "DOutTemplStateL", 135, kTermRowsTop, 80, 79);
  DOutTemplStateH = TermEdit(p, "DOutTemplStateH", 220, kTermRowsTop, 80, 79);
  DOutTemplImp = TermEdit(p, "DOutTemplImp", 305, kTermRowsTop, 90, 79);
  DOutTemplImpLen = TermEdit(p, "DOutTemplImpLen", 400, kTermRowsTop, 70, 6);
  DOutTemplMent = TermRowCheck(p, "DOutTemplMent", 477);
  DOutTemplCpl = TermRowCheck(p, "DOutTemplCpl", 502);
  TermHide({DOutTemplLabel, DOutTemplName, DOutTemplStateL, DOutTemplStateH, DOutTemplImp, DOutTemplImpLen,
            DOutTemplMent, DOutTemplCpl});
}

void TFrameKXTERM::BuildAnalogs()
{
  QWidget* p = SheetAIns;
  const QColor low(0xC8, 0xDC, 0xFF), lowMiddle(0xDC, 0xF0, 0xDC), middle(0xC8, 0xF0, 0xC8),
      middleHigh(0xFF, 0xF0, 0xC8), high(0xFF, 0xD2, 0xC8);
  TermZone(p, "ShapeZoneL", 120, 52, low);
  TermZone(p, "ShapeZoneLM", 174, 140, lowMiddle);
  TermZone(p, "ShapeZoneM", 316, 52, middle);
  TermZone(p, "ShapeZoneMH", 370, 140, middleHigh);
  TermZone(p, "ShapeZoneH", 512, 52, high);
  TermHeader(p, "LabelAinName", "Název", 30, 86);
  TermHeader(p, "LabelAinStateL", "Stav L", 122, 50);
  TermRotated(p, "LabelAinLMUp", "L->M", 176);
  TermRotated(p, "LabelAinLMDown", "M->L", 196);
  TermHeader(p, "LabelAinLMLevel", "Úroveň L/M", 216, 50);
  TermHeader(p, "LabelAinLMHyst", "Hyst.", 268, 44);
  TermHeader(p, "LabelAinStateM", "Stav M", 318, 50);
  TermRotated(p, "LabelAinMHUp", "M->H", 372);
  TermRotated(p, "LabelAinMHDown", "H->M", 392);
  TermHeader(p, "LabelAinMHLevel", "Úroveň M/H", 412, 50);
  TermHeader(p, "LabelAinMHHyst", "Hyst.", 464, 44);
  TermHeader(p, "LabelAinStateH", "Stav H", 514, 50);
  TermRotated(p, "LabelAinMentS", "Uvádět stav", 568);
  TermRotated(p, "LabelAinMentV", "Uvádět hodn.", 590);
  TermRotated(p, "LabelAinCpl", "Negovat", 612);
  AInTemplLabel = TermRowLabel(p, "AInTemplLabel", 4, 22);
  AInTemplName = TermEdit(p, "AInTemplName", 30, kTermRowsTop, 86, 40);
  AInTemplStateL = TermEdit(p, "AInTemplStateL", 122, kTermRowsTop, 50, 40);
  AInTemplLMUp = TermRowCheck(p, "AInTemplLMUp", 177);
  AInTemplLMDown = TermRowCheck(p, "AInTemplLMDown", 197);
  AInTemplLMLevel = TermEdit(p, "AInTemplLMLevel", 216, kTermRowsTop, 50, 12);
  AInTemplLMHyst = TermEdit(p, "AInTemplLMHyst", 268, kTermRowsTop, 44, 12);
  AInTemplStateM = TermEdit(p, "AInTemplStateM", 318, kTermRowsTop, 50, 40);
  AInTemplMHUp = TermRowCheck(p, "AInTemplMHUp", 373);
  AInTemplMHDown = TermRowCheck(p, "AInTemplMHDown", 393);
  AInTemplMHLevel = TermEdit(p, "AInTemplMHLevel", 412, kTermRowsTop, 50, 12);
  AInTemplMHHyst = TermEdit(p, "AInTemplMHHyst", 464, kTermRowsTop, 44, 12);
  AInTemplStateH = TermEdit(p, "AInTemplStateH", 514, kTermRowsTop, 50, 40);
  AInTemplMentS = TermRowCheck(p, "AInTemplMentS", 570);
  AInTemplMentV = TermRowCheck(p, "AInTemplMentV", 592);
  AInTemplCpl = TermRowCheck(p, "AInTemplCpl", 614);
  AInTemplDetail = TermMake<QToolButton>(p, "AInTemplDetail", 636, kTermRowsTop, 22, kTermRowHeight);
  AInTemplDetail->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  for (QCheckBox* c : {AInTemplLMUp, AInTemplLMDown}) TermColour(c, lowMiddle);
  for (QCheckBox* c : {AInTemplMHUp, AInTemplMHDown}) TermColour(c, middleHigh);
  SBarAnaIn = TermMake<QScrollBar>(p, "SBarAnaIn", 662, kTermRowsTop, 17, 9 * kRowPitch - 2);
  SBarAnaIn->setOrientation(Qt::Vertical);
  SBarAnaIn->hide();
  TermHide({AInTemplLabel, AInTemplName, AInTemplStateL, AInTemplStateM, AInTemplStateH, AInTemplLMLevel,
            AInTemplLMHyst, AInTemplMHLevel, AInTemplMHHyst, AInTemplLMUp, AInTemplLMDown, AInTemplMHUp,
            AInTemplMHDown, AInTemplMentS, AInTemplMentV, AInTemplCpl, AInTemplDetail});
}

void TFrameKXTERM::BuildMessages()
{
  QWidget* p = SheetMsg;
  GroupMsgSendOn = TermMake<QGroupBox>(p, "GroupMsgSendOn", 4, 4, 420, 150);
  GroupMsgSendOn->setTitle(TermText("Posílat zprávu při"));
  CheckPowerReport = TermCheck(GroupMsgSendOn, "CheckPowerReport", "změně napájení", 8, 20, 300);
  TermLabel(GroupMsgSendOn, "LabelPowerUp", "Napájení obnoveno:", 24, 44, 140);
  EditPowerUp = TermEdit(GroupMsgSendOn, "EditPowerUp", 166, 42, 244, 253);
  TermLabel(GroupMsgSendOn, "LabelPowerDown", "Výpadek napájení:", 24, 68, 140);
  EditPowerDown = TermEdit(GroupMsgSendOn, "EditPowerDown", 166, 66, 244, 253);
  CheckSwitchReport = TermCheck(GroupMsgSendOn, "CheckSwitchReport", "zapnutí a vypnutí", 8, 92, 300);
  TermLabel(GroupMsgSendOn, "LabelSwitchOn", "Zapnutí:", 24, 116, 140);
  EditSwitchOn = TermEdit(GroupMsgSendOn, "EditSwitchOn", 166, 114, 244, 253);
  TermLabel(GroupMsgSendOn, "LabelSwitchOff", "Vypnutí:", 24, 140 - 2, 140);
  EditSwitchOff = TermEdit(GroupMsgSendOn, "EditSwitchOff", 166, 138 - 2, 244, 253);
  GroupMsgSendOn->resize(420, 166);

  GroupMsgOther = TermMake<QGroupBox>(p, "GroupMsgOther", 430, 4, 280, 166);
  GroupMsgOther->setTitle(TermText("Ostatní"));
  CheckSendAlwaysToT0 = TermCheck(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu vždy i na T1", 8, 20, 266);
  CheckOffOnLowBat = TermCheck(GroupMsgOther, "CheckOffOnLowBat", "Vypnout při vybité baterii", 8, 42, 266);
  CheckEnableDataCalls = TermCheck(GroupMsgOther, "CheckEnableDataCalls", "Povolit datová volání", 8, 64, 266);
  TermLabel(GroupMsgOther, "LabelVP", "Platnost SMS:", 8, 90, 100);
  EditVP = TermEdit(GroupMsgOther, "EditVP", 110, 88, 50, 10);
  TermLabel(GroupMsgOther, "LabelVPUnits", "(dny, 1-30)", 166, 90, 100);
  CheckPINAuth = TermCheck(GroupMsgOther, "CheckPINAuth", "Kód zařízení", 8, 114, 266);
  CheckPINAuth->setToolTip(TermText("Vyžadovat v příkazech PIN"));
}

template <class W>
W* TFrameKXTERM::Row(W* templ, int row, const QString& name, const QString& text)
{
  auto* c = static_cast<W*>(CloneControl(templ, 0, kRowPitch * row));
  if (!name.isEmpty()) c->setObjectName(name);
  if constexpr (std::is_same_v<W, QLabel>) c->setText(text);
  if constexpr (std::is_same_v<W, QCheckBox>) {
    c->setPalette(templ->palette());
    c->setAutoFillBackground(templ->autoFillBackground());
  }
  c->setVisible(true);
  return c;
}

template QLabel* TFrameKXTERM::Row<QLabel>(QLabel*, int, const QString&, const QString&);
template QLineEdit* TFrameKXTERM::Row<QLineEdit>(QLineEdit*, int, const QString&, const QString&);
template QCheckBox* TFrameKXTERM::Row<QCheckBox>(QCheckBox*, int, const QString&, const QString&);
template QToolButton* TFrameKXTERM::Row<QToolButton>(QToolButton*, int, const QString&, const QString&);
