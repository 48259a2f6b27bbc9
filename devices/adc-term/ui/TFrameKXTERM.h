#pragma once
#include "devices/adc-term/ui/TermFrameParts.h"
#include "devices/pages/ui/DevicePageFrame.h"

class QScrollBar;
class QToolButton;

// The pages of the 30-D3-82 terminal: General, phone numbers, 32 digital inputs shown 8 at a time,
// outputs, 9 analog inputs, messages, and the credit page that no build shows. Rows are copies of
// the hidden templates, 23 pixels apart.
class TFrameKXTERM : public DevicePageFrame, public TermStationControls, public TermPhoneControls {
  Q_OBJECT
public:
  explicit TFrameKXTERM(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKXTERM() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKXTERM* CurrentFrameKXTERM;

  TDevicePageControl* PageControlKXTERM = nullptr;
  QWidget *SheetGeneral = nullptr, *SheetNumbers = nullptr, *SheetDIns = nullptr, *SheetDOuts = nullptr,
          *SheetAIns = nullptr, *SheetMsg = nullptr, *SheetCredit = nullptr;

  // General.
  QLabel* ImageDevice = nullptr;

  // Digital inputs.
  rowkit::InputWidgets DInTempl;
  QScrollBar* SBarDigIn = nullptr;

  // Digital outputs.
  rowkit::OutputWidgets DOutTempl;

  // Analog inputs.
  QLabel* AInTemplLabel = nullptr;
  QLineEdit *AInTemplName = nullptr, *AInTemplStateL = nullptr, *AInTemplStateM = nullptr, *AInTemplStateH = nullptr;
  QLineEdit *AInTemplLMLevel = nullptr, *AInTemplLMHyst = nullptr, *AInTemplMHLevel = nullptr, *AInTemplMHHyst = nullptr;
  QCheckBox *AInTemplLMUp = nullptr, *AInTemplLMDown = nullptr, *AInTemplMHUp = nullptr, *AInTemplMHDown = nullptr;
  QCheckBox *AInTemplMentS = nullptr, *AInTemplMentV = nullptr, *AInTemplCpl = nullptr;
  QToolButton* AInTemplDetail = nullptr;
  QScrollBar* SBarAnaIn = nullptr;

  // Messages.
  QGroupBox *GroupMsgSendOn = nullptr, *GroupMsgOther = nullptr;
  QCheckBox *CheckPowerReport = nullptr, *CheckSwitchReport = nullptr;
  QLineEdit *EditPowerUp = nullptr, *EditPowerDown = nullptr, *EditSwitchOn = nullptr, *EditSwitchOff = nullptr;
  QCheckBox *CheckSendAlwaysToT0 = nullptr, *CheckOffOnLowBat = nullptr, *CheckEnableDataCalls = nullptr,
            *CheckPINAuth = nullptr;
  QLineEdit* EditVP = nullptr;

  // Credit: never shown.
  QGroupBox* GroupCredit = nullptr;

  // A copy of a template `row` rows down, named (none: unnamed), shown; labels take `text`.
  template <class W> W* Row(W* templ, int row, const QString& name, const QString& text = {});
  // Shows or hides the pages a build shows; the credit page is always hidden.
  void ShowSheets(bool shown);

private:
  void BuildGeneral();
  void BuildNumbers();
  void BuildInputs();
  void BuildOutputs();
  void BuildAnalogs();
  void BuildMessages();
};
