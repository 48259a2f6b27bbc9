#pragma once
#include "platform/Clock.h"

#include <string>
#include <string_view>

// Dates from parts and from texts. "Today" and "now" come from platform::Now(), so tests can fix them.

// Calendar conversions of the date part of a value (1 January 1 to 31 December 9999).
bool TryEncodeDate(int year, int month, int day, platform::TDateTime& date);
void DecodeDate(platform::TDateTime date, int& year, int& month, int& day);

// A date from parts with repairs: years 0-90 mean 2000-2090 and 91-99 mean 1991-1999; a day outside 1-31 gives
// the first of the month (of January when the month is outside 1-13); a month outside 1-13 gives January; a date
// that does not exist gives today. adjusted is false only when the date was made from the parts as passed.
platform::TDateTime MakeDateEx(int year, int month, int day, bool& adjusted);
platform::TDateTime MakeDate(int year, int month, int day);

// Reads a date and time from the start of text, such as "21/03/15,10:30:00" with "/", ":", "," and order 2.
// order: 0 month/day/year, 1 day/month/year, 2 year/month/day. A time alone means its next occurrence.
// On success text keeps what follows; on bad input bad is set, text is unchanged and the result is the best
// date-time that could be read (often simply now). dateTimeSeparators must not be empty.
platform::TDateTime CutDateTime(std::string& text, bool& bad, std::string_view dateSeparators,
                                std::string_view timeSeparators, std::string_view dateTimeSeparators, int order);
