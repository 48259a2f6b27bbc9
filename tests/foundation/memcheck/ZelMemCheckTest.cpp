/*
 * Checks ZelMemCheck, a heap layer that puts a header before and an end mark after each block,
 * chains live blocks by size and counts faults instead of stopping. The fixture runs it over a
 * small raw heap that fills new blocks with garbage and holds released ones back, so tests can
 * damage marks and links or read freed bytes. Tests then compare the fault count, the total size
 * and the size table. The last test uses the process-wide heap behind operator new instead.
 */
#include "foundation/memcheck/ZelMemCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// An underlying heap that keeps released blocks until the test ends, so their bytes can be inspected.
struct KeptBlocks {
  // The arrays are written without a bounds check and released blocks still count, so one test may
  // make at most 64 raw allocations in all.
  static constexpr int kMax = 64;
  void* released[kMax];
  int releasedCount = 0;
  void* allocated[kMax];
  std::size_t allocatedSize[kMax];
  int allocatedCount = 0;
};
// The raw heap is given as plain function pointers, which carry no object, so they reach the
// running test's records through this.
KeptBlocks* g_kept = nullptr;

void* KeptAlloc(std::size_t size)
{
  // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 17 becomes 32.
  void* p = std::aligned_alloc(16, (size + 15) / 16 * 16);
  std::memset(p, 0xAA, size); // garbage, so zeroing shows
  g_kept->allocated[g_kept->allocatedCount] = p;
  g_kept->allocatedSize[g_kept->allocatedCount++] = size;
  return p;
}
int KeptRelease(void* p)
{
  g_kept->released[g_kept->releasedCount++] = p;
  return 0;
}
std::size_t KeptUsableSize(void*) { return 0; }

class MemCheckTest : public ::testing::Test {
protected:
  // The members are built before this body runs, so the heap must not ask for raw memory while it
  // is being constructed.
  MemCheckTest() { g_kept = &kept; }
  ~MemCheckTest() override
  {
    // Shut down first, while blocks still live can be read. Memory is then freed by the allocation
    // list, which covers leaked blocks too. One test has already shut the heap down, so a second
    // call has to work.
    heap.ShutDown();
    for (int i = 0; i < kept.allocatedCount; ++i) std::free(kept.allocated[i]);
    g_kept = nullptr;
  }
  // The raw block starts kHeaderSize bytes before the address the caller was given.
  bool WasReleased(void* data) const
  {
    for (int i = 0; i < kept.releasedCount; ++i)
      if (static_cast<unsigned char*>(kept.released[i]) + ZelMemCheck::kHeaderSize == data) return true;
    return false;
  }

  KeptBlocks kept;
  ZelMemCheck heap{ZelMemCheck::RawHeap{&KeptAlloc, &KeptRelease, &KeptUsableSize}};
};

TEST_F(MemCheckTest, NewBlockIsZeroedAlignedAndFreedBlockHoldsEF)
{
  auto* p = static_cast<unsigned char*>(heap.DebugGetMem(10));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(heap.TotalSize(), 10);

  EXPECT_EQ(heap.DebugFreeMem(p), 0);
  ASSERT_TRUE(WasReleased(p));
  const auto* raw = static_cast<unsigned char*>(kept.released[0]);
  // The fill covers header, data and end mark. Reading it after the free is possible only because
  // KeptRelease holds the memory.
  for (std::size_t i = 0; i < 10 + ZelMemCheck::kOverhead; ++i) EXPECT_EQ(raw[i], 0xEF) << i;
  EXPECT_EQ(heap.TotalSize(), 0);
  EXPECT_EQ(heap.MemErrorCount(), 0u);
}

TEST_F(MemCheckTest, DamagedEndMarkIsCountedOnceAndStillFreed)
{
  auto* p = static_cast<unsigned char*>(heap.DebugGetMem(10));
  // Data takes bytes 0 to 9, so this is the first byte of the end mark.
  p[10] ^= 0xFF;
  heap.DebugFreeMem(p);
  EXPECT_EQ(heap.MemErrorCount(), 1u);
  EXPECT_TRUE(WasReleased(p));
  EXPECT_EQ(heap.SizeEntryCount(), 0);
}

TEST_F(MemCheckTest, SizeTableKeepsOneEntryPerLiveSize)
{
  void* a = heap.DebugGetMem(24);
  void* b = heap.DebugGetMem(8);
  void* c = heap.DebugGetMem(24);
  ZelMemCheck::SizeEntry table[4];
  // Three blocks but two sizes. Entries come in ascending size, not in the order of allocation.
  ASSERT_EQ(heap.CopySizeTable(table, 4), 2);
  EXPECT_EQ(table[0].Size, 8);
  EXPECT_EQ(table[0].Count, 1);
  EXPECT_EQ(table[1].Size, 24);
  EXPECT_EQ(table[1].Count, 2);

  heap.DebugFreeMem(b);
  ASSERT_EQ(heap.CopySizeTable(table, 4), 1);
  EXPECT_EQ(table[0].Size, 24);
  EXPECT_EQ(table[0].Count, 2);
  // Freeing the older block unlinks it from the middle of the chain.
  heap.DebugFreeMem(a);
  heap.DebugFreeMem(c);
  EXPECT_EQ(heap.SizeEntryCount(), 0);
  // The highest number of entries held at one time, which stays after the table has emptied.
  EXPECT_EQ(heap.MaxSizeEntries(), 2);
  EXPECT_EQ(heap.MemErrorCount(), 0u);
}

// Blocks of one size freed in every kind of order: each release unlinks its block and the chain left
// behind stays whole, both ways.
TEST_F(MemCheckTest, ChainStaysWholeWhateverOrderBlocksAreFreedIn)
{
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}, {1, 3, 0, 2, 4}};
  for (const std::vector<int>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    void* blocks[5];
    for (void*& p : blocks) p = heap.DebugGetMem(40);
    int live = 5;
    for (int index : order) {
      heap.DebugFreeMem(blocks[index]);
      --live;
      // Walks the chain after each release, so a bad link is counted at the step that caused it.
      // The blocks share one size, so a table of one entry is enough.
      heap.CheckHeap();
      ZelMemCheck::SizeEntry table[1];
      EXPECT_EQ(heap.CopySizeTable(table, 1), live > 0 ? 1 : 0);
      if (live > 0) {
        EXPECT_EQ(table[0].Count, live);
      }
    }
    EXPECT_EQ(heap.TotalSize(), 0);
    EXPECT_EQ(heap.MemErrorCount(), 0u);
  }
}

// A block whose own links were overwritten is still found by walking its chain and freed; a check of
// the heap first counts the broken link.
TEST_F(MemCheckTest, DamagedBackLinkIsCountedAndTheBlockStillFreed)
{
  void* older = heap.DebugGetMem(24);
  void* middle = heap.DebugGetMem(24);
  void* newer = heap.DebugGetMem(24);
  // The back link sits right after the forward link at the block start.
  void* wrong = newer;
  // Overwrites the back link of the middle block with an address that is not its neighbour's
  // start.
  std::memcpy(static_cast<unsigned char*>(middle) - ZelMemCheck::kHeaderSize + sizeof(void*), &wrong, sizeof wrong);
  heap.CheckHeap();
  EXPECT_EQ(heap.MemErrorCount(), 1u);
  heap.DebugFreeMem(middle);
  EXPECT_TRUE(WasReleased(middle));
  heap.CheckHeap();
  // Still 1: freeing the middle block joined its neighbours again, and neither that free nor this
  // check counts another fault.
  EXPECT_EQ(heap.MemErrorCount(), 1u);
  heap.DebugFreeMem(older);
  heap.DebugFreeMem(newer);
  EXPECT_EQ(heap.SizeEntryCount(), 0);
  EXPECT_EQ(heap.MemErrorCount(), 1u);
}

TEST_F(MemCheckTest, ManySizesGrowAndShrinkTheTable)
{
  std::vector<void*> blocks;
  for (int size = 1; size <= 40; ++size) blocks.push_back(heap.DebugGetMem(size));
  EXPECT_EQ(heap.SizeEntryCount(), 40);
  // Sizes go out in ascending order, so each free removes the first entry of the table.
  for (void* p : blocks) heap.DebugFreeMem(p);
  EXPECT_EQ(heap.SizeEntryCount(), 0);
  EXPECT_EQ(heap.TotalSize(), 0);
  EXPECT_EQ(heap.MemErrorCount(), 0u);
}

// An equal size gives back the same block. A smaller one still moves: the first 4 of the 10 bytes
// are copied and the old block is released.
TEST_F(MemCheckTest, ReallocKeepsSameSizeAndCopiesThePrefix)
{
  auto* p = static_cast<unsigned char*>(heap.DebugGetMem(10));
  for (int i = 0; i < 10; ++i) p[i] = static_cast<unsigned char>(i + 1);
  EXPECT_EQ(heap.DebugReallocMem(p, 10), p);

  auto* q = static_cast<unsigned char*>(heap.DebugReallocMem(p, 4));
  ASSERT_NE(q, p);
  EXPECT_EQ(std::memcmp(q, "\x01\x02\x03\x04", 4), 0);
  EXPECT_TRUE(WasReleased(p));
  EXPECT_EQ(heap.TotalSize(), 4);
  heap.DebugFreeMem(q);
  EXPECT_EQ(heap.MemErrorCount(), 0u);
}

TEST_F(MemCheckTest, CheckHeapAlwaysGivesFalseAndCountsDamage)
{
  auto* p = static_cast<unsigned char*>(heap.DebugGetMem(16));
  EXPECT_FALSE(heap.CheckHeap());
  EXPECT_EQ(heap.MemErrorCount(), 0u);
  p[16] ^= 1;
  EXPECT_FALSE(heap.CheckHeap());
  EXPECT_EQ(heap.MemErrorCount(), 1u);
  // Puts the end mark right again, so that the free does not count the damage a second time.
  p[16] ^= 1;
  heap.DebugFreeMem(p);
  EXPECT_EQ(heap.MemErrorCount(), 1u);
}

TEST_F(MemCheckTest, ShutDownCountsTheLeakAndTheRemainingEntry)
{
  void* p = heap.DebugGetMem(10);
  heap.ShutDown();
  // One fault for the leaked block and one for the size entry it left behind.
  EXPECT_EQ(heap.MemErrorCount(), 2u);
  // After shut-down a free goes straight to the underlying heap.
  heap.DebugFreeMem(p);
  EXPECT_TRUE(WasReleased(p));
  EXPECT_EQ(heap.MemErrorCount(), 2u);
}

// Freeing null is no fault. A negative or too large size counts one fault each and never reaches
// the raw heap, while size 0 counts a fault but still gives a block.
TEST_F(MemCheckTest, BadRequestsAreGuarded)
{
  EXPECT_EQ(heap.DebugFreeMem(nullptr), 0);
  EXPECT_EQ(heap.MemErrorCount(), 0u);
  EXPECT_EQ(heap.DebugGetMem(-1), nullptr);
  EXPECT_EQ(heap.DebugGetMem(ZelMemCheck::kMaxSize + 1), nullptr);
  EXPECT_EQ(kept.allocatedCount, 0);
  EXPECT_EQ(heap.MemErrorCount(), 2u);

  void* p = heap.DebugGetMem(0); // a fault, but the block is usable
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(heap.MemErrorCount(), 3u);
  heap.DebugFreeMem(p);
}

// The size has already been taken off the total by the first free, so the second must change
// nothing but the fault count.
TEST_F(MemCheckTest, SecondFreeIsCountedAndNotPassedOn)
{
  void* p = heap.DebugGetMem(32);
  heap.DebugFreeMem(p);
  heap.DebugFreeMem(p);
  EXPECT_EQ(heap.MemErrorCount(), 1u);
  EXPECT_EQ(kept.releasedCount, 1);
  EXPECT_EQ(heap.TotalSize(), 0);
}

TEST_F(MemCheckTest, FaultCounterIsExactAcrossThreads)
{
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this] {
      for (int i = 0; i < 10000; ++i) heap.CountMemError("test");
    });
  for (auto& t : threads) t.join();
  // 4 threads times 10000 calls; an update lost between threads would make it less.
  EXPECT_EQ(heap.MemErrorCount(), 40000u);
  EXPECT_STREQ(heap.LastFaultText(), "test");
}

// The replaced operator new of this executable routes through the process-wide manager.
TEST(ProcessMemCheckTest, OperatorNewGoesThroughTheCheckingHeap)
{
  ZelMemCheck& heap = ProcessMemCheck();
  // Other code in the process allocates here too, so faults and total size are compared with their
  // values at the start.
  const std::uint32_t faults = heap.MemErrorCount();
  const std::int64_t before = heap.TotalSize();
  auto* p = new unsigned char[100];
  EXPECT_EQ(heap.TotalSize(), before + 100);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  delete[] p;
  EXPECT_EQ(heap.TotalSize(), before);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        std::vector<int> v(static_cast<std::size_t>(i % 50 + 1), i);
        // Lengths run from 20 to 89, too long for libstdc++ to keep inside the string object, so
        // each one allocates.
        std::string s(static_cast<std::size_t>(i % 70 + 20), 'x');
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(heap.CheckHeap());
  EXPECT_EQ(heap.MemErrorCount(), faults);
}

} // namespace
