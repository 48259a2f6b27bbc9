#include "devices/b5/ui/TFrameKXA9_v3.h"

#include "devices/pages/ui/PageControls.h"
#include "foundation/ui/TIACheckControl.h"
#include "platform/ui/RotatedLabel.h"
#include "platform/ui/VirtualTree.h"
#include "platform/ui/TabPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <string>

TFrameKXA9_v3* TFrameKXA9_v3::CurrentFrameKXA9_v3 = nullptr;

namespace {

// A copy of a template control of the input rows at (x, y) of the group, under its own name.
template <class W>
W* KXA9v3Cloned(W* templ, QWidget* group, const std::string& name, int x, int y)
{
  if (!templ) return nullptr;
  auto* c = static_cast<W*>(CloneControl(templ, x - templ->x(), y - templ->y(), group));
  c->setObjectName(QString::fromStdString(name));
  c->show();
  return c;
}

// Room over a fixed row for its turned captions, the title of the group above them.
constexpr int kKXA9v3TurnedCaption = 68;
constexpr int kKXA9v3FixedRowTop = 18 + kKXA9v3TurnedCaption;

// A column caption over a fixed row, on two lines where the language needs them; it keeps clear of
// the next column so that two captions do not read as one.
void KXA9v3Caption(QWidget* group, const std::string& name, const char* utf8, int x, int y, int w)
{
  QLabel* l = pagectl::Label(group, name.c_str(), utf8, x, y - 32, w);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  l->resize(w - 4, 30);
}

// A caption turned to read from bottom to top over the check box of a fixed row.
void KXA9v3TurnedCaption(QWidget* group, const std::string& name, const char* utf8, const QWidget* column, int y)
{
  auto* l = new platform::RotatedLabel(group, 90);
  l->setObjectName(QString::fromStdString(name));
  l->setText(QString::fromUtf8(utf8));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setGeometry(column->x() - 2, y - 2 - kKXA9v3TurnedCaption, 20, kKXA9v3TurnedCaption);
  l->show();
}

// An input row on fixed controls named as prefix + Label, Name, StateL, StateH, Ment, TimeLH1..3,
// ActLH, TimeHL1..3, ActHL, Cpl; the start-up control as startup. The label is labelWidth wide.
DigitalInputRow KXA9v3FixedRow(const DigitalInputRow& t, QWidget* group, const std::string& prefix,
                               const std::string& startup, bool negation, int y, int labelWidth)
{
  DigitalInputRow r;
  const int dx = 8 + labelWidth - t.Label->width() - t.Label->x();
  const int top = y - t.Name->y();
  const auto at = [&](auto* templ, const std::string& suffix) {
    return KXA9v3Cloned(templ, group, prefix + suffix, templ->x() + dx, templ->y() + top);
  };
  r.Label = at(t.Label, "Label");
  r.Label->setGeometry(8, r.Label->y(), labelWidth, r.Label->height());
  r.Name = at(t.Name, "Name");
  r.StateL = at(t.StateL, "StateL");
  r.StateH = at(t.StateH, "StateH");
  r.Ment = at(t.Ment, "Ment");
  for (size_t i = 0; i < 3; ++i) {
    r.TimeLH[i] = at(t.TimeLH[i], "TimeLH" + std::to_string(i + 1));
    r.TimeHL[i] = at(t.TimeHL[i], "TimeHL" + std::to_string(i + 1));
  }
  for (size_t i = 0; i < 2; ++i) {
    r.LHSeparators[i] = at(t.LHSeparators[i], "LHS" + std::to_string(i + 1));
    r.HLSeparators[i] = at(t.HLSeparators[i], "HLS" + std::to_string(i + 1));
  }
  r.ActLH = at(t.ActLH, "ActLH");
  r.ActHL = at(t.ActHL, "ActHL");
  r.Startup = KXA9v3Cloned(t.Startup, group, startup, t.Startup->x() + dx, t.Startup->y() + top);
  if (negation) r.Cpl = at(t.Cpl, "Cpl");
  // The column captions over the row.
  const int h = y;
  KXA9v3Caption(group, "Label" + prefix + "Name", "Název", t.Name->x() + dx, h, t.Name->width());
  KXA9v3Caption(group, "Label" + prefix + "StateL", "Text stavu L", t.StateL->x() + dx, h, t.StateL->width());
  KXA9v3Caption(group, "Label" + prefix + "StateH", "Text stavu H", t.StateH->x() + dx, h, t.StateH->width());
  KXA9v3Caption(group, "Label" + prefix + "TimeLH", "Zpoždění L->H", t.TimeLH[0]->x() + dx, h,
              t.ActLH->x() + t.ActLH->width() - t.TimeLH[0]->x());
  KXA9v3Caption(group, "Label" + prefix + "TimeHL", "Zpoždění H->L", t.TimeHL[0]->x() + dx, h,
              t.ActHL->x() + t.ActHL->width() - t.TimeHL[0]->x());
  KXA9v3TurnedCaption(group, "Label" + prefix + "Ment", "Ve zprávě", r.Ment, h);
  KXA9v3TurnedCaption(group, "Label" + prefix + "Startup", "Po zapnutí", r.Startup, h);
  if (r.Cpl) KXA9v3TurnedCaption(group, "Label" + prefix + "Cpl", "Negovat", r.Cpl, h);
  return r;
}

} // namespace

TFrameKXA9_v3::TFrameKXA9_v3(QWidget* owner, const PageFrameWindows& windows)
    : TFrameKXA7(owner, windows,
                 TDesign{"FrameKXA9_v3", "PageControlKXA9", kAnalogInputRows, false, kNumberedEventColumnsV3})
{
  CurrentFrameKXA9_v3 = this;
  PageControlKXA9 = PageControlKXA7;
  PageControlKXA9->setTabText(PageControlKXA9->indexOf(SheetDIns), QString::fromUtf8("Digitální vstupy"));
  SheetDACS = pagectl::Sheet(*PageControlKXA9, "SheetDACS", "KX-CB");
  platform::SetPageShown(*PageControlKXA9, SheetDACS, false);

  // General: the power-watch input where the A4 has its power inputs; those stay hidden.
  GroupSpecialIns->hide();
  GroupBoxCredit->hide();
  const int pwwBottom = kKXA9v3FixedRowTop + 48;
  GroupPww = pagectl::Make<QGroupBox>(SheetGeneral, "GroupPww", 4, 108, 602, pwwBottom);
  GroupPww->setTitle(QString::fromUtf8("Hlídání napájení"));
  DInPww = KXA9v3FixedRow(DInTempl, GroupPww, "DInPww", "DinPwwStartup", true, kKXA9v3FixedRowTop,
                          DInTempl.Label->width());
  CheckNoPwwNoEvents = pagectl::Make<QCheckBox>(GroupPww, "CheckNoPwwNoEvents", 8, kKXA9v3FixedRowTop + 23, 580, 20);
  CheckNoPwwNoEvents->setText(QString::fromUtf8("Ignorovat události bez PWW"));
  grpStateMessage = pagectl::Make<QGroupBox>(SheetGeneral, "grpStateMessage", 4, 112 + pwwBottom, 602, 68);
  grpStateMessage->setTitle(QString::fromUtf8("Zpráva o stavu"));
  CheckMentionGSM = pagectl::Make<QCheckBox>(grpStateMessage, "CheckMentionGSM", 10, 22, 580, 20);
  CheckMentionGSM->setText(QString::fromUtf8("Uvádět ve zprávách sílu GSM signálu"));
  CheckMentionBatt = pagectl::Make<QCheckBox>(grpStateMessage, "CheckMentionBatt", 10, 46, 580, 20);
  CheckMentionBatt->setText(QString::fromUtf8("Uvádět ve zprávách stav baterie"));

  // Digital inputs: the marks of inputs above and below the rows; no reserved inputs.
  LabelDinMoreUp = pagectl::Label(SheetDIns, "LabelDinMoreUp", "▲", 578, SBarDigIn->y(), 16);
  LabelDinMoreDown = pagectl::Label(SheetDIns, "LabelDinMoreDown", "▼", 578, SBarDigIn->y() + SBarDigIn->height() - 16, 16);
  LabelDinMoreUp->hide();
  LabelDinMoreDown->hide();
  LabelReservedExplain->hide();

  // Users: no rights tree and no button for the configuring users; the daily limit beside the tree.
  VSTUserRights->hide();
  SBtnUsersCanConfig->hide();
  SBtnUsersCanConfig->setEnabled(false);
  SBtnUsersNotify->move(390, 4);
  LabelLimitSmsZaHodinu = pagectl::Label(SheetUsers, "LabelLimitSmsZaHodinu", "Nejvýše zpráv a volání za den:", 390, 36, 216);
  LabelLimitSmsZaHodinu->setWordWrap(true);
  LabelLimitSmsZaHodinu->resize(216, 32);
  EditLimitSmsZaHodinu = pagectl::Make<QLineEdit>(SheetUsers, "EditLimitSmsZaHodinu", 390, 70, 48, 20);

  // Advanced: the readiness output and the alive groups where the numbered events were.
  GroupReadiness->setParent(SheetAdvanced);
  GroupReadiness->setGeometry(8, 126, 296, 56);
  GroupReadiness->show();
  for (int i = 1; i <= 8; ++i) ComboIndReadyDOut->addItem(QString("Dig. Out %1").arg(i));
  GroupAliveV3 = pagectl::Make<QGroupBox>(SheetAdvanced, "GroupAliveV3", 310, 126, 296, 110);
  GroupAliveV3->setTitle(QString::fromUtf8("Pravidelné hlášení"));
  for (int g = 0; g < 2; ++g) {
    const int y = 20 + 44 * g;
    const std::string n = std::to_string(g);
    CheckEnableAlive[size_t(g)] = pagectl::Make<QCheckBox>(GroupAliveV3, ("CheckEnableAlive" + n).c_str(), 8, y, 150, 20);
    CheckEnableAlive[size_t(g)]->setText(QString::fromUtf8(g == 0 ? "Povolit Alive 0" : "Povolit Alive 1"));
    EditAliveTime[size_t(g)][0] = pagectl::Make<QLineEdit>(GroupAliveV3, ("EditAliveTime" + n + "D").c_str(), 26, y + 21, 36, 21);
    LabelAliveSemiDH[size_t(g)] = pagectl::Label(GroupAliveV3, ("LabelAlive" + n + "SemiDH").c_str(), ":", 63, y + 23, 5);
    EditAliveTime[size_t(g)][1] = pagectl::Make<QLineEdit>(GroupAliveV3, ("EditAliveTime" + n + "H").c_str(), 69, y + 21, 28, 21);
    for (QLineEdit* e : EditAliveTime[size_t(g)]) e->setAlignment(Qt::AlignRight);
    SBtnActListAlive[size_t(g)] =
        pagectl::Make<QToolButton>(GroupAliveV3, ("SBtnActListAlive" + n).c_str(), 160, y + 10, 126, 23);
    SBtnActListAlive[size_t(g)]->setText(QString::fromUtf8("Akce"));
    SBtnActListAlive[size_t(g)]->setCheckable(true);
    SBtnActListAlive[size_t(g)]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SBtnActListAlive[size_t(g)]->setIcon(SBtnSwitchOn->icon());
  }

  // DACS: COMM STATE, its commands and the numbered events, which leave the advanced page.
  const int dacsBottom = 4 + kKXA9v3FixedRowTop + 28;
  GroupDaCoSt = pagectl::Make<QGroupBox>(SheetDACS, "GroupDaCoSt", 4, 4, 602, dacsBottom - 4);
  GroupDaCoSt->setTitle(QString::fromUtf8("Stav komunikace"));
  DInDaCoSt = KXA9v3FixedRow(DInTempl, GroupDaCoSt, "DInDaCoSt", "DinDaCoStStartup", false, kKXA9v3FixedRowTop, 84);
  LabelDacsReset = pagectl::Label(SheetDACS, "LabelDacsReset", "RESET", 12, dacsBottom + 10, 50);
  EditDacsReset = pagectl::Make<QLineEdit>(SheetDACS, "EditDacsReset", 64, dacsBottom + 8, 140, 20);
  LabelDacsTest = pagectl::Label(SheetDACS, "LabelDacsTest", "TEST", 222, dacsBottom + 10, 50);
  EditDacsTest = pagectl::Make<QLineEdit>(SheetDACS, "EditDacsTest", 274, dacsBottom + 8, 140, 20);
  GroupVDins->setParent(SheetDACS);
  GroupVDins->setGeometry(4, dacsBottom + 36, 602, 100);
  for (QWidget* w : std::initializer_list<QWidget*>{VDinTBarReserved, VDinEditReserved, VDinImage})
    w->hide();
  if (auto* caption = GroupVDins->findChild<QLabel*>("LabelVDinReserved")) caption->hide();
  // Event 0 keeps the first column's place; the columns of events 1..127 follow it.
  const int up = 70;
  VDInTempl.Label->move(VDInTempl.Label->x() + kRowPitch, VDInTempl.Label->y() - up);
  VDInTempl.Button->move(VDInTempl.Button->x() + kRowPitch, VDInTempl.Button->y() - up);
  BtnVDigIn0 = KXA9v3Cloned(VDInTempl.Button, GroupVDins, "BtnVDigIn0", VDInTempl.Button->x() - kRowPitch,
                            VDInTempl.Button->y());
  QLabel* first = KXA9v3Cloned(VDInTempl.Label, GroupVDins, "LabelVDigIn0", VDInTempl.Label->x() - kRowPitch,
                               VDInTempl.Label->y());
  first->setText(QString::fromLatin1("0"));
  SBarVDigIn->setGeometry(VDInTempl.Button->x(), SBarVDigIn->y() - up, kNumberedEventColumnsV3 * kRowPitch - 1,
                          SBarVDigIn->height());
}

TFrameKXA9_v3::~TFrameKXA9_v3()
{
  if (CurrentFrameKXA9_v3 == this) CurrentFrameKXA9_v3 = nullptr;
}

void TFrameKXA9_v3::ShowPages(bool dacs)
{
  ShowSheets(true, false);
  platform::SetPageShown(*PageControlKXA9, SheetDACS, dacs);
}

#include "moc_TFrameKXA9_v3.cpp"
