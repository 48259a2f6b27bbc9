#pragma once
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/a-series/ui/TFrameKXA7.h"

// The pages of one A8-D3-80/81 configuration: the A4's pages with three analog-input rows, the
// serial-port group on the analog-input page and the box-power group hidden (the A8 has no box).
class TFrameKXA8 : public TFrameKXA7 {
  Q_OBJECT
public:
  static constexpr int kAnalogInputRows = 3;

  explicit TFrameKXA8(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKXA8() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKXA8* CurrentFrameKXA8;

  TDevicePageControl* PageControlKXA8 = nullptr;
};

// The factory the program hands the A8 module; the services outlive every frame it makes.
FrameKXA7Factory MakeFrameKXA8Factory(const AppServices& services);
