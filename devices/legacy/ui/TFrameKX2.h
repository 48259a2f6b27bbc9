#pragma once
#include "devices/legacy/ui/OlderPageFrame.h"

// The pages of the 01-DA-01/02/03: rows numbered from 0, message prefixes, pulse commands, the
// event texts.
class TFrameKX2 : public TOlderPageFrame {
  Q_OBJECT
public:
  explicit TFrameKX2(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKX2() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKX2* CurrentFrameKX2;
  TDevicePageControl* PageControlKX2 = nullptr;
};

// The pages of the 03-D3-02: rows numbered from 1.
class TFrameKX4 : public TOlderPageFrame {
  Q_OBJECT
public:
  explicit TFrameKX4(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKX4() override;

  static TFrameKX4* CurrentFrameKX4;
  TDevicePageControl* PageControlKX4 = nullptr;
};
