#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QObject;

namespace platform {

namespace detail {
void PostCopyable(QObject* context, std::function<void()> call);
}

// Runs a slot's or timer's body so that no exception crosses the event loop: one that escapes is
// reported through DebugNote with `what`, and the loop goes on.
void RunGuarded(const char* what, const std::function<void()>& body);

// Queues `call` to run on the thread of `context` (the user-interface thread for the program's
// components). The closure owns its data and may be move-only; when `context` is gone before the
// call runs, the call is dropped with its data. Exceptions never leave the call: they are reported
// through DebugNote and the loop goes on.
template <class F> void PostCall(QObject* context, F&& call)
{
  auto owned = std::make_shared<std::decay_t<F>>(std::forward<F>(call));
  detail::PostCopyable(context, [owned] { (*owned)(); });
}

} // namespace platform
