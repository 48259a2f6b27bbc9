#pragma once
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

// Commands on the queue of instances that take turns on one serial port.
enum VZelCommGrabCommand { vzcgcNone, vzcgcSoft, vzcgcHard, vzcgcOnce, vzcgcNoneOnce };

// Queue rules (the first entry holds the port). MoveToHead puts `own` first, drops its other
// occurrences and keeps the others in order; Leave drops every occurrence of `own` and, when
// `append`, adds it at the end.
std::vector<uint32_t> GrabQueueMoveToHead(std::vector<uint32_t> queue, uint32_t own);
std::vector<uint32_t> GrabQueueLeave(std::vector<uint32_t> queue, uint32_t own, bool append);

// What the hand-over asks of its serial channel, on the user-interface thread.
class SerialHandOverClient {
public:
  virtual bool HandOverIsOpen() const = 0;
  // Opens the port without touching the queue; true when open afterwards.
  virtual bool HandOverReopen() = 0;
  // Closes the port without leaving the queue.
  virtual void HandOverClose() = 0;

protected:
  ~SerialHandOverClient() = default;
};

// One channel's part in the hand-over. The queue of a port lives in a 128-byte block of POSIX shared
// memory (a count, then up to 21 entries); each entry names a datagram endpoint in the abstract
// socket namespace through which instances tell each other to look at the queue. A lock on the block
// serialises its updates between instances; entries whose endpoint is gone (the instance died) are
// dropped whenever the queue is read, so nobody waits on a dead holder.
class SerialHandOver {
public:
  static constexpr int kOpenAttempts = 100;
  static constexpr int kRetryMs = 100;

  SerialHandOver(SerialHandOverClient& client, QObject* context);
  ~SerialHandOver();
  SerialHandOver(const SerialHandOver&) = delete;
  SerialHandOver& operator=(const SerialHandOver&) = delete;

  // Applies `command` to the queue of `port`; `grab` is the channel's stored command, changed as the
  // command says.
  void Apply(VZelCommGrabCommand command, VZelCommGrabCommand& grab, const std::string& port);
  // Lets go of the block (after the channel has left the queue).
  void Detach();
  bool Attached() const { return block_ != nullptr; }
  // This channel's entry in queues; 0 until it first attached a block.
  uint32_t Handle() const { return handle_; }
  // The live entries of the attached queue, holder first.
  std::vector<uint32_t> Entries();
  // The name of the shared block of a port.
  static std::string BlockName(const std::string& port);
  // Whether an entry's endpoint still exists.
  static bool EntryAlive(uint32_t entry);

private:
  class BlockLock;
  bool Attach(const std::string& port);
  bool MakeEndpoint();
  std::vector<uint32_t> ReadQueue() const;
  void WriteQueue(const std::vector<uint32_t>& queue);
  void Notify(uint32_t entry);
  void Check();
  void StartReopening(uint32_t previousHolder);
  void RetryReopen();

  SerialHandOverClient& client_;
  QObject* context_;
  int shm_ = -1;
  uint32_t* block_ = nullptr;
  int socket_ = -1;
  uint32_t handle_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> retryTimer_;
  int attemptsLeft_ = 0;
  uint32_t previousHolder_ = 0;
};
