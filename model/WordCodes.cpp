/*
 * Converts between the texts a user or the XML file gives and the 16-bit words a device holds:
 * linear scales, times packed as mantissa and exponent, and baud-rate words. The time readers turn
 * the text into whole units, check its range, pack it with PackTime, then decode the code again
 * and refuse it when it would show another time than the one given. Refused times leave the
 * caller's current word in place, while the scales and most refused baud rates give a substitute
 * word along with the error.
 */
#include "model/WordCodes.h"

#include "foundation/NumberText.h"
#include "foundation/ZelScanners.h"
#include "model/ValueCodings.h"

#include <algorithm>
#include <cmath>

namespace {

// Mantissa up to 2048 (2049 after rounding up), the shifted-out bits rounding half up.
uint16_t PackTime(int64_t t, unsigned e)
{
  // r collects the bits shifted out of t, the newest on top, so its top bit tells whether the lost
  // part is at least one half. Each turn divides by 4 and raises the exponent by one. One day is
  // 54000 units at exponent 2: 13500, 3375, then 843 with 3 left over, which rounds up to 844 at
  // exponent 5, giving 844 * 16 + 5 = 13509.
  uint16_t r = 0;
  while (t > 2048) {
    r = uint16_t((r >> 2) + ((t & 3) << 14));
    t >>= 2;
    ++e;
  }
  if (r >= 0x8000) ++t;
  return uint16_t(t * 16 + e);
}

// The fallback for a text that is no number; being negative, it fails the same d < 0 or h < 0 test
// as a negative entry.
constexpr int64_t NotANumber = -2147483647;

} // namespace

uint16_t IntervalTextToWord(const WordIntervalScale& s, std::string_view text, bool& error)
{
  bool invalid = false;
  const int64_t e = WholeScaledInt(text, s.decimals, s.suffix, invalid, s.editMin, true);
  int64_t r;
  if (invalid || e < s.editMin) {
    error = true;
    r = s.wordMin;
  } else if (e > s.editMax) {
    error = true;
    r = s.wordMax;
  } else {
    error = false;
    // The products are taken in 64 bits, as a full 32-bit range times another would overflow an
    // int. Adding span / 2 before the division rounds to the nearest word, and an edit range of a
    // single value maps to wordMin instead of dividing by zero.
    const int64_t span = int64_t(s.editMax) - s.editMin;
    r = span == 0 ? s.wordMin
                  : ((int64_t(s.wordMax) - s.wordMin) * (e - s.editMin) + span / 2) / span + s.wordMin;
  }
  // Negative results are stored in two's complement: -32000 becomes 65536 - 32000 = 33536, which
  // is 0x8300. Results outside the signed 16-bit range stop at its ends rather than wrapping
  // round.
  return r >= 0 ? uint16_t(std::min<int64_t>(r, 32767)) : uint16_t(std::max<int64_t>(r + 65536, 32768));
}

std::string IntervalWordToText(const WordIntervalScale& s, uint16_t word)
{
  // The top bit counts as a sign only when the scale reaches below zero; otherwise the word is
  // read as unsigned.
  const int64_t v = ((word & 0x8000) && s.wordMin < 0) ? int64_t(word) - 65536 : int64_t(word);
  const int64_t span = int64_t(s.wordMax) - s.wordMin;
  const int64_t e =
      span == 0 ? s.editMin : ((v - s.wordMin) * (int64_t(s.editMax) - s.editMin) + span / 2) / span + s.editMin;
  return ScaledIntToText(int32_t(std::clamp<int64_t>(e, INT32_MIN, INT32_MAX)), s.decimals) + s.suffix;
}

// Both ranges are equal, so the word is simply the level in tenths, as a signed number.
WordIntervalScale CreditLevelScale() { return {-32000, 32000, -32000, 32000, 1, "0"}; }

uint16_t LogTimeTextToCode(std::string_view hours, std::string_view minutes, std::string_view seconds, bool& error,
                           uint16_t current)
{
  const int64_t tenths = LogTimeTextsToTenths(hours, minutes, seconds);
  // The limit is 2208 hours of 36000 tenths each.
  error = tenths < 0 || tenths > 79488000;
  if (error) return current;
  const uint16_t code = PackTime(tenths, 0);
  // The fields show the time the code stands for; a time they would show otherwise is not taken.
  error = LogTimeShownTenths(code) != tenths;
  return error ? current : code;
}

std::string LogTimeToXmlText(uint16_t code)
{
  const LogTimeTexts t = DecodeLogTime(code);
  return t.hours + ":" + t.minutes + ":" + t.seconds;
}

uint16_t LogTimeFromXmlText(std::string_view text, bool& error, uint16_t current)
{
  // Set first, so that each early return below reports an error and hands back current; only the
  // last step clears it.
  error = true;
  int pos = 0;
  const int h = NextInteger(pos, text, -1, true);
  if (h < 0 || h > 99 || !MatchStrAt(pos, text, ":", true)) return current;
  const int m = NextInteger(pos, text, -1, true);
  if (m < 0 || m > 2000 || !MatchStrAt(pos, text, ":", true)) return current;
  bool invalid = false;
  const int32_t tenths = WholeScaledInt(text.substr(size_t(pos)), 1, {}, invalid, 0, false);
  if (invalid || tenths < 0 || tenths > 40000) return current;
  // Everything is summed in tenths of a second, so minutes may exceed 59: "0:90:0.0" is 54000
  // tenths, the same as "1:30:0.0". The example "0:1:00.0" is 600 tenths, which PackTime keeps
  // unshifted as 600 * 16 = 9600.
  const int64_t total = int64_t(h) * 36000 + int64_t(m) * 600 + tenths;
  const uint16_t code = PackTime(total, 0);
  // A time the code cannot hold as the file gives it is the file's problem, not rounded away.
  if (LogTimeShownTenths(code) != total) return current;
  error = false;
  return code;
}

namespace {

// The whole hours a days-and-hours code shows.
int64_t ShownHours(uint16_t code) { return ((int64_t(code >> 4) << (2 * (code & 15))) + 18000) / 36000; }

} // namespace

uint16_t LogTimeDHTextToCode(std::string_view days, std::string_view hours, bool& error, uint16_t current)
{
  const int64_t d = WholeDecimalDef(days, NotANumber), h = WholeDecimalDef(hours, NotANumber);
  const double x = double(d) * 86400000.0 + double(h) * 3600000.0;
  error = d < 0 || h < 0 || x > 8121600000.0;
  if (error) return current;
  // From milliseconds to units of 16 tenths, which is what a mantissa counts at exponent 2, so
  // PackTime starts there. An hour is exactly 2250 units. Zero is given code 0, since PackTime
  // would leave the exponent in it and return 2.
  const int64_t i = std::llrint(x / 100 / 16);
  const uint16_t code = i == 0 ? 0 : PackTime(i, 2);
  error = ShownHours(code) != d * 24 + h;
  return error ? current : code;
}

DaysHoursTexts DecodeLogTimeDH(uint16_t code)
{
  // Half an hour is added before the split into days and hours, so 23 hours 40 minutes shows as 1
  // day 0 hours and never as 24 hours.
  const int64_t b = (int64_t(code >> 4) << (2 * (code & 15))) + 18000;
  return {std::to_string(b / 864000), std::to_string((b % 864000) / 36000)};
}

std::string LogTimeDHToXmlText(uint16_t code)
{
  const DaysHoursTexts t = DecodeLogTimeDH(code);
  return t.days + " " + t.hours;
}

uint16_t LogTimeDHFromXmlText(std::string_view text, bool& error, uint16_t current)
{
  error = true;
  int pos = 0;
  const int days = NextInteger(pos, text, -1, true);
  if (days < 0 || days > 99 || !MatchStrAt(pos, text, " ", true)) return current;
  const int hours = NextInteger(pos, text, -1, true);
  if (hours < 0 || hours > 2000) return current;
  if (text.find_first_not_of(" \t", size_t(pos)) != std::string_view::npos) return current;
  // The same units of 16 tenths as in LogTimeDHTextToCode: 54000 to a day and 2250 to an hour. The
  // limit of 5076000 is 94 days for both parts together.
  const int64_t f = int64_t(days) * 54000 + int64_t(hours) * 2250;
  if (f > 5076000) return current;
  const uint16_t code = f == 0 ? 0 : PackTime(f, 2);
  if (ShownHours(code) != int64_t(days) * 24 + hours) return current;
  error = false;
  return code;
}

namespace {
constexpr int64_t BaudBase = 691200;
constexpr int64_t MaxBaud = 115200;
// Exact only for a baud that divides BaudBase: 9600 gives 65536 - 72 = 65464.
uint16_t BaudWord(int64_t baud) { return uint16_t(65536 - BaudBase / baud); }
} // namespace

uint16_t BaudTextToWord(std::string_view text, bool& error, uint16_t current)
{
  const int64_t r = WholeDecimalDef(text, -1);
  error = true;
  if (r <= 0) return current;
  if (r > MaxBaud) return BaudWord(MaxBaud);
  // Lower rates may not fit the word: 10 baud would need a divisor of 69120.
  if (r < 12) return BaudWord(12);
  if (BaudBase % r != 0) {
    // Searches outwards for the nearest rate that divides BaudBase, trying the higher one first at
    // equal distance. For 10000 it stops at i = 400 with 9600; error stays set, as the rate is not
    // the one typed.
    for (int64_t i = 1; i <= 58000; ++i)
      for (int64_t c : {r + i, r - i})
        if (c > 0 && c <= MaxBaud && BaudBase % c == 0) return BaudWord(c);
    return current;
  }
  error = false;
  return BaudWord(r);
}

// The divisor runs from 1 to 65536, so it cannot be zero; a rate that is not whole is cut down.
std::string BaudWordToText(uint16_t word) { return std::to_string(BaudBase / (65536 - int64_t(word))); }
