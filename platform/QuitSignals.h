#pragma once
// The signals that ask a process to quit (SIGTERM, SIGINT, SIGHUP), turned into a call on the
// user-interface thread, so that the process ends its work in order instead of dying mid-way.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

// While it lives, each of those signals runs `asked` from the event loop; the handlers it replaced
// are back once it is gone. One at a time in a process.
class QuitSignals : public QObject {
public:
  explicit QuitSignals(std::function<void()> asked);
  ~QuitSignals() override;
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

private:
  std::function<void()> asked_;
  QSocketNotifier* notifier_ = nullptr;
  int fds_[2] = {-1, -1};
};

} // namespace platform
