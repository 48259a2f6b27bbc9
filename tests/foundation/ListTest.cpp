/*
 * Checks how a pointer list grows, shifts its items and refuses bad calls. The items are addresses
 * within one shared array, so a test tells them apart by comparing pointers and nothing has to be
 * freed. The error cases are a table of callable actions, run one by one against a fresh list of
 * two items that must come through unchanged.
 */
#include "foundation/ZelList.h"

#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

int g_items[8];

TEST(VZelListTest, GrowsByFourThenSixteenThenAQuarter)
{
  VZelList list;
  std::vector<int32_t> capacities{list.GetCapacity()};
  // The seventy-seventh insert finds 76 slots full and forces the last step. Up to 12 the capacity
  // rises by 4, then by 16 up to 76, then by a quarter: 76 + 76 / 4 = 95.
  for (int k = 0; k < 77; ++k) {
    list.Insert(list.Count(), &g_items[k % 8]);
    if (list.GetCapacity() != capacities.back()) capacities.push_back(list.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{0, 4, 8, 12, 28, 44, 60, 76, 95}));
  EXPECT_EQ(list.Count(), 77);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(VZelListTest, InsertAndDeleteMoveItems)
{
  kxtest::DebugNoteCounter notes;
  VZelList list;
  list.Insert(0, &g_items[0]);
  list.Insert(1, &g_items[2]);
  EXPECT_TRUE(notes.notes.empty()); // appending moves nothing
  list.Insert(1, &g_items[1]);
  list.Insert(0, &g_items[3]);
  // Inserting at 1 in a list of two shifts one item, and inserting at 0 in a list of three shifts
  // three, which makes four.
  EXPECT_EQ(notes.notes.size(), 4u); // one notice per item moved up
  EXPECT_EQ(notes.notes.front(), "Predelal jsem VZelList.insert, hodne");
  list.Delete(0);
  ASSERT_EQ(list.Count(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(list.Get(k), &g_items[k]);
}

TEST(VZelListTest, SetCountFillsWithNull)
{
  VZelList list;
  list.SetCount(3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_GE(list.GetCapacity(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(list.Get(k), nullptr);
}

struct ErrorCase {
  const char* name;
  std::function<void(VZelList&)> action;
  const char* text;
};

class VZelListErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(VZelListErrorTest, RaisesAndLeavesTheListAlone)
{
  VZelList list;
  list.Insert(0, &g_items[0]);
  list.Insert(1, &g_items[1]);
  try {
    GetParam().action(list);
    FAIL() << "no EListError";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), GetParam().text);
  }
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetCapacity(), 4);
  EXPECT_EQ(list.Get(1), &g_items[1]);
}

// With two items, index 2 is the first bad one for Get and Delete, while Insert still takes it as
// an append and first fails at 3.
INSTANTIATE_TEST_SUITE_P(
    Lists, VZelListErrorTest,
    ::testing::Values(ErrorCase{"InsertPastEnd", [](VZelList& l) { l.Insert(3, nullptr); }, "List index out of bounds (3)"},
                      ErrorCase{"InsertNegative", [](VZelList& l) { l.Insert(-1, nullptr); }, "List index out of bounds (-1)"},
                      ErrorCase{"GetAtCount", [](VZelList& l) { l.Get(2); }, "List index out of bounds (2)"},
                      ErrorCase{"Delete", [](VZelList& l) { l.Delete(2); }, "List index out of bounds (2)"},
                      ErrorCase{"CapacityBelowCount", [](VZelList& l) { l.SetCapacity(1); }, "List capacity out of bounds (1)"},
                      ErrorCase{"CapacityTooLarge", [](VZelList& l) { l.SetCapacity(0x8000000); },
                                "List capacity out of bounds (134217728)"},
                      ErrorCase{"CountNegative", [](VZelList& l) { l.SetCount(-1); }, "List count out of bounds (-1)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

} // namespace
