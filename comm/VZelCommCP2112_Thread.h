#pragma once
#include "comm/VZelCommunicationComponent.h"
#include "comm/VZelCp2112Library.h"
#include "comm/VZelThread.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// How the worker reads and writes a bridge's device.
enum TProtocolCP2112 : uint8_t {
  cp2112pManualRead, // never polled, so nothing is received
  cp2112pAutoRead,   // polled; bytes taken as they come, writes unframed
  cp2112pKXA9,       // polled; every transfer is one frame ":" length payload
};

enum VZelCommCP2112debugLevel : uint8_t {
  cp2112dlError,
  cp2112dlWarning,
  cp2112dlCommonWarning,
  cp2112dlRawData,
  cp2112dlAllCalls,
};
// Bit set of VZelCommCP2112debugLevel.
using VZelCommCP2112debugLevels = uint8_t;
constexpr VZelCommCP2112debugLevels Cp2112Level(VZelCommCP2112debugLevel level) { return uint8_t(1u << level); }
inline constexpr VZelCommCP2112debugLevels kCp2112DefaultDebugLevels =
    Cp2112Level(cp2112dlError) | Cp2112Level(cp2112dlWarning);

// The description of one attached bridge.
struct TCP2112DeviceInfo {
  // Flag bits: which fields were read.
  static constexpr uint16_t Numbers = 0x007, VendorIdText = 0x008, ProductIdText = 0x010, Path = 0x020,
                            SerialNumber = 0x040, Manufacturer = 0x080, Product = 0x100;
  uint16_t flags = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t releaseNumber = 0;
  std::string vendorIdText, productIdText, path, serialNumber, manufacturer, product;
  bool Has(uint16_t flag) const { return (flags & flag) == flag; }
};

// A worker report to a channel, handled on the user-interface thread.
struct TCp2112WindowMessage {
  enum Kind { Diagnostic, Data, State } kind;
  VZelCommCP2112debugLevel level = cp2112dlError;
  std::string text; // diagnostic text or received bytes
  TCommState state = CommStateFirst;
};

class TCp2112WindowClient {
public:
  virtual void WindowMessage(const TCp2112WindowMessage& message) = 0;

protected:
  ~TCp2112WindowClient() = default;
};

// The channel's receiver of worker reports. Reports still queued when it is destroyed are dropped;
// a detached window drops them too.
class TCp2112Window final : public QObject {
public:
  explicit TCp2112Window(TCp2112WindowClient* client) : client_(client) {}
  void Detach() { client_ = nullptr; }
  bool Delivering() const { return delivering_ > 0; }
  void Deliver(const TCp2112WindowMessage& message);

private:
  TCp2112WindowClient* client_;
  int delivering_ = 0;
};

enum class TCp2112Device : uint8_t { None, Invalid, Open };

// Manual-reset event.
class TCp2112SyncEvent {
public:
  void Set();
  void Reset();
  // Waits at most timeoutMs; false when the event was not set by then.
  bool WaitFor(uint32_t timeoutMs);

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// What a channel shares with the worker. Fields are marked with the side that writes them.
struct TCp2112Link {
  // Written by the owner, read by the worker.
  std::atomic<TProtocolCP2112> protocol{cp2112pKXA9};
  std::atomic<VZelCommCP2112debugLevels> debugLevels{kCp2112DefaultDebugLevels};
  // Written by the worker (the closing flag also by the channel), read by both.
  std::atomic<TCp2112Device> device{TCp2112Device::None};
  std::atomic<bool> closing{false};
  // Set by a channel that gave up waiting on the worker: the worker frees the link at its Unregister.
  std::atomic<bool> abandoned{false};
  TCp2112SyncEvent sync;
  bool openResult = false; // written before sync is set
  // The worker's own.
  HidSmbusDevice handle = nullptr;
  std::string name; // serial number of the device asked for by the last open
  std::string pending;
  // Guarded by the worker's list lock.
  TCP2112DeviceInfo info;
  // Guarded by windowMutex; the channel clears it before the window goes.
  std::mutex windowMutex;
  TCp2112Window* window = nullptr;
};

enum class TCp2112Request { Register, Open, Close, CloseNow, Unregister, Read, Write, WriteNext };

// The one thread of the process that calls the bridge library for open devices: it opens and
// closes devices, polls them every 100 to 300 ms, frames and writes pending output, resets a
// device that sends garbage, and reports to each channel's window by posted calls.
class VZelCommCP2112_Thread final : public VZelThread {
public:
  // Bounds on the loops that wait for the bridge: so many answers or so long, whichever ends first,
  // so that a bridge that stays busy cannot hold a waiting user-interface thread for long.
  static constexpr int kMaxReadResponses = 100;
  static constexpr int kMaxStatusRequests = 100;
  static constexpr uint32_t kMaxBusyMs = 3000;

  explicit VZelCommCP2112_Thread(const VZelCp2112Library& library);
  ~VZelCommCP2112_Thread() override;

  // Signals the stop event; the worker then closes every open device and ends.
  void Stop();
  // Queues a request; false once the worker has ended (no answer will come). Open carries the
  // device name and Write the bytes in `text`.
  bool Post(TCp2112Request request, TCp2112Link* link, std::string text = {});
  // Reads the description of the bridge at `index`; an open device's known description is taken
  // as it is.
  TCP2112DeviceInfo ReadDeviceInfo(uint32_t index) const;
  const VZelCp2112Library& Library() const { return lib_; }

protected:
  void Execute() override;

private:
  struct Message {
    TCp2112Request request;
    TCp2112Link* link;
    std::string text;
  };

  bool Take(Message& message);
  void PostSelf(TCp2112Request request, TCp2112Link* link);
  void Handle(Message& message);
  void HandleGuarded(Message& message);
  void Shutdown();

  void DoOpen(TCp2112Link& link, const std::string& name);
  void DoCloseNow(TCp2112Link& link);
  void DoRead(TCp2112Link& link);
  void DoWrite(TCp2112Link& link);
  void DoReset(TCp2112Link& link);
  // The index of the bridge with that serial number, or -1.
  int FindDevice(const std::string& name) const;
  // HidSmbus_Open and the three configuration calls; all must succeed.
  bool OpenAndConfigure(TCp2112Link& link, uint32_t index);
  void SetInfo(TCp2112Link& link, const TCP2112DeviceInfo& info);

  void Diag(TCp2112Link& link, VZelCommCP2112debugLevel level, const std::string& text);
  void Report(TCp2112Link& link, TCp2112WindowMessage message);

  const VZelCp2112Library& lib_;

  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<Message> queue_;
  bool stop_ = false;
  bool stopped_ = false;

  mutable std::mutex listMutex_;
  std::vector<TCp2112Link*> links_; // changed only by the worker, under the lock

  // The running cycle.
  size_t scan_ = 0;
  bool skip_ = false;
  TCp2112Link* resetLink_ = nullptr;
  int k_ = 0;
};
