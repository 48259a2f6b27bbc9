#pragma once
#include "support/RunUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <cstdint>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace kxtest {

// A pseudo-terminal pair: the master stands for the device, the slave's path is the port.
class PtyPair {
public:
  PtyPair()
  {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    path_ = ptsname(master_);
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
  }
  ~PtyPair() { CloseMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& SlavePath() const { return path_; }
  int Master() const { return master_; }
  void CloseMaster()
  {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  bool WriteAll(const std::vector<uint8_t>& bytes) const
  {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads from the master until `count` bytes came or nothing more arrives within the limit.
  std::vector<uint8_t> Read(size_t count, int limitMs = 10000) const
  {
    std::vector<uint8_t> got;
    QDeadlineTimer deadline(limitMs);
    while (got.size() < count && !deadline.hasExpired()) {
      uint8_t buf[4096];
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.insert(got.end(), buf, buf + n);
    }
    return got;
  }

private:
  int master_ = -1;
  std::string path_;
};

// Runs the event loop until `done` holds or the generous limit passes; gives `done`'s last value.
template <class Pred> bool SpinUntil(Pred done, int limitMs = 10000)
{
  return RunUntil(std::function<bool()>(std::move(done)), limitMs, 5);
}

inline std::vector<uint8_t> Pattern(size_t n)
{
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

} // namespace kxtest
