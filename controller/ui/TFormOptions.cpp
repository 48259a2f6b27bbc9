#include "controller/ui/TFormOptions.h"

#include "controller/VUniModule.h"
#include "foundation/ZelLanguage.h"
#include "platform/UiText.h"
#include "platform/ui/RadioGroup.h"
#include "widgets/ui/VZelTerminal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString T(const char* key, const char* def) { return platform::UiToQString(VUniModule::Text(key, def)); }
} // namespace

TFormOptions::TFormOptions(VZelLanguage& language, VZelTerminal& terminal, QWidget* parent)
    : platform::Form(parent), Language(language), Terminal(terminal)
{
  setObjectName("FormOptions");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  setFixedSize(409, 251);
  ComboLanguage = new QComboBox(this);
  ComboLanguage->setObjectName("ComboLanguage");
  ComboLanguage->setGeometry(8, 8, 190, 22);
  RGroupExpLevel = new platform::RadioGroup(this);
  RGroupExpLevel->setObjectName("RGroupExpLevel");
  RGroupExpLevel->SetItems({"", "", ""});
  RGroupExpLevel->setGeometry(8, 38, 190, 96);
  RGroupTerminal = new platform::RadioGroup(this);
  RGroupTerminal->setObjectName("RGroupTerminal");
  RGroupTerminal->SetItems({"", ""});
  RGroupTerminal->setGeometry(206, 38, 195, 72);
  CheckCheckEEREAD = new QCheckBox(this);
  CheckCheckEEREAD->setObjectName("CheckCheckEEREAD");
  CheckCheckEEREAD->setChecked(true);
  CheckCheckEEREAD->setGeometry(8, 142, 190, 20);
  CheckSpoilCRC = new QCheckBox("Bad CRC", this);
  CheckSpoilCRC->setObjectName("CheckSpoilCRC");
  CheckSpoilCRC->setGeometry(8, 166, 190, 20);
  CheckWriteFull = new QCheckBox(this);
  CheckWriteFull->setObjectName("CheckWriteFull");
  CheckWriteFull->hide();
  BtnOK = new QPushButton("OK", this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setGeometry(240, 218, 75, 25);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(326, 218, 75, 25);
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(RGroupExpLevel, &platform::RadioGroup::ItemIndexChanged, this, [this] { RGroupLevelsClick(); });
  connect(RGroupTerminal, &platform::RadioGroup::ItemIndexChanged, this, [this] { RGroupLevelsClick(); });
  RGroupExpLevel->SetItemIndex(0);
  RGroupTerminal->SetItemIndex(0);
  UpdateTexts();
}

void TFormOptions::UpdateTexts()
{
  setWindowTitle(T("FormOptions", "Nastavení"));
  RGroupExpLevel->setTitle(T("OptionsLevel", "Ovládání"));
  const QList<QRadioButton*> levels = RGroupExpLevel->findChildren<QRadioButton*>();
  const char* levelKeys[][2] = {{"OptionsLevelBasic", "Základní"}, {"OptionsLevelAdvanced", "Pokročilé"}, {"OptionsLevelExpert", "Expert"}};
  for (int i = 0; i < levels.size() && i < 3; ++i) levels[i]->setText(T(levelKeys[i][0], levelKeys[i][1]));
  RGroupTerminal->setTitle(T("OptionsTerminal", "Terminál"));
  const QList<QRadioButton*> terminal = RGroupTerminal->findChildren<QRadioButton*>();
  const char* terminalKeys[][2] = {{"OptionsTerminalHide", "Skrýt"}, {"OptionsTerminalShow", "Zobrazit"}};
  for (int i = 0; i < terminal.size() && i < 2; ++i) terminal[i]->setText(T(terminalKeys[i][0], terminalKeys[i][1]));
  CheckCheckEEREAD->setText(T("OptionsVerifyReads", "Kontrolovat čtení"));
  BtnCancel->setText(T("OptionsCancel", "Storno"));
}

bool TFormOptions::ReadCheckChecked() { return CheckCheckEEREAD->isChecked(); }
bool TFormOptions::UserLevelVisible() { return !RGroupExpLevel->isHidden(); }
int TFormOptions::UserLevelIndex() { return RGroupExpLevel->ItemIndex(); }
bool TFormOptions::WriteFullChecked() { return CheckWriteFull->isChecked(); }
bool TFormOptions::WriteFullVisible() { return !CheckWriteFull->isHidden(); }
bool TFormOptions::SpoilCrcChecked() { return CheckSpoilCRC->isChecked(); }
bool TFormOptions::SpoilCrcVisible() { return !CheckSpoilCRC->isHidden(); }

void TFormOptions::RGroupLevelsClick()
{
  const bool levelShown = UserLevelVisible();
  const int level = RGroupExpLevel->ItemIndex();
  RGroupTerminal->setVisible(levelShown && level > 0);
  CheckCheckEEREAD->setVisible(levelShown && level > 0);
  CheckSpoilCRC->setVisible(levelShown && level == 2);
  if (OnOptionsChanged) OnOptionsChanged();
  const bool terminal = level > 0 && levelShown && RGroupTerminal->ItemIndex() == 1;
  if (Terminal.Visible() != terminal) Terminal.SetVisible(terminal);
  Terminal.SetDebugWindowsVisible(levelShown && level == 2);
}

void TFormOptions::showEvent(QShowEvent* e)
{
  SavedTerminal = RGroupTerminal->ItemIndex();
  SavedLevel = RGroupExpLevel->ItemIndex();
  SavedRead = CheckCheckEEREAD->isChecked();
  SavedSpoil = CheckSpoilCRC->isChecked();
  SavedLanguage = Language.GetLanguageName();
  RGroupLevelsClick();
  platform::Form::showEvent(e);
}

void TFormOptions::BtnOKClick()
{
  SavedTerminal = RGroupTerminal->ItemIndex();
  SavedLevel = RGroupExpLevel->ItemIndex();
  SavedRead = CheckCheckEEREAD->isChecked();
  SavedSpoil = CheckSpoilCRC->isChecked();
  SavedLanguage = Language.GetLanguageName();
  close();
}

void TFormOptions::BtnCancelClick() { close(); }

void TFormOptions::closeEvent(QCloseEvent* e)
{
  RGroupTerminal->SetItemIndex(SavedTerminal);
  RGroupExpLevel->SetItemIndex(SavedLevel);
  CheckCheckEEREAD->setChecked(SavedRead);
  CheckSpoilCRC->setChecked(SavedSpoil);
  RGroupLevelsClick();
  if (Language.GetLanguageName() != SavedLanguage) Language.SelectLanguageByName(SavedLanguage);
  platform::Form::closeEvent(e);
}
