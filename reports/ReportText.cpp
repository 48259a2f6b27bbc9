#include "reports/ReportText.h"

#include "foundation/DateText.h"

#include <algorithm>
#include <cmath>

std::string FillPlaceholders(const std::string& text, char kind, const std::vector<std::string>& args)
{
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || text[i + 1] != kind)
      throw TReportTextError("placeholder not allowed in \"" + text + "\"");
    if (next >= args.size()) throw TReportTextError("too many placeholders in \"" + text + "\"");
    out += args[next++];
    ++i;
  }
  return out;
}

namespace {

std::string Digits(int value, int width)
{
  std::string s = std::to_string(value);
  if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
  return s;
}

} // namespace

std::string FormatReportDate(const std::string& pattern, platform::TDateTime when)
{
  int year = 0, month = 0, day = 0;
  DecodeDate(when, year, month, day);
  // Whole seconds of the day, rounded to the nearest millisecond first as the date type counts.
  const double fraction = std::fabs(when - std::floor(when));
  const long long ms = std::llround(fraction * 86400000.0);
  const int seconds = int(std::min<long long>(ms / 1000, 86399));
  const int hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;

  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < pattern.size();) {
    const auto at = [&](const char* token) { return pattern.compare(i, std::char_traits<char>::length(token), token) == 0; };
    if (at("yyyy")) {
      out += Digits(year, 4);
      i += 4;
      afterHour = false;
    } else if (at("mm")) {
      out += Digits(afterHour ? minute : month, 2);
      i += 2;
      afterHour = false;
    } else if (at("dd")) {
      out += Digits(day, 2);
      i += 2;
      afterHour = false;
    } else if (at("hh")) {
      out += Digits(hour, 2);
      i += 2;
      afterHour = true;
    } else if (at("nn")) {
      out += Digits(minute, 2);
      i += 2;
      afterHour = false;
    } else if (at("ss")) {
      out += Digits(second, 2);
      i += 2;
      afterHour = false;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}
