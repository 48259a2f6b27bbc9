/*
 * Builds the analog unit's tabs as Qt controls at fixed coordinates, without tying any of them to
 * a setting. The constructor makes the tab control and its sheets, lets one Build method after
 * another fill them, and ends with every tab hidden. A table exists here only as headings and a
 * single row of template cells at kAdcRowsTop, which the binding copies downwards. The binding
 * reaches the controls through the public pointers set here, so a control it needs must be stored
 * in one of them or be findable by its object name.
 */
#include "devices/adc-term/ui/TFrameKXADC3.h"

#include "devices/pages/ui/FrameRows.h"
#include "devices/pages/ui/FramePages.h"
#include "devices/pages/ui/PageControls.h"
#include "platform/UiText.h"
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

TFrameKXADC3* TFrameKXADC3::CurrentFrameKXADC3 = nullptr;

namespace {

constexpr int kAdcRowHeight = 21;
constexpr int kAdcRowsTop = 80;  // below the column captions, turned ones included
// First free line under the eight rows, so that row copies do not cover what is placed there. With
// rows 23 pixels apart it is 80 + 184 + 6 = 270.
constexpr int kAdcBelowRows = kAdcRowsTop + 8 * kRowPitch + 6;
constexpr pagectl::RowGeometry kAdcRows{kAdcRowsTop, kAdcRowHeight};

// The captions are UTF-8 literals with Czech accents, so they have to be decoded as UTF-8 to show
// correctly.
QString AdcText(const char* utf8) { return QString::fromUtf8(utf8); }

QLabel* AdcHeader(QWidget* parent, const char* name, const char* text, int x, int w)
{
  return pagectl::Header(parent, kAdcRows, name, text, x, w);
}

QLabel* AdcRotated(QWidget* parent, const char* name, const char* text, int x)
{
  return pagectl::Rotated(parent, kAdcRows, name, text, x);
}

QLabel* AdcRowLabel(QWidget* parent, const char* name, int x, int w)
{
  return pagectl::RowLabel(parent, kAdcRows, name, x, w);
}

// A checkable button keeps a pressed state that other code can set and read, instead of springing
// back after a click.
QToolButton* AdcUsersButton(QWidget* parent, const char* name, int x, int y)
{
  auto* b = pagectl::Make<QToolButton>(parent, name, x, y, 22, kAdcRowHeight);
  b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
  b->setCheckable(true);
  return b;
}

// The bar is as tall as eight rows and its page step is eight, so a click beside the handle moves
// by one full window of rows. It is made hidden, and whoever needs scrolling has to show it and
// set its range.
QScrollBar* AdcBar(QWidget* parent, const char* name, int x)
{
  auto* b = pagectl::Make<QScrollBar>(parent, name, x, kAdcRowsTop, 17, 8 * kRowPitch);
  b->setOrientation(Qt::Vertical);
  b->setPageStep(8);
  b->hide();
  return b;
}

// The list holds plain QWidget pointers, so one call can mix labels, edits and buttons. Null
// entries are skipped.
void AdcHide(std::initializer_list<QWidget*> widgets)
{
  for (QWidget* w : widgets)
    if (w) w->hide();
}

} // namespace

TFrameKXADC3::TFrameKXADC3(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameKXADC3"));
  resize(620, 330);
  // SheetControl is an inherited member. It gets the same tab control as the class's own pointer,
  // before the ShowSheet calls below.
  PageControlKXADC3 = SheetControl = pagectl::FramePages(*this, "PageControlKXADC3");
  // Each entry hands over the address of a sheet pointer to be filled. The Build methods use those
  // pointers as parents, so this call has to come before them, and a new tab needs its entry here
  // first.
  pagectl::AddSheets(PageControlKXADC3, {{&SheetGeneral, "SheetGeneral", "Obecné"},
                                         {&SheetNumbers, "SheetNumbers", "Telefonní seznam"},
                                         {&SheetUsers, "SheetUsers", "Uživatelé"},
                                         {&SheetMsg, "SheetMsg", "SMS"},
                                         {&SheetCounters, "SheetCounters", "Čítače"},
                                         {&SheetDIns, "SheetDIns", "Digitální vstupy"},
                                         {&SheetDOuts, "SheetDOuts", "Digitální výstupy"},
                                         {&SheetAIns, "SheetAIns", "Analogové vstupy"},
                                         {&SheetCredit, "SheetCredit", "Kredit"}});
  BuildGeneral();
  BuildNumbers();
  BuildUsers();
  BuildMessages();
  BuildCounters();
  BuildInputs();
  BuildOutputs();
  BuildAnalogs();
  // No tab is visible until a binding picks those of its unit's generation, so an unbound frame
  // shows no empty tables.
  for (QWidget* s : {SheetGeneral, SheetNumbers, SheetUsers, SheetMsg, SheetCounters, SheetDIns, SheetDOuts, SheetAIns,
                     SheetCredit})
    ShowSheet(s, false);
  CurrentFrameKXADC3 = this;
  InitDocking(PageControlKXADC3);
}

TFrameKXADC3::~TFrameKXADC3()
{
  // Clears the pointer only if it still means this frame. If frame B is made after frame A, the
  // pointer holds B, and destroying A must leave it alone.
  if (CurrentFrameKXADC3 == this) CurrentFrameKXADC3 = nullptr;
}

void TFrameKXADC3::BuildGeneral()
{
  GroupDevice = pagectl::Make<QGroupBox>(SheetGeneral, "GroupDevice", 4, 4, 420, 122);
  GroupDevice->setTitle(AdcText(" Zařízení "));
  pagectl::Label(GroupDevice, "LabelADC3StationName", "Název stanice:", 8, 22, 130);
  EditStationName = pagectl::Edit(GroupDevice, kAdcRows, "EditStationName", 140, 20, 180, 40);
  pagectl::Label(GroupDevice, "LabelADC3PIN", "PIN:", 8, 48, 130);
  EditPIN = pagectl::Edit(GroupDevice, kAdcRows, "EditPIN", 140, 46, 80, 8);
  pagectl::Label(GroupDevice, "LabelADC3SCA", "Servisní centrum:", 8, 74, 130);
  ComboSCA = pagectl::Make<QComboBox>(GroupDevice, "ComboSCA", 140, 72, 180, kAdcRowHeight);
  // No entries are added here, and an editable box also accepts a number that is not in its list.
  ComboSCA->setEditable(true);
  LabelSCADesc = pagectl::Label(GroupDevice, "LabelSCADesc", "(číslo SMS centra operátora)", 140, 96, 270);
}

void TFrameKXADC3::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  // Each column pairs a heading with the template cell beneath it; the row number has no heading,
  // hence the empty braces. The check boxes start two pixels right of their headings, for instance
  // 248 under 246.
  TelTempl = rowkit::MakeTemplates(
      p, kAdcRows,
      rowkit::PhoneLayout{.Number = {{}, {"TelTemplLabel", 4, 30}},
                          .Phone = {{"LabelADC3TelNumber", "Telefonní číslo", 40, 200}, {"TelTemplPhone", 40, 200, 40}},
                          .Accept = {{"LabelADC3TelAccept", "Příkazy", 246}, {"TelTemplAccept", 248}},
                          .Events = {{"LabelADC3TelSend", "Zasílat stav", 270}, {"TelTemplSend", 272}}});
  pagectl::Label(p, "LabelInternationalPrefix", "Mezinárodní předvolba", 320, kAdcRowsTop + 2, 160);
  EditInternationalPrefix = pagectl::Edit(p, kAdcRows, "EditInternationalPrefix", 480, kAdcRowsTop, 70, 10);
  CheckAlwaysInterNumber = pagectl::Check(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 320,
                                    kAdcRowsTop + 30, 260);
}

void TFrameKXADC3::BuildUsers()
{
  QWidget* p = SheetUsers;
  VSTGlobalUserList = new platform::VirtualStringTree(p);
  VSTGlobalUserList->setObjectName(QStringLiteral("VSTGlobalUserList"));
  // The four columns below take 120 + 130 + 70 + 120 = 440 pixels, which leaves 30 of the table's
  // 470 for its frame and a vertical scroll bar.
  VSTGlobalUserList->setGeometry(4, 4, 470, 270);
  // Users are typed in the table as in the user dialogs.
  VSTGlobalUserList->Editable = true;
  // Users form a flat list, so the top level needs no expand arrows or the indent they bring.
  VSTGlobalUserList->setRootIsDecorated(false);
  // The table's columns: name, phone, code, prefix.
  const std::pair<const char*, int> columns[] = {
      {"Jméno", 120}, {"Telefonní číslo", 130}, {"Kód", 70}, {"Prefix zprávy", 120}};
  // The tree takes its texts in the interface's code page, as the language files give them.
  for (auto [caption, width] : columns) VSTGlobalUserList->AddColumn(platform::Utf8ToUi(caption), width);
  BtnAddGlobalUser = pagectl::Make<QPushButton>(p, "BtnAddGlobalUser", 482, 4, 100, 25);
  BtnAddGlobalUser->setText(AdcText("Přidat"));
  BtnDelGlobalUser = pagectl::Make<QPushButton>(p, "BtnDelGlobalUser", 482, 34, 100, 25);
  BtnDelGlobalUser->setText(AdcText("Odebrat"));
  BtnEditGlobalUser = pagectl::Make<QPushButton>(p, "BtnEditGlobalUser", 482, 64, 100, 25);
  BtnEditGlobalUser->setText(AdcText("Upravit"));
}

void TFrameKXADC3::BuildMessages()
{
  QWidget* p = SheetMsg;
  GroupMsgSendOn = pagectl::Make<QGroupBox>(p, "GroupMsgSendOn", 4, 4, 600, 94);
  GroupMsgSendOn->setTitle(AdcText(" Zpráva při ... "));
  // Which text goes with which change: the rows name the event, these the two directions.
  pagectl::Label(GroupMsgSendOn, "LabelADC3MsgOn", "Obnovení napájení, zapnutí", 160, 20, 180);
  pagectl::Label(GroupMsgSendOn, "LabelADC3MsgOff", "Výpadek napájení, vypnutí", 370, 20, 196);
  CheckPowerReport = pagectl::Check(GroupMsgSendOn, "CheckPowerReport", "Změně napájení", 8, 40, 150);
  EditPowerUp = pagectl::Edit(GroupMsgSendOn, kAdcRows, "EditPowerUp", 160, 38, 180, 253);
  // The first message edit ends at 160 + 180 = 340 and the next starts at 370, so the 22-pixel
  // button fits between them, from 342 to 364.
  BtnPowerUp = AdcUsersButton(GroupMsgSendOn, "BtnPowerUp", 342, 38);
  EditPowerDown = pagectl::Edit(GroupMsgSendOn, kAdcRows, "EditPowerDown", 370, 38, 196, 253);
  BtnPowerDown = AdcUsersButton(GroupMsgSendOn, "BtnPowerDown", 568, 38);
  CheckSwitchReport = pagectl::Check(GroupMsgSendOn, "CheckSwitchReport", "Zapnutí/vypnutí", 8, 66, 150);
  EditSwitchOn = pagectl::Edit(GroupMsgSendOn, kAdcRows, "EditSwitchOn", 160, 64, 180, 253);
  BtnSwitchOn = AdcUsersButton(GroupMsgSendOn, "BtnSwitchOn", 342, 64);
  EditSwitchOff = pagectl::Edit(GroupMsgSendOn, kAdcRows, "EditSwitchOff", 370, 64, 196, 253);
  BtnSwitchOff = AdcUsersButton(GroupMsgSendOn, "BtnSwitchOff", 568, 64);
  // The positions are fixed, so hiding these buttons leaves their gaps in the rows and showing
  // them later moves nothing.
  AdcHide({BtnPowerUp, BtnPowerDown, BtnSwitchOn, BtnSwitchOff});

  GroupMsgOther = pagectl::Make<QGroupBox>(p, "GroupMsgOther", 4, 104, 600, 176);
  GroupMsgOther->setTitle(AdcText(" Ostatní "));
  CheckSendAlwaysToT0 = pagectl::Check(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu odesílat vždy i na T1", 8, 20, 400);
  CheckNotAuth2 = pagectl::Check(GroupMsgOther, "CheckNotAuth2", "Zpráva o nepovoleném přístupu na T1", 8, 40, 400);
  CheckOffOnLowBat = pagectl::Check(GroupMsgOther, "CheckOffOnLowBat", "Vypnout při nízkém napětí baterie", 8, 60, 400);
  CheckPowerSave = pagectl::Check(GroupMsgOther, "CheckPowerSave", "Úsporný režim", 8, 80, 400);
  CheckPSOutOff = pagectl::Check(GroupMsgOther, "CheckPSOutOff", "V úsporném režimu vypnout výstupy", 8, 100, 400);
  pagectl::Label(GroupMsgOther, "LabelADC3VP", "Doba platnosti zpráv:", 8, 126, 150);
  EditVP = pagectl::Edit(GroupMsgOther, kAdcRows, "EditVP", 160, 124, 50, 10);
  pagectl::Label(GroupMsgOther, "LabelADC3VPUnit", "(dny, 1-30)", 216, 126, 120);
  // Shows what the device does in power-save mode; the page cannot change it.
  CheckPSOutOff->setEnabled(false);
  CheckPINAuth = pagectl::Check(GroupMsgOther, "CheckPINAuth", "Kód zařízení", 8, 150, 400);
  CheckPINAuth->setToolTip(AdcText("Vyžadovat v příkazech PIN"));
  // These options start hidden, while the ones for the status message and the PIN start visible.
  // CheckPSOutOff is both disabled and hidden, and showing it later does not enable it.
  AdcHide({CheckNotAuth2, CheckOffOnLowBat, CheckPowerSave, CheckPSOutOff});
}

void TFrameKXADC3::BuildCounters()
{
  QWidget* p = SheetCounters;
  CntTempl = rowkit::MakeTemplates(
      p, kAdcRows,
      rowkit::NamedLayout{.Number = {{}, {"CntTemplLabel", 4, 22}},
                          .Name = {{"LabelCntName", "Název", 30, 150}, {"CntTemplName", 30, 150, 40}},
                          .Mention = {{"LabelCntMentV", "Uvádět", 188}, {"CntTemplMentV", 190}}});
  // Placed to the right of the scroll bar, which covers 214 to 231, and level with the first row's
  // check box.
  CheckSuppressZeros = pagectl::Check(p, "CheckSuppressZeros", "Potlačit vedoucí nuly", 240, kAdcRowsTop + 1, 240);
  SBarCounters = AdcBar(p, "SBarCounters", 214);
}

void TFrameKXADC3::BuildInputs()
{
  QWidget* p = SheetDIns;
  // For each direction the check box stands before its message: LH has its box at 239 and its text
  // from 259 to 387, HL its box at 392 and its text from 412 to 540.
  DInTempl = rowkit::MakeTemplates(
      p, kAdcRows,
      rowkit::InputLayout{
          .Number = {{}, {"DInTemplLabel", 4, 22}},
          .Name = {{"LabelDinName", "Název", 30, 85}, {"DInTemplName", 30, 85, 40}},
          .StateL = {{"LabelDinStateL", "Stav L", 119, 55}, {"DInTemplStateL", 119, 55, 40}},
          .StateH = {{"LabelDinStateH", "Stav H", 178, 55}, {"DInTemplStateH", 178, 55, 40}},
          .MessLH = {{"LabelDinMessLH", "Zpráva L->H", 259, 128}, {"DInTemplMsgLH", 259, 128, 253}},
          .MessHL = {{"LabelDinMessHL", "Zpráva H->L", 412, 128}, {"DInTemplMsgHL", 412, 128, 253}},
          .LH = {{"LabelDinMessLHCaption", "Zpráva", 237}, {"DInTemplCheckLH", 239}},
          .HL = {{"LabelDinMessHLCaption", "Zpráva", 390}, {"DInTemplCheckHL", 392}},
          .Negate = {{"LabelDinCpl", "Negovat", 544}, {"DInTemplCpl", 546}},
          .Mention = {{"LabelDinMent", "Uvádět", 566}, {"DinTemplMent", 568}}});
  // Generation 3's users of each transition, beside its message.
  DinTemplUlistLH = AdcUsersButton(p, "DinTemplUlistLH", 365, kAdcRowsTop);
  // Each button ends where the message edit of its direction ends: here 518 + 22 = 412 + 128 =
  // 540, and for LH 365 + 22 = 259 + 128 = 387. At full width the edit therefore shares its last
  // 22 pixels with the button.
  DinTemplUlistHL = AdcUsersButton(p, "DinTemplUlistHL", 518, kAdcRowsTop);
  SBarDigIn = AdcBar(p, "SBarDigIn", 592);
  AdcHide({DinTemplUlistLH, DinTemplUlistHL});
}

void TFrameKXADC3::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  // A local copy of the common output columns. The three assignments below set the pulse length,
  // negate and mention columns for this page only, while the others keep their shared positions.
  rowkit::OutputLayout columns = TermOutputColumns();
  columns.PulseLength = {{"LabelDoutImpulsLen", "Délka [s]", 400, 50}, {"DOutTemplImpLen", 400, 50, 6}};
  columns.Negate = {{"LabelDoutCpl", "Negovat", 455}, {"DOutTemplCpl", 457}};
  columns.Mention = {{"LabelDoutMent", "Uvádět", 480}, {"DOutTemplMent", 482}};
  DOutTempl = rowkit::MakeTemplates(p, kAdcRows, columns);
  // Generation 3's column; the binding shows it.
  LabelDoutImpulsLen = p->findChild<QLabel*>(QStringLiteral("LabelDoutImpulsLen"));
  // The heading was looked up by object name, and findChild returns null when nothing matches. The
  // name in the PulseLength column above and the one in the lookup must therefore change together,
  // or this call would go through a null pointer.
  LabelDoutImpulsLen->hide();
  pagectl::Label(p, "LabelADC3PulseTime", "Délka výst. impulsů:", 30, kAdcBelowRows + 2, 150);
  EditPulseTime = pagectl::Edit(p, kAdcRows, "EditPulseTime", 180, kAdcBelowRows, 50, 6);
  pagectl::Label(p, "LabelADC3PulseTimeUnit", "(sek., 0-25)", 236, kAdcBelowRows + 2, 120);
}

void TFrameKXADC3::BuildAnalogs()
{
  QWidget* p = SheetAIns;
  // The five zones behind their columns: low, low-middle, middle, middle-high, high.
  const struct {
    const char* name;
    int x, w;
    QColor colour;
  } zones[] = {{"ShapeAInL", 174, 52, QColor(0xC8, 0xDC, 0xFF)}, {"ShapeAInLM", 226, 120, QColor(0xC8, 0xF0, 0xF0)},
               {"ShapeAInM", 346, 52, QColor(0xC8, 0xFF, 0xC8)}, {"ShapeAInMH", 398, 120, QColor(0xFF, 0xF0, 0xC8)},
               {"ShapeAInH", 518, 52, QColor(0xFF, 0xD2, 0xC8)}};
  // The bands are made before the headings and cells because Qt stacks later siblings above
  // earlier ones; made afterwards, they would cover the table. They meet without gaps: 174 + 52 =
  // 226, 226 + 120 = 346, and so on up to 570.
  for (const auto& z : zones) {
    auto* f = pagectl::Make<QFrame>(p, z.name, z.x, 2, z.w, kAdcRowsTop + 8 * kRowPitch);
    // Without this a plain child widget does not paint its Window colour, and the band would stay
    // invisible.
    f->setAutoFillBackground(true);
    QPalette palette = f->palette();
    palette.setColor(QPalette::Window, z.colour);
    f->setPalette(palette);
  }
  AdcRotated(p, "RLabelAInMentV", "Hodnotu", 20);
  AdcRotated(p, "RLabelAInMentS", "Zónu", 38);
  AdcHeader(p, "LabelAInName", "Název", 60, 90);
  RLabelAInCpl = AdcRotated(p, "RLabelAInCpl", "Negovat", 152);
  AdcHeader(p, "LabelAInStateL", "Stav L", 176, 48);
  AdcRotated(p, "RLabelAInLMLevel", "Úroveň L-M", 228);
  AdcRotated(p, "RLabelAInLMHyst", "Hystereze", 292);
  AdcHeader(p, "LabelAInStateM", "Stav M", 348, 48);
  AdcRotated(p, "RLabelAInMHLevel", "Úroveň M-H", 400);
  AdcRotated(p, "RLabelAInMHHyst", "Hystereze", 464);
  AdcHeader(p, "LabelAInStateH", "Stav H", 520, 48);
  AInTemplLabel = AdcRowLabel(p, "AInTemplLabel", 0, 18);
  AInTemplMentV = pagectl::Check(p, "AInTemplMentV", "", 22, kAdcRowsTop + 1, 18);
  AInTemplMentS = pagectl::Check(p, "AInTemplMentS", "", 40, kAdcRowsTop + 1, 18);
  AInTemplName = pagectl::Edit(p, kAdcRows, "AInTemplName", 60, kAdcRowsTop, 90, 40);
  AInTemplCpl = pagectl::Check(p, "AInTemplCpl", "", 154, kAdcRowsTop + 1, 18);
  // The cells from here on keep two pixels clear of their band's edges. State L spans 176 to 224
  // inside 174 to 226; the L-M level and hysteresis span 228 to 290 and 292 to 344 inside 226 to
  // 346. Moving a band means moving its cells and headings too.
  AInTemplStateL = pagectl::Edit(p, kAdcRows, "AInTemplStateL", 176, kAdcRowsTop, 48, 40);
  AInTemplLMLevel = pagectl::Edit(p, kAdcRows, "AInTemplLMLevel", 228, kAdcRowsTop, 62, 12);
  AInTemplLMHyst = pagectl::Edit(p, kAdcRows, "AInTemplLMHyst", 292, kAdcRowsTop, 52, 12);
  AInTemplStateM = pagectl::Edit(p, kAdcRows, "AInTemplStateM", 348, kAdcRowsTop, 48, 40);
  AInTemplMHLevel = pagectl::Edit(p, kAdcRows, "AInTemplMHLevel", 400, kAdcRowsTop, 62, 12);
  AInTemplMHHyst = pagectl::Edit(p, kAdcRows, "AInTemplMHHyst", 464, kAdcRowsTop, 52, 12);
  AInTemplStateH = pagectl::Edit(p, kAdcRows, "AInTemplStateH", 520, kAdcRowsTop, 48, 40);
  AInTemplDetail = pagectl::Make<QToolButton>(p, "AInTemplDetail", 572, kAdcRowsTop, 22, kAdcRowHeight);
  AInTemplDetail->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  SBarAnaIn = AdcBar(p, "SBarAnaIn", 598);
  // These cells are made one by one, so they have to be hidden explicitly; a cell added to the row
  // belongs in this list too, or the bare template would show on the page.
  AdcHide({AInTemplLabel, AInTemplMentV, AInTemplMentS, AInTemplName, AInTemplCpl, AInTemplStateL, AInTemplLMLevel,
           AInTemplLMHyst, AInTemplStateM, AInTemplMHLevel, AInTemplMHHyst, AInTemplStateH, AInTemplDetail});

  // The credit tab has no Build method of its own, so its only control is made here, on
  // SheetCredit rather than on the analog sheet.
  GroupBoxCredit = pagectl::Make<QGroupBox>(SheetCredit, "GroupBoxCredit", 4, 4, 300, 100);
  GroupBoxCredit->setTitle(AdcText("Kredit"));
  GroupBoxCredit->hide();
}

#include "moc_TFrameKXADC3.cpp"
