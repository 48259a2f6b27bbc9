/*
 * Loads the formats for two language ids and checks what lands in the two structures: the first id
 * brings its own formats, the second falls back to fixed defaults while the names already present
 * stay.
 */
#include "foundation/LocaleFormats.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleFormats, TwelveHourClockPutsTheDayHalfMarkAfterTheTime)
{
  TZelFormatSettings separators;
  TZelLocaleFormats f;
  LoadLocaleFormats(0x0409, separators, f);
  EXPECT_EQ(f.ShortTimeFormat, "h:mm AMPM");
  EXPECT_EQ(f.LongTimeFormat, "h:mm:ss AMPM");
  EXPECT_EQ(f.CurrencyString, "$");
  EXPECT_EQ(f.ShortDateFormat, "M/d/yyyy");
}

TEST(LocaleFormats, ALanguageWithoutLocaleDataKeepsItsNamesAndTakesTheDefaults)
{
  TZelFormatSettings separators;
  // These presets differ from the defaults, so a field that was left alone can be told from one
  // that was overwritten.
  separators.DecimalSeparator = ',';
  TZelLocaleFormats f;
  f.LongMonthNames[2] = "M\xE4rz";
  f.ShortDayNames[0] = "So";
  f.CurrencyString = "DM";
  f.ListSeparator = ';';
  LoadLocaleFormats(0x0407, separators, f);
  EXPECT_EQ(f.LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(f.ShortDayNames[0], "So");
  EXPECT_EQ(f.CurrencyString, "");
  EXPECT_EQ(separators.DecimalSeparator, '.');
  EXPECT_EQ(f.ListSeparator, ',');
  EXPECT_EQ(f.ShortDateFormat, "m/d/yy");
  EXPECT_EQ(f.LongDateFormat, "mmmm d, yyyy");
  EXPECT_EQ(f.TimeAMString, "am");
  EXPECT_EQ(f.TimePMString, "pm");
  EXPECT_EQ(f.ShortTimeFormat, "h:mm AMPM");
}

} // namespace
