/*
 * Checks set arithmetic on texts such as 1-3,8, where a range includes both ends. Results come out
 * sorted, with overlapping and touching ranges joined, whatever the order of the input. NextRange
 * and AppendRange are tested as the single steps of reading and writing such a list, and
 * ParseRangeList as the reader of the form in parentheses.
 */
#include "foundation/RangeList.h"

#include <gtest/gtest.h>

namespace {

TEST(RangeList, Union)
{
  // In the first case 0 touches 1-3 and 2 lies inside it, giving 0-3, and 13 meets 14 to make
  // 13-14.
  const struct {
    const char *a, *b, *result;
  } cases[] = {
      {"1-3,8,13", "0,2,5,14", "0-3,5,8,13-14"},
      {"11-12,16,20,23,25", "17-24", "11-12,16-25"},
      {"", "", ""},
      {"5", "", "5"},
      {"7,3-4,4-5", "", "3-5,7"},       // sorted, overlaps joined, touching ranges joined
      {"1-3,x,9", "20", "1-3,20"},      // reading stops at a non-number
      {"1-3,4-x,9", "20", "1-3,20"},    // and at a malformed item
      {"5-2,8", "", "8"},               // a reversed range holds nothing
      {"2147483647", "0", "0,2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(RangeListUnion(c.a, c.b), c.result) << c.a << " | " << c.b;
}

TEST(RangeList, Subtract)
{
  const struct {
    const char *a, *b, *result;
  } cases[] = {
      {"16,20", "1,6,16,25", "20"},
      {"1-10", "3-5", "1-2,6-10"},
      {"1-10", "1-10", ""},
      {"1-10", "0-1,10-12", "2-9"},
      {"3,1", "", "1,3"},
      {"1-5,7", "6", "1-5,7"},
  };
  for (const auto& c : cases) EXPECT_EQ(RangeListSubtract(c.a, c.b), c.result) << c.a << " - " << c.b;
}

TEST(RangeList, Contains)
{
  EXPECT_TRUE(RangeListContains("1-5,7", 5));
  EXPECT_TRUE(RangeListContains("1-5,7", 7));
  EXPECT_TRUE(RangeListContains("1-5,7", 1));
  EXPECT_FALSE(RangeListContains("1-5,7", 6));
  EXPECT_FALSE(RangeListContains(" 1-5", 3)); // the leading blank stops the reading
  EXPECT_TRUE(RangeListContains("1-,4-6", 5));  // a malformed item is passed over
  EXPECT_FALSE(RangeListContains("1-,4-6", 1));
  EXPECT_FALSE(RangeListContains("", 0));
}

TEST(RangeList, NextRangeSteps)
{
  const std::string list = "1-5,7,9-x,3";
  int pos = 1, first = -1, last = -1;
  NextRange(list, pos, first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 5);
  // Positions count from 1 and the comma is already passed, so 5 is the place of the 7.
  EXPECT_EQ(pos, 5);
  NextRange(list, pos, first, last); // last is not -1: nothing is read
  EXPECT_EQ(pos, 5);
  // The reset is needed before each step, because a last other than -1 makes the call do nothing.
  first = last = -1;
  NextRange(list, pos, first, last);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 7);
  first = last = -1;
  NextRange(list, pos, first, last);
  EXPECT_EQ(first, 9);
  EXPECT_EQ(last, -1); // malformed
  first = last = -1;
  NextRange(list, pos, first, last);
  EXPECT_EQ(first, -1); // the "," after "x" is no number
  first = last = -1;
  NextRange(list, pos, first, last);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 3);
  // The text has eleven characters, so 12 is one past its end.
  EXPECT_EQ(pos, 12);
}

TEST(RangeList, AppendRange)
{
  std::string list;
  AppendRange(list, 3, 3);
  AppendRange(list, 5, 9);
  EXPECT_EQ(list, "3,5-9");
}

TEST(RangeList, ParseRangeList)
{
  // Text without both parentheses is flagged as bad but still read, so 3,1 gives the sorted 1,3.
  const struct {
    const char* text;
    bool bad;
    const char* list;
  } cases[] = {
      {"(1-5,7)", false, "1-5,7"},
      {"3,1", true, "1,3"},
      {"(7,1-5)", false, "1-5,7"},
      {"(0-3, 2-8)", false, "0-8"},
      {"()", false, ""},
      {"(", true, ""},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    bool bad = !c.bad;
    std::string list = "junk";
    ParseRangeList(c.text, bad, list);
    EXPECT_EQ(bad, c.bad) << c.text;
    EXPECT_EQ(list, c.list) << c.text;
  }
}

} // namespace
