/*
 * Queues closures for a QObject's thread and runs them behind a guard that turns exceptions into
 * debug notes.
 */
#include "platform/PostedCall.h"

#include "platform/DebugNote.h"

#include <QMetaObject>
#include <QObject>
#include <exception>
#include <string>

namespace platform {

void RunGuarded(const char* what, const std::function<void()>& body)
{
  try {
    body();
  } catch (const std::exception& e) {
    DebugNote(std::string(what) + " failed: " + e.what());
  } catch (...) {
    DebugNote(std::string(what) + " failed");
  }
}

namespace detail {

// std::function needs a copyable target; PostCall's shared_ptr makes a move-only closure fit.
void PostCopyable(QObject* context, std::function<void()> call)
{
  // Queued even on the context's own thread, so the caller goes on first.
  QMetaObject::invokeMethod(
      context, [call = std::move(call)]() { RunGuarded("posted call", call); }, Qt::QueuedConnection);
}

} // namespace detail
} // namespace platform
