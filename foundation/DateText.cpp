/*
 * Converts between calendar dates and day numbers counted from 1899-12-30, and reads dates and
 * times typed in several orders. CutDateTime works on a copy of the text through DateTimeReader,
 * sorts the numbers into date and time parts, and lets MakeDateEx repair and encode the date. The
 * caller's text changes only when reading succeeds, so a failed call can be followed by another
 * attempt on the same text.
 */
#include "foundation/DateText.h"

#include "foundation/ZelScanners.h"

#include <cmath>

namespace {

// Days between 1899-12-30 and 1970-01-01.
constexpr long kUnixEpochOffset = 25569;

// Howard Hinnant's civil-calendar conversions (proleptic Gregorian), days relative to 1970-01-01.
long DaysFromCivil(int y, int m, int d)
{
  // Years are counted from 1 March here, which puts the leap day at the very end: January and
  // February belong to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to get the 400-year era
  // below them.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Day of the March-based year: 1 March gives 0 and 29 February gives 337 + 28 = 365.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same eras of 146097 days and years starting in March.
void CivilFromDays(long z, int& y, int& m, int& d)
{
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // The corrections take out the leap days, so that dividing by 365 cannot run into the next year
  // on the last day of a leap year.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int year, int month)
{
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must be 1-12, as it indexes the array; TryEncodeDate tests that before it calls.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

platform::TDateTime Today() { return std::floor(platform::Now()); }

// Peek reports the end of the text as a zero character, which must not count as a separator.
bool Contains(std::string_view set, char ch) { return ch != '\0' && set.find(ch) != std::string_view::npos; }

// The text being read: blanks between parts are skipped.
class DateTimeReader {
public:
  explicit DateTimeReader(std::string text) : t_(std::move(text)) {}

  char Peek()
  {
    SkipBlanks();
    return t_.empty() ? '\0' : t_.front();
  }
  bool AtEnd() { return Peek() == '\0'; }
  void Drop() { t_.erase(0, 1); }
  // -1 when no number follows.
  int Number()
  {
    SkipBlanks();
    return CutInt(t_, -1);
  }
  // A number of at least minimum; otherwise nothing is taken.
  bool NumberFrom(int minimum, int& n)
  {
    SkipBlanks();
    // CutInt works on a copy. An unchanged length shows that no number was there, and a number
    // that is too small stays in the text for the next reader.
    std::string probe = t_;
    const int value = CutInt(probe, -1);
    if (probe.size() == t_.size() || value < minimum) return false;
    t_ = std::move(probe);
    n = value;
    return true;
  }
  const std::string& Rest() const { return t_; }

private:
  void SkipBlanks()
  {
    std::size_t i = 0;
    while (i < t_.size() && t_[i] == ' ') ++i;
    t_.erase(0, i);
  }

  std::string t_;
};

} // namespace

bool TryEncodeDate(int year, int month, int day, platform::TDateTime& date)
{
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  // 1 January 1970 is day 0 of the civil count and so becomes 25569.
  date = static_cast<platform::TDateTime>(DaysFromCivil(year, month, day) + kUnixEpochOffset);
  return true;
}

void DecodeDate(platform::TDateTime date, int& year, int& month, int& day)
{
  // floor drops the time of day: 25569.75 still decodes as 1 January 1970.
  CivilFromDays(static_cast<long>(std::floor(date)) - kUnixEpochOffset, year, month, day);
}

platform::TDateTime MakeDateEx(int year, int month, int day, bool& adjusted)
{
  adjusted = false;
  if (year >= 0 && year <= 90) year += 2000;
  else if (year >= 91 && year <= 99) year += 1900;
  if (day < 1 || day > 31) {
    day = 1;
    if (month < 1 || month > 13) month = 1;
    adjusted = true;
  } else if (month < 1 || month > 13) {
    month = 1;
    adjusted = true;
  }
  platform::TDateTime date;
  // The repairs above test only ranges; 31 April passes them, fails here and gives today with
  // adjusted set.
  if (TryEncodeDate(year, month, day, date)) return date;
  adjusted = true;
  return Today();
}

platform::TDateTime MakeDate(int year, int month, int day)
{
  bool adjusted;
  return MakeDateEx(year, month, day, adjusted);
}

platform::TDateTime CutDateTime(std::string& text, bool& bad, std::string_view dateSeparators,
                                std::string_view timeSeparators, std::string_view dateTimeSeparators, int order)
{
  const platform::TDateTime now = platform::Now();
  int year, month, day;
  DecodeDate(now, year, month, day);
  // Set in advance so that every early return below reports bad input.
  bad = true;

  DateTimeReader r(text);
  if (r.AtEnd()) return now;
  const int n1 = r.Number();
  if (r.AtEnd()) {
    if (n1 <= 0) return now;
    bad = false;
    text.clear();
    // A lone number counts hours from today's midnight: 30 is one day and 6 hours, so tomorrow at
    // 06:00.
    return Today() + n1 / 24 + (n1 % 24) / 24.0;
  }
  if (n1 < 0 || (n1 == 0 && order != 2)) return now;

  // Date parts in the order written; the part of today's date that a short date leaves out fills the gap.
  int parts[3] = {n1, -1, -1};
  bool hasDate = false;
  int hour = -1;
  bool readTime = false;
  auto takeThirdFromToday = [&] { parts[2] = order == 2 ? day : year; };

  if (Contains(dateSeparators, r.Peek())) {
    r.Drop();
    hasDate = true;
    parts[1] = r.Number();
    if (r.AtEnd()) {
      // Text such as "21/" ends here; with order 1 it is day 21 of the current month.
      if (parts[1] <= 0) {
        // The first part alone.
        bool adjusted;
        platform::TDateTime date;
        if (order == 0) date = MakeDateEx(year, n1, day, adjusted);
        else if (order == 1) date = MakeDateEx(year, month, n1, adjusted);
        else date = MakeDateEx(n1, month, day, adjusted);
        bad = adjusted;
        if (!bad) text = r.Rest();
        return date;
      }
      takeThirdFromToday();
    } else {
      if (parts[1] <= 0 || !Contains(dateSeparators, r.Peek())) return now;
      r.Drop();
      // Nothing is taken when no usable third number follows, so the rest stays for the caller and
      // today's date fills the part.
      if (!r.NumberFrom(order == 2 ? 1 : 0, parts[2])) {
        takeThirdFromToday();
      } else if (!r.AtEnd()) {
        const char next = r.Peek();
        if (Contains(dateTimeSeparators, next)) {
          r.Drop();
          readTime = true;
        } else if (Contains(timeSeparators, next)) {
          // The number just read was the hour, not a date part: with order 1, "21/03/10:30" is 21
          // March of this year at 10:30.
          hour = parts[2];
          takeThirdFromToday();
          readTime = true;
        } else {
          // Peek has skipped the blanks, so a time written after a blank starts right here.
          readTime = true;
        }
      }
    }
  } else if (Contains(timeSeparators, r.Peek())) {
    hour = n1;
    readTime = true;
  } else {
    return now;
  }

  int minute = 0, second = 0;
  bool timeBad = false;
  if (readTime) {
    if (hour < 0) hour = r.Number();
    if (hour < 0 || hour > 23) {
      hour = 0;
      timeBad = true;
    } else if (!r.AtEnd()) {
      if (!Contains(timeSeparators, r.Peek())) return now;
      r.Drop();
      minute = r.Number();
      if (minute < 0 || minute > 59) {
        minute = 0;
        timeBad = true;
      } else if (!r.AtEnd()) {
        if (Contains(timeSeparators, r.Peek())) {
          r.Drop();
          second = r.Number();
        } else {
          // After hour and minute only the end of the text or a separator with the second is
          // accepted; -1 leads other text into the bad branch below.
          second = -1;
        }
        if (second < 0 || second > 59) {
          second = 0;
          timeBad = true;
        }
      }
    }
  } else {
    hour = 0;
  }

  platform::TDateTime date = Today();
  bool adjusted = false;
  if (hasDate) {
    if (order == 0) date = MakeDateEx(parts[2], parts[0], parts[1], adjusted);
    else if (order == 1) date = MakeDateEx(parts[2], parts[1], parts[0], adjusted);
    else date = MakeDateEx(parts[0], parts[1], parts[2], adjusted);
  }
  // 10:30:00 adds 37800 / 86400 = 0.4375 of a day.
  platform::TDateTime result = date + (hour * 3600 + minute * 60 + second) / 86400.0;
  // With no date, a time already past today means tomorrow: at 10:30, "9:00" gives 09:00 of the
  // next day.
  if (!hasDate && result < now) result += 1;
  bad = adjusted || timeBad;
  if (!bad) text = r.Rest();
  return result;
}
