#pragma once
#include "comm/VZelCommCP2112_Thread.h"
#include "comm/VZelCommunicationComponent.h"

#include <memory>
#include <string>
#include <vector>

// Binds the CP2112 bridge library for the program's run: made once at start-up, before any
// channel, and destroyed at program end, which stops the worker and releases the library. A
// missing or incomplete library leaves bridges simply not offered.
class VZelCommCP2112Binding {
public:
  // Loads the library from `folder` (the program's own folder by default).
  explicit VZelCommCP2112Binding(const std::string& folder = ProgramFolder());
  ~VZelCommCP2112Binding();
  VZelCommCP2112Binding(const VZelCommCP2112Binding&) = delete;
  VZelCommCP2112Binding& operator=(const VZelCommCP2112Binding&) = delete;

  static std::string ProgramFolder();
  bool Bound() const { return worker_ != nullptr; }

private:
  std::unique_ptr<VZelCp2112Library> library_;
  std::unique_ptr<VZelCommCP2112_Thread> worker_;
};

// One entry of a port list: the name and whether it matched the caller's patterns.
struct TZelPortEntry {
  std::string Name;
  bool Marked = false;
  friend bool operator==(const TZelPortEntry&, const TZelPortEntry&) = default;
};
using TZelPortList = std::vector<TZelPortEntry>;

// The byte channel to a device behind a CP2112 bridge, named by the bridge's USB serial number.
// All library calls for the device run on the worker; its reports arrive on this thread.
class VZelCommCP2112 final : public VZelCommunicationComponent, private TCp2112WindowClient {
  Q_OBJECT
public:
  // Only while the library is bound; otherwise a programming fault (std::logic_error).
  explicit VZelCommCP2112(QObject* owner = nullptr);
  ~VZelCommCP2112() override;

  bool Open() override;
  void Close() override;
  bool Send(std::string_view data) override;
  bool IsOpen() const override;
  TCommState GetState() const override;
  std::string GetConfigAsString() const override;
  void SetConfigAsString(const std::string& text) override;

  // The way to free the channel: at once, or when its running handler returns.
  void WantFree();

  void SetAutoReconnect(bool value);
  const std::string& DeviceName() const { return deviceName_; }
  void SetDeviceName(std::string name) { deviceName_ = std::move(name); }
  void SetDebugLevels(VZelCommCP2112debugLevels levels) { link_->debugLevels = levels; }
  void SetProtocol(TProtocolCP2112 protocol) { link_->protocol = protocol; }
  // Called from the destructor.
  platform::Event<void(VZelCommCP2112* freed)> OnFreed;

  // Mode 1: bridges with a serial number, marked when the manufacturer matches one of the
  // wildcard patterns, with the manufacturer as info; any other mode: a full description each.
  static void ListDevices(TZelPortList& Names, std::vector<std::string>* Infos,
                          const std::vector<std::string>& Patterns, int Mode);
  // Whether Name is, ignoring case, the serial number of an attached bridge.
  static bool IsDevice(const std::string& Name);
  static TCP2112DeviceInfo ReadDeviceInfo(uint32_t Index);

  // How long this thread waits for the worker's answer before it gives the channel up as stuck
  // (every later request then fails with ERROR_SEM_TIMEOUT). Tests shorten it.
  static constexpr uint32_t kWorkerAnswerMs = 10000;
  static void SetWorkerAnswerLimit(uint32_t ms) { workerAnswerLimitMs_ = ms; }

private:
  void WindowMessage(const TCp2112WindowMessage& message) override;
  void LeaveHandler();
  // Asks the worker and waits for its answer; false when the worker has ended or gave no answer in time.
  bool Request(TCp2112Request request, std::string text = {});
  void DestroyWindow();

  std::unique_ptr<TCp2112Link> link_;
  TCp2112Window* window_ = nullptr; // owned
  int depth_ = 0;
  bool deferredClose_ = false;
  bool deferredFree_ = false;
  bool freeRequested_ = false;
  bool autoReconnect_ = true;
  bool workerStuck_ = false;
  std::string deviceName_;
  static uint32_t workerAnswerLimitMs_;
};
