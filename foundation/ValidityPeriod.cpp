/*
 * Converts seconds to a one-byte code and back with mirrored range formulas, tested in ascending
 * order.
 */
#include "foundation/ValidityPeriod.h"

namespace {
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
} // namespace

uint8_t ValidityPeriodCode(int64_t s)
{
  if (s < 300) return 0;
  if (s > 38102400) return 255;
  if (const int64_t c = CeilDiv(s, 300) - 1; c <= 143) return uint8_t(c);
  if (const int64_t c = CeilDiv(s - 43200, 1800) + 143; c <= 167) return uint8_t(c);
  if (const int64_t c = CeilDiv(s, 86400) + 166; c <= 196) return uint8_t(c);
  // Past 30 days, 2592001 s gives 5 + 192 = 197, five weeks; the 38102400 cap keeps this within
  // 255.
  return uint8_t(CeilDiv(s, 604800) + 192);
}

int32_t ValidityPeriodSeconds(uint8_t code)
{
  if (code <= 143) return (code + 1) * 300;
  if (code <= 167) return 43200 + (code - 143) * 1800;
  if (code <= 196) return (code - 166) * 86400;
  return (code - 192) * 604800;
}
