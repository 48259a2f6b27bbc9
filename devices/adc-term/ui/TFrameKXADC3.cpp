#include "devices/adc-term/ui/TFrameKXADC3.h"

#include "devices/pages/ui/FrameRows.h"
#include "platform/ui/RotatedLabel.h"
#include "platform/ui/VirtualTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TFrameKXADC3* TFrameKXADC3::CurrentFrameKXADC3 = nullptr;

namespace {

constexpr int kAdcRowHeight = 21;
constexpr int kAdcRowsTop = 80;  // below the column captions, turned ones included
constexpr int kAdcBelowRows = kAdcRowsTop + 8 * kRowPitch + 6;

QString AdcText(const char* utf8) { return QString::fromUtf8(utf8); }

template <class W>
W* AdcMake(QWidget* parent, const char* name, int x, int y, int w, int h)
{
  auto* c = new W(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, w, h);
  return c;
}

QLabel* AdcLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 16)
{
  auto* l = AdcMake<QLabel>(parent, name, x, y, w, h);
  l->setText(AdcText(text));
  return l;
}

QLineEdit* AdcEdit(QWidget* parent, const char* name, int x, int y, int w, int maxLength)
{
  auto* e = AdcMake<QLineEdit>(parent, name, x, y, w, kAdcRowHeight);
  e->setMaxLength(maxLength);
  return e;
}

QCheckBox* AdcCheck(QWidget* parent, const char* name, const char* text, int x, int y, int w)
{
  auto* c = AdcMake<QCheckBox>(parent, name, x, y, w, 19);
  c->setText(AdcText(text));
  return c;
}

QToolButton* AdcUsersButton(QWidget* parent, const char* name, int x, int y)
{
  auto* b = AdcMake<QToolButton>(parent, name, x, y, 22, kAdcRowHeight);
  b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
  b->setCheckable(true);
  return b;
}

QLabel* AdcHeader(QWidget* parent, const char* name, const char* text, int x, int w)
{
  auto* l = AdcLabel(parent, name, text, x, kAdcRowsTop - 34, w, 32);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return l;
}

QLabel* AdcRotated(QWidget* parent, const char* name, const char* text, int x)
{
  auto* l = new platform::RotatedLabel(parent, 90);
  l->setObjectName(QString::fromLatin1(name));
  l->setText(AdcText(text));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setGeometry(x, 2, 18, kAdcRowsTop - 4);
  return l;
}

QLabel* AdcRowLabel(QWidget* parent, const char* name, int x, int w)
{
  auto* l = AdcLabel(parent, name, "", x, kAdcRowsTop, w, kAdcRowHeight);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

QScrollBar* AdcBar(QWidget* parent, const char* name, int x)
{
  auto* b = AdcMake<QScrollBar>(parent, name, x, kAdcRowsTop, 17, 8 * kRowPitch);
  b->setOrientation(Qt::Vertical);
  b->setPageStep(8);
  b->hide();
  return b;
}

void AdcHide(std::initializer_list<QWidget*> widgets)
{
  for (QWidget* w : widgets)
    if (w) w->hide();
}

} // namespace

TFrameKXADC3::TFrameKXADC3(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameKXADC3"));
  resize(720, 330);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PageControlKXADC3 = new TDevicePageControl(this);
  PageControlKXADC3->setObjectName(QStringLiteral("PageControlKXADC3"));
  layout->addWidget(PageControlKXADC3);
  for (QStyle::StandardPixmap p : {QStyle::SP_ComputerIcon, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                   QStyle::SP_DriveHDIcon, QStyle::SP_DesktopIcon, QStyle::SP_FileDialogDetailedView})
    PageControlKXADC3->Images.push_back(style()->standardIcon(p));
  const auto sheet = [this](QWidget*& page, const char* name, const char* caption) {
    page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    PageControlKXADC3->addTab(page, AdcText(caption));
  };
  sheet(SheetGeneral, "SheetGeneral", "Obecné");
  sheet(SheetNumbers, "SheetNumbers", "Telefonní seznam");
  sheet(SheetUsers, "SheetUsers", "Uživatelé");
  sheet(SheetMsg, "SheetMsg", "SMS");
  sheet(SheetCounters, "SheetCounters", "Čítače");
  sheet(SheetDIns, "SheetDIns", "Digitální vstupy");
  sheet(SheetDOuts, "SheetDOuts", "Digitální výstupy");
  sheet(SheetAIns, "SheetAIns", "Analogové vstupy");
  sheet(SheetCredit, "SheetCredit", "Kredit");
  BuildGeneral();
  BuildNumbers();
  BuildUsers();
  BuildMessages();
  BuildCounters();
  BuildInputs();
  BuildOutputs();
  BuildAnalogs();
  for (QWidget* s : {SheetGeneral, SheetNumbers, SheetUsers, SheetMsg, SheetCounters, SheetDIns, SheetDOuts, SheetAIns,
                     SheetCredit})
    ShowSheet(s, false);
  CurrentFrameKXADC3 = this;
  InitDocking(PageControlKXADC3);
}

TFrameKXADC3::~TFrameKXADC3()
{
  if (CurrentFrameKXADC3 == this) CurrentFrameKXADC3 = nullptr;
}

void TFrameKXADC3::ShowSheet(QWidget* sheet, bool shown)
{
  PageControlKXADC3->setTabVisible(PageControlKXADC3->indexOf(sheet), shown);
}

bool TFrameKXADC3::SheetShown(QWidget* sheet) const
{
  return PageControlKXADC3->isTabVisible(PageControlKXADC3->indexOf(sheet));
}

void TFrameKXADC3::BuildGeneral()
{
  GroupDevice = AdcMake<QGroupBox>(SheetGeneral, "GroupDevice", 4, 4, 420, 110);
  GroupDevice->setTitle(AdcText(" Zařízení "));
  AdcLabel(GroupDevice, "LabelADC3StationName", "Název stanice:", 8, 22, 130);
  EditStationName = AdcEdit(GroupDevice, "EditStationName", 140, 20, 180, 40);
  AdcLabel(GroupDevice, "LabelADC3PIN", "PIN:", 8, 48, 130);
  EditPIN = AdcEdit(GroupDevice, "EditPIN", 140, 46, 80, 8);
  AdcLabel(GroupDevice, "LabelADC3SCA", "Servisní centrum:", 8, 74, 130);
  ComboSCA = AdcMake<QComboBox>(GroupDevice, "ComboSCA", 140, 72, 180, kAdcRowHeight);
  ComboSCA->setEditable(true);
  LabelSCADesc = AdcLabel(GroupDevice, "LabelSCADesc", "(číslo SMS centra operátora)", 326, 74, 90);
  LabelSCADesc->setWordWrap(true);
}

void TFrameKXADC3::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  AdcHeader(p, "LabelADC3TelNumber", "Telefonní číslo", 40, 200);
  AdcRotated(p, "LabelADC3TelAccept", "Přijímat příkazy", 246);
  AdcRotated(p, "LabelADC3TelSend", "Zasílat stav", 270);
  TelTemplLabel = AdcRowLabel(p, "TelTemplLabel", 4, 30);
  TelTemplPhone = AdcEdit(p, "TelTemplPhone", 40, kAdcRowsTop, 200, 40);
  TelTemplAccept = AdcCheck(p, "TelTemplAccept", "", 248, kAdcRowsTop + 1, 18);
  TelTemplSend = AdcCheck(p, "TelTemplSend", "", 272, kAdcRowsTop + 1, 18);
  AdcLabel(p, "LabelInternationalPrefix", "Mezinárodní předvolba", 320, kAdcRowsTop + 2, 160);
  EditInternationalPrefix = AdcEdit(p, "EditInternationalPrefix", 480, kAdcRowsTop, 70, 10);
  EditInternationalPrefix->setText(QStringLiteral("+420"));
  CheckAlwaysInterNumber = AdcCheck(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 320,
                                    kAdcRowsTop + 30, 260);
  AdcHide({TelTemplLabel, TelTemplPhone, TelTemplAccept, TelTemplSend});
}

void TFrameKXADC3::BuildUsers()
{
  QWidget* p = SheetUsers;
  VSTGlobalUserList = new platform::VirtualStringTree(p);
  VSTGlobalUserList->setObjectName(QStringLiteral("VSTGlobalUserList"));
  VSTGlobalUserList->setGeometry(4, 4, 560, 270);
  BtnAddGlobalUser = AdcMake<QPushButton>(p, "BtnAddGlobalUser", 572, 4, 100, 25);
  BtnAddGlobalUser->setText(AdcText("Přidat"));
  BtnDelGlobalUser = AdcMake<QPushButton>(p, "BtnDelGlobalUser", 572, 34, 100, 25);
  BtnDelGlobalUser->setText(AdcText("Odebrat"));
  BtnEditGlobalUser = AdcMake<QPushButton>(p, "BtnEditGlobalUser", 572, 64, 100, 25);
  BtnEditGlobalUser->setText(AdcText("Upravit"));
}

void TFrameKXADC3::BuildMessages()
{
  QWidget* p = SheetMsg;
  GroupMsgSendOn = AdcMake<QGroupBox>(p, "GroupMsgSendOn", 4, 4, 640, 76);
  GroupMsgSendOn->setTitle(AdcText(" Zpráva při ... "));
  CheckPowerReport = AdcCheck(GroupMsgSendOn, "CheckPowerReport", "Změně napájení", 8, 22, 150);
  EditPowerUp = AdcEdit(GroupMsgSendOn, "EditPowerUp", 160, 20, 200, 253);
  BtnPowerUp = AdcUsersButton(GroupMsgSendOn, "BtnPowerUp", 362, 20);
  EditPowerDown = AdcEdit(GroupMsgSendOn, "EditPowerDown", 390, 20, 214, 253);
  BtnPowerDown = AdcUsersButton(GroupMsgSendOn, "BtnPowerDown", 606, 20);
  CheckSwitchReport = AdcCheck(GroupMsgSendOn, "CheckSwitchReport", "Zapnutí/vypnutí", 8, 48, 150);
  EditSwitchOn = AdcEdit(GroupMsgSendOn, "EditSwitchOn", 160, 46, 200, 253);
  BtnSwitchOn = AdcUsersButton(GroupMsgSendOn, "BtnSwitchOn", 362, 46);
  EditSwitchOff = AdcEdit(GroupMsgSendOn, "EditSwitchOff", 390, 46, 214, 253);
  BtnSwitchOff = AdcUsersButton(GroupMsgSendOn, "BtnSwitchOff", 606, 46);
  AdcHide({BtnPowerUp, BtnPowerDown, BtnSwitchOn, BtnSwitchOff});

  GroupMsgOther = AdcMake<QGroupBox>(p, "GroupMsgOther", 4, 86, 640, 176);
  GroupMsgOther->setTitle(AdcText(" Ostatní "));
  CheckSendAlwaysToT0 = AdcCheck(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu odesílat vždy i na T1", 8, 20, 400);
  CheckNotAuth2 = AdcCheck(GroupMsgOther, "CheckNotAuth2", "Zpráva o nepovoleném přístupu na T1", 8, 40, 400);
  CheckOffOnLowBat = AdcCheck(GroupMsgOther, "CheckOffOnLowBat", "Vypnout při nízkém napětí baterie", 8, 60, 400);
  CheckPowerSave = AdcCheck(GroupMsgOther, "CheckPowerSave", "Úsporný režim", 8, 80, 400);
  CheckPSOutOff = AdcCheck(GroupMsgOther, "CheckPSOutOff", "V úsporném režimu vypnout výstupy", 8, 100, 400);
  AdcLabel(GroupMsgOther, "LabelADC3VP", "Doba platnosti zpráv:", 8, 126, 150);
  EditVP = AdcEdit(GroupMsgOther, "EditVP", 160, 124, 50, 10);
  AdcLabel(GroupMsgOther, "LabelADC3VPUnit", "(dny, 1-30)", 216, 126, 120);
  // Shows what the device does in power-save mode; the page cannot change it.
  CheckPSOutOff->setEnabled(false);
  CheckPINAuth = AdcCheck(GroupMsgOther, "CheckPINAuth", "Kód zařízení", 8, 150, 400);
  CheckPINAuth->setToolTip(AdcText("Vyžadovat v příkazech PIN"));
  AdcHide({CheckNotAuth2, CheckOffOnLowBat, CheckPowerSave, CheckPSOutOff});
}

void TFrameKXADC3::BuildCounters()
{
  QWidget* p = SheetCounters;
  AdcHeader(p, "LabelCntName", "Název", 30, 150);
  AdcRotated(p, "LabelCntMentV", "Uvádět", 188);
  CntTemplLabel = AdcRowLabel(p, "CntTemplLabel", 4, 22);
  CntTemplName = AdcEdit(p, "CntTemplName", 30, kAdcRowsTop, 150, 40);
  CntTemplMentV = AdcCheck(p, "CntTemplMentV", "", 190, kAdcRowsTop + 1, 18);
  CheckSuppressZeros = AdcCheck(p, "CheckSuppressZeros", "Potlačit vedoucí nuly", 240, kAdcRowsTop + 1, 240);
  SBarCounters = AdcBar(p, "SBarCounters", 214);
  AdcHide({CntTemplLabel, CntTemplName, CntTemplMentV});
}

void TFrameKXADC3::BuildInputs()
{
  QWidget* p = SheetDIns;
  AdcHeader(p, "LabelDinName", "Název", 30, 90);
  AdcHeader(p, "LabelDinStateL", "Stav L", 125, 60);
  AdcHeader(p, "LabelDinStateH", "Stav H", 190, 60);
  AdcRotated(p, "LabelDinMessLHCaption", "Zpráva", 255);
  AdcHeader(p, "LabelDinMessLH", "Zpráva L->H", 277, 134);
  AdcRotated(p, "LabelDinMessHLCaption", "Zpráva", 416);
  AdcHeader(p, "LabelDinMessHL", "Zpráva H->L", 438, 134);
  AdcRotated(p, "LabelDinCpl", "Negovat", 578);
  AdcRotated(p, "LabelDinMent", "Uvádět", 603);
  DInTemplLabel = AdcRowLabel(p, "DInTemplLabel", 4, 22);
  DInTemplName = AdcEdit(p, "DInTemplName", 30, kAdcRowsTop, 90, 40);
  DInTemplStateL = AdcEdit(p, "DInTemplStateL", 125, kAdcRowsTop, 60, 40);
  DInTemplStateH = AdcEdit(p, "DInTemplStateH", 190, kAdcRowsTop, 60, 40);
  DInTemplCheckLH = AdcCheck(p, "DInTemplCheckLH", "", 257, kAdcRowsTop + 1, 18);
  DInTemplMsgLH = AdcEdit(p, "DInTemplMsgLH", 277, kAdcRowsTop, 134, 253);
  DinTemplUlistLH = AdcUsersButton(p, "DinTemplUlistLH", 389, kAdcRowsTop);
  DInTemplCheckHL = AdcCheck(p, "DInTemplCheckHL", "", 418, kAdcRowsTop + 1, 18);
  DInTemplMsgHL = AdcEdit(p, "DInTemplMsgHL", 438, kAdcRowsTop, 134, 253);
  DinTemplUlistHL = AdcUsersButton(p, "DinTemplUlistHL", 550, kAdcRowsTop);
  DInTemplCpl = AdcCheck(p, "DInTemplCpl", "", 580, kAdcRowsTop + 1, 18);
  DinTemplMent = AdcCheck(p, "DinTemplMent", "", 605, kAdcRowsTop + 1, 18);
  SBarDigIn = AdcBar(p, "SBarDigIn", 630);
  AdcHide({DInTemplLabel, DInTemplName, DInTemplStateL, DInTemplStateH, DInTemplCheckLH, DInTemplMsgLH, DInTemplCheckHL,
           DInTemplMsgHL, DInTemplCpl, DinTemplMent, DinTemplUlistLH, DinTemplUlistHL});
}

void TFrameKXADC3::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  AdcHeader(p, "LabelDoutName", "Název", 30, 110);
  AdcHeader(p, "LabelDoutStateL", "Stav L", 145, 80);
  AdcHeader(p, "LabelDoutStateH", "Stav H", 230, 80);
  AdcHeader(p, "LabelDoutImp", "Pulzní příkaz", 315, 80);
  LabelDoutImpulsLen = AdcHeader(p, "LabelDoutImpulsLen", "Délka [s]", 400, 50);
  AdcRotated(p, "LabelDoutCpl", "Negovat", 455);
  AdcRotated(p, "LabelDoutMent", "Uvádět", 480);
  DOutTemplLabel = AdcRowLabel(p, "DOutTemplLabel", 4, 22);
  DOutTemplName = AdcEdit(p, "DOutTemplName", 30, kAdcRowsTop, 110, 79);
  DOutTemplStateL = AdcEdit(p, "DOutTemplStateL", 145, kAdcRowsTop, 80, 79);
  DOutTemplStateH = AdcEdit(p, "DOutTemplStateH", 230, kAdcRowsTop, 80, 79);
  DOutTemplImp = AdcEdit(p, "DOutTemplImp", 315, kAdcRowsTop, 80, 79);
  DOutTemplImpLen = AdcEdit(p, "DOutTemplImpLen", 400, kAdcRowsTop, 50, 6);
  DOutTemplCpl = AdcCheck(p, "DOutTemplCpl", "", 457, kAdcRowsTop + 1, 18);
  DOutTemplMent = AdcCheck(p, "DOutTemplMent", "", 482, kAdcRowsTop + 1, 18);
  AdcLabel(p, "LabelADC3PulseTime", "Délka výst. impulsů:", 30, kAdcBelowRows + 2, 150);
  EditPulseTime = AdcEdit(p, "EditPulseTime", 180, kAdcBelowRows, 50, 6);
  AdcLabel(p, "LabelADC3PulseTimeUnit", "(sek., 0-25)", 236, kAdcBelowRows + 2, 120);
  AdcHide({LabelDoutImpulsLen, DOutTemplLabel, DOutTemplName, DOutTemplStateL, DOutTemplStateH, DOutTemplImp,
           DOutTemplImpLen, DOutTemplCpl, DOutTemplMent});
}

void TFrameKXADC3::BuildAnalogs()
{
  QWidget* p = SheetAIns;
  // The five zones behind their columns: low, low-middle, middle, middle-high, high.
  const struct {
    const char* name;
    int x, w;
    QColor colour;
  } zones[] = {{"ShapeAInL", 218, 64, QColor(0xC8, 0xDC, 0xFF)}, {"ShapeAInLM", 284, 92, QColor(0xC8, 0xF0, 0xF0)},
               {"ShapeAInM", 378, 64, QColor(0xC8, 0xFF, 0xC8)}, {"ShapeAInMH", 444, 92, QColor(0xFF, 0xF0, 0xC8)},
               {"ShapeAInH", 538, 64, QColor(0xFF, 0xD2, 0xC8)}};
  for (const auto& z : zones) {
    auto* f = AdcMake<QFrame>(p, z.name, z.x, 2, z.w, kAdcRowsTop + 8 * kRowPitch);
    f->setAutoFillBackground(true);
    QPalette palette = f->palette();
    palette.setColor(QPalette::Window, z.colour);
    f->setPalette(palette);
  }
  AdcRotated(p, "RLabelAInMentV", "Hodnotu", 28);
  AdcRotated(p, "RLabelAInMentS", "Zónu", 48);
  AdcHeader(p, "LabelAInName", "Název", 70, 100);
  RLabelAInCpl = AdcRotated(p, "RLabelAInCpl", "Negovat", 192);
  AdcHeader(p, "LabelAInStateL", "Stav L", 220, 60);
  AdcRotated(p, "RLabelAInLMLevel", "Úroveň L-M", 286);
  AdcRotated(p, "RLabelAInLMHyst", "Hystereze", 332);
  AdcHeader(p, "LabelAInStateM", "Stav M", 380, 60);
  AdcRotated(p, "RLabelAInMHLevel", "Úroveň M-H", 446);
  AdcRotated(p, "RLabelAInMHHyst", "Hystereze", 492);
  AdcHeader(p, "LabelAInStateH", "Stav H", 540, 60);
  AInTemplLabel = AdcRowLabel(p, "AInTemplLabel", 2, 22);
  AInTemplMentV = AdcCheck(p, "AInTemplMentV", "", 28, kAdcRowsTop + 1, 18);
  AInTemplMentS = AdcCheck(p, "AInTemplMentS", "", 48, kAdcRowsTop + 1, 18);
  AInTemplName = AdcEdit(p, "AInTemplName", 70, kAdcRowsTop, 118, 40);
  AInTemplCpl = AdcCheck(p, "AInTemplCpl", "", 194, kAdcRowsTop + 1, 18);
  AInTemplStateL = AdcEdit(p, "AInTemplStateL", 220, kAdcRowsTop, 60, 40);
  AInTemplLMLevel = AdcEdit(p, "AInTemplLMLevel", 286, kAdcRowsTop, 44, 12);
  AInTemplLMHyst = AdcEdit(p, "AInTemplLMHyst", 332, kAdcRowsTop, 42, 12);
  AInTemplStateM = AdcEdit(p, "AInTemplStateM", 380, kAdcRowsTop, 60, 40);
  AInTemplMHLevel = AdcEdit(p, "AInTemplMHLevel", 446, kAdcRowsTop, 44, 12);
  AInTemplMHHyst = AdcEdit(p, "AInTemplMHHyst", 492, kAdcRowsTop, 42, 12);
  AInTemplStateH = AdcEdit(p, "AInTemplStateH", 540, kAdcRowsTop, 60, 40);
  AInTemplDetail = AdcMake<QToolButton>(p, "AInTemplDetail", 606, kAdcRowsTop, 22, kAdcRowHeight);
  AInTemplDetail->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  SBarAnaIn = AdcBar(p, "SBarAnaIn", 632);
  AdcHide({AInTemplLabel, AInTemplMentV, AInTemplMentS, AInTemplName, AInTemplCpl, AInTemplStateL, AInTemplLMLevel,
           AInTemplLMHyst, AInTemplStateM, AInTemplMHLevel, AInTemplMHHyst, AInTemplStateH, AInTemplDetail});

  GroupBoxCredit = AdcMake<QGroupBox>(SheetCredit, "GroupBoxCredit", 4, 4, 300, 100);
  GroupBoxCredit->setTitle(AdcText("Kredit"));
  GroupBoxCredit->hide();
}
