#pragma once
#include <cstdint>
#include <string>

// The numbers of a gauge: bounds, position and the displayed range, with the coupling rules of
// their setters. Each setter gives true when anything changed (the control then repaints).
class VZelGaugeValues {
public:
  int32_t MinValue() const { return min_; }
  int32_t MaxValue() const { return max_; }
  int32_t Progress() const { return progress_; }
  int32_t ShowMaxValue() const { return showMax_; }
  int DigitsAfterPoint() const { return digits_; }
  const std::string& Units() const { return units_; }

  // When on, setting a bound also sets the displayed bound to the same number.
  bool AutoShowVals = true;

  bool SetMinValue(int32_t value);
  bool SetMaxValue(int32_t value);
  // Clamped to MinValue..MaxValue.
  bool SetProgress(int32_t value);
  bool SetShowMinValue(int32_t value);
  bool SetShowMaxValue(int32_t value);
  // Clamped to 0..9.
  bool SetDigitsAfterPoint(int value);
  bool SetUnits(const std::string& units);

  // (Progress - Min) / (Max - Min); one half for an empty range, so nothing divides by zero.
  double Fraction() const;
  // Percent done; 0 for an empty range; rounded half up when no digits after the point are shown.
  double GetPercentDone() const;
  // The position mapped onto the displayed range; the middle of it for an empty range.
  double GetShownValue() const;
  // The shown value with DigitsAfterPoint decimals (the given separator) and the unit; a unit of
  // exactly one blank means none.
  std::string FormatText(char decimalSeparator) const;

private:
  int32_t min_ = 0;
  int32_t max_ = 100;
  int32_t progress_ = 0;
  int32_t showMin_ = 0;
  int32_t showMax_ = 100;
  int digits_ = 0;
  std::string units_ = "%";
};
