/*
 * Converts between converter count words and the physical values that users read and type. Each
 * kind has a row with its unit, range and decimals, and a voltage curve in AinPhysicalToVolts.
 * Text becomes a count by applying that curve and scaling by 1638.4. The way back uses no inverse
 * formulas: RawToText searches the same curve for the value that converts nearest to the count, so
 * a changed curve needs no second change there.
 */
#include "analog/AnalogKinds.h"

#include "foundation/NumberText.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlEscape.h"

#include <algorithm>
#include <cmath>

// The row index is the kind number, so the order is fixed. Limits count steps of the last decimal:
// 1000 with two decimals is 10.00 V.
const TAinKindRow AinKindsBase[AinKindsBaseCount] = {
    {"V", 0, 1000, 2},              // 0 voltage 0-10 V
    {"mA", 0, 200, 1},              // 1 current 0-20 mA
    {"&#937;", 400, 5000, 0},       // 2 KTY 81 as resistance
    {"&#937;", 3000, 15000, 0},     // 3 Ni 5000 as resistance
    {"", 0, 10, -1},                // 4 insulated logic input
    {"&#176;C", -1000, 3000, 1},    // 5
    {"&#176;C", -1000, 3000, 1},    // 6
    {"&#176;C", -500, 1500, 1},     // 7 built-in temperature sensor
};
const TAinKindRow AinKind255 = {"V", 0, 330, 1};  // 0-30 V through the fixed divider

const TAinKindRow AinKindsExpansion[AinKindsExpansionCount] = {
    {"V", 0, 1000, 2},              // 0 voltage 0-10 V
    {"mA", 0, 2000, 2},             // 1 current 0-20 mA
    {"&#937;", 980, 4280, 0},       // 2 KTY 81-210 as resistance
    {"&#176;C", -1000, 3000, 1},    // 3 temperature in tenths of a degree
    {"", 0, 10, -1},                // 4 logic input
    {"&#937;", 1852, 30564, 2},     // 5 Pt100 as resistance
    {"&#937;", 1852, 22092, 1},     // 6 Pt1000 as resistance
};

const TAinKindRow AoutKinds[AoutKindsCount] = {
    {" V", 0, 500, 2},  // voltage 0-5 V
    {"", 0, 4095, -1},  // insulated logic output
};

namespace {

// Counts a 12-bit converter gives for one volt: 4096 / 2.5.
constexpr double CountsPerVolt = 1638.4;

// Bounds the secant search; the tables' conversions need at most seven steps.
constexpr int MaxSearchSteps = 100;

double StepOf(int decimals)
{
  double g = 1;
  for (int i = 0; i < decimals; ++i) g /= 10;
  return g;
}

double PowerOfTen(int decimals)
{
  double p = 1;
  for (int i = 0; i < decimals; ++i) p *= 10;
  return p;
}

} // namespace

// Kind 255 has its own row on the base board only and must be tested before the range check, which
// would send it to row 0.
const TAinKindRow& AinKindRow(int kind, bool expansion)
{
  if (expansion) return (kind >= 0 && kind < AinKindsExpansionCount) ? AinKindsExpansion[kind] : AinKindsExpansion[0];
  if (kind == 255) return AinKind255;
  return (kind >= 0 && kind < AinKindsBaseCount) ? AinKindsBase[kind] : AinKindsBase[0];
}

const TAinKindRow& AoutKindRow(int kind)
{
  return (kind >= 0 && kind < AoutKindsCount) ? AoutKinds[kind] : AoutKinds[0];
}

std::string KindUnitUtf8(const TAinKindRow& row) { return WideToUtf8(XmlTextToWide(row.Unit)); }

bool AinCountSigned(int kind, bool expansion) { return expansion || kind == 5 || kind == 6 || kind == 7; }

// Base kinds 2 and 3 divide by the resistance, so their voltage falls as the value rises; callers
// cannot assume a rising curve. Base kind 0 at 10 V gives 10 * 4700 / 22700, about 2.0705 V.
double AinPhysicalToVolts(int kind, bool expansion, double x)
{
  // Evaluated left to right as the constants were fitted.
  if (!expansion) {
    switch (kind) {
    case 0: return x * 4700 / 22700;
    case 1: return x * 100 / 1000;
    case 2: return 6750 / (x + 2899.4475138121547);
    case 3: return 11750 / (x + 4899.4475138121547);
    case 4: return x * 0.20408163265306123 <= 1.2 ? 0 : 1.7778796771826852;
    case 7: return x * 2.5 / 4096 * 10;
    case 255: return x * 3900 / 50900;
    default: return 0;
    }
  }
  switch (kind) {
  case 0: return x / 15 * 32768 / 4096 * 2.5;
  case 1: return x / 25 * 32768 / 4096 * 2.5;
  case 2: return (x - 1650) * 0.0005 * 32768 / 4096;
  case 3:
  case 7: return x * 2.5 / 4096 * 10;
  case 4: return x <= 5.88 ? 0 : 1.7779;
  case 5: return (x + 1500 - 1650) * 0.0005 * 32 * 32768 / 4096;
  case 6: return (x + 1500 - 1650) * 0.0003 * 4 * 32768 / 4096;
  case 255: return x * 3900 / 50900;
  default: return 0;
  }
}

// The base constants agree with the curve: 2.0705 V times 1638.4 rounds to 3392, and 20 mA gives 2
// V, or 3277. For the expansion board the curve itself yields 21845 and 26214.
uint16_t AinTableEndCount(int kind, bool expansion)
{
  if (kind == 0) return expansion ? TextToRaw("10.0", 0, 0, true) : 3392;
  if (kind == 1) return expansion ? TextToRaw("20.0", 0, 1, true) : 3277;
  return 0;
}

uint16_t TextToRaw(std::string_view text, uint16_t oldCount, int kind, bool expansion)
{
  // Two defaults tell "no number" from a typed -1.
  double v = TextToFloatDef(text, -1);
  if (v == -1) {
    v = TextToFloatDef(text, -2);
    if (v == -2) return oldCount;
  }
  const TAinKindRow& row = AinKindRow(kind, expansion);
  // Logic rows have no numeric limits, so their value reaches the threshold test unclamped.
  if (row.Decimals >= 0) {
    const double g = StepOf(row.Decimals);
    if (v < row.Min * g) v = row.Min * g;
    if (v > row.Max * g) v = row.Max * g;
  }
  const double c = AinPhysicalToVolts(kind, expansion, v) * CountsPerVolt;
  const bool isSigned = AinCountSigned(kind, expansion);
  const double lo = isSigned ? -32768 : 0;
  const double hi = isSigned ? 32767 : 4095;
  double r;
  if (c < lo) r = lo;
  else if (c > hi) r = hi;
  else r = std::min(hi, std::max(lo, std::nearbyint(c)));
  // Negative counts are stored as two's complement: -10 degrees of expansion kind 3 is count -100,
  // stored as 65436.
  return uint16_t(int32_t(r) & 0xFFFF);
}

// Leaves count untouched when it returns false. For 2.50 V of expansion kind 0, n is 250, the
// voltage about 3.333 and the count 5461.
bool TypedRaw(std::string_view text, int kind, bool expansion, uint16_t& count)
{
  const TAinKindRow& row = AinKindRow(kind, expansion);
  const int decimals = std::max(0, row.Decimals);
  bool invalid = false;
  const int32_t n = WholeScaledInt(text, decimals, KindUnitUtf8(row), invalid, 0, true);
  if (invalid || (row.Decimals >= 0 && (n < row.Min || n > row.Max))) return false;
  const double c = AinPhysicalToVolts(kind, expansion, n / PowerOfTen(decimals)) * CountsPerVolt;
  // The row's range is not enough: 33.0 V of kind 255 lies inside it but gives about 4143 counts,
  // past 4095.
  const bool isSigned = AinCountSigned(kind, expansion);
  // A value past what the converter counts would be stored as another one.
  if (!(c >= (isSigned ? -32768 : 0) - 0.5 && c <= (isSigned ? 32767 : 4095) + 0.5)) return false;
  // The half-count tolerance lets 4095.5 through, which rounds to 4096; the clamp brings it back
  // to 4095.
  const int32_t r = std::clamp(int32_t(std::nearbyint(c)), isSigned ? -32768 : 0, isSigned ? 32767 : 4095);
  count = uint16_t(r & 0xFFFF);
  return true;
}

// Interpolates between two points of the curve until they are less than one display step apart,
// then compares the neighbouring steps. Count 5461 of expansion kind 0 leads to about 2.49985,
// shown as 250 steps of 0.01.
std::string RawToText(uint16_t count, int kind, bool expansion, char decimalSeparator)
{
  const int32_t s = SignedCount(count);
  const TAinKindRow& row = AinKindRow(kind, expansion);
  if (row.Decimals < 0) return s >= 2048 ? "-30..-8, 8..30 V" : "-4..4 V";

  const double g = StepOf(row.Decimals);
  const auto R = [&](double x) { return AinPhysicalToVolts(kind, expansion, x) * 4096 / 2.5; };
  double x1 = row.Min * g, x2 = row.Max * g;
  double y1 = R(x1), y2 = R(x2);
  // A target outside the image of the range collapses the interval onto the nearer end.
  if (y1 < y2) {
    if (s < y1) x2 = x1;
    else if (s > y2) x1 = x2;
  } else {
    if (s < y2) x1 = x2;
    else if (s > y1) x2 = x1;
  }
  // x1 stays at or below x2 throughout. A collapsed interval has width 0, so the search is skipped
  // and rounding starts from that end.
  for (int step = 0; x2 - x1 >= g && step < MaxSearchSteps; ++step) {
    double xn;
    // Equal end values would divide by zero below; a flat stretch that misses the target ends the
    // search.
    if (y2 == y1) {
      if (s != y1) break;
      xn = x1;
    } else {
      xn = x1 + (x2 - x1) * (s - y1) / (y2 - y1);
    }
    const double w = x2 - x1;
    // On a curved or nearly flat stretch the estimate can land far outside; it may leave the
    // interval by at most its width.
    xn = std::min(x2 + w, std::max(x1 - w, xn));
    // The estimate and the end nearer to it form the next interval, so an estimate inside at least
    // halves the width. Each y must move with its x.
    if (2 * xn > x1 + x2) {
      if (xn < x2) {
        x1 = xn;
        y1 = R(xn);
      } else {
        x1 = x2;
        y1 = y2;
        x2 = xn;
        y2 = R(xn);
      }
    } else {
      if (xn > x1) {
        x2 = xn;
        y2 = R(xn);
      } else {
        x2 = x1;
        y2 = y1;
        x1 = xn;
        y1 = R(xn);
      }
    }
  }
  // The search stops within a step, not on one, so two steps either side are tried as well; on a
  // tie the rounded value stays.
  const double m = std::nearbyint(x1 / g);
  double best = m, bestError = std::fabs(R(m * g) - s);
  for (const double n : {m - 2, m - 1, m + 1, m + 2}) {
    const double error = std::fabs(R(n * g) - s);
    if (error < bestError) {
      best = n;
      bestError = error;
    }
  }
  return ScaledIntToText(int32_t(best), row.Decimals, decimalSeparator);
}

std::string UserValueToText(uint16_t value, uint8_t valueFormat, char decimalSeparator)
{
  return ScaledIntToText(SignedCount(value), valueFormat & 7, decimalSeparator);
}

bool TypedUserValue(std::string_view text, uint8_t valueFormat, uint16_t& value)
{
  bool invalid = false;
  const int32_t r = WholeScaledInt(text, valueFormat & 7, {}, invalid, 0, true);
  // The word 32768, which SignedCount reads as -32768, is refused, keeping the typed range
  // symmetric.
  if (invalid || r < -32767 || r > 32767) return false;
  value = uint16_t(r & 0xFFFF);
  return true;
}

double AoutRawToVolts(int32_t count, int kind)
{
  switch (kind) {
  case 0: return count / 4096.0 * 5;
  case 1: return count >= 2048 ? 5 : 0;
  default: return 0;
  }
}

std::string AoutRawToText(uint16_t count, int kind, char decimalSeparator)
{
  // A word above 32767 reads as negative and so shows as 0, while 4096 to 32767 show as 4095.
  const int32_t s = std::min(4095, std::max(0, SignedCount(count)));
  const double v = AoutRawToVolts(s, kind);
  const TAinKindRow& row = AoutKindRow(kind);
  std::string text;
  if (row.Decimals < 0) text = std::to_string(int32_t(std::nearbyint(v)));
  else text = ScaledIntToText(int32_t(std::nearbyint(v * PowerOfTen(row.Decimals))), row.Decimals, decimalSeparator);
  // The voltage row's unit starts with a space, so count 2048 of kind 0 gives 2.5 V, 250 steps,
  // and "2,50 V" with a comma.
  return text + KindUnitUtf8(row);
}
