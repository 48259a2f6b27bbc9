#pragma once
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "platform/ui/Form.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
namespace platform {
class RadioGroup;
}

// The small modal dialog in which the user chooses the installed options of a new B5
// configuration: the base variant and, where offered, the expansion board. It only collects the
// choice; the caller makes the options text of it.
class TFormB5__12__F0opts : public platform::Form {
  Q_OBJECT
public:
  explicit TFormB5__12__F0opts(QWidget* owner = nullptr);

  // Prepares a fresh dialog: the variant T offered or not, the variant and expansion held.
  void Init(bool allowT, char variant, const std::string& expansion);
  void BtnOkClick();
  void BtnCancelClick();
  // Shows the dialog modally; the modal result (b5::kModalOk, b5::kModalCancel; 0 when closed).
  int ShowModal();

  int ModalResult = 0;
  char VariantLetter = 'A';
  std::string BoardText;  // never filled
  std::string ExpansionText;

  QLabel* LabelCaption = nullptr;
  platform::RadioGroup* RGroupBase = nullptr;
  QCheckBox* CheckBattery = nullptr;
  QLabel* LabelMemory = nullptr;
  QComboBox* ComboMemory = nullptr;
  QLabel* LabelBrdex = nullptr;
  QComboBox* ComboBrdex = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

protected:
  // The first item in the language in force each time the window shows.
  void showEvent(QShowEvent* e) override;
  // Escape is the Cancel button's key.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Finish(int result);
  bool running_ = false;
};

// Asks through a fresh dialog each time, centred on the active window, and frees it.
B5OptionsChooser MakeB5OptionsChooser();
