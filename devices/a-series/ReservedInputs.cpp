#include "devices/a-series/ReservedInputs.h"

#include <algorithm>

namespace ReservedInputs {

bool InputEnabled(int index, int count) { return index >= count - 1; }

std::string InputName(int index, int count)
{
  return "DIn" + std::to_string(index + 1) + (index < count ? "*" : "");
}

bool InputActionsEnabled(int index, int count) { return index >= count; }

int NumberedEventsAvailable(int count)
{
  // Counted as a power of two only for 1..8; 0 (and anything below) leaves no numbered event.
  if (count <= 0) return 0;
  return std::min(1 << (std::min(count, 8) - 1), kNumberedEvents);
}

bool NumberedEventEnabled(int event, int count) { return event >= 0 && event < NumberedEventsAvailable(count); }

int PositionAt(int x, int width)
{
  if (width <= 0) return 0;
  return std::clamp(x * 8 / width, 0, 7);
}

} // namespace ReservedInputs
