/*
 * Builds a seven-tab settings page from Qt controls at fixed coordinates and supplies the means to
 * fill its tables. The constructor makes the sheets, has the Build methods fill them and hides all
 * the tabs; ShowSheets(true) later brings up all but the credit tab. The tables start as headings
 * over one row of template cells, and Row turns such a cell into the visible control of a given
 * row. Nothing here reads or writes a setting: the binding does that through the public pointers
 * and the copies Row returns.
 */
#include "devices/adc-term/ui/TFrameKXTERM.h"

#include "devices/pages/ui/FrameRows.h"
#include "devices/pages/ui/FramePages.h"
#include "devices/pages/ui/PageControls.h"
#include "platform/ui/TabPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

TFrameKXTERM* TFrameKXTERM::CurrentFrameKXTERM = nullptr;

namespace {

constexpr int kTermRowHeight = 21;
constexpr int kTermRowsTop = 76;  // below the column captions, turned ones included
// Headings and template cells take their height from this, so changing kTermRowsTop moves the
// tables as a whole. The general and message tabs pass their own y values and use only the row
// height.
constexpr pagectl::RowGeometry kTermRows{kTermRowsTop, kTermRowHeight};
QString TermText(const char* utf8) { return QString::fromUtf8(utf8); }

// The box sits one pixel lower than the edits of its row. At 18 pixels wide, two can stand side by
// side, as at 148 and 166.
QCheckBox* TermRowCheck(QWidget* parent, const char* name, int x)
{
  return pagectl::Check(parent, name, "", x, kTermRowsTop + 1, 18);
}

// A zone of the analog page: a coloured band behind its columns.
QFrame* TermZone(QWidget* parent, const char* name, int x, int w, const QColor& colour)
{
  // The band starts at 2 and is tall enough for the headings and nine rows. With a 23-pixel pitch
  // it ends at 2 + 76 + 207 = 285, just below the ninth row, which ends at 76 + 184 + 21 = 281.
  auto* f = pagectl::Make<QFrame>(parent, name, x, 2, w, kTermRowsTop + 9 * kRowPitch);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, colour);
  f->setPalette(p);
  f->setAutoFillBackground(true);
  // Puts the band behind all its siblings, so it cannot cover headings or cells whatever order
  // they are made in.
  f->lower();
  return f;
}

// Sets both the Window and the Button role, since a style may draw a control's background from
// either. The fill flag makes the widget paint the colour itself.
void TermColour(QWidget* w, const QColor& colour)
{
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::Button, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// Every pointer is used without a check, so the widgets listed must already have been made.
void TermHide(std::initializer_list<QWidget*> templates)
{
  for (QWidget* t : templates) t->hide();
}

} // namespace

TFrameKXTERM::TFrameKXTERM(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameKXTERM"));
  resize(633, 326);
  PageControlKXTERM = pagectl::FramePages(*this, "PageControlKXTERM");
  pagectl::AddSheets(PageControlKXTERM, {{&SheetGeneral, "SheetGeneral", "Obecné"},
                                         {&SheetNumbers, "SheetNumbers", "Telef. čísla"},
                                         {&SheetDIns, "SheetDIns", "Log. vstupy"},
                                         {&SheetDOuts, "SheetDOuts", "Log. výstupy"},
                                         {&SheetAIns, "SheetAIns", "Analog. vstupy"},
                                         {&SheetMsg, "SheetMsg", "SMS zprávy"},
                                         {&SheetCredit, "SheetCredit", "Kredit"}});
  BuildGeneral();
  BuildNumbers();
  BuildInputs();
  BuildOutputs();
  BuildAnalogs();
  BuildMessages();
  // The credit sheet holds only this hidden box, so it is made here without a Build method.
  GroupCredit = pagectl::Make<QGroupBox>(SheetCredit, "GroupCredit", 4, 4, 300, 100);
  GroupCredit->setTitle(TermText("Test kreditu"));
  GroupCredit->hide();
  // Runs after the sheets exist, as it works on their pointers. The page starts with no tabs until
  // someone calls ShowSheets(true).
  ShowSheets(false);
  CurrentFrameKXTERM = this;
  InitDocking(PageControlKXTERM);
}

TFrameKXTERM::~TFrameKXTERM()
{
  // A frame made later has taken the pointer over, and destroying this one must not clear it.
  if (CurrentFrameKXTERM == this) CurrentFrameKXTERM = nullptr;
}

// Switches the six working tabs together. The credit tab is hidden on every call, even with shown
// set to true.
void TFrameKXTERM::ShowSheets(bool shown)
{
  for (QWidget* sheet : {SheetGeneral, SheetNumbers, SheetDIns, SheetDOuts, SheetAIns, SheetMsg})
    platform::SetPageShown(*PageControlKXTERM, sheet, shown);
  platform::SetPageShown(*PageControlKXTERM, SheetCredit, false);
}

void TFrameKXTERM::BuildGeneral()
{
  GroupDevice = pagectl::Make<QGroupBox>(SheetGeneral, "GroupDevice", 4, 4, 460, 150);
  GroupDevice->setTitle(TermText("Zařízení"));
  pagectl::Label(GroupDevice, "LabelStationName", "Jméno stanice:", 8, 22, 120);
  EditStationName = pagectl::Edit(GroupDevice, kTermRows, "EditStationName", 130, 20, 200, 100);
  pagectl::Label(GroupDevice, "LabelPIN", "PIN SIM karty:", 8, 48, 120);
  EditPIN = pagectl::Edit(GroupDevice, kTermRows, "EditPIN", 130, 46, 80, 8);
  pagectl::Label(GroupDevice, "LabelSCA", "SMS centrum:", 8, 74, 120);
  ComboSCA = pagectl::Make<QComboBox>(GroupDevice, "ComboSCA", 130, 72, 200, kTermRowHeight);
  ComboSCA->setEditable(true);
  LabelSCADesc = pagectl::Label(GroupDevice, "LabelSCADesc",
                                "Číslo SMS centra operátora v mezinárodním tvaru (+420...).", 8, 100, 440, 40);
  // The hint is given 40 pixels of height for a second line, which a label uses only when wrapping
  // is on.
  LabelSCADesc->setWordWrap(true);
  ImageDevice = pagectl::Make<QLabel>(SheetGeneral, "ImageDevice", 480, 12, 64, 64);
  // The picture comes from the current style, so no image file is needed and its look follows the
  // desktop.
  ImageDevice->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64));
}

void TFrameKXTERM::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  TelTempl = rowkit::MakeTemplates(
      p, kTermRows,
      rowkit::PhoneLayout{.Number = {{}, {"TelTemplLabel", 4, 30}},
                          .Phone = {{"LabelTelPhone", "Telefonní číslo", 40, 200}, {"TelTemplPhone", 40, 200, 40}},
                          .Accept = {{"LabelTelAccept", "Příjem SMS", 246}, {"TelTemplAccept", 248}},
                          .Events = {{"LabelTelSend", "Události", 270}, {"TelTemplSend", 272}}});
  pagectl::Label(p, "LabelInternationalPrefix", "Mezinárodní předvolba:", 310, kTermRowsTop + 2, 150);
  EditInternationalPrefix = pagectl::Edit(p, kTermRows, "EditInternationalPrefix", 462, kTermRowsTop, 70, 10);
  CheckAlwaysInterNumber = pagectl::Check(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 310,
                                          kTermRowsTop + 28, 300);
}

void TFrameKXTERM::BuildInputs()
{
  QWidget* p = SheetDIns;
  // The x values alone place the columns. Negate is listed before Mention yet stands to its right,
  // at 552 against 528, because designated initialisers must follow the order in which the struct
  // declares its members.
  DInTempl = rowkit::MakeTemplates(
      p, kTermRows,
      rowkit::InputLayout{
          .Number = {{}, {"DInTemplLabel", 4, 22}},
          .Name = {{"LabelDinName", "Název", 30, 90}, {"DInTemplName", 30, 90, 40}},
          .StateL = {{"LabelDinStateL", "Stav L", 125, 60}, {"DInTemplStateL", 125, 60, 40}},
          .StateH = {{"LabelDinStateH", "Stav H", 190, 60}, {"DInTemplStateH", 190, 60, 40}},
          .MessLH = {{"LabelDinMsgLH", "Zpráva L->H", 277, 110}, {"DInTemplMsgLH", 277, 110, 253}},
          .MessHL = {{"LabelDinMsgHL", "Zpráva H->L", 412, 110}, {"DInTemplMsgHL", 412, 110, 253}},
          .LH = {{"LabelDinCheckLH", "Zpráva", 255}, {"DInTemplCheckLH", 257}},
          .HL = {{"LabelDinCheckHL", "Zpráva", 390}, {"DInTemplCheckHL", 392}},
          .Negate = {{"LabelDinCpl", "Prohodit", 550}, {"DInTemplCpl", 552}},
          .Mention = {{"LabelDinMent", "Uvádět", 526}, {"DinTemplMent", 528}}});
  // The two pixels taken off are the gap below the last row. With a 23-pixel pitch the bar ends at
  // 76 + 184 - 2 = 258, level with the eighth row: 76 + 161 + 21 = 258.
  SBarDigIn = pagectl::Make<QScrollBar>(p, "SBarDigIn", 578, kTermRowsTop, 17, 8 * kRowPitch - 2);
  SBarDigIn->setOrientation(Qt::Vertical);
  SBarDigIn->setPageStep(8);
  SBarDigIn->hide();
}

void TFrameKXTERM::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  // Here too the screen order differs from the listing: Mention at 477 comes before Negate at 502.
  // The pulse length has a column of its own, so each output row carries its own value.
  DOutTempl = rowkit::MakeTemplates(
      p, kTermRows,
      rowkit::OutputLayout{
          .Number = {{}, {"DOutTemplLabel", 4, 22}},
          .Name = {{"LabelDoutName", "Název", 30, 100}, {"DOutTemplName", 30, 100, 79}},
          .StateL = {{"LabelDoutStateL", "Stav L", 135, 80}, {"DOutTemplStateL", 135, 80, 79}},
          .StateH = {{"LabelDoutStateH", "Stav H", 220, 80}, {"DOutTemplStateH", 220, 80, 79}},
          .Pulse = {{"LabelDoutImp", "Pulzní příkaz", 305, 90}, {"DOutTemplImp", 305, 90, 79}},
          .PulseLength = {{"LabelDoutImpLen", "Délka pulzu [s]", 400, 70}, {"DOutTemplImpLen", 400, 70, 6}},
          .Negate = {{"LabelDoutCpl", "Negovat", 500}, {"DOutTemplCpl", 502}},
          .Mention = {{"LabelDoutMent", "Uvádět", 475}, {"DOutTemplMent", 477}}});
}

void TFrameKXTERM::BuildAnalogs()
{
  QWidget* p = SheetAIns;
  // The two colours for the areas between zones are used twice, for the bands and for the check
  // boxes lying on them, so a change here keeps both in step.
  const QColor low(0xC8, 0xDC, 0xFF), lowMiddle(0xDC, 0xF0, 0xDC), middle(0xC8, 0xF0, 0xC8),
      middleHigh(0xFF, 0xF0, 0xC8), high(0xFF, 0xD2, 0xC8);
  // Neighbouring bands are two pixels apart: the first ends at 96 + 48 = 144 and the next starts
  // at 146. Each heading and cell below must stay within the band of its zone.
  TermZone(p, "ShapeZoneL", 96, 48, low);
  TermZone(p, "ShapeZoneLM", 146, 132, lowMiddle);
  TermZone(p, "ShapeZoneM", 280, 48, middle);
  TermZone(p, "ShapeZoneMH", 330, 132, middleHigh);
  TermZone(p, "ShapeZoneH", 464, 48, high);
  pagectl::Header(p, kTermRows, "LabelAinName", "Název", 24, 70);
  pagectl::Header(p, kTermRows, "LabelAinStateL", "Stav L", 98, 44);
  pagectl::Rotated(p, kTermRows, "LabelAinLMUp", "L->M", 147);
  pagectl::Rotated(p, kTermRows, "LabelAinLMDown", "M->L", 165);
  pagectl::Header(p, kTermRows, "LabelAinLMLevel", "Úroveň L/M", 186, 48);
  pagectl::Header(p, kTermRows, "LabelAinLMHyst", "Hyst.", 236, 40);
  pagectl::Header(p, kTermRows, "LabelAinStateM", "Stav M", 282, 44);
  pagectl::Rotated(p, kTermRows, "LabelAinMHUp", "M->H", 331);
  pagectl::Rotated(p, kTermRows, "LabelAinMHDown", "H->M", 349);
  pagectl::Header(p, kTermRows, "LabelAinMHLevel", "Úroveň M/H", 370, 48);
  pagectl::Header(p, kTermRows, "LabelAinMHHyst", "Hyst.", 420, 40);
  pagectl::Header(p, kTermRows, "LabelAinStateH", "Stav H", 466, 44);
  pagectl::Rotated(p, kTermRows, "LabelAinMentS", "Uvádět stav", 515);
  pagectl::Rotated(p, kTermRows, "LabelAinMentV", "Uvést hodn.", 535);
  pagectl::Rotated(p, kTermRows, "LabelAinCpl", "Negovat", 555);
  AInTemplLabel = pagectl::RowLabel(p, kTermRows, "AInTemplLabel", 2, 20);
  AInTemplName = pagectl::Edit(p, kTermRows, "AInTemplName", 24, kTermRowsTop, 70, 40);
  AInTemplStateL = pagectl::Edit(p, kTermRows, "AInTemplStateL", 98, kTermRowsTop, 44, 40);
  // Each boundary has two boxes, one per direction. By the headings above, Up stands for L->M or
  // M->H and Down for the way back.
  AInTemplLMUp = TermRowCheck(p, "AInTemplLMUp", 148);
  AInTemplLMDown = TermRowCheck(p, "AInTemplLMDown", 166);
  AInTemplLMLevel = pagectl::Edit(p, kTermRows, "AInTemplLMLevel", 186, kTermRowsTop, 48, 12);
  AInTemplLMHyst = pagectl::Edit(p, kTermRows, "AInTemplLMHyst", 236, kTermRowsTop, 40, 12);
  AInTemplStateM = pagectl::Edit(p, kTermRows, "AInTemplStateM", 282, kTermRowsTop, 44, 40);
  AInTemplMHUp = TermRowCheck(p, "AInTemplMHUp", 332);
  AInTemplMHDown = TermRowCheck(p, "AInTemplMHDown", 350);
  AInTemplMHLevel = pagectl::Edit(p, kTermRows, "AInTemplMHLevel", 370, kTermRowsTop, 48, 12);
  AInTemplMHHyst = pagectl::Edit(p, kTermRows, "AInTemplMHHyst", 420, kTermRowsTop, 40, 12);
  AInTemplStateH = pagectl::Edit(p, kTermRows, "AInTemplStateH", 466, kTermRowsTop, 44, 40);
  AInTemplMentS = TermRowCheck(p, "AInTemplMentS", 516);
  AInTemplMentV = TermRowCheck(p, "AInTemplMentV", 536);
  AInTemplCpl = TermRowCheck(p, "AInTemplCpl", 556);
  AInTemplDetail = pagectl::Make<QToolButton>(p, "AInTemplDetail", 578, kTermRowsTop, 22, kTermRowHeight);
  AInTemplDetail->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  // A box must match the band under it: 148 and 166 lie in the band from 146 to 278, and 332 and
  // 350 in the one from 330 to 462. Row carries the tint over to the copies.
  for (QCheckBox* c : {AInTemplLMUp, AInTemplLMDown}) TermColour(c, lowMiddle);
  for (QCheckBox* c : {AInTemplMHUp, AInTemplMHDown}) TermColour(c, middleHigh);
  // This table is sized for nine rows, one more than the digital inputs, so bar and bands both use
  // nine row pitches.
  SBarAnaIn = pagectl::Make<QScrollBar>(p, "SBarAnaIn", 604, kTermRowsTop, 17, 9 * kRowPitch - 2);
  SBarAnaIn->setOrientation(Qt::Vertical);
  SBarAnaIn->hide();
  // The templates stay hidden for good and serve only as patterns. A new cell has to be added
  // here, or it would show through under the first row's copy.
  TermHide({AInTemplLabel, AInTemplName, AInTemplStateL, AInTemplStateM, AInTemplStateH, AInTemplLMLevel,
            AInTemplLMHyst, AInTemplMHLevel, AInTemplMHHyst, AInTemplLMUp, AInTemplLMDown, AInTemplMHUp,
            AInTemplMHDown, AInTemplMentS, AInTemplMentV, AInTemplCpl, AInTemplDetail});
}

void TFrameKXTERM::BuildMessages()
{
  QWidget* p = SheetMsg;
  GroupMsgSendOn = pagectl::Make<QGroupBox>(p, "GroupMsgSendOn", 4, 4, 604, 166);
  GroupMsgSendOn->setTitle(TermText("Posílat zprávu při"));
  // Takes the pointer by reference, so the call fills the member itself. The label is set two
  // pixels lower than the edit to line up with its text.
  const auto message = [this](QLineEdit*& edit, const char* labelName, const char* caption, const char* editName,
                              int y) {
    pagectl::Label(GroupMsgSendOn, labelName, caption, 24, y + 2, 140);
    edit = pagectl::Edit(GroupMsgSendOn, kTermRows, editName, 166, y, 428, 253);
  };
  // One check box heads two messages: power has its edits at 42 and 66, switching at 114 and 138.
  // The last edit ends at 138 + 21 = 159, inside the group's height of 166.
  CheckPowerReport = pagectl::Check(GroupMsgSendOn, "CheckPowerReport", "změně napájení", 8, 20, 400);
  message(EditPowerUp, "LabelPowerUp", "Napájení obnoveno:", "EditPowerUp", 42);
  message(EditPowerDown, "LabelPowerDown", "Výpadek napájení:", "EditPowerDown", 66);
  CheckSwitchReport = pagectl::Check(GroupMsgSendOn, "CheckSwitchReport", "zapnutí a vypnutí", 8, 92, 400);
  message(EditSwitchOn, "LabelSwitchOn", "Zapnutí:", "EditSwitchOn", 114);
  message(EditSwitchOff, "LabelSwitchOff", "Vypnutí:", "EditSwitchOff", 138);

  GroupMsgOther = pagectl::Make<QGroupBox>(p, "GroupMsgOther", 4, 176, 604, 94);
  GroupMsgOther->setTitle(TermText("Ostatní"));
  CheckSendAlwaysToT0 = pagectl::Check(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu vždy i na T1", 8, 20, 296);
  CheckOffOnLowBat = pagectl::Check(GroupMsgOther, "CheckOffOnLowBat", "Vypnout při vybité baterii", 8, 44, 296);
  CheckEnableDataCalls = pagectl::Check(GroupMsgOther, "CheckEnableDataCalls", "Povolit datová volání", 8, 68, 296);
  // Second column of the group: the check boxes on the left end at 8 + 296 = 304, so these
  // controls start at 312.
  pagectl::Label(GroupMsgOther, "LabelVP", "Platnost SMS:", 312, 22, 110);
  EditVP = pagectl::Edit(GroupMsgOther, kTermRows, "EditVP", 424, 20, 50, 10);
  pagectl::Label(GroupMsgOther, "LabelVPUnits", "(dny, 1-30)", 480, 22, 116);
  CheckPINAuth = pagectl::Check(GroupMsgOther, "CheckPINAuth", "Kód zařízení", 312, 46, 284);
  CheckPINAuth->setToolTip(TermText("Vyžadovat v příkazech PIN"));
}

// Copies a template cell into the given row and returns the copy, already visible, for the caller
// to bind. The text is used for labels only; for the other types it is ignored.
template <class W>
W* TFrameKXTERM::Row(W* templ, int row, const QString& name, const QString& text)
{
  // Row 0 lies exactly on the template and row 3 lies three pitches lower, 69 pixels at a pitch of
  // 23. The cast is unchecked and relies on CloneControl returning a widget of the template's own
  // type.
  auto* c = static_cast<W*>(CloneControl(templ, 0, kRowPitch * row));
  // With an empty name the copy keeps whatever name CloneControl left it with.
  if (!name.isEmpty()) c->setObjectName(name);
  if constexpr (std::is_same_v<W, QLabel>) c->setText(text);
  if constexpr (std::is_same_v<W, QCheckBox>) {
    // Copies the tint and its fill flag explicitly, so that the direction boxes on the analog page
    // keep their band's colour in every row.
    c->setPalette(templ->palette());
    c->setAutoFillBackground(templ->autoFillBackground());
  }
  // The template is hidden, so the copy is shown explicitly. On a tab that is itself hidden, it
  // appears together with the tab.
  c->setVisible(true);
  return c;
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. Using Row with another widget type needs a further line.
template QLabel* TFrameKXTERM::Row<QLabel>(QLabel*, int, const QString&, const QString&);
template QLineEdit* TFrameKXTERM::Row<QLineEdit>(QLineEdit*, int, const QString&, const QString&);
template QCheckBox* TFrameKXTERM::Row<QCheckBox>(QCheckBox*, int, const QString&, const QString&);
template QToolButton* TFrameKXTERM::Row<QToolButton>(QToolButton*, int, const QString&, const QString&);

#include "moc_TFrameKXTERM.cpp"
