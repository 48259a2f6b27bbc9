/*
 * Checks the arithmetic and text rules of the number editor and the key and placement rules of
 * cell editors, without showing a widget. Most tests run tables of inputs and expected results
 * through plain functions. Equal lower and upper bounds mean that there is no range, a rule that
 * stepping and clamping share.
 */
#include "widgets/CellEditorRules.h"
#include "widgets/NumEditValues.h"

#include <gtest/gtest.h>

namespace {

TEST(NumEditValues, StepsStopAtTheBounds)
{
  // The step is 1 in all rows: 9.5 up would be 10.5 and stops at 10, while 50 with bounds 0 and 0
  // goes on to 51.
  const struct {
    double value, min, max;
    bool up;
    double expected;
  } cases[] = {
      {9.5, 0, 10, true, 10},  {0.5, 0, 10, false, 0}, {5, 0, 10, true, 6},   {5, 0, 10, false, 4},
      {9, 0, 10, true, 10},    {10, 0, 10, true, 10},  {1, 0, 10, false, 0},
      {50, 0, 0, true, 51},    {-3, 0, 0, false, -4}, // equal bounds: no range to stop at
  };
  for (const auto& c : cases) {
    const double got = c.up ? NumEditStepUp(c.value, 1, c.min, c.max) : NumEditStepDown(c.value, 1, c.min, c.max);
    EXPECT_DOUBLE_EQ(got, c.expected) << c.value << (c.up ? " up" : " down");
  }
}

TEST(NumEditValues, TextsShowPrecisionAndUnit)
{
  // Precision -1 keeps four significant digits and no padding zeros: 12.3456 gives 12.35, and
  // 123456 switches to an exponent. At precision 0, 2.5 gives 2, and -0.001 loses its sign once it
  // rounds to zero.
  const struct {
    double value;
    int precision;
    const char* unit;
    char separator;
    const char* expected;
  } cases[] = {
      {3, 2, "V", '.', "3.00 V"},     {3, 2, "V", ',', "3,00 V"},        {2.5, 0, "", '.', "2"},
      {-0.001, 2, "", '.', "0.00"},   {12.3456, -1, "", '.', "12.35"},   {123456, -1, "", ',', "1,235E5"},
      {0.5, -1, "mA", ',', "0,5 mA"}, {1234.5, 6, "", '.', "1234.500000"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumEditFormat(c.value, c.precision, c.unit, c.separator), c.expected);
}

TEST(NumEditValues, TextsReadBackTolerantly)
{
  // Spaces and the unit are dropped before reading, and a stray sign such as the one in "1;5"
  // counts as the separator. Text without digits reads as 0, while a second separator or an inner
  // minus gives no value at all.
  const struct {
    const char* text;
    const char* unit;
    char separator;
    std::optional<double> expected;
  } cases[] = {
      {"5 678,5", "", ',', 5678.5}, {"3,00 V", "V", ',', 3.0},   {"3.00V", "V", '.', 3.0},
      {"12 mA", "mA", '.', 12.0},   {"", "", '.', 0.0},          {"-", "", '.', 0.0},
      {",5", "", ',', 0.5},         {"7.", "", '.', 7.0},        {"1;5", "", '.', 1.5},
      {"-2.25", "", '.', -2.25},    {"1.2.3", "", '.', std::nullopt}, {"1-2", "", '.', std::nullopt},
      {"V", "V", '.', 0.0}, // the letter becomes a lone separator
  };
  for (const auto& c : cases) EXPECT_EQ(NumEditParse(c.text, c.unit, c.separator), c.expected) << c.text;
}

TEST(NumEditValues, ClampsAndStoredLimits)
{
  EXPECT_DOUBLE_EQ(NumEditClamp(12, 0, 10), 10);
  EXPECT_DOUBLE_EQ(NumEditClamp(-1, 0, 10), 0);
  // Bounds 5 and 5 are no range, so the value passes unchanged.
  EXPECT_DOUBLE_EQ(NumEditClamp(1e6, 5, 5), 1e6);
  EXPECT_EQ(NumEditClampTrackBarWidth(20), 50);
  EXPECT_EQ(NumEditClampTrackBarWidth(400), 300);
  // Precision is kept within -1 to 6, where -1 is a valid setting of its own.
  EXPECT_EQ(NumEditClampPrecision(9), 6);
  EXPECT_EQ(NumEditClampPrecision(-4), -1);
}

TEST(NumEditValues, GaugeAroundTheCentre)
{
  // With 0 and 0 as the second pair, the range is the first pair, 0 to 100.
  const NumEditGaugeRange range = NumEditGaugeBounds(0, 100, 0, 0);
  const NumEditGaugeBar quarter = NumEditGaugeLayout(75, range, 50, 101);
  EXPECT_TRUE(quarter.drawn);
  EXPECT_TRUE(quarter.hasCentre);
  EXPECT_EQ(quarter.centre, 51);
  EXPECT_EQ(quarter.from, 51);
  EXPECT_EQ(quarter.to, 76);
  // 75 lies halfway between the centre 50 and the end 100, so the colour step is half of 256.
  EXPECT_EQ(quarter.colorStep, 128);

  const NumEditGaugeBar middle = NumEditGaugeLayout(50, range, 50, 101);
  EXPECT_FALSE(middle.drawn) << "only the centre line";
  EXPECT_TRUE(middle.hasCentre);

  // Here the centre is 0, the lower end of the range, so the bar simply starts at the left.
  const NumEditGaugeBar plain = NumEditGaugeLayout(25, NumEditGaugeBounds(0, 100, 0, 0), 0, 101);
  EXPECT_FALSE(plain.hasCentre) << "a centre on the range's edge is no centre";
  EXPECT_EQ(plain.from, 0);
  EXPECT_EQ(plain.to, 26);
  // 255 * 128 / 256 is 127.5, cut to 127. Step 256 reaches the second colour in full.
  EXPECT_EQ(NumEditGaugeChannel(0, 255, 128), 127);
  EXPECT_EQ(NumEditGaugeChannel(200, 100, 256), 100);
}

TEST(NumEditValues, MousePicksOnGaugeAndTrackBar)
{
  const NumEditGaugeRange range = NumEditGaugeBounds(0, 10, 0, 0);
  EXPECT_DOUBLE_EQ(NumEditGaugeValueAt(0, 102, range, 0), 0);
  EXPECT_DOUBLE_EQ(NumEditGaugeValueAt(49, 102, range, 0), 5);
  // Slightly left of the middle, but the increment of 1 rounds the pick to 5.
  EXPECT_DOUBLE_EQ(NumEditGaugeValueAt(47, 102, range, 1), 5);
  EXPECT_DOUBLE_EQ(NumEditGaugeValueAt(500, 102, range, 0), 10);
  // Positions run from 0 to 1000: 2.5 of 10 is 250, or 750 when reversed, and a value beyond the
  // range stops at 1000.
  EXPECT_EQ(NumEditTrackPosition(2.5, 0, 10, false), 250);
  EXPECT_EQ(NumEditTrackPosition(2.5, 0, 10, true), 750);
  EXPECT_EQ(NumEditTrackPosition(20, 0, 10, false), 1000);
  // 60 of 100 pixels on a range of 0 to 10 is 6, already a multiple of 0.5. A position left of the
  // bar gives the minimum.
  EXPECT_DOUBLE_EQ(NumEditTrackValue(60, 100, 0, 10, 0.5), 6);
  EXPECT_DOUBLE_EQ(NumEditTrackValue(-5, 100, 0, 10, 0), 0);
}

TEST(CellEditorRules, KeysThatEndOrCancel)
{
  using A = CellEditorKeyAction;
  // With dropDown set, Escape and the arrows stay with the open list. Shift or Ctrl also keeps an
  // arrow from leaving the cell.
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    bool dropDown, enterEnds;
    A expected;
  } cases[] = {
      {Qt::Key_Escape, {}, false, false, A::Cancel},
      {Qt::Key_Return, {}, false, true, A::EndAndNext},
      {Qt::Key_Return, {}, false, false, A::None},
      {Qt::Key_Up, {}, false, false, A::EndAndPrevious},
      {Qt::Key_Down, {}, false, false, A::EndAndNext},
      {Qt::Key_Up, Qt::ShiftModifier, false, false, A::None},
      {Qt::Key_Down, Qt::ControlModifier, false, false, A::None},
      {Qt::Key_Up, {}, true, false, A::None},
      {Qt::Key_Escape, {}, true, false, A::None},
      {Qt::Key_A, {}, false, true, A::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellEditorKey(c.key, c.mods, c.dropDown, c.enterEnds), c.expected) << c.key;
}

// The editor starts 6 pixels into the cell, and a combo is at least 120 wide. At 230 that would
// pass the client edge, so it moves left to 300 - 120 = 180.
TEST(CellEditorRules, ComboBoundsStayInsideTheTree)
{
  // A 60-pixel column near the right edge of a 300-pixel client area.
  EXPECT_EQ(CellEditorBounds(QRect(230, 40, 60, 18), true, 120, 300), QRect(180, 40, 120, 18));
  EXPECT_EQ(CellEditorBounds(QRect(10, 40, 60, 18), true, 120, 300), QRect(16, 40, 120, 18));
  // The client area is narrower than the minimum, so the width shrinks to 100 and the editor
  // starts at 0.
  EXPECT_EQ(CellEditorBounds(QRect(10, 40, 60, 18), true, 120, 100), QRect(0, 40, 100, 18));
  // Without the combo minimum, only the 6 pixels come off: 60 - 6 = 54.
  EXPECT_EQ(CellEditorBounds(QRect(10, 40, 60, 18), false, 120, 300), QRect(16, 40, 54, 18));
  EXPECT_EQ(CellEditorBounds(QRect(10, 40, 200, 18), true, 120, 300), QRect(16, 40, 194, 18));
}

} // namespace
