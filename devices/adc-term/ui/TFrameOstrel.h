#pragma once
#include "devices/adc-term/ui/TermFrameParts.h"
#include "devices/pages/ui/DevicePageFrame.h"

// The pages of the analog unit 23-D3-82: the station, the phone numbers, one message option, the
// outputs and the analog inputs' names and value mentions, with hidden row templates the binding
// copies eight times, 23 pixels apart. It has no page of digital inputs, counters or users.
class TFrameOstrel : public DevicePageFrame,
                     public TermSheets,
                     public TermStationControls,
                     public TermPhoneControls {
  Q_OBJECT
public:
  explicit TFrameOstrel(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameOstrel() override;

  // The one existing frame of this class, or nullptr.
  static TFrameOstrel* CurrentFrameOstrel;

  TDevicePageControl* PageControlOstrel = nullptr;
  QWidget *SheetGeneral = nullptr, *SheetNumbers = nullptr, *SheetMsg = nullptr, *SheetDOuts = nullptr,
          *SheetAIns = nullptr, *SheetCredit = nullptr;

  // Messages.
  QGroupBox* GroupMsgOther = nullptr;
  QCheckBox* CheckSendAlwaysToT0 = nullptr;

  // Digital outputs.
  rowkit::OutputWidgets DOutTempl;
  QLabel* LabelDoutImpulsLen = nullptr;

  // Analog inputs: their names and value mentions.
  rowkit::NamedWidgets AInTempl;

  // Credit (never shown).
  QGroupBox* GroupBoxCredit = nullptr;

private:
  void BuildGeneral();
  void BuildNumbers();
  void BuildMessages();
  void BuildOutputs();
  void BuildAnalogs();
};
