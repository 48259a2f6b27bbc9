#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

// The PC's time-zone and daylight-saving rule in the Windows form: biases in minutes (UTC = local
// + bias) and the two change-over dates as month, day of the week (0 Sunday), occurrence of that
// day in the month (5 the last) and time of day. Month 0: no daylight saving.
struct TransitionDate {
  int month = 0;
  int dayOfWeek = 0;
  int occurrence = 0;
  int hour = 0, minute = 0, second = 0;
};

struct TimeZoneInformation {
  int bias = 0;
  int standardBias = 0;
  int daylightBias = 0;
  TransitionDate standardDate;  // start of standard time
  TransitionDate daylightDate;  // start of daylight saving time
};

// A POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3". Only month-week-day change-overs have a
// Windows form; other forms give no daylight dates. False for a text that is not a rule.
bool ParsePosixTimeZone(std::string_view tz, TimeZoneInformation& info);

// The rule local time follows in the year of the instant (seconds since 1970, UTC): the zone the
// clock uses, whether TZ names it, spells it as a POSIX rule, or leaves it to the system. The
// change-overs are that year's; a zone without daylight saving gives no dates.
TimeZoneInformation LocalTimeZoneInformation(int64_t utcSeconds);

// The rule in force now: the local zone's unless a source was installed.
TimeZoneInformation CurrentTimeZoneInformation();
using TimeZoneSource = std::function<TimeZoneInformation()>;
// Replaces the source (tests) and gives back the previous one; an empty source restores the local zone.
TimeZoneSource SetTimeZoneSource(TimeZoneSource source);
