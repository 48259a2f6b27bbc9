#include "foundation/LocaleFormats.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleFormats, TwelveHourClockPutsTheDayHalfMarkAfterTheTime)
{
  const TZelFormatSettings f = LocaleFormatSettings(0x0409, TZelFormatSettings{});
  EXPECT_EQ(f.ShortTimeFormat, "h:mm AMPM");
  EXPECT_EQ(f.LongTimeFormat, "h:mm:ss AMPM");
  EXPECT_EQ(f.CurrencyString, "$");
  EXPECT_EQ(f.ShortDateFormat, "M/d/yyyy");
}

TEST(LocaleFormats, ALanguageWithoutLocaleDataKeepsThePreviousNamesAndTakesTheDefaults)
{
  TZelFormatSettings previous;
  previous.LongMonthNames[2] = "März";
  previous.ShortDayNames[0] = "So";
  previous.CurrencyString = "DM";
  previous.DecimalSeparator = ',';
  const TZelFormatSettings f = LocaleFormatSettings(0x0407, previous);
  EXPECT_EQ(f.LongMonthNames[2], "März");
  EXPECT_EQ(f.ShortDayNames[0], "So");
  EXPECT_EQ(f.CurrencyString, "");
  EXPECT_EQ(f.DecimalSeparator, '.');
  EXPECT_EQ(f.ListSeparator, ',');
  EXPECT_EQ(f.ShortDateFormat, "m/d/yy");
  EXPECT_EQ(f.LongDateFormat, "mmmm d, yyyy");
  EXPECT_EQ(f.TimeAMString, "am");
  EXPECT_EQ(f.TimePMString, "pm");
  EXPECT_EQ(f.ShortTimeFormat, "h:mm AMPM");
}

} // namespace
