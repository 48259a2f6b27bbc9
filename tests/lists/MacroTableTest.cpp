/*
 * Pins which macro rows a model key yields and how inserting a macro changes a memo's text and
 * selection. The keyed cases check the row count and the two end rows; the whole order is checked
 * for KXA7X, whose list also supplies the rows for the insertion tests.
 */
#include "lists/MacroTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct KeyCase {
  const char* key;
  size_t rows;
  const char* first;
  const char* last;
};

class MacroRowsTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MacroRowsTest, RowsOfModel)
{
  const std::vector<MacroRow> rows = MacroRows(GetParam().key);
  // Stops the test on a wrong count, so front() and back() below are not reached on an empty
  // vector.
  ASSERT_EQ(rows.size(), GetParam().rows);
  EXPECT_STREQ(rows.front().Macro, GetParam().first);
  EXPECT_STREQ(rows.back().Macro, GetParam().last);
}

// The key is matched by case: kxa7x gets the same single row as an empty key.
INSTANTIATE_TEST_SUITE_P(Keys, MacroRowsTest,
                         ::testing::Values(KeyCase{"KX6v2", 6, "[DIN1 NAME]", "[STATION]"},
                                           KeyCase{"KX8", 6, "[DIN1 NAME]", "[STATION]"},
                                           KeyCase{"KX6v3", 7, "[DIN1 NAME]", "[CREDIT]"},
                                           KeyCase{"KXA7", 9, "[DIN1 NAME]", "[STATION]"},
                                           KeyCase{"KX9", 9, "[DIN1 NAME]", "[STATION]"},
                                           KeyCase{"KXA7X", 11, "[DIN1 NAME]", "[STATION]"},
                                           KeyCase{"", 1, "[STATION]", "[STATION]"},
                                           KeyCase{"kxa7x", 1, "[STATION]", "[STATION]"}));

TEST(MacroRowsTest, KXA7XOrder)
{
  const char* expected[] = {"LinName", "LinValue", "LoutName", "LoutValue", "AinName", "AinValue",
                            "AinZone", "AoutName", "AoutValue", "Signal",   "Station"};
  const std::vector<MacroRow> rows = MacroRows("KXA7X");
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_STREQ(rows[i].Suffix, expected[i]) << i;
}

const MacroRow& RowBySuffix(const std::string& suffix)
{
  // Static, so the reference handed out stays valid after the return.
  static const std::vector<MacroRow> rows = MacroRows("KXA7X");
  for (const MacroRow& r : rows)
    if (suffix == r.Suffix) return r;
  throw std::logic_error("no macro row " + suffix);
}

TEST(InsertMacroTest, SelectsChannelDigitInEmptyMemo)
{
  const MacroInsertion m = InsertMacro("", 0, RowBySuffix("LoutName"));
  EXPECT_EQ(m.Text, "[DOUT1 NAME]");
  EXPECT_EQ(m.SelStart, 5);
  EXPECT_EQ(m.SelLength, 1);
  EXPECT_EQ(m.Text.substr(size_t(m.SelStart), size_t(m.SelLength)), "1");
}

TEST(InsertMacroTest, MacroWithoutDigitLeavesCaretAfterIt)
{
  const MacroInsertion m = InsertMacro("Alarm !", 6, RowBySuffix("Signal"));
  EXPECT_EQ(m.Text, "Alarm [SIGNAL]!");
  // Caret 6 plus the 8 characters of the macro gives 14.
  EXPECT_EQ(m.SelStart, 14);
  EXPECT_EQ(m.SelLength, 0);
}

TEST(InsertMacroTest, DigitSelectedInsideText)
{
  // The caret stands between the two spaces, so one stays on either side.
  const MacroInsertion m = InsertMacro("Vstup  zapnut", 6, RowBySuffix("LinName"));
  EXPECT_EQ(m.Text, "Vstup [DIN1 NAME] zapnut");
  EXPECT_EQ(m.Text.substr(size_t(m.SelStart), size_t(m.SelLength)), "1");
}

TEST(InsertMacroTest, CaretPastEndAppends)
{
  const MacroInsertion m = InsertMacro("ab", 99, RowBySuffix("Station"));
  EXPECT_EQ(m.Text, "ab[STATION]");
  // Caret 99 is taken as the text's end: 2 + 9 = 11.
  EXPECT_EQ(m.SelStart, 11);
}

} // namespace
