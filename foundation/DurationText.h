#pragma once
#include "platform/Clock.h"

#include <cstdint>
#include <string>
#include <string_view>

// Texts of durations ("1D 2h 30m") and of times ("9:05:03.250").
// Unit letters name, by position, 1 week, 2 year, 3 month, 4 day, 5 hour, 6 minute, 7 second; years and months
// are not supported as units. The time separator comes from ZelFormatSettings().

inline constexpr std::string_view kDefaultTimeUnitNames = "tRMDhms";
// The letters of the program's languages: Czech, English, Swedish (8-bit, windows-1252 for the last).
// No letter names one unit in one of them and another unit in another.
inline constexpr std::string_view kLanguagesTimeUnitNames[] = {"tRMDhms", "wYMDhms", "v\xC5MDhms"};

// Seconds of a duration text. defaultUnits (1, 4, 5 or 7) is the unit of a last number without a letter.
// bad is set for unknown or repeated units and units out of order; the result is limited to +-2147483647.
int32_t TextHMStoInt(std::string_view text, bool& bad, std::string_view unitLetters, int defaultUnits);
// "1D 1h 1m 1s"; zero parts left out, "0s" for nothing, "-" in front of a negative duration.
std::string IntToTextHMS(int32_t seconds, std::string_view unitLetters);
// Hours, minutes and seconds with 0 to 7 decimals of the second. With wholeValue, value is a duration in days
// (it must not be negative); without it only its time of day counts.
std::string TimeToHMS(int decimals, bool wholeValue, int minHourDigits, platform::TDateTime value);
