#pragma once
#include "devices/a-series/ui/TFrameKXA7.h"

#include <array>

// The pages of one B5 configuration of version 3: the power-watch input PWW on fixed controls of the
// general page, digital-input rows for the ordinary inputs alone, the days-and-hours alive groups and,
// in variant T, the page of the communication state input COMM STATE with its commands and the
// numbered events (event 0 on a fixed button, fifteen columns over events 1..127).
class TFrameKXA9_v3 : public TFrameKXA7 {
  Q_OBJECT
public:
  static constexpr int kNumberedEventColumnsV3 = 15;

  explicit TFrameKXA9_v3(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKXA9_v3() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKXA9_v3* CurrentFrameKXA9_v3;

  // Shows the pages of a built configuration, the DACS page only in variant T.
  void ShowPages(bool dacs);

  TDevicePageControl* PageControlKXA9 = nullptr;
  QWidget* SheetDACS = nullptr;
  // General: the power-watch input.
  QGroupBox* GroupPww = nullptr;
  DigitalInputRow DInPww;  // DInPwwLabel, DInPwwName, ..., DInPwwCpl
  QCheckBox* CheckNoPwwNoEvents = nullptr;
  QGroupBox* grpStateMessage = nullptr;
  QCheckBox* CheckMentionGSM = nullptr;
  QCheckBox* CheckMentionBatt = nullptr;
  QLabel* LabelDinMoreUp = nullptr;
  QLabel* LabelDinMoreDown = nullptr;
  // Users.
  QLabel* LabelLimitSmsZaHodinu = nullptr;
  QLineEdit* EditLimitSmsZaHodinu = nullptr;
  // Advanced: the alive groups in days and hours.
  QGroupBox* GroupAliveV3 = nullptr;
  std::array<QCheckBox*, 2> CheckEnableAlive{};
  std::array<std::array<QLineEdit*, 2>, 2> EditAliveTime{};  // days, hours
  std::array<QLabel*, 2> LabelAliveSemiDH{};
  std::array<QToolButton*, 2> SBtnActListAlive{};
  // DACS: COMM STATE (no negation), the commands and the numbered events.
  QGroupBox* GroupDaCoSt = nullptr;
  DigitalInputRow DInDaCoSt;
  QLabel* LabelDacsReset = nullptr;
  QLineEdit* EditDacsReset = nullptr;
  QLabel* LabelDacsTest = nullptr;
  QLineEdit* EditDacsTest = nullptr;
  QToolButton* BtnVDigIn0 = nullptr;
};
