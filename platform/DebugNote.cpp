#include "platform/DebugNote.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_hookLock;
DebugNoteHook g_hook = DebugNoteWhenAsked;
std::atomic<bool> g_runStepsShown{false};

} // namespace

void DebugNoteToWarning(const std::string& msg) { qWarning("DebugNote: %s", msg.c_str()); }

void DebugNoteWhenAsked(const std::string& msg)
{
  // A user's terminal is no debugger: a program that never chose its hook (a build tool, a simulator,
  // a program before its settings are read) stays quiet unless the developer's variable asks.
  if (qEnvironmentVariable("KXINIT_DEBUG_NOTES") == QLatin1String("1")) DebugNoteToWarning(msg);
}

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
