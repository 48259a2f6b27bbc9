#pragma once
#include "model/ModelServices.h"
#include "platform/Event.h"
#include "platform/ui/Form.h"

#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class VZelLanguage;
class VZelTerminal;
namespace platform {
class RadioGroup;
}

// The user's settings: language, expertise level, terminal, read checking and the bad checksum
// for tests. Other parts read its controls while it is hidden; Cancel or closing restores what
// was there when it was shown.
class TFormOptions : public platform::Form, public IOptionsDialog {
  Q_OBJECT
public:
  TFormOptions(VZelLanguage& language, VZelTerminal& terminal, QWidget* parent = nullptr);

  // IOptionsDialog
  bool ReadCheckChecked() override;
  bool UserLevelVisible() override;
  int UserLevelIndex() override;
  bool WriteFullChecked() override;
  bool WriteFullVisible() override;
  bool SpoilCrcChecked() override;
  bool SpoilCrcVisible() override;

  // Captions in the language of the moment.
  void UpdateTexts();
  // Applies the level and terminal choices.
  void RGroupLevelsClick();
  void BtnOKClick();
  void BtnCancelClick();
  // Runs when the level changes, so the device pages show or hide their advanced controls.
  platform::Event<void()> OnOptionsChanged;

  QComboBox* ComboLanguage;
  platform::RadioGroup* RGroupExpLevel;
  platform::RadioGroup* RGroupTerminal;
  QCheckBox* CheckCheckEEREAD;
  QCheckBox* CheckSpoilCRC;
  QCheckBox* CheckWriteFull;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  VZelLanguage& Language;
  VZelTerminal& Terminal;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  int SavedTerminal = 0, SavedLevel = 0;
  bool SavedRead = true, SavedSpoil = false;
  std::string SavedLanguage;
};
