#pragma once
#include "foundation/ZelUtils.h"
#include "protocol/KxImageEngine.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The memory transfer that protocols 3, 4 and 5 share: a few block requests in flight at once (the
// slots); reads in blocks, checked by the area's sum; writes through the device's write buffer a
// window at a time, checked by the buffer's sum and then committed; a commit whose report does not
// come is confirmed by the window's sum. Each engine supplies its frame formats and the numbers of
// its states; the steps here are the rows of its state table that both protocols have.
class TKXTransferInternal : public TKXInternal {
public:
  using SlotState = KxSlotState;
  struct TransferSlot {
    SlotState state = SlotState::Free;
    uint32_t time = 0;
    int address = 0; // memory address, or offset inside the write window
    int count = 0;
    int attempts = 0;
  };

  // The engine's states the shared steps move to. Below Disconnected the engine is disconnecting,
  // below Idle connecting, above it working.
  struct TransferStates {
    uint8_t Disconnected, Idle;
    uint8_t AskProtocol, AskedProtocol, AskVersion, AskedVersion, Identity, AskParameters, AskedParameters;
    uint8_t ReadStart, ReadTurnMode, ReadBlocks, ReadSum, ReadDone;
    uint8_t WriteStart, WriteTurnMode, WriteWindow, BufferSum, Commit, CommitConfirm, WriteEndTurn, WriteQuiet,
        WriteDone;
    uint8_t MonitorStart, PollCycle, DescriptionStart, DescriptionBlocks, DescriptionSum, MonitorRestart;
    // Where a read ends, and a description read whose live values are no longer wanted.
    uint8_t TurnEnd;
    // Where a connection that failed, or is no longer asked for, starts over.
    uint8_t Restart;
  };
  // The states each engine names its own way.
  template <class S> struct OwnStates {
    S TurnEnd, Restart;
    S AskProtocol;   // the protocol request goes out
    S WriteStart;    // a write asks for write mode
    S WriteTurnMode; // a write waits for write mode
    S ReadStart;     // a read asks for read mode
    S ReadTurnMode;  // a read waits for read mode
  };
  // The states of an engine whose state table names the others as this core does.
  template <class Machine> static TransferStates StatesOf(OwnStates<typename Machine::StateId> own)
  {
    const auto n = [](typename Machine::StateId s) { return uint8_t(s); };
    return {n(Machine::Disconnected), n(Machine::Idle), n(own.AskProtocol), n(Machine::AskedProtocol), n(Machine::AskVersion),
            n(Machine::AskedVersion), n(Machine::Identity), n(Machine::AskParameters), n(Machine::AskedParameters),
            n(own.ReadStart), n(own.ReadTurnMode), n(Machine::ReadBlocks), n(Machine::ReadSum), n(Machine::ReadDone),
            n(own.WriteStart), n(own.WriteTurnMode), n(Machine::WriteWindow), n(Machine::BufferSum),
            n(Machine::Commit), n(Machine::CommitConfirm), n(Machine::WriteEndTurn), n(Machine::WriteQuiet),
            n(Machine::WriteDone), n(Machine::MonitorStart), n(Machine::PollCycle), n(Machine::DescriptionStart),
            n(Machine::DescriptionBlocks), n(Machine::DescriptionSum), n(Machine::MonitorRestart), n(own.TurnEnd),
            n(own.Restart)};
  }

  static constexpr int kReadBlock = 28;
  static constexpr int kWriteBlock = 20;
  // A memory or buffer block is sent at most this often before the transfer counts as dead.
  static constexpr int kBlockAttempts = 5;
  // A window is committed at most this often when its report does not come.
  static constexpr int kCommitAttempts = 2;
  static constexpr uint32_t kCommitReportTimeout = 30000;
  // Retries value meaning "idle was just entered".
  static constexpr int32_t kIdleMark = INT32_MAX;

  // How a protocol lays out the frames of a transfer.
  struct FrameLayout {
    int AddressWidth;  // bytes of an address or a length in a read, write or sum request
    size_t ShortFrame; // frames shorter than this leave a sum request's time-out running
  };

  TKXTransferInternal(TKXImageEngine& engine, const TransferStates& states, const FrameLayout& layout);

  // Additive 16-bit sums over the image, as the device gives them for an area.
  uint16_t SumShowing(int From, int To) const;
  uint16_t SumMirror(int From, int To) const;

  uint32_t ReplyTimeout() const { return Direct() ? 500 : 2500; }
  uint32_t BlockTimeout() const { return Direct() ? 1000 : 3000; }
  uint32_t SumTimeout() const { return Direct() ? 5000 : 7000; }
  uint32_t TokenTimeout() const { return Direct() ? 5000 : 7000; }
  // Idle leaves the line to the device this long after its last business.
  uint32_t QuietTime() const { return Direct() ? 100 : 2000; }
  int TransferSlotCount() const { return Direct() ? 2 : 4; }
  int MonitorSlotCount() const { return Direct() ? 2 : 5; }

  uint32_t LastTime = 0;
  uint32_t CycleStart = 0;
  int32_t Retries = 0;
  int32_t WindowRetries = 0;
  // Write-mode requests left before a write that gets no turn fails.
  int32_t TurnRetries = 0;
  // The parameter request went without the end of the turn: a transfer asked for meanwhile uses it.
  bool KeepsTurn = false;
  std::string VersionFrame;
  // The connect request whose reply did not come in time and that waits to go out again (0: none).
  uint8_t LateReplyOf = 0;
  int CommitAttempts = 0;
  bool ConfirmSent = false;
  // The area whose sum the confirmation of a commit waits for: the memory's window, then, when that
  // differs, the buffer's, which tells whether committing again can help.
  uint8_t ConfirmArea = 0;
  // The device said something since the commit request went out.
  bool CommitHeard = false;
  // The window went through a recovery: its commit counts only once the memory's sum agrees.
  bool MustConfirm = false;
  // Write mode was asked for again after a restart: the window is filled once the device agreed,
  // so that its refusals of the blocks sent before do not count as a second restart.
  bool AwaitTurnReply = false;
  TScriptState WriteResult = ScriptStateIdle;
  int WriteOffset = 0;
  int ReadPosition = 0;
  int WriteBase = 0;
  int ErrorSeverity = 0;
  std::string ErrorKey;
  KxErrorParams ErrorParams;
  // The device's silence has been recorded as an error: while nothing is heard from it, a request
  // that goes on trying does not say so again.
  bool SilenceRecorded = false;
  // When the device was last heard: a connection's token waits count from it.
  uint32_t HeardAt = 0;
  // The error last told while a request stood: the request's retries do not tell the same fault
  // again; an engine forgets it once no request is left.
  std::string ToldKey;
  std::vector<TransferSlot> TransferSlots;
  // Live-value requests in flight in a poll cycle.
  std::vector<KxMonitorSlot> MonitorSlots;
  // The live-value description, read in blocks of its own area before the first poll.
  bool DescriptionLoaded = false;
  uint16_t DescriptionLength = 0;
  int DescriptionFilled = 0;
  std::vector<uint8_t> Description;
  std::string DescriptionId() const;

protected:
  // What each protocol says its own way.
  virtual void SendCommand(uint8_t cmd, const std::vector<uint8_t>& data = {}) = 0;
  // Whether the frame is this reply and long enough for what the transfer reads of it.
  virtual bool IsReplyOf(std::string_view frame, uint8_t reply) const = 0;
  // A block reply of the area: the block's address and where its data bytes start.
  virtual bool BlockReply(std::string_view frame, uint8_t area, long& address, size_t& dataAt) const = 0;
  // The acknowledgement of a buffer block: the offset it was written at.
  virtual bool BufferAck(std::string_view frame, long& offset) const = 0;
  // How long the read sum and the commit confirmation wait for their reply.
  virtual uint32_t CheckTimeout() const = 0;
  // Whether the device speaks only in turns it hands out with tokens.
  virtual bool TakesTurns() const = 0;
  virtual int WriteBufferSize() const = 0;
  virtual std::string DecodeError(std::string_view frame) const = 0;
  // An error reply telling that the device no longer knows the write (not in configuration mode, no
  // longer logged in): it has restarted.
  virtual bool LostSession(std::string_view frame) const = 0;
  // Whether a write goes on with a device that restarted: write mode is asked for again and the
  // window filled again. A device that needs a new login cannot go on.
  virtual bool ResumesAfterRestart() const = 0;
  // Whether the device answers the turn mode request (protocols 4 and 5 do not).
  virtual bool AnswersTurnMode() const = 0;
  // A window whose buffer sum came out wrong is written again from its start.
  virtual void RestartWindow(uint32_t now) = 0;
  // Builds the live-value groups from a description whose sum matched.
  virtual void ParseDescription() = 0;
  // Drops the live-value groups, and with them the description when alsoDescription.
  virtual void ClearMonitoring(bool alsoDescription) = 0;

  bool Direct() const { return Engine.Activity != kxuniOverModem && !Image().TokenFree; }
  bool AnyRequest() const { return Engine.ConnectRequest || Engine.ReadRequest || Engine.WriteRequest; }
  bool Elapsed(uint32_t timeout, uint32_t now) const { return TimeoutElapsed(LastTime, timeout, now); }
  void NewRequest(uint32_t now)
  {
    Retries = 4;
    LateReplyOf = 0;
    LastTime = now;
  }
  static bool IsToken(std::string_view frame);
  void EndTurn();
  void RecordError(int severity, const std::string& key, bool always, KxErrorParams params = {});
  // A frame that checked out came from the device: its next silence is news again.
  void Heard(uint32_t now)
  {
    SilenceRecorded = false;
    HeardAt = now;
  }
  void ReportPendingError();
  // In the disconnected state: gives a pending error to the error event, or, when no handler takes
  // it, to a posted box. True when there was one.
  bool ReportErrorWhileDisconnected();
  void ResetSlots(int count) { TransferSlots.assign(size_t(count), TransferSlot{}); }
  // Marks the slots whose replies are overdue to be sent again; true at the first that has been
  // sent too often.
  bool SlotsGaveUp(uint32_t timeout, uint32_t now);
  // While wanted, sends the request of each slot that holds a block and is not in flight; true
  // while a request is in flight.
  template <class Send> bool SendSlots(uint32_t now, bool wanted, Send send);
  // Sends a read request of an area's block, or a sum request of an area's range.
  void SendRead(uint8_t area, int address, int count);
  void SendSum(uint8_t area, int start, int count);
  // A reply carrying an area's sum: the range's start and the sum.
  bool SumReply(std::string_view frame, uint8_t area, long& start, long& sum) const;

  // Runs the states both protocols share; false for a state of the engine's own.
  bool StepSharedState(uint32_t now, std::string_view frame, bool& again);
  // A request left unanswered for the reply time: asked again (askAgain) until the retries are
  // spent, then the error and the connection ends (giveUp), dropping every request or the connect.
  bool ReplyOverdue(uint32_t now, int severity, const char* key, uint8_t giveUp, uint8_t askAgain, bool dropAll);
  template <class S>
  bool ReplyOverdue(uint32_t now, int severity, const char* key, S giveUp, S askAgain, bool dropAll)
  {
    return ReplyOverdue(now, severity, key, uint8_t(giveUp), uint8_t(askAgain), dropAll);
  }
  // The connect steps both protocols take alike: the version request and its reply, and the
  // parameter request. A device that speaks in turns is asked when it hands out the token.
  void StepAskVersion(uint32_t now, std::string_view frame, bool& again);
  // The protocol reply: on to the version when the device speaks a major from lowest to highest,
  // else the connection ends with refusedKey.
  void StepAskedProtocol(uint32_t now, std::string_view frame, long lowest, long highest, const char* refusedKey);
  void StepAskedVersion(uint32_t now, std::string_view frame);
  void StepAskParameters(uint32_t now, std::string_view frame, bool& again);
  // Whether the reply to a connect request came; when it did not in time, the request is made
  // again until the retries are spent, and then the connection fails.
  bool ConnectReplyCame(uint32_t now, std::string_view frame, uint8_t cmd);
  // In a connect step that waits for the turn to ask again: the reply to the request asked last,
  // which a busy machine may have left waiting on the line past its time, answers it still. True
  // when the frame was that reply and its step has taken it.
  bool TookLateReply(uint32_t now, std::string_view frame, bool& again);
  // Tells the type and version the version reply carries, with the engine's option text.
  void ReportIdentity(const std::string& options);
  // After the identity: on to next while the connection is still asked for; false when it ends.
  bool GoOnConnecting(uint32_t now, uint8_t next);
  template <class S> bool GoOnConnecting(uint32_t now, S next) { return GoOnConnecting(now, uint8_t(next)); }
  // A connect step that waits for the token gives up once the device was silent for a token wait.
  void TokenMissing(uint32_t now);

  // What idle does first in both protocols: a connection no longer asked for ends (a held turn
  // handed back), the line stays quiet a while, then a write goes before a read.
  enum class IdleStart { Done, Write, Read, Free };
  IdleStart StartFromIdle(uint32_t now, bool& again, bool turnHeld);
  // The transfer waits for the turn mode it asked for (at once when the device takes no turns).
  void StepWriteTurnMode(uint32_t now, std::string_view frame, bool& again);
  void StepReadTurnMode(uint32_t now, std::string_view frame, bool& again);
  // The end of a turn: the device takes it back, asked again after each reply time until the
  // retries are spent.
  enum class TurnBack { Waiting, Taken, Lost };
  TurnBack AwaitTurnBack(uint32_t now, std::string_view frame);

  // Hands the values of the group (kind, index) the data carry from pos on to it.
  bool DecodeValue(uint8_t kind, int index, size_t& pos, const std::vector<uint8_t>& data, platform::TDateTime stamp);
  // Sends the scheduled live-value requests of the free slots; true while a set is in flight.
  bool SendMonitorSlots(uint32_t now);

  // A request whose reply is overdue after timeout: Again while retries are left (the wait starts
  // over), Spent when they are not, None while there is time.
  enum class Overdue { None, Again, Spent };
  Overdue ReplyDue(uint32_t timeout, uint32_t now);

  // Idle takes a request: the transfer says it has begun.
  void AnnounceWrite(uint32_t now);
  void AnnounceRead(uint32_t now);
  // The device's turn is ours: the write asks for write mode.
  void OpenWriteTurn(uint32_t now);
  void OpenReadTurn(uint32_t now);
  // A write dropped before its first window: only the turn goes back.
  void CancelWriteStart();
  // A poll cycle starts once the description is loaded; until then the description is read.
  void StepMonitorStart(uint32_t now, bool& again);

  // A read or a write starts at the first byte with free slots.
  void BeginRead();
  void BeginWrite();
  void StepReadBlocks(uint32_t now, std::string_view frame);
  void StepReadSum(uint32_t now, std::string_view frame);
  void StepReadDone();
  void StepWriteWindow(uint32_t now, std::string_view frame);
  void StepBufferSum(uint32_t now, std::string_view frame);
  void StepCommit(uint32_t now, std::string_view frame);
  void StepCommitConfirm(uint32_t now, std::string_view frame);
  // The end of a write: the end of turn, a quiet line, then the reports.
  void StepWriteEnd(uint32_t now, std::string_view frame, bool& again);
  void BeginDescription();
  // Stores a description block the frame carries and frees its slot; true when it carried one.
  bool TakeDescriptionBlock(std::string_view frame);
  // While live values are wanted, sends the next description blocks in free slots; once none is in
  // flight, asks for the description's sum, or starts over when live values are no longer wanted.
  void NextDescriptionBlocks(uint32_t now);
  void StepDescriptionSum(uint32_t now, std::string_view frame, bool& again);
  // The read ends failed with key recorded: by default the device's silence.
  void FailRead(uint32_t now, const char* key = "KXuni_DeviceDead");
  void FailWrite(uint32_t now);
  void EndWrite(uint32_t now, TScriptState result);

private:
  TKXImageEngine& Image() const { return static_cast<TKXImageEngine&>(Engine); }
  int WindowLimit() const;
  void SendCommit();
  // Asks for the window's memory sum; at once when inTurn, else once the device hands out its token.
  void StartCommitConfirm(uint32_t now, bool inTurn);
  void SendCommitConfirm(uint32_t now);
  void SendConfirmSum(uint32_t now);
  void TakeConfirmSum(uint32_t now, long sum);
  void WindowCommitted(uint32_t now);
  // Write mode asked for again and the window written again from its start.
  void ReopenWindow(uint32_t now);
  // A reply saying the device restarted: the write goes on where it can, else ends naming the restart.
  bool TookRestart(uint32_t now, std::string_view frame);
  void FailRestarted(uint32_t now);

  TransferStates States;
  FrameLayout Layout;
};
