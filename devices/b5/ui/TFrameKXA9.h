#pragma once
#include "devices/a-series/ui/TFrameKXA7.h"

#include <array>

// The pages of one B5 configuration of versions 1 and 2: the A4 pages with twelve digital inputs
// (nine rows), the analog inputs the options install, the state-message checks of version 2, the
// alive groups and the user's option that reserved inputs lose their settings (CheckDACS).
class TFrameKXA9 : public TFrameKXA7 {
  Q_OBJECT
public:
  // The option's place in the settings: "Options\Project", "BlockDInIfVEvents", 1 when absent.
  static constexpr const char* kOptionName = "BlockDInIfVEvents";

  explicit TFrameKXA9(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKXA9() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKXA9* CurrentFrameKXA9;

  // Shows the version-2 controls (the state-message checks, the alive groups), or hides them.
  void ShowVersion2(bool shown);
  // The option was clicked: stores it and tells the listener (the module's link).
  void CheckDACSClick();
  std::function<void()> OnBlockChanged;

  TDevicePageControl* PageControlKXA9 = nullptr;
  QGroupBox* grpStateMessage = nullptr;
  QCheckBox* CheckMentionGSM = nullptr;
  QCheckBox* CheckMentionBatt = nullptr;
  QLabel* LabelActionsPowerLH = nullptr;
  QLabel* LabelDinMoreUp = nullptr;
  QLabel* LabelDinMoreDown = nullptr;
  QCheckBox* CheckDACS = nullptr;
  QGroupBox* GroupAlive = nullptr;
  std::array<QCheckBox*, 2> CheckEnableAlive{};
  std::array<std::array<QLineEdit*, 3>, 2> EditAliveTime{};  // hours, minutes, seconds
  std::array<std::array<QLabel*, 2>, 2> LabelAliveSemi{};
  std::array<QToolButton*, 2> SBtnActListAlive{};

private:
  bool loading_ = false;
};
