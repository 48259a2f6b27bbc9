#pragma once
#include "comm/VZelThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class QObject;

// Line events a serial port can report (bit i of the skip set removes event i).
enum VZSComm32SkipEvent { vzceBreak, vzceCTS, vzceDSR, vzceERR, vzceRING, vzceRLSD, vzceRXCHAR, vzceRXFLAG, vzceTXEMPTY };
using VZSComm32SkipEvents = uint16_t;

// Line-event mask bits as the channel's line-event handling reads them.
namespace SerialEvent {
inline constexpr uint32_t RxChar = 0x01, RxFlag = 0x02, TxEmpty = 0x04, Cts = 0x08, Dsr = 0x10, Rlsd = 0x20,
                          Break = 0x40, Err = 0x80, Ring = 0x100;
}
// Line-error word bits.
namespace SerialLineError {
inline constexpr uint32_t Overrun = 0x02, Parity = 0x04, Frame = 0x08, Break = 0x10;
}

// The line events a read thread asks for: all nine, without break on a driver that cannot report it,
// without every event in `skip`.
uint32_t SerialEventMask(const std::string& driverName, VZSComm32SkipEvents skip);

// Reads the modem lines as the line-event word's low bits (CTS 0x10, DSR 0x20, RING 0x40, RLSD 0x80).
// False with errno set when the port has no modem lines (a pseudo-terminal) or cannot be read.
bool ReadModemStatus(int port, uint32_t& status);

// Manual-reset stop signal that a worker can wait on together with its port.
class SerialStopEvent {
public:
  SerialStopEvent(); // throws std::system_error when the system has no descriptor left
  ~SerialStopEvent();
  SerialStopEvent(const SerialStopEvent&) = delete;
  SerialStopEvent& operator=(const SerialStopEvent&) = delete;
  void Set();
  bool IsSet() const;
  int Fd() const { return fd_; }

private:
  int fd_;
};

// What the workers report. Every call runs on the thread of the context given to the worker, by a
// posted call that owns its data; calls still queued when the context is destroyed are dropped.
// `session` is the value the worker was started with, so a receiver can drop reports of an earlier
// opening of the port.
class SerialWorkerClient {
public:
  virtual void WorkerData(uint32_t session, std::vector<uint8_t> bytes) = 0;
  // A non-zero Windows error number; lineEvents is true for a refusal met while reading line events.
  virtual void WorkerError(uint32_t session, uint32_t code, bool lineEvents) = 0;
  virtual void WorkerLineEvent(uint32_t session, uint32_t mask, uint32_t errorsAndStatus) = 0;
  virtual void WorkerModemPollDue(uint32_t session) = 0;

protected:
  ~SerialWorkerClient() = default;
};

// What both threads get before they start; the port and the stop event outlive the threads.
struct SerialWorkerSetup {
  int port = -1; // non-blocking descriptor of the open port
  const SerialStopEvent* stop = nullptr;
  QObject* context = nullptr;
  SerialWorkerClient* client = nullptr;
  uint32_t session = 0;
  uint32_t eventMask = 0;
};

// Waits for received bytes and line errors and posts them; asks for a modem-line poll at most every
// 10 ms and wakes at least every 100 ms.
class TReadThread final : public VZelThread {
public:
  static constexpr size_t kReadSize = 2048;
  explicit TReadThread(const SerialWorkerSetup& setup) : setup_(setup) {}
  ~TReadThread() override;

protected:
  void Execute() override;

private:
  bool ReadOnce(short revents);
  void CheckLineErrors();

  SerialWorkerSetup setup_;
  bool hasErrorCounters_ = false;
  struct Counters { int frame = 0, overrun = 0, parity = 0, brk = 0; } counters_;
  bool completed_ = false;
};

// Writes the blocks handed to it, in order. Once a write failed it takes no more blocks.
class TWriteThread final : public VZelThread {
public:
  explicit TWriteThread(const SerialWorkerSetup& setup) : setup_(setup) {}
  ~TWriteThread() override;

  // Hands a block over; false when the thread has ended and takes no more. An empty block writes nothing.
  bool Post(std::vector<uint8_t> block);
  // Wakes an idle thread so that it sees the stop event.
  void Wake();

protected:
  void Execute() override;

private:
  bool WriteBlock(const std::vector<uint8_t>& block);

  SerialWorkerSetup setup_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::vector<uint8_t>> queue_;
  bool accepting_ = true;
};
