/*
 * Sorts caller-owned items through callbacks. MergeSortA merges recursively, borrowing half the
 * array as buffer, then may test neighbours and pass failures to the shared reporter. BitonicSort
 * touches no items itself and issues index pairs to the caller's exchange callback. The reporter
 * is state shared between threads and is guarded by its mutex.
 */
#include "foundation/ZelSort.h"

#include "foundation/ZelUtils.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_reporterLock;
SortCheckReporter g_reporter;

void ReportCheckFailure()
{
  SortCheckReporter reporter;
  {
    // The copy lets the reporter run unlocked, so it may itself call SetSortCheckReporter without
    // deadlock.
    std::lock_guard lock(g_reporterLock);
    reporter = g_reporter;
  }
  if (reporter) reporter("Chyba v ZelUtils.MergeSortA", "Error");
  else DebugNote("Chyba v ZelUtils.MergeSortA");
}

class MergeSorter {
public:
  MergeSorter(void** items, void* context, const TInOrder& inOrder, int count)
      : items_(items), context_(context), inOrder_(inOrder)
  {
    // The longest run Sort copies here is half the items, rounded up: 7 items need 4 slots.
    work_.resize(static_cast<size_t>((count + 1) / 2));
  }

  void Sort(int first, int count)
  {
    if (count <= 3) return InsertionSort(first, count);
    const int half = (count + 1) / 2;
    Sort(first, half);
    Sort(first + half, count - half);
    // With the first half moved out, out stays half - a slots behind b, so no unread item is
    // overwritten. Leftovers of the second half already stand in place.
    std::copy(items_ + first, items_ + first + half, work_.begin());
    int a = 0, b = first + half, out = first;
    const int bEnd = first + count;
    // Taking from the first half whenever it may stand first keeps equal items in order.
    while (a < half && b < bEnd) items_[out++] = inOrder_(work_[a], items_[b], context_) ? work_[a++] : items_[b++];
    while (a < half) items_[out++] = work_[a++];
  }

private:
  void InsertionSort(int first, int count)
  {
    for (int k = first + 1; k < first + count; ++k)
      for (int j = k; j > first && !inOrder_(items_[j - 1], items_[j], context_); --j) std::swap(items_[j - 1], items_[j]);
  }

  void** items_;
  void* context_;
  const TInOrder& inOrder_;
  std::vector<void*> work_;
};

} // namespace

void MergeSortA(void** Items, int Count, void* Context, bool Check, const TInOrder& InOrder)
{
  if (Count > 1) MergeSorter(Items, Context, InOrder, Count).Sort(0, Count);
  if (!Check) return;
  // A strict less-than as InOrder fails here on equal neighbours, because it returns false for
  // them.
  for (int k = 0; k + 1 < Count; ++k)
    if (!InOrder(Items[k], Items[k + 1], Context)) ReportCheckFailure();
}

SortCheckReporter SetSortCheckReporter(SortCheckReporter reporter)
{
  std::lock_guard lock(g_reporterLock);
  std::swap(g_reporter, reporter);
  return reporter;
}

void BitonicSort(int First, int Last, bool Direction, const TCompareExchange& CompareExchange, void* Context)
{
  if (Last - First < 2) return;
  int p = 1;
  while (p < Last - First) p *= 2;
  auto pair = [&](int lower, int higher) {
    // Partners beyond the end are skipped as if they held items sorting last. For 3 items p is 4,
    // and the pairs left are (0,1), (1,2), (0,1).
    if (higher >= Last) return;
    if (Direction) CompareExchange(lower, higher, Context);
    else CompareExchange(higher, lower, Context);
  };
  for (int b = 1; b < p; b *= 2) {
    for (int s = First; s < Last; s += 2 * b)
      for (int i = 0; i < b; ++i) pair(s + i, s + 2 * b - 1 - i);
    for (int d = b / 2; d >= 1; d /= 2)
      for (int s = First; s < Last; s += 2 * d)
        for (int i = s; i < s + d; ++i) pair(i, i + d);
  }
}
