#pragma once
// The first-configuration wizard's one window: device and language, the user's phone number, name
// and access code, where to save; then the configuration is made and the configuration tool started.
#include "platform/ui/Form.h"
#include "wizard/WizardConfiguration.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VZelAppInfo;
class VZelLanguage;
class VZelLanguageForms;

namespace platform {
class TbsWizard;
class TbsWizardPage;
} // namespace platform

class TfrmMain : public platform::Form {
  Q_OBJECT
public:
  // params: the command line without the program; starter starts the configuration tool.
  TfrmMain(const std::vector<std::string>& params, wizard::IProgramStarter& starter, QWidget* parent = nullptr);
  ~TfrmMain() override;

  std::string DeviceId;
  bool OutputChosen = false;
  // The access code the start put in, to tell whether the user typed one.
  QString PresetCode;
  // The output path the save dialog took, having asked about replacing it.
  QString ConfirmedPath;
  // The output path the wizard last proposed; a path the user typed over it stays.
  QString ProposedPath;
  bool NoDeviceGiven = false;
  bool CloseLock = false;

  // Chooses the output file (the save dialog); true with the chosen path. Tests put their own here.
  std::function<bool(QString& path)> PickOutputFile;

  VZelLanguage& Language() { return *VZelLanguage1; }

  platform::TbsWizard* bsWizard1;
  platform::TbsWizardPage *wpWelcome, *wpStep1User, *wpStep2DIn, *wpStep3DOut, *wpSaveTo, *wpFinish;
  QComboBox *ComboLanguage, *ComboDevice;
  QLineEdit *edtPhoneNumber, *edtACode, *edtUserName, *edtSaveTo;
  QCheckBox* chkDIn[8];
  QLabel *lblExample1, *lblExample2, *lblExample3, *lblExample4;
  QPushButton* BtnSaveConfig;
  QCheckBox* CheckBox11;

  void UpdateNextCaption(bool force);
  bool BuildConfiguration();

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void FormCreate(const std::vector<std::string>& params);
  void VZelAppInfo1OwnerFirstShow();
  void ComboDeviceChange(int index);
  void BtnSaveConfigClick();
  void wpStep1UserValidate(bool& accept, std::string& error);
  void bsWizard1Changing(platform::TbsWizardPage* from, platform::TbsWizardPage* to, bool& allow);
  void bsWizard1Change();
  void bsWizard1Finish();
  void bsWizard1Cancel();
  // Whether Escape may close: at once where nothing was typed, else on the user's Yes.
  bool ConfirmEscape();
  // A text in the current language's 8-bit code page; the default is UTF-8.
  std::string Text(const std::string& section, const std::string& key, const char* defaultUtf8);
  QString QText(const std::string& section, const std::string& key, const char* defaultUtf8);
  QString DefaultOutputPath();
  bool DefaultPickOutputFile(QString& path);
  void BuildPages();

  wizard::IProgramStarter& Starter;
  std::unique_ptr<VZelLanguage> VZelLanguage1;
  std::unique_ptr<VZelLanguageForms> LanguageForms;
  VZelAppInfo* VZelAppInfo1;
};
