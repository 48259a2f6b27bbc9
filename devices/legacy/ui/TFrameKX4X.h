#pragma once
#include "devices/pages/ui/DevicePageFrame.h"
#include "devices/pages/ui/FrameRowTemplates.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QToolButton;
class TIACheckControl;

// The controls of one input row, made from the hidden templates.
struct TDigInVis {
  QLabel* Number = nullptr;
  QCheckBox* CheckLH = nullptr;
  QLineEdit* MessLH = nullptr;
  QCheckBox* CheckFax = nullptr;
  QToolButton* Phones = nullptr;
  QCheckBox* Display = nullptr;
};

// The pages of the 07/08-D3-02: general settings, the inputs (eight rows over 24 inputs with a scroll
// bar), the outputs, the temperature check with its zone diagram, and the timed services.
class TFrameKX4X : public DevicePageFrame {
  Q_OBJECT
public:
  static constexpr int kServices = 3;

  explicit TFrameKX4X(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKX4X() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKX4X* CurrentFrameKX4X;

  TDevicePageControl* PageControlKX4X = nullptr;
  QWidget *SheetGeneral = nullptr, *SheetDIns = nullptr, *SheetDOuts = nullptr, *SheetTemp = nullptr,
          *SheetBypass = nullptr;

  // General.
  TIACheckControl* CheckDeviceCode = nullptr;
  QLineEdit *EditDeviceCode = nullptr, *EditPIN = nullptr, *EditVP = nullptr;
  QComboBox* ComboSCA = nullptr;
  QCheckBox* CheckShowTime = nullptr;
  QGroupBox *GroupBoxFax = nullptr, *GroupNrAttempts = nullptr, *GroupBoxCredit = nullptr;
  QLineEdit *ComboFaxGateway = nullptr, *EditFaxPrefix = nullptr, *EditNrAttempts = nullptr;
  QRadioButton *RBtnSMSTriesFull = nullptr, *RBtnSMSTriesNumber = nullptr;
  QRadioButton *RBtnCreditTestDisable = nullptr, *RBtnCreditTestEnable = nullptr;
  QLineEdit *EditCreditTestAfter = nullptr, *EditCreditQuestion = nullptr, *EditCreditDestination = nullptr;

  // Inputs: the hidden templates and the scroll bar.
  QLabel* DInTemplLabel = nullptr;
  QLineEdit* DInTemplMsgLH = nullptr;
  QCheckBox *DInTemplCheckLH = nullptr, *DInTemplCheckFaxLH = nullptr, *DInTemplNadisp = nullptr;
  QToolButton* DInTemplTels = nullptr;
  QScrollBar* SBarDigIn = nullptr;

  // Outputs.
  QLineEdit* EditPulseTime = nullptr;
  rowkit::OutputWidgets DOutTempl;  // the number, the pulse command and the negate

  // Temperature.
  QCheckBox* CheckSendTemp = nullptr;
  QLineEdit *EditTempBoundLo = nullptr, *EditTempBoundHi = nullptr;
  QWidget* PaintBoxTemps = nullptr;
  QLineEdit* EditTempMess[4] = {};  // LM, MH, HM, ML
  QCheckBox* CheckSendTempMsg[4] = {};
  QCheckBox* CheckSendTempFax[4] = {};

  // Timed services 1 to 3 (index 0 to 2); the quiet mode has no input combos.
  struct ServiceControls {
    QGroupBox* Group = nullptr;
    QCheckBox* Master = nullptr;
    QComboBox *StartDow = nullptr, *StopDow = nullptr, *InputFrom = nullptr, *InputTo = nullptr;
    QLineEdit *StartHours = nullptr, *StartMins = nullptr, *StartSecs = nullptr;
    QLineEdit *StopHours = nullptr, *StopMins = nullptr, *StopSecs = nullptr;
    QLabel *LabelInputFrom = nullptr, *LabelInputTo = nullptr, *LabelTimeFrom = nullptr, *LabelTimeTo = nullptr,
           *LabelTimeFHM = nullptr, *LabelTimeTHM = nullptr;
  };
  ServiceControls Bypass[kServices];

  // Rows made from the templates by the binding.
  TDigInVis InputRows[8];
  std::vector<rowkit::OutputWidgets> OutputRows;
  void MakeRows();

  // Shows or hides the four pages a build uses; the services' page stays as it is.
  void ShowSheets(bool shown);

private:
  void BuildGeneral();
  void BuildInputs();
  void BuildOutputs();
  void BuildTemperature();
  void BuildServices();
};
