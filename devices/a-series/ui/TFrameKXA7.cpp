/*
 * Builds the pages on which a device's configuration is edited, and the repeating rows on them.
 * The constructor makes the sheets and fills each one with fixed controls, and for every kind of
 * repeating item it makes one hidden template row. MakeRows later clones these templates into the
 * row vectors, replacing any earlier rows, and ClearRows deletes the clones but leaves the
 * templates. Five row lists, each tied to a scroll bar, show or hide the rows through handlers
 * that look them up in the vectors. The sheets stay hidden until ShowSheets is called to show
 * them, and the destructor detaches the scroll bars and the picture's mouse handler.
 */
#include "devices/a-series/ui/TFrameKXA7.h"

#include "devices/pages/ui/PageControls.h"
#include "foundation/ui/TIACheckControl.h"
#include "platform/DebugNote.h"
#include "platform/UiText.h"
#include "platform/ui/RotatedLabel.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"
#include "platform/ui/TabPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <exception>

// Points at a frame it does not own. The constructor sets it only when the design asks for that,
// and the destructor clears it only if it still names the dying frame. TFrameKX6_v2 clears it
// again after the base constructor has run.
TFrameKXA7* TFrameKXA7::CurrentFrameKXA7 = nullptr;

namespace {

// Height of the edits and combos in a row. Rows are spaced by kRowPitch instead, so the two must
// stay compatible or neighbouring rows overlap.
constexpr int kRowHeight = 21;
constexpr int kRowsTop = 72;  // below the column captions

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

using pagectl::Label;
using pagectl::Make;

// A column caption over its column, wrapped onto two lines when long, standing on the first row.
QLabel* Header(QWidget* parent, const char* name, const char* text, int x, int w, int top = kRowsTop)
{
  // The caption is 32 high and starts 34 above the row, so it ends 2 pixels short of it. With the
  // default top of 72 it covers 38 to 70. Bottom alignment keeps one-line captions level with the
  // last line of wrapped ones.
  auto* l = Label(parent, name, text, x, top - 34, w, 32);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return l;
}

// A column caption turned to read from bottom to top, over a narrow column.
QLabel* Caption(QWidget* parent, const char* name, const char* text, int x, int w)
{
  auto* l = new platform::RotatedLabel(parent, 90);
  l->setObjectName(QString::fromLatin1(name));
  l->setText(T(text));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Starting at 2 with a height of 68, the turned caption ends at 70, the same line on which the
  // level captions from Header end.
  l->setGeometry(x, 2, w, kRowsTop - 4);
  return l;
}

QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w)
{
  return Make<QLineEdit>(parent, name, x, y, w, kRowHeight);
}

TIACheckControl* Check(QWidget* parent, const char* name, int x, int y)
{
  // A 17-pixel box moved down by 2 sits in the middle of a 21-pixel row. The text is emptied
  // because the column caption names the box.
  auto* c = Make<TIACheckControl>(parent, name, x, y + 2, 17, 17);
  c->SetText({});
  return c;
}

QIcon ListGlyph()
{
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QColor(0, 0, 128));
  // Draws four list lines, at y 3, 6, 9 and 12, each a small square bullet followed by a stroke.
  for (int y = 3; y <= 12; y += 3) {
    g.fillRect(2, y, 2, 2, QColor(0, 0, 128));
    g.drawLine(6, y, 13, y);
  }
  return QIcon(p);
}

// A speed button: down while its list is open, all up allowed.
QToolButton* SpeedButton(QWidget* parent, const char* name, int x, int y, int groupIndex, const char* text = nullptr)
{
  // Without a text the button is a 22-pixel square for use in a row. With one it is 150 wide, and
  // callers that need another width resize it afterwards.
  auto* b = Make<QToolButton>(parent, name, x, y, text ? 150 : 22, kRowHeight + 1);
  b->setIcon(ListGlyph());
  b->setCheckable(true);
  b->setAutoRaise(false);
  // The group index is kept as a property on the button. In this frame the action-list buttons use
  // 2, the analog-input details 3, the analog-output details 4 and the two user buttons 0.
  b->setProperty("GroupIndex", groupIndex);
  b->setProperty("AllowAllUp", true);
  if (text) {
    b->setText(T(text));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  return b;
}

QToolButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w)
{
  auto* b = Make<QToolButton>(parent, name, x, y, w, 23);
  b->setText(T(text));
  return b;
}

// Hours, minutes and seconds edits with their two separators.
void TimeEdits(QWidget* parent, const char* prefix, const char* sepPrefix, int x, int y,
               std::array<QLineEdit*, 3>& edits, std::array<QLabel*, 2>* separators)
{
  // The seconds carry a tenth ("05.5"): their edit is the widest.
  const int widths[3] = {20, 20, 34};
  // Each box is followed by a 5-pixel gap except the last, so the whole takes 20 + 5 + 20 + 5 + 34
  // = 84 pixels, the width the digital-input captions allow for it. Starting at 282, the boxes
  // stand at 282, 307 and 332 and end at 366, just before the button at 368.
  for (int i = 0; i < 3; ++i) {
    const QByteArray name = QByteArray(prefix) + QByteArray::number(i + 1);
    edits[size_t(i)] = Edit(parent, name.constData(), x, y, widths[i]);
    edits[size_t(i)]->setAlignment(Qt::AlignRight);
    // The minutes never need a third digit, and the box shows no more: one typed is not taken
    // rather than held out of sight.
    if (i == 1) edits[size_t(i)]->setMaxLength(2);
    x += widths[i];
    if (i < 2) {
      // Callers without room or need for the colons pass null, and sepPrefix is then not read. The
      // gap is kept either way, so the boxes line up the same with or without separators.
      if (separators) {
        const QByteArray sep = QByteArray(sepPrefix) + QByteArray::number(i + 1);
        (*separators)[size_t(i)] = Label(parent, sep.constData(), ":", x, y + 2, 5);
        (*separators)[size_t(i)]->setAlignment(Qt::AlignCenter);
      }
      x += 5;
    }
  }
}

void HideAll(const std::vector<QWidget*>& controls)
{
  for (QWidget* c : controls)
    if (c) c->hide();
}

template <class Row>
void SetRowShown(std::vector<Row>& rows, int row, bool shown)
{
  // The lists have their row counts from construction on, while the vectors are empty until
  // MakeRows and may stay empty for the analog kinds. A row number without a row is therefore
  // passed over rather than treated as an error.
  if (row < 0 || row >= int(rows.size())) return;
  for (QWidget* c : rows[size_t(row)].Controls())
    if (c) c->setVisible(shown);
}

template <class Row>
void FreeRows(std::vector<Row>& rows)
{
  // Deleting a child widget also takes it out of its parent, so the sheet will not delete it a
  // second time. Controls a row lacks are null, which delete accepts. Clearing the vector
  // afterwards leaves no dangling pointers in it.
  for (Row& r : rows)
    for (QWidget* c : r.Controls()) delete c;
  rows.clear();
}

template <class W>
W* As(QWidget* w)
{
  // The cast is unchecked: the type asked for has to be that of the template that was cloned. A
  // null pointer stays null.
  return static_cast<W*>(w);
}

// The picture of each reserved count: the eight inputs, the reserved ones filled.
void FillReservedPictures(VZelImageList& list)
{
  // One reserved input is not offered, so picture 0 shows none, picture 1 shows two, and so on up
  // to picture 7 with all eight. The order must agree with the slider's positions 0 to 7 and with
  // ReservedPositionAt.
  const int counts[8] = {0, 2, 3, 4, 5, 6, 7, 8};
  for (int c : counts) {
    QImage img(list.Width(), list.Height(), QImage::Format_RGB32);
    img.fill(QColor(list.BkColor()));
    QPainter g(&img);
    const int cell = list.Width() / 8;
    for (int i = 0; i < 8; ++i) {
      // With the 160 by 24 list made in BuildAdvanced a cell is 20 wide, so box 1 starts at x 22
      // and is 16 wide and 16 high. The 2 pixels left on each side keep the boxes apart.
      const QRect box(i * cell + 2, 4, cell - 4, list.Height() - 8);
      g.fillRect(box, i < c ? QColor(0, 64, 160) : QColor(255, 255, 255));
      g.setPen(Qt::black);
      g.drawRect(box);
    }
    list.Add(img);
  }
}

} // namespace

// Showing, hiding and freeing a row all go through this list, so a control added to the row but
// not here would stay on screen and outlive its row in the vector. Startup may be null, and
// callers must test for it.
std::vector<QWidget*> DigitalInputRow::Controls() const
{
  return {Label, Name, StateL, StateH, Ment, TimeLH[0], TimeLH[1], TimeLH[2], LHSeparators[0], LHSeparators[1],
          ActLH, TimeHL[0], TimeHL[1], TimeHL[2], HLSeparators[0], HLSeparators[1], ActHL, Startup, Cpl};
}

std::vector<QWidget*> NumberedEventColumn::Controls() const { return {Label, Button}; }

std::vector<QWidget*> DigitalOutputRow::Controls() const
{
  // As with the inputs, Startup can be null in a frame without start-up settings.
  return {Label, Name, StateL, StateH, Imp, Ment, Cpl, Startup,
          ImpLen[0], ImpLen[1], ImpLen[2], ImpSeparators[0], ImpSeparators[1]};
}

std::vector<QWidget*> AnalogInputRow::Controls() const { return {Label, Name, Filter, MentS, MentV, Startup, Details}; }

std::vector<QWidget*> AnalogOutputRow::Controls() const { return {Label, Name, MentV, Details}; }

// The plain frame is the general constructor run with the standard names and analog-input row
// count, and it registers itself as the current frame.
TFrameKXA7::TFrameKXA7(QWidget* owner, const PageFrameWindows& windows)
    : TFrameKXA7(owner, windows, TDesign{"FrameKXA7", "PageControlKXA7", kAnalogInputRows, true})
{
}

// The row counts from the design are fixed here, before any page is built, because the page
// builders measure scroll bars and labels by them and MakeRows makes that many rows.
TFrameKXA7::TFrameKXA7(QWidget* owner, const PageFrameWindows& windows, const TDesign& design)
    : DevicePageFrame(owner, windows),
      AnalogInputRowCount(design.AnalogInputRows),
      NumberedEventColumnCount(design.NumberedEventColumns),
      DigitalInputList(kDigitalInputRows, kDigitalInputRows),
      NumberedEventList(design.NumberedEventColumns, design.NumberedEventColumns),
      DigitalOutputList(kDigitalOutputRows, kDigitalOutputRows),
      AnalogInputList(design.AnalogInputRows, design.AnalogInputRows),
      AnalogOutputList(kAnalogOutputRows, kAnalogOutputRows)
{
  setObjectName(QString::fromLatin1(design.FrameName));
  resize(640, 350);
  PageControlKXA7 = pagectl::FramePages(*this, design.PagesName);

  // The sheets are made in the order in which their tabs appear, and all before the builders,
  // which place their controls on them.
  SheetGeneral = pagectl::Sheet(*PageControlKXA7, "SheetGeneral", "Obecné");
  SheetDIns = pagectl::Sheet(*PageControlKXA7, "SheetDIns", "Digitální vstupy");
  SheetDOuts = pagectl::Sheet(*PageControlKXA7, "SheetDOuts", "Digitální výstupy");
  SheetAIns = pagectl::Sheet(*PageControlKXA7, "SheetAIns", "Analogové vstupy");
  SheetAOuts = pagectl::Sheet(*PageControlKXA7, "SheetAOuts", "Analogové výstupy");
  SheetUsers = pagectl::Sheet(*PageControlKXA7, "SheetUsers", "Uživatelé");
  SheetAdvanced = pagectl::Sheet(*PageControlKXA7, "SheetAdvanced", "Pokročilé");

  BuildGeneral();
  BuildDigitalInputs();
  BuildDigitalOutputs();
  BuildAnalogInputs();
  BuildAnalogOutputs();
  BuildUsers();
  BuildAdvanced();
  // Has to follow the builders, since it hands their scroll bars and labels to the lists.
  SetRowLists();
  // Nothing is shown yet: the rows do not exist and no settings are bound. A subclass can still
  // change HasAnalogPages and HasStartup in its own constructor, because they take effect only in
  // later calls.
  ShowSheets(false, false);

  if (design.Current) CurrentFrameKXA7 = this;
  InitDocking(PageControlKXA7);
}

TFrameKXA7::~TFrameKXA7()
{
  // Another frame may have registered itself in the meantime, and its entry must not be wiped by
  // this one's end.
  if (CurrentFrameKXA7 == this) CurrentFrameKXA7 = nullptr;
  // The lists' handlers point into rows that go with the frame.
  for (FrameRowList* list :
       {&DigitalInputList, &NumberedEventList, &DigitalOutputList, &AnalogInputList, &AnalogOutputList})
    list->SetBar(nullptr);
  // The picture is a child widget and is deleted only after this body has run, so a handler that
  // captured the frame must not remain on it. The handler is cleared only if this frame set it.
  if (VDinImage) VDinImage->OnMouseDown.ClearIfSetBy(this);
}

void TFrameKXA7::BuildGeneral()
{
  QWidget* p = SheetGeneral;
  grbInit = Make<QGroupBox>(p, "grbInit", 4, 4, 300, 100);
  grbInit->setTitle(T("Základní nastavení"));
  Label(grbInit, "LabelStationName", "Jméno stanice:", 8, 22, 120);
  EditStationName = Edit(grbInit, "EditStationName", 130, 20, 160);
  EditStationName->setMaxLength(100);
  CheckStationName = Make<QCheckBox>(grbInit, "CheckStationName", 130, 44, 165, 20);
  CheckStationName->setText(T("Uvádět ve zprávách"));
  Label(grbInit, "LabelPIN", "PIN SIM karty:", 8, 72, 120);
  EditPIN = Edit(grbInit, "EditPIN", 130, 70, 80);
  EditPIN->setMaxLength(8);

  GroupSpecialActions = Make<QGroupBox>(p, "GroupSpecialActions", 310, 4, 296, 100);
  GroupSpecialActions->setTitle(T("Události zařízení"));
  SBtnSwitchOn = SpeedButton(GroupSpecialActions, "SBtnSwitchOn", 10, 22, 2, "Zapnutí zařízení");
  SBtnSwitchOff = SpeedButton(GroupSpecialActions, "SBtnSwitchOff", 10, 50, 2, "Vypnutí zařízení");
  // Made hidden, so a frame whose device has this event must show the button itself.
  SBtnSwitchOff->hide();

  GroupSpecialIns = Make<QGroupBox>(p, "GroupSpecialIns", 4, 108, 602, 112);
  GroupSpecialIns->setTitle(T("Napájení"));
  QWidget* g = GroupSpecialIns;
  // These captions pass 56 as the top in place of the default 72, which puts them at 22 to 54
  // inside the group, under its title and above the first fixed row at 58.
  Header(g, "LabelSpecName", "Název", 46, 90, 56);
  // The state captions keep clear of their neighbours, so that two do not read as one.
  Header(g, "LabelSpecStateL", "Text stavu L", 138, 60, 56);
  Header(g, "LabelSpecStateH", "Text stavu H", 204, 60, 56);
  // The columns are as wide as their captions in the longest of the languages (Swedish).
  Header(g, "LabelSpecMentS", "Zpráva", 268, 78, 56);
  Header(g, "LabelSpecTimeLH", "Zpoždění L->H", 348, 114, 56);
  Header(g, "LabelSpecTimeHL", "Zpoždění H->L", 464, 118, 56);
  // The two power inputs have fixed rows of their own here, outside the cloned rows, so MakeRows
  // and ClearRows do not touch them.
  const int y1 = 58, y2 = 58 + kRowPitch;
  LabelPwrBoxLabel = Label(g, "LabelPwrBoxLabel", "PWB", 8, y1 + 2, 36);
  EditPwrBoxName = Edit(g, "EditPwrBoxName", 46, y1, 90);
  EditPwrBoxStateL = Edit(g, "EditPwrBoxStateL", 138, y1, 64);
  EditPwrBoxStateH = Edit(g, "EditPwrBoxStateH", 204, y1, 64);
  CheckPwrBoxMentS = Check(g, "CheckPwrBoxMentS", 276, y1);
  // No separators are made on these rows, but the gaps remain: the boxes stand at 344, 369 and 394
  // and end at 428, before the button at 430.
  TimeEdits(g, "EditPwrBoxLH", nullptr, 344, y1, EditPwrBoxLH, nullptr);
  SBtnPwrBoxLH = SpeedButton(g, "SBtnPwrBoxLH", 430, y1, 2);
  TimeEdits(g, "EditPwrBoxHL", nullptr, 464, y1, EditPwrBoxHL, nullptr);
  SBtnPwrBoxHL = SpeedButton(g, "SBtnPwrBoxHL", 550, y1, 2);
  CheckPwrBoxCpl = Make<QCheckBox>(g, "CheckPwrBoxCpl", 578, y1, 17, kRowHeight);
  CheckPwrBoxCpl->hide();
  LabelBattLabel = Label(g, "LabelBattLabel", "BAT", 8, y2 + 2, 36);
  EditBattName = Edit(g, "EditBattName", 46, y2, 90);
  EditBattStateL = Edit(g, "EditBattStateL", 138, y2, 64);
  EditBattStateH = Edit(g, "EditBattStateH", 204, y2, 64);
  CheckBattMentS = Check(g, "CheckBattMentS", 276, y2);
  TimeEdits(g, "EditBattLH", nullptr, 344, y2, EditBattLH, nullptr);
  // The battery row has an action button only for the H->L change, and its L->H delay is made but
  // kept hidden. TFrameKX6_v2 puts another hidden button near that place.
  for (QLineEdit* e : EditBattLH) e->hide();
  TimeEdits(g, "EditBattHL", nullptr, 464, y2, EditBattHL, nullptr);
  SBtnBatteryLow = SpeedButton(g, "SBtnBatteryLow", 550, y2, 2);
  CheckBattCpl = Make<QCheckBox>(g, "CheckBattCpl", 578, y2, 17, kRowHeight);
  CheckBattCpl->hide();

  // Hidden here and given only the low-credit button. TFrameKX6_v2 enlarges the group, adds the
  // check, the limit and the query code, and shows or hides it with ShowVersion3.
  GroupBoxCredit = Make<QGroupBox>(p, "GroupBoxCredit", 4, 222, 300, 56);
  GroupBoxCredit->setTitle(T("Kredit"));
  SBtnLowCredit = SpeedButton(GroupBoxCredit, "SBtnLowCredit", 10, 22, 2, "Nízký kredit");
  GroupBoxCredit->hide();

  GroupReadiness = Make<QGroupBox>(p, "GroupReadiness", 310, 222, 296, 56);
  GroupReadiness->setTitle(T("Indikace připravenosti"));
  CheckIndReadyDOut = Make<QCheckBox>(GroupReadiness, "CheckIndReadyDOut", 10, 24, 150, 20);
  CheckIndReadyDOut->setText(T("Digitálním výstupem"));
  // The combo is left empty, because the outputs to choose from depend on the device; TFrameKX6_v2
  // fills in eight.
  ComboIndReadyDOut = Make<QComboBox>(GroupReadiness, "ComboIndReadyDOut", 170, 22, 110, 22);
  GroupReadiness->hide();
}

void TFrameKXA7::BuildDigitalInputs()
{
  QWidget* p = SheetDIns;
  Header(p, "LabelDInName", "Název", 40, 90);
  Header(p, "LabelDInStateL", "Text stavu L", 132, 58);
  Header(p, "LabelDInStateH", "Text stavu H", 196, 58);
  Caption(p, "LabelDInMent", "Ve zprávě", 258, 20);
  Header(p, "LabelDInTimeLH", "Zpoždění L->H", 282, 84);
  Caption(p, "LabelDInActLH", "Akce L->H", 368, 22);
  Header(p, "LabelDInTimeHL", "Zpoždění H->L", 396, 84);
  Caption(p, "LabelDInActHL", "Akce H->L", 482, 22);
  Caption(p, "LabelDInStartup", "Po zapnutí", 508, 20);
  Caption(p, "LabelDInCpl", "Negovat", 530, 20);

  // The template stands exactly where the first row will be, and the clones are placed by their
  // distance from it. Moving a control here moves it in every row, and its caption has to be moved
  // along with it.
  DigitalInputRow& t = DInTempl;
  const int y = kRowsTop;
  t.Label = Label(p, "DInTemplLabel", "DIn", 4, y + 2, 34);
  t.Name = Edit(p, "DInTemplName", 40, y, 90);
  t.StateL = Edit(p, "DInTemplStateL", 132, y, 62);
  t.StateH = Edit(p, "DInTemplStateH", 196, y, 62);
  t.Ment = Check(p, "DInTemplMent", 260, y);
  TimeEdits(p, "DInTemplTimeLH", "DInTemplLHS", 282, y, t.TimeLH, &t.LHSeparators);
  t.ActLH = SpeedButton(p, "DInTemplActLH", 368, y, 2);
  TimeEdits(p, "DInTemplTimeHL", "DInTemplHLS", 396, y, t.TimeHL, &t.HLSeparators);
  t.ActHL = SpeedButton(p, "DInTemplActHL", 482, y, 2);
  t.Startup = Check(p, "DinTemplStartup", 510, y);
  t.Cpl = Check(p, "DInTemplCpl", 532, y);
  // The templates stay on the sheet for as long as the frame lives, so that rows can be made
  // again. Left visible, they would show through at the place of row 0.
  HideAll(t.Controls());

  // The bar runs beside all the rows and ends 2 pixels short of the last pitch, the gap below the
  // last row.
  SBarDigIn = Make<QScrollBar>(p, "SBarDigIn", 556, y, 17, kDigitalInputRows * kRowPitch - 2);
  SBarDigIn->setOrientation(Qt::Vertical);
  // Placed under the last row, so its position follows the number of rows. It is hidden until
  // inputs are reserved for numbered events.
  LabelReservedExplain = Label(p, "LabelReservedExplain", "* vstup je vyhrazen pro číslované události", 4,
                               y + kDigitalInputRows * kRowPitch + 4, 500);
  LabelReservedExplain->hide();
}

void TFrameKXA7::BuildDigitalOutputs()
{
  QWidget* p = SheetDOuts;
  Header(p, "LabelDOutName", "Název", 46, 80);
  Header(p, "LabelDOutStateL", "Text stavu L", 128, 60);
  Header(p, "LabelDOutStateH", "Text stavu H", 190, 60);
  Header(p, "LabelDOutImp", "Impuls", 252, 60);
  Caption(p, "LabelDOutMent", "Ve zprávě", 316, 20);
  Caption(p, "LabelDOutCpl", "Negovat", 338, 20);
  // The start-up combo is wide enough for its longest item ("Remember").
  Header(p, "LabelDOutStartup", "Po zapnutí", 360, 96);
  Header(p, "LabelDOutImpLen", "Délka impulsu", 458, 90);

  DigitalOutputRow& t = DOutTempl;
  const int y = kRowsTop;
  t.Label = Label(p, "DOutTemplLabel", "DOut", 4, y + 2, 40);
  t.Name = Edit(p, "DOutTemplName", 46, y, 80);
  t.StateL = Edit(p, "DOutTemplStateL", 128, y, 60);
  t.StateH = Edit(p, "DOutTemplStateH", 190, y, 60);
  t.Imp = Edit(p, "DOutTemplImp", 252, y, 60);
  t.Ment = Check(p, "DOutTemplMent", 318, y);
  t.Cpl = Check(p, "DOutTemplCpl", 340, y);
  t.Startup = Make<QComboBox>(p, "DOutTemplStartup", 360, y, 96, kRowHeight);
  // The position of an item is what a binding by index sees, so the order must be kept and these
  // texts may only be translated: 0 is L, 1 is H and 2 is the remembered state.
  t.Startup->addItems({T("Stav L"), T("Stav H"), T("Pamatovat")});
  TimeEdits(p, "DOutTemplImpLen", "DOutTemplImpS", 458, y, t.ImpLen, &t.ImpSeparators);
  HideAll(t.Controls());

  SBarDigOut = Make<QScrollBar>(p, "SBarDigOut", 546, y, 17, kDigitalOutputRows * kRowPitch - 2);
  SBarDigOut->setOrientation(Qt::Vertical);
}

void TFrameKXA7::BuildAnalogInputs()
{
  QWidget* p = SheetAIns;
  // Owned by the frame and left empty here; whoever uses the pictures has to add them.
  IListAin7type = new VZelImageList(16, 16, this);
  IListAin7type->setObjectName("IListAin7type");
  Header(p, "LabelAInName", "Název", 46, 100);
  Header(p, "LabelAInFilter", "Filtr", 150, 90);
  Caption(p, "LabelAInMentS", "Zóna", 244, 20);
  Caption(p, "LabelAInMentV", "Hodnota", 266, 20);
  Caption(p, "LabelAInStartup", "Po zapnutí", 288, 20);

  AnalogInputRow& t = AInTempl;
  const int y = kRowsTop;
  t.Label = Label(p, "AInTemplLabel", "AIn", 4, y + 2, 40);
  t.Name = Edit(p, "AInTemplName", 46, y, 100);
  t.Filter = Make<QComboBox>(p, "AInTemplFilter", 150, y, 90, kRowHeight);
  // The item texts come from the language files.
  t.Filter->addItems({T("Bez filtru"), T("0,2 s"), T("0,5 s"), T("1 s"), T("2 s"), T("4 s"), T("7 s"), T("15 s"), T("30 s")});
  t.MentS = Check(p, "AInTemplMentS", 246, y);
  t.MentV = Check(p, "AInTemplMentV", 268, y);
  t.Startup = Check(p, "AinTemplStartup", 290, y);
  t.Details = Button(p, "SBtnAInTemplLev", "Úrovně...", 312, y, 70);
  // Works like the action-list buttons, staying down once pressed, but with a group index of its
  // own so that it is not taken for one of them.
  t.Details->setCheckable(true);
  t.Details->setProperty("GroupIndex", 3);
  HideAll(t.Controls());

  // The count comes from the design and not from a constant, so the bar and the lower hint fit
  // frames with more or fewer analog rows.
  SBarAnaIn = Make<QScrollBar>(p, "SBarAnaIn", 388, y, 17, AnalogInputRowCount * kRowPitch - 2);
  SBarAnaIn->setOrientation(Qt::Vertical);
  // The two hints stand beside the first and the last row. The BeforeBind handler set in
  // SetRowLists switches them as the list scrolls.
  LabelAinMoreUp = Label(p, "LabelAinMoreUp", "(další vstupy výše)", 410, y, 120);
  LabelAinMoreDown =
      Label(p, "LabelAinMoreDown", "(další vstupy níže)", 410, y + AnalogInputRowCount * kRowPitch - 18, 120);
  LabelAinMoreUp->hide();
  LabelAinMoreDown->hide();
}

void TFrameKXA7::BuildAnalogOutputs()
{
  QWidget* p = SheetAOuts;
  IListAout7type = new VZelImageList(16, 16, this);
  IListAout7type->setObjectName("IListAout7type");
  Header(p, "LabelAOutName", "Název", 46, 100);
  Caption(p, "LabelAOutMentV", "Hodnota", 150, 20);

  AnalogOutputRow& t = AOutTempl;
  const int y = kRowsTop;
  t.Label = Label(p, "AOutTemplLabel", "AOut", 4, y + 2, 40);
  t.Name = Edit(p, "AOutTemplName", 46, y, 100);
  t.MentV = Check(p, "AOutTemplMentV", 152, y);
  // As wide as "Inställningar...".
  t.Details = Button(p, "SBtnAOutTemplDet", "Nastavení...", 176, y, 100);
  t.Details->setCheckable(true);
  t.Details->setProperty("GroupIndex", 4);
  HideAll(t.Controls());

  SBarAnaOut = Make<QScrollBar>(p, "SBarAnaOut", 282, y, 17, kAnalogOutputRows * kRowPitch - 2);
  SBarAnaOut->setOrientation(Qt::Vertical);

  // Below the second analog-output row.
  GroupKXAXPort = Make<QGroupBox>(p, "GroupKXAXPort", 4, kRowsTop + kAnalogOutputRows * kRowPitch + 6, 300, 110);
  GroupKXAXPort->setTitle(T("Sériový port rozšiřující desky"));
  Label(GroupKXAXPort, "LabelKXAXPortBaud", "Rychlost:", 8, 24, 90);
  ComboKXAXPortBaud = Make<QComboBox>(GroupKXAXPort, "ComboKXAXPortBaud", 100, 22, 120, 22);
  // A rate that is not in the list can be typed, so code reading this combo must take its text and
  // cannot rely on the index.
  ComboKXAXPortBaud->setEditable(true);
  for (const char* rate : {"108", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600",
                           "115200"})
    ComboKXAXPortBaud->addItem(QString::fromLatin1(rate));
  Label(GroupKXAXPort, "LabelKXAXPortFormat", "Formát:", 8, 52, 90);
  ComboKXAXPortFormat = Make<QComboBox>(GroupKXAXPort, "ComboKXAXPortFormat", 100, 50, 120, 22);
  ComboKXAXPortFormat->addItems(
      {T("7 - sudá - 1"), T("7 - lichá - 1"), T("8 - žádná - 1"), T("8 - sudá - 1"), T("8 - lichá - 1")});
  CheckKXAXPortFlowControl = Make<QCheckBox>(GroupKXAXPort, "CheckKXAXPortFlowControl", 100, 80, 190, 20);
  CheckKXAXPortFlowControl->setText(T("Řízení toku"));
}

void TFrameKXA7::BuildUsers()
{
  QWidget* p = SheetUsers;
  // The four columns below add up to 110 + 90 + 60 + 120 = 380, the full width of the table. A
  // frame that widens the table or adds columns has to reckon with that.
  VSTAllUsers = Make<platform::VirtualStringTree>(p, "VSTAllUsers", 4, 4, 380, 210);
  // Users are typed in the table as in the user dialogs.
  VSTAllUsers->Editable = true;
  VSTAllUsers->setRootIsDecorated(false);
  // The prefix column holds its longest caption, "Meddelandeprefix".
  const std::pair<const char*, int> userColumns[] = {
      {"Telefonní číslo", 110}, {"Jméno", 90}, {"Kód", 60}, {"Prefix zprávy", 120}};
  // The trees take their texts in the interface's code page, as the language files give them.
  for (auto [caption, width] : userColumns) VSTAllUsers->AddColumn(platform::Utf8ToUi(caption), width);
  VSTAllUsers->FitColumns(1);
  VSTEditor1 = new TVSTEditor(this);
  VSTEditor1->setObjectName("VSTEditor1");
  // Both in-place editors are children of the sheet, like the table itself, and stay hidden until
  // a cell is edited. Only the helper object belongs directly to the frame.
  auto* editor = new TMFEdit(p);
  editor->setObjectName("VSTEditor1Edit");
  editor->hide();
  VSTEditor1->SetEditor(editor);
  // The call-pulse column of the users of some versions is picked from a list.
  auto* comboEditor = new TMFComboEdit(p);
  comboEditor->setObjectName("VSTEditor1Combo");
  comboEditor->hide();
  VSTEditor1->SetComboEditor(comboEditor);
  BtnAddGlobalUser = Button(p, "BtnAddGlobalUser", "Přidat", 4, 220, 72);
  BtnEditGlobalUser = Button(p, "BtnEditGlobalUser", "Upravit", 80, 220, 72);
  BtnDelGlobalUser = Button(p, "BtnDelGlobalUser", "Odebrat", 156, 220, 72);
  BBtnMoveGlobalUp = Button(p, "BBtnMoveGlobalUp", "Nahoru", 232, 220, 72);
  BBtnMoveGlobalDown = Button(p, "BBtnMoveGlobalDown", "Dolů", 308, 220, 72);
  VSTUserRights = Make<platform::VirtualStringTree>(p, "VSTUserRights", 390, 4, 216, 150);
  // The groups' names ("Další oprávnění") take the room; the two flags need only their heads.
  VSTUserRights->setIndentation(14);
  const std::pair<const char*, int> rightsColumns[] = {{"Oprávnění", 114}, {"Číst", 45}, {"Měnit", 45}};
  for (auto [caption, width] : rightsColumns) VSTUserRights->AddColumn(platform::Utf8ToUi(caption), width);
  SBtnUsersNotify = SpeedButton(p, "SBtnUsersNotify", 390, 162, 0, "Zasílat kopie STATUS");
  // SpeedButton gives a button with text a width of 150; here it is stretched to the 216 of the
  // rights tree above it.
  SBtnUsersNotify->resize(216, 24);
  SBtnUsersCanConfig = SpeedButton(p, "SBtnUsersCanConfig", 390, 190, 0, "Mohou konfigurovat");
  SBtnUsersCanConfig->resize(216, 24);
}

void TFrameKXA7::BuildAdvanced()
{
  QWidget* p = SheetAdvanced;
  LabelSCA = Label(p, "LabelSCA", "SMS centrum:", 8, 8, 100);
  LabelSCA->hide();
  ComboSCA = Make<QComboBox>(p, "ComboSCA", 110, 4, 190, 22);
  // Must come before the length limit, because a combo box has no line edit until it is editable
  // and lineEdit() would return null.
  ComboSCA->setEditable(true);
  ComboSCA->lineEdit()->setMaxLength(57);
  LabelModemInits = Label(p, "LabelModemInits", "Inicializace modemu:", 8, 32, 180);
  LabelModemInits->hide();
  MemoModemInits = Make<QPlainTextEdit>(p, "MemoModemInits", 8, 50, 292, 70);

  // Builds one group for limiting attempts and stores its controls in the members passed by
  // reference. The two radio buttons share the group box as parent, so Qt makes them exclude each
  // other without affecting the other group.
  const auto attempts = [p](QGroupBox*& group, const char* name, const char* title, QRadioButton*& full,
                            const char* fullName, QRadioButton*& number, const char* numberName, QLineEdit*& edit,
                            const char* editName, int y) {
    group = Make<QGroupBox>(p, name, 310, y, 296, 58);
    group->setTitle(T(title));
    full = Make<QRadioButton>(group, fullName, 8, 24, 130, 20);
    full->setText(T("Bez omezení"));
    number = Make<QRadioButton>(group, numberName, 140, 24, 70, 20);
    number->setText(T("Počet:"));
    edit = Edit(group, editName, 212, 22, 40);
  };
  // The groups are 58 high, so with tops at 4 and 64 they end at 62 and 122, clear of each other
  // and of the numbered events at 126.
  attempts(GroupNrAttempts, "GroupNrAttempts", "Pokusy o odeslání SMS", RBtnSMSTriesFull, "RBtnSMSTriesFull",
           RBtnSMSTriesNumber, "RBtnSMSTriesNumber", EditNrAttempts, "EditNrAttempts", 4);
  attempts(GroupNrAttemptsC, "GroupNrAttemptsC", "Pokusy o hlasové volání", RBtnSMSTriesFullC, "RBtnSMSTriesFullC",
           RBtnSMSTriesNumberC, "RBtnSMSTriesNumberC", EditNrAttemptsC, "EditNrAttemptsC", 64);

  GroupVDins = Make<QGroupBox>(p, "GroupVDins", 8, 126, 598, 170);
  GroupVDins->setTitle(T("Číslované události"));
  QWidget* g = GroupVDins;
  Label(g, "LabelVDinReserved", "Vstupy vyhrazené pro číslované události:", 8, 20, 400);
  VDinTBarReserved = Make<QSlider>(g, "VDinTBarReserved", 8, 38, 160, 24);
  VDinTBarReserved->setOrientation(Qt::Horizontal);
  // Eight positions, one for each picture, and not the reserved count itself: position 0 stands
  // for none and position 3 for four. Code that needs the count has to convert.
  VDinTBarReserved->setRange(0, 7);
  VDinTBarReserved->setPageStep(1);
  VDinTBarReserved->setTickPosition(QSlider::TicksBelow);
  VDinEditReserved = Edit(g, "VDinEditReserved", 176, 40, 30);
  // The same size as the image control and as the slider above it, so the boxes of the picture
  // appear unscaled under the slider.
  ImageListVDin = new VZelImageList(160, 24, this);
  ImageListVDin->setObjectName("ImageListVDin");
  FillReservedPictures(*ImageListVDin);
  VDinImage = Make<VZelImageIndexed>(g, "VDinImage", 8, 64, 160, 24);
  VDinImage->SetImageList(ImageListVDin);
  VDinImage->SetImageIndex(0);
  // Registered under the frame's own pointer, by which the destructor finds and clears it.
  VDinImage->OnMouseDown.Set(this, [this](VZelImage* s, Qt::MouseButton b, QPoint at) { VDinImageMouseDown(s, b, at); });

  // Unlike the other templates this one is repeated to the right, with the number above its
  // button, which is why its scroll bar is horizontal.
  NumberedEventColumn& t = VDInTempl;
  t.Label = Label(g, "VDInTemplLabel", "0", 8, 96, 22);
  t.Label->setAlignment(Qt::AlignCenter);
  t.Button = SpeedButton(g, "VDInTemplTels", 8, 114, 2);
  HideAll(t.Controls());
  SBarVDigIn = Make<QScrollBar>(g, "SBarVDigIn", 8, 140, kNumberedEventColumns * kRowPitch - 1, 17);
  SBarVDigIn->setOrientation(Qt::Horizontal);
}

void TFrameKXA7::SetRowLists()
{
  DigitalInputList.SetBar(SBarDigIn);
  NumberedEventList.SetBar(SBarVDigIn);
  DigitalOutputList.SetBar(SBarDigOut);
  AnalogInputList.SetBar(SBarAnaIn);
  AnalogOutputList.SetBar(SBarAnaOut);
  // The handlers capture the frame and read the vectors at each call, so they stay valid when
  // MakeRows replaces the rows. Capturing a row or an element here would leave them pointing at
  // deleted controls.
  DigitalInputList.ShowRow = [this](int row, bool shown) { SetRowShown(DigitalInputRows, row, shown); };
  NumberedEventList.ShowRow = [this](int row, bool shown) { SetRowShown(NumberedEventColumns, row, shown); };
  DigitalOutputList.ShowRow = [this](int row, bool shown) { SetRowShown(DigitalOutputRows, row, shown); };
  AnalogInputList.ShowRow = [this](int row, bool shown) { SetRowShown(AnalogInputRows, row, shown); };
  AnalogOutputList.ShowRow = [this](int row, bool shown) { SetRowShown(AnalogOutputRows, row, shown); };
  AnalogInputList.BeforeBind = [this](int position, int pageSize, int maximum) {
    LabelAinMoreUp->setVisible(position > 0);
    // The maximum counts as the index of the last input. With a page of 4 and a maximum of 7,
    // position 0 ends at 3 and the lower hint shows; position 4 ends at 7 and it goes.
    LabelAinMoreDown->setVisible(position + pageSize - 1 < maximum);
  };
}

// Pointers to the row controls held elsewhere are dead after this, so whatever is attached to the
// rows has to be detached first.
void TFrameKXA7::ClearRows()
{
  FreeRows(DigitalInputRows);
  FreeRows(NumberedEventColumns);
  FreeRows(DigitalOutputRows);
  FreeRows(AnalogInputRows);
  FreeRows(AnalogOutputRows);
}

// Reads HasStartup and HasAnalogPages, so a subclass must have set them before the call. Without
// expansion no analog-output rows are made.
void TFrameKXA7::MakeRows(bool expansion)
{
  ClearRows();
  for (int r = 0; r < kDigitalInputRows; ++r) {
    const DigitalInputRow& t = DInTempl;
    // Row 0 has no offset and lies on the template; row r lies r pitches lower.
    const int dy = r * kRowPitch;
    DigitalInputRow row;
    row.Label = As<QLabel>(CloneControl(t.Label, 0, dy));
    row.Name = As<QLineEdit>(CloneControl(t.Name, 0, dy));
    row.StateL = As<QLineEdit>(CloneControl(t.StateL, 0, dy));
    row.StateH = As<QLineEdit>(CloneControl(t.StateH, 0, dy));
    row.Ment = As<TIACheckControl>(CloneControl(t.Ment, 0, dy));
    for (size_t i = 0; i < 3; ++i) {
      row.TimeLH[i] = As<QLineEdit>(CloneControl(t.TimeLH[i], 0, dy));
      row.TimeHL[i] = As<QLineEdit>(CloneControl(t.TimeHL[i], 0, dy));
    }
    for (size_t i = 0; i < 2; ++i) {
      row.LHSeparators[i] = As<QLabel>(CloneControl(t.LHSeparators[i], 0, dy));
      row.HLSeparators[i] = As<QLabel>(CloneControl(t.HLSeparators[i], 0, dy));
    }
    row.ActLH = As<QToolButton>(CloneControl(t.ActLH, 0, dy));
    row.ActHL = As<QToolButton>(CloneControl(t.ActHL, 0, dy));
    // In a frame without start-up settings the control is not made, and the null tests in
    // SetRowShown and FreeRows pass over the gap.
    if (HasStartup) row.Startup = As<TIACheckControl>(CloneControl(t.Startup, 0, dy));
    row.Cpl = As<TIACheckControl>(CloneControl(t.Cpl, 0, dy));
    DigitalInputRows.push_back(row);
  }
  for (int c = 0; c < NumberedEventColumnCount; ++c) {
    const int dx = c * kRowPitch;
    // The order of the braces has to be that of the members: the label first, then the button.
    NumberedEventColumns.push_back({As<QLabel>(CloneControl(VDInTempl.Label, dx, 0)),
                                    As<QToolButton>(CloneControl(VDInTempl.Button, dx, 0))});
  }
  for (int r = 0; r < kDigitalOutputRows; ++r) {
    const DigitalOutputRow& t = DOutTempl;
    const int dy = r * kRowPitch;
    DigitalOutputRow row;
    row.Label = As<QLabel>(CloneControl(t.Label, 0, dy));
    row.Name = As<QLineEdit>(CloneControl(t.Name, 0, dy));
    row.StateL = As<QLineEdit>(CloneControl(t.StateL, 0, dy));
    row.StateH = As<QLineEdit>(CloneControl(t.StateH, 0, dy));
    row.Imp = As<QLineEdit>(CloneControl(t.Imp, 0, dy));
    row.Ment = As<TIACheckControl>(CloneControl(t.Ment, 0, dy));
    row.Cpl = As<TIACheckControl>(CloneControl(t.Cpl, 0, dy));
    if (HasStartup) row.Startup = As<QComboBox>(CloneControl(t.Startup, 0, dy));
    for (size_t i = 0; i < 3; ++i) row.ImpLen[i] = As<QLineEdit>(CloneControl(t.ImpLen[i], 0, dy));
    for (size_t i = 0; i < 2; ++i) row.ImpSeparators[i] = As<QLabel>(CloneControl(t.ImpSeparators[i], 0, dy));
    DigitalOutputRows.push_back(row);
  }
  // Without analog pages the loop makes no rows, and the list's calls for them come to nothing in
  // SetRowShown.
  for (int r = 0; r < (HasAnalogPages ? AnalogInputRowCount : 0); ++r) {
    const AnalogInputRow& t = AInTempl;
    const int dy = r * kRowPitch;
    // Filled by position, so the order must match the members of AnalogInputRow. The three check
    // controls have one type, and swapping them would compile without a warning.
    AnalogInputRows.push_back({As<QLabel>(CloneControl(t.Label, 0, dy, SheetAIns)),
                               As<QLineEdit>(CloneControl(t.Name, 0, dy, SheetAIns)),
                               As<QComboBox>(CloneControl(t.Filter, 0, dy, SheetAIns)),
                               As<TIACheckControl>(CloneControl(t.MentS, 0, dy, SheetAIns)),
                               As<TIACheckControl>(CloneControl(t.MentV, 0, dy, SheetAIns)),
                               As<TIACheckControl>(CloneControl(t.Startup, 0, dy, SheetAIns)),
                               As<QToolButton>(CloneControl(t.Details, 0, dy, SheetAIns))});
  }
  // The analog outputs belong to an expansion of the device and are asked for by the caller, apart
  // from HasAnalogPages, which governs only the inputs.
  if (expansion) {
    for (int r = 0; r < kAnalogOutputRows; ++r) {
      const AnalogOutputRow& t = AOutTempl;
      const int dy = r * kRowPitch;
      AnalogOutputRows.push_back({As<QLabel>(CloneControl(t.Label, 0, dy, SheetAOuts)),
                                  As<QLineEdit>(CloneControl(t.Name, 0, dy, SheetAOuts)),
                                  As<TIACheckControl>(CloneControl(t.MentV, 0, dy, SheetAOuts)),
                                  As<QToolButton>(CloneControl(t.Details, 0, dy, SheetAOuts))});
    }
  }
}

// Hiding applies to all seven sheets whatever the other flags say. When showing, the analog inputs
// also need HasAnalogPages and the analog outputs the caller's flag, which should agree with the
// expansion given to MakeRows.
void TFrameKXA7::ShowSheets(bool shown, bool analogOutputs)
{
  for (QWidget* s : {SheetGeneral, SheetDIns, SheetDOuts, SheetUsers, SheetAdvanced})
    platform::SetPageShown(*PageControlKXA7, s, shown);
  platform::SetPageShown(*PageControlKXA7, SheetAIns, shown && HasAnalogPages);
  platform::SetPageShown(*PageControlKXA7, SheetAOuts, shown && analogOutputs);
}

int TFrameKXA7::ReservedPositionAt(int x, int width)
{
  // A picture without width would mean a division by zero, so it counts as position 0.
  if (width <= 0) return 0;
  // Multiplying first keeps the eighths exact for widths not divisible by 8. In a width of 160, x
  // 45 gives 360 / 160 = 2, the third box, and position 2 reserves three inputs, so the picture
  // fills up to the box clicked. The first box gives 0 and reserves none. The clamp turns x 160,
  // which gives 8, into 7, and negative values into 0.
  return std::clamp(x * 8 / width, 0, 7);
}

void TFrameKXA7::VDinImageMouseDown(QObject*, Qt::MouseButton, QPoint at)
{
  try {
    // Only the slider is moved, so a click takes the same path as dragging it, and a click on the
    // current position changes nothing. Whichever mouse button was pressed makes no difference.
    VDinTBarReserved->setValue(ReservedPositionAt(at.x(), VDinImage->width()));
  } catch (const std::exception& e) {
    // The slider's handlers run inside setValue, and Qt does not support exceptions leaving an
    // event handler. A failure is therefore noted here and goes no further.
    DebugNote(std::string("reserved-input picture: ") + e.what());
  }
}

#include "moc_TFrameKXA7.cpp"
