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
  resize(633, 326);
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
                           "Číslo SMS centra operátora v mezinárodním tvaru (+420...).",
                           8, 100, 440, 40);
  desc->setWordWrap(true);
  ImageDevice = TermMake<QLabel>(SheetGeneral, "ImageDevice", 480, 12, 64, 64);
  ImageDevice->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64));
}

void TFrameKXTERM::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  TermHeader(p, "LabelTelPhone", "Telefonní číslo", 40, 200);
  TermRotated(p, "LabelTelAccept", "Příjem SMS", 246);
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
  TermHeader(p, "LabelDinMsgLH", "Zpráva L->H", 277, 110);
  TermRotated(p, "LabelDinCheckHL", "Zpráva", 390);
  TermHeader(p, "LabelDinMsgHL", "Zpráva H->L", 412, 110);
  TermRotated(p, "LabelDinMent", "Uvádět", 526);
  TermRotated(p, "LabelDinCpl", "Prohodit", 550);
  DInTemplLabel = TermRowLabel(p, "DInTemplLabel", 4, 22);
  DInTemplName = TermEdit(p, "DInTemplName", 30, kTermRowsTop, 90, 40);
  DInTemplStateL = TermEdit(p, "DInTemplStateL", 125, kTermRowsTop, 60, 40);
  DInTemplStateH = TermEdit(p, "DInTemplStateH", 190, kTermRowsTop, 60, 40);
  DInTemplCheckLH = TermRowCheck(p, "DInTemplCheckLH", 257);
  DInTemplMsgLH = TermEdit(p, "DInTemplMsgLH", 277, kTermRowsTop, 110, 253);
  DInTemplCheckHL = TermRowCheck(p, "DInTemplCheckHL", 392);
  DInTemplMsgHL = TermEdit(p, "DInTemplMsgHL", 412, kTermRowsTop, 110, 253);
  DinTemplMent = TermRowCheck(p, "DinTemplMent", 528);
  DInTemplCpl = TermRowCheck(p, "DInTemplCpl", 552);
  SBarDigIn = TermMake<QScrollBar>(p, "SBarDigIn", 578, kTermRowsTop, 17, 8 * kRowPitch - 2);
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
  TermZone(p, "ShapeZoneL", 96, 48, low);
  TermZone(p, "ShapeZoneLM", 146, 132, lowMiddle);
  TermZone(p, "ShapeZoneM", 280, 48, middle);
  TermZone(p, "ShapeZoneMH", 330, 132, middleHigh);
  TermZone(p, "ShapeZoneH", 464, 48, high);
  TermHeader(p, "LabelAinName", "Název", 24, 70);
  TermHeader(p, "LabelAinStateL", "Stav L", 98, 44);
  TermRotated(p, "LabelAinLMUp", "L->M", 147);
  TermRotated(p, "LabelAinLMDown", "M->L", 165);
  TermHeader(p, "LabelAinLMLevel", "Úroveň L/M", 186, 48);
  TermHeader(p, "LabelAinLMHyst", "Hyst.", 236, 40);
  TermHeader(p, "LabelAinStateM", "Stav M", 282, 44);
  TermRotated(p, "LabelAinMHUp", "M->H", 331);
  TermRotated(p, "LabelAinMHDown", "H->M", 349);
  TermHeader(p, "LabelAinMHLevel", "Úroveň M/H", 370, 48);
  TermHeader(p, "LabelAinMHHyst", "Hyst.", 420, 40);
  TermHeader(p, "LabelAinStateH", "Stav H", 466, 44);
  TermRotated(p, "LabelAinMentS", "Uvádět stav", 515);
  TermRotated(p, "LabelAinMentV", "Uvést hodn.", 535);
  TermRotated(p, "LabelAinCpl", "Negovat", 555);
  AInTemplLabel = TermRowLabel(p, "AInTemplLabel", 2, 20);
  AInTemplName = TermEdit(p, "AInTemplName", 24, kTermRowsTop, 70, 40);
  AInTemplStateL = TermEdit(p, "AInTemplStateL", 98, kTermRowsTop, 44, 40);
  AInTemplLMUp = TermRowCheck(p, "AInTemplLMUp", 148);
  AInTemplLMDown = TermRowCheck(p, "AInTemplLMDown", 166);
  AInTemplLMLevel = TermEdit(p, "AInTemplLMLevel", 186, kTermRowsTop, 48, 12);
  AInTemplLMHyst = TermEdit(p, "AInTemplLMHyst", 236, kTermRowsTop, 40, 12);
  AInTemplStateM = TermEdit(p, "AInTemplStateM", 282, kTermRowsTop, 44, 40);
  AInTemplMHUp = TermRowCheck(p, "AInTemplMHUp", 332);
  AInTemplMHDown = TermRowCheck(p, "AInTemplMHDown", 350);
  AInTemplMHLevel = TermEdit(p, "AInTemplMHLevel", 370, kTermRowsTop, 48, 12);
  AInTemplMHHyst = TermEdit(p, "AInTemplMHHyst", 420, kTermRowsTop, 40, 12);
  AInTemplStateH = TermEdit(p, "AInTemplStateH", 466, kTermRowsTop, 44, 40);
  AInTemplMentS = TermRowCheck(p, "AInTemplMentS", 516);
  AInTemplMentV = TermRowCheck(p, "AInTemplMentV", 536);
  AInTemplCpl = TermRowCheck(p, "AInTemplCpl", 556);
  AInTemplDetail = TermMake<QToolButton>(p, "AInTemplDetail", 578, kTermRowsTop, 22, kTermRowHeight);
  AInTemplDetail->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  for (QCheckBox* c : {AInTemplLMUp, AInTemplLMDown}) TermColour(c, lowMiddle);
  for (QCheckBox* c : {AInTemplMHUp, AInTemplMHDown}) TermColour(c, middleHigh);
  SBarAnaIn = TermMake<QScrollBar>(p, "SBarAnaIn", 604, kTermRowsTop, 17, 9 * kRowPitch - 2);
  SBarAnaIn->setOrientation(Qt::Vertical);
  SBarAnaIn->hide();
  TermHide({AInTemplLabel, AInTemplName, AInTemplStateL, AInTemplStateM, AInTemplStateH, AInTemplLMLevel,
            AInTemplLMHyst, AInTemplMHLevel, AInTemplMHHyst, AInTemplLMUp, AInTemplLMDown, AInTemplMHUp,
            AInTemplMHDown, AInTemplMentS, AInTemplMentV, AInTemplCpl, AInTemplDetail});
}

void TFrameKXTERM::BuildMessages()
{
  QWidget* p = SheetMsg;
  GroupMsgSendOn = TermMake<QGroupBox>(p, "GroupMsgSendOn", 4, 4, 610, 166);
  GroupMsgSendOn->setTitle(TermText("Posílat zprávu při"));
  const auto message = [this](QLineEdit*& edit, const char* labelName, const char* caption, const char* editName,
                              int y) {
    TermLabel(GroupMsgSendOn, labelName, caption, 24, y + 2, 140);
    edit = TermEdit(GroupMsgSendOn, editName, 166, y, 434, 253);
  };
  CheckPowerReport = TermCheck(GroupMsgSendOn, "CheckPowerReport", "změně napájení", 8, 20, 400);
  message(EditPowerUp, "LabelPowerUp", "Napájení obnoveno:", "EditPowerUp", 42);
  message(EditPowerDown, "LabelPowerDown", "Výpadek napájení:", "EditPowerDown", 66);
  CheckSwitchReport = TermCheck(GroupMsgSendOn, "CheckSwitchReport", "zapnutí a vypnutí", 8, 92, 400);
  message(EditSwitchOn, "LabelSwitchOn", "Zapnutí:", "EditSwitchOn", 114);
  message(EditSwitchOff, "LabelSwitchOff", "Vypnutí:", "EditSwitchOff", 138);

  GroupMsgOther = TermMake<QGroupBox>(p, "GroupMsgOther", 4, 176, 610, 94);
  GroupMsgOther->setTitle(TermText("Ostatní"));
  CheckSendAlwaysToT0 = TermCheck(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu vždy i na T1", 8, 20, 296);
  CheckOffOnLowBat = TermCheck(GroupMsgOther, "CheckOffOnLowBat", "Vypnout při vybité baterii", 8, 44, 296);
  CheckEnableDataCalls = TermCheck(GroupMsgOther, "CheckEnableDataCalls", "Povolit datová volání", 8, 68, 296);
  TermLabel(GroupMsgOther, "LabelVP", "Platnost SMS:", 312, 22, 110);
  EditVP = TermEdit(GroupMsgOther, "EditVP", 424, 20, 50, 10);
  TermLabel(GroupMsgOther, "LabelVPUnits", "(dny, 1-30)", 480, 22, 120);
  CheckPINAuth = TermCheck(GroupMsgOther, "CheckPINAuth", "Kód zařízení", 312, 46, 290);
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
