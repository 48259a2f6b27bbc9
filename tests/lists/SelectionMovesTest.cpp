/*
 * Checks how the selected rows of a list move one step up or down. MoveSelectedUp and
 * MoveSelectedDown return the new order of the rows and rewrite the selection they are given, so
 * that it follows the moved items. The CanMove functions are then asked about that updated
 * selection, not the one the case started with.
 */
#include "lists/SelectionMoves.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ElementsAreArray;

namespace {

// Selection written as a string of '1' (selected) and '0'.
std::vector<bool> Sel(const std::string& s)
{
  std::vector<bool> v;
  for (char c : s) v.push_back(c == '1');
  return v;
}

struct MoveCase {
  const char* name;
  const char* selected;
  bool up;
  // Entry k is the old index of the item that ends up in row k: {1, 2, 0, 3, 4} puts old item 1 in
  // row 0 and old item 0 in row 2.
  std::vector<int> order;
  const char* selectedAfter;
  bool canUpAfter, canDownAfter;
};

class SelectionMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SelectionMoveTest, MovesRunsAndKeepsSelection)
{
  const MoveCase& c = GetParam();
  std::vector<bool> selected = Sel(c.selected);
  const std::vector<int> order = c.up ? MoveSelectedUp(selected) : MoveSelectedDown(selected);
  EXPECT_THAT(order, ElementsAreArray(c.order));
  EXPECT_EQ(selected, Sel(c.selectedAfter));
  EXPECT_EQ(CanMoveSelectedUp(selected), c.canUpAfter);
  EXPECT_EQ(CanMoveSelectedDown(selected), c.canDownAfter);
}

// Each run of selected rows moves by itself. In "01011" moved up, row 1 swaps with row 0, and rows
// 3 and 4 pass over row 2, giving {1, 0, 3, 4, 2}. A run already at the edge stays without holding
// back the others, as "11001" shows.
INSTANTIATE_TEST_SUITE_P(
    Moves, SelectionMoveTest,
    ::testing::Values(
        // Items 2 and 3 of five moved up: 2, 3, 1, 4, 5, still selected.
        MoveCase{"RunOfTwoUp", "01100", true, {1, 2, 0, 3, 4}, "11000", false, true},
        MoveCase{"FourRowsRunUp", "0110", true, {1, 2, 0, 3}, "1100", false, true},
        MoveCase{"FirstUpStays", "10000", true, {0, 1, 2, 3, 4}, "10000", false, true},
        MoveCase{"FirstDownSwaps", "10000", false, {1, 0, 2, 3, 4}, "01000", true, true},
        MoveCase{"LastDownStays", "00001", false, {0, 1, 2, 3, 4}, "00001", true, false},
        MoveCase{"TwoRunsUp", "01011", true, {1, 0, 3, 4, 2}, "10110", true, true},
        MoveCase{"TwoRunsDown", "11010", false, {2, 0, 1, 4, 3}, "01101", true, true},
        MoveCase{"TopRunStaysOtherMoves", "11001", true, {0, 1, 2, 4, 3}, "11010", true, true},
        MoveCase{"Empty", "", true, {}, "", false, false},
        MoveCase{"NoneSelected", "000", false, {0, 1, 2}, "000", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectionMoveTest, DownUndoesUpOfARun)
{
  std::vector<bool> selected = Sel("00110");
  const std::vector<int> up = MoveSelectedUp(selected);
  const std::vector<int> down = MoveSelectedDown(selected);
  // Chaining the two orders must give the identity. Up gives {0, 2, 3, 1, 4} and down {0, 3, 1, 2,
  // 4}, so for k = 1, up[down[1]] = up[3] = 1.
  for (size_t k = 0; k < down.size(); ++k) EXPECT_EQ(up[size_t(down[k])], int(k));
  EXPECT_EQ(selected, Sel("00110"));
}

} // namespace
