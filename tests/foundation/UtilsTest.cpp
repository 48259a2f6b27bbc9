/*
 * Checks small helpers by fixed examples: trimming the tail of a system error text, finding the
 * text for an error code, setting and clearing bits in a byte, choosing one of two values, and
 * swapping the shared format settings.
 */
#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

struct TrimCase {
  const char* text;
  const char* trimmed;
};

class TrimSystemErrorTextTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimSystemErrorTextTest, CutsTheTail) { EXPECT_EQ(TrimSystemErrorText(GetParam().text), GetParam().trimmed); }

INSTANTIATE_TEST_SUITE_P(Errors, TrimSystemErrorTextTest,
                         ::testing::Values(TrimCase{"Access is denied.\r\n", "Access is denied."},
                                           TrimCase{"Wait..\r\n", "Wait.."}, TrimCase{"No period \r\n", "No period"},
                                           TrimCase{"x . .", "x."}, TrimCase{"", ""}, TrimCase{"...", "..."}));

TEST(SystemErrorTextTest, KnownCodesAndFallbacks)
{
  EXPECT_EQ(SystemErrorText(5), strerror(EACCES));
  EXPECT_EQ(SystemErrorText(2), strerror(ENOENT));
  EXPECT_EQ(SystemErrorText(632), "Parameter dwSize of the passed structure is not filled.");
  // A code without a text falls back to "Error " and the code as eight hexadecimal digits, so
  // 0x1234AB gets two leading zeros.
  EXPECT_EQ(SystemErrorText(0x1234ABu), "Error 001234AB");
}

TEST(FlagsTest, IncludeAndChange)
{
  uint8_t flags = 0x01;
  IncludeFlags(flags, 0x84);
  EXPECT_EQ(flags, 0x85);
  // Passing false clears the bits of the mask: 0x85 without 0x05 leaves 0x80.
  ChangeFlags(flags, 0x05, false);
  EXPECT_EQ(flags, 0x80);
  ChangeFlags(flags, 0x03, true);
  EXPECT_EQ(flags, 0x83);
  EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
  EXPECT_EQ(IfThenInt(false, 1, 2), 2);
  EXPECT_EQ(IfThenChar(false, 'x', 'y'), 'y');
}

TEST(FormatSettingsTest, ReplaceGivesBackThePrevious)
{
  TZelFormatSettings s;
  s.TimeSeparator = '.';
  const TZelFormatSettings previous = SetZelFormatSettings(s);
  EXPECT_EQ(ZelFormatSettings().TimeSeparator, '.');
  // The settings outlive this test, so the previous ones must go back in.
  SetZelFormatSettings(previous);
  EXPECT_EQ(ZelFormatSettings().TimeSeparator, ':');
}

} // namespace
