/*
 * Builds the widgets of an older-layout unit in code: a tab control with General, phone number,
 * input and output pages. The Shape passed by the derived class decides which optional groups and
 * columns exist; the pointer of an optional control that is not made stays null, which the binding
 * tests. The list pages get one row of templates and a line of "all" labels beneath the space for
 * eight rows. The rows themselves and the "all" boxes are made later, when the frame is bound. The
 * tabs start hidden.
 */
#include "devices/legacy/ui/OlderPageFrame.h"

#include "devices/pages/ui/FramePages.h"
#include "devices/pages/ui/FrameRows.h"
#include "devices/pages/ui/PageControls.h"
#include "platform/ui/TabPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Top of the line under the eight rows: with rows from 76 and a pitch of 23 this is 76 + 184 + 4 =
// 264.
constexpr int kOlderAllTop = TOlderPageFrame::kRows.top + 8 * kRowPitch + 4;

QString OlderText(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TOlderPageFrame::TOlderPageFrame(QWidget* owner, const PageFrameWindows& windows, const Shape& shape)
    : DevicePageFrame(owner, windows), Form(shape)
{
  resize(633, 326);
  Pages = pagectl::FramePages(*this, shape.pageControlName);
  SheetGeneral = pagectl::Sheet(*Pages, "SheetGeneral", "Obecné");
  SheetNumbers = pagectl::Sheet(*Pages, "SheetNumbers", "Telefonní seznam");
  SheetDIns = pagectl::Sheet(*Pages, "SheetDIns", "Digitální vstupy");
  SheetDOuts = pagectl::Sheet(*Pages, "SheetDOuts", "Digitální výstupy");
  // Skipped when the derived frame lays out the page itself; it then has to create the controls
  // the binding uses without a null test, such as ComboSCA and EditInternationalPrefix.
  if (!Form.ownGeneral) BuildGeneral();
  BuildNumbers();
  BuildInputs();
  BuildOutputs();
  ShowSheets(false);
}

TOlderPageFrame::~TOlderPageFrame() = default;

void TOlderPageFrame::ShowSheets(bool shown)
{
  for (QWidget* sheet : {SheetGeneral, SheetNumbers, SheetDIns, SheetDOuts})
    platform::SetPageShown(*Pages, sheet, shown);
}

// grbInit must exist before the call. Rows are 26 pixels apart and each label sits 2 pixels below
// the top of its edit, at 22, 48 and 74 against 20, 46 and 72.
QLabel* TOlderPageFrame::InitRows(const char* pinCaption, int labelWidth, int editX, int editWidth)
{
  pagectl::Label(grbInit, "LabelStationName", "Jméno stanice:", 8, 22, labelWidth);
  EditStationName = pagectl::Edit(grbInit, kRows, "EditStationName", editX, 20, editWidth, Form.stationNameLength);
  pagectl::Label(grbInit, "LabelPIN", pinCaption, 8, 48, labelWidth);
  EditPIN = pagectl::Edit(grbInit, kRows, "EditPIN", editX, 46, 70, 8);
  QLabel* sca = pagectl::Label(grbInit, "LabelSCA", "SMS centrum:", 8, 74, labelWidth);
  ComboSCA = pagectl::Make<QComboBox>(grbInit, "ComboSCA", editX, 72, editWidth, kRows.height);
  ComboSCA->setEditable(true);
  return sca;
}

// Lays out the page in two forms. With event texts the message group is a left column 300 wide,
// beside the attempts group; without them it spans 604 and holds one row.
void TOlderPageFrame::BuildGeneral()
{
  QWidget* g = SheetGeneral;
  grbInit = pagectl::Make<QGroupBox>(g, "grbInit", 4, 4, 300, 150);
  grbInit->setTitle(OlderText("Základní nastavení"));
  InitRows("PIN SIM karty:", 140, 150, 142);
  pagectl::Label(grbInit, "LabelInternationalPrefix", "Mezinárodní předvolba:", 8, 100, 140);
  EditInternationalPrefix = pagectl::Edit(grbInit, kRows, "EditInternationalPrefix", 150, 98, 70, 10);
  CheckAlwaysInterNumber = pagectl::Check(grbInit, "CheckAlwaysInterNumber",
                                          "Vždy mezinárodní tvar čísel", 8, 124, 280);

  grbOther = pagectl::Make<QGroupBox>(g, "grbOther", 310, 4, 298, 150);
  grbOther->setTitle(OlderText(" Ostatní"));
  pagectl::Label(grbOther, "LabelVP", "Platnost SMS:", 8, 22, 100);
  EditVP = pagectl::Edit(grbOther, kRows, "EditVP", 110, 20, 50, 10);
  pagectl::Label(grbOther, "LabelVPUnit", "(dny, 1-30)", 166, 22, 120);
  CheckNotAuth2 = pagectl::Check(grbOther, "CheckNotAuth2", "Zpráva o nepovoleném přístupu na T0", 8, 46, 286);
  CheckStateToT0 = pagectl::Check(grbOther, "CheckStateToT0", "Posílat stav vždy i na T0", 8, 66, 286);
  CheckPINAuth = pagectl::Check(grbOther, "CheckPINAuth", "Vyžadovat autentifikaci PINem", 8, 86, 286);
  // Without event texts these five pointers stay null, and BindGeneral leaves out their bindings.
  if (Form.eventTexts) {
    CheckPowerSaveMode = pagectl::Check(grbOther, "CheckPowerSaveMode", "Šetřicí mód při vybití baterie", 8, 106, 286);
    GroupNrAttempts = pagectl::Make<QGroupBox>(g, "GroupNrAttempts", 310, 158, 298, 44);
    GroupNrAttempts->setTitle(OlderText("Pokusy o odeslání SMS"));
    RBtnSMSTriesFull = pagectl::Make<QRadioButton>(GroupNrAttempts, "RBtnSMSTriesFull", 8, 18, 110, 19);
    RBtnSMSTriesFull->setText(OlderText("Bez omezení"));
    RBtnSMSTriesNumber = pagectl::Make<QRadioButton>(GroupNrAttempts, "RBtnSMSTriesNumber", 130, 18, 80, 19);
    RBtnSMSTriesNumber->setText(OlderText("Počet:"));
    EditNrAttempts = pagectl::Edit(GroupNrAttempts, kRows, "EditNrAttempts", 212, 17, 40, 2);
  }

  const int rows = Form.eventTexts ? 5 : 1;
  // Five rows fill the page to its foot at the rows' pitch.
  GroupMsgSendOn = pagectl::Make<QGroupBox>(g, "GroupMsgSendOn", 4, 158, Form.eventTexts ? 300 : 604, 24 + rows * kRowPitch);
  GroupMsgSendOn->setTitle(OlderText(" Zpráva při ... "));
  // The edits take what is left of the group's width: 300 - 168 - 8 = 124 pixels, or 604 - 168 - 8
  // = 428.
  const int editX = 168, editW = (Form.eventTexts ? 300 : 604) - editX - 8;
  // Takes the member pointers by reference, so each call stores the new box and edit in the frame.
  // row counts from 0 and sets only the height.
  const auto message = [&](QCheckBox*& check, QLineEdit*& edit, const char* checkName, const char* caption,
                           const char* editName, int row) {
    check = pagectl::Check(GroupMsgSendOn, checkName, caption, 8, 20 + row * kRowPitch, editX - 10);
    edit = pagectl::Edit(GroupMsgSendOn, kRows, editName, editX, 19 + row * kRowPitch, editW, 253);
  };
  message(CheckNotAuthorized, EditNotAuthorized, "CheckNotAuthorized", "nepovoleném přístupu", "EditNotAuthorized", 0);
  if (Form.eventTexts) {
    message(CheckMainPwrOff, EditACOffMsg, "CheckMainPwrOff", "výpadku napájení", "EditACOffMsg", 1);
    message(CheckMainPwrOn, EditACOnMsg, "CheckMainPwrOn", "obnovení napájení", "EditACOnMsg", 2);
    message(CheckSendOffMsg, EditOffMsg, "CheckSendOffMsg", "vypnutí", "EditOffMsg", 3);
    message(CheckSendOnMsg, EditOnMsg, "CheckSendOnMsg", "zapnutí", "EditOnMsg", 4);
  }
}

void TOlderPageFrame::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  rowkit::PhoneLayout columns{
      .Number = {{}, {"TelTemplLabel", 4, 30}},
      .Phone = {{"LabelTelNumber", "Telefonní číslo", 40, 200}, {"TelTemplPhone", 40, 200, 40}},
      .Accept = {{"LabelTelAcceptSMS", "Příjem SMS", 246}, {"TelTemplAccept", 248}},
      .Events = {{"LabelTelSendEvents", "Události", 270}, {"TelTemplSend", 272}}};
  if (Form.prefixes) columns.Prefix = {{"LabelTelPrefix", "Prefix zpráv", 300, 200}, {"TelTemplPrefix", 300, 200, 99}};
  TelTempl = rowkit::MakeTemplates(p, kRows, columns);
  // One label serves both columns: BindRows takes its height for the Accept and the Events box.
  // Right-aligned, it ends at 240, just short of the Accept box at 248.
  LabelTelsAllAccept = pagectl::Label(p, "LabelTelsAllAccept", "Vše", 200, kOlderAllTop, 40);
  LabelTelsAllAccept->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelTelsAllSend = pagectl::Label(p, "LabelTelsAllSend", "", 292, kOlderAllTop, 10);
}

void TOlderPageFrame::BuildInputs()
{
  QWidget* p = SheetDIns;
  DInTempl = rowkit::MakeTemplates(
      p, kRows,
      rowkit::InputLayout{
          .Number = {{}, {"DInTemplLabel", 4, 22}},
          .Name = {{"LabelDinName", "Název", 30, 90}, {"DInTemplName", 30, 90, 40}},
          .StateL = {{"LabelDinStateL", "Stav L", 125, 60}, {"DInTemplStateL", 125, 60, 40}},
          .StateH = {{"LabelDinStateH", "Stav H", 190, 60}, {"DInTemplStateH", 190, 60, 40}},
          .MessLH = {{"LabelDinMessLH", "Zpráva L->H", 277, 110}, {"DInTemplMsgLH", 277, 110, 253}},
          .MessHL = {{"LabelDinMessHL", "Zpráva H->L", 414, 110}, {"DInTemplMsgHL", 414, 110, 253}},
          .LH = {{"LabelDinMessLHCaption", "Zpráva", 255}, {"DInTemplCheckLH", 257}},
          .HL = {{"LabelDinMessHLCaption", "Zpráva", 392}, {"DInTemplCheckHL", 394}},
          .Negate = {{"LabelDinCpl", "Negovat", 530}, {"DInTemplCpl", 532}},
          .Mention = {{"LabelDinMent", "Uvádět", 555}, {"DInTemplMent", 557}}});
  // Each label ends 3 pixels left of the box that goes under its column: 222 + 32 = 254 against
  // 257, then 391 against 394 and 529 against 532. The last one serves both Negate and Mention.
  LabelDinAllMessLH = pagectl::Label(p, "LabelDinAllMessLH", "Vše", 222, kOlderAllTop, 32);
  LabelDinAllMessLH->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelDinAllMessHL = pagectl::Label(p, "LabelDinAllMessHL", "Vše", 359, kOlderAllTop, 32);
  LabelDinAllMessHL->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelDinAllNegMent = pagectl::Label(p, "LabelDinAllNegMent", "Vše", 497, kOlderAllTop, 32);
  LabelDinAllNegMent->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

void TOlderPageFrame::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  rowkit::OutputLayout columns{
      .Number = {{}, {"DOutTemplLabel", 4, 22}},
      .Name = {{"LabelDoutName", "Název", 30, 110}, {"DOutTemplName", 30, 110, 79}},
      .StateL = {{"LabelDoutStateL", "Stav L", 145, 80}, {"DOutTemplStateL", 145, 80, 79}},
      .StateH = {{"LabelDoutStateH", "Stav H", 230, 80}, {"DOutTemplStateH", 230, 80, 79}}};
  // x is the left edge of the next free column. With pulses the command takes 315 and moves x to
  // 400, so Negate lands at 402 and Mention at 427; without them they are at 317 and 342.
  int x = 315;
  if (Form.pulses) {
    columns.Pulse = {{"LabelDoutImp", "Pulzní příkaz", x, 80}, {"DOutTemplImp", x, 80, 79}};
    x += 85;
  }
  columns.Negate = {{"LabelDoutCpl", "Negovat", x}, {"DOutTemplCpl", x + 2}};
  columns.Mention = {{"LabelDoutMent", "Uvádět", x + 25}, {"DOutTemplMent", x + 27}};
  DOutTempl = rowkit::MakeTemplates(p, kRows, columns);
  LabelDoutAllNegMent = pagectl::Label(p, "LabelDoutAllNegMent", "Vše", x - 35, kOlderAllTop, 32);
  LabelDoutAllNegMent->setAlignment(Qt::AlignRight | Qt::AlignTop);
  // Shares the line of the "all" label under the rows. EditPulseTime stays null without pulses,
  // and its binding is skipped.
  if (Form.pulses) {
    pagectl::Label(p, "LabelPulseTime", "Délka pulzu:", 30, kOlderAllTop + 2, 100);
    EditPulseTime = pagectl::Edit(p, kRows, "EditPulseTime", 135, kOlderAllTop, 50, 6);
    pagectl::Label(p, "LabelPulseTimeUnit", "(sek., 0-25)", 190, kOlderAllTop + 2, 100);
  }
}

QCheckBox* TOlderPageFrame::AllBox(QCheckBox* templ, QLabel* label, const char* name, const char* hintUtf8)
{
  // The box gets the template's parent, so Qt deletes it with the page. x comes from the template,
  // y from the label: 264 + 2 = 266.
  auto* c = new QCheckBox(templ->parentWidget());
  c->setObjectName(QString::fromLatin1(name));
  // One box stands for eight rows, so it needs a third state for when only some are set.
  c->setTristate(true);
  c->setGeometry(templ->x(), label->y() + 2, templ->width(), templ->height());
  c->setToolTip(OlderText(hintUtf8));
  // Qt keeps a child hidden when it is added to a parent that is already visible, so it is shown
  // explicitly.
  c->show();
  return c;
}

#include "moc_OlderPageFrame.cpp"
