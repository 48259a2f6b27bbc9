/*
 * Converts between text and Booleans, doubles and integers that hold a value times a power of ten.
 * TextToScaledInt is the lenient reader, which may return the leading part of a bad text with a
 * flag; WholeScaledInt puts the strict check of IsWholeNumber in front of it. ScaledIntToText goes
 * the other way. Scaled arithmetic runs in 64 bits and is compared with the 32-bit maximum before
 * narrowing.
 */
#include "foundation/NumberText.h"

#include "foundation/AsciiText.h"
#include "foundation/HexText.h"
#include "foundation/ZelFormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// Only a is folded to lower case; b must be lower case already.
bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// v * 10^decimals, false when it passes the 32-bit range.
bool Scale(int64_t& v, int decimals)
{
  // Testing after each step keeps v within 32 bits before the next multiplication, so the product
  // cannot overflow 64 bits. On false, v holds the value that went too far and must not be used.
  for (int i = 0; i < decimals; ++i) {
    v *= 10;
    if (v > kMax) return false;
  }
  return true;
}

std::string_view TrimNumberBlanks(std::string_view t)
{
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view end)
{
  if (end.size() > text.size()) return false;
  // EqualsIgnoreCase folds only its first argument, so the ending is lowered here.
  std::string lower(end);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return EqualsIgnoreCase(text.substr(text.size() - end.size()), lower);
}

// Whether t (signs and blanks before it as TextToScaledInt takes them) is one number and nothing else.
bool IsWholeNumber(std::string_view t, int decimals, bool decimalOnly)
{
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '-')) ++i;
  t.remove_prefix(i);
  if (!decimalOnly && (t.starts_with('$') || t.starts_with("0x") || t.starts_with("0X"))) {
    t.remove_prefix(t.front() == '$' ? 1 : 2);
    // Hexadecimal texts have no decimal places, and a prefix without digits is no number.
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return HexDigitValue(c, -1) >= 0; });
  }
  // "12," passes with no places after the separator. In "1.2.3" the second separator fails as a
  // non-digit below.
  const std::size_t separator = t.find_first_of(".,");
  const std::string_view whole = t.substr(0, separator);
  if (whole.empty() || !std::all_of(whole.begin(), whole.end(), IsAsciiDigit)) return false;
  if (separator == std::string_view::npos) return true;
  const std::string_view places = t.substr(separator + 1);
  // With one decimal, "2.50" passes and "2.55" does not.
  for (std::size_t k = 0; k < places.size(); ++k) {
    if (!IsAsciiDigit(places[k])) return false;
    // A digit the field has no place for would be rounded away.
    if (static_cast<int>(k) >= decimals && places[k] != '0') return false;
  }
  return true;
}

} // namespace

std::string BoolToDigit(bool b) { return b ? "1" : "0"; }

bool TextToBoolDef(std::string_view s, bool def)
{
  if (s == "0" || EqualsIgnoreCase(s, "false")) return false;
  if (s == "1" || EqualsIgnoreCase(s, "true")) return true;
  return def;
}

double TextToFloatDef(std::string_view text, double def)
{
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The configured separator gives way to the other one when the text holds that: with "."
  // configured, "1,5" is read as 1.5. A text with both, such as "1.234,5", ends in def under
  // either setting.
  char separator = ZelFormatSettings().DecimalSeparator;
  if (separator != '.' && text.find('.') != std::string_view::npos) separator = '.';
  else if (separator == '.' && text.find(',') != std::string_view::npos) separator = ',';

  std::string number(text);
  // from_chars takes a minus sign but no plus.
  if (!number.empty() && number.front() == '+') number.erase(0, 1);
  const std::size_t body = (!number.empty() && number.front() == '-') ? 1 : 0;
  // from_chars would also take "inf" and "nan"; a number starts with a digit or the separator.
  if (body >= number.size() || !(IsAsciiDigit(number[body]) || number[body] == separator)) return def;
  if (separator != '.') {
    if (number.find('.') != std::string::npos) return def;
    for (char& ch : number) {
      if (ch == separator) ch = '.';
    }
  }
  double value = 0;
  const char* end = number.data() + number.size();
  const auto [ptr, ec] = std::from_chars(number.data(), end, value, std::chars_format::general);
  // ptr has to reach the end, so a second separator or trailing text gives def, not a partial
  // value.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return def;
  return value;
}

// There are two kinds of failure, both with invalid set: a text without a leading number, or a
// whole part out of range, gives def, while a stray character after decimal digits gives the value
// read up to there.
int32_t TextToScaledInt(std::string_view text, int decimals, bool& invalid, int32_t def, bool decimalOnly)
{
  invalid = false;
  // Beyond 18 decimals no non-zero 32-bit value exists; the bound keeps the arithmetic in 64 bits.
  decimals = std::clamp(decimals, 0, 18);
  std::size_t i = 0;
  bool negative = false;
  while (i < text.size() && (text[i] == ' ' || text[i] == '-')) {
    // Each minus flips the sign, so "--5" is 5.
    if (text[i] == '-') negative = !negative;
    ++i;
  }
  auto fail = [&] {
    invalid = true;
    return def;
  };
  auto signed32 = [&](int64_t v) { return static_cast<int32_t>(negative ? -v : v); };
  if (i >= text.size()) return fail();

  const char first = text[i];
  bool hex = false;
  if (first == '$' && !decimalOnly) {
    hex = true;
    ++i;
  } else if (first == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && !decimalOnly) {
    hex = true;
    i += 2;
  } else if (!IsAsciiDigit(first)) {
    return fail();
  }

  int64_t v = 0;
  if (hex) {
    for (; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i], -1);
      if (digit < 0) {
        invalid = true;
        return signed32(v);
      }
      v = v * 16 + digit;
      // Checking after each digit keeps v small enough for the next multiplication by 16.
      if (v > kMax) return fail();
    }
    if (!Scale(v, decimals)) return fail();
    return signed32(v);
  }

  for (; i < text.size() && text[i] != '.' && text[i] != ','; ++i) {
    if (!IsAsciiDigit(text[i])) {
      invalid = true;
      // The part read still gets its scale: "12a" with one decimal returns 120.
      if (!Scale(v, decimals)) return fail();
      return signed32(v);
    }
    v = v * 10 + (text[i] - '0');
    if (v > kMax) return fail();
  }
  // The whole part is scaled first and the places are then added by weight. "12.34" with two
  // decimals starts at 1200, adds 3 * 10, then 4 * 1, and gives 1234.
  if (!Scale(v, decimals)) return fail();
  if (i >= text.size()) return signed32(v);

  ++i; // the separator
  // Weight of the first place, 10^(decimals - 1). With at most 18 decimals, digit * weight stays
  // below 10^18.
  int64_t weight = 1;
  for (int k = 1; k < decimals; ++k) weight *= 10;
  for (int k = 1; i < text.size(); ++i, ++k) {
    const char ch = text[i];
    if (!IsAsciiDigit(ch)) {
      invalid = true;
      return signed32(v);
    }
    const int digit = ch - '0';
    // With two decimals, "12.345" stays at 1234 because that is even, and "12.355" goes from 1235
    // to 1236. The test against kMax stops rounding from leaving the range.
    if (k > decimals) {
      // The first dropped digit rounds, halves to even; nothing after it is looked at.
      if ((digit > 5 || (digit == 5 && (v & 1))) && v < kMax) ++v;
      return signed32(v);
    }
    v += digit * weight;
    weight /= 10;
    // Overflow caused by the places returns the limit instead of def: "2.9" with nine decimals
    // gives 2147483647, with invalid set.
    if (v > kMax) {
      invalid = true;
      return signed32(kMax);
    }
  }
  return signed32(v);
}

int32_t WholeScaledInt(std::string_view text, int decimals, std::string_view unit, bool& invalid, int32_t def,
                       bool decimalOnly)
{
  // Set first, so that the early returns below report failure; it is cleared only once a value is
  // certain.
  invalid = true;
  std::string_view t = TrimNumberBlanks(text);
  const std::string_view u = TrimNumberBlanks(unit);
  // The unit the field shows after the number; one starting with a digit would eat the number's own.
  if (!u.empty() && !IsAsciiDigit(u.front()) && t.size() > u.size() && EndsWithIgnoreCase(t, u))
    t = TrimNumberBlanks(t.substr(0, t.size() - u.size()));
  // With the unit "mm" and one decimal, "12.5 mm" arrives here as "12.5" and ends as 125.
  if (!IsWholeNumber(t, decimals, decimalOnly)) return def;
  // After the strict check, the 32-bit range is all that can still fail.
  bool outside = false;
  const int32_t value = TextToScaledInt(t, decimals, outside, def, decimalOnly);
  if (outside) return def;
  invalid = false;
  return value;
}

std::string ScaledIntToText(int32_t value, int decimals)
{
  return ScaledIntToText(value, decimals, ZelFormatSettings().DecimalSeparator);
}

std::string ScaledIntToText(int32_t value, int decimals, char separator)
{
  // Negating the lowest 32-bit value would overflow in 32 bits.
  const int64_t wide = value;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  if (decimals > 0) {
    // One digit more than the decimals, so that a digit stands before the separator.
    const auto needed = static_cast<std::size_t>(decimals) + 1;
    if (digits.size() < needed) digits.insert(0, needed - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, separator);
  }
  // The sign goes on last; earlier, the padding zeros would land in front of it.
  return wide < 0 ? "-" + digits : digits;
}
