#pragma once
#include <functional>
#include <utility>

namespace platform {

template <class Signature> class Event;

// One replaceable, clearable handler plus the identity of whoever set it, so that a binding can
// ask whether the event still points to it before it clears or replaces it.
template <class R, class... Args> class Event<R(Args...)> {
public:
  using Handler = std::function<R(Args...)>;

  void Set(const void* owner, Handler handler)
  {
    owner_ = handler ? owner : nullptr;
    handler_ = std::move(handler);
  }
  void Clear()
  {
    owner_ = nullptr;
    handler_ = nullptr;
  }
  // Clears only when `owner` set the present handler.
  void ClearIfSetBy(const void* owner)
  {
    if (IsSetBy(owner)) Clear();
  }
  bool IsSetBy(const void* owner) const { return handler_ && owner_ == owner; }
  const void* Owner() const { return owner_; }
  explicit operator bool() const { return bool(handler_); }

  // Calls the handler if one is set; without one a non-void event gives R{}.
  R operator()(Args... args) const
  {
    if (!handler_) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    return handler_(std::forward<Args>(args)...);
  }

private:
  Handler handler_;
  const void* owner_ = nullptr;
};

} // namespace platform
