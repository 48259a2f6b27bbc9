/*
 * Converts typed text to packed forms and back: packed decimal, phone addresses with two digits
 * per byte, and 16-bit time codes. The phone and time encoders report bad input through their
 * error argument, and the inverted phone forms wrap the plain ones. EncodeLogTime tests its own
 * result with LogTimeShownTenths, which the decoders also use, so a time it accepts is displayed
 * as the same time.
 */
#include "model/ValueCodings.h"

#include "foundation/NumberText.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/ZelFormatSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint8_t ByteToBcd(uint8_t value) { return uint8_t((value / 10) * 16 + value % 10); }

uint8_t BcdToByte(uint8_t bcd) { return uint8_t((bcd >> 4) * 10 + (bcd & 15)); }

int64_t WholeDecimalDef(std::string_view text, int64_t def)
{
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return def;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return def;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the next multiplication by 10 stays far from the 64-bit limit.
    if (value > int64_t(1) << 40) return def;
  }
  return negative ? -value : value;
}

int PhoneTypeOfText(std::string_view afterComma)
{
  // Three digits at most keep the sum small: "007" gives 7, while "256" fails the range test
  // below.
  if (afterComma.empty() || afterComma.size() > 3) return -1;
  int type = 0;
  for (char c : afterComma) {
    if (c < '0' || c > '9') return -1;
    type = type * 10 + (c - '0');
  }
  return type <= 255 ? type : -1;
}

namespace {

constexpr uint8_t kNoPhoneDigit = 0xFF;

std::string Invert(std::string bytes)
{
  for (char& c : bytes) c = char(~uint8_t(c));
  return bytes;
}

} // namespace

std::string EncodePhonePdu(std::string_view typed, bool& error)
{
  error = false;
  // Only the number is cleaned; the type after its comma is taken as it stands.
  const size_t comma = typed.find(',');
  const std::string text = NormalisePhoneText(typed.substr(0, comma));
  if (text.empty()) {
    // A type without a number, such as ",145", is an error; a text with neither is just empty.
    error = comma != std::string_view::npos;
    return {};
  }
  if (PhoneDigitValue(text[0], kNoPhoneDigit) == kNoPhoneDigit) {
    error = true;
    return {};
  }
  // The device calls it or sends it SMS: the rule of every number to call holds.
  std::string refused;
  // Applied only at the end, so a refused number still has its digits coded.
  const bool callable = CallNumberFault(text, refused) == PhoneFault::None;
  size_t i = 0;
  const uint8_t ownType = text[0] == '+' ? 0x91 : 0x81;
  if (text[0] == '+') ++i;
  uint8_t type = ownType;
  std::string digits;
  int count = 0;
  for (; i < text.size(); ++i) {
    const uint8_t code = PhoneDigitValue(text[i], kNoPhoneDigit);
    if (code == kNoPhoneDigit) {
      error = true;
      break;
    }
    if (count == kMaxPhoneDigits) {
      error = true;
      break;
    }
    // An even position opens a byte with 0xF as filler in the high nibble, and the next digit
    // replaces the filler. Codes 1, 2, 3 become 0x21, 0xF3.
    if (count % 2 == 0) digits += char(0xF0 | code);
    else digits.back() = char((uint8_t(digits.back()) & 0x0F) | code << 4);
    ++count;
  }
  if (comma != std::string_view::npos && !error) {
    const int given = PhoneTypeOfText(typed.substr(comma + 1));
    if (given < 0) error = true;
    else type = uint8_t(given);
  }
  if (!callable) error = true;
  return std::string{char(count), char(type)} + digits;
}

std::string DecodePhonePdu(std::string_view bytes)
{
  if (bytes.size() < 2) return {};
  const uint8_t type = uint8_t(bytes[1]);
  std::string text = type == 0x91 ? "+" : "";
  // The stored count is capped by the nibbles present: a count of 5 with two digit bytes reads 4.
  const int n = std::min<int>(uint8_t(bytes[0]), 2 * int(bytes.size() - 2));
  for (int i = 0; i < n; ++i) {
    const uint8_t b = uint8_t(bytes[2 + i / 2]);
    const int code = i % 2 == 0 ? b & 15 : b >> 4;
    // Code 12 is a plus only as the very first character; after a plus given by type 0x91, or
    // further on, it is a "p".
    if (code == 12) text += (text.empty() && i == 0) ? '+' : 'p';
    else text += PhoneDigitChar(code);
  }
  // Other types are kept after a comma, where EncodePhonePdu reads them back.
  if (type != 0x91 && type != 0x81) text += "," + std::to_string(type);
  return text;
}

std::string EncodeInvertedPhonePdu(std::string_view text, bool& error)
{
  return Invert(EncodePhonePdu(text, error));
}

std::string DecodeInvertedPhonePdu(std::string_view bytes) { return DecodePhonePdu(Invert(std::string(bytes))); }

int64_t LogTimeTextsToTenths(std::string_view hours, std::string_view minutes, std::string_view seconds)
{
  // The default -1 lets one test below refuse both unreadable and negative parts.
  const int64_t h = WholeDecimalDef(hours, -1), m = WholeDecimalDef(minutes, -1);
  bool bad = false;
  const int32_t tenths = WholeScaledInt(seconds, 1, {}, bad, 0, false);
  if (bad || h < 0 || m < 0 || tenths < 0) return -1;
  return h * 36000 + m * 600 + tenths;
}

uint16_t EncodeLogTime(std::string_view hours, std::string_view minutes, std::string_view seconds, bool& error)
{
  const int64_t tenths = LogTimeTextsToTenths(hours, minutes, seconds);
  error = tenths < 0 || tenths > 8640000;
  if (error) return 0;
  int64_t t = tenths;
  unsigned e = 0;
  uint16_t r = 0;
  // Each step divides by 4 and pushes the two bits lost into the top of r, so r ends as the
  // fraction dropped. Stopping at 2046 leaves room for the rounding below. 2050 gives t = 512 and
  // r = 0x8000, which rounds up to 513 with exponent 1.
  while (t > 2046) {
    r = uint16_t((r >> 2) + ((t & 3) << 14));
    t >>= 2;
    ++e;
  }
  if (r >= 0x8000) ++t;
  const uint16_t code = uint16_t(t * 16 + e);
  // The field shows the time the code stands for: a time it would show otherwise is not taken.
  error = LogTimeShownTenths(code) != tenths;
  return error ? 0 : code;
}

// Finds the range lo..hi of tenths that round to this mantissa, then takes a multiple of the
// coarsest step that has one inside it. Mantissa 513 with exponent 1 covers 2050 to 2053; no
// multiple of 100 fits, but 2050 is a multiple of 10. So EncodeLogTime accepts 2050 and refuses
// 2051, which has the same code.
int64_t LogTimeShownTenths(uint16_t code)
{
  const int e = code & 15;
  const int64_t m = code >> 4;
  const int64_t b = int64_t(1) << (2 * e);
  const int64_t d = b / 2;
  const int64_t c = m * b;
  const int64_t lo = c - d;
  const int64_t hi = c - d + b - 1;
  for (int64_t s : {36000, 6000, 600, 100, 10, 1}) {
    if ((lo + s - 1) / s <= hi / s) return ((c + s / 2) / s) * s;
  }
  return c;
}

LogTimeTexts DecodeLogTime(uint16_t code)
{
  const int64_t c = LogTimeShownTenths(code);
  LogTimeTexts t;
  const int64_t h = c / 36000;
  t.hours = std::to_string(h);
  char buf[48];
  // Minutes are padded only after hours, and seconds only after minutes or hours: 37234 tenths
  // show as 1, 02 and 03.4.
  std::snprintf(buf, sizeof buf, h != 0 ? "%02lld" : "%lld", (long long)((c % 36000) / 600));
  t.minutes = buf;
  std::snprintf(buf, sizeof buf, c / 600 != 0 ? "%02lld.%lld" : "%lld.%lld", (long long)((c % 600) / 10),
                (long long)(c % 10));
  t.seconds = buf;
  return t;
}

LogTimeTexts DecodeLogTimeShown(uint16_t code)
{
  LogTimeTexts t = DecodeLogTime(code);
  std::replace(t.seconds.begin(), t.seconds.end(), '.', ZelFormatSettings().DecimalSeparator);
  return t;
}

std::string ApplyKeyToText(char key, std::string_view text)
{
  // Key 8 is backspace; an empty text stays empty.
  if (key == 8) return std::string(text.substr(0, text.empty() ? 0 : text.size() - 1));
  const bool takes = key == '+' || key == '_' || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') ||
                     (key >= 'a' && key <= 'z');
  return takes ? std::string(text) + key : std::string(text);
}
