/*
 * Runs two sorters over small inputs of growing size and compares the results with a known order.
 * MergeSortA reorders an array of untyped pointers through a comparison callback, while
 * BitonicSort never sees the data and only names index pairs for its callback to compare and
 * exchange.
 */
#include "foundation/ZelSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Item {
  int key;
  int order;
};

// Equal keys answer true, meaning the pair already stands in order; with < they would look
// misplaced and the stability check below could fail.
bool ByKey(void* a, void* b, void*) { return static_cast<Item*>(a)->key <= static_cast<Item*>(b)->key; }

TEST(MergeSortATest, SortsStablyAtEverySize)
{
  std::mt19937 random(3);
  for (int count = 0; count < 40; ++count) {
    std::vector<Item> items(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) items[static_cast<size_t>(k)] = {static_cast<int>(random() % 5), k};
    std::vector<void*> pointers;
    for (Item& item : items) pointers.push_back(&item);
    MergeSortA(pointers.data(), count, nullptr, false, ByKey);
    for (int k = 0; k + 1 < count; ++k) {
      const Item* a = static_cast<Item*>(pointers[static_cast<size_t>(k)]);
      const Item* b = static_cast<Item*>(pointers[static_cast<size_t>(k) + 1]);
      ASSERT_TRUE(a->key < b->key || (a->key == b->key && a->order < b->order)) << "count " << count;
    }
  }
}

TEST(MergeSortATest, CheckReportsEachPairOutOfOrder)
{
  std::vector<std::pair<std::string, std::string>> reports;
  const SortCheckReporter previous =
      SetSortCheckReporter([&](const std::string& text, const std::string& caption) { reports.emplace_back(text, caption); });
  std::vector<Item> items{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
  std::vector<void*> pointers;
  for (Item& item : items) pointers.push_back(&item);
  MergeSortA(pointers.data(), 5, nullptr, true, [](void*, void*, void*) { return false; });
  // Restored before the first ASSERT, which on failure leaves the function and would let the
  // reporter outlive the vector it writes to.
  SetSortCheckReporter(previous);
  // Five items have four neighbouring pairs, and the callback rejects each of them.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].first, "Chyba v ZelUtils.MergeSortA");
  EXPECT_EQ(reports[0].second, "Error");
}

TEST(BitonicSortTest, SortsBothWaysAtEverySize)
{
  std::mt19937 random(5);
  for (int count = 0; count < 33; ++count) {
    for (const bool ascending : {true, false}) {
      std::vector<int> values(static_cast<size_t>(count) + 2, -1); // one guard slot each side
      for (int k = 1; k <= count; ++k) values[static_cast<size_t>(k)] = static_cast<int>(random() % 50);
      std::vector<int> expected(values.begin() + 1, values.end() - 1);
      if (ascending) std::sort(expected.begin(), expected.end());
      else std::sort(expected.rbegin(), expected.rend());
      int calls = 0;
      // The end index is exclusive: for count 3 the sorter works on slots 1 to 3 and must not name
      // 0 or 4.
      BitonicSort(1, count + 1, ascending,
                  [&](int i, int j, void*) {
                    ++calls;
                    ASSERT_TRUE(i >= 1 && i <= count && j >= 1 && j <= count);
                    // The smaller value goes to i whatever the direction, so a descending result
                    // depends on the sorter passing the pair the other way round.
                    if (values[static_cast<size_t>(j)] < values[static_cast<size_t>(i)])
                      std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
                  },
                  nullptr);
      EXPECT_EQ(std::vector<int>(values.begin() + 1, values.end() - 1), expected) << count;
      if (count < 2) {
        EXPECT_EQ(calls, 0);
      }
    }
  }
}

} // namespace
