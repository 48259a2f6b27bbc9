/*
 * Holds a gauge's bounds, position and displayed range, and turns them into a fraction, a
 * percentage and a label. The bound setters push each other and the position so that min <=
 * progress <= max stays true, and the getters count on that order. A label is built from Fraction
 * through GetShownValue to FormatText, while GetPercentDone works from the real bounds and ignores
 * the displayed range.
 */
#include "widgets/ZelGaugeValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool VZelGaugeValues::SetMinValue(int32_t value)
{
  if (value == min_) return false;
  // A minimum above the maximum moves the maximum first: from 0..100, SetMinValue(150) ends at
  // 150..150 with progress 150. The nested call cannot call back, because min_ still holds the
  // old, lower number.
  if (max_ < value) SetMaxValue(value);
  min_ = value;
  if (progress_ < value) progress_ = value;
  if (AutoShowVals) showMin_ = value;
  return true;
}

bool VZelGaugeValues::SetMaxValue(int32_t value)
{
  if (value == max_) return false;
  if (value < min_) SetMinValue(value);
  max_ = value;
  if (progress_ > value) progress_ = value;
  if (AutoShowVals) showMax_ = value;
  return true;
}

bool VZelGaugeValues::SetProgress(int32_t value)
{
  value = std::clamp(value, min_, std::max(min_, max_));
  if (value == progress_) return false;
  progress_ = value;
  return true;
}

bool VZelGaugeValues::SetShowMinValue(int32_t value)
{
  if (value == showMin_) return false;
  showMin_ = value;
  return true;
}

bool VZelGaugeValues::SetShowMaxValue(int32_t value)
{
  if (value == showMax_) return false;
  showMax_ = value;
  return true;
}

bool VZelGaugeValues::SetDigitsAfterPoint(int value)
{
  value = std::clamp(value, 0, 9);
  if (value == digits_) return false;
  digits_ = value;
  return true;
}

bool VZelGaugeValues::SetUnits(const std::string& units)
{
  if (units == units_) return false;
  units_ = units;
  return true;
}

double VZelGaugeValues::Fraction() const
{
  if (max_ == min_) return 0.5;
  // Widening to double before subtracting keeps a span such as -2000000000..2000000000 from
  // overflowing int32_t.
  return (double(progress_) - min_) / (double(max_) - min_);
}

double VZelGaugeValues::GetPercentDone() const
{
  if (max_ == min_) return 0;
  const double p = (double(progress_) - min_) * 100.0 / (double(max_) - min_);
  return digits_ == 0 ? std::floor(p + 0.5) : p;
}

double VZelGaugeValues::GetShownValue() const
{
  const double range = double(showMax_) - showMin_;
  const double v = max_ == min_ ? showMin_ + range / 2 : showMin_ + range * Fraction();
  // Adding 0.5 and flooring rounds halves upward, also below zero: -2.5 becomes -2.
  return digits_ == 0 ? std::floor(v + 0.5) : v;
}

std::string VZelGaugeValues::FormatText(char decimalSeparator) const
{
  char buf[64];
  const double v = GetShownValue();
  if (digits_ == 0) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", digits_, v);
    for (char* p = buf; *p; ++p)
      if (*p == '.') *p = decimalSeparator;
  }
  std::string text = buf;
  if (units_ != " ") text += units_;
  return text;
}
