#pragma once
#include "comm/VZelCommunicationComponent.h"
#include "platform/Event.h"
#include "protocol/KxMonitoring.h"
#include "foundation/ZelFormat.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class VZelCommunicationComponent;
class VZelGeneralDistributor;
class VZelDistributor;
class VZelLanguage;
namespace kxframe {
struct FrameClaim;
}

enum TConnState : uint8_t {
  ConnStateDisconnecting,
  ConnStateDisconnected,
  ConnStateConnecting,
  ConnStateIdle,
  ConnStateWorking,
  ConnStateFailed,
};

enum TScriptState : uint8_t {
  ScriptStateIdle,
  ScriptStateOk,
  ScriptStateFailed,
  ScriptStateCancelled,
  ScriptStateWorking,
};

enum TKxUniversalActivity : uint8_t { kxuniOff, kxuniActive, kxuniOverModem };

class TKXUniversal;

// Byte access to the controller's memory image.
using TKxUniversalSetByte = std::function<void(int adr, uint8_t val, uint8_t cmd)>;
using TKxUniversalGetByte = std::function<uint8_t(int adr)>;

// How mirror bytes were learnt (the cmd of TKxUniversalSetByte).
enum : uint8_t { kxMirrorRead = 0, kxMirrorWritten = 1, kxMirrorVerified = 2 };
// Bits of the byte status that the engines test.
enum : uint8_t { kxMaskNeedsWrite = 1, kxMaskNeedsRead = 2 };

// Backgrounds of information cells (0xRRGGBB).
constexpr uint32_t kxInfoCellWhite = 0xFFFFFF;
constexpr uint32_t kxInfoCellLightRed = 0xFFC0C0;

// Parameters of an error text, for FormatArgs.
using KxErrorParams = std::vector<TVarRec>;

// The protocol state machine an engine runs; each engine supplies its own.
class TKXInternal {
public:
  // The engine's state table is ordered so that the states below `disconnected` end a connection,
  // those below `idle` make one and those above `idle` work.
  TKXInternal(TKXUniversal& engine, uint8_t disconnected, uint8_t idle)
      : Engine(engine), DisconnectedState(disconnected), IdleState(idle)
  {
  }
  template <class Named>
    requires std::is_enum_v<Named>
  TKXInternal(TKXUniversal& engine, Named disconnected, Named idle)
      : TKXInternal(engine, uint8_t(disconnected), uint8_t(idle))
  {
  }
  virtual ~TKXInternal() = default;
  TKXInternal(const TKXInternal&) = delete;
  TKXInternal& operator=(const TKXInternal&) = delete;

  virtual int GetInfoRowCount() const { return 0; }
  virtual std::u16string GetInfoCell(int Column, int Row) const { return {}; }
  // The cell's background as 0xRRGGBB; a cell that needs attention is not white.
  virtual uint32_t GetInfoCellColor(int Column, int Row) const { return kxInfoCellWhite; }
  // A tick is a step without a frame.
  virtual void Tick(VZelGeneralDistributor* Sender, uint32_t& TheTime) { RunSteps(TheTime, {}); }
  virtual void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                            std::string_view Data, bool& processed) = 0;
  // Where the next frame of the pending bytes of a buffer (direction 0 received, 1 sent) ends and
  // whether it is faulty.
  virtual kxframe::FrameClaim ClaimNext(std::string_view pending, int direction) const = 0;
  TConnState GetConnState() const;
  void ForceDisconnected() { SetState(DisconnectedState); }

  // Runs the state machine: the frame goes to the first step only; a step that asks for another
  // and changed the state runs the next one at once.
  void RunSteps(uint32_t Now, std::string_view Frame);
  // Changes the state and reports the change of connection state it implies.
  void SetState(uint8_t state);
  // Each engine names its states in an enum class of its own, numbered as its state table.
  template <class Named>
    requires std::is_enum_v<Named>
  void SetState(Named state)
  {
    SetState(uint8_t(state));
  }
  template <class Named>
    requires std::is_enum_v<Named>
  Named StateAs() const
  {
    return Named(State);
  }
  uint8_t State = 3;

protected:
  virtual void Step(uint32_t now, std::string_view frame, bool& again) = 0;
  // Whether a frame that reached the engine is its to step on: one of its own line that no other
  // handler took, and whose check byte is right by the protocol major's rule. A wrong check counts
  // as no reply, so its request times out and is repeated; the engine's name heads the note of it.
  bool TakesFrame(TChannelKey channel, std::string_view frame, bool processed, int major, const char* name) const;
  // The connection is made: idle, and the script hears of it.
  void EnterIdle();

  TKXUniversal& Engine;

private:
  uint8_t DisconnectedState, IdleState;
};

// Base of every protocol engine: the controller's requests, transfer fields, the device identity,
// the engine's own distributor node, its events and its live-value groups.
class TKXUniversal : public QObject {
  Q_OBJECT
public:
  TKXUniversal(QObject* Owner, VZelCommunicationComponent* Channel);
  ~TKXUniversal() override;

  // Frees the engine now, or when its outermost running handler returns.
  static void Release(TKXUniversal* engine);
  void Assign(const QObject* Source);

  // Requests; each returns at once and the state machine acts on later steps.
  void Connect();
  void Read();
  void Write();
  void CancelTransfer();
  void Disconnect(bool AlsoTransfers);
  void Reconnect();
  void Abort();
  // The line under the connection is gone (a modem call ended): a transfer in progress fails at
  // once and the engine is disconnected.
  void LineLost();
  void SetTransferLength(int N) { lengthReading = N; }
  void RewindTransfer(int N);

  // While the controller's answer to a question about this engine is pending (which module, for
  // instance), the engine takes no step and the frames it claims are dropped. Counted; a disconnect
  // that drops the transfers, or an abort, ends every hold.
  void HoldSteps(bool on);
  bool StepsHeld() const { return holdCount_ > 0; }

  TKxUniversalActivity GetActivity() const { return Activity; }
  void SetActivity(TKxUniversalActivity value) { Activity = value; }
  VZelGeneralDistributor* GetDistributor() const;
  void SetDistributor(VZelGeneralDistributor* parent);
  VZelDistributor* PrivateNode() const { return node_; }

  virtual TConnState GetConnState() const;
  virtual int GetTransferPosition() { return TransferPosition; }
  virtual std::u16string Translate(const std::string& Key, const std::u16string& Default) const;
  virtual int GetInfoRowCount() const;
  virtual std::u16string GetInfoCell(int Column, int Row) const;
  uint32_t GetInfoCellColor(int Column, int Row) const;

  // Handlers of the private node.
  virtual void TimerPoll(VZelGeneralDistributor* Sender, uint32_t& TheTime);
  virtual void ReceiveData(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime,
                           std::string_view Data, bool& processed);
  virtual void PollReceived(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);
  virtual void PollSent(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime);
  // Tells the distributor where the next frame of a buffer ends, as the state machine claims it.
  void MarkNextFrame(VZelGeneralDistributor* node, TChannelKey channel, int direction);

  // Reporting, used by the state machines.
  void DoChangeMonitoring(bool structure, TKxUniversal_Monitoring* group);
  void DoChangeProgress(int Value);
  void DoScriptNotifyConnect(TConnState State);
  void DoScriptNotifyRead(TScriptState State);
  void DoScriptNotifyWrite(TScriptState State);
  void DoDeviceChanged(uint32_t device, const std::string& devOptions, uint16_t version);
  void DoDeviceTypeKnown(int eepromSize);
  void DoError(int& severity, const std::string& msgKey, const KxErrorParams& params);
  // An error no OnError handler took (its severity left set) is shown as a plain box, posted to
  // the event loop so that no box ever opens inside a step.
  void ShowUntakenError(const std::string& text, const std::string& caption, int severity);
  void DoDebug(int sev, const std::string& str);
  // Sends the bytes of one frame through the private node, at the node's current time.
  void SendComData(std::string_view data);
  // The bytes pending in a buffer of the tree, and the claim of the next frame in them.
  std::string_view PendingText(VZelGeneralDistributor* node, TChannelKey channel, int direction) const;
  void ClaimFrame(VZelGeneralDistributor* node, TChannelKey channel, int direction, int length, bool bad);
  // Frees every monitoring group and empties the list.
  void ClearMonitoringGroups();

  // Properties.
  TKxUniversalActivity Activity = kxuniActive;
  bool WantMonitoring = true;
  QPointer<VZelLanguage> Language; // not owned; forgotten when it goes
  std::string LanguageSection;

  platform::Event<void(TKXUniversal*, bool structure, TKxUniversal_Monitoring* group)> OnChangeMonitoring;
  platform::Event<void(TKXUniversal*)> OnChangeProgress;
  platform::Event<void(TKXUniversal*, TScriptState)> OnScriptNotifyRead;
  platform::Event<void(TKXUniversal*, TScriptState)> OnScriptNotifyWrite;
  platform::Event<void(TKXUniversal*, uint32_t device, const std::string& devOptions, uint16_t version)>
      OnDeviceChanged;
  platform::Event<void(TKXUniversal*, TConnState)> OnConnStateChanged;
  platform::Event<void(TKXUniversal*, TConnState)> OnScriptNotifyConnect;
  platform::Event<void(TKXUniversal*, int eepromSize)> OnDeviceTypeKnown;
  platform::Event<void(TKXUniversal*, int& severity, const std::string& msgKey, const KxErrorParams& params)>
      OnError;
  platform::Event<void(TKXUniversal*, int sev, const std::string& str)> OnDebug;

  // Public fields read or set by the controller.
  VZelCommunicationComponent* Channel = nullptr;
  bool ConnectRequest = false;
  bool ReadRequest = false;
  bool WriteRequest = false;
  bool ReconnectPending = false;
  int lengthReading = 0;
  int lengthWriting = 0;
  int TransferPosition = 0;
  // A command that changes the device's memory went out since the controller last cleared this.
  bool MemoryTouched = false;
  bool LengthKnown = false;
  int Progress = 0;
  uint32_t Device = 0;
  std::string DevOptions;
  uint16_t Version = 0;
  KxMonitoringList MonitoringGroups;

  // Set when a monitoring group is destroyed until a structure notification follows.
  bool StructureNotifyPending = false;

protected:
  // Each engine's constructor installs its state machine.
  void SetStateMachine(std::unique_ptr<TKXInternal> machine);
  TKXInternal* Machine() const { return internal_.get(); }
public:
  // Handlers of this engine now running (a step runs with 1).
  int ReentryCount() const { return reentryCount_; }
  // The port of the engine's channel, as its messages name it.
  std::string PortName() const;
  // The language key that names why the channel's last open failed (its text takes the port name).
  std::string OpenFailureKey(bool detailedKeys) const;

private:
  class HandlerScope;
  bool OpenChannel(bool detailedKeys);
  void TakeRequestNow();
  // Frees the engine when a release waits and no handler runs; true when it did.
  bool FreeIfPending();

  std::unique_ptr<TKXInternal> internal_;
  VZelDistributor* node_ = nullptr;
  int reentryCount_ = 0;
  bool freePending_ = false;
  int holdCount_ = 0;
};
