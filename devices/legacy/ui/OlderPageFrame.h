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

// The pages of an older-layout unit: General, phone numbers, digital inputs and digital outputs,
// with the hidden row templates the binding copies eight times, 23 pixels apart. The two units
// differ in a few controls: the 01-DA's event texts, power-save mode, SMS attempts, message prefixes
// and pulse commands.
class TOlderPageFrame : public DevicePageFrame {
  Q_OBJECT
public:
  struct Shape {
    const char* pageControlName;
    bool eventTexts = false;  // the 01-DA's power and on/off texts, power save, attempts
    bool prefixes = false;     // message prefixes of the phone numbers
    bool pulses = false;       // pulse commands and pulse length of the outputs
    int stationNameLength = 40;
    bool ownGeneral = false;         // the frame lays out its General page itself
    bool inputNamesFromOne = false;  // every input control's name counts from 1
  };
  TOlderPageFrame(QWidget* owner, const PageFrameWindows& windows, const Shape& shape);
  ~TOlderPageFrame() override;

  const Shape Form;
  TDevicePageControl* Pages = nullptr;
  QWidget *SheetGeneral = nullptr, *SheetNumbers = nullptr, *SheetDIns = nullptr, *SheetDOuts = nullptr;

  // General.
  QGroupBox *grbInit = nullptr, *grbOther = nullptr, *GroupMsgSendOn = nullptr, *GroupNrAttempts = nullptr;
  QLineEdit *EditStationName = nullptr, *EditPIN = nullptr, *EditVP = nullptr, *EditInternationalPrefix = nullptr;
  QComboBox* ComboSCA = nullptr;
  QCheckBox *CheckNotAuth2 = nullptr, *CheckStateToT0 = nullptr, *CheckPINAuth = nullptr,
            *CheckAlwaysInterNumber = nullptr, *CheckPowerSaveMode = nullptr;
  QRadioButton *RBtnSMSTriesFull = nullptr, *RBtnSMSTriesNumber = nullptr;
  QLineEdit* EditNrAttempts = nullptr;
  QCheckBox *CheckNotAuthorized = nullptr, *CheckMainPwrOff = nullptr, *CheckMainPwrOn = nullptr,
            *CheckSendOffMsg = nullptr, *CheckSendOnMsg = nullptr;
  QLineEdit *EditNotAuthorized = nullptr, *EditACOffMsg = nullptr, *EditACOnMsg = nullptr, *EditOffMsg = nullptr,
            *EditOnMsg = nullptr;

  // Row templates and the "all" labels.
  rowkit::PhoneWidgets TelTempl;
  rowkit::InputWidgets DInTempl;
  rowkit::OutputWidgets DOutTempl;
  QLabel *LabelTelsAllAccept = nullptr, *LabelTelsAllSend = nullptr, *LabelDinAllMessLH = nullptr,
         *LabelDinAllMessHL = nullptr, *LabelDinAllNegMent = nullptr, *LabelDoutAllNegMent = nullptr;
  QLineEdit* EditPulseTime = nullptr;

  // Made by the binding.
  QCheckBox *CheckTelAcceptSMSAll = nullptr, *CheckTelSendEventsAll = nullptr, *CheckDinLHAll = nullptr,
            *CheckDinHLAll = nullptr, *CheckDinCplAll = nullptr, *CheckDinMentionAll = nullptr,
            *CheckDoutCplAll = nullptr, *CheckDoutMentionAll = nullptr;

  // An "all" box over a template's column, 2 pixels below its label.
  QCheckBox* AllBox(QCheckBox* templ, QLabel* label, const char* name, const char* hintUtf8);
  // Shows or hides the four tabs.
  void ShowSheets(bool shown);
  // The rows below the column captions, turned ones included; an edit is one row high.
  static constexpr pagectl::RowGeometry kRows{76, 21};

protected:
  // The station name, PIN and SMS centre rows of the init group: labels `labelWidth` wide, edits from
  // `editX`, the name and the centre `editWidth` wide. Gives the centre's label.
  QLabel* InitRows(const char* pinCaption, int labelWidth, int editX, int editWidth);

private:
  void BuildGeneral();
  void BuildNumbers();
  void BuildInputs();
  void BuildOutputs();
};
