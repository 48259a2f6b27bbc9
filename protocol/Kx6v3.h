#pragma once
#include "protocol/KxTransferCore.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// The engine for devices of protocol version 3: token-driven connect, block reads, windowed writes
// through the device's write buffer, and live values while idle.
class TKX6v3 : public TKXImageEngine {
  Q_OBJECT
public:
  TKX6v3(QObject* Owner, VZelCommunicationComponent* Channel);
  ~TKX6v3() override;

  std::u16string Translate(const std::string& Key, const std::u16string& Default) const override;

  int MemorySize = 0;
  int BufferSize = 0;
};

// The protocol 3 state machine.
class TKX6v3Internal : public TKXTransferInternal {
public:
  // The states, in the order the connection state is derived from.
  enum class StateId : uint8_t {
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
    BufferSum,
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
  using enum StateId;
  StateId Current() const { return StateAs<StateId>(); }

  explicit TKX6v3Internal(TKX6v3& engine);

  int GetInfoRowCount() const override;
  std::u16string GetInfoCell(int Column, int Row) const override;
  void ReceiveFrame(VZelGeneralDistributor* Sender, TChannelKey Channel, uint32_t& TheTime, std::string_view Data,
                    bool& processed) override;
  kxframe::FrameClaim ClaimNext(std::string_view pending, int direction) const override;

  void ClearMonitoring(bool alsoDescription) override;
  void ParseDescription() override;
  std::string DecodeError(std::string_view frame) const override;
  bool LostSession(std::string_view frame) const override;
  void ConfirmValue(uint8_t kind, int index);

  uint32_t CycleTimeout() const;

  using MonitorSlot = KxMonitorSlot;

  bool TurnEnding = false;
  bool TurnHeld = false;  // connected with the turn kept: idle uses it at once
  KxSystemValueRefs SystemValues{};
  std::vector<uint8_t> Status;
  bool HasStatus = false;
  platform::TDateTime StatusTime = 0;

private:
  void Step(uint32_t now, std::string_view frame, bool& again) override;
  // One handler per state of the step.
  void OnReset(uint32_t now, std::string_view frame, bool& again);
  void OnDisconnected(uint32_t now, std::string_view frame, bool& again);
  void OnWaitToken(uint32_t now, std::string_view frame, bool& again);
  void OnIdentity(uint32_t now, std::string_view frame, bool& again);
  void OnAskedParameters(uint32_t now, std::string_view frame, bool& again);
  void OnConnected(uint32_t now, std::string_view frame, bool& again);
  void OnIdle(uint32_t now, std::string_view frame, bool& again);
  void OnEndTurnStart(uint32_t now, std::string_view frame, bool& again);
  void OnEndTurnReply(uint32_t now, std::string_view frame, bool& again);
  void OnMonitorStart(uint32_t now, std::string_view frame, bool& again);
  void OnDescriptionStart(uint32_t now, std::string_view frame, bool& again);
  void SendCommand(uint8_t cmd, const std::vector<uint8_t>& data = {}) override;
  bool IsReplyOf(std::string_view frame, uint8_t reply) const override;
  bool BlockReply(std::string_view frame, uint8_t area, long& address, size_t& dataAt) const override;
  bool BufferAck(std::string_view frame, long& offset) const override;
  uint32_t CheckTimeout() const override { return BlockTimeout(); }
  bool TakesTurns() const override { return Direct(); }
  int WriteBufferSize() const override { return E().BufferSize; }
  bool ResumesAfterRestart() const override { return true; }
  bool AnswersTurnMode() const override { return true; }
  void RestartWindow(uint32_t now) override;
  void SendRaw(std::string_view text);

  // A transfer waits for the device's token, then asks for the turn mode.
  void StepWriteWaitToken(uint32_t now, bool token);
  void StepReadWaitToken(uint32_t now, bool token);
  void StepDescriptionBlocks(uint32_t now, std::string_view frame);
  void StepPollCycle(uint32_t now, std::string_view frame, bool& again);
  // The poll cycle's parts: the replies it takes, the end of the cycle with or without the end of
  // the turn, and a transfer taking over the turn the cycle holds.
  void TakePollReply(uint32_t now, std::string_view frame);
  void EndCycle(uint32_t now);
  void EndCycleTurn(uint32_t now);
  void HandTurnToTransfer(uint32_t now);

  TKX6v3& E() const { return static_cast<TKX6v3&>(Engine); }
  std::u16string Tr(const std::string& key, const std::u16string& def) const { return E().Translate(key, def); }
  TKX6v3_Monitoring* Sys(int i) const { return SystemValues[size_t(i)]; }
  std::u16string StatusCell(int Column, int Row) const;
};
