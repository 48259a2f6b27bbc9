#pragma once
#include "model/ModelServices.h"
#include "platform/Event.h"
#include "platform/ui/Form.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class VZelAppInfo;
class QPushButton;
class VZelLanguage;
class VZelTerminal;
namespace platform {
class RadioGroup;
class VirtualStringTree;
struct VirtualNode;
} // namespace platform

// A remote device reached by a modem call. Via: 0 direct, 1 dial-up, 2 TCP/IP.
struct TStation {
  std::string Name;
  int Via = 0;
  std::string Phone;
  std::string Password;
  bool operator==(const TStation&) const = default;
};

// The user's settings: language, expertise level, terminal, read checking and the bad checksum
// for tests. Other parts read its controls while it is hidden; Cancel or closing restores what
// was there when it was shown.
class TFormOptions : public platform::Form, public IOptionsDialog {
  Q_OBJECT
public:
  TFormOptions(VZelLanguage& language, VZelTerminal& terminal, QWidget* parent = nullptr);
  ~TFormOptions() override;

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

  // Stations in the settings store. Passwords are never written there: they live for this run
  // only, and a station read back has none, so the password is asked when it is needed.
  void LoadStations(const VZelAppInfo& info);
  void SaveStations(const VZelAppInfo& info);
  const std::vector<TStation>& Stations() const { return StationList; }
  // The focused station, or null.
  TStation* FocusedStation();
  // Sets the focused station's phone or password from outside the dialog (the controller's
  // prompts); kept also when the dialog is cancelled later.
  void SetFocusedPhone(const std::string& phone);
  void SetFocusedPassword(const std::string& password);
  void BtnViaAddClick();
  void BtnViaRemClick();
  // Password of a station that is made or added (UTF-8); a setting, not a constant.
  std::string DefaultPassword = "9573";
  // Runs when the level changes, so the device pages show or hide their advanced controls.
  platform::Event<void()> OnOptionsChanged;

  QLabel* LabelLanguage;
  QComboBox* ComboLanguage;
  platform::RadioGroup* RGroupExpLevel;
  platform::RadioGroup* RGroupTerminal;
  QCheckBox* CheckCheckEEREAD;
  QCheckBox* CheckSpoilCRC;
  QCheckBox* CheckWriteFull;
  // Never shown: its choice is only carried through the settings.
  platform::RadioGroup* RGroupProtocol;
  QGroupBox* GroupStations;
  platform::VirtualStringTree* VSTStations;
  QLineEdit* EditStationName;
  QLineEdit* EditPhoneNumber;
  QLineEdit* EditPassword;
  QComboBox* ComboVia;
  QPushButton* BtnViaAdd;
  QPushButton* BtnViaRem;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void FillStationTree(int focusIndex);
  void VSTStationsFocusChanged();
  void EditStationNameChange();
  // The password's label says when the field holds the factory password.
  void ShowPasswordKind();
  // The index of the first name used twice, or -1.
  int DuplicateStation() const;
  static std::string DefaultStationName();

  VZelLanguage& Language;
  VZelTerminal& Terminal;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  int SavedTerminal = 0, SavedLevel = 0;
  bool SavedRead = true, SavedSpoil = false;
  std::string SavedLanguage;
  std::vector<TStation> StationList, SavedStations;
  // The name of the station made for an empty store while it is not stored; empty otherwise.
  std::string UnstoredDefaultName;
  QLabel* LabelStationName;
  QLabel* LabelPhoneNumber;
  QLabel* LabelPassword;
  int Filling = 0; // above 0 while code fills the editors
};
