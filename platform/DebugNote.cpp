#include "platform/DebugNote.h"

#include <QtGlobal>

#include <mutex>

namespace {

std::mutex g_hookLock;
DebugNoteHook g_hook = DebugNoteToWarning;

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
