/*
 * Checks the conversions between text and fixed-point integers, floating-point numbers and
 * booleans. Fixed point means the value times ten to the power of the decimals, so 1.25 with two
 * decimals is 125. The decimal separator is shared state, so tests that depend on it change it
 * through a scope object that restores it at the end of its block.
 */
#include "foundation/NumberText.h"
#include "foundation/ZelFormatSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Installs a decimal separator for one test and puts the previous settings back.
class DecimalSeparatorScope {
public:
  explicit DecimalSeparatorScope(char separator)
  {
    TZelFormatSettings s = ZelFormatSettings();
    s.DecimalSeparator = separator;
    previous_ = SetZelFormatSettings(s);
  }
  ~DecimalSeparatorScope() { SetZelFormatSettings(previous_); }

private:
  TZelFormatSettings previous_;
};

// No valid case yields this value, so getting it back means that the fallback was returned.
constexpr int32_t kDef = -777;
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

struct ScaledCase {
  const char* text;
  int decimals;
  bool decimalOnly;
  int32_t value;
  bool invalid;
};

class TextToScaledIntTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(TextToScaledIntTest, ReadsFixedPoint)
{
  const auto& c = GetParam();
  // Starting from the opposite of the expected flag proves that the call writes it in either case.
  bool invalid = !c.invalid;
  EXPECT_EQ(TextToScaledInt(c.text, c.decimals, invalid, kDef, c.decimalOnly), c.value);
  EXPECT_EQ(invalid, c.invalid);
}

// Ties go to the even digit: 1,255 is 125.5 and gives 126, 1.245 is 124.5 and gives 124. Trailing
// junk can keep the value read so far and still set the flag, as 1.2x gives 120, while text with
// no number gives the fallback. With no decimals, 2.59x is a valid 2: rounding goes by the 5
// alone, and neither the 9 nor the x matters.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TextToScaledIntTest,
    ::testing::Values(ScaledCase{"1.25", 2, false, 125, false}, ScaledCase{"1,255", 2, false, 126, false},
                      ScaledCase{"1.245", 2, false, 124, false}, ScaledCase{" -3", 2, false, -300, false},
                      ScaledCase{"0x10", 2, false, 1600, false}, ScaledCase{"1.2x", 2, false, 120, true},
                      ScaledCase{"abc", 2, false, kDef, true}, ScaledCase{"99999999999", 1, false, kDef, true},
                      ScaledCase{"214748364.7", 1, false, kInt32Max, false}, ScaledCase{"", 1, false, kDef, true},
                      ScaledCase{"-", 1, false, kDef, true}, ScaledCase{"0", 1, false, 0, false},
                      ScaledCase{"$5", 1, true, kDef, true}, ScaledCase{"$5", 1, false, 50, false},
                      ScaledCase{"0x10", 2, true, 0, true},          // "x" ends a decimal number
                      ScaledCase{"2.5", 0, false, 2, false},         // halves to even
                      ScaledCase{"3.5", 0, false, 4, false}, ScaledCase{"2.59x", 0, false, 2, false},
                      ScaledCase{"- -5", 0, false, 5, false},        // every "-" flips the sign
                      ScaledCase{"12 ", 0, false, 12, true},
                      ScaledCase{"214748364.8", 1, false, kInt32Max, true}, // fraction overflow
                      ScaledCase{"-214748364.8", 1, false, -kInt32Max, true},
                      ScaledCase{"214748364.79", 1, false, kInt32Max, false}, // rounding stops at the top
                      ScaledCase{"$FFFFFFFF", 0, false, kDef, true}, ScaledCase{"$1G", 2, false, 1, true},
                      ScaledCase{"21474837", 2, false, kDef, true})); // scaling overflow

TEST(ScaledIntToText, UsesTheActiveSeparator)
{
  {
    DecimalSeparatorScope dot('.');
    EXPECT_EQ(ScaledIntToText(125, 1), "12.5");
    EXPECT_EQ(ScaledIntToText(5, 2), "0.05");
    EXPECT_EQ(ScaledIntToText(-123, 1), "-12.3");
    EXPECT_EQ(ScaledIntToText(0, 3), "0.000");
    // The whole part of -5 / 100 is 0 and carries no sign, so the minus has to be written
    // separately.
    EXPECT_EQ(ScaledIntToText(-5, 2), "-0.05");
    EXPECT_EQ(ScaledIntToText(42, 0), "42");
    EXPECT_EQ(ScaledIntToText(42, -1), "42");
    // The negative of this value does not fit in 32 bits.
    EXPECT_EQ(ScaledIntToText(std::numeric_limits<int32_t>::min(), 0), "-2147483648");
  }
  // The inner block has ended by now, so the dot scope has restored the settings before the comma
  // is installed.
  DecimalSeparatorScope comma(',');
  EXPECT_EQ(ScaledIntToText(125, 1), "12,5");
}

TEST(TextToFloatDef, EitherSeparatorWithoutGlobalState)
{
  const struct {
    char separator;
    const char* text;
    double value;
  } cases[] = {
      {'.', "1.5", 1.5},    {'.', "1,5", 1.5},      {'.', " 2.5e3 ", 2500}, {'.', "+3", 3},
      {'.', "-0.25", -0.25}, {'.', "abc", -1},      {'.', "1.2.3", -1},     {'.', "inf", -1},
      {'.', "nan", -1},     {'.', "", -1},          {'.', "1,234.5", -1},   {',', "1,5", 1.5},
      {',', "1.5", 1.5},    {',', "7", 7},          {'.', "1e999", -1},     {'.', ".5", 0.5},
  };
  for (const auto& c : cases) {
    DecimalSeparatorScope scope(c.separator);
    EXPECT_DOUBLE_EQ(TextToFloatDef(c.text, -1), c.value) << c.text << " with " << c.separator;
    EXPECT_EQ(ZelFormatSettings().DecimalSeparator, c.separator);
  }
}

TEST(Booleans, DigitsAndWords)
{
  EXPECT_EQ(BoolToDigit(true), "1");
  EXPECT_EQ(BoolToDigit(false), "0");
  // Unknown text such as 01 appears with both defaults, to show that the default comes back and
  // not a fixed value.
  const struct {
    const char* text;
    bool def, value;
  } cases[] = {{"0", true, false}, {"1", false, true},  {"TRUE", false, true}, {"fAlSe", true, false},
               {"01", false, false}, {"01", true, true}, {"", true, true},     {"yes", false, false}};
  for (const auto& c : cases) EXPECT_EQ(TextToBoolDef(c.text, c.def), c.value) << c.text;
}

} // namespace
