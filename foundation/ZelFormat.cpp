/*
 * Expands numbered placeholders in a message with typed arguments. FormatArgs scans the message
 * once, reads an optional fill, width and argument number after a percent sign, and pads what
 * VarRecToText returns. Doubles go through FloatToTextGeneral, which takes the decimal separator
 * from the shared format settings.
 */
#include "foundation/ZelFormat.h"

#include "foundation/AsciiText.h"
#include "foundation/ZelFormatSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads a run of digits at Msg[i], saturating so that long runs stay out of range.
int64_t ReadDigits(std::string_view Msg, size_t& i, int64_t value)
{
  while (i < Msg.size() && IsAsciiDigit(Msg[i])) {
    // Growth stops above 100000000 but the digits are still consumed; the largest result,
    // 1000000009, fits an int when used as a width.
    value = value > 100000000 ? value : value * 10 + (Msg[i] - '0');
    ++i;
  }
  return value;
}

} // namespace

std::string FloatToTextGeneral(double Value)
{
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  if (Value == 0) return "0";
  char buffer[40];
  // Fifteen significant digits; rounding happens here, so the exponent read below already includes
  // a carry such as 9.99... becoming 10.
  std::snprintf(buffer, sizeof buffer, "%.14e", Value); // [-]d.dddddddddddddde[+-]x
  const std::string s = buffer;
  const bool negative = s[0] == '-';
  const size_t e = s.find('e');
  std::string digits = s.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
  digits.erase(1, 1); // the point
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(s.c_str() + e + 1);
  const char separator = ZelFormatSettings().DecimalSeparator;

  std::string text = negative ? "-" : "";
  // Plain notation covers exponents -5 to 14: 0.00001 stays as it is, 0.000001 becomes 1E-6 and
  // 1e15 becomes 1E15.
  if (exponent >= 15 || exponent < -5) {
    text += digits[0];
    if (digits.size() > 1) text += separator + digits.substr(1);
    text += 'E' + std::to_string(exponent);
  } else if (exponent < 0) {
    text += '0';
    text += separator;
    // The exponent counts the point's shift, so 0.05 with exponent -2 needs one zero after the
    // separator.
    text += std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    // Zeros dropped above are put back before the point: 1200 has the digits 12 and four whole
    // places.
    if (digits.size() <= whole) {
      text += digits + std::string(whole - digits.size(), '0');
    } else {
      text += digits.substr(0, whole);
      text += separator;
      text += digits.substr(whole);
    }
  }
  return text;
}

std::string VarRecToText(const TVarRec& Arg, int Width)
{
  struct Visitor {
    int width;
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(char v) const { return std::string(1, v); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(double v) const
    {
      std::string text = FloatToTextGeneral(v);
      // Only doubles use the width here; they arrive in FormatArgs already filled with blanks on
      // the left.
      if (width > 0 && text.size() < static_cast<size_t>(width))
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
      return text;
    }
    std::string operator()(const void* v) const
    {
      char buffer[24];
      std::snprintf(buffer, sizeof buffer, ":%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)));
      return buffer;
    }
  };
  return std::visit(Visitor{Width}, Arg.value());
}

std::string FormatArgs(std::string_view Msg, const std::vector<TVarRec>& Args)
{
  std::string out;
  size_t i = 0;
  const size_t n = Msg.size();
  while (i < n) {
    // A percent sign at the very end is ordinary text.
    if (Msg[i] != '%' || i + 1 == n) {
      out += Msg[i++];
      continue;
    }
    if (Msg[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    size_t j = i + 1;
    const bool parenthesised = Msg[j] == '(';
    if (parenthesised) ++j;
    char fill = ' ';
    int fillCount = 0;
    bool valid = true;
    int64_t number = 0;
    if (j < n && (Msg[j] == ' ' || Msg[j] == '-' || Msg[j] == '0')) {
      fill = Msg[j];
      // The length of the run picks the alignment, one for right, two for left, three for centred:
      // for the argument 42, %05:1 gives 00042 and %005:1 gives 42000.
      while (j < n && Msg[j] == fill) {
        ++fillCount;
        ++j;
      }
      // The character after a fill run opens the number even when it is no digit; such a
      // placeholder cannot name an argument.
      if (j < n) {
        if (!IsAsciiDigit(Msg[j])) {
          valid = false;
          ++j;
        }
        number = ReadDigits(Msg, j, 0);
      }
    } else if (j < n && Msg[j] >= '1' && Msg[j] <= '9') {
      number = ReadDigits(Msg, j, 0);
    }
    int64_t width = -1, argNo = number;
    // The number read so far is a width only if a colon and a digit follow; in "%1: x" it is the
    // argument and the colon stays text.
    if (j + 1 < n && Msg[j] == ':' && IsAsciiDigit(Msg[j + 1])) {
      width = number;
      ++j;
      argNo = ReadDigits(Msg, j, 0);
    }
    if (parenthesised) {
      if (j < n && Msg[j] == ')') ++j;
      else valid = false;
    }
    // Moves on before the checks, so a rejected placeholder leaves no output: %9 with one argument
    // vanishes.
    i = j;
    if (!valid || argNo < 1 || argNo > static_cast<int64_t>(Args.size())) continue;
    const std::string text = VarRecToText(Args[static_cast<size_t>(argNo - 1)], static_cast<int>(std::max<int64_t>(width, 0)));
    if (width < 0) {
      out += text;
      continue;
    }
    const size_t pad = static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
    switch (fillCount) {
    case 0:
    case 1:
      out += std::string(pad, fill) + text;
      break;
    case 2:
      out += text + std::string(pad, fill);
      break;
    case 3:
      // An odd blank goes to the right: a pad of 5 is split into 2 and 3.
      out += std::string(pad / 2, fill) + text + std::string(pad - pad / 2, ' ');
      break;
    default:
      break;
    }
  }
  return out;
}
