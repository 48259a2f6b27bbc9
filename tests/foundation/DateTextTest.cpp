/*
 * Checks the calendar functions and the reading of dates from text. Dates are day numbers counted
 * from 30 December 1899, with the time of day as the fraction. Date and At build the expected
 * values through TryEncodeDate, so a fault there shows up in the other tests too. The fixture
 * holds a fake clock, which fixes the results that fall back on the current date.
 */
#include "foundation/DateText.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

platform::TDateTime Date(int y, int m, int d)
{
  platform::TDateTime date = 0;
  // EXPECT, not ASSERT: a function that returns a value cannot use ASSERT, so a bad date fails the
  // test but lets it go on.
  EXPECT_TRUE(TryEncodeDate(y, m, d, date)) << y << "-" << m << "-" << d;
  return date;
}

platform::TDateTime At(int y, int m, int d, int hh, int mm, int ss = 0)
{
  // Dividing by a double keeps the fraction: 10:30 is 37800 / 86400.0 = 0.4375.
  return Date(y, m, d) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

TEST(Calendar, EncodesAndDecodes)
{
  EXPECT_EQ(Date(1899, 12, 30), 0);
  EXPECT_EQ(Date(1900, 1, 1), 2);
  EXPECT_EQ(Date(2000, 1, 1), 36526);
  EXPECT_EQ(Date(1, 1, 1), -693593);
  platform::TDateTime unused;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, unused));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, unused));
  EXPECT_FALSE(TryEncodeDate(2024, 4, 31, unused));
  // Decoding drops the time, so 46000.75 must come back as 46000. The list includes both ends of
  // the range, 1 January 1 and 31 December 9999.
  for (double day : {-693593.0, -1.0, 0.0, 59.0, 36526.0, 46000.75, 2958465.0}) {
    int y, m, d;
    DecodeDate(day, y, m, d);
    EXPECT_EQ(Date(y, m, d), std::floor(day)) << day;
  }
}

class DateFixture : public ::testing::Test {
protected:
  // "Now" is 14 December 2026 at 12:00.
  kxtest::FakeClock clock{1000, At(2026, 12, 14, 12, 0)};
  const platform::TDateTime today = Date(2026, 12, 14);
};

TEST_F(DateFixture, MakeDateExRepairs)
{
  // Months 0 and 14 become 1, as do days 0 and 40, but month 13 and 30 February give today.
  // Expanding a short year is no adjustment: 95 means 1995, while 90 means 2090.
  const struct {
    int y, m, d;
    platform::TDateTime date;
    bool adjusted;
  } cases[] = {
      {24, 2, 30, today, true},          {95, 1, 1, Date(1995, 1, 1), false},
      {2024, 14, 5, Date(2024, 1, 5), true}, {2024, 3, 0, Date(2024, 3, 1), true},
      {2024, 13, 5, today, true},        {2024, 2, 29, Date(2024, 2, 29), false},
      {0, 1, 1, Date(2000, 1, 1), false}, {90, 6, 1, Date(2090, 6, 1), false},
      {10000, 1, 1, today, true},        {2024, 0, 40, Date(2024, 1, 1), true},
      {-5, 1, 1, today, true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected flag, so a call that never sets it fails.
    bool adjusted = !c.adjusted;
    EXPECT_EQ(MakeDateEx(c.y, c.m, c.d, adjusted), c.date) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(adjusted, c.adjusted) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(MakeDate(c.y, c.m, c.d), c.date);
  }
}

struct CutCase {
  const char* text;
  // In the cases 0 reads month, day, year; 1 day, month, year; 2 year, month, day.
  int order;
  // A function, because the cases are set up before a fixture has its clock; the test calls it
  // once the clock is in place.
  platform::TDateTime (*expected)(platform::TDateTime now);
  bool bad;
  const char* rest; // what the text holds afterwards
};

class CutDateTimeTest : public DateFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutDateTimeTest, ReadsFromTheStart)
{
  const auto& c = GetParam();
  std::string text = c.text;
  bool bad = !c.bad;
  const bool dotted = c.order == 1;
  const platform::TDateTime result =
      CutDateTime(text, bad, dotted ? "." : "/", ":", ",", c.order);
  // 1e-7 of a day is about 0.009 s: enough for rounding, yet whole seconds stay distinct.
  EXPECT_NEAR(result, c.expected(platform::Now()), 1e-7) << c.text;
  EXPECT_EQ(bad, c.bad) << c.text;
  EXPECT_EQ(text, c.rest) << c.text;
}

platform::TDateTime Now(platform::TDateTime now) { return now; }

// Good text loses what was read, so "+04" remains; bad text stays whole, though its usable part
// may still count: 10:75 gives 10:00. A lone time already past at noon means tomorrow, but a lone
// number counts hours from today's midnight: 50 is two days and 2 hours, so 2:00 on the 16th.
INSTANTIATE_TEST_SUITE_P(
    Dates, CutDateTimeTest,
    ::testing::Values(
        CutCase{"21/03/15,10:30:00", 2, [](auto) { return At(2021, 3, 15, 10, 30); }, false, ""},
        CutCase{"21/03/15,10:30:05+04", 2, [](auto) { return At(2021, 3, 15, 10, 30, 5); }, false, "+04"},
        CutCase{"21/03/15", 2, [](auto) { return Date(2021, 3, 15); }, false, ""},
        CutCase{"10:30", 2, [](auto) { return At(2026, 12, 15, 10, 30); }, false, ""}, // next occurrence
        CutCase{" 13:15", 2, [](auto) { return At(2026, 12, 14, 13, 15); }, false, ""},
        CutCase{"5", 2, [](auto) { return At(2026, 12, 14, 5, 0); }, false, ""},
        CutCase{"50", 2, [](auto) { return At(2026, 12, 16, 2, 0); }, false, ""},
        CutCase{"21/03", 2, [](auto) { return Date(2021, 3, 14); }, false, ""},  // day from today
        CutCase{"21/", 2, [](auto) { return Date(2021, 12, 14); }, false, ""},   // year alone
        CutCase{"21/03/10:30", 2, [](auto) { return At(2021, 3, 14, 10, 30); }, false, ""},
        CutCase{"15.3.2021 10:30", 1, [](auto) { return At(2021, 3, 15, 10, 30); }, false, ""},
        CutCase{"3/15/21", 0, [](auto) { return Date(2021, 3, 15); }, false, ""},
        CutCase{"", 2, Now, true, ""},
        CutCase{"x", 2, Now, true, "x"},
        CutCase{"0", 2, Now, true, "0"},
        CutCase{"21-03", 2, Now, true, "21-03"},
        CutCase{"24/02/30", 2, [](auto) { return Date(2026, 12, 14); }, true, "24/02/30"},
        CutCase{"21/03/15,25:00", 2, [](auto) { return Date(2021, 3, 15); }, true, "21/03/15,25:00"},
        CutCase{"21/03/15,10:75", 2, [](auto) { return At(2021, 3, 15, 10, 0); }, true, "21/03/15,10:75"},
        CutCase{"21/03/15,10:30x", 2, [](auto) { return At(2021, 3, 15, 10, 30); }, true, "21/03/15,10:30x"},
        CutCase{"21/03/15,10x", 2, Now, true, "21/03/15,10x"},
        CutCase{"21/0/15", 2, Now, true, "21/0/15"}));

} // namespace
