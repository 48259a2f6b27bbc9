#include "platform/DebugNote.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_hookLock;
DebugNoteHook g_hook = DebugNoteToWarning;
std::atomic<bool> g_runStepsShown{false};

} // namespace

void DebugNoteToWarning(const std::string& msg) { qWarning("DebugNote: %s", msg.c_str()); }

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

void SetRunStepsShown(bool shown) { g_runStepsShown = shown; }

void RunStep(const char* name)
{
  if (!g_runStepsShown) return;
  // The steady clock is the system's monotonic one, which a script that starts the run can read too.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(stderr, "step %.1f %s\n", std::chrono::duration<double, std::milli>(now).count(), name);
  std::fflush(stderr);
}
