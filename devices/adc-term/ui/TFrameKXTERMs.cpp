/*
 * Builds the tabbed settings pages of one terminal frame, with each repeated row present only as a
 * hidden template. The constructor creates the sheets first, since the Build methods parent their
 * widgets to them, then hides the sheets, publishes the frame in a static pointer and passes the
 * page control to docking. No settings are read here: outside code fills the widgets, multiplies
 * templates with Copy and reveals the pages through ShowSheets.
 */
#include "devices/adc-term/ui/TFrameKXTERMs.h"

#include "devices/pages/ui/FrameRows.h"

#include "devices/pages/ui/FramePages.h"
#include "devices/pages/ui/PageControls.h"
#include "platform/ui/TabPages.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

TFrameKXTERMs* TFrameKXTERMs::CurrentFrameKXTERMs = nullptr;

namespace {

// Rows are 21 pixels high but lie 23 apart, which leaves a 2-pixel gap between neighbours.
constexpr int kKxtermRowHeight = 21;
// The 40 pixels above the first row hold the column captions; the event captions, for example, sit
// at 40 - 18 = 22.
constexpr int kKxtermRowsTop = 40;
constexpr pagectl::RowGeometry kKxtermRows{kKxtermRowsTop, kKxtermRowHeight};
QString KxtermText(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TFrameKXTERMs::TFrameKXTERMs(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameKXTERMs"));
  resize(633, 326);
  PageControlKXTERMs = pagectl::FramePages(*this, "PageControlKXTERMs");
  // The addresses of the sheet members are passed so that they get filled here; the Build calls
  // below use them as parents and must come after this.
  pagectl::AddSheets(PageControlKXTERMs, {{&SheetGeneral, "SheetGeneral", "Obecné"},
                                          {&SheetNumbers, "SheetNumbers", "Telefonní seznam"},
                                          {&SheetMsg, "SheetMsg", "Zprávy"},
                                          {&SheetDOuts, "SheetDOuts", "Digitální výstupy"},
                                          {&SheetSendEvents, "SheetSendEvents", "Události"}});
  BuildGeneral();
  BuildNumbers();
  BuildMessages();
  BuildOutputs();
  BuildEvents();
  // A new frame shows no page until a caller asks for it, so empty widgets are not seen before
  // they are bound.
  ShowSheets(false, false);
  CurrentFrameKXTERMs = this;
  InitDocking(PageControlKXTERMs);
}

TFrameKXTERMs::~TFrameKXTERMs()
{
  // Clears the pointer only if it still names this frame. If frame B is created while A exists,
  // the pointer names B, and deleting A must leave it alone.
  if (CurrentFrameKXTERMs == this) CurrentFrameKXTERMs = nullptr;
}

void TFrameKXTERMs::ShowSheets(bool shown, bool events)
{
  TDevicePageControl* p = PageControlKXTERMs;
  platform::SetPageShown(*p, SheetGeneral, shown);
  platform::SetPageShown(*p, SheetNumbers, shown);
  platform::SetPageShown(*p, SheetMsg, shown);
  // The outputs page stays hidden whatever the arguments, yet BuildOutputs still creates its
  // widgets, so the DOutTempl pointers can be used.
  platform::SetPageShown(*p, SheetDOuts, false);
  // Both flags are needed: (true, false) shows the general, number and message pages without
  // events, and (false, true) shows nothing.
  platform::SetPageShown(*p, SheetSendEvents, shown && events);
}

void TFrameKXTERMs::BuildGeneral()
{
  QWidget* g = SheetGeneral;
  // Fields lie 26 pixels apart (20, 46, 72) and each caption 2 pixels lower than its field to line
  // up with the text; the last field ends at 72 + 21 = 93, inside the 110-pixel box.
  GroupDevice = pagectl::Make<QGroupBox>(g, "GroupDevice", 4, 4, 300, 110);
  GroupDevice->setTitle(KxtermText("Zařízení"));
  pagectl::Label(GroupDevice, "LabelStationName", "Jméno stanice:", 8, 22, 130);
  EditStationName = pagectl::Edit(GroupDevice, kKxtermRows, "EditStationName", 140, 20, 152, 100);
  pagectl::Label(GroupDevice, "LabelPIN", "PIN SIM karty:", 8, 48, 130);
  EditPIN = pagectl::Edit(GroupDevice, kKxtermRows, "EditPIN", 140, 46, 70, 8);
  pagectl::Label(GroupDevice, "LabelKXLanguage", "Jazyk zařízení:", 8, 74, 130);
  ComboKXLanguage = pagectl::Make<QComboBox>(GroupDevice, "ComboKXLanguage", 140, 72, 152, kKxtermRowHeight);
  // Editable, so a language outside the two entries can be typed. A picked entry yields its whole
  // text, including the part in brackets.
  ComboKXLanguage->setEditable(true);
  ComboKXLanguage->addItems({KxtermText("cze (Čeština)"), KxtermText("enu (Angličtina)")});

  GroupDataCalls = pagectl::Make<QGroupBox>(g, "GroupDataCalls", 310, 4, 298, 110);
  GroupDataCalls->setTitle(KxtermText("Datová spojení"));
  CheckDataCallsEnable = pagectl::Check(GroupDataCalls, "CheckDataCallsEnable",
                                        "Povolit příchozí datové spojení", 8, 20, 282);
  // This label and the APN one are kept in members, unlike the fixed captions, because they start
  // hidden and have to be shown again later.
  LabelGprsEnable = pagectl::Label(GroupDataCalls, "LabelGprsEnable", "Režim spojení:", 8, 40, 282);
  ComboGprsEnable = pagectl::Make<QComboBox>(GroupDataCalls, "ComboGprsEnable", 8, 56, 282, kKxtermRowHeight);
  // The order sets the indexes: 0 is the CSD call, 1 is GPRS. Code that works with the index
  // depends on it.
  ComboGprsEnable->addItems({KxtermText("Datové volání (CSD)"), KxtermText("GPRS (trvalé připojení)")});
  LabelGprsApn = pagectl::Label(GroupDataCalls, "LabelGprsApn", "APN pro GPRS:", 8, 84, 100);
  EditGprsApn = pagectl::Edit(GroupDataCalls, kKxtermRows, "EditGprsApn", 110, 82, 180, 100);
  // The bindings show the combo and the edit; the build shows the labels.
  for (QWidget* w : std::initializer_list<QWidget*>{LabelGprsEnable, ComboGprsEnable, LabelGprsApn, EditGprsApn})
    w->hide();
}

void TFrameKXTERMs::BuildNumbers()
{
  QWidget* p = SheetNumbers;
  TelTempl = rowkit::MakeTemplates(
      p, kKxtermRows,
      rowkit::PhoneLayout{.Number = {{}, {"TelTemplLabel", 4, 30}},
                          .Phone = {{"LabelTelPhone", "Telefonní číslo", 40, 200}, {"TelTemplPhone", 40, 200, 40}},
                          .Accept = {{"LabelTelAccept", "Přijímat příkazy", 246, 80}, {"TelTemplAccept", 270}},
                          .Events = {{"LabelTelSend", "Události", 330, 80}, {"TelTemplSend", 354}}});
  // The templates returned above do not give this caption to the frame's member, so it is looked
  // up by object name. The string must equal the one in the layout, or the pointer becomes null.
  LabelTelSend = p->findChild<QLabel*>(QStringLiteral("LabelTelSend"));
  // The prefix column starts at 420, just right of the events caption, which ends at 330 + 80 =
  // 410.
  pagectl::Label(p, "LabelInternationalPrefix", "Mezinárodní předvolba:", 420, kKxtermRowsTop + 2, 190);
  EditInternationalPrefix = pagectl::Edit(p, kKxtermRows, "EditInternationalPrefix", 420, kKxtermRowsTop + 20, 70, 10);
  // Under the eight numbers: the column beside them is too narrow for the caption in every language.
  CheckAlwaysInterNumber =
      pagectl::Check(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 40, kKxtermRowsTop + 192, 400);
}

void TFrameKXTERMs::BuildMessages()
{
  GroupMsgOther = pagectl::Make<QGroupBox>(SheetMsg, "GroupMsgOther", 4, 4, 604, 100);
  GroupMsgOther->setTitle(KxtermText("Zprávy"));
  CheckSendAlwaysToT0 = pagectl::Check(GroupMsgOther, "CheckSendAlwaysToT0", "Posílat stav vždy i na T1", 8, 20, 400);
  CheckPINAuth = pagectl::Check(GroupMsgOther, "CheckPINAuth", "Vyžadovat autentifikaci PINem", 8, 42, 400);
  pagectl::Label(GroupMsgOther, "LabelVP", "Platnost SMS:", 8, 70, 120);
  EditVP = pagectl::Edit(GroupMsgOther, kKxtermRows, "EditVP", 130, 68, 50, 10);
  pagectl::Label(GroupMsgOther, "LabelVPUnits", "(dny, 1-30)", 186, 70, 150);
}

void TFrameKXTERMs::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  // Starts from the column set shared with other terminal frames and replaces three columns; the
  // rest keep their shared places. The new captions end at 460, 523 and 583, so they neither
  // overlap nor leave the frame.
  rowkit::OutputLayout columns = TermOutputColumns();
  columns.PulseLength = {{"LabelDoutImpLen", "Délka pulzu", 400, 60}, {"DOutTemplImpLen", 400, 60, 6}};
  columns.Negate = {{"LabelDoutCpl", "Negovat", 465, 58}, {"DOutTemplCpl", 475}};
  columns.Mention = {{"LabelDoutMent", "Uvádět", 525, 58}, {"DOutTemplMent", 535}};
  DOutTempl = rowkit::MakeTemplates(p, kKxtermRows, columns);
}

void TFrameKXTERMs::BuildEvents()
{
  // The text is as wide as the longest event text in any language; the phone columns are far
  // enough apart that their captions ("T1".."T8") stay apart.
  QWidget* p = SheetSendEvents;
  // The phone columns start at 40 + 378 + 6 = 424. Eight columns of 21 pixels end at 592 and the
  // scroll bar covers 594 to 611, within the 633-pixel frame, so widening the text moves
  // everything to its right.
  constexpr int textWidth = 378, phonesX = 40 + textWidth + 6;
  pagectl::Header(p, kKxtermRows, "LabelSEvtDesc", "Popis události", 40, textWidth);
  pagectl::Label(p, "LabelSEvtPhone", "Odesílat na", phonesX, 0, 8 * kEventPhonePitch);
  for (int j = 0; j < 8; ++j) {
    // The named local keeps the bytes alive while constData() is in use.
    const QByteArray name = "LabelEventsT" + QByteArray::number(j + 1);
    // Starting 2 pixels left of the box centres a 21-pixel caption over a 16-pixel check box.
    auto* l = pagectl::Label(p, name.constData(), "", phonesX + kEventPhonePitch * j - 2, kKxtermRowsTop - 18,
                             kEventPhonePitch);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    l->setText(QStringLiteral("T%1").arg(j + 1));
  }
  EventsTemplId = pagectl::RowLabel(p, kKxtermRows, "EventsTemplId", 4, 30);
  EventsTemplComm = pagectl::Edit(p, kKxtermRows, "EventsTemplComm", 40, kKxtermRowsTop, textWidth, 255);
  // One box serves as template for all eight phones: a copy shifted by 21 * j lands under caption
  // j + 1, so the third phone is 42 pixels to the right.
  EventsTemplT1 = pagectl::Check(p, "EventsTemplT1", "", phonesX, kKxtermRowsTop + 1, 16);
  for (QWidget* t : std::initializer_list<QWidget*>{EventsTemplId, EventsTemplComm, EventsTemplT1}) t->hide();
  // The bar spans exactly eight rows: 8 * 23 - 2 = 182 drops the gap after the last row, and both
  // end at 222.
  SBarSendEvents = pagectl::Make<QScrollBar>(p, "SBarSendEvents", phonesX + 8 * kEventPhonePitch + 2, kKxtermRowsTop, 17,
                                             8 * kRowPitch - 2);
  SBarSendEvents->setOrientation(Qt::Vertical);
  SBarSendEvents->hide();
}

// Clones a template, then names and shows the clone, which is needed because the templates
// themselves are hidden. The cast relies on the clone having the template's own class.
template <class W>
W* TFrameKXTERMs::Copy(W* templ, int dx, int dy, const QString& name, const QString& text)
{
  auto* c = static_cast<W*>(CloneControl(templ, dx, dy));
  c->setObjectName(name);
  // Edits and check boxes ignore `text`, while a label copied without it ends up empty instead of
  // keeping the template's text.
  if constexpr (std::is_same_v<W, QLabel>) c->setText(text);
  c->setVisible(true);
  return c;
}

// The template's body is only in this source file, so other files can link only against the types
// listed here; copying another widget class needs a further line.
template QLabel* TFrameKXTERMs::Copy<QLabel>(QLabel*, int, int, const QString&, const QString&);
template QLineEdit* TFrameKXTERMs::Copy<QLineEdit>(QLineEdit*, int, int, const QString&, const QString&);
template QCheckBox* TFrameKXTERMs::Copy<QCheckBox>(QCheckBox*, int, int, const QString&, const QString&);

#include "moc_TFrameKXTERMs.cpp"
