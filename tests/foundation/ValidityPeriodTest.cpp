/*
 * Pins the mapping between seconds and one-byte validity period codes, by boundary values one way
 * and by a round trip over all 256 codes.
 */
#include "foundation/ValidityPeriod.h"

#include <gtest/gtest.h>

namespace {

TEST(ValidityPeriod, CodeIsTheSmallestPeriodThatLastsLongEnough)
{
  // At 300 seconds a step, 43200 gives 43200 / 300 - 1 = 143.
  struct Case {
    int64_t seconds;
    int code;
  } cases[] = {
      {0, 0},         {299, 0},         {300, 0},           {301, 1},           {43200, 143},
      {43201, 144},   {86400, 167},     {86401, 168},       {3 * 86400, 169},   {30 * 86400, 196},
      {30 * 86400 + 1, 197}, {5 * 604800, 197}, {441LL * 86400, 255}, {442LL * 86400, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, ValidityPeriodCode(c.seconds)) << c.seconds;
}

TEST(ValidityPeriod, EveryCodeRoundTrips)
{
  for (int c = 0; c < 256; ++c) EXPECT_EQ(c, ValidityPeriodCode(ValidityPeriodSeconds(uint8_t(c)))) << c;
}

} // namespace
