/*
 * Turns numbers into shown text and back, and maps them to and from pixel positions on a gauge
 * strip and a track bar. It holds no state: each function works from its arguments alone.
 * Formatting appends the unit after a blank, and parsing cuts it off again before reading the
 * digits. For the gauge, NumEditGaugeBounds settles the range first, and the layout and mouse
 * functions then take that range and divide by its span or scale by its width.
 */
#include "widgets/NumEditValues.h"

#include "foundation/AsciiText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::string Trim(const std::string& s)
{
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The number part of a shown text: the unit and what follows it removed.
std::string WithoutUnit(const std::string& text, const std::string& unit)
{
  if (unit.empty()) return text;
  const size_t at = text.find(unit);
  // The unit is cut only when at least two characters precede it, normally a digit and the blank:
  // "5 m" gives "5". "5m" passes through whole, and NumEditParse then reads its "m" as a trailing
  // separator, which still yields 5.
  if (at != std::string::npos && at >= 2) return Trim(text.substr(0, at));
  const size_t space = text.find(' ');
  if (space != std::string::npos && space >= 1) return text.substr(0, space);
  return text;
}

std::string WithSeparator(std::string text, char separator)
{
  for (char& c : text)
    if (c == '.') c = separator;
  return text;
}

} // namespace

double NumEditClamp(double value, double minValue, double maxValue)
{
  if (minValue == maxValue) return value;
  // std::clamp needs its low bound first, so bounds given in reverse order are sorted here.
  return std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

int NumEditClampPrecision(int precision) { return std::clamp(precision, -1, 6); }

int NumEditClampTrackBarWidth(int width) { return std::clamp(width, 50, 300); }

std::string NumEditFormat(double value, int precision, const std::string& valueUnit, char decimalSeparator)
{
  char buffer[64];
  std::string text;
  if (precision < 0) {
    // The exponent is taken from the rounded text, not from the value: 9999.6 prints as 1.000e+04,
    // so it counts as exponent 4 and shows as "1E4".
    std::snprintf(buffer, sizeof buffer, "%.3e", value); // d.ddde[+-]x: four significant digits
    const std::string s = buffer;
    const size_t e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    if (exponent < -5 || exponent >= 4) {
      std::string mantissa = s.substr(0, e);
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
      text = mantissa + "E" + std::to_string(exponent);
    } else {
      // 3 - exponent decimals keep four significant digits: 12.5 has exponent 1 and prints as
      // "12.50", then loses its trailing zero.
      std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, 3 - exponent), value);
      text = buffer;
      // Without a point the zeros belong to the number, so "1200" must stay whole.
      if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
      }
    }
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
    text = buffer;
  }
  // A value that rounds to zero shows no sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  text = WithSeparator(text, decimalSeparator);
  if (!valueUnit.empty()) text += " " + valueUnit;
  return text;
}

std::optional<double> NumEditParse(const std::string& text, const std::string& valueUnit, char decimalSeparator)
{
  const std::string shown = WithoutUnit(text, valueUnit);
  if (shown.empty() || shown == "-") return 0.0;
  std::string s;
  for (char c : shown) {
    if (c == ' ' || c == '\t') continue;
    // Any other character counts as the separator, so "1,5" reads as 1.5 where the separator is a
    // point. A second separator makes the conversion below stop early and the text is refused.
    s += (c == '-' || IsAsciiDigit(c) || c == decimalSeparator) ? c : decimalSeparator;
  }
  if (s.empty()) return std::nullopt;
  if (s.front() == decimalSeparator) s.insert(0, 1, '0');
  if (s.back() == decimalSeparator) s += '0';
  for (char& c : s)
    if (c == decimalSeparator) c = '.';
  double value = 0;
  // from_chars ignores the locale, hence the point put in above, and it stops at the first
  // character that does not fit, hence the test that it reached the end.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool NumEditEndsInDigit(const std::string& text, const std::string& valueUnit)
{
  const std::string shown = WithoutUnit(text, valueUnit);
  return !shown.empty() && IsAsciiDigit(shown.back());
}

double NumEditStepUp(double value, double increment, double minValue, double maxValue)
{
  if (minValue == maxValue) return value + increment; // no range, no bound to stop at
  // Less than one step from the bound, the step lands on it: 95 plus 10 with a maximum of 100
  // gives 100. A value already above the maximum also comes back to it.
  return value < maxValue - increment ? value + increment : maxValue;
}

double NumEditStepDown(double value, double increment, double minValue, double maxValue)
{
  if (minValue == maxValue) return value - increment;
  return value > minValue + increment ? value - increment : minValue;
}

double NumEditRoundTo(double value, double step)
{
  if (!(step > 0)) return value;
  // Halves round away from zero: with step 5, 7 becomes 5 and 7.5 becomes 10.
  return std::round(value / step) * step;
}

NumEditGaugeRange NumEditGaugeBounds(double minValue, double maxValue, double gaugeMin, double gaugeMax)
{
  NumEditGaugeRange r{gaugeMin, gaugeMax, 0};
  // Gauge bounds that are both 0 mean the gauge has none of its own and follows the value's range.
  if (gaugeMin == 0 && gaugeMax == 0) r = {minValue, maxValue, 0};
  r.span = r.max - r.min;
  if (!(r.span > 0)) r.span = 100;
  return r;
}

NumEditGaugeBar NumEditGaugeLayout(double value, const NumEditGaugeRange& range, double aroundCenter, int width)
{
  NumEditGaugeBar bar;
  const int w = width - 1;
  // The added 1 leaves one pixel of bar at the minimum. With width 101 and range 0 to 100, value 0
  // gives 1, 50 gives 51, and 100 is held at 100.
  const int v = std::min(w, int(std::lround((value - range.min) * w / range.span + 1)));
  // Only a centre strictly inside the range splits the bar, which also keeps both divisors of the
  // colour step below above zero.
  if (!(aroundCenter > range.min && aroundCenter < range.max)) {
    bar.from = 0;
    bar.to = v;
    bar.drawn = v > 0;
    bar.colorStep = int(std::lround((value - range.min) * 256 / range.span));
  } else {
    const double c = aroundCenter;
    const int u = std::min(w, int(std::lround(w * (c - range.min) / range.span + 1)));
    bar.hasCentre = true;
    bar.centre = u;
    bar.from = std::min(u, v);
    bar.to = std::max(u, v);
    bar.drawn = value != c;
    // Each side of the centre has its own colour scale: in 0 to 100 with centre 20, both 60 and 10
    // give 128.
    bar.colorStep = value >= c ? int(std::lround((value - c) * 256 / (range.max - c)))
                               : int(std::lround((c - value) * 256 / (c - range.min)));
  }
  bar.colorStep = std::clamp(bar.colorStep, 0, 256);
  return bar;
}

int NumEditGaugeChannel(int begin, int end, int colorStep) { return begin + colorStep * (end - begin) / 256; }

double NumEditGaugeValueAt(int x, int width, const NumEditGaugeRange& range, double incrementGauge)
{
  // A width of 2 or less would make the divisor below zero or negative.
  if (x + 1 <= 1 || width <= 2) return range.min;
  double value = range.min + (range.max - range.min) * (x + 1) / (width - 2);
  value = NumEditRoundTo(value, incrementGauge);
  // Rounding can pass the top: in 0 to 10 with increment 4, 10 rounds to 12 and is brought back to
  // 10.
  return std::min(value, range.max);
}

int NumEditTrackPosition(double value, double minValue, double maxValue, bool vertical)
{
  double span = maxValue - minValue;
  if (!(span > 0)) span = 100;
  const int position = std::clamp(int(std::lround((value - minValue) * 1000 / span)), 0, 1000);
  return vertical ? 1000 - position : position;
}

double NumEditTrackValue(int position, int length, double minValue, double maxValue, double incrementGauge)
{
  if (length <= 0) return minValue;
  position = std::clamp(position, 0, length);
  return NumEditRoundTo(minValue + (maxValue - minValue) * position / length, incrementGauge);
}
