/*
 * Wraps each allocation in a header and an end mark, and keeps live blocks in a table sorted by
 * size, where each entry heads a doubly linked chain of equal-sized blocks. Allocation writes the
 * marks and registers the block; freeing checks them, unlinks the block, overwrites it and hands
 * it to the raw allocator. Table, chains and total_ change together under lock_, which the public
 * calls take and the private helpers expect to be held. Problems are reported through Fault, and
 * work goes on where it can. ShutDown ends the tracking, after which blocks are passed through
 * unchecked.
 */
#include "foundation/memcheck/ZelMemCheck.h"

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Sits kHeaderSize bytes before the caller's data, with the end mark right behind that data.
// Length is the requested size; it locates both the end mark and the table entry, so it must not
// change while the block is registered.
struct ZelMemCheck::Header {
  Header* SameSizeLink;  // the next older live block of the same size
  Header* BackLink;      // the next newer one, null at the chain's head
  std::int32_t Length;
  std::uint32_t StartMark;
};
static_assert(sizeof(ZelMemCheck::SizeEntry) <= 16);
static_assert(sizeof(void*) != 8 || alignof(std::max_align_t) <= ZelMemCheck::kHeaderSize,
              "the caller's data must keep the allocator's alignment");

namespace {

// Fills the unused slots; with the largest possible Size they keep the array in ascending order up
// to capacity_.
constexpr ZelMemCheck::SizeEntry kFiller{INT32_MAX, 0, nullptr};

std::uint32_t ReadEndMark(const unsigned char* data, std::int32_t length)
{
  std::uint32_t mark;
  // The mark follows data of any length and may be unaligned, hence the copy.
  std::memcpy(&mark, data + length, sizeof mark);
  return mark;
}

} // namespace

void* ZelMemCheck::SystemAlloc(std::size_t size) { return std::malloc(size); }

int ZelMemCheck::SystemRelease(void* p)
{
  std::free(p);
  return 0;
}

std::size_t ZelMemCheck::SystemUsableSize(void* p) { return malloc_usable_size(p); }

// Derives the mark from the block's own address, so a header copied elsewhere does not pass. The
// 64 address bits are reversed and the two halves folded together: address 0x10 has bit 4 set,
// which moves to bit 59 and gives 0x08000000.
std::uint32_t ZelMemCheck::GuardMark(const void* blockStart)
{
  std::uint64_t a = reinterpret_cast<std::uintptr_t>(blockStart);
  std::uint64_t r = 0;
  for (int i = 0; i < 64; ++i, a >>= 1) r = (r << 1) | (a & 1);
  r = ~r;
  return static_cast<std::uint32_t>(r ^ (r >> 32));
}

ZelMemCheck::Header* ZelMemCheck::HeaderOf(void* p)
{
  static_assert(sizeof(Header) <= kHeaderSize);
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - kHeaderSize);
}

void ZelMemCheck::CountMemError(const char* text)
{
  std::uint32_t n = faults_.load(std::memory_order_relaxed);
  // A failed exchange reloads n, so concurrent faults are all counted until the count stops at
  // kMaxFaults.
  while (n < kMaxFaults && !faults_.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) {
  }
  // Only the pointer is kept, so text must outlive this object, as a string literal does.
  lastFault_.store(text, std::memory_order_relaxed);
}

void* ZelMemCheck::DebugGetMem(std::int64_t size)
{
  const bool track = !shutDown_.load();
  std::unique_lock guard(lock_, std::defer_lock);
  if (track) guard.lock();
  // Size 0 is reported but still yields a block of length 0, which has to be freed like the
  // others; a negative size yields null.
  if (size < 1) {
    Fault("DebugGetMem: size below 1");
    if (size < 0) return nullptr;
  }
  if (size > kMaxSize) {
    Fault("DebugGetMem: size too large");
    return nullptr;
  }
  return RawBlock(size, track);
}

void* ZelMemCheck::RawBlock(std::int64_t size, bool track)
{
  const std::size_t rawSize = static_cast<std::size_t>(size) + kOverhead;
  auto* h = static_cast<Header*>(raw_.Alloc(rawSize));
  if (!h) {
    Fault("DebugGetMem: out of memory");
    return nullptr;
  }
  const std::size_t usable = raw_.UsableSize(h);
  // A usable size of 0 means the allocator gave no answer, and the check is skipped.
  if (usable != 0 && usable < rawSize) Fault("DebugGetMem: allocator block too small");
  h->SameSizeLink = nullptr;
  h->BackLink = nullptr;
  h->Length = static_cast<std::int32_t>(size);
  h->StartMark = GuardMark(h);
  auto* data = reinterpret_cast<unsigned char*>(h) + kHeaderSize;
  const std::uint32_t end = h->StartMark;
  std::memcpy(data + size, &end, sizeof end);
  if (track) Register(h);
  std::memset(data, 0, static_cast<std::size_t>(size));
  return data;
}

int ZelMemCheck::DebugFreeMem(void* p)
{
  if (!p) return 0;
  Header* h = HeaderOf(p);
  // After ShutDown there is no registry to compare with, so the marks are not looked at either.
  if (shutDown_.load()) return raw_.Release(h);

  std::lock_guard guard(lock_);
  const bool markOk = h->StartMark == GuardMark(h);
  // Our own registry stands in for asking the allocator whether this is a live block: an unknown
  // pointer without a valid mark (a second free, a foreign pointer) is left alone.
  if (!markOk && !IsRegistered(h)) {
    Fault("DebugFreeMem: not a live block");
    return 0;
  }
  const std::int32_t length = h->Length;
  // Read as unsigned, a small negative length is huge: -1 becomes 4,294,967,295 and is reported as
  // negative, while 1,500,000,000 lands in the second branch.
  if (static_cast<std::uint32_t>(length) > 3'000'000'000u)
    Fault("DebugFreeMem: length negative");
  else if (static_cast<std::uint32_t>(length) > 1'000'000'000u)
    Fault("DebugFreeMem: length implausible");
  if (!markOk) Fault("DebugFreeMem: start mark damaged");
  const bool lengthOk = length >= 0;
  if (lengthOk && ReadEndMark(static_cast<unsigned char*>(p), length) != GuardMark(h))
    Fault("DebugFreeMem: end mark damaged");
  const std::size_t usable = raw_.UsableSize(h);
  if (usable != 0 && lengthOk && usable < static_cast<std::size_t>(length) + kOverhead)
    Fault("DebugFreeMem: allocator block smaller than length");
  // Has to precede the fill, which overwrites the links and Length that are read here.
  Unregister(h);

  // Only the bytes known to belong to the block are overwritten, even when Length is damaged.
  std::size_t fill = kHeaderSize;
  if (usable != 0)
    fill = usable;
  else if (lengthOk && length <= kMaxSize)
    fill = static_cast<std::size_t>(length) + kOverhead;
  std::memset(h, 0xEF, fill);
  const int result = raw_.Release(h);
  if (result != 0) Fault("DebugFreeMem: allocator refused the free");
  return result;
}

// Any change of size moves the data to a new block; growing from 4 to 10 bytes copies 4 and leaves
// the other 6 zero. When no new block can be had, the result is null and the old block stays valid
// and registered. Size 0 gives a block of length 0 and does not act as a free.
void* ZelMemCheck::DebugReallocMem(void* p, std::int64_t size)
{
  if (size < 0) Fault("DebugReallocMem: negative size");
  if (!p) return DebugGetMem(size);
  const std::int32_t length = HeaderOf(p)->Length;
  if (size == length) return p;
  void* q = DebugGetMem(size);
  if (!q) {
    Fault("DebugReallocMem: no new block");
    return nullptr;
  }
  const std::int64_t keep = size < length ? size : length;
  if (keep > 0) std::memcpy(q, p, static_cast<std::size_t>(keep));
  DebugFreeMem(p);
  return q;
}

// Binary search for the first entry not smaller than size. When found is false, the result is
// where that size must be inserted: with sizes 8, 16 and 32, looking for 20 gives index 2.
int ZelMemCheck::FindEntry(std::int32_t size, bool& found) const
{
  int lo = 0, hi = used_;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (table_[mid].Size < size)
      lo = mid + 1;
    else
      hi = mid;
  }
  found = lo < used_ && table_[lo].Size == size;
  return lo;
}

// Expects index from FindEntry, or the order breaks. A full table grows by a tenth plus ten slots,
// from 0 to 10 and then to 21. The new entry has Count 0 until Register adds its block. If growing
// fails, the table stays as it was and the caller has to notice.
void ZelMemCheck::InsertEntry(int index, std::int32_t size)
{
  if (used_ == capacity_) {
    const int newCapacity = capacity_ / 10 + used_ + 1 + 9;
    auto* grown = static_cast<SizeEntry*>(std::malloc(sizeof(SizeEntry) * newCapacity));
    if (!grown) {
      Fault("size table: out of memory");
      return;
    }
    if (used_ > 0) std::memcpy(grown, table_, sizeof(SizeEntry) * used_);
    for (int i = used_; i < newCapacity; ++i) grown[i] = kFiller;
    std::free(table_);
    table_ = grown;
    capacity_ = newCapacity;
  }
  std::memmove(table_ + index + 1, table_ + index, sizeof(SizeEntry) * (used_ - index));
  table_[index] = SizeEntry{size, 0, nullptr};
  ++used_;
  if (used_ > maxUsed_) maxUsed_ = used_;
}

void ZelMemCheck::RemoveEntry(int index)
{
  const int remaining = used_ - 1;
  // Shrinks to the exact number left once over half the slots would be idle: a capacity of 21 is
  // kept with 8 entries left and cut to 7 with 7 left.
  if (2 * remaining + 5 < capacity_) {
    SizeEntry* shrunk = nullptr;
    if (remaining > 0) {
      shrunk = static_cast<SizeEntry*>(std::malloc(sizeof(SizeEntry) * remaining));
      if (!shrunk) {
        Fault("size table: out of memory");
        // The entry then stays in the table with Count 0, and a later block of that size can use
        // it again.
        return;
      }
      std::memcpy(shrunk, table_, sizeof(SizeEntry) * index);
      std::memcpy(shrunk + index, table_ + index + 1, sizeof(SizeEntry) * (remaining - index));
    }
    std::free(table_);
    table_ = shrunk;
    capacity_ = remaining;
  } else {
    std::memmove(table_ + index, table_ + index + 1, sizeof(SizeEntry) * (remaining - index));
    table_[remaining] = kFiller;
  }
  used_ = remaining;
}

void ZelMemCheck::VerifyTotals()
{
  std::int64_t sum = 0;
  for (int i = 0; i < used_; ++i) sum += static_cast<std::int64_t>(table_[i].Count) * table_[i].Size;
  if (sum != total_) Fault("size table: totals disagree");
}

void ZelMemCheck::Register(Header* h)
{
  bool found;
  const int i = FindEntry(h->Length, found);
  if (!found) {
    InsertEntry(i, h->Length);
    if (i >= used_ || table_[i].Size != h->Length) return; // the table could not grow
  }
  // Taken only after InsertEntry, which may have moved the table.
  SizeEntry& e = table_[i];
  ++e.Count;
  total_ += h->Length;
  h->SameSizeLink = static_cast<Header*>(e.First);
  h->BackLink = nullptr;
  if (h->SameSizeLink) h->SameSizeLink->BackLink = h;
  e.First = h;
  // Summing walks the whole table, so it is done only when an entry is added or removed.
  if (!found) VerifyTotals();
}

// Looks for the address itself in the chain that h->Length selects. The walk ends after Count
// blocks, so a damaged chain that loops cannot hold it up.
bool ZelMemCheck::IsRegistered(Header* h) const
{
  bool found;
  const int i = FindEntry(h->Length, found);
  if (!found) return false;
  const SizeEntry& e = table_[i];
  auto* b = static_cast<Header*>(e.First);
  for (int n = 0; b && n < e.Count; ++n, b = b->SameSizeLink)
    if (b == h) return true;
  return false;
}

void ZelMemCheck::Unregister(Header* h)
{
  const std::int32_t length = h->Length;
  total_ -= length;
  if (total_ < 0) Fault("unregister: total below 0");
  if (length < 0) {
    Fault("unregister: negative length");
    return;
  }
  bool found;
  const int i = FindEntry(length, found);
  // An entry with Count 0 can remain when RemoveEntry got no memory, so finding the size alone
  // does not prove a live block.
  if (!found || table_[i].Count == 0) {
    Fault("unregister: memory that was not allocated");
    return;
  }
  SizeEntry& e = table_[i];
  --e.Count;
  // A block in its chain agrees with both neighbours; only when it does not is the chain walked.
  Header* prev = h->BackLink;
  Header* next = h->SameSizeLink;
  // In a chain C, B, A, block B passes when C points on to it and A points back to it; the newest
  // block has no BackLink and must be e.First.
  bool linked = (prev ? prev->SameSizeLink == h : e.First == h) && (!next || next->BackLink == h);
  if (!linked) {
    prev = nullptr;
    auto* b = static_cast<Header*>(e.First);
    // Count is already lowered, so the limit allows as many steps as the chain had blocks.
    for (int steps = 0; b && b != h && steps <= e.Count; ++steps) {
      prev = b;
      b = b->SameSizeLink;
    }
    linked = b == h;
  }
  if (linked) {
    if (prev) prev->SameSizeLink = next;
    else e.First = next;
    if (next) next->BackLink = prev;
  } else {
    Fault("unregister: block not in its chain");
  }
  if (e.Count == 0) {
    RemoveEntry(i);
    VerifyTotals();
  }
}

// Walks every chain without repairing anything. Findings show up as faults, not in the return
// value.
bool ZelMemCheck::CheckHeap()
{
  std::lock_guard guard(lock_);
  for (int i = 0; i < used_; ++i) {
    const SizeEntry& e = table_[i];
    auto* b = static_cast<Header*>(e.First);
    // Null or misaligned pointers are rejected before they are followed; the same test guards each
    // next link below.
    if (e.Count == 0 || !b || reinterpret_cast<std::uintptr_t>(b) % 16 != 0) {
      Fault("CheckHeap: bad table entry");
      continue;
    }
    if (b->BackLink) Fault("CheckHeap: back link broken");
    for (int n = 0; n < e.Count; ++n) {
      if (b->Length < e.Size) Fault("CheckHeap: length below its entry's size");
      if (b->StartMark != GuardMark(b)) Fault("CheckHeap: start mark damaged");
      if (b->Length >= 0 &&
          ReadEndMark(reinterpret_cast<unsigned char*>(b) + kHeaderSize, b->Length) != GuardMark(b))
        Fault("CheckHeap: end mark damaged");
      Header* next = b->SameSizeLink;
      if (n + 1 == e.Count) {
        if (next) Fault("CheckHeap: chain longer than its count");
        break;
      }
      if (!next || reinterpret_cast<std::uintptr_t>(next) % 16 != 0) {
        Fault("CheckHeap: chain broken");
        break;
      }
      if (next->BackLink != b) Fault("CheckHeap: back link broken");
      b = next;
    }
  }
  return false;
}

// The table is judged before it is released. A leaked block of 16 bytes shows up in both total_
// and used_, one of length 0 only in used_. Leaked blocks are not freed and can still be passed to
// DebugFreeMem. A second call does nothing.
void ZelMemCheck::ShutDown()
{
  std::lock_guard guard(lock_);
  if (shutDown_.load()) return;
  if (total_ > 0) Fault("shut-down: not everything was freed");
  if (total_ < 0) Fault("shut-down: more freed than allocated");
  if (used_ > 0) Fault("shut-down: size table not empty");
  if (maxUsed_ > kSizeEntryLimit) Fault("shut-down: too many block sizes");
  std::free(table_);
  table_ = nullptr;
  capacity_ = used_ = 0;
  shutDown_.store(true);
}

std::int64_t ZelMemCheck::TotalSize()
{
  std::lock_guard guard(lock_);
  return total_;
}

int ZelMemCheck::SizeEntryCount()
{
  std::lock_guard guard(lock_);
  return used_;
}

int ZelMemCheck::MaxSizeEntries()
{
  std::lock_guard guard(lock_);
  return maxUsed_;
}

// Returns the full number of entries even when maxCount cut the copy short, so the caller can tell
// and retry with more room.
int ZelMemCheck::CopySizeTable(SizeEntry* out, int maxCount)
{
  std::lock_guard guard(lock_);
  for (int i = 0; i < used_ && i < maxCount; ++i) out[i] = table_[i];
  return used_;
}
