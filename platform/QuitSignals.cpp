/*
 * Carries a signal out of its handler through a pipe: the handler writes one byte, the notifier on
 * the read end wakes the event loop, and the loop empties the pipe and runs the callback. The
 * write end and the replaced handlers are process-wide, so a second object made while one is
 * active takes nothing.
 */
#include "platform/QuitSignals.h"

#include "platform/DebugNote.h"
#include "platform/PostedCall.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::array<int, 3> kQuitSignals{SIGTERM, SIGINT, SIGHUP};
// The handler may only write: the pipe's end it writes to.
volatile std::sig_atomic_t g_writeEnd = -1;
std::array<struct sigaction, kQuitSignals.size()> g_previous;

void OnQuitSignal(int signal)
{
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = char(signal);
  if (g_writeEnd >= 0 && write(g_writeEnd, &byte, 1) < 0) {
    // A full pipe holds a request already.
  }
  errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> asked) : asked_(std::move(asked))
{
  if (g_writeEnd >= 0 || pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    DebugNote("quit signals: not taken");
    return;
  }
  g_writeEnd = fds_[1];
  notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    // Signals that came together ask once.
    char bytes[16];
    // The read end does not block, so the loop ends once the pipe is empty.
    while (read(fds_[0], bytes, sizeof bytes) > 0) {
    }
    RunGuarded("quit signal", asked_);
  });
  // Handlers go in last, when pipe and notifier are ready for a signal.
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kQuitSignals.size(); ++i) sigaction(kQuitSignals[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals()
{
  // Without a notifier nothing was taken, and the handlers in place belong to others.
  if (!notifier_) return;
  // The old handlers return before the pipe closes, so no later signal writes to a closed
  // descriptor.
  for (size_t i = 0; i < kQuitSignals.size(); ++i) sigaction(kQuitSignals[i], &g_previous[i], nullptr);
  g_writeEnd = -1;
  delete notifier_;
  close(fds_[0]);
  close(fds_[1]);
}

} // namespace platform
