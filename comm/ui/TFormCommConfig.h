#pragma once
#include "comm/TVZSComm32.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <string>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QPushButton;
class VZelLanguage;

// The settings window of a serial port: speed, byte size, parity, stop bits, DTR and RTS control
// and XON/XOFF flow control. The channel shows it through TVZSComm32::ConfigDialog.
class TFormCommConfig : public platform::Form {
  Q_OBJECT
public:
  explicit TFormCommConfig(QWidget* parent = nullptr);

  // Shows the values of `port` modally; on OK `values` takes the choices. True for OK.
  bool Execute(const std::string& port, TCommConfigValues& values);
  // Makes this window the one every serial channel shows.
  static void Install(VZelLanguage* language);

  QPointer<VZelLanguage> Language;
  QLabel* LabelPort = nullptr;
  QComboBox* ComboBaud = nullptr;
  QComboBox* ComboDataBits = nullptr;
  QComboBox* ComboParity = nullptr;
  QComboBox* ComboStopBits = nullptr;
  QComboBox* ComboDTR = nullptr;
  QComboBox* ComboRTS = nullptr;
  QCheckBox* CheckXOnOffTransmit = nullptr;
  QCheckBox* CheckXOnOffReceive = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;

protected:
  // The choice boxes' items in the language in force each time the window shows.
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  std::u16string Text(const std::string& key, const std::u16string& czech) const;
  void UpdateTexts(const std::string& port);
  void Finish(bool ok);

  std::string port_;
  QEventLoop* loop_ = nullptr;
  bool ok_ = false;
};
