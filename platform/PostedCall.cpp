#include "platform/PostedCall.h"

#include "platform/DebugNote.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

namespace platform::detail {

void PostCopyable(QObject* context, std::function<void()> call)
{
  QMetaObject::invokeMethod(
      context,
      [call = std::move(call)]() {
        try {
          call();
        } catch (const std::exception& e) {
          DebugNote(std::string("posted call failed: ") + e.what());
        } catch (...) {
          DebugNote("posted call failed");
        }
      },
      Qt::QueuedConnection);
}

} // namespace platform::detail
