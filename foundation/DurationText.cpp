/*
 * Turns durations into text and back, and formats times with decimals of a second. Unit numbers
 * double as positions in a string of unit letters, so one table of seconds per unit serves both
 * TextHMStoInt and IntToTextHMS with any language's letters. The arithmetic runs in 64 bits and is
 * limited before it is narrowed. TimeToHMS works on its own, from fractions of a day.
 */
#include "foundation/DurationText.h"

#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

// Used with both signs, so the lowest int32_t value is never a result of TextHMStoInt.
constexpr int64_t kDurationLimit = std::numeric_limits<int32_t>::max();

// The values equal the 1-based letter positions, so a result of LetterPosition serves directly as
// a unit.
enum Unit { kWeeks = 1, kDays = 4, kHours = 5, kMinutes = 6, kSeconds = 7 };

int64_t UnitSeconds(int unit)
{
  switch (unit) {
  case kWeeks: return 604800;
  case kDays: return 86400;
  case kHours: return 3600;
  case kMinutes: return 60;
  default: return 1;
  }
}

char Upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// 1-based position of ch in letters as written, else with both upper-cased; 0 when missing.
int LetterPosition(char ch, std::string_view letters)
{
  // The exact search has to come first because letters may differ only in case: in "tRMDhms" an
  // "m" is minute 6, while ignoring case would stop at month 3. "H" still finds hour 5.
  auto p = letters.find(ch);
  if (p == std::string_view::npos) {
    for (std::size_t i = 0; i < letters.size() && p == std::string_view::npos; ++i) {
      if (Upper(letters[i]) == Upper(ch)) p = i;
    }
  }
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

char UnitLetter(int position, std::string_view letters)
{
  const auto i = static_cast<std::size_t>(position - 1);
  // A string with too few letters falls back to the default letter of the same position.
  return i < letters.size() ? letters[i] : kDefaultTimeUnitNames[i];
}

} // namespace

int32_t TextHMStoInt(std::string_view text, bool& bad, std::string_view unitLetters, int defaultUnits)
{
  bad = false;
  int64_t result = 0;
  // The sign carries over to the parts that follow until another minus turns it, so "-1h 30m" is
  // -5400, matching the single minus IntToTextHMS writes.
  int sign = 1;
  bool seen[8] = {};
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '-')) {
      if (text[i] == '-') sign = -sign;
      ++i;
    }
    if (i >= n) break;
    int64_t number = 0;
    bool tooLarge = false;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Digits beyond the limit are still consumed but no longer added, which keeps number from
      // overflowing.
      if (!tooLarge) number = number * 10 + (text[i] - '0');
      if (number > kDurationLimit) tooLarge = true;
    }
    if (tooLarge) number = 0;
    while (i < n && text[i] == ' ') ++i;

    int unit = kSeconds;
    if (i >= n) {
      // A last number without a letter is checked against the units before it. With seconds as
      // default, "5m 30" gives 330, whereas "2h 30" sets bad.
      switch (defaultUnits) {
      case kWeeks: bad = bad || std::any_of(std::begin(seen), std::end(seen), [](bool b) { return b; }); break;
      case kDays: bad = bad || seen[kDays] || seen[kHours] || seen[kMinutes] || seen[kSeconds]; break;
      case kHours: bad = bad || seen[kHours] || seen[kMinutes] || seen[kSeconds]; break;
      case kSeconds: bad = bad || seen[kWeeks] || seen[kDays] || seen[kHours] || seen[kSeconds]; break;
      default: DebugNote("TextHMStoInt(): unsupported defaultUnits"); break;
      }
      if (defaultUnits == kWeeks || defaultUnits == kDays || defaultUnits == kHours) unit = defaultUnits;
    } else {
      const int position = LetterPosition(text[i++], unitLetters);
      if (position == kWeeks || (position >= kDays && position <= kSeconds)) {
        unit = position;
        // A repeated unit is reported, yet its value is still added to the result.
        if (seen[unit]) bad = true;
        seen[unit] = true;
      } else {
        bad = true;
      }
    }

    const int64_t unitSeconds = UnitSeconds(unit);
    if (std::bit_width(static_cast<uint64_t>(number)) + std::bit_width(static_cast<uint64_t>(unitSeconds)) > 30) {
      result = sign * kDurationLimit;
    } else {
      // The product is below 2 to the power 30 here, and clamping each partial sum lets the final
      // cast keep the value.
      result = std::clamp(result + sign * number * unitSeconds, -kDurationLimit, kDurationLimit);
    }
  }
  return static_cast<int32_t>(result);
}

std::string IntToTextHMS(int32_t seconds, std::string_view unitLetters)
{
  // Widened before the sign is turned, since -2147483648 has no positive counterpart in 32 bits.
  int64_t rest = seconds;
  const bool negative = rest < 0;
  if (negative) rest = -rest;
  // The loop below leaves out zero parts and would return an empty text for 0.
  if (rest == 0) return std::string("0") + UnitLetter(kSeconds, unitLetters);
  std::string out = negative ? "-" : "";
  for (const int unit : {kWeeks, kDays, kHours, kMinutes, kSeconds}) {
    const int64_t count = rest / UnitSeconds(unit);
    rest %= UnitSeconds(unit);
    if (count == 0) continue;
    // The minus is not a part, so no blank follows it: -3660 gives "-1h 1m".
    if (out.size() > (negative ? 1u : 0u)) out += ' ';
    out += std::to_string(count);
    out += UnitLetter(unit, unitLetters);
  }
  return out;
}

std::string TimeToHMS(int decimals, bool wholeValue, int minHourDigits, platform::TDateTime value)
{
  // NaN is refused as well, because converting it to an integer is undefined.
  if (std::isnan(value) || (wholeValue && value < 0)) {
    throw std::invalid_argument("TimeToHMS: a duration must not be negative");
  }
  decimals = std::clamp(decimals, 0, 7);
  double s = wholeValue ? value * 86400.0 : (value - std::floor(value)) * 86400.0;
  // 2e9 seconds are 555555 hours, so six digits hold any hour count.
  s = std::clamp(s, -2e9, 2e9);

  int64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  // The fraction counted in units of the last decimal; rounding can bring it up to a full second.
  // With two decimals, 59.996 gives 100 of 100, which the next branch carries over to 60 seconds.
  auto f = static_cast<int64_t>(std::nearbyint((s - std::floor(s)) * static_cast<double>(unit)));
  int64_t g;
  // All nines with four or more decimals is floating-point noise of a whole second, and so is a lone 1.
  if (f >= unit || (decimals >= 4 && f == unit - 1)) {
    g = static_cast<int64_t>(std::nearbyint(s));
    f = 0;
  } else {
    if (decimals >= 4 && f == 1) f = 0;
    g = static_cast<int64_t>(std::nearbyint(s - static_cast<double>(f) / static_cast<double>(unit)));
  }

  const int64_t hours = g / 3600;
  int hourDigits = 6;
  if (hours < 10 && minHourDigits < 2) hourDigits = 1;
  else if (hours < 100) hourDigits = 2;
  else if (hours < 1000 && minHourDigits < 3) hourDigits = 3;
  else if (hours < 10000 && minHourDigits < 4) hourDigits = 4;
  else if (hours < 100000 && minHourDigits < 5) hourDigits = 5;

  const char sep = ZelFormatSettings().TimeSeparator;
  char buf[64];
  int len = std::snprintf(buf, sizeof buf, "%0*lld%c%02lld%c%02lld", hourDigits, static_cast<long long>(hours), sep,
                          static_cast<long long>(g / 60 % 60), sep, static_cast<long long>(g % 60));
  if (decimals > 0) {
    // Padding on the left keeps the place value: 50 with three decimals is written ".050".
    len += std::snprintf(buf + len, sizeof buf - static_cast<std::size_t>(len), ".%0*lld", decimals,
                         static_cast<long long>(f));
  }
  return std::string(buf, static_cast<std::size_t>(len));
}
