/*
 * Checks the dark-colour test on black, white and the pure channels, and the stepwise blend of two
 * colours, whose cases all run through one parameterized test.
 */
#include "foundation/ZelColors.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorsTest, Darkness)
{
  EXPECT_FALSE(IsDarkColor(0x00FF00)); // 594 * 255 = 151,470
  EXPECT_TRUE(IsDarkColor(0x0000FF));
  EXPECT_TRUE(IsDarkColor(0x000000));
  EXPECT_FALSE(IsDarkColor(0xFFFFFF));
  EXPECT_TRUE(IsDarkColor(0xFF0000)); // blue weighs least
}

struct BlendCase {
  TColor from, to;
  int steps, step;
  TColor expected;
};

class BlendColorsTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendColorsTest, Blends)
{
  const BlendCase& c = GetParam();
  EXPECT_EQ(BlendColors(c.from, c.to, c.steps, c.step), c.expected);
}

// The change is truncated, not the blended result: 255 * 30 / 100 = 76.5 goes up by 76 = 0x4C, and
// going down leaves 255 - 76 = 179 = 0xB3. Zero steps give the first colour, and clNone at either
// end gives clNone.
INSTANTIATE_TEST_SUITE_P(Colors, BlendColorsTest,
                         ::testing::Values(BlendCase{0x000000, 0xFFFFFF, 100, 30, 0x4C4C4C},
                                           BlendCase{0xFFFFFF, 0x000000, 100, 30, 0xB3B3B3}, // truncated toward zero
                                           BlendCase{0x102030, 0x405060, 0, 5, 0x102030},
                                           BlendCase{0x102030, 0x405060, 3, 3, 0x405060},
                                           BlendCase{clNone, 0x405060, 3, 1, clNone},
                                           BlendCase{0x102030, clNone, 3, 1, clNone}));

} // namespace
