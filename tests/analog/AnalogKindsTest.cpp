#include "analog/AnalogKinds.h"

#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

struct ToRawCase {
  const char* text;
  int kind;
  bool expansion;
  int expected;  // signed count
};

class TextToRawTest : public ::testing::TestWithParam<ToRawCase> {};

TEST_P(TextToRawTest, GivesTheCount)
{
  const ToRawCase& c = GetParam();
  EXPECT_EQ(TextToRaw(c.text, 12345, c.kind, c.expansion), uint16_t(c.expected & 0xFFFF))
      << c.text << " kind " << c.kind << (c.expansion ? " expansion" : " base");
}

INSTANTIATE_TEST_SUITE_P(
    Boards, TextToRawTest,
    ::testing::Values(
        ToRawCase{"10.00", 0, false, 3392}, ToRawCase{"20.0", 1, false, 3277}, ToRawCase{"400", 2, false, 3352},
        ToRawCase{"5000", 2, false, 1400}, ToRawCase{"3000", 3, false, 2437}, ToRawCase{"15000", 3, false, 967},
        ToRawCase{"150.0", 7, false, 1500}, ToRawCase{"-50.0", 7, false, -500}, ToRawCase{"33.0", 255, false, 4095},
        ToRawCase{"12", 0, false, 3392},  // clamped to 10.00 V first
        ToRawCase{"10.00", 0, true, 21845}, ToRawCase{"20.00", 1, true, 26214}, ToRawCase{"980", 2, true, -4391},
        ToRawCase{"4280", 2, true, 17236}, ToRawCase{"18.52", 5, true, -27573}, ToRawCase{"305.64", 5, true, 32640},
        ToRawCase{"185.2", 6, true, 554}, ToRawCase{"2209.2", 6, true, 32388},
        // The logic input on both boards.
        ToRawCase{"10", 4, false, 2913}, ToRawCase{"5", 4, false, 0}, ToRawCase{"5,88", 4, false, 0},
        ToRawCase{"5,89", 4, false, 2913}, ToRawCase{"10", 4, true, 2913}, ToRawCase{"5", 4, true, 0},
        ToRawCase{"5,88", 4, true, 0}, ToRawCase{"5,89", 4, true, 2913},
        // Flat conversions give 0 whatever is typed.
        ToRawCase{"200", 5, false, 0}, ToRawCase{"200", 6, false, 0}));

TEST(TextToRaw, NoNumberKeepsTheOldCount)
{
  EXPECT_EQ(TextToRaw("abc", 1234, 0, false), 1234);
  EXPECT_EQ(TextToRaw("", 77, 7, false), 77);
  // -1 is a number: on kind 7 it is -1.0 degrees.
  EXPECT_EQ(TextToRaw("-1", 77, 7, false), uint16_t(-10 & 0xFFFF));
}

struct ToTextCase {
  int count;  // signed
  int kind;
  bool expansion;
  const char* expected;
};

class RawToTextTest : public ::testing::TestWithParam<ToTextCase> {};

TEST_P(RawToTextTest, GivesTheText)
{
  const ToTextCase& c = GetParam();
  EXPECT_EQ(RawToText(uint16_t(c.count & 0xFFFF), c.kind, c.expansion, ','), c.expected)
      << c.count << " kind " << c.kind;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, RawToTextTest,
    ::testing::Values(ToTextCase{-502, 7, false, "-50,2"}, ToTextCase{4095, 0, false, "10,02"},
                      ToTextCase{0, 2, false, "5002"}, ToTextCase{4095, 2, false, "398"},
                      ToTextCase{3392, 0, false, "10,00"}, ToTextCase{3277, 1, false, "20,0"},
                      ToTextCase{1500, 7, false, "150,0"}, ToTextCase{3352, 2, false, "400"},
                      ToTextCase{-27573, 5, true, "18,52"}, ToTextCase{554, 6, true, "185,2"},
                      ToTextCase{2048, 4, false, "-30..-8, 8..30 V"}, ToTextCase{2047, 4, false, "-4..4 V"},
                      ToTextCase{-5, 4, true, "-4..4 V"},
                      // Flat conversions: every count but 0 shows the row minimum.
                      ToTextCase{100, 5, false, "-100,0"}));

TEST(RawToText, SeparatorIsTheCallers)
{
  EXPECT_EQ(RawToText(3392, 0, false, '.'), "10.00");
}

// Every count 0..4095 of each base kind converts to the text whose conversion lies nearest to it, and
// that text converts back within one count wherever a display step is finer than a count. Counts
// beyond the image of the range show the nearer end moved by up to two steps.
TEST(RawToText, BaseKindsRoundTripToTheNearestText)
{
  for (int kind : {0, 1, 2, 3, 7, 255}) {
    const TAinKindRow& row = AinKindRow(kind, false);
    const auto toCount = [&](long n) {
      return SignedCount(TextToRaw(ScaledIntToText(int32_t(n), row.Decimals, '.'), 0, kind, false));
    };
    for (int count = 0; count <= 4095; ++count) {
      const std::string text = RawToText(uint16_t(count), kind, false, '.');
      const long n = std::lround(std::stod(text) * std::pow(10.0, row.Decimals));
      const int back = toCount(n);
      const double g = std::pow(10.0, -row.Decimals);
      const auto R = [&](long m) { return AinPhysicalToVolts(kind, false, double(m) * g) * 1638.4; };
      if (count < std::min(R(row.Min), R(row.Max)) || count > std::max(R(row.Min), R(row.Max))) {
        // Beyond the image of the range the text lies at most two steps past its nearer end.
        ASSERT_TRUE(std::abs(n - row.Min) <= 2 || std::abs(n - row.Max) <= 2) << "kind " << kind << " count " << count;
        continue;
      }
      // No neighbouring text converts nearer to the count.
      ASSERT_LE(std::fabs(R(n) - count), std::fabs(R(n - 1) - count) + 1e-6) << "kind " << kind << " count " << count;
      ASSERT_LE(std::fabs(R(n) - count), std::fabs(R(n + 1) - count) + 1e-6) << "kind " << kind << " count " << count;
      const int step = std::max(std::abs(toCount(n + 1) - back), std::abs(back - toCount(n - 1)));
      if (step <= 1) {
        ASSERT_LE(std::abs(back - count), 1) << "kind " << kind << " count " << count << " text " << text;
      }
    }
  }
}

TEST(UserValues, FixedPointTexts)
{
  EXPECT_EQ(UserValueToText(65535, 2, ','), "-0,01");
  EXPECT_EQ(UserValueToText(64986, 1, ','), "-55,0");
  EXPECT_EQ(UserValueToText(1500, 8 | 1, '.'), "150.0");  // bits above the decimals are ignored
}

// A typed value is taken as given or not at all: never pulled to a limit, never cut to the format.
TEST(TypedValues, TakenAsGivenOrRefused)
{
  struct Case {
    const char* text;
    uint8_t format;
    int expected;  // signed count, or kRefused
  };
  constexpr int kRefused = 99999;
  for (const Case& c : {Case{"-0,01", 2, -1}, Case{"150.0", 8 | 1, 1500}, Case{"3276.7", 1, 32767},
                        Case{"12.34", 2, 1234}, Case{"12.345", 2, kRefused}, Case{"99999", 1, kRefused},
                        Case{"-99999", 0, kRefused}, Case{"1a5", 0, kRefused}, Case{"xyz", 3, kRefused},
                        Case{"", 0, kRefused}}) {
    uint16_t value = 4321;
    const bool taken = TypedUserValue(c.text, c.format, value);
    EXPECT_EQ(taken ? SignedCount(value) : kRefused, c.expected) << c.text;
    if (!taken) {
      EXPECT_EQ(value, 4321) << c.text;
    }
  }
  struct RawCase {
    const char* text;
    int kind;
    bool expansion;
    int expected;
  };
  for (const RawCase& c : {RawCase{"10.00", 0, false, 3392}, RawCase{"5", 0, false, TextToRaw("5", 0, 0, false)},
                           RawCase{"20,0 mA", 1, false, 3277}, RawCase{"-50.0", 7, false, -500},
                           RawCase{"12", 0, false, kRefused},     // past the kind's 10 V
                           RawCase{"33.0", 255, false, kRefused}, // in the kind's range, past the converter's
                           RawCase{"1a5", 0, false, kRefused}, RawCase{"5.005", 0, false, kRefused},
                           RawCase{"", 7, false, kRefused}}) {
    uint16_t count = 77;
    const bool taken = TypedRaw(c.text, c.kind, c.expansion, count);
    EXPECT_EQ(taken ? SignedCount(count) : kRefused, c.expected) << c.text;
    if (!taken) {
      EXPECT_EQ(count, 77) << c.text;
    }
  }
}

TEST(AnalogOutputs, CountsAsVolts)
{
  EXPECT_EQ(AoutRawToText(2048, 0, ','), "2,50 V");
  EXPECT_EQ(AoutRawToText(4095, 0, '.'), "5.00 V");
  EXPECT_EQ(AoutRawToText(65535, 0, '.'), "0.00 V");  // negative counts clamp to 0
  EXPECT_EQ(AoutRawToText(2048, 1, ','), "5");
  EXPECT_EQ(AoutRawToText(2047, 1, ','), "0");
  EXPECT_DOUBLE_EQ(AoutRawToVolts(1000, 7), 0);
}

TEST(KindRows, RowSelection)
{
  EXPECT_EQ(&AinKindRow(200, false), &AinKindsBase[0]);
  EXPECT_EQ(&AinKindRow(255, false), &AinKind255);
  EXPECT_EQ(&AinKindRow(7, true), &AinKindsExpansion[0]);
  EXPECT_EQ(&AinKindRow(255, true), &AinKindsExpansion[0]);
  EXPECT_EQ(KindUnitUtf8(AinKindsBase[2]), "\xCE\xA9");
  EXPECT_EQ(KindUnitUtf8(AinKindsBase[7]), "\xC2\xB0" "C");
}

} // namespace
