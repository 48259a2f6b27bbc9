#pragma once
#include "platform/Clock.h"

namespace platform {

// Minutes by which local time is ahead of UTC at the local date and time given, daylight saving
// included (+120 for a Prague summer day, -300 for a New York winter day).
int UtcOffsetMinutesAt(TDateTime local);

} // namespace platform
