#include "model/TimeZoneRule.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

TimeZoneSource g_source;

bool ReadName(std::string_view tz, size_t& i)
{
  const size_t start = i;
  if (i < tz.size() && tz[i] == '<') {
    const size_t end = tz.find('>', i);
    if (end == std::string_view::npos) return false;
    i = end + 1;
    return end > start + 1;
  }
  while (i < tz.size() && std::isalpha(uint8_t(tz[i]))) ++i;
  return i - start >= 3;
}

bool ReadNumber(std::string_view tz, size_t& i, int& value, int maxDigits)
{
  const size_t start = i;
  value = 0;
  while (i < tz.size() && std::isdigit(uint8_t(tz[i])) && i - start < size_t(maxDigits)) value = value * 10 + (tz[i++] - '0');
  return i > start;
}

// [+-]hh[:mm[:ss]] in seconds.
bool ReadTime(std::string_view tz, size_t& i, int& seconds)
{
  int sign = 1;
  if (i < tz.size() && (tz[i] == '+' || tz[i] == '-')) sign = tz[i++] == '-' ? -1 : 1;
  int h = 0, m = 0, s = 0;
  if (!ReadNumber(tz, i, h, 3)) return false;
  if (i < tz.size() && tz[i] == ':') {
    ++i;
    if (!ReadNumber(tz, i, m, 2)) return false;
    if (i < tz.size() && tz[i] == ':') {
      ++i;
      if (!ReadNumber(tz, i, s, 2)) return false;
    }
  }
  seconds = sign * (h * 3600 + m * 60 + s);
  return true;
}

// ",Mm.w.d[/time]"; false for another form.
bool ReadRule(std::string_view tz, size_t& i, TransitionDate& date, bool& windowsForm)
{
  if (i >= tz.size() || tz[i] != ',') return false;
  ++i;
  windowsForm = i < tz.size() && tz[i] == 'M';
  int time = 2 * 3600;
  if (windowsForm) {
    ++i;
    int m = 0, w = 0, d = 0;
    if (!ReadNumber(tz, i, m, 2) || i >= tz.size() || tz[i++] != '.' || !ReadNumber(tz, i, w, 1) ||
        i >= tz.size() || tz[i++] != '.' || !ReadNumber(tz, i, d, 1))
      return false;
    if (m < 1 || m > 12 || w < 1 || w > 5 || d > 6) return false;
    date.month = m;
    date.occurrence = w;
    date.dayOfWeek = d;
  } else {
    if (i < tz.size() && tz[i] == 'J') ++i;
    int day = 0;
    if (!ReadNumber(tz, i, day, 3)) return false;
  }
  if (i < tz.size() && tz[i] == '/') {
    ++i;
    if (!ReadTime(tz, i, time)) return false;
  }
  time = ((time % 86400) + 86400) % 86400;
  date.hour = time / 3600;
  date.minute = time / 60 % 60;
  date.second = time % 60;
  return true;
}

TimeZoneInformation FromEnvironment()
{
  TimeZoneInformation info;
  const char* tz = std::getenv("TZ");
  if (tz && *tz) ParsePosixTimeZone(*tz == ':' ? tz + 1 : tz, info);
  return info;
}

} // namespace

bool ParsePosixTimeZone(std::string_view tz, TimeZoneInformation& info)
{
  TimeZoneInformation out;
  size_t i = 0;
  int stdOffset = 0;
  if (!ReadName(tz, i) || !ReadTime(tz, i, stdOffset)) return false;
  out.bias = stdOffset / 60;
  if (i < tz.size()) {
    if (!ReadName(tz, i)) return false;
    int dstOffset = stdOffset - 3600;
    if (i < tz.size() && tz[i] != ',' && !ReadTime(tz, i, dstOffset)) return false;
    TransitionDate start, end;
    bool startForm = true, endForm = true;
    if (i == tz.size()) {
      // No rule given: the usual default of the C library.
      start = {3, 0, 2, 2, 0, 0};
      end = {11, 0, 1, 2, 0, 0};
    } else if (!ReadRule(tz, i, start, startForm) || !ReadRule(tz, i, end, endForm) || i != tz.size()) {
      return false;
    }
    out.daylightBias = (dstOffset - stdOffset) / 60;
    if (startForm && endForm) {
      out.daylightDate = start;
      out.standardDate = end;
    }
  }
  info = out;
  return true;
}

TimeZoneInformation CurrentTimeZoneInformation() { return g_source ? g_source() : FromEnvironment(); }

TimeZoneSource SetTimeZoneSource(TimeZoneSource source) { return std::exchange(g_source, std::move(source)); }
