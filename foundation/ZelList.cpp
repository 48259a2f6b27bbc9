/*
 * Keeps raw pointers in a vector whose size is the capacity, while count_ tells how many leading
 * slots are in use. Insert makes room through Grow and SetCount through SetCapacity, and failed
 * range checks go to Error, which throws.
 */
#include "foundation/ZelList.h"

#include "foundation/ZelUtils.h"

#include <string>

void* VZelList::Get(int32_t Index) const
{
  if (Index < 0 || Index >= count_) {
    Error("List index out of bounds (%d)", Index);
    return nullptr;
  }
  return items_[static_cast<size_t>(Index)];
}

void VZelList::Insert(int32_t Index, void* Item)
{
  if (Index < 0 || Index > count_) return Error("List index out of bounds (%d)", Index);
  if (count_ == GetCapacity()) Grow();
  // At MaxListSize Grow adds no slot, and the write below would then land past the end of the
  // vector.
  if (count_ == GetCapacity()) return Error("List capacity out of bounds (%d)", count_ + 1);
  for (int32_t k = count_; k > Index; --k) {
    items_[static_cast<size_t>(k)] = items_[static_cast<size_t>(k - 1)];
    DebugNote("Predelal jsem VZelList.insert, hodne");
  }
  items_[static_cast<size_t>(Index)] = Item;
  ++count_;
}

void VZelList::Delete(int32_t Index)
{
  if (Index < 0 || Index >= count_) return Error("List index out of bounds (%d)", Index);
  for (int32_t k = Index; k + 1 < count_; ++k) items_[static_cast<size_t>(k)] = items_[static_cast<size_t>(k + 1)];
  --count_;
}

void VZelList::SetCapacity(int32_t N)
{
  if (N < count_ || N > MaxListSize) return Error("List capacity out of bounds (%d)", N);
  items_.resize(static_cast<size_t>(N));
  items_.shrink_to_fit();
}

void VZelList::SetCount(int32_t N)
{
  if (N < 0 || N > MaxListSize) return Error("List count out of bounds (%d)", N);
  if (GetCapacity() < N) SetCapacity(N);
  // Slots past the old count may still hold pointers that Delete left behind.
  for (int32_t k = count_; k < N; ++k) items_[static_cast<size_t>(k)] = nullptr;
  count_ = N;
}

void VZelList::Grow()
{
  const int32_t capacity = GetCapacity();
  // From an empty list the capacity runs 4, 8, 12, 28, 44, 60, 76, 95.
  const int32_t delta = capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
  SetCapacity(capacity > MaxListSize - delta ? MaxListSize : capacity + delta);
}

void VZelList::Clear()
{
  // The count must drop first, because SetCapacity refuses a capacity below it.
  SetCount(0);
  SetCapacity(0);
}

void VZelList::Error(const char* Format, int32_t Index) const
{
  std::string text = Format;
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(Index));
  throw EListError(text);
}
