/*
 * Lays out the pages of the analog unit's frame at fixed pixel positions and leaves the values to
 * outside code. The constructor adds the sheets, lets the Build methods fill them, hides every
 * sheet, and only then publishes the frame and starts docking. Phone, output and analog rows are
 * made as one template set each, placed by a row geometry that leaves room for captions above.
 * Narrow check box columns use turned captions, which is why their rows start so low.
 */
#include "devices/adc-term/ui/TFrameOstrel.h"

#include "devices/pages/ui/FramePages.h"
#include "devices/pages/ui/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TFrameOstrel* TFrameOstrel::CurrentFrameOstrel = nullptr;

namespace {

// Rows below the column captions, turned ones included; the phone page's turned captions are longer.
constexpr pagectl::RowGeometry kOstrelRows{80, 21};
constexpr pagectl::RowGeometry kOstrelPhoneRows{116, 21};

} // namespace

TFrameOstrel::TFrameOstrel(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameOstrel"));
  resize(640, 330);
  // The inherited SheetControl names the same page control as this class's own member; it is set
  // before the ShowSheet calls below.
  PageControlOstrel = SheetControl = pagectl::FramePages(*this, "PageControlOstrel");
  pagectl::AddSheets(PageControlOstrel, {{&SheetGeneral, "SheetGeneral", "Obecné"},
                                         {&SheetNumbers, "SheetNumbers", "Telefonní seznam"},
                                         {&SheetMsg, "SheetMsg", "SMS"},
                                         {&SheetDOuts, "SheetDOuts", "Digitální výstupy"},
                                         {&SheetAIns, "SheetAIns", "Analogové vstupy"},
                                         {&SheetCredit, "SheetCredit", "Kredit"}});
  BuildGeneral();
  BuildNumbers();
  BuildMessages();
  BuildOutputs();
  BuildAnalogs();
  // Every sheet starts hidden, the credit sheet included; pages are then shown one by one, not by
  // a single frame-wide switch.
  for (QWidget* s : {SheetGeneral, SheetNumbers, SheetMsg, SheetDOuts, SheetAIns, SheetCredit}) ShowSheet(s, false);
  CurrentFrameOstrel = this;
  InitDocking(PageControlOstrel);
}

TFrameOstrel::~TFrameOstrel()
{
  // A newer frame may have taken over the pointer; deleting an older one must not clear it.
  if (CurrentFrameOstrel == this) CurrentFrameOstrel = nullptr;
}

void TFrameOstrel::BuildGeneral()
{
  GroupDevice = pagectl::Make<QGroupBox>(SheetGeneral, "GroupDevice", 4, 4, 440, 110);
  GroupDevice->setTitle(QString::fromUtf8(" Zařízení "));
  pagectl::Label(GroupDevice, "LabelOstrelStationName", "Název stanice:", 8, 22, 130);
  EditStationName = pagectl::Edit(GroupDevice, "EditStationName", 140, 20, 180, 21, 40);
  pagectl::Label(GroupDevice, "LabelOstrelPIN", "PIN:", 8, 48, 130);
  EditPIN = pagectl::Edit(GroupDevice, "EditPIN", 140, 46, 80, 21, 8);
  pagectl::Label(GroupDevice, "LabelOstrelSCA", "Servisní centrum:", 8, 74, 130);
  ComboSCA = pagectl::Make<QComboBox>(GroupDevice, "ComboSCA", 140, 72, 180, 21);
  // Editable, so a centre number that is not in the list can be typed.
  ComboSCA->setEditable(true);
  LabelSCADesc = pagectl::Label(GroupDevice, "LabelSCADesc", "(číslo SMS centra operátora)", 326, 62, 110, 46);
  // The text is too long for one line beside the combo. Wrapped, it uses a 110 by 46 area that
  // ends at 436 and 108, just inside the 440 by 110 box.
  LabelSCADesc->setWordWrap(true);
}

void TFrameOstrel::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  const pagectl::RowGeometry& rows = kOstrelPhoneRows;
  const int top = rows.top;
  // The two check box columns are only 24 pixels apart (246 and 270), too close for level
  // captions, so theirs carry no width and rely on the taller space above row 116.
  TelTempl = rowkit::MakeTemplates(
      p, rows,
      rowkit::PhoneLayout{.Number = {{}, {"TelTemplLabel", 4, 30}},
                          .Phone = {{"LabelOstrelTelNumber", "Telefonní číslo", 40, 200}, {"TelTemplPhone", 40, 200, 40}},
                          .Accept = {{"LabelOstrelTelAccept", "Přijímat příkazy", 246}, {"TelTemplAccept", 248}},
                          .Events = {{"LabelOstrelTelSend", "Zasílat stav", 270}, {"TelTemplSend", 272}}});
  pagectl::Label(p, "LabelOstrelInterPrefix", "Mezinárodní předvolba", 320, top + 2, 160);
  EditInternationalPrefix = pagectl::Edit(p, "EditInternationalPrefix", 480, top, 70, 21, 10);
  CheckAlwaysInterNumber = pagectl::Check(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 320, top + 30, 280);
}

void TFrameOstrel::BuildMessages()
{
  GroupMsgOther = pagectl::Make<QGroupBox>(SheetMsg, "GroupMsgOther", 4, 4, 440, 50);
  GroupMsgOther->setTitle(QString::fromUtf8(" Ostatní "));
  CheckSendAlwaysToT0 = pagectl::Check(GroupMsgOther, "CheckSendAlwaysToT0", "Zprávu o stavu odesílat vždy i na T1", 8, 22, 420);
}

void TFrameOstrel::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  const pagectl::RowGeometry& rows = kOstrelRows;
  // Text columns follow each other with 5-pixel gaps: 30 + 110 + 5 = 145, 145 + 80 + 5 = 230, and
  // so on to 455. Changing one width means moving all columns to its right.
  DOutTempl = rowkit::MakeTemplates(
      p, rows,
      rowkit::OutputLayout{
          .Number = {{}, {"DOutTemplLabel", 4, 22}},
          .Name = {{"LabelOstrelDoutName", "Název", 30, 110}, {"DOutTemplName", 30, 110, 79}},
          .StateL = {{"LabelOstrelDoutStateL", "Stav L", 145, 80}, {"DOutTemplStateL", 145, 80, 79}},
          .StateH = {{"LabelOstrelDoutStateH", "Stav H", 230, 80}, {"DOutTemplStateH", 230, 80, 79}},
          .Pulse = {{"LabelOstrelDoutImp", "Pulzní příkaz", 315, 80}, {"DOutTemplImp", 315, 80, 79}},
          .PulseLength = {{"LabelDoutImpulsLen", "Délka [s]", 400, 50}, {"DOutTemplImpLen", 400, 50, 6}},
          .Negate = {{"LabelOstrelDoutCpl", "Negovat", 455}, {"DOutTemplCpl", 457}},
          .Mention = {{"LabelOstrelDoutMent", "Uvádět", 480}, {"DOutTemplMent", 482}}});
  // Fetched by object name, since only the row widgets come back from MakeTemplates; renaming the
  // caption in the layout alone would leave this pointer null.
  LabelDoutImpulsLen = p->findChild<QLabel*>(QStringLiteral("LabelDoutImpulsLen"));
}

void TFrameOstrel::BuildAnalogs()
{
  QWidget* p = SheetAIns;
  const pagectl::RowGeometry& rows = kOstrelRows;
  const int top = rows.top;
  // "Mention" over the turned "value" of its column.
  pagectl::Label(p, "LabelAinMention", "Uvádět", 14, 2, 70);
  // Placed by hand because a level caption already fills the top of this column. It runs from 20
  // to 20 + 58 = 78, ending 2 pixels above the first row.
  pagectl::Rotated(p, rows, "RLabelAInMentV", "Hodnotu", 28)->setGeometry(28, 20, 18, top - 22);
  // The mention column has an empty caption here, as its two captions were made above; its box at
  // 30 sits under the turned one at 28.
  AInTempl = rowkit::MakeTemplates(
      p, rows,
      rowkit::NamedLayout{.Number = {{}, {"AInTemplLabel", 2, 22}},
                          .Name = {{"LabelAinName", "Jméno", 52, 160}, {"AInTemplName", 52, 160, 40}},
                          .Mention = {{}, {"AInTemplMentV", 30}}});

  GroupBoxCredit = pagectl::Make<QGroupBox>(SheetCredit, "GroupBoxCredit", 4, 4, 300, 100);
  GroupBoxCredit->setTitle(QString::fromUtf8("Kredit"));
  // The box is hidden on its own as well as through its sheet, so showing the sheet would still
  // not reveal it.
  GroupBoxCredit->hide();
}

#include "moc_TFrameOstrel.cpp"
