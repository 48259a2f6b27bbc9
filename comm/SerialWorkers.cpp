/*
 * Moves bytes and line reports between an open serial descriptor and the thread that owns the
 * channel. The read thread polls the stop event and the port together and passes on what it finds
 * as posted calls stamped with the session number. The write thread sleeps on a condition variable
 * until a block is queued, then writes it piece by piece, waiting on port and stop event when the
 * output buffer is full. An idle writer does not watch the stop event's descriptor, so the event
 * must be set before Wake is called.
 */
#include "comm/SerialWorkers.h"

#include "foundation/ZelUtils.h"
#include "platform/Clock.h"
#include "platform/PostedCall.h"
#include "platform/Win32Error.h"

#include <cerrno>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

uint32_t SerialEventMask(const std::string& driverName, VZSComm32SkipEvents skip)
{
  // Indexed by skip bit, whose order differs from the mask's: a skip value of 0x03 drops Break
  // (0x40) and Cts (0x08), leaving 0x1B7 of the full 0x1FF.
  static constexpr uint32_t kEventOfSkipBit[] = {SerialEvent::Break, SerialEvent::Cts,    SerialEvent::Dsr,
                                                 SerialEvent::Err,   SerialEvent::Ring,   SerialEvent::Rlsd,
                                                 SerialEvent::RxChar, SerialEvent::RxFlag, SerialEvent::TxEmpty};
  uint32_t mask = 0;
  for (uint32_t ev : kEventOfSkipBit) mask |= ev;
  // The Silicon Labs bridge driver reports breaks it never saw.
  if (driverName.starts_with("CP210X")) mask &= ~SerialEvent::Break;
  for (int bit = 0; bit < 9; ++bit)
    if (skip & (1u << bit)) mask &= ~kEventOfSkipBit[bit];
  return mask;
}

bool ReadModemStatus(int port, uint32_t& status)
{
  int lines = 0;
  if (ioctl(port, TIOCMGET, &lines) != 0) return false;
  status = ((lines & TIOCM_CTS) ? 0x10u : 0u) | ((lines & TIOCM_DSR) ? 0x20u : 0u) |
           ((lines & TIOCM_RNG) ? 0x40u : 0u) | ((lines & TIOCM_CAR) ? 0x80u : 0u);
  return true;
}

SerialStopEvent::SerialStopEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "stop event");
}

SerialStopEvent::~SerialStopEvent() { close(fd_); }

void SerialStopEvent::Set()
{
  // The workers poll the event without reading its counter, so once set it stays set for both. The
  // write can be refused only when the counter is full, and then the event is already readable.
  const uint64_t one = 1;
  [[maybe_unused]] auto n = write(fd_, &one, sizeof one);
}

bool SerialStopEvent::IsSet() const
{
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

namespace {

void PostError(const SerialWorkerSetup& setup, int err, bool lineEvents = false)
{
  // The call captures copies instead of the worker, which may be gone by the time it runs.
  platform::PostCall(setup.context, [client = setup.client, session = setup.session,
                                     code = platform::Win32ErrorFromErrno(err), lineEvents] {
    client->WorkerError(session, code, lineEvents);
  });
}

} // namespace

// ---- read thread

TReadThread::~TReadThread()
{
  // The thread runs Execute on this object's members, so it must have ended before they are
  // destroyed.
  WaitFor();
  if (!completed_) DebugNote("prusvih");
}

void TReadThread::Execute()
{
  serial_icounter_struct ic{};
  hasErrorCounters_ = (setup_.eventMask & (SerialEvent::Break | SerialEvent::Err)) &&
                      ioctl(setup_.port, TIOCGICOUNT, &ic) == 0;
  // The driver's counters are running totals; starting from their present values keeps older
  // errors from being reported.
  if (hasErrorCounters_) counters_ = {ic.frame, ic.overrun + ic.buf_overrun, ic.parity, ic.brk};

  uint32_t lastPollRequest = platform::TickCount();
  bool broken = false; // after a reported failure only the stop event is watched
  // The stop event comes first so that a count of 1 leaves the port out once it is broken;
  // otherwise a hung-up line would wake poll at once, over and over.
  pollfd fds[2] = {{setup_.stop->Fd(), POLLIN, 0}, {setup_.port, POLLIN, 0}};
  while (!Terminated()) {
    const int r = poll(fds, broken ? 1 : 2, 100);
    if (r < 0) {
      if (errno == EINTR) continue;
      PostError(setup_, errno);
      broken = true;
      continue;
    }
    if (fds[0].revents) break;
    if (broken) continue;
    if (fds[1].revents && !ReadOnce(fds[1].revents)) {
      broken = true;
      continue;
    }
    if (hasErrorCounters_) CheckLineErrors();
    const uint32_t now = platform::TickCount();
    // Limits the posted requests while data streams in; on a silent line the 100 ms poll time-out
    // sets the pace instead.
    if (TimeoutElapsed(lastPollRequest, 10, now)) {
      lastPollRequest = now;
      platform::PostCall(setup_.context, [client = setup_.client, session = setup_.session] {
        client->WorkerModemPollDue(session);
      });
    }
  }
  tcflush(setup_.port, TCIFLUSH);
  Terminate();
  completed_ = true;
}

bool TReadThread::ReadOnce(short revents)
{
  std::vector<uint8_t> buffer(kReadSize);
  const ssize_t n = read(setup_.port, buffer.data(), buffer.size());
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return true;
    PostError(setup_, errno);
    return false;
  }
  if (n == 0) {
    // End of file on a hung-up line (the device went away): report it once, never spin on it.
    if (!(revents & (POLLHUP | POLLERR))) return true;
    PostError(setup_, EIO);
    return false;
  }
  buffer.resize(static_cast<size_t>(n));
  platform::PostCall(setup_.context, [client = setup_.client, session = setup_.session, data = std::move(buffer)]() mutable {
    client->WorkerData(session, std::move(data));
  });
  return true;
}

void TReadThread::CheckLineErrors()
{
  serial_icounter_struct ic{};
  if (ioctl(setup_.port, TIOCGICOUNT, &ic) != 0) return;
  const Counters now{ic.frame, ic.overrun + ic.buf_overrun, ic.parity, ic.brk};
  uint32_t mask = 0, errors = 0;
  if (now.brk != counters_.brk) {
    mask |= SerialEvent::Break;
    errors |= SerialLineError::Break;
  }
  if (now.frame != counters_.frame) errors |= SerialLineError::Frame;
  if (now.overrun != counters_.overrun) errors |= SerialLineError::Overrun;
  if (now.parity != counters_.parity) errors |= SerialLineError::Parity;
  // The baseline moves on before the skip mask is applied, so a skipped error is not found again
  // on the next pass.
  counters_ = now;
  if (errors) mask |= SerialEvent::Err;
  mask &= setup_.eventMask;
  if (!(mask & SerialEvent::Err)) errors = 0;
  if (mask == 0) return;
  uint32_t status = 0;
  if (!ReadModemStatus(setup_.port, status)) {
    PostError(setup_, errno, errno == EACCES || errno == EPERM);
    return;
  }
  // Errors go in the high half, modem lines in the low: a framing error with CTS up gives
  // 0x00080010.
  platform::PostCall(setup_.context, [client = setup_.client, session = setup_.session, mask, word = (errors << 16) | status] {
    client->WorkerLineEvent(session, mask, word);
  });
}

// ---- write thread

TWriteThread::~TWriteThread() { WaitFor(); }

bool TWriteThread::Post(std::vector<uint8_t> block)
{
  std::lock_guard lock(mutex_);
  // Checked under the mutex that Execute holds while it closes and clears the queue, so no block
  // slips in afterwards.
  if (!accepting_) return false;
  queue_.push_back(std::move(block));
  cv_.notify_one();
  return true;
}

void TWriteThread::Wake()
{
  // Taking the mutex keeps the wake-up from falling between the writer's test of its condition and
  // its sleep, where it would be lost.
  std::lock_guard lock(mutex_);
  cv_.notify_all();
}

void TWriteThread::Execute()
{
  for (;;) {
    std::vector<uint8_t> block;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return !queue_.empty() || setup_.stop->IsSet() || Terminated(); });
      // A stop wins over waiting blocks, which are dropped at the end of Execute.
      if (setup_.stop->IsSet() || Terminated()) break;
      block = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!block.empty() && !WriteBlock(block)) break;
  }
  tcflush(setup_.port, TCOFLUSH);
  Terminate();
  std::lock_guard lock(mutex_);
  accepting_ = false;
  queue_.clear();
}

bool TWriteThread::WriteBlock(const std::vector<uint8_t>& block)
{
  size_t done = 0;
  while (done < block.size()) {
    // Tested on each pass, as a port that keeps accepting bytes never reaches the poll below.
    if (setup_.stop->IsSet()) return false;
    const ssize_t n = write(setup_.port, block.data() + done, block.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      if (errno != EBADF) PostError(setup_, errno);
      return false;
    }
    // The port's output buffer is full: wait for room, or for the stop event.
    pollfd fds[2] = {{setup_.stop->Fd(), POLLIN, 0}, {setup_.port, POLLOUT, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) {
      PostError(setup_, errno);
      return false;
    }
    if (fds[0].revents) {
      tcflush(setup_.port, TCOFLUSH);
      return false;
    }
  }
  return true;
}
