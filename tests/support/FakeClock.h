#pragma once
#include "platform/Clock.h"

namespace kxtest {

// Installs itself as the clock for its lifetime; time moves only when the test says so.
class FakeClock : public platform::ClockSource {
public:
  explicit FakeClock(uint32_t tick = 1000, platform::TDateTime now = 46000.5);
  ~FakeClock() override;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void Advance(uint32_t ms);
  void SetTick(uint32_t tick) { tick_ = tick; }
  void SetNow(platform::TDateTime now) { now_ = now; }

  uint32_t Tick() override { return tick_; }
  platform::TDateTime LocalNow() override { return now_; }
  platform::TDateTime UtcNow() override { return now_; }

private:
  uint32_t tick_;
  platform::TDateTime now_;
};

} // namespace kxtest
