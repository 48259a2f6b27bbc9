/*
 * Checks the conversions between seconds and texts with unit letters in both directions, and the
 * clock-style text made from a number of days. Reading returns a value even for bad text and
 * reports the trouble in a flag, so the cases check both. TimeToHMS also depends on the active
 * format settings, which outlive a test and must be put back after a change.
 */
#include "foundation/DurationText.h"
#include "foundation/ZelFormatSettings.h"
#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// Durations that are too long stop here instead of wrapping; the lower limit is -kMax, not the
// int32_t minimum.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct HmsCase {
  const char* text;
  int defaultUnits;
  int32_t seconds;
  bool bad;
  // The position gives the unit, not the letter: the first is 604800 s, the last four are 86400,
  // 3600, 60 and 1 s.
  const char* letters = "tRMDhms";
};

class TextHMStoIntTest : public ::testing::TestWithParam<HmsCase> {};

TEST_P(TextHMStoIntTest, ReadsDurations)
{
  const auto& c = GetParam();
  bool bad = !c.bad;
  EXPECT_EQ(TextHMStoInt(c.text, bad, c.letters, c.defaultUnits), c.seconds);
  EXPECT_EQ(bad, c.bad);
}

// A bare number takes the unit at position defaultUnits: 4 is days, 5 hours, 7 seconds. After a
// lettered part it is good only if that unit is the next smaller one: "1m 30" is fine, "1h 30"
// gives 3630 but is bad. A repeated unit is bad too, yet still added. Limiting is no error: 9999 *
// 604800 = 6,047,395,200 becomes kMax with the flag clear.
INSTANTIATE_TEST_SUITE_P(
    Durations, TextHMStoIntTest,
    ::testing::Values(HmsCase{"1D 2h", 7, 93600, false}, HmsCase{"90", 7, 90, false},
                      HmsCase{"1m 30", 7, 90, false}, HmsCase{"1h 30", 7, 3630, true},
                      HmsCase{"2x", 7, 2, true}, HmsCase{"1h 1h", 7, 7200, true},
                      HmsCase{"-1h 30m", 7, -5400, false}, HmsCase{"12 h", 7, 43200, false},
                      HmsCase{"", 7, 0, false}, HmsCase{"3R", 7, 3, true},
                      HmsCase{"9999w", 7, kMax, false, "wYMdhms"}, HmsCase{"9999t", 7, kMax, false},
                      HmsCase{"-9999T", 7, -kMax, false},              // letters also match upper-cased
                      HmsCase{"2", 5, 7200, false}, HmsCase{"1D 2", 5, 93600, false},
                      HmsCase{"3h 2", 5, 18000, true}, HmsCase{"1t 1", 1, 1209600, true},
                      HmsCase{"2", 4, 172800, false}, HmsCase{"1h 2", 4, 176400, true},
                      HmsCase{"1 s", 7, 1, false}, HmsCase{"1s 1", 7, 2, true},
                      HmsCase{"2000000000", 7, kMax, false}, HmsCase{"- 5m -", 7, -300, false},
                      HmsCase{"99999999999h", 7, 0, false})); // too large for 32 bits counts as 0

TEST(TextHMStoInt, UnsupportedDefaultUnitsCountAsSeconds)
{
  kxtest::DebugNoteCounter notes;
  bool bad = true;
  // Position 6 leaves a note and is read as seconds, 3600 + 5 = 3605, without making the text bad.
  EXPECT_EQ(TextHMStoInt("1h 5", bad, kDefaultTimeUnitNames, 6), 3605);
  EXPECT_FALSE(bad);
  EXPECT_EQ(notes.notes, std::vector<std::string>{"TextHMStoInt(): unsupported defaultUnits"});
}

TEST(IntToTextHMS, WritesNonZeroParts)
{
  // The int32_t minimum cannot be negated in 32 bits. Its 2147483648 s are 3550 * 604800 =
  // 2147040000, and the other 443648 s make 5D 3h 14m 8s. Zero must still write a part, "0s".
  const struct {
    int32_t seconds;
    const char* letters;
    const char* text;
  } cases[] = {
      {90061, "tRMDhms", "1D 1h 1m 1s"},
      {3600, "tRMDhms", "1h"},
      {-60, "tRMDhms", "-1m"},
      {0, "tRMDhms", "0s"},
      {604801, "tRMDhms", "1t 1s"},
      {std::numeric_limits<int32_t>::min(), "tRMDhms", "-3550t 5D 3h 14m 8s"},
      {3661, "wYMdhmx", "1h 1m 1x"},
      {3600, "ab", "1h"}, // a short letter text falls back to the default letters
  };
  for (const auto& c : cases) EXPECT_EQ(IntToTextHMS(c.seconds, c.letters), c.text) << c.seconds;
  bool bad = true;
  // Writing and reading must cancel out, which needs the leading minus to apply to every part, not
  // just the first.
  EXPECT_EQ(TextHMStoInt(IntToTextHMS(-1234567, kDefaultTimeUnitNames), bad, kDefaultTimeUnitNames, 7), -1234567);
  EXPECT_FALSE(bad);
}

struct TimeCase {
  int decimals;
  // True shows the whole duration, so 1.5 days are 36:00:00; false shows just the time of day.
  bool wholeValue;
  int minHourDigits;
  double value;
  const char* text;
};

class TimeToHMSTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeToHMSTest, FormatsTimes)
{
  const auto& c = GetParam();
  EXPECT_EQ(TimeToHMS(c.decimals, c.wholeValue, c.minHourDigits, c.value), c.text);
}

constexpr double kSecond = 1.0 / 86400;

// Rounding must carry into the larger fields: 59.9996 s at three decimals is 60.000 s, hence
// 0:01:00.000. At the limit of 2e9 s, 555555 hours take 1,999,998,000 s and the remaining 2000 s
// are 33:20.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeToHMSTest,
    ::testing::Values(TimeCase{0, false, 1, 0.5, "12:00:00"},
                      TimeCase{3, false, 1, (9 * 3600 + 5 * 60 + 3.25) * kSecond, "9:05:03.250"},
                      TimeCase{0, true, 1, 1.5, "36:00:00"},
                      TimeCase{0, false, 1, 46000.5, "12:00:00"}, // only the time of day
                      TimeCase{0, false, 2, 9.0 / 24, "09:00:00"},
                      TimeCase{0, true, 1, 200, "4800:00:00"},
                      TimeCase{0, true, 1, 5000, "120000:00:00"},
                      TimeCase{0, true, 3, 5.0 / 24, "05:00:00"},     // below 100 hours always two digits
                      TimeCase{0, true, 3, 150.0 / 24, "0150:00:00"}, // three digits only below 3
                      TimeCase{0, true, 5, 150.0 / 24, "000150:00:00"},
                      TimeCase{3, false, 1, 59.9996 * kSecond, "0:01:00.000"},   // the fraction carries
                      TimeCase{4, false, 1, 7.9999 * kSecond, "0:00:08.0000"},   // all nines carry too
                      TimeCase{4, false, 1, 8.0001 * kSecond, "0:00:08.0000"},   // and so does a lone 1
                      TimeCase{9, false, 1, 0.5, "12:00:00.0000000"},            // at most 7 decimals
                      TimeCase{0, true, 1, 1e12, "555555:33:20"}));              // limited to 2e9 s

TEST(TimeToHMS, UsesTheActiveTimeSeparator)
{
  TZelFormatSettings s = ZelFormatSettings();
  s.TimeSeparator = '.';
  // The call hands back the settings used before. EXPECT below lets the test reach the line that
  // restores them even after a mismatch.
  const TZelFormatSettings previous = SetZelFormatSettings(s);
  EXPECT_EQ(TimeToHMS(1, false, 1, 0.5), "12.00.00.0");
  SetZelFormatSettings(previous);
}

TEST(TimeToHMS, NegativeDurationIsAProgrammingFault)
{
  EXPECT_THROW(TimeToHMS(0, true, 1, -0.5), std::invalid_argument);
  // The time counts up from the day below: -0.25 is day -1 plus 0.75, so 18:00.
  EXPECT_EQ(TimeToHMS(0, false, 1, -0.25), "18:00:00"); // a time of day before 1899-12-30 is fine
}

} // namespace
