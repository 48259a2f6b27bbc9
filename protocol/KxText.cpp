/*
 * Pure text helpers: each function builds its result from its arguments alone, so they share no
 * state and need no call order.
 */
#include "protocol/KxText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kxtext {

// One pass from left to right: inserted argument text is not scanned again, so a "%1" inside an
// argument stays as it is.
std::string FormatArgs(const std::string& msg, const std::vector<FormatArg>& args)
{
  std::string out;
  out.reserve(msg.size() + 16);
  size_t i = 0;
  while (i < msg.size()) {
    const char c = msg[i];
    if (c != '%' || i + 1 >= msg.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    if (msg[i + 1] == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    size_t j = i + 1;
    const bool paren = msg[j] == '(';
    if (paren) ++j;
    // At most four digits are taken, which keeps atoi in range: "%12345" is number 1234 followed
    // by a plain "5".
    size_t k = j;
    while (k < msg.size() && k - j < 4 && msg[k] >= '0' && msg[k] <= '9') ++k;
    const bool closed = !paren || (k < msg.size() && msg[k] == ')');
    if (k == j || !closed) {
      out.push_back(c);
      ++i;
      continue;
    }
    const size_t n = size_t(std::atoi(msg.substr(j, k - j).c_str()));
    const size_t end = paren ? k + 1 : k;
    if (n >= 1 && n <= args.size()) {
      const FormatArg& a = args[n - 1];
      if (const auto* s = std::get_if<std::string>(&a)) out += *s;
      else out += std::to_string(std::get<long long>(a));
    } else {
      out += msg.substr(i, end - i);
    }
    i = end;
  }
  return out;
}

std::string ScaledIntToText(long long value, int decimals)
{
  if (decimals <= 0) return std::to_string(value);
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also gives the lowest long long its magnitude without signed
  // overflow.
  const unsigned long long mag = negative ? 0ull - (unsigned long long)value : (unsigned long long)value;
  unsigned long long div = 1;
  for (int i = 0; i < decimals; ++i) div *= 10;
  std::string frac = std::to_string(mag % div);
  // Zeros lost by to_string come back here: -5 with 2 decimals leaves "5", padded to "05", giving
  // "-0.05".
  frac.insert(0, size_t(decimals) - frac.size(), '0');
  return (negative ? "-" : "") + std::to_string(mag / div) + "." + frac;
}

std::string DurationToHMS(double days, int minHourDigits)
{
  // The negated comparison catches NaN as well as negative durations.
  if (!(days >= 0) || days > 1e6) days = 0;
  // The small addend keeps a product just below a whole second from losing that second.
  const long long secs = (long long)std::floor(days * 86400.0 + 1e-7);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%0*lld:%02lld:%02lld", minHourDigits, secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

std::vector<std::string> SplitTokens(const std::string& text)
{
  std::vector<std::string> tokens;
  size_t i = 0;
  const auto isSep = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
  while (i < text.size()) {
    std::string tok;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      const size_t end = close == std::string::npos ? text.size() : close;
      tok = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else if (text[i] == '(') {
      const size_t close = text.find(')', i + 1);
      const size_t end = close == std::string::npos ? text.size() : close;
      tok = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      const size_t start = i;
      while (i < text.size() && !isSep(text[i])) ++i;
      tok = text.substr(start, i - start);
    }
    tokens.push_back(tok);
    // Only one separator is consumed per token, so "a, b" gives "a", "" and "b", while a trailing
    // separator adds no token.
    if (i < text.size() && isSep(text[i])) ++i;
  }
  return tokens;
}

std::string HexNumber(unsigned long value, int digits)
{
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(size_t(digits), '0');
  // Filled from the lowest digit up; higher digits that do not fit are dropped, so 0x1234 in 2
  // digits is "34".
  for (int i = digits - 1; i >= 0; --i) {
    out[size_t(i)] = kDigits[value & 15];
    value >>= 4;
  }
  return out;
}

} // namespace kxtext
