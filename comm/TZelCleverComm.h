#pragma once
#include "comm/TVZSComm32.h"
#include "comm/VZelCommCP2112.h"

#include <memory>
#include <string>
#include <vector>

class VZelTopDistributor;

// The combo box a port list is shown in.
class TZelPortCombo {
public:
  virtual ~TZelPortCombo() = default;
  virtual std::vector<std::string> Items() const = 0;
  virtual void SetItem(size_t index, const std::string& text) = 0;
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  virtual std::string Text() const = 0;
  virtual bool HasFocus() const = 0;
  // Selects the item equal to `text`; false when there is none.
  virtual bool SelectText(const std::string& text) = 0;
};

// The channel the rest of the program holds: a serial port or a CP2112 bridge, chosen by the port
// name (the serial number of an attached bridge selects the bridge). It owns one child of each
// kind, made on first need, acts as the one the name selects and passes their events on as its own.
class TZelCleverComm final : public VZelCommunicationComponent {
  Q_OBJECT
public:
  enum class TActiveKind { None, CP2112, Serial };

  explicit TZelCleverComm(QObject* owner = nullptr);
  ~TZelCleverComm() override;

  bool Open() override;
  void Close() override;
  // Closes a serial port as TVZSComm32::DropLine does (a bridge has no modem lines: it is closed).
  void DropLine();
  bool Send(std::string_view data) override;
  bool IsOpen() const override;
  TCommState GetState() const override;
  std::string GetConfigAsString() const override;
  void SetConfigAsString(const std::string& text) override;

  // Takes the settings, serial events, port and last configuration of another switching channel
  // (not the four base events, TreatMainChannelAsNil or the settings objects).
  void Assign(const TZelCleverComm& other);

  TActiveKind ActiveKind() const { return active_; }
  const std::string& CommPort() const { return commPort_; }
  void SetCommPort(const std::string& value);
  void SetAutoReconnect(bool value);
  TBaudRate BaudRate() const { return baudRate_; }
  void SetBaudRate(TBaudRate value);
  // The speed in bits per second; a speed that is not one of the 18 is ignored.
  uint32_t GetBaudRateInt() const;
  void SetBaudRateInt(uint32_t value);
  TDataBits DataBits() const { return dataBits_; }
  void SetDataBits(TDataBits value);
  TParity Parity() const { return parity_; }
  void SetParity(TParity value);
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits value);
  VZelCommGrabCommand Grab() const { return grab_; }
  void SetGrab(VZelCommGrabCommand value);
  TProtocolCP2112 ProtocolCP2112() const { return protocolCP2112_; }
  void SetProtocolCP2112(TProtocolCP2112 value);
  void SetCP2112DebugLevels(VZelCommCP2112debugLevels value);

  // The serial child's settings objects (the child is made when needed). A set copies the
  // object into the child's; setting none changes nothing.
  VZSComm32Signals& GetSignals() { return SerialChild().Signals(); }
  VZSComm32Timeouts& GetTimeouts() { return SerialChild().Timeouts(); }
  void SetOptions(const VZSComm32Options* value);
  void SetTimeouts(const VZSComm32Timeouts* value);

  // The serial events live on the serial child and are raised with it as sender: reading without
  // a child gives none; setting a handler makes the child when needed.
  template <class E> const E* GetSerialEvent(E TVZSComm32::*event) const
  {
    return serial_ ? &(serial_.get()->*event) : nullptr;
  }
  template <class E> void SetSerialEvent(E TVZSComm32::*event, const E& value)
  {
    if (serial_ || value) SerialChild().*event = value;
  }

  // Bridges first (by serial number, marked when the manufacturer matches Cp2112Patterns, with
  // the manufacturer as info), then the serial ports (marked by driver, with the driver as info).
  static void ListPorts(TZelPortList& Names, std::vector<std::string>* Infos,
                        const std::vector<std::string>& ComPatterns, const std::vector<std::string>& Cp2112Patterns,
                        const std::string& sysRoot = "/sys/class/tty");
  // Fills Combo with the sorted port list; ChosenPort gets the last marked port. With a channel,
  // exactly one marked port and the channel closed, that port is selected and set as CommPort.
  // False when there is no combo or the remembered text could not be selected again.
  static bool FillPortComboEx(TZelCleverComm* channel, TZelPortCombo* Combo, const std::vector<std::string>& ComPatterns,
                              const std::vector<std::string>& Cp2112Patterns, std::string& ChosenPort,
                              const std::string& sysRoot = "/sys/class/tty");

  // Whether `o` is one of this channel's own children (the sender of the serial events).
  bool IsChild(const QObject* o) const { return o && (o == serial_.get() || o == cp2112_); }

  // Drops the distributor's buffers of the main channel and of the bridge's diagnostic keys.
  void DeleteDistributorChannels(VZelTopDistributor* Root);

private:
  TActiveKind KindFor(const std::string& port) const;
  VZelCommunicationComponent* Active() const;
  TVZSComm32& SerialChild();
  VZelCommCP2112& Cp2112Child();
  void HookChild(VZelCommunicationComponent& child);
  void UnhookChild(VZelCommunicationComponent& child);
  bool Counts(const QObject* sender) const;
  void ForwardState(QObject* sender, TCommState state);
  void ForwardAdvancedState(VZelCommunicationComponent* sender, TChannelKey channel, TCommState state);
  void ForwardReceive(VZelCommunicationComponent* sender, std::string_view data);
  void ForwardAdvancedReceive(VZelCommunicationComponent* sender, TChannelKey channel, std::string_view data);

  TActiveKind active_ = TActiveKind::None;
  VZelCommCP2112* cp2112_ = nullptr; // owned; given up by WantFree
  std::unique_ptr<TVZSComm32> serial_;
  bool connectedPassed_ = false;
  bool advancedConnectedPassed_ = false;
  std::string commPort_;
  bool autoReconnect_ = true;
  mutable std::string lastConfig_;
  TBaudRate baudRate_ = TBaudRate::__19200;
  TParity parity_ = TParity::None;
  TStopBits stopBits_ = TStopBits::_1;
  TDataBits dataBits_ = TDataBits::_8;
  VZelCommGrabCommand grab_ = vzcgcNone;
  TProtocolCP2112 protocolCP2112_ = cp2112pKXA9;
  VZelCommCP2112debugLevels cp2112DebugLevels_ = kCp2112DefaultDebugLevels;
};
