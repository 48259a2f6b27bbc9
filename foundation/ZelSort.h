#pragma once
#include <functional>
#include <string>

// True when A may stand before B; must be true for equal items.
using TInOrder = std::function<bool(void* A, void* B, void* Context)>;
// Compares the items at I and J and exchanges them when out of order, so that I sorts first.
using TCompareExchange = std::function<void(int I, int J, void* Context)>;

// Sorts the first Count pointers of Items in place, stably. With Check, every neighbouring pair
// is tested afterwards and each pair out of order is reported.
void MergeSortA(void** Items, int Count, void* Context, bool Check, const TInOrder& InOrder);

// Reports a failed sort check ("Chyba v ZelUtils.MergeSortA", caption "Error"). The user-interface
// layer installs a message box; the default passes the text to DebugNote.
using SortCheckReporter = std::function<void(const std::string& Text, const std::string& Caption)>;
SortCheckReporter SetSortCheckReporter(SortCheckReporter reporter);

// Orders the caller's items at First .. Last - 1 with a bitonic sorting network. Direction true
// hands each pair as (lower index, higher index), false as (higher, lower).
void BitonicSort(int First, int Last, bool Direction, const TCompareExchange& CompareExchange, void* Context);
