#pragma once
#include "devices/adc-term/ui/TermFrameParts.h"
#include "devices/pages/ui/DevicePageFrame.h"

class QPushButton;
class QScrollBar;
class QToolButton;
namespace platform {
class VirtualStringTree;
}

// The pages of the analog unit 19-D3-82 and its A2/A3 variants: nine tabs, which a build shows or
// hides, and hidden row templates the binding copies eight times, 23 pixels apart.
class TFrameKXADC3 : public DevicePageFrame,
                     public TermSheets,
                     public TermStationControls,
                     public TermPhoneControls {
  Q_OBJECT
public:
  explicit TFrameKXADC3(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKXADC3() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKXADC3* CurrentFrameKXADC3;

  TDevicePageControl* PageControlKXADC3 = nullptr;
  QWidget *SheetGeneral = nullptr, *SheetNumbers = nullptr, *SheetUsers = nullptr, *SheetMsg = nullptr,
          *SheetCounters = nullptr, *SheetDIns = nullptr, *SheetDOuts = nullptr, *SheetAIns = nullptr,
          *SheetCredit = nullptr;

  // Users.
  platform::VirtualStringTree* VSTGlobalUserList = nullptr;
  QPushButton *BtnAddGlobalUser = nullptr, *BtnDelGlobalUser = nullptr, *BtnEditGlobalUser = nullptr;

  // Messages.
  QGroupBox *GroupMsgSendOn = nullptr, *GroupMsgOther = nullptr;
  QCheckBox *CheckPowerReport = nullptr, *CheckSwitchReport = nullptr;
  QLineEdit *EditPowerUp = nullptr, *EditPowerDown = nullptr, *EditSwitchOn = nullptr, *EditSwitchOff = nullptr;
  QToolButton *BtnPowerUp = nullptr, *BtnPowerDown = nullptr, *BtnSwitchOn = nullptr, *BtnSwitchOff = nullptr;
  QCheckBox *CheckSendAlwaysToT0 = nullptr, *CheckNotAuth2 = nullptr, *CheckOffOnLowBat = nullptr,
            *CheckPowerSave = nullptr, *CheckPSOutOff = nullptr, *CheckPINAuth = nullptr;
  QLineEdit* EditVP = nullptr;

  // Counters.
  rowkit::NamedWidgets CntTempl;
  QCheckBox* CheckSuppressZeros = nullptr;
  QScrollBar* SBarCounters = nullptr;

  // Digital inputs.
  rowkit::InputWidgets DInTempl;
  QToolButton *DinTemplUlistLH = nullptr, *DinTemplUlistHL = nullptr;
  QScrollBar* SBarDigIn = nullptr;

  // Digital outputs.
  rowkit::OutputWidgets DOutTempl;
  QLabel* LabelDoutImpulsLen = nullptr;
  QLineEdit* EditPulseTime = nullptr;

  // Analog inputs.
  QLabel *AInTemplLabel = nullptr, *RLabelAInCpl = nullptr;
  QCheckBox *AInTemplMentV = nullptr, *AInTemplMentS = nullptr, *AInTemplCpl = nullptr;
  QLineEdit *AInTemplName = nullptr, *AInTemplStateL = nullptr, *AInTemplLMLevel = nullptr, *AInTemplLMHyst = nullptr,
            *AInTemplStateM = nullptr, *AInTemplMHLevel = nullptr, *AInTemplMHHyst = nullptr, *AInTemplStateH = nullptr;
  QToolButton* AInTemplDetail = nullptr;
  QScrollBar* SBarAnaIn = nullptr;

  // Credit (never shown by this module).
  QGroupBox* GroupBoxCredit = nullptr;

private:
  void BuildGeneral();
  void BuildNumbers();
  void BuildUsers();
  void BuildMessages();
  void BuildCounters();
  void BuildInputs();
  void BuildOutputs();
  void BuildAnalogs();
};
