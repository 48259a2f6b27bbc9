#include "comm/SerialHandOver.h"

#include "foundation/ZelUtils.h"

#include "platform/PostedCall.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr size_t kBlockSize = 128;
constexpr uint32_t kMaxReadCount = 20;
constexpr size_t kMaxEntries = (kBlockSize - 4) / 4; // 31; a queue never grows past 21
// The block lock is held only for a read-modify-write, so a holder that keeps it this long is stuck.
constexpr int kLockAttempts = 2000;

sockaddr_un EndpointAddress(uint32_t entry, socklen_t& length)
{
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Abstract namespace (leading zero byte): the name vanishes with the process that bound it.
  const int n = std::snprintf(addr.sun_path + 1, sizeof addr.sun_path - 1, "KXInit port hand-over %08x", entry);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return addr;
}

} // namespace

std::vector<uint32_t> GrabQueueMoveToHead(std::vector<uint32_t> queue, uint32_t own)
{
  std::erase(queue, own);
  queue.insert(queue.begin(), own);
  return queue;
}

std::vector<uint32_t> GrabQueueLeave(std::vector<uint32_t> queue, uint32_t own, bool append)
{
  std::erase(queue, own);
  if (append) queue.push_back(own);
  return queue;
}

// Holds the block's lock between instances for one read-modify-write; gives up after a bounded wait.
class SerialHandOver::BlockLock {
public:
  explicit BlockLock(int fd) : fd_(fd)
  {
    for (int i = 0; i < kLockAttempts; ++i) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      poll(nullptr, 0, 1);
    }
  }
  ~BlockLock()
  {
    if (locked_) flock(fd_, LOCK_UN);
  }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;
  explicit operator bool() const { return locked_; }

private:
  int fd_;
  bool locked_ = false;
};

SerialHandOver::SerialHandOver(SerialHandOverClient& client, QObject* context) : client_(client), context_(context) {}

SerialHandOver::~SerialHandOver()
{
  Detach();
  notifier_.reset();
  if (socket_ >= 0) close(socket_);
}

std::string SerialHandOver::BlockName(const std::string& port)
{
  // Shared-memory names allow no "/" after the leading one; escape it (and the escape character).
  std::string name = "/";
  for (char c : "Rizuruzozera " + port + " grabber / MEM") {
    if (c == '/') name += "%2F";
    else if (c == '%') name += "%25";
    else name += c;
  }
  return name;
}

bool SerialHandOver::EntryAlive(uint32_t entry)
{
  if (entry == 0) return false;
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return true; // cannot tell: keep the entry
  socklen_t length = 0;
  const sockaddr_un addr = EndpointAddress(entry, length);
  const bool alive = connect(probe, reinterpret_cast<const sockaddr*>(&addr), length) == 0;
  close(probe);
  return alive;
}

bool SerialHandOver::MakeEndpoint()
{
  if (socket_ >= 0) return true;
  const int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  std::random_device random;
  for (int i = 0; i < 16; ++i) {
    const uint32_t entry = random();
    if (entry == 0) continue;
    socklen_t length = 0;
    const sockaddr_un addr = EndpointAddress(entry, length);
    if (bind(s, reinterpret_cast<const sockaddr*>(&addr), length) == 0) {
      socket_ = s;
      handle_ = entry;
      notifier_ = std::make_unique<QSocketNotifier>(s, QSocketNotifier::Read);
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, context_, [this] {
        char buffer[16];
        while (recv(socket_, buffer, sizeof buffer, 0) >= 0) {
        }
        // Reopening can throw (no worker thread): it must not cross the event loop.
        platform::RunGuarded("port hand-over message", [this] { Check(); });
      });
      return true;
    }
  }
  close(s);
  return false;
}

bool SerialHandOver::Attach(const std::string& port)
{
  if (!MakeEndpoint()) return false;
  const int fd = shm_open(BlockName(port).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // A new block is zero-filled by its first sizing: count 0.
  if (fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(kBlockSize) && ftruncate(fd, kBlockSize) != 0)) {
    close(fd);
    return false;
  }
  void* view = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    close(fd);
    return false;
  }
  shm_ = fd;
  block_ = static_cast<uint32_t*>(view);
  return true;
}

void SerialHandOver::Detach()
{
  if (retryTimer_) retryTimer_->stop();
  if (!block_) return;
  munmap(block_, kBlockSize);
  close(shm_);
  block_ = nullptr;
  shm_ = -1;
}

std::vector<uint32_t> SerialHandOver::ReadQueue() const
{
  const uint32_t count = std::min(block_[0], kMaxReadCount);
  std::vector<uint32_t> queue;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = block_[1 + i];
    if (entry == handle_ || EntryAlive(entry)) queue.push_back(entry);
  }
  return queue;
}

void SerialHandOver::WriteQueue(const std::vector<uint32_t>& queue)
{
  if (queue.size() > kMaxEntries) throw std::logic_error("hand-over queue overrun");
  std::copy(queue.begin(), queue.end(), block_ + 1);
  block_[0] = static_cast<uint32_t>(queue.size());
}

std::vector<uint32_t> SerialHandOver::Entries()
{
  if (!block_) return {};
  BlockLock lock(shm_);
  return lock ? ReadQueue() : std::vector<uint32_t>{};
}

void SerialHandOver::Notify(uint32_t entry)
{
  if (entry == 0 || socket_ < 0) return;
  socklen_t length = 0;
  const sockaddr_un addr = EndpointAddress(entry, length);
  const char message = 6;
  // A full queue at the receiver already holds a request to look, so a lost one does no harm.
  sendto(socket_, &message, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr), length);
}

void SerialHandOver::Apply(VZelCommGrabCommand command, VZelCommGrabCommand& grab, const std::string& port)
{
  if (command < vzcgcNone || command > vzcgcNoneOnce) {
    DebugNote("Unknown VZelCommGrabCommand");
    return;
  }
  if (!block_ && command == vzcgcNone) {
    grab = vzcgcNone;
    return;
  }
  if (!block_ && command == vzcgcNoneOnce) return;
  if (command != vzcgcOnce && command != vzcgcNoneOnce) grab = command;
  if (!block_ && !Attach(port)) return;

  if (command == vzcgcHard || command == vzcgcOnce) {
    uint32_t previous = 0;
    {
      BlockLock lock(shm_);
      if (!lock) return;
      const auto queue = ReadQueue();
      previous = queue.empty() ? 0 : queue.front();
      WriteQueue(GrabQueueMoveToHead(queue, handle_));
    }
    if (previous == 0 || previous == handle_) return;
    Notify(previous);
    StartReopening(previous);
    return;
  }

  uint32_t newHolder = 0;
  bool wasHolder = false;
  {
    BlockLock lock(shm_);
    if (!lock) return;
    const auto queue = ReadQueue();
    wasHolder = !queue.empty() && queue.front() == handle_;
    const auto left = GrabQueueLeave(queue, handle_, command == vzcgcSoft);
    WriteQueue(left);
    newHolder = left.empty() ? 0 : left.front();
  }
  if (newHolder != 0 && newHolder != handle_ && wasHolder) {
    if (retryTimer_) retryTimer_->stop();
    client_.HandOverClose();
    Notify(newHolder);
  }
}

// The former holder closes when it sees the message; until then the port is busy, so opening is
// retried from a timer instead of blocking the user-interface thread (which, in one process, would
// keep the holder from ever closing).
void SerialHandOver::StartReopening(uint32_t previousHolder)
{
  previousHolder_ = previousHolder;
  attemptsLeft_ = kOpenAttempts;
  if (!retryTimer_) {
    retryTimer_ = std::make_unique<QTimer>();
    retryTimer_->setInterval(kRetryMs);
    QObject::connect(retryTimer_.get(), &QTimer::timeout, context_,
                     [this] { platform::RunGuarded("port reopening", [this] { RetryReopen(); }); });
  }
  retryTimer_->stop();
  RetryReopen();
  if (attemptsLeft_ > 0) retryTimer_->start();
}

void SerialHandOver::RetryReopen()
{
  const auto queue = Entries();
  if (client_.HandOverIsOpen() || queue.empty() || queue.front() != handle_) {
    attemptsLeft_ = 0;
  } else {
    --attemptsLeft_;
    if (client_.HandOverReopen()) attemptsLeft_ = 0;
    else if (attemptsLeft_ == 0) Notify(previousHolder_); // one last reminder; never wait on it
  }
  if (attemptsLeft_ == 0 && retryTimer_) retryTimer_->stop();
}

void SerialHandOver::Check()
{
  const auto queue = Entries();
  if (queue.empty()) return;
  if (queue.front() != handle_) {
    if (retryTimer_) retryTimer_->stop();
    client_.HandOverClose();
  } else if (!client_.HandOverIsOpen()) {
    client_.HandOverReopen();
  }
}
