// Routes the process's operator new and delete through the checking heap. Linked only into the
// configuration tool (and the manager's own test), never into a sanitizer build. The aligned forms are
// left to the run-time library, which pairs them with its own aligned allocation.
#include "foundation/memcheck/ZelMemCheck.h"

#include <new>
#include <type_traits>

static_assert(std::is_trivially_destructible_v<ZelMemCheck>,
              "the process heap must stay usable after static destruction");

namespace {

constinit ZelMemCheck g_processHeap;

// Shut down after the program's own static objects; the libraries' later frees go straight through.
struct ShutDownAtExit {
  ~ShutDownAtExit() { g_processHeap.ShutDown(); }
};
__attribute__((init_priority(101))) ShutDownAtExit g_shutDownAtExit;

void* Allocate(std::size_t size) noexcept
{
  // operator new (0) must give a unique block; the checking heap counts empty blocks as faults.
  if (size == 0) size = 1;
  if (size > static_cast<std::size_t>(ZelMemCheck::kMaxSize)) return nullptr;
  return g_processHeap.DebugGetMem(static_cast<std::int64_t>(size));
}

void* AllocateOrThrow(std::size_t size)
{
  for (;;) {
    if (void* p = Allocate(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler || size > static_cast<std::size_t>(ZelMemCheck::kMaxSize)) throw std::bad_alloc();
    handler();
  }
}

} // namespace

ZelMemCheck& ProcessMemCheck() { return g_processHeap; }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { g_processHeap.DebugFreeMem(p); }
void operator delete[](void* p) noexcept { g_processHeap.DebugFreeMem(p); }
void operator delete(void* p, std::size_t) noexcept { g_processHeap.DebugFreeMem(p); }
void operator delete[](void* p, std::size_t) noexcept { g_processHeap.DebugFreeMem(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { g_processHeap.DebugFreeMem(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { g_processHeap.DebugFreeMem(p); }
