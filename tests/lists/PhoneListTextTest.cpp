/*
 * Pins down the text handling behind a phone list: which single characters the number editor
 * takes, and how tab-separated lines turn into PhoneLine records and back through SplitPhoneLines
 * and FormatPhoneLines.
 */
#include "lists/PhoneListText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PhoneEditAcceptsTest, OnlyPhoneCharactersAndControlsPass)
{
  for (char ch : std::string("0123456789*#+\b\r")) EXPECT_TRUE(PhoneEditAccepts(ch)) << int(ch);
  // The loop goes byte by byte, so a letter that UTF-8 stores in two bytes is checked as two
  // chars, each refused.
  for (char ch : std::string("aAeEfFxXzZ -,.()/;\"ébBcCdDpPtTwW!@")) EXPECT_FALSE(PhoneEditAccepts(ch)) << int(ch);
}

TEST(PhoneLinesTest, TwoLinesWithTabSeparatedExtras)
{
  const std::vector<PhoneLine> lines = SplitPhoneLines("+420601\tJan\tPRE\r\n602\t\t\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Phone, "+420601");
  EXPECT_EQ(lines[0].Extra1, "Jan");
  EXPECT_EQ(lines[0].Extra2, "PRE");
  EXPECT_EQ(lines[1].Phone, "602");
  EXPECT_EQ(lines[1].Extra1, "");
  EXPECT_EQ(lines[1].Extra2, "");
}

TEST(PhoneLinesTest, CopiedTextPastesBackTheSame)
{
  // Only the first two tabs separate fields, so "a\tb" comes back whole as Extra2, and an
  // all-empty record survives as "\t\t\r\n".
  const std::vector<PhoneLine> in{{"601", "Jan", "P1"}, {"", "", ""}, {"*12#", "", "a\tb"}};
  const std::string text = FormatPhoneLines(in);
  EXPECT_EQ(text, "601\tJan\tP1\r\n\t\t\r\n*12#\t\ta\tb\r\n");
  const std::vector<PhoneLine> out = SplitPhoneLines(text);
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[i].Phone, in[i].Phone);
    EXPECT_EQ(out[i].Extra1, in[i].Extra1);
    EXPECT_EQ(out[i].Extra2, in[i].Extra2);
  }
}

TEST(PhoneLinesTest, BareNumbersOnLfOrCrLinesAndNoFinalBreak)
{
  // "\r\n" counts as one break: 603 and 604 are neighbours with no empty line between them.
  const std::vector<PhoneLine> lines = SplitPhoneLines("601\n602\r603\r\n604");
  ASSERT_EQ(lines.size(), 4u);
  const char* phones[] = {"601", "602", "603", "604"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].Phone, phones[i]);
    EXPECT_EQ(lines[i].Extra1, "");
  }
  EXPECT_TRUE(SplitPhoneLines("").empty());
}

} // namespace
