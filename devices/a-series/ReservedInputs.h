#pragma once
#include <string>

// What a count of digital inputs reserved for numbered events (0 or 2 to 8) does to the A4 pages.
namespace ReservedInputs {

inline constexpr int kInputs = 8;
inline constexpr int kNumberedEvents = 128;

// The bindings of ordinary input `index` stay editable (the last reserved input keeps its texts).
bool InputEnabled(int index, int count);
// The short name: "DIn3*" for a reserved input, "DIn3" otherwise.
std::string InputName(int index, int count);
// The input's own transition lists are used.
bool InputActionsEnabled(int index, int count);
// Numbered events 0 .. 2^(count-1) - 1 exist; a count of 0 gives none.
int NumberedEventsAvailable(int count);
bool NumberedEventEnabled(int event, int count);
// The reserved-input picture's track-bar position for a click at x on a picture `width` wide.
int PositionAt(int x, int width);

} // namespace ReservedInputs
