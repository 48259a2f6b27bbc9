/*
 * Pins down 32-bit tick arithmetic, where counters run past 0xFFFFFFFF and start again at zero.
 * Two tables drive TimeoutElapsed and DecWrap through values on both sides of the wrap and of the
 * top bit. A last test runs the built-in self test with its default subtraction and then with a
 * deliberately broken one, to show that it can fail.
 */
#include "foundation/ZelUtils.h"

#include <gtest/gtest.h>

namespace {

struct TimeoutCase {
  uint32_t start, timeout, now;
  bool elapsed;
};

class TimeoutElapsedTest : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(TimeoutElapsedTest, MatchesTable)
{
  const TimeoutCase& c = GetParam();
  EXPECT_EQ(TimeoutElapsed(c.start, c.timeout, c.now), c.elapsed);
}

// In the first row the ticks passed are 0x100 - 0xFFFFFF00 = 0x200 modulo 2^32, one more than
// 0x1FF. The fourth row rules out a plain modular comparison: 50 - 100 gives 0xFFFFFFCE, which is
// not above 0xFFFFFFFF, yet the timeout must count as elapsed.
INSTANTIATE_TEST_SUITE_P(Ticks, TimeoutElapsedTest,
                         ::testing::Values(TimeoutCase{0xFFFFFF00u, 0x1FF, 0x100, true},   // across the wrap
                                           TimeoutCase{0xFFFFFF00u, 0x200, 0x100, false},
                                           TimeoutCase{100, 0, 50, true},                  // below start, no wrap
                                           TimeoutCase{100, 0xFFFFFFFFu, 50, true},
                                           TimeoutCase{0x90000000u, 5, 0x80000000u, true},
                                           TimeoutCase{5, 10, 15, false},                   // strictly greater
                                           TimeoutCase{5, 9, 15, true}));

struct DecWrapCase {
  uint32_t x, delta, expected;
};

class DecWrapTest : public ::testing::TestWithParam<DecWrapCase> {};

TEST_P(DecWrapTest, SubtractsModulo2To32)
{
  uint32_t x = GetParam().x;
  // The result is written back into x, so a local copy is needed; the parameter itself is const.
  DecWrap(x, GetParam().delta);
  EXPECT_EQ(x, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, DecWrapTest,
    ::testing::Values(DecWrapCase{0x70000000u, 0x20000000u, 0x50000000u}, DecWrapCase{0x70000000u, 0x60000000u, 0x10000000u},
                      DecWrapCase{0x70000000u, 0x6FFFFFFFu, 0x00000001u}, DecWrapCase{0x70000000u, 0x70000000u, 0x00000000u},
                      DecWrapCase{0x70000000u, 0x70000001u, 0xFFFFFFFFu}, DecWrapCase{0x70000000u, 0x90000000u, 0xE0000000u},
                      DecWrapCase{0x70000000u, 0xF0000000u, 0x80000000u}, DecWrapCase{0xF0000000u, 0x20000000u, 0xD0000000u},
                      DecWrapCase{0xF0000000u, 0x60000000u, 0x90000000u}, DecWrapCase{0xF0000000u, 0x6FFFFFFFu, 0x80000001u},
                      DecWrapCase{0xF0000000u, 0x70000000u, 0x80000000u}, DecWrapCase{0xF0000000u, 0x70000001u, 0x7FFFFFFFu},
                      DecWrapCase{0xF0000000u, 0x90000000u, 0x60000000u}, DecWrapCase{0xF0000000u, 0xEFFFFFFFu, 0x00000001u},
                      DecWrapCase{0xF0000000u, 0xF0000000u, 0x00000000u}, DecWrapCase{0xF0000000u, 0xF0000001u, 0xFFFFFFFFu}));

TEST(TickSelfTest, PassesWithDecWrapAndCountsEachMismatch)
{
  // The return value is the number of mismatches, so 0 means that every case passed.
  EXPECT_EQ(RunTickSelfTest(), 0);
  // A subtraction that drops the top bit fails exactly the cases whose result has it set.
  EXPECT_EQ(RunTickSelfTest([](uint32_t& x, uint32_t d) { x = (x - d) & 0x7FFFFFFF; }), 8);
}

} // namespace
