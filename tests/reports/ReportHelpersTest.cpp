/*
 * Checks the helpers that turn a document's transition and delay nodes, and its plain numbers,
 * into report text. Each test builds a small node from an attribute string, or passes a text
 * directly, and compares the result with a fixed string. Where the decimal separator matters, the
 * test sets it in the shared format settings before calling the helper.
 */
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormatSettings.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"
#include "support/LanguageState.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase {
  const char* attributes;
  bool upward;
  // Both the digits shown and the power of ten the raw value is divided by: 2200 with 2 gives
  // 22.00.
  int decimals;
  const char* expected;
};

class LevelTextTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelTextTest, LevelWithHysteresis)
{
  kxtest::LanguageState state;
  TZelFormatSettings format = ZelFormatSettings();
  format.DecimalSeparator = '.';
  SetZelFormatSettings(format);
  auto transition = VZelXmlNode::CreateNamed(std::string("Transition ") + GetParam().attributes);
  EXPECT_EQ(LevelText(transition.get(), GetParam().upward, GetParam().decimals, " V"), GetParam().expected);
}

// Upward adds the hysteresis, downward subtracts it: -10 + 20 = 10 shows as 1.0, -10 - 20 = -30 as
// -3.0. A missing or non-numeric level counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, LevelTextTest,
                         ::testing::Values(
                             // 65526 is -10 in 16 bits; the hysteresis is never folded.
                             LevelCase{"level=\"65526\" hyst=\"20\"", true, 1, "1.0 V"},
                             LevelCase{"level=\"65526\" hyst=\"20\"", false, 1, "-3.0 V"},
                             LevelCase{"level=\"2150\" hyst=\"50\"", true, 2, "22.00 V"},
                             LevelCase{"level=\"2150\" hyst=\"50\"", false, 2, "21.00 V"},
                             LevelCase{"level=\"x\"", true, 0, "0 V"}, LevelCase{"", false, 2, "0.00 V"}));

TEST(LevelText, WithoutATransitionOnlyThePostfix) { EXPECT_EQ(LevelText(nullptr, true, 2, " V"), " V"); }

TEST(DelayText, HoursOnlyWhenSet)
{
  // An hour of 0 or a missing one is dropped, minutes and seconds are not padded, and an hour that
  // is text stays, with its markup characters escaped.
  const std::pair<const char*, const char*> cases[] = {
      {"H=\"0\" M=\"5\" S=\"30\"", "5:30"}, {"H=\"1\" M=\"5\" S=\"30\"", "1:5:30"},
      {"M=\"5\" S=\"30\"", "5:30"},         {"H=\"&lt;b&gt;\" M=\"1\" S=\"2\"", "&lt;b&gt;:1:2"}};
  for (const auto& [attributes, expected] : cases) {
    auto delay = VZelXmlNode::CreateNamed(std::string("DelayLH ") + attributes);
    EXPECT_EQ(DelayText(delay.get()), expected) << attributes;
  }
  EXPECT_EQ(DelayText(nullptr), "");
}

// A number or time of the document takes the decimal separator the window writes; nothing else changes.
TEST(NumberAsShown, OnlyAWholeNumberOrTimeTakesTheWindowsSeparator)
{
  kxtest::LanguageState state;
  TZelFormatSettings format = ZelFormatSettings();
  format.DecimalSeparator = ',';
  SetZelFormatSettings(format);
  // The point needs digits on both sides, so "2." and ".5" stay; outer blanks are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"2.5", "2,5"},         {"0:0:2.5", "0:0:2,5"}, {"-0.5", "-0,5"},   {" 2.5 ", " 2,5 "}, {"2,5", "2,5"},
      {"12", "12"},           {"1.2.3", "1.2.3"},     {"2.", "2."},       {".5", ".5"},       {"0:.5", "0:.5"},
      {"2.5 s", "2.5 s"},     {"v1.5", "v1.5"},       {"20.12.2025", "20.12.2025"},           {"", ""}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(TReportPage::NumberAsShown(text), expected) << text;
  // Seconds go through the same separator rule inside a delay.
  auto delay = VZelXmlNode::CreateNamed("DelayLH H=\"0\" M=\"1\" S=\"2.5\"");
  EXPECT_EQ(DelayText(delay.get()), "1:2,5");
}

} // namespace
