/*
 * Builds a frame of five pages in code: general settings, inputs, outputs, temperature and
 * time-controlled services. Small helpers make the labels, edits and boxes with shared sizes and
 * UTF-8 captions. The constructor makes the sheets first, fills them, hides four of the tabs
 * through ShowSheets, and only then publishes the frame in CurrentFrameKX4X and calls InitDocking.
 * Inputs and outputs are laid out as one hidden template row each. MakeRows clones the input row
 * eight times, and a scroll bar stands beside the rows for inputs that do not fit.
 */
#include "devices/legacy/ui/TFrameKX4X.h"

#include "devices/pages/ui/FrameRows.h"
#include "devices/pages/ui/PageControls.h"
#include "foundation/ui/TIACheckControl.h"
#include "platform/ui/TabPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

TFrameKX4X* TFrameKX4X::CurrentFrameKX4X = nullptr;

namespace {

// The list rows are placed from these two: row r of the inputs lies at 40 + r * 23, and its edit
// is 21 high, which leaves a gap of 2 pixels.
constexpr int kKx4xRowHeight = 21;
constexpr int kKx4xRowsTop = 40;

// Appends the number to the name, so "GroupBypass" with 1 gives GroupBypass1; a negative number
// means the plain name.
QString Kx4xName(const char* name, int number = -1)
{
  return number < 0 ? QString::fromLatin1(name) : QString::fromLatin1(name) + QString::number(number);
}

// The text goes through fromUtf8, so it must be UTF-8. h is raised where a caption may wrap over
// two lines or has to centre on a row.
QLabel* Kx4xLabel(QWidget* parent, const QString& name, const char* utf8, int x, int y, int w, int h = 16)
{
  auto* l = pagectl::Make<QLabel>(parent, name, x, y, w, h);
  l->setText(QString::fromUtf8(utf8));
  return l;
}

QLineEdit* Kx4xEdit(QWidget* parent, const QString& name, int x, int y, int w, int maxLength = 254)
{
  auto* e = pagectl::Make<QLineEdit>(parent, name, x, y, w, kKx4xRowHeight);
  e->setMaxLength(maxLength);
  return e;
}

QCheckBox* Kx4xCheck(QWidget* parent, const QString& name, const char* utf8, int x, int y, int w)
{
  auto* c = pagectl::Make<QCheckBox>(parent, name, x, y, w, 19);
  c->setText(QString::fromUtf8(utf8));
  return c;
}

QRadioButton* Kx4xRadio(QWidget* parent, const char* name, const char* utf8, int x, int y, int w)
{
  auto* r = pagectl::Make<QRadioButton>(parent, Kx4xName(name), x, y, w, 19);
  r->setText(QString::fromUtf8(utf8));
  return r;
}

QGroupBox* Kx4xGroup(QWidget* parent, const QString& name, const char* utf8, int x, int y, int w, int h)
{
  auto* g = pagectl::Make<QGroupBox>(parent, name, x, y, w, h);
  g->setTitle(QString::fromUtf8(utf8));
  return g;
}

// The index follows the week, Monday being 0 and Sunday 6, so code that works with the index
// depends on this order.
QComboBox* Kx4xDays(QWidget* parent, const QString& name, int x, int y)
{
  auto* c = pagectl::Make<QComboBox>(parent, name, x, y, 110, kKx4xRowHeight);
  for (const char* day : {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"})
    c->addItem(QString::fromUtf8(day));
  return c;
}

} // namespace

TFrameKX4X::TFrameKX4X(QWidget* owner, const PageFrameWindows& windows) : DevicePageFrame(owner, windows)
{
  setObjectName(QStringLiteral("FrameKX4X"));
  resize(633, 326);
  PageControlKX4X = pagectl::FramePages(*this, "PageControlKX4X");
  SheetGeneral = pagectl::Sheet(*PageControlKX4X, "SheetGeneral", "Obecné");
  SheetDIns = pagectl::Sheet(*PageControlKX4X, "SheetDIns", "Logické vstupy");
  SheetDOuts = pagectl::Sheet(*PageControlKX4X, "SheetDOuts", "Logické výstupy");
  SheetTemp = pagectl::Sheet(*PageControlKX4X, "SheetTemp", "Kontrola teploty");
  SheetBypass = pagectl::Sheet(*PageControlKX4X, "SheetBypass", "Přesměrování");
  // Each step fills a sheet made above; MakeRows can run only after BuildInputs has made its
  // templates.
  BuildGeneral();
  BuildInputs();
  BuildOutputs();
  BuildTemperature();
  BuildServices();
  ShowSheets(false);
  CurrentFrameKX4X = this;
  InitDocking(PageControlKX4X);
}

TFrameKX4X::~TFrameKX4X()
{
  if (CurrentFrameKX4X == this) CurrentFrameKX4X = nullptr;
}

// The list is fixed: a tab that is not named in it keeps its state whatever shown says.
void TFrameKX4X::ShowSheets(bool shown)
{
  for (QWidget* sheet : {SheetGeneral, SheetTemp, SheetDIns, SheetDOuts})
    platform::SetPageShown(*PageControlKX4X, sheet, shown);
}

void TFrameKX4X::BuildGeneral()
{
  QWidget* g = SheetGeneral;
  CheckDeviceCode = pagectl::Make<TIACheckControl>(g, Kx4xName("CheckDeviceCode"), 8, 10, 140, 19);
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the d would be read as part of the first escape. This control is given windows-1250
  // bytes, unlike the Qt controls here, whose texts are UTF-8.
  CheckDeviceCode->SetText("K\xF3" "d za\xF8\xEDzen\xED");  // windows-1250, the page's code page
  EditDeviceCode = Kx4xEdit(g, Kx4xName("EditDeviceCode"), 160, 8, 100, 20);
  Kx4xLabel(g, Kx4xName("LabelPIN"), "PIN SIM karty:", 8, 38, 140);
  EditPIN = Kx4xEdit(g, Kx4xName("EditPIN"), 160, 36, 70, 8);
  Kx4xLabel(g, Kx4xName("LabelSCA"), "SMS centrum:", 8, 66, 140);
  ComboSCA = pagectl::Make<QComboBox>(g, Kx4xName("ComboSCA"), 160, 64, 140, kKx4xRowHeight);
  ComboSCA->setEditable(true);
  CheckShowTime = Kx4xCheck(g, Kx4xName("CheckShowTime"), "Čas ve zprávách o událostech", 8, 94, 292);
  Kx4xLabel(g, Kx4xName("LabelVP"), "Platnost SMS:", 8, 122, 140);
  EditVP = Kx4xEdit(g, Kx4xName("EditVP"), 160, 120, 50, 10);
  Kx4xLabel(g, Kx4xName("LabelVPUnits"), "(dny, 1-30)", 216, 122, 100);

  GroupBoxFax = Kx4xGroup(g, Kx4xName("GroupBoxFax"), "Fax", 8, 150, 300, 76);
  Kx4xLabel(GroupBoxFax, Kx4xName("LabelFaxGateway"), "Faxová brána:", 8, 22, 120);
  // A plain line edit in spite of its name, limited to 40 characters.
  ComboFaxGateway = Kx4xEdit(GroupBoxFax, Kx4xName("ComboFaxGateway"), 140, 20, 150, 40);
  Kx4xLabel(GroupBoxFax, Kx4xName("LabelFaxPrefix"), "Prefix faxu:", 8, 48, 120);
  EditFaxPrefix = Kx4xEdit(GroupBoxFax, Kx4xName("EditFaxPrefix"), 140, 46, 150, 40);

  // The two groups on the right keep their radio pairs apart: as children of one parent, all four
  // buttons would exclude each other.
  GroupNrAttempts = Kx4xGroup(g, Kx4xName("GroupNrAttempts"), "Pokusy o odeslání SMS", 312, 4, 296, 48);
  RBtnSMSTriesFull = Kx4xRadio(GroupNrAttempts, "RBtnSMSTriesFull", "Bez omezení", 8, 20, 120);
  RBtnSMSTriesNumber = Kx4xRadio(GroupNrAttempts, "RBtnSMSTriesNumber", "Počet:", 140, 20, 80);
  EditNrAttempts = Kx4xEdit(GroupNrAttempts, Kx4xName("EditNrAttempts"), 224, 19, 40, 2);

  GroupBoxCredit = Kx4xGroup(g, Kx4xName("GroupBoxCredit"), "Kontrola kreditu", 312, 58, 296, 130);
  RBtnCreditTestDisable = Kx4xRadio(GroupBoxCredit, "RBtnCreditTestDisable", "Vypnuta", 8, 20, 120);
  RBtnCreditTestEnable = Kx4xRadio(GroupBoxCredit, "RBtnCreditTestEnable", "Po počtu událostí:", 8, 44, 150);
  EditCreditTestAfter = Kx4xEdit(GroupBoxCredit, Kx4xName("EditCreditTestAfter"), 170, 43, 50, 3);
  Kx4xLabel(GroupBoxCredit, Kx4xName("LabelCreditQuestion"), "Dotaz na kredit:", 8, 74, 150);
  EditCreditQuestion = Kx4xEdit(GroupBoxCredit, Kx4xName("EditCreditQuestion"), 170, 72, 120, 40);
  Kx4xLabel(GroupBoxCredit, Kx4xName("LabelCreditDestination"), "Číslo pro dotaz:", 8, 100, 150);
  EditCreditDestination = Kx4xEdit(GroupBoxCredit, Kx4xName("EditCreditDestination"), 170, 98, 120, 40);
}

void TFrameKX4X::BuildInputs()
{
  QWidget* p = SheetDIns;
  // Captions are 32 high and aligned to the bottom, from 4 to 36, so one-line and wrapped captions
  // both end just above the rows at 40.
  const auto caption = [p](const char* name, const char* utf8, int x, int w) {
    auto* l = Kx4xLabel(p, Kx4xName(name), utf8, x, 4, w, 32);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  };
  caption("LabelDinMessLH", "Zpráva L->H", 34, 250);
  caption("LabelDinSendMsg", "SMS", 290, 40);
  caption("LabelDinSendFax", "Fax", 330, 40);
  caption("LabelDinTels", "Telefony", 366, 60);
  caption("LabelDinNadisp", "Na displej", 430, 80);
  // The controls from here to DInTemplNadisp are the row MakeRows copies; a control added to the
  // row has to be hidden below and cloned there too.
  DInTemplLabel = Kx4xLabel(p, Kx4xName("DInTemplLabel"), "", 4, kKx4xRowsTop, 24, kKx4xRowHeight);
  DInTemplLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  DInTemplMsgLH = Kx4xEdit(p, Kx4xName("DInTemplMsgLH"), 34, kKx4xRowsTop, 250);
  // One pixel down, which centres a 19-pixel box in the 21-pixel row.
  DInTemplCheckLH = Kx4xCheck(p, Kx4xName("DInTemplCheckLH"), "", 294, kKx4xRowsTop + 1, 18);
  DInTemplCheckFaxLH = Kx4xCheck(p, Kx4xName("DInTemplCheckFaxLH"), "", 334, kKx4xRowsTop + 1, 18);
  DInTemplTels = pagectl::Make<QToolButton>(p, Kx4xName("DInTemplTels"), 370, kKx4xRowsTop, 40, kKx4xRowHeight);
  DInTemplTels->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
  DInTemplTels->setCheckable(true);
  DInTemplNadisp = Kx4xCheck(p, Kx4xName("DInTemplNadisp"), "", 434, kKx4xRowsTop + 1, 18);
  for (QWidget* t : std::initializer_list<QWidget*>{DInTemplLabel, DInTemplMsgLH, DInTemplCheckLH, DInTemplCheckFaxLH,
                                                    DInTemplTels, DInTemplNadisp})
    t->hide();
  // Spans the eight rows exactly: 8 * 23 - 2 = 182 reaches from 40 to 222, where the last row's
  // edit ends (40 + 161 + 21). A page step of 8 moves by one screenful; the range is not set here.
  SBarDigIn = pagectl::Make<QScrollBar>(p, Kx4xName("SBarDigIn"), 470, kKx4xRowsTop, 17, 8 * kRowPitch - 2);
  SBarDigIn->setOrientation(Qt::Vertical);
  SBarDigIn->setPageStep(8);
  SBarDigIn->hide();
}

void TFrameKX4X::BuildOutputs()
{
  QWidget* p = SheetDOuts;
  Kx4xLabel(p, Kx4xName("LabelDoutImp"), "Pulzní příkaz", 34, 20, 200);
  Kx4xLabel(p, Kx4xName("LabelDoutCpl"), "Negovat", 240, 20, 80);
  DOutTempl.Number = Kx4xLabel(p, Kx4xName("DOutTemplLabel"), "", 4, kKx4xRowsTop, 24, kKx4xRowHeight);
  DOutTempl.Number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  DOutTempl.Pulse = Kx4xEdit(p, Kx4xName("DOutTemplImp"), 34, kKx4xRowsTop, 200, 79);
  DOutTempl.Negate = Kx4xCheck(p, Kx4xName("DOutTemplCpl"), "", 250, kKx4xRowsTop + 1, 18);
  rowkit::Hide(DOutTempl);
  // Below the eighth row: 40 + 184 + 8 = 232.
  const int y = kKx4xRowsTop + 8 * kRowPitch + 8;
  Kx4xLabel(p, Kx4xName("LabelPulseTime"), "Délka pulzu:", 34, y + 2, 120);
  EditPulseTime = Kx4xEdit(p, Kx4xName("EditPulseTime"), 160, y, 50, 3);
  Kx4xLabel(p, Kx4xName("LabelPulseTimeUnits"), "(s, 1-255)", 216, y + 2, 120);
}

void TFrameKX4X::BuildTemperature()
{
  QWidget* p = SheetTemp;
  CheckSendTemp = Kx4xCheck(p, Kx4xName("CheckSendTemp"), "Uvádět teplotu ve zprávách o událostech", 8, 8, 330);
  Kx4xLabel(p, Kx4xName("LabelTempBoundLo"), "Dolní mez (°C):", 8, 38, 130);
  EditTempBoundLo = Kx4xEdit(p, Kx4xName("EditTempBoundLo"), 140, 36, 50, 4);
  Kx4xLabel(p, Kx4xName("LabelTempBoundHi"), "Horní mez (°C):", 8, 64, 130);
  EditTempBoundHi = Kx4xEdit(p, Kx4xName("EditTempBoundHi"), 140, 62, 50, 4);
  // Wide enough for the scale's texts and the zones beside them.
  PaintBoxTemps = pagectl::Make<QWidget>(p, Kx4xName("PaintBoxTemps"), 492, 8, 120, 270);
  Kx4xLabel(p, Kx4xName("LabelTempMess"), "Text zprávy", 150, 94, 180);
  // Index t means the same transition in names, captions and the three member arrays; reordering
  // one without the others would put a message under the wrong caption. The letters also go into
  // the object names: t = 0 gives EditTempMessLM.
  const char* const names[] = {"LM", "MH", "HM", "ML"};
  const char* const captions[] = {"Pod dolní mezí -> v rozmezí", "V rozmezí -> nad horní mezí",
                                  "Nad horní mezí -> v rozmezí", "V rozmezí -> pod dolní mezí"};
  for (int t = 0; t < 4; ++t) {
    // Rows lie at 114, 144, 174 and 204; the caption starts 5 higher and is 30 high to take two
    // lines.
    const int y = 114 + t * 30;
    const QString n = QString::fromLatin1(names[t]);
    Kx4xLabel(p, QStringLiteral("LabelTemp") + n, captions[t], 8, y - 5, 140, 30)->setWordWrap(true);
    EditTempMess[t] = Kx4xEdit(p, QStringLiteral("EditTempMess") + n, 150, y, 120);
    CheckSendTempMsg[t] = Kx4xCheck(p, QStringLiteral("CheckSendTemp") + n, "Poslat zprávu", 276, y + 1, 120);
    CheckSendTempFax[t] = Kx4xCheck(p, QStringLiteral("CheckSendTempFax") + n, "Poslat fax", 400, y + 1, 86);
  }
}

void TFrameKX4X::BuildServices()
{
  QWidget* p = SheetBypass;
  // s indexes Bypass from 0 while the control names count from 1. Groups are 88 high at steps of
  // 92, so the first three have their tops at 4, 96 and 188.
  for (int s = 0; s < kServices; ++s) {
    const int n = s + 1;
    // The third service is the quiet mode, which has times but no inputs, so its InputFrom and
    // InputTo are not set here.
    const bool quiet = s == 2;
    ServiceControls& c = Bypass[s];
    c.Group = Kx4xGroup(p, Kx4xName("GroupBypass", n), "", 4, 4 + s * 92, 604, 88);
    c.Master = Kx4xCheck(c.Group, Kx4xName("CheckBypassMaster", n),
                         quiet ? "Povolit Tichý režim " : (s == 0 ? "Povolit službu Přesměrování 1 "
                                                                  : "Povolit službu Přesměrování 2 "),
                         8, 16, 300);
    c.LabelTimeFrom = Kx4xLabel(c.Group, Kx4xName("LabelBypassTimeFrom", n), "Od:", 8, 42, 44);
    c.StartDow = Kx4xDays(c.Group, Kx4xName("ComboBypassStartDow", n), 54, 40);
    c.LabelTimeFHM = Kx4xLabel(c.Group, Kx4xName("LabelBypassTimeFHM", n), "h:m", 170, 42, 30);
    c.StartHours = Kx4xEdit(c.Group, Kx4xName("BypassStartHours", n), 202, 40, 30, 2);
    c.StartMins = Kx4xEdit(c.Group, Kx4xName("BypassStartMins", n), 236, 40, 30, 2);
    c.StartSecs = Kx4xEdit(c.Group, Kx4xName("BypassStartSecs", n), 270, 40, 30, 2);
    c.LabelTimeTo = Kx4xLabel(c.Group, Kx4xName("LabelBypassTimeTo", n), "Do:", 8, 66, 44);
    c.StopDow = Kx4xDays(c.Group, Kx4xName("ComboBypassStopDow", n), 54, 64);
    c.LabelTimeTHM = Kx4xLabel(c.Group, Kx4xName("LabelBypassTimeTHM", n), "h:m", 170, 66, 30);
    c.StopHours = Kx4xEdit(c.Group, Kx4xName("BypassStopHours", n), 202, 64, 30, 2);
    c.StopMins = Kx4xEdit(c.Group, Kx4xName("BypassStopMins", n), 236, 64, 30, 2);
    c.StopSecs = Kx4xEdit(c.Group, Kx4xName("BypassStopSecs", n), 270, 64, 30, 2);
    std::vector<QWidget*> hidden{c.StartDow, c.StartHours, c.StartMins, c.StartSecs,
                                 c.StopDow,  c.StopHours,  c.StopMins,  c.StopSecs};
    if (!quiet) {
      c.LabelInputFrom = Kx4xLabel(c.Group, Kx4xName("LabelBypassInputFrom", n), "Ze vstupu:", 320, 42, 100);
      c.InputFrom = pagectl::Make<QComboBox>(c.Group, Kx4xName("ComboBypassInputFrom", n), 420, 40, 70, kKx4xRowHeight);
      c.LabelInputTo = Kx4xLabel(c.Group, Kx4xName("LabelBypassInputTo", n), "Na vstup:", 320, 66, 100);
      c.InputTo = pagectl::Make<QComboBox>(c.Group, Kx4xName("ComboBypassInputTo", n), 420, 64, 70, kKx4xRowHeight);
      // Item index i - 1 stands for G number i, so index 0 is G1 and index 23 is G24.
      for (int i = 1; i <= 24; ++i) {
        c.InputFrom->addItem(QStringLiteral("G%1").arg(i));
        c.InputTo->addItem(QStringLiteral("G%1").arg(i));
      }
      hidden.push_back(c.InputFrom);
      hidden.push_back(c.InputTo);
    }
    // Shown when bound; the seconds are never bound and stay hidden.
    for (QWidget* w : hidden) w->hide();
  }
  // The fourth service of the form is not the unit's: it stays hidden and unbound.
  QGroupBox* fourth = Kx4xGroup(p, Kx4xName("GroupBypass4"), "", 4, 280, 604, 40);
  Kx4xCheck(fourth, Kx4xName("CheckBypassMaster4"), "", 8, 16, 200);
  // Hidden on their own account, so showing the group would not bring these two up.
  Kx4xCheck(fourth, Kx4xName("CheckBypassWakeOnOut3"), "", 220, 16, 150)->hide();
  Kx4xCheck(fourth, Kx4xName("CheckBypassWakeOnOut4"), "", 380, 16, 150)->hide();
  fourth->hide();
}

// Clones the template row into InputRows at offsets 0, 23 and so on to 161, the first copy lying
// where the hidden template is. Each call creates new widgets and overwrites the pointers to the
// earlier ones, so call it once per frame.
void TFrameKX4X::MakeRows()
{
  for (int r = 0; r < 8; ++r) {
    const int dy = kRowPitch * r;
    TDigInVis& in = InputRows[r];
    in = TDigInVis{};
    // CloneControl's result is cast unchecked, so each target type must match the type of its
    // template.
    in.Number = static_cast<QLabel*>(CloneControl(DInTemplLabel, 0, dy));
    in.MessLH = static_cast<QLineEdit*>(CloneControl(DInTemplMsgLH, 0, dy));
    in.CheckLH = static_cast<QCheckBox*>(CloneControl(DInTemplCheckLH, 0, dy));
    in.CheckFax = static_cast<QCheckBox*>(CloneControl(DInTemplCheckFaxLH, 0, dy));
    in.Phones = static_cast<QToolButton*>(CloneControl(DInTemplTels, 0, dy));
    // Set on the copy as well, so the button toggles whatever CloneControl carries over from the
    // template.
    in.Phones->setCheckable(true);
    in.Display = static_cast<QCheckBox*>(CloneControl(DInTemplNadisp, 0, dy));
  }
}

#include "moc_TFrameKX4X.cpp"
