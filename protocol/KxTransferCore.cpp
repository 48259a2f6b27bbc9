#include "protocol/KxTransferCore.h"

#include "protocol/KxCheckedFrame.h"

#include <algorithm>

using namespace kxframe;

namespace {

// Recorded when the device answers a buffer block with a bare error frame.
const char* const kWriteRefusedKey = "KX7v4_BufferBlockRefused";
// Recorded when a window lies where the commit request cannot address it.
const char* const kWindowOutOfReachKey = "KX7v4_WindowBeyondCommitRange";
// Recorded when the device's write buffer cannot hold a single byte.
const char* const kNoBufferKey = "KX7v4_NoWriteBuffer";
// Recorded when the device restarted and the write cannot go on.
const char* const kRestartedKey = "KXuni_DeviceRestarted";
// Recorded when the device restarted during a read: what it says then is no part of the memory.
const char* const kRestartedReadKey = "KXuni_DeviceRestartedRead";

} // namespace

TKXTransferInternal::TKXTransferInternal(TKXImageEngine& engine, const TransferStates& states,
                                         const FrameLayout& layout)
    : TKXInternal(engine, states.Disconnected, states.Idle), States(states), Layout(layout)
{
}

uint16_t TKXTransferInternal::SumShowing(int From, int To) const
{
  uint16_t sum = 0;
  for (int a = From; a < To; ++a) sum = uint16_t(sum + Image().GetShowingByte(a));
  return sum;
}

uint16_t TKXTransferInternal::SumMirror(int From, int To) const
{
  uint16_t sum = 0;
  for (int a = From; a < To; ++a) sum = uint16_t(sum + Image().GetMirrorByte(a));
  return sum;
}

bool TKXTransferInternal::IsToken(std::string_view frame)
{
  return frame.size() >= 3 && uint8_t(frame[0]) == Reply(CmdToken);
}

void TKXTransferInternal::EndTurn() { SendCommand(CmdEndTurn); }

void TKXTransferInternal::RecordError(int severity, const std::string& key, bool always, KxErrorParams params)
{
  const bool silence = key == "KXuni_DeviceDead";
  if (silence && SilenceRecorded) return;
  // The device's silence has its own rule above: it is told again once the device was heard.
  if (!silence && key == ToldKey) return;
  if (!always && !ErrorKey.empty()) return;
  ErrorSeverity = severity;
  ErrorKey = key;
  ErrorParams = std::move(params);
  if (silence) SilenceRecorded = true;
}

void TKXTransferInternal::ReportPendingError()
{
  if (ErrorSeverity == 0) return;
  ToldKey = ErrorKey;
  Engine.DoError(ErrorSeverity, ErrorKey, ErrorParams);
}

bool TKXTransferInternal::ReportErrorWhileDisconnected()
{
  if (ErrorSeverity == 0) return false;
  const int former = ErrorSeverity;
  ToldKey = ErrorKey;
  Engine.DoError(ErrorSeverity, ErrorKey, ErrorParams);
  if (ErrorSeverity != 0) {
    const std::string key = ErrorKey;
    ErrorKey.clear();
    ErrorSeverity = 0;
    Engine.ShowUntakenError(key, "Chyba", former);
  }
  return true;
}

bool TKXTransferInternal::SlotsGaveUp(uint32_t timeout, uint32_t now)
{
  for (TransferSlot& s : TransferSlots) {
    if (s.state != SlotState::InFlight || !TimeoutElapsed(s.time, timeout, now)) continue;
    s.state = SlotState::SendAgain;
    if (s.attempts >= kBlockAttempts) return true;
  }
  return false;
}

template <class Send> bool TKXTransferInternal::SendSlots(uint32_t now, bool wanted, Send send)
{
  bool busy = false;
  for (TransferSlot& s : TransferSlots) {
    if (s.state == SlotState::InFlight) {
      busy = true;
    } else if (s.count > 0 && wanted) {
      s.state = SlotState::InFlight;
      s.time = now;
      ++s.attempts;
      send(s);
      busy = true;
    }
  }
  return busy;
}

void TKXTransferInternal::SendRead(uint8_t area, int address, int count)
{
  std::vector<uint8_t> req{area};
  PutLe(req, uint32_t(address), Layout.AddressWidth);
  req.push_back(uint8_t(count));
  SendCommand(CmdRead, req);
}

void TKXTransferInternal::SendSum(uint8_t area, int start, int count)
{
  std::vector<uint8_t> req{area};
  PutLe(req, uint32_t(start), Layout.AddressWidth);
  PutLe(req, uint32_t(count), Layout.AddressWidth);
  SendCommand(CmdAreaSum, req);
}

bool TKXTransferInternal::SumReply(std::string_view frame, uint8_t area, long& start, long& sum) const
{
  if (!IsReplyOf(frame, Reply(CmdAreaSum)) || DigitsNumber(frame, 0, 1) != area) return false;
  start = DigitsNumber(frame, 1, Layout.AddressWidth);
  sum = DigitsNumber(frame, 1 + 2 * Layout.AddressWidth, 2);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The rows of the state table both protocols share

bool TKXTransferInternal::StepSharedState(uint32_t now, std::string_view frame, bool& again)
{
  const uint8_t s = State;
  if (s == States.AskVersion) StepAskVersion(now, frame, again);
  else if (s == States.AskedVersion) StepAskedVersion(now, frame);
  else if (s == States.AskParameters) StepAskParameters(now, frame, again);
  else if (s == States.WriteTurnMode) StepWriteTurnMode(now, frame, again);
  else if (s == States.ReadTurnMode) StepReadTurnMode(now, frame, again);
  else if (s == States.CommitConfirm) StepCommitConfirm(now, frame);
  else if (s == States.WriteWindow) StepWriteWindow(now, frame);
  else if (s == States.BufferSum) StepBufferSum(now, frame);
  else if (s == States.WriteEndTurn || s == States.WriteQuiet || s == States.WriteDone) StepWriteEnd(now, frame, again);
  else if (s == States.ReadBlocks) StepReadBlocks(now, frame);
  else if (s == States.ReadSum) StepReadSum(now, frame);
  else if (s == States.ReadDone) StepReadDone();
  else if (s == States.DescriptionSum) StepDescriptionSum(now, frame, again);
  else if (s == States.MonitorRestart) {
    SetState(States.MonitorStart);
    again = true;
  } else {
    return false;
  }
  return true;
}

TKXTransferInternal::Overdue TKXTransferInternal::ReplyDue(uint32_t timeout, uint32_t now)
{
  if (!Elapsed(timeout, now)) return Overdue::None;
  if (--Retries < 0) return Overdue::Spent;
  LastTime = now;
  return Overdue::Again;
}

bool TKXTransferInternal::ReplyOverdue(uint32_t now, int severity, const char* key, uint8_t giveUp, uint8_t askAgain,
                                       bool dropAll)
{
  const Overdue due = ReplyDue(ReplyTimeout(), now);
  if (due == Overdue::None) return false;
  if (due == Overdue::Again) {
    SetState(askAgain);
  } else if (dropAll) {
    RecordError(severity, key, false);
    Engine.Disconnect(true);
    SetState(giveUp);
  } else {
    RecordError(severity, key, false);
    SetState(giveUp);
    Engine.ConnectRequest = false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Connecting

void TKXTransferInternal::TokenMissing(uint32_t now)
{
  // One token wait since the device was last heard, however often a request went out meanwhile:
  // waits that each start over would add up to half a minute of a device that fell silent.
  if (!TimeoutElapsed(HeardAt, TokenTimeout(), now)) return;
  Engine.DoScriptNotifyConnect(ConnStateDisconnected);
  LastTime = now;
  RecordError(16, "KXuni_DeviceDead", true);
  SetState(States.Restart);
}

void TKXTransferInternal::StepAskedProtocol(uint32_t now, std::string_view frame, long lowest, long highest,
                                            const char* refusedKey)
{
  if (!ConnectReplyCame(now, frame, CmdGetProtocol)) return;
  const long major = DigitsNumber(frame, 0, 1);
  if (major >= lowest && major <= highest) {
    SetState(States.AskVersion);
    NewRequest(now);
  } else {
    RecordError(16, refusedKey, false);
    SetState(States.Restart);
  }
}

void TKXTransferInternal::StepAskVersion(uint32_t now, std::string_view frame, bool& again)
{
  if (TookLateReply(now, frame, again)) return;
  if (!AnyRequest()) {
    SetState(States.Disconnected);
    again = true;
  } else if (TakesTurns() && !IsToken(frame)) {
    TokenMissing(now);
  } else {
    SendCommand(CmdGetVersion);
    if (TakesTurns()) EndTurn();
    SetState(States.AskedVersion);
    LastTime = now;
  }
}

void TKXTransferInternal::StepAskedVersion(uint32_t now, std::string_view frame)
{
  if (!ConnectReplyCame(now, frame, CmdGetVersion)) return;
  VersionFrame.assign(frame);
  SetState(States.Identity);
}

void TKXTransferInternal::StepAskParameters(uint32_t now, std::string_view frame, bool& again)
{
  if (TookLateReply(now, frame, again)) return;
  if (TakesTurns() && !IsToken(frame)) {
    TokenMissing(now);
    return;
  }
  ClearMonitoring(true);
  Engine.DoChangeMonitoring(true, nullptr);
  SendCommand(CmdGetParameters);
  // A transfer asked for already keeps the turn: it starts with the reply instead of waiting a
  // whole token period for the device's next token.
  KeepsTurn = TakesTurns() && (Engine.ReadRequest || Engine.WriteRequest);
  if (TakesTurns() && !KeepsTurn) EndTurn();
  SetState(States.AskedParameters);
  LastTime = now;
}

bool TKXTransferInternal::ConnectReplyCame(uint32_t now, std::string_view frame, uint8_t cmd)
{
  if (IsReplyOf(frame, Reply(cmd))) {
    LateReplyOf = 0;
    return true;
  }
  uint8_t askAgain = States.AskParameters;
  if (cmd == CmdGetProtocol) {
    askAgain = States.AskProtocol;
    ReplyOverdue(now, 48, "KXuni_NoProtocol", States.Restart, askAgain, false);
  } else if (cmd == CmdGetVersion) {
    askAgain = States.AskVersion;
    ReplyOverdue(now, 16, "KXuni_NoVersion", States.Restart, askAgain, false);
  } else {
    ReplyOverdue(now, 16, "KXuni_NoParameters", States.Restart, askAgain, true);
  }
  if (State == askAgain) LateReplyOf = cmd;
  return false;
}

bool TKXTransferInternal::TookLateReply(uint32_t now, std::string_view frame, bool& again)
{
  const uint8_t cmd = LateReplyOf;
  if (cmd == 0 || !IsReplyOf(frame, Reply(cmd))) return false;
  SetState(cmd == CmdGetProtocol  ? States.AskedProtocol
           : cmd == CmdGetVersion ? States.AskedVersion
                                  : States.AskedParameters);
  Step(now, frame, again);
  return true;
}

void TKXTransferInternal::ReportIdentity(const std::string& options)
{
  const std::vector<uint8_t> d = DecodeHex(VersionFrame);
  const uint32_t type = d.size() >= 3 ? uint32_t(d[0] | d[1] << 8 | d[2] << 16) : 0;
  const uint16_t version = d.size() >= 5 ? uint16_t(d[3] | d[4] << 8) : 0;
  Engine.DoDeviceChanged(type, options, version);
}

bool TKXTransferInternal::GoOnConnecting(uint32_t now, uint8_t next)
{
  if (!AnyRequest()) {
    SetState(States.Restart);
    return false;
  }
  SetState(next);
  NewRequest(now);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Idle and the turns of a transfer

TKXTransferInternal::IdleStart TKXTransferInternal::StartFromIdle(uint32_t now, bool& again, bool turnHeld)
{
  TKXImageEngine& e = Image();
  if (e.ReentryCount() == 1 && !AnyRequest()) {
    if (turnHeld) EndTurn();
    SetState(States.Restart);
    again = true;
    return IdleStart::Done;
  }
  // The quiet time leaves the line to the device; a transfer sends nothing before a token anyway.
  if (Retries != kIdleMark && !e.ReadRequest && !e.WriteRequest && !Elapsed(QuietTime(), now)) return IdleStart::Done;
  if (e.WriteRequest) {
    SetState(States.WriteStart);
    AnnounceWrite(now);
    again = true;
    return IdleStart::Write;
  }
  if (e.ReadRequest) {
    SetState(States.ReadStart);
    AnnounceRead(now);
    again = true;
    return IdleStart::Read;
  }
  return IdleStart::Free;
}

void TKXTransferInternal::StepWriteTurnMode(uint32_t now, std::string_view frame, bool& again)
{
  if (!Engine.WriteRequest) {
    CancelWriteStart();
  } else if ((!TakesTurns() && !AwaitTurnReply) || IsReplyOf(frame, Reply(CmdTurnMode))) {
    BeginWrite();
    again = true; // the first buffer blocks leave with the reply
  } else if (Elapsed(BlockTimeout(), now)) {
    // Bounded, so that a silent device cannot keep the write going for ever.
    if (--TurnRetries < 0) {
      FailWrite(now);
    } else {
      SetState(States.WriteStart);
      LastTime = now;
    }
  }
}

void TKXTransferInternal::StepReadTurnMode(uint32_t now, std::string_view frame, bool& again)
{
  if (!Engine.ReadRequest) {
    // The read called off says so, and the turn goes back.
    SetState(States.ReadDone);
    Engine.DoScriptNotifyRead(ScriptStateCancelled);
    again = true;
  } else if (!TakesTurns() || IsReplyOf(frame, Reply(CmdTurnMode))) {
    BeginRead();
    again = true; // the first block requests leave with the reply
  } else if (const Overdue due = ReplyDue(BlockTimeout(), now); due == Overdue::Spent) {
    FailRead(now);
  } else if (due == Overdue::Again) {
    SendCommand(CmdTurnMode, {0});
  }
}

TKXTransferInternal::TurnBack TKXTransferInternal::AwaitTurnBack(uint32_t now, std::string_view frame)
{
  if (IsReplyOf(frame, Reply(CmdEndTurn))) return TurnBack::Taken;
  const Overdue due = ReplyDue(ReplyTimeout(), now);
  if (due == Overdue::Spent) return TurnBack::Lost;
  if (due == Overdue::Again) EndTurn();
  return TurnBack::Waiting;
}

void TKXTransferInternal::AnnounceWrite(uint32_t now)
{
  LastTime = now;
  Engine.TransferPosition = 0;
  WriteOffset = 0;
  Engine.Progress = 0;
  WriteResult = ScriptStateWorking;
  Engine.DoScriptNotifyWrite(ScriptStateWorking);
}

void TKXTransferInternal::AnnounceRead(uint32_t now)
{
  LastTime = now;
  Engine.TransferPosition = 0;
  ReadPosition = 0;
  Engine.Progress = 0;
  Engine.DoScriptNotifyRead(ScriptStateWorking);
}

void TKXTransferInternal::OpenWriteTurn(uint32_t now)
{
  LastTime = now;
  Retries = 4;
  WindowRetries = 3;
  MustConfirm = false;
  SendCommand(CmdTurnMode, {1});
  CycleStart = now;
}

void TKXTransferInternal::OpenReadTurn(uint32_t now)
{
  LastTime = now;
  Retries = 4;
  CycleStart = now;
}

void TKXTransferInternal::CancelWriteStart()
{
  SetState(States.WriteEndTurn);
  WriteResult = ScriptStateCancelled;
  Retries = 4; // may still hold the "idle just entered" mark: the end-of-turn waits stay bounded
}

void TKXTransferInternal::StepMonitorStart(uint32_t now, bool& again)
{
  if (DescriptionLoaded) {
    MonitorSlots.assign(size_t(MonitorSlotCount()), KxMonitorSlot{});
    for (auto& g : Engine.MonitoringGroups) g->Age = 0;
    SetState(States.PollCycle);
    LastTime = now;
  } else {
    SetState(States.DescriptionStart);
  }
  again = true;
}

// ---------------------------------------------------------------------------------------------
// Reading blocks of the configuration memory

void TKXTransferInternal::FailRead(uint32_t now, const char* key)
{
  RecordError(16, key, true);
  SetState(States.ReadDone);
  LastTime = now;
  // Told before the read's end, as a write's is, so that the read's failure names it.
  ReportPendingError();
  Engine.DoScriptNotifyRead(ScriptStateFailed);
}

void TKXTransferInternal::BeginRead()
{
  Engine.TransferPosition = 0;
  ReadPosition = 0;
  ResetSlots(TransferSlotCount());
  SetState(States.ReadBlocks);
}

void TKXTransferInternal::StepReadBlocks(uint32_t now, std::string_view frame)
{
  TKXImageEngine& e = Image();
  long a = 0;
  size_t dataAt = 0;
  // A device that forgot the session answers every block so: named at once, not after its retries.
  if (e.ReadRequest && LostSession(frame)) {
    Engine.DoDebug(0, DecodeError(frame));
    FailRead(now, kRestartedReadKey);
    return;
  }
  if (BlockReply(frame, AreaConfig, a, dataAt)) {
    const std::vector<uint8_t> d = DecodeHex(frame);
    const int got = int(d.size()) - int(dataAt);
    for (TransferSlot& s : TransferSlots) {
      if (s.state != SlotState::InFlight || s.address != a) continue;
      // A short answer leaves bytes unread: ask again rather than trust it, but not for ever.
      if (got < s.count) {
        s.state = SlotState::SendAgain;
        if (s.attempts >= kBlockAttempts) {
          FailRead(now);
          return;
        }
        continue;
      }
      s.state = SlotState::Free;
      s.attempts = 0;
      if (e.ReadRequest)
        for (int k = 0; k < s.count; ++k) e.SetMirrorByte(int(a) + k, d[dataAt + size_t(k)], kxMirrorRead);
    }
    int p = e.lengthReading;
    for (const TransferSlot& s : TransferSlots)
      if (s.state == SlotState::InFlight) p = std::min(p, s.address);
    e.DoChangeProgress(e.lengthReading > 0 ? int(int64_t(p) * 100 / e.lengthReading) : 50);
  }
  if (SlotsGaveUp(BlockTimeout(), now)) {
    FailRead(now);
    return;
  }
  if (e.ReadRequest) {
    // While bytes are missing a whole block is read: the end of the read falls short of the
    // layout's true end until its last bytes are in, so blocks sized by it would shrink to single
    // bytes. Only the device's memory bounds them.
    const int memoryEnd = e.DeviceMemorySize > 0 ? int(e.DeviceMemorySize) : e.lengthReading;
    for (TransferSlot& s : TransferSlots) {
      if (s.state != SlotState::Free) continue;
      e.SkipUnneeded(ReadPosition);
      const int n = ReadPosition < e.lengthReading ? std::max(0, std::min(kReadBlock, memoryEnd - ReadPosition)) : 0;
      s.address = ReadPosition;
      s.count = n;
      ReadPosition += n;
    }
  }
  if (SendSlots(now, e.ReadRequest, [&](const TransferSlot& s) { SendRead(AreaConfig, s.address, s.count); })) return;
  if (e.ReadRequest) {
    SetState(States.ReadSum);
    // The sum covers every byte read, also those of a last block past the end.
    ReadPosition = std::max(ReadPosition, e.lengthReading);
    SendSum(AreaConfig, 0, ReadPosition);
    NewRequest(now);
  } else {
    SetState(States.ReadDone);
    e.DoScriptNotifyRead(ScriptStateCancelled);
  }
}

void TKXTransferInternal::StepReadSum(uint32_t now, std::string_view frame)
{
  TKXImageEngine& e = Image();
  long start = 0, sum = 0;
  if (!e.ReadRequest) {
    e.DoScriptNotifyRead(ScriptStateCancelled);
    SetState(States.TurnEnd);
  } else if (LostSession(frame)) {
    Engine.DoDebug(0, DecodeError(frame));
    FailRead(now, kRestartedReadKey);
  } else if (SumReply(frame, AreaConfig, start, sum)) {
    if (sum == SumMirror(0, ReadPosition)) {
      for (int a = 0; a < ReadPosition; ++a) e.SetMirrorByte(a, e.GetMirrorByte(a), kxMirrorRead);
      if (ReadPosition < e.lengthReading) {
        // The controller lengthened the read meanwhile.
        SetState(States.ReadBlocks);
        LastTime = now;
      } else {
        e.SkipUnneeded(e.TransferPosition);
        SetState(States.ReadDone);
        e.DoScriptNotifyRead(ScriptStateOk);
      }
    } else {
      SetState(States.ReadDone);
      e.DoScriptNotifyRead(ScriptStateFailed);
    }
  } else if (frame.size() < Layout.ShortFrame) {
    const Overdue due = ReplyDue(CheckTimeout(), now);
    if (due == Overdue::Spent) {
      FailRead(now);  // the device stopped answering, and the read says so
    } else if (due == Overdue::Again) {
      SendSum(AreaConfig, 0, ReadPosition);
    }
  }
}

void TKXTransferInternal::StepReadDone()
{
  TKXImageEngine& e = Image();
  e.ReadRequest = false;
  e.SetTransferLength(0);
  SetState(States.TurnEnd);
  ReportPendingError();
  e.DoScriptNotifyRead(ScriptStateIdle);
}

// ---------------------------------------------------------------------------------------------
// Writing a window through the device's write buffer

int TKXTransferInternal::WindowLimit() const { return std::min(WriteBufferSize(), Image().lengthWriting - WriteBase); }

void TKXTransferInternal::BeginWrite()
{
  AwaitTurnReply = false;
  Engine.TransferPosition = 0;
  WriteOffset = 0;
  WriteBase = 0;
  ResetSlots(TransferSlotCount());
  SetState(States.WriteWindow);
}

void TKXTransferInternal::EndWrite(uint32_t now, TScriptState result)
{
  EndTurn();
  SetState(States.WriteEndTurn);
  WriteResult = result;
  NewRequest(now);
}

void TKXTransferInternal::FailWrite(uint32_t now)
{
  RecordError(16, "KXuni_DeviceDead", true);
  EndWrite(now, ScriptStateFailed);
}

void TKXTransferInternal::StepWriteWindow(uint32_t now, std::string_view frame)
{
  TKXImageEngine& e = Image();
  if (TookRestart(now, frame)) return;
  if (frame.size() == 3 && uint8_t(frame[0]) == Reply(CmdError)) {
    RecordError(16, kWriteRefusedKey, true);
    e.DoDebug(0, kWriteRefusedKey);
    EndWrite(now, ScriptStateFailed);
    return;
  }
  long o = 0;
  if (BufferAck(frame, o)) {
    for (TransferSlot& s : TransferSlots) {
      if (s.state == SlotState::InFlight && s.address == o) {
        s.state = SlotState::Free;
        s.attempts = 0;
      }
    }
    int p = WindowLimit();
    for (const TransferSlot& s : TransferSlots)
      if (s.state == SlotState::InFlight) p = std::min(p, s.address);
    if (e.lengthWriting > 0)
      e.DoChangeProgress(int((int64_t(WriteBase) * 10 + int64_t(p) * 5) * 100 / (int64_t(e.lengthWriting) * 10)));
  }
  // The device took its turn back, as one does that restarted: the blocks in flight went with it and
  // go again in the new turn.
  if (TakesTurns() && IsToken(frame))
    for (TransferSlot& s : TransferSlots)
      if (s.state == SlotState::InFlight) s.state = SlotState::SendAgain;
  if (SlotsGaveUp(BlockTimeout(), now)) {
    FailWrite(now);
    return;
  }
  if (e.WriteRequest && WriteOffset == 0) {
    // A window starts at its first byte that needs writing and then runs contiguously: the device
    // commits the whole window from its buffer, so a skipped byte would be stale there.
    e.SkipUnneeded(WriteBase);
    if (WriteBase >= e.lengthWriting) {
      EndWrite(now, ScriptStateOk);
      return;
    }
  }
  if (e.WriteRequest) {
    for (TransferSlot& s : TransferSlots) {
      if (s.state != SlotState::Free) continue;
      int n = std::max(0, std::min({kWriteBlock, WriteBufferSize() - WriteOffset, e.lengthWriting - WriteBase - WriteOffset}));
      if (n > 0) {
        // Nothing left to write inside this window: end it here.
        int next = WriteBase + WriteOffset;
        e.SkipUnneeded(next);
        if (next >= WriteBase + WindowLimit()) n = 0;
      }
      s.address = WriteOffset;
      s.count = n;
      WriteOffset += n;
    }
  }
  const auto sendBlock = [&](const TransferSlot& s) {
    std::vector<uint8_t> req{AreaBuffer};
    PutLe(req, uint32_t(s.address), Layout.AddressWidth);
    for (int k = 0; k < s.count; ++k) req.push_back(e.GetShowingByte(WriteBase + s.address + k));
    SendCommand(CmdWriteBuffer, req);
  };
  if (SendSlots(now, e.WriteRequest, sendBlock)) return;
  if (e.WriteRequest && WriteOffset == 0) {
    // Bytes remain but the window holds none (the device reported no write buffer): committing
    // empty windows would never end.
    RecordError(16, kNoBufferKey, true);
    e.DoDebug(0, kNoBufferKey);
    EndWrite(now, ScriptStateFailed);
  } else if (e.WriteRequest) {
    SetState(States.BufferSum);
    NewRequest(now);
    SendSum(AreaBuffer, 0, WriteOffset);
  } else {
    SetState(States.WriteEndTurn);
    WriteResult = ScriptStateCancelled;
  }
}

void TKXTransferInternal::SendCommit()
{
  std::vector<uint8_t> req{0, 0, 0};
  PutLe(req, uint32_t(WriteBase), 2);
  PutLe(req, uint32_t(WriteOffset), 2);
  req.insert(req.end(), std::begin(kCommitGuard), std::end(kCommitGuard));
  // The buffer's bytes reach the memory only with the commit.
  Engine.MemoryTouched = true;
  CommitHeard = false;
  SendCommand(CmdCommit, req);
}

void TKXTransferInternal::StepBufferSum(uint32_t now, std::string_view frame)
{
  long start = 0, sum = 0;
  if (TookRestart(now, frame)) return;
  if (IsReplyOf(frame, Reply(CmdError))) {
    RecordError(48, DecodeError(frame), true);
    Engine.DoDebug(0, ErrorKey);
    EndWrite(now, ScriptStateFailed);
  } else if (SumReply(frame, AreaBuffer, start, sum)) {
    if (sum == SumShowing(WriteBase, WriteBase + WriteOffset) && (WriteBase > 0xFFFF || WriteOffset > 0xFFFF)) {
      // The commit names the window in two bytes each: a window it cannot name would be copied
      // 64 KiB too low.
      RecordError(16, kWindowOutOfReachKey, true);
      Engine.DoDebug(0, kWindowOutOfReachKey);
      EndWrite(now, ScriptStateFailed);
    } else if (sum == SumShowing(WriteBase, WriteBase + WriteOffset)) {
      SendCommit();
      CommitAttempts = 1;
      LastTime = now;
      SetState(States.Commit);
    } else if (--WindowRetries < 1) {
      EndWrite(now, ScriptStateFailed);
    } else {
      RestartWindow(now);
    }
  } else if (TakesTurns() && IsToken(frame)) {
    // The device took its turn back, as one does that restarted, and the request went with it: it
    // is asked again in the new turn, within the same retries.
    if (--Retries < 0) {
      FailWrite(now);
    } else {
      SendSum(AreaBuffer, 0, WriteOffset);
      LastTime = now;
    }
  } else if (frame.size() < Layout.ShortFrame) {
    const Overdue due = ReplyDue(SumTimeout(), now);
    if (due == Overdue::Spent) FailWrite(now);  // the device stopped answering, and the write says so
    else if (due == Overdue::Again) SendSum(AreaBuffer, 0, WriteOffset);
  }
}

void TKXTransferInternal::StepCommit(uint32_t now, std::string_view frame)
{
  TKXImageEngine& e = Image();
  if (TookRestart(now, frame)) return;
  // A device that hands out its token again has finished; one whose report got lost says nothing
  // more, and one that said nothing at all since the request may have restarted as it came. Either
  // way the window's sum tells whether the commit landed.
  if (Elapsed(kCommitReportTimeout, now) || (TakesTurns() && IsToken(frame)) ||
      (!CommitHeard && Elapsed(SumTimeout(), now))) {
    StartCommitConfirm(now, IsToken(frame));
    return;
  }
  if (frame.size() >= 3) CommitHeard = true;
  if (IsReplyOf(frame, Reply(CmdError))) {
    StepBufferSum(now, frame);
    return;
  }
  if (!IsReplyOf(frame, Reply(CmdCommit))) return;
  const long kind = DigitsNumber(frame, 0, 1);
  if (kind == 1 && frame.size() >= 9) {
    const long c = DigitsNumber(frame, 1, 2);
    if (c >= 1 && e.lengthWriting > 0) {
      e.DoChangeProgress(
          int((int64_t(WriteBase) * 10 + c * 4 + int64_t(WindowLimit()) * 6) * 100 / (int64_t(e.lengthWriting) * 10)));
    }
  } else if (kind == 0 && MustConfirm) {
    // After a recovery the report alone is not trusted: a device that lost its buffer reports a
    // commit of blank bytes as done.
    StartCommitConfirm(now, true);
  } else if (kind == 0) {
    WindowCommitted(now);
  }
}

void TKXTransferInternal::WindowCommitted(uint32_t now)
{
  TKXImageEngine& e = Image();
  MustConfirm = false;
  for (int a = WriteBase; a < WriteBase + WriteOffset; ++a) e.SetMirrorByte(a, e.GetShowingByte(a), kxMirrorVerified);
  if (WriteBase + WriteOffset < e.lengthWriting) {
    WriteBase = e.GetTransferPosition();
    SetState(States.WriteWindow);
    WriteOffset = 0;
  } else {
    EndWrite(now, ScriptStateOk);
  }
}

void TKXTransferInternal::StartCommitConfirm(uint32_t now, bool inTurn)
{
  SetState(States.CommitConfirm);
  NewRequest(now);
  ConfirmSent = false;
  ConfirmArea = AreaConfig;
  // A device that speaks only in its turn is asked once it hands out the token.
  if (!TakesTurns() || inTurn) SendCommitConfirm(now);
}

void TKXTransferInternal::SendCommitConfirm(uint32_t now)
{
  if (TakesTurns()) SendCommand(CmdTurnMode, {1});
  SendConfirmSum(now);
}

void TKXTransferInternal::SendConfirmSum(uint32_t now)
{
  if (ConfirmArea == AreaConfig) SendSum(AreaConfig, WriteBase, WriteOffset);
  else SendSum(AreaBuffer, 0, WriteOffset);
  ConfirmSent = true;
  LastTime = now;
}

void TKXTransferInternal::ReopenWindow(uint32_t now)
{
  MustConfirm = true;
  AwaitTurnReply = AnswersTurnMode();
  SendCommand(CmdTurnMode, {1});
  LastTime = now;
  SetState(States.WriteTurnMode);
}

void TKXTransferInternal::FailRestarted(uint32_t now)
{
  RecordError(16, kRestartedKey, true);
  EndWrite(now, ScriptStateFailed);
}

bool TKXTransferInternal::TookRestart(uint32_t now, std::string_view frame)
{
  if (!LostSession(frame)) return false;
  Engine.DoDebug(0, DecodeError(frame));
  // The restart blanked the buffer: the window is filled again, a bounded number of times.
  if (ResumesAfterRestart() && --WindowRetries >= 1) ReopenWindow(now);
  else FailRestarted(now);
  return true;
}

void TKXTransferInternal::TakeConfirmSum(uint32_t now, long sum)
{
  const bool windowSum = sum == SumShowing(WriteBase, WriteBase + WriteOffset);
  if (ConfirmArea == AreaConfig && windowSum) {
    WindowCommitted(now);
  } else if (ConfirmArea == AreaConfig && ++CommitAttempts <= kCommitAttempts) {
    // Committing again helps only while the buffer still holds the window: a device that restarted
    // holds a blank buffer, and would write that.
    ConfirmArea = AreaBuffer;
    NewRequest(now);
    SendConfirmSum(now);
  } else if (ConfirmArea == AreaConfig) {
    EndWrite(now, ScriptStateFailed);
  } else if (windowSum) {
    SendCommit();
    MustConfirm = true;
    SetState(States.Commit);
    LastTime = now;
  } else if (--WindowRetries >= 1) {
    // The buffer lost the window (the device restarted): it is written again from its start.
    ReopenWindow(now);
  } else {
    FailRestarted(now);
  }
}

void TKXTransferInternal::StepCommitConfirm(uint32_t now, std::string_view frame)
{
  long start = 0, sum = 0;
  const long expectedStart = ConfirmArea == AreaConfig ? WriteBase : 0;
  if (!Image().WriteRequest) {
    EndWrite(now, ScriptStateCancelled);
  } else if (TookRestart(now, frame)) {
    return;
  } else if (!ConfirmSent) {
    if (IsToken(frame)) SendCommitConfirm(now);
    else if (Elapsed(SumTimeout(), now)) FailWrite(now);
  } else if (SumReply(frame, ConfirmArea, start, sum) && start == expectedStart) {
    TakeConfirmSum(now, sum);
  } else if (frame.size() < Layout.ShortFrame) {
    const Overdue due = ReplyDue(CheckTimeout(), now);
    if (due == Overdue::Spent) FailWrite(now);
    else if (due == Overdue::Again) SendConfirmSum(now);
  }
}

void TKXTransferInternal::StepWriteEnd(uint32_t now, std::string_view frame, bool& again)
{
  TKXImageEngine& e = Image();
  if (State == States.WriteEndTurn) {
    const TurnBack back = AwaitTurnBack(now, frame);
    if (back != TurnBack::Waiting) SetState(States.WriteQuiet);
    if (back == TurnBack::Lost) WriteResult = ScriptStateFailed;
  } else if (State == States.WriteQuiet) {
    if (frame.empty()) {
      SetState(States.WriteDone);
      again = true;
    }
  } else if (frame.empty()) {
    SetState(States.Idle);
    e.WriteRequest = false;
    e.lengthWriting = 0;
    ReportPendingError();
    e.DoScriptNotifyWrite(WriteResult);
    e.DoScriptNotifyWrite(ScriptStateIdle);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading the live-value description

std::string TKXTransferInternal::DescriptionId() const
{
  if (DescriptionLength >= 0xFFFE) return "XXXX";
  return Kx3DescriptionId(Description);
}

void TKXTransferInternal::BeginDescription()
{
  DescriptionFilled = 0;
  Description.assign(DescriptionLength, 0);
  ResetSlots(TransferSlotCount());
  SetState(States.DescriptionBlocks);
}

bool TKXTransferInternal::TakeDescriptionBlock(std::string_view frame)
{
  long a = 0;
  size_t dataAt = 0;
  if (!BlockReply(frame, AreaDescription, a, dataAt)) return false;
  const std::vector<uint8_t> d = DecodeHex(frame);
  for (TransferSlot& s : TransferSlots) {
    if (s.state != SlotState::InFlight || s.address != a) continue;
    s.state = SlotState::Free;
    s.attempts = 0;
    // Bytes beyond the description's length are dropped.
    for (size_t k = dataAt; k < d.size(); ++k) {
      const size_t at = size_t(a) + k - dataAt;
      if (at < Description.size()) Description[at] = d[k];
    }
  }
  return true;
}

void TKXTransferInternal::NextDescriptionBlocks(uint32_t now)
{
  const bool wanted = Engine.ConnectRequest;
  for (TransferSlot& s : TransferSlots) {
    if (!wanted || s.state != SlotState::Free) continue;
    const int n = std::max(0, std::min(kReadBlock, int(DescriptionLength) - DescriptionFilled));
    s.address = DescriptionFilled;
    s.count = n;
    DescriptionFilled += n;
  }
  if (SendSlots(now, wanted, [&](const TransferSlot& s) { SendRead(AreaDescription, s.address, s.count); })) return;
  if (wanted) {
    SetState(States.DescriptionSum);
    NewRequest(now);
    SendSum(AreaDescription, 0, DescriptionFilled);
  } else {
    SetState(States.MonitorRestart);
  }
}

void TKXTransferInternal::StepDescriptionSum(uint32_t now, std::string_view frame, bool& again)
{
  long start = 0, sum = 0;
  if (!Engine.ConnectRequest) {
    SetState(States.TurnEnd);
  } else if (SumReply(frame, AreaDescription, start, sum)) {
    if (sum >= 0 && HexDigits(unsigned(sum), 4) == DescriptionId()) {
      ParseDescription();
      SetState(States.MonitorRestart);
      DescriptionLoaded = true;
      Engine.DoChangeMonitoring(true, nullptr);
    } else {
      SetState(States.MonitorRestart);
      again = true; // a description that does not add up is loaded again at once
    }
  } else if (frame.size() < Layout.ShortFrame) {
    const Overdue due = ReplyDue(ReplyTimeout(), now);
    if (due == Overdue::Again) SendSum(AreaDescription, 0, DescriptionFilled);
    else if (due == Overdue::Spent) SetState(States.MonitorRestart);
  }
}

// ---------------------------------------------------------------------------------------------
// Live values

bool TKXTransferInternal::DecodeValue(uint8_t kind, int index, size_t& pos, const std::vector<uint8_t>& data,
                                      platform::TDateTime stamp)
{
  for (auto& group : Engine.MonitoringGroups) {
    auto* g = static_cast<TKX6v3_Monitoring*>(group.get());
    if (g->Kind != kind || g->Index != index) continue;
    g->Stamp = stamp;
    if (g->Value && g->Value->Decode(pos, data)) Engine.DoChangeMonitoring(false, g);
    return true;
  }
  return false;
}

bool TKXTransferInternal::SendMonitorSlots(uint32_t now)
{
  bool setPending = false;
  for (size_t i = 0; i < MonitorSlots.size(); ++i) {
    KxMonitorSlot& s = MonitorSlots[i];
    if (s.state == KxSlotState::InFlight) {
      if (!s.setData.empty()) setPending = true;
      continue;
    }
    if (s.kind == 255) continue;
    s.state = KxSlotState::InFlight;
    s.time = now;
    if (!s.setData.empty()) {
      s.tag = uint8_t(0x60 + i);
      std::vector<uint8_t> req(3 + s.setData.size());
      req[0] = s.tag;
      req[1] = s.kind;
      req[2] = uint8_t(s.first);
      std::copy(s.setData.begin(), s.setData.end(), req.begin() + 3);
      SendCommand(CmdSetValue, req);
      setPending = true;
    } else {
      s.tag = uint8_t(0x50 + i);
      SendCommand(CmdReadValues, {s.tag, s.kind, uint8_t(s.first), uint8_t(s.count)});
    }
  }
  return setPending;
}
