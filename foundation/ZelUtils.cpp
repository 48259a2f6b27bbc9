#include "foundation/ZelUtils.h"

#include <mutex>

namespace {

std::mutex g_hookLock;
DebugNoteHook g_hook;

} // namespace

void DebugNote(const std::string& msg)
{
  DebugNoteHook hook;
  {
    std::lock_guard lock(g_hookLock);
    hook = g_hook;
  }
  if (hook) hook(msg);
}

DebugNoteHook SetDebugNoteHook(DebugNoteHook hook)
{
  std::lock_guard lock(g_hookLock);
  std::swap(g_hook, hook);
  return hook;
}

bool TimeoutElapsed(uint32_t start, uint32_t timeout, uint32_t now)
{
  if (now < start) {
    const bool wrapped = (start & 0x80000000u) && !(now & 0x80000000u);
    if (!wrapped) return true;
    now += 0x80000000u;
    start -= 0x80000000u;
  }
  return now - start > timeout;
}

void DecWrap(uint32_t& x, uint32_t delta) { x -= delta; }
