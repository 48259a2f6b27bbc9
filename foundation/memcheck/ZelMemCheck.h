#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// A checking heap: every block carries its length, links to its neighbours among the live blocks of the
// same size and two guard marks around the caller's data. New blocks are zeroed, freed blocks are overwritten with
// 0xEF, live blocks are kept in a table by size, and every inconsistency is counted, never raised.
//
// Block layout (64-bit): link (8), back link (8), Length (4), StartMark (4), 8 unused, data (16-byte
// aligned), EndMark (4). The back link lets a release unlink its block at once: a walk along the chain
// made freeing many long-lived blocks of one size (a window's teardown) quadratic.
//
// Nothing here may allocate through operator new: the process-wide instance serves operator new itself.
class ZelMemCheck {
public:
  // The allocator underneath. Release returns 0 on success; UsableSize returns 0 when it cannot tell.
  struct RawHeap {
    void* (*Alloc)(std::size_t size);
    int (*Release)(void* p);
    std::size_t (*UsableSize)(void* p);
  };
  struct SizeEntry {
    std::int32_t Size;
    std::int32_t Count;
    void* First; // header of the most recently allocated live block of that size
  };

  static constexpr std::size_t kHeaderSize = 32;
  static constexpr std::size_t kOverhead = kHeaderSize + 4;
  static constexpr std::int64_t kMaxSize = INT32_MAX - static_cast<std::int64_t>(kOverhead);
  static constexpr std::uint32_t kMaxFaults = 2'100'000'000u;
  static constexpr int kSizeEntryLimit = 332;

  constexpr ZelMemCheck() : ZelMemCheck(SystemHeap()) {}
  constexpr explicit ZelMemCheck(RawHeap raw) : raw_(raw) {}
  // Trivial on purpose: the process-wide instance must outlive every static destructor.
  ~ZelMemCheck() = default;
  ZelMemCheck(const ZelMemCheck&) = delete;
  ZelMemCheck& operator=(const ZelMemCheck&) = delete;

  static constexpr RawHeap SystemHeap() { return {&SystemAlloc, &SystemRelease, &SystemUsableSize}; }

  // Size zeroed bytes, or nullptr. A size below 1 is a fault; a negative or oversized one gives nullptr.
  void* DebugGetMem(std::int64_t size);
  // Releases a block from DebugGetMem; gives the underlying allocator's result (0 for success).
  int DebugFreeMem(void* p);
  void* DebugReallocMem(void* p, std::int64_t size);
  // Walks every live block and counts what is wrong; returns false in every case.
  bool CheckHeap();
  void CountMemError(const char* text);

  // End of the run: counts what is still live. Later frees go straight to the underlying allocator,
  // later allocations are no longer tracked.
  void ShutDown();

  std::uint32_t MemErrorCount() const { return faults_.load(std::memory_order_relaxed); }
  const char* LastFaultText() const { return lastFault_.load(std::memory_order_relaxed); }
  std::int64_t TotalSize();
  int SizeEntryCount();
  int MaxSizeEntries();
  // Copies up to maxCount table entries into out; returns the number in use.
  int CopySizeTable(SizeEntry* out, int maxCount);

private:
  struct Header;
  static void* SystemAlloc(std::size_t size);
  static int SystemRelease(void* p);
  static std::size_t SystemUsableSize(void* p);
  static std::uint32_t GuardMark(const void* blockStart);
  static Header* HeaderOf(void* p);
  void* RawBlock(std::int64_t size, bool track);
  int FindEntry(std::int32_t size, bool& found) const;
  void Register(Header* h);
  bool IsRegistered(Header* h) const;
  void Unregister(Header* h);
  void RemoveEntry(int index);
  void InsertEntry(int index, std::int32_t size);
  void VerifyTotals();
  void Fault(const char* text) { CountMemError(text); }

  RawHeap raw_;
  std::mutex lock_;
  std::atomic<std::uint32_t> faults_{0};
  std::atomic<const char*> lastFault_{nullptr};
  std::atomic<bool> shutDown_{false};
  SizeEntry* table_ = nullptr;
  int capacity_ = 0;
  int used_ = 0;
  int maxUsed_ = 0;
  std::int64_t total_ = 0;
};

// The instance behind the global operator new and delete when the replacement is linked in.
ZelMemCheck& ProcessMemCheck();
