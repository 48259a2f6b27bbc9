#pragma once
#include "devices/adc-term/ui/TermFrameParts.h"
#include "devices/pages/ui/DevicePageFrame.h"

class QScrollBar;

// The pages of the terminals 31/32/33-D3-82: General, phone numbers, messages, the outputs (never
// shown) and the events with the phones they go to, eight rows under a scroll bar. The rows are
// copies of the hidden templates, 23 pixels apart.
class TFrameKXTERMs : public DevicePageFrame, public TermPhoneControls {
  Q_OBJECT
public:
  explicit TFrameKXTERMs(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKXTERMs() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKXTERMs* CurrentFrameKXTERMs;

  TDevicePageControl* PageControlKXTERMs = nullptr;
  QWidget *SheetGeneral = nullptr, *SheetNumbers = nullptr, *SheetMsg = nullptr, *SheetDOuts = nullptr,
          *SheetSendEvents = nullptr;

  // General.
  QGroupBox *GroupDevice = nullptr, *GroupDataCalls = nullptr;
  QLineEdit *EditStationName = nullptr, *EditPIN = nullptr, *EditGprsApn = nullptr;
  QComboBox *ComboKXLanguage = nullptr, *ComboGprsEnable = nullptr;
  QCheckBox* CheckDataCallsEnable = nullptr;
  QLabel *LabelGprsEnable = nullptr, *LabelGprsApn = nullptr;

  // Phone numbers.
  QLabel* LabelTelSend = nullptr;

  // Messages.
  QGroupBox* GroupMsgOther = nullptr;
  QCheckBox *CheckSendAlwaysToT0 = nullptr, *CheckPINAuth = nullptr;
  QLineEdit* EditVP = nullptr;

  // Outputs.
  rowkit::OutputWidgets DOutTempl;

  // Events. The phone boxes of a row lie kEventPhonePitch apart.
  static constexpr int kEventPhonePitch = 21;
  QLabel* EventsTemplId = nullptr;
  QLineEdit* EventsTemplComm = nullptr;
  QCheckBox* EventsTemplT1 = nullptr;
  QScrollBar* SBarSendEvents = nullptr;

  // A copy of a template `dy` pixels down and `dx` right, named and shown; labels take `text`.
  template <class W> W* Copy(W* templ, int dx, int dy, const QString& name, const QString& text = {});
  // Shows or hides the pages of a build; the event page only with its table.
  void ShowSheets(bool shown, bool events);

private:
  void BuildGeneral();
  void BuildNumbers();
  void BuildMessages();
  void BuildOutputs();
  void BuildEvents();
};
