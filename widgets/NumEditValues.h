#pragma once
#include <optional>
#include <string>

// The value rules of the numeric editor, apart from its widgets.

// Equal bounds mean no range: the value is taken as it is.
double NumEditClamp(double value, double minValue, double maxValue);
// Digits after the point: -1 (general format) to 6.
int NumEditClampPrecision(int precision);
// Length of the popup track bar in pixels.
int NumEditClampTrackBarWidth(int width);

// Precision -1: general format with 4 significant digits; else fixed point. A unit follows after a blank.
std::string NumEditFormat(double value, int precision, const std::string& valueUnit, char decimalSeparator);
// Reads a shown text back, tolerant of the unit, blanks and other separators; nullopt when it does not
// convert. An empty text or "-" reads as 0.
std::optional<double> NumEditParse(const std::string& text, const std::string& valueUnit, char decimalSeparator);
// True when the text without its unit ends in a digit (typing goes on with a unit kept in place).
bool NumEditEndsInDigit(const std::string& text, const std::string& valueUnit);

// The up-down step; it stops at the bound instead of passing it.
double NumEditStepUp(double value, double increment, double minValue, double maxValue);
double NumEditStepDown(double value, double increment, double minValue, double maxValue);

// A value rounded to a multiple of step (step 0 or less: unchanged).
double NumEditRoundTo(double value, double step);

// The gauge strip under the text.
struct NumEditGaugeRange {
  double min;
  double max;
  double span; // max - min, or 100 when that is not positive
};
NumEditGaugeRange NumEditGaugeBounds(double minValue, double maxValue, double gaugeMin, double gaugeMax);

struct NumEditGaugeBar {
  bool drawn = false;  // the bar has a length
  int from = 0;        // pixel positions inside the frame
  int to = 0;
  int colorStep = 0;   // 0..256 from the begin to the end colour
  bool hasCentre = false;
  int centre = 0;      // position of the centre line
};
NumEditGaugeBar NumEditGaugeLayout(double value, const NumEditGaugeRange& range, double aroundCenter, int width);
// One colour channel of the bar.
int NumEditGaugeChannel(int begin, int end, int colorStep);
// The value picked with the mouse at x on a gauge of this width.
double NumEditGaugeValueAt(int x, int width, const NumEditGaugeRange& range, double incrementGauge);

// The popup track bar (positions 0..1000; a vertical bar counts from the other end).
int NumEditTrackPosition(double value, double minValue, double maxValue, bool vertical);
// The value at a thumb position 0..length of the channel.
double NumEditTrackValue(int position, int length, double minValue, double maxValue, double incrementGauge);
