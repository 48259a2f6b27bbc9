#include "devices/b5/ui/TFrameKXA9.h"

#include "devices/pages/ui/PageControls.h"
#include "platform/Registry.h"
#include "platform/ui/VirtualTree.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFrameKXA9* TFrameKXA9::CurrentFrameKXA9 = nullptr;

namespace {

// The settings key of the program's options.
const char* const kKXA9ProjectKey = "Software\\ZEL s.r.o.\\KX Init\\Options\\Project";

bool ReadBlockOption()
{
  platform::Registry reg;
  if (!reg.OpenKeyReadOnly(kKXA9ProjectKey)) return true;
  const std::optional<int32_t> value = reg.ReadInteger(TFrameKXA9::kOptionName);
  return !value || *value != 0;
}

} // namespace

TFrameKXA9::TFrameKXA9(QWidget* owner, const PageFrameWindows& windows)
    : TFrameKXA7(owner, windows, TDesign{"FrameKXA9", "PageControlKXA9", kAnalogInputRows, false})
{
  CurrentFrameKXA9 = this;
  PageControlKXA9 = PageControlKXA7;
  PageControlKXA9->setTabText(PageControlKXA9->indexOf(SheetDIns), QString::fromUtf8("Digitální vstupy"));

  // General: the power input's recovery list opens from the first device-event button; the state
  // message's contents where the power inputs of the A4 stand.
  GroupSpecialIns->hide();
  GroupReadiness->hide();
  GroupBoxCredit->hide();
  SBtnSwitchOn->setText(QString::fromUtf8("Obnovení napájení"));
  LabelActionsPowerLH = pagectl::Label(GroupSpecialActions, "LabelActionsPowerLH", "Akce:", 170, 26, 110);
  LabelActionsPowerLH->hide();
  grpStateMessage = pagectl::Make<QGroupBox>(SheetGeneral, "grpStateMessage", 4, 108, 602, 74);
  grpStateMessage->setTitle(QString::fromUtf8("Zpráva o stavu"));
  CheckMentionGSM = pagectl::Make<QCheckBox>(grpStateMessage, "CheckMentionGSM", 10, 22, 580, 20);
  CheckMentionGSM->setText(QString::fromUtf8("Uvádět ve zprávách sílu GSM signálu"));
  CheckMentionBatt = pagectl::Make<QCheckBox>(grpStateMessage, "CheckMentionBatt", 10, 46, 580, 20);
  CheckMentionBatt->setText(QString::fromUtf8("Uvádět ve zprávách stav baterie"));

  // Users: no rights tree and no button for the configuring users; the notified users' button on top.
  VSTUserRights->hide();
  SBtnUsersCanConfig->hide();
  SBtnUsersCanConfig->setEnabled(false);
  SBtnUsersNotify->move(390, 4);

  // Digital inputs: the marks of inputs above and below the rows.
  LabelDinMoreUp = pagectl::Label(SheetDIns, "LabelDinMoreUp", "▲", 578, 72, 16);
  LabelDinMoreDown = pagectl::Label(SheetDIns, "LabelDinMoreDown", "▼", 578, 72 + kDigitalInputRows * kRowPitch - 18, 16);
  LabelDinMoreUp->hide();
  LabelDinMoreDown->hide();

  // Advanced: the option beside the reserved-input picture, the alive groups beside the events.
  GroupVDins->resize(380, GroupVDins->height());
  if (auto* caption = GroupVDins->findChild<QLabel*>("LabelVDinReserved")) caption->resize(364, caption->height());
  CheckDACS = pagectl::Make<QCheckBox>(GroupVDins, "CheckDACS", 220, 40, 150, 20);
  CheckDACS->setText(QString::fromUtf8("Blokovat DIn"));
  GroupAlive = pagectl::Make<QGroupBox>(SheetAdvanced, "GroupAlive", 392, 126, 214, 170);
  GroupAlive->setTitle(QString::fromUtf8("Pravidelné hlášení"));
  for (int g = 0; g < 2; ++g) {
    const int y = 20 + 74 * g;
    const std::string n = std::to_string(g);
    CheckEnableAlive[size_t(g)] = pagectl::Make<QCheckBox>(GroupAlive, ("CheckEnableAlive" + n).c_str(), 8, y, 198, 20);
    CheckEnableAlive[size_t(g)]->setText(QString::fromUtf8(g == 0 ? "Povolit Alive 0" : "Povolit Alive 1"));
    int x = 8;
    const char* parts[3] = {"H", "M", "S"};
    const int widths[3] = {30, 22, 30};
    for (int i = 0; i < 3; ++i) {
      EditAliveTime[size_t(g)][size_t(i)] =
          pagectl::Make<QLineEdit>(GroupAlive, ("EditAliveTime" + n + parts[i]).c_str(), x, y + 24, widths[i], 21);
      EditAliveTime[size_t(g)][size_t(i)]->setAlignment(Qt::AlignRight);
      // The minutes never need a third digit, and the box shows no more.
      if (i == 1) EditAliveTime[size_t(g)][size_t(i)]->setMaxLength(2);
      x += widths[i];
      if (i < 2) {
        LabelAliveSemi[size_t(g)][size_t(i)] =
            pagectl::Label(GroupAlive, ("LabelAlive" + n + (i == 0 ? "SemiHM" : "SemiMS")).c_str(), ":", x, y + 26, 5);
        x += 5;
      }
    }
    SBtnActListAlive[size_t(g)] = pagectl::Make<QToolButton>(GroupAlive, ("SBtnActListAlive" + n).c_str(), 110, y + 23, 96, 23);
    SBtnActListAlive[size_t(g)]->setText(QString::fromUtf8("Akce"));
    SBtnActListAlive[size_t(g)]->setCheckable(true);
    SBtnActListAlive[size_t(g)]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SBtnActListAlive[size_t(g)]->setIcon(SBtnSwitchOn->icon());
  }

  loading_ = true;
  CheckDACS->setChecked(ReadBlockOption());
  loading_ = false;
  connect(CheckDACS, &QCheckBox::clicked, this, [this] { CheckDACSClick(); });
}

TFrameKXA9::~TFrameKXA9()
{
  if (CurrentFrameKXA9 == this) CurrentFrameKXA9 = nullptr;
}

void TFrameKXA9::ShowVersion2(bool shown)
{
  // The state message's group holds only these checks: without them it goes too.
  for (QWidget* w : std::initializer_list<QWidget*>{grpStateMessage, CheckMentionGSM, CheckMentionBatt, GroupAlive})
    w->setVisible(shown);
}

void TFrameKXA9::CheckDACSClick()
{
  if (loading_) return;
  platform::Registry reg;
  if (reg.OpenKey(kKXA9ProjectKey, true)) {
    reg.WriteInteger(kOptionName, CheckDACS->isChecked() ? 1 : 0);
    reg.CloseKey();
  }
  if (OnBlockChanged) OnBlockChanged();
}

#include "moc_TFrameKXA9.cpp"
