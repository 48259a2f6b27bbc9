#pragma once
#include "devices/a-series/ui/TFrameKXA7.h"

// The pages of one KX6 (A0-D3-02) configuration of version 2 or 3: the A4 pages without the analog
// ones and the rights tree, with the credit watching, the readiness output and the daily limit that
// version 3 shows.
class TFrameKX6_v2 : public TFrameKXA7 {
  Q_OBJECT
public:
  explicit TFrameKX6_v2(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKX6_v2() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKX6_v2* CurrentFrameKX6_v2;

  // Shows the version-3 controls, or hides them.
  void ShowVersion3(bool shown);

  TDevicePageControl* PageControlKX6 = nullptr;
  QCheckBox* CheckCreditEnable = nullptr;
  QLabel* LabelCreditLimit = nullptr;
  QLineEdit* EditCreditLimit = nullptr;
  QLabel* LabelCreditQuestion = nullptr;
  QLineEdit* EditCreditCode = nullptr;
  QLabel* LabelActionsLowCredit = nullptr;
  QToolButton* SBtnBatteryOK = nullptr;
  QLabel* LabelLimitSmsZaDen = nullptr;
  QLineEdit* EditLimitSmsZaDen = nullptr;
};
