/*
 * Runs FormatArgs and the number and pointer conversions beside it over inputs with a known text.
 * The two tables turn each row into a test of its own, so one failing row does not hide the next.
 * The decimal separator test changes settings shared by the whole process, so it has to put them
 * back before it ends.
 */
#include "foundation/ZelFormat.h"
#include "foundation/ZelFormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FormatCase {
  const char* msg;
  std::vector<TVarRec> args;
  std::string expected;
};

class FormatArgsTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatArgsTest, FillsPlaceholders)
{
  EXPECT_EQ(FormatArgs(GetParam().msg, GetParam().args), GetParam().expected);
}

// A width only pads: "%05:1" turns 42 into "00042", while "%2:1" leaves "abc" whole. In "%--6:2"
// the first dash aligns left and the second is the fill, which gives "ab----". A number without an
// argument, such as "%3" with two of them, leaves no text.
INSTANTIATE_TEST_SUITE_P(
    Format, FormatArgsTest,
    ::testing::Values(FormatCase{"Load %", {}, "Load %"}, FormatCase{"T%%1", {"x"}, "T%1"},
                      FormatCase{"%%1", {"x"}, "%1"}, FormatCase{"%3", {1, 2}, ""}, FormatCase{"%(1", {"a"}, ""},
                      FormatCase{"%1 and %(2)!", {"a", 7}, "a and 7!"}, FormatCase{"%05:1", {42}, "00042"},
                      FormatCase{"%--6:2", {0, "ab"}, "ab----"}, FormatCase{"% 4:1", {7}, "   7"},
                      FormatCase{"%---6:1", {"ab"}, "--ab  "}, FormatCase{"%----6:1", {"ab"}, ""},
                      FormatCase{"%8:1", {1.5}, "     1.5"}, FormatCase{"%1: x", {"a"}, "a: x"},
                      FormatCase{"%1:", {"a"}, "a:"}, FormatCase{"%x", {"a"}, "x"}, FormatCase{"%0", {"a"}, ""},
                      FormatCase{"[% x]", {"a"}, "[]"}, FormatCase{"%(", {"a"}, ""}, FormatCase{"%2:1", {"abc"}, "abc"},
                      FormatCase{"%0", {}, ""}, FormatCase{"%1%2%3%4", {true, 'c', int64_t{-5}, false}, "Truec-5False"},
                      FormatCase{"%99999999999999999999", {"a"}, ""}, FormatCase{"%(1)%(2", {"a", "b"}, "a"}));

struct FloatCase {
  double value;
  const char* text;
};

class FloatTextTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatTextTest, GeneralForm) { EXPECT_EQ(FloatToTextGeneral(GetParam().value), GetParam().text); }

// Exponent form starts between 1e14 and 1e15 for large values and between 1e-5 and 1e-6 for small
// ones; a third keeps fifteen digits.
INSTANTIATE_TEST_SUITE_P(Format, FloatTextTest,
                         ::testing::Values(FloatCase{0, "0"}, FloatCase{1.5, "1.5"}, FloatCase{-2.25, "-2.25"},
                                           FloatCase{1e15, "1E15"}, FloatCase{1e14, "100000000000000"},
                                           FloatCase{1e-5, "0.00001"}, FloatCase{1e-6, "1E-6"},
                                           FloatCase{0.1, "0.1"}, FloatCase{1.0 / 3, "0.333333333333333"},
                                           FloatCase{123456.789, "123456.789"}, FloatCase{1.5e20, "1.5E20"},
                                           FloatCase{-2.5e-7, "-2.5E-7"}, FloatCase{NAN, "NAN"},
                                           FloatCase{-INFINITY, "-INF"}));

TEST(FormatArgsTest, UsesTheCurrentDecimalSeparator)
{
  TZelFormatSettings comma;
  comma.DecimalSeparator = ',';
  const TZelFormatSettings previous = SetZelFormatSettings(comma);
  EXPECT_EQ(FormatArgs("%6:1", {1.5}), "   1,5");
  // The setter returns the settings it replaces, so this call restores the old ones and also
  // proves that the comma was in force.
  EXPECT_EQ(SetZelFormatSettings(previous).DecimalSeparator, ',');
  EXPECT_EQ(FormatArgs("%1", {1.5}), "1.5");
}

TEST(FormatArgsTest, PointersAsHexadecimal)
{
  EXPECT_EQ(VarRecToText(TVarRec(reinterpret_cast<const void*>(0x1234AB)), 0), ":001234AB");
}

} // namespace
