#include "model/TimeZoneRule.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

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

// Offset of local time from UTC at an instant, in seconds, as the clock's local time has it.
int LocalOffsetAt(int64_t utcSeconds) { return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc(); }

struct ZoneChange {
  int64_t at;  // first second of the new offset, UTC
  int before, after;
};

// The offset changes of local time within [from, to): sampled every six hours (no zone changes
// twice within that), each then narrowed to its second.
std::vector<ZoneChange> ZoneChanges(int64_t from, int64_t to)
{
  constexpr int64_t step = 6 * 3600;
  std::vector<ZoneChange> changes;
  int64_t t = from;
  int offset = LocalOffsetAt(t);
  while (t < to) {
    const int64_t next = std::min(t + step, to);
    const int nextOffset = LocalOffsetAt(next);
    if (nextOffset != offset) {
      int64_t lo = t, hi = next;
      while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (LocalOffsetAt(mid) == offset ? lo : hi) = mid;
      }
      if (hi < to) changes.push_back({hi, offset, LocalOffsetAt(hi)});
    }
    t = next;
    offset = nextOffset;
  }
  return changes;
}

// A change-over in the Windows form: the wall-clock time it happens at, read on the clock before it.
TransitionDate ChangeOverDate(const ZoneChange& change)
{
  const QDateTime wall = QDateTime::fromSecsSinceEpoch(change.at + change.before, Qt::UTC);
  const QDate day = wall.date();
  const QTime time = wall.time();
  TransitionDate d;
  d.month = day.month();
  d.dayOfWeek = day.dayOfWeek() % 7;
  // The last such day of the month counts as 5: rules name "the last Sunday", not the fourth.
  d.occurrence = day.day() + 7 > day.daysInMonth() ? 5 : (day.day() - 1) / 7 + 1;
  d.hour = time.hour();
  d.minute = time.minute();
  d.second = time.second();
  return d;
}

} // namespace

TimeZoneInformation LocalTimeZoneInformation(int64_t utcSeconds)
{
  const int year = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).date().year();
  const int64_t from = QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  const int64_t to = QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  const std::vector<ZoneChange> changes = ZoneChanges(from, to);
  TimeZoneInformation info;
  // Daylight saving is one change forward and one back within the year; anything else (no changes,
  // a zone moving its standard offset) is kept as the offset in force, without daylight dates.
  if (changes.size() != 2 || changes[0].after != changes[1].before || changes[1].after != changes[0].before) {
    info.bias = -LocalOffsetAt(utcSeconds) / 60;
    return info;
  }
  const bool forwardFirst = changes[0].after > changes[0].before;
  const ZoneChange& toDaylight = changes[forwardFirst ? 0 : 1];
  const ZoneChange& toStandard = changes[forwardFirst ? 1 : 0];
  info.bias = -toDaylight.before / 60;
  info.daylightBias = -(toDaylight.after - toDaylight.before) / 60;
  info.daylightDate = ChangeOverDate(toDaylight);
  info.standardDate = ChangeOverDate(toStandard);
  return info;
}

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

TimeZoneInformation CurrentTimeZoneInformation()
{
  if (g_source) return g_source();
  // Days since 1899-12-30 to seconds since 1970.
  return LocalTimeZoneInformation(std::llround((platform::NowUtc() - 25569.0) * 86400.0));
}

TimeZoneSource SetTimeZoneSource(TimeZoneSource source) { return std::exchange(g_source, std::move(source)); }
