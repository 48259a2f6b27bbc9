#include "devices/a-series/ui/TFrameKX6_v2.h"

#include "devices/pages/ui/PageControls.h"
#include "platform/ui/VirtualTree.h"
#include "platform/ui/TabPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFrameKX6_v2* TFrameKX6_v2::CurrentFrameKX6_v2 = nullptr;

TFrameKX6_v2::TFrameKX6_v2(QWidget* owner, const PageFrameWindows& windows) : TFrameKXA7(owner, windows)
{
  // The base set itself as the current A4 frame; this one is a KX6 frame.
  if (CurrentFrameKXA7 == this) CurrentFrameKXA7 = nullptr;
  CurrentFrameKX6_v2 = this;
  setObjectName("FrameKX6_v2");
  PageControlKX6 = PageControlKXA7;
  PageControlKX6->setObjectName("PageControlKX6");
  HasAnalogPages = false;
  HasStartup = false;
  for (const char* name : {"LabelDInStartup", "LabelDOutStartup"})
    if (auto* header = findChild<QLabel*>(name)) header->hide();
  PageControlKX6->setTabText(PageControlKX6->indexOf(SheetDIns), QString::fromUtf8("Logické vstupy"));
  PageControlKX6->setTabText(PageControlKX6->indexOf(SheetDOuts), QString::fromUtf8("Logické výstupy"));
  for (QWidget* analog : {SheetAIns, SheetAOuts}) platform::SetPageShown(*PageControlKX6, analog, false);
  VSTUserRights->hide();

  // Credit watching: the check, the limit, the query code and the low-credit actions.
  // Wider than version 1's, so that the low-credit button holds "Nízký kredit" beside its glyph.
  GroupBoxCredit->setGeometry(4, 222, 312, 88);
  CheckCreditEnable = pagectl::Make<QCheckBox>(GroupBoxCredit, "CheckCreditEnable", 10, 18, 280, 20);
  CheckCreditEnable->setText(QString::fromUtf8("Hlídat kredit SIM karty"));
  LabelCreditLimit = pagectl::Label(GroupBoxCredit, "LabelCreditLimit", "Mez kreditu:", 10, 42, 96);
  EditCreditLimit = pagectl::Make<QLineEdit>(GroupBoxCredit, "EditCreditLimit", 108, 40, 90, 20);
  LabelCreditQuestion = pagectl::Label(GroupBoxCredit, "LabelCreditQuestion", "Dotaz na kredit:", 10, 64, 96);
  EditCreditCode = pagectl::Make<QLineEdit>(GroupBoxCredit, "EditCreditCode", 108, 62, 90, 20);
  EditCreditCode->setMaxLength(20);
  LabelActionsLowCredit = pagectl::Label(GroupBoxCredit, "LabelActionsLowCredit", "Akce:", 204, 42, 102);
  SBtnLowCredit->setGeometry(204, 60, 102, 24);

  GroupReadiness->setGeometry(322, 222, 284, 56);
  for (int i = 1; i <= 8; ++i) ComboIndReadyDOut->addItem(QString("Dig. Out %1").arg(i));

  SBtnBatteryOK = pagectl::Make<QToolButton>(GroupSpecialIns, "SBtnBatteryOK", 392, 58 + kRowPitch, 24, 22);
  SBtnBatteryOK->hide();

  // Without the rights tree the subsets' buttons and the daily limit take its place, narrower, so
  // that the user table holds version 3's five columns side by side.
  VSTAllUsers->resize(418, VSTAllUsers->height());
  SBtnUsersNotify->setGeometry(428, 4, 178, 24);
  SBtnUsersCanConfig->setGeometry(428, 32, 178, 24);
  LabelLimitSmsZaDen = pagectl::Label(SheetUsers, "LabelLimitSmsZaDen", "Nejvýše zpráv a volání za den:", 428, 68, 178);
  LabelLimitSmsZaDen->setWordWrap(true);
  LabelLimitSmsZaDen->resize(178, 32);
  EditLimitSmsZaDen = pagectl::Make<QLineEdit>(SheetUsers, "EditLimitSmsZaDen", 428, 102, 48, 20);
  ShowVersion3(false);
}

TFrameKX6_v2::~TFrameKX6_v2()
{
  if (CurrentFrameKX6_v2 == this) CurrentFrameKX6_v2 = nullptr;
}

void TFrameKX6_v2::ShowVersion3(bool shown)
{
  for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxCredit, GroupReadiness, LabelLimitSmsZaDen, EditLimitSmsZaDen})
    w->setVisible(shown);
}

#include "moc_TFrameKX6_v2.cpp"
