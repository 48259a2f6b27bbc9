#pragma once
#include <cstdint>

namespace platform {

// Days since 1899-12-30; the fraction is the time of day. Device and file formats count dates this way.
using TDateTime = double;

// The 32-bit millisecond tick of a steady clock; it wraps after about 49.7 days.
uint32_t TickCount();
// Local date and time, and the same instant in UTC.
TDateTime Now();
TDateTime NowUtc();

// Where ticks and dates come from; tests install a fake so that no test sleeps for a time-out.
class ClockSource {
public:
  virtual ~ClockSource() = default;
  virtual uint32_t Tick() = 0;
  virtual TDateTime LocalNow() = 0;
  virtual TDateTime UtcNow() = 0;
};

// nullptr restores the system clock. Not thread-safe against concurrent readers: install before threads start.
void SetClockSource(ClockSource* source);

} // namespace platform
