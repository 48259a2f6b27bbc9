/*
 * Turns language texts and date patterns into finished report strings by scanning once from left
 * to right. Inserted text is not scanned again, so a "%" inside an argument is copied as it is.
 */
#include "reports/ReportText.h"

#include "foundation/DateText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

// Arguments left over at the end are ignored; only a shortage throws. A lone "%" at the end of the
// text throws too.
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
  // Pads only: 7 at width 2 gives "07", while a longer number keeps all its digits.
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
  // The last half millisecond of a day rounds up to 86400000 ms, which is 86400 s; the cap keeps
  // that at 23:59:59 instead of 24:00:00.
  const int seconds = int(std::min<long long>(ms / 1000, 86399));
  const int hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;

  struct Field {
    std::string_view token;
    int width;
    int value;
  };
  const Field fields[] = {{"yyyy", 4, year}, {"mm", 2, month},  {"dd", 2, day},
                          {"hh", 2, hour},   {"nn", 2, minute}, {"ss", 2, second}};
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < pattern.size();) {
    const auto field = std::find_if(std::begin(fields), std::end(fields),
                                    [&](const Field& f) { return pattern.compare(i, f.token.size(), f.token) == 0; });
    if (field == std::end(fields)) {
      out += pattern[i++];
      continue;
    }
    // "mm" right after "hh" (other characters between) is the minutes.
    out += Digits(field->token == "mm" && afterHour ? minute : field->value, field->width);
    // Copied characters leave the flag alone, so "hh:mm" gives minutes; any other token clears it,
    // and in "hh:nn mm" the "mm" is the month.
    afterHour = field->token == "hh";
    i += field->token.size();
  }
  return out;
}
