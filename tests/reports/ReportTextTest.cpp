#include "reports/ReportText.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
  const char* text;
  char kind;
  std::vector<std::string> args;
  const char* expected;  // nullptr: the text is refused
};

class FillPlaceholdersTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholdersTest, FillsOnlyTheGivenPlaceholders)
{
  const FillCase& c = GetParam();
  if (c.expected) {
    EXPECT_EQ(FillPlaceholders(c.text, c.kind, c.args), c.expected);
  } else {
    EXPECT_THROW(FillPlaceholders(c.text, c.kind, c.args), TReportTextError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillPlaceholdersTest,
    ::testing::Values(FillCase{"Device %s Settings Report", 's', {"KXA7"}, "Device KXA7 Settings Report"},
                      FillCase{"%d (=> %d events)", 'd', {"3", "4"}, "3 (=> 4 events)"},
                      FillCase{"100%% %s", 's', {"x"}, "100% x"},
                      // Fewer placeholders than values is a text that leaves a value out, not a fault.
                      FillCase{"Report", 's', {"KXA7"}, "Report"},
                      // A value is never read as a pattern.
                      FillCase{"%s", 's', {"%s%n"}, "%s%n"},
                      FillCase{"%s%s%n", 's', {"KXA7"}, nullptr}, FillCase{"%s %n", 's', {"KXA7"}, nullptr},
                      FillCase{"%d", 's', {"1"}, nullptr}, FillCase{"%s", 'd', {"1"}, nullptr},
                      FillCase{"%x %p", 's', {}, nullptr}, FillCase{"end %", 's', {}, nullptr}));

struct DateCase {
  const char* pattern;
  const char* expected;
};

class ReportDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReportDateTest, FormatsTheFixedTime)
{
  // 2025-12-20 13:05:50.
  const platform::TDateTime when = 46011.0 + (13 * 3600 + 5 * 60 + 50) / 86400.0;
  EXPECT_EQ(FormatReportDate(GetParam().pattern, when), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, ReportDateTest,
                         ::testing::Values(DateCase{"yyyy-mm-dd, hh:nn:ss", "2025-12-20, 13:05:50"},
                                           DateCase{"dd.mm.yyyy, hh:nn:ss", "20.12.2025, 13:05:50"},
                                           // "mm" after "hh" is the minutes, as the pattern letters say.
                                           DateCase{"hh:mm dd/mm", "13:05 20/12"},
                                           // printf and strftime letters are plain characters here.
                                           DateCase{"%s%n %Y", "%s%n %Y"}, DateCase{"", ""}));

} // namespace
