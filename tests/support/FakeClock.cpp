/*
 * A hand-driven clock that is the platform's clock source from construction to destruction.
 */
#include "support/FakeClock.h"

namespace kxtest {

FakeClock::FakeClock(uint32_t tick, platform::TDateTime now) : tick_(tick), now_(now)
{
  platform::SetClockSource(this);
}

FakeClock::~FakeClock() { platform::SetClockSource(nullptr); }

void FakeClock::Advance(uint32_t ms)
{
  tick_ += ms;
  // The date counts in days: 43200000 ms add 0.5.
  now_ += ms / 86400000.0;
}

} // namespace kxtest
