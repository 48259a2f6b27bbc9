#pragma once
#include "platform/Event.h"

#include <QObject>
#include <cstdint>
#include <string>
#include <string_view>

// Connection state of a byte channel, in this ordinal order.
enum TCommState : int {
  CommStateFailed = 0,       // the last open failed, or the open connection broke down
  CommStateDisconnected = 1, // closed
  CommStateConnected = 2,    // open
  CommStateFirst = 3,        // never reported; as a posted value: "report whatever GetState gives now"
};

// The diagnostic channels of the CP2112 bridge; their data are texts, not device bytes.
enum class TCommDiagChannel : int {
  Error = 512,
  Warning = 513,
  CommonWarning = 514,
  RawData = 515,
  AllCalls = 516,
};

// Names one logical channel of a connection: nil (the main channel while TreatMainChannelAsNil
// holds), a channel object, or one of the diagnostic numbers. Keys are only compared.
class TChannelKey {
public:
  constexpr TChannelKey() = default;
  static TChannelKey Of(const QObject* object) { return TChannelKey(reinterpret_cast<std::uintptr_t>(object)); }
  static constexpr TChannelKey Diagnostic(TCommDiagChannel c) { return TChannelKey(std::uintptr_t(c)); }

  constexpr bool IsNil() const { return value_ == 0; }
  // The diagnostic number 512..516, or 0 for any other key.
  constexpr int DiagnosticCode() const { return value_ >= 512 && value_ <= 516 ? int(value_) : 0; }
  constexpr std::uintptr_t Value() const { return value_; }
  friend constexpr bool operator==(TChannelKey, TChannelKey) = default;

private:
  constexpr explicit TChannelKey(std::uintptr_t v) : value_(v) {}
  std::uintptr_t value_ = 0;
};

inline constexpr TChannelKey NilChannelKey{};

class VZelCommunicationComponent;

// Received bytes belong to the channel and are valid only during the call; keep a copy if needed.
using TEventReceiveData = platform::Event<void(VZelCommunicationComponent* sender, std::string_view data)>;
using TEventChangeState = platform::Event<void(QObject* sender, TCommState state)>;
using TAdvancedEventReceiveData =
    platform::Event<void(VZelCommunicationComponent* sender, TChannelKey channel, std::string_view data)>;
using TAdvancedEventChangeState =
    platform::Event<void(VZelCommunicationComponent* sender, TChannelKey channel, TCommState state)>;

// The abstract byte channel. All operations are called and all events raised on the
// user-interface thread; kinds that run worker threads reach it only through PostReceiveData
// and PostState, which queue onto the channel's thread.
class VZelCommunicationComponent : public QObject {
  Q_OBJECT
public:
  explicit VZelCommunicationComponent(QObject* owner = nullptr);
  ~VZelCommunicationComponent() override;

  // Events. Setters are virtual so that a kind can act on an assignment (report its state to a
  // new state handler) or keep the handlers elsewhere; an empty handler clears the event.
  virtual const TEventReceiveData& GetOnReceiveData() const { return onReceiveData_; }
  virtual void SetOnReceiveData(const void* owner, TEventReceiveData::Handler handler);
  virtual const TEventChangeState& GetOnStateChange() const { return onStateChange_; }
  virtual void SetOnStateChange(const void* owner, TEventChangeState::Handler handler);
  virtual const TAdvancedEventReceiveData& GetOnAdvancedReceiveData() const { return onAdvancedReceiveData_; }
  virtual void SetOnAdvancedReceiveData(const void* owner, TAdvancedEventReceiveData::Handler handler);
  virtual const TAdvancedEventChangeState& GetOnAdvancedStateChange() const { return onAdvancedStateChange_; }
  virtual void SetOnAdvancedStateChange(const void* owner, TAdvancedEventChangeState::Handler handler);

  // The connection settings as text; the first item is always the port name in double quotes.
  virtual std::string GetConfigAsString() const = 0;
  virtual void SetConfigAsString(const std::string& text) = 0;

  // Opens (or reopens) the device the settings name; true when open afterwards.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Copies the bytes for transmission; true means accepted, not written.
  virtual bool Send(std::string_view data) = 0;
  // Send for the main-channel key; any other key sends nothing and gives false.
  virtual bool SendToChannel(TChannelKey channel, std::string_view data);
  virtual bool IsOpen() const = 0;
  virtual TCommState GetState() const = 0;
  // Shows the kind's settings dialog; the base has none and answers true.
  virtual bool ConfigDialog();

  // Windows error code of the last failed open (2 not found, 5 access denied); 0 after creation
  // and at the start of every attempt.
  uint32_t LastError() const { return lastError_; }

  bool TreatMainChannelAsNil() const { return treatMainChannelAsNil_; }
  void SetTreatMainChannelAsNil(bool value) { treatMainChannelAsNil_ = value; }
  // The key by which this channel names its own main data channel.
  TChannelKey MainChannelKey() const { return treatMainChannelAsNil_ ? NilChannelKey : TChannelKey::Of(this); }

protected:
  void SetLastError(uint32_t code) { lastError_ = code; }

  // Hands one block of received main-channel bytes to the receive events (UI thread).
  void DoReceiveData(std::string_view data);
  // Hands a block of another logical channel (a diagnostic key) to the advanced receive event.
  void DoAdvancedReceiveData(TChannelKey channel, std::string_view data);

  // Thread-safe: queue received bytes or a state value to the channel's own thread.
  void PostReceiveData(std::string data);
  void PostState(TCommState state);
  // The same for a state the channel has now, delivered only if it still has it then: a close the
  // channel's user already saw, followed by an open before the queue ran, must not arrive as a
  // loss of the new connection.
  void PostStateIfStill(TCommState state);
  // Delivers one posted state value: nothing without a state handler, CommStateFirst resolves to
  // GetState, and a value equal to the last reported one is dropped.
  void ReportState(TCommState state);

private:
  TEventReceiveData onReceiveData_;
  TEventChangeState onStateChange_;
  TAdvancedEventReceiveData onAdvancedReceiveData_;
  TAdvancedEventChangeState onAdvancedStateChange_;
  uint32_t lastError_ = 0;
  bool treatMainChannelAsNil_ = true;
  TCommState lastReportedState_ = CommStateFirst;
};
