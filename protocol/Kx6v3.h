#pragma once
#include "protocol/KxUniversal.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// The engine for devices of protocol version 3: token-driven connect, block reads, windowed writes
// through the device's write buffer, and live values while idle.
class TKX6v3 : public TKXUniversal {
  Q_OBJECT
public:
  TKX6v3(QObject* Owner, VZelCommunicationComponent* Channel);
  ~TKX6v3() override;

  int GetTransferPosition() override;
  std::u16string Translate(const std::string& Key, const std::u16string& Default) const override;

  uint8_t GetMirrorByte(int adr) const { return OnGetMirrorByte ? OnGetMirrorByte(adr) : 0; }
  void SetMirrorByte(int adr, uint8_t val, uint8_t cmd)
  {
    if (OnSetMirrorByte) OnSetMirrorByte(adr, val, cmd);
  }
  uint8_t GetShowingByte(int adr) const { return OnGetShowingByte ? OnGetShowingByte(adr) : 0; }
  uint8_t GetActionMask(int adr) const { return OnGetActionMask ? OnGetActionMask(adr) : 0; }
  // Moves Position past bytes that need no transfer.
  void SkipUnneeded(int& Position);

  TKxUniversalGetByte OnGetMirrorByte;
  TKxUniversalSetByte OnSetMirrorByte;
  TKxUniversalGetByte OnGetShowingByte;
  TKxUniversalGetByte OnGetActionMask;

  int MemorySize = 0;
  int BufferSize = 0;
  uint16_t SumAccumulator = 0;
};

// The protocol 3 state machine.
class TKX6v3Internal : public TKXInternal {
public:
  // The states, in the order the connection state is derived from.
  enum StateId : uint8_t {
    Reset,             // start over: straight on to Disconnected
    ResetAsk,          // the older protocol's device reset: never entered here
    ResetReply,
    Disconnected,      // reports a pending error, waits for a request
    WaitToken,         // connecting: waits for the device's token, asks the protocol
    AskedProtocol,
    AskVersion,
    AskedVersion,
    Identity,          // reports type, options and version
    AskParameters,
    AskedParameters,
    Connected,
    Idle,              // answers tokens, starts transfers and live values
    EndTurnStart,      // gives the turn back after a transfer or a poll
    EndTurnReply,
    MonitorStart,
    PollCycle,
    DescriptionStart,  // the live-value description is read before the first poll
    DescriptionBlocks,
    DescriptionSum,
    MonitorRestart,
    WriteWaitToken,
    WriteTurnMode,
    CommitConfirm,     // a commit's report did not come: the window's sum tells
    WriteWindow,
    BufferCheck,
    Commit,
    WriteEndTurn,
    WriteQuiet,
    WriteDone,
    ReadWaitToken,
    ReadTurnMode,
    ReadBlocks,
    ReadSum,
    ReadDone,
  };

  explicit TKX6v3Internal(TKX6v3& engine);

  int GetInfoRowCount() const override;
  std::u16string GetInfoCell(int Column, int Row) const override;
  void Tick(VZelGeneralDistributor* Sender, uint32_t& TheTime) override;
  void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                    bool& processed) override;
  void MarkReceivedFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t& TheTime) override;
  void MarkSentFrame(VZelGeneralDistributor* Distributor, TChannelKey Channel, uint32_t& TheTime) override;
  TConnState GetConnState() const override;
  void ForceDisconnected() override;

  void SumShowing(int From, int To);
  void SumMirror(int From, int To);
  void ClearMonitoring(bool alsoDescription);
  void ParseDescription();
  std::string DescriptionId() const;
  std::string DecodeError(std::string_view frame) const;
  bool DecodeValue(uint8_t kind, int index, size_t& Pos, const std::vector<uint8_t>& Data, platform::TDateTime Stamp);
  void ConfirmValue(uint8_t kind, int index);

  uint32_t ReplyTimeout() const;
  uint32_t BlockTimeout() const;
  uint32_t TokenTimeout() const;
  uint32_t CycleTimeout() const;
  int MonitorSlotCount() const;
  int TransferSlotCount() const;

  // Sends a memory or buffer block at most this often before the transfer counts as dead.
  static constexpr int kBlockAttempts = 5;
  // A window is committed at most this often when its report does not come.
  static constexpr int kCommitAttempts = 2;
  static constexpr uint32_t kCommitReportTimeout = 30000;

  struct TransferSlot {
    uint8_t state = 0; // 0 free, 1 in flight, 2 to be sent again
    uint32_t time = 0;
    int address = 0;   // memory address, or offset inside the write window
    int count = 0;
    int attempts = 0;
  };
  using MonitorSlot = KxMonitorSlot;

  uint32_t LastTime = 0;
  uint32_t CycleStart = 0;
  int32_t Retries = 0;
  int32_t WindowRetries = 0;
  int32_t TurnRetries = 0;
  int CommitAttempts = 0;
  bool ConfirmSent = false;
  TScriptState WriteResult = ScriptStateIdle;
  bool TurnEnding = false;
  int WriteOffset = 0;
  int ReadPosition = 0;
  int WriteBase = 0;
  int ErrorSeverity = 0;
  std::string ErrorKey;
  std::string VersionFrame;
  bool DescriptionLoaded = false;
  uint16_t DescriptionLength = 0;
  int DescriptionFilled = 0;
  std::vector<uint8_t> Description;
  KxSystemValueRefs SystemValues{};
  std::vector<TransferSlot> TransferSlots;
  std::vector<MonitorSlot> MonitorSlots;
  std::vector<uint8_t> Status;
  bool HasStatus = false;
  platform::TDateTime StatusTime = 0;

private:
  void Step(uint32_t now, std::string_view frame, bool& again) override;
  bool Direct() const { return E().Activity != kxuniOverModem; }
  bool AnyRequest() const { return E().ConnectRequest || E().ReadRequest || E().WriteRequest; }
  bool Elapsed(uint32_t timeout, uint32_t now) const;
  void SendRaw(std::string_view text);
  void SendCommand(uint8_t cmd, const std::vector<uint8_t>& data = {});
  void EndTurn() { SendCommand(0x0F); }
  void RecordError(int severity, const std::string& key, bool always);
  void ReportPendingError();

  void StepReadBlocks(uint32_t now, std::string_view frame);
  void StepWriteWindow(uint32_t now, std::string_view frame);
  void StepBufferCheck(uint32_t now, std::string_view frame);
  void StepCommit(uint32_t now, std::string_view frame);
  void StepCommitConfirm(uint32_t now, std::string_view frame);
  void StartCommitConfirm(uint32_t now, bool token);
  void SendCommitConfirm(uint32_t now);
  void WindowCommitted(uint32_t now);
  void EndWrite(uint32_t now, TScriptState result);
  void StepDescriptionBlocks(uint32_t now, std::string_view frame);
  void StepPollCycle(uint32_t now, std::string_view frame, bool& again);
  void FailRead(uint32_t now);
  void FailWrite(uint32_t now);
  void ResetSlots(int count);
  bool SlotTimedOut(TransferSlot& slot, uint32_t timeout, uint32_t now);
  void CommitWindow();
  int WindowLimit() const;

  TKX6v3& E() const { return static_cast<TKX6v3&>(Engine); }
  std::u16string Tr(const std::string& key, const std::u16string& def) const { return E().Translate(key, def); }
  TKX6v3_Monitoring* Sys(int i) const { return SystemValues[size_t(i)]; }
  std::u16string StatusCell(int Column, int Row) const;
};
