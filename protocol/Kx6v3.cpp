/*
 * Drives a protocol 3 connection as a state machine: it asks for protocol, identity and
 * parameters, then idles until it may write, read or poll live values. ReceiveFrame notes what a
 * frame says about the line and the device status, then runs the steps; Step hands the frame to
 * the handler of the current state, which may change the state and set again to have the next one
 * run at once. On a direct line the device and this side speak in turns, so work starts with a
 * token or a kept turn and ends by giving the turn back. LastTime and Retries are shared by the
 * states, so a state that starts a new wait sets them afresh. The information table shows the
 * polled values and falls back to the last status frame.
 */
#include "protocol/Kx6v3.h"

#include "foundation/DurationText.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelUtils.h"
#include "protocol/KxFrame.h"

#include <algorithm>
#include <utility>

using namespace kxframe;

namespace {

constexpr int kValuesPerRequest = 8;

// Callers index the decoded bytes without testing the size again: TakePollReply reads d[0] to d[2]
// of a set confirmation on the strength of this length test.
bool IsReply(std::string_view frame, uint8_t cmd)
{
  return frame.size() >= size_t(MinReplyLength(cmd)) && uint8_t(frame[0]) == cmd;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKX6v3

TKX6v3::TKX6v3(QObject* Owner, VZelCommunicationComponent* channel) : TKXImageEngine(Owner, channel)
{
  // The engine owns the state machine, which in turn keeps a reference to the engine.
  SetStateMachine(std::make_unique<TKX6v3Internal>(*this));
}

TKX6v3::~TKX6v3() = default;

std::u16string TKX6v3::Translate(const std::string& Key, const std::u16string& Default) const
{
  // Without a language or a section the caller's default is the text shown, so defaults must be
  // fit for display.
  if (!Language || LanguageSection.empty()) return Default;
  return Language->GetTextW(LanguageSection + ".KX6v3", Key, Default);
}

// ---------------------------------------------------------------------------------------------
// TKX6v3Internal: plumbing

TKX6v3Internal::TKX6v3Internal(TKX6v3& engine)
    : TKXTransferInternal(engine, StatesOf<TKX6v3Internal>({.TurnEnd = EndTurnStart,
                                                            .Restart = Reset,
                                                            .AskProtocol = WaitToken,
                                                            .WriteStart = WriteWaitToken,
                                                            .WriteTurnMode = WriteTurnMode,
                                                            .ReadStart = ReadWaitToken,
                                                            .ReadTurnMode = ReadTurnMode}),
                          {.AddressWidth = 2, .ShortFrame = 9})
{
}

// Milliseconds, counted from LastTime. Each answer handled in TakePollReply renews LastTime, so a
// cycle that keeps getting answers is not cut off by this limit.
uint32_t TKX6v3Internal::CycleTimeout() const { return Direct() ? 5000 : 20000; }

void TKX6v3Internal::SendRaw(std::string_view text) { E().SendComData(text); }

void TKX6v3Internal::SendCommand(uint8_t cmd, const std::vector<uint8_t>& data) { SendRaw(BuildFrame(cmd, data)); }

void TKX6v3Internal::ReceiveFrame(VZelGeneralDistributor*, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, bool& processed)
{
  // A refused frame leaves status, token mode and state untouched.
  if (!TakesFrame(Channel, Data, processed, 3, "KX6v3")) return;
  if (Data.size() >= 3) Heard(TheTime);
  // A token after all: the device speaks in turns, as on a cable.
  if (IsToken(Data)) E().TokenFree = false;
  // Five characters are the shortest frame with a decoded byte in it: the command, two hex digits
  // and two closing characters. The bytes are kept for StatusCell until the next status frame
  // replaces them.
  if (Data.size() >= 5 && uint8_t(Data[0]) == Reply(CmdToken)) {
    Status = DecodeHex(Data);
    HasStatus = true;
    StatusTime = platform::Now();
  }
  // Runs last, so that the handlers already see the TokenFree and Status this frame brought.
  RunSteps(TheTime, Data);
}

FrameClaim TKX6v3Internal::ClaimNext(std::string_view pending, int direction) const
{
  // Direction 0 is what the device sent; any other value is taken as our own traffic.
  return direction == 0 ? ClaimReceived(pending) : ClaimSent(pending);
}

std::string TKX6v3Internal::DecodeError(std::string_view frame) const
{
  // The answer names the refused command in d[0] and the error code in d[1]. For a refused commit
  // the address follows low byte first: d[3] = 0x34 and d[4] = 0x12 give 1234.
  const std::vector<uint8_t> d = DecodeHex(frame);
  if (d.size() >= 5 && d[0] == CmdCommit && d[1] == 5 && d[2] == 0)
    return "Nelze zapisovat na adresu " + kxframe::HexDigits(unsigned(d[3] | d[4] << 8), 4) + " v paměti EEPROM";
  // Drops the command character and the two closing ones. The size test keeps the unsigned
  // subtraction from wrapping on a shorter frame.
  const std::string_view digits = frame.size() >= 3 ? frame.substr(1, frame.size() - 3) : std::string_view();
  return "Neznama chyba " + std::string(digits);
}

bool TKX6v3Internal::LostSession(std::string_view frame) const
{
  // Error code 0: the device is not in configuration (write) mode, which only a restart undoes.
  if (!IsReply(frame, Reply(CmdError))) return false;
  // Only the code in d[1] decides; the command named in d[0] does not matter here.
  const std::vector<uint8_t> d = DecodeHex(frame);
  return d.size() >= 2 && d[1] == 0;
}

bool TKX6v3Internal::IsReplyOf(std::string_view frame, uint8_t reply) const { return IsReply(frame, reply); }

bool TKX6v3Internal::BlockReply(std::string_view frame, uint8_t area, long& address, size_t& dataAt) const
{
  // The reply starts with one byte of area and two of address, so its data begins at 3. An answer
  // for another area is refused, and address and dataAt are written only when the result is true.
  if (!IsReply(frame, Reply(CmdRead)) || DigitsNumber(frame, 0, 1) != area) return false;
  address = DigitsNumber(frame, 1, 2);
  dataAt = 3;
  return true;
}

bool TKX6v3Internal::BufferAck(std::string_view frame, long& offset) const
{
  // The first byte must be 0 for the acknowledgement to count; offset stays as it was otherwise.
  if (!IsReply(frame, Reply(CmdWriteBuffer)) || DigitsNumber(frame, 0, 1) != 0) return false;
  offset = DigitsNumber(frame, 1, 2);
  return true;
}

void TKX6v3Internal::RestartWindow(uint32_t now)
{
  // Over a call too: a buffer that lost the window may belong to a device that restarted and left
  // write mode, and the request is the one a write starts with anyway.
  SendCommand(CmdTurnMode, {1});
  // The wait for the answer counts from this request, not from the buffer traffic before it.
  LastTime = now;
  SetState(WriteTurnMode);
}

// ---------------------------------------------------------------------------------------------
// The step

void TKX6v3Internal::Step(uint32_t now, std::string_view frame, bool& again)
{
  // One call handles one state. States without a case of their own go to StepSharedState, and a
  // state that it does not take either ends in Disconnected, so the machine cannot stay stuck in
  // an unhandled number.
  switch (Current()) {
  case Reset: OnReset(now, frame, again); break;
  case ResetAsk:
  case ResetReply: SetState(Disconnected); break; // reset states of the older protocol: never entered here
  case Disconnected: OnDisconnected(now, frame, again); break;
  case WaitToken: OnWaitToken(now, frame, again); break;
  case AskedProtocol: StepAskedProtocol(now, frame, 3, 3, "KXuni_ProtNot3"); break;
  case Identity: OnIdentity(now, frame, again); break;
  case AskedParameters: OnAskedParameters(now, frame, again); break;
  case Connected: OnConnected(now, frame, again); break;
  case Idle: OnIdle(now, frame, again); break;
  case EndTurnStart: OnEndTurnStart(now, frame, again); break;
  case EndTurnReply: OnEndTurnReply(now, frame, again); break;
  case MonitorStart: OnMonitorStart(now, frame, again); break;
  case PollCycle: StepPollCycle(now, frame, again); break;
  case DescriptionStart: OnDescriptionStart(now, frame, again); break;
  case DescriptionBlocks: StepDescriptionBlocks(now, frame); break;
  // The step gets only whether the turn is there, not the frame, because OnIdle calls it too with
  // a turn kept from connecting.
  case WriteWaitToken: StepWriteWaitToken(now, IsToken(frame)); break;
  case Commit: StepCommit(now, frame); break;
  case ReadWaitToken: StepReadWaitToken(now, IsToken(frame)); break;
  default:
    if (!StepSharedState(now, frame, again)) SetState(Disconnected);
    break;
  }
}

void TKX6v3Internal::OnReset(uint32_t now, std::string_view frame, bool& again)
{
  // Nothing is sent to the device here. Running on at once lets Disconnected report the recorded
  // error in the same pass.
  SetState(Disconnected);
  again = true;
}

void TKX6v3Internal::OnDisconnected(uint32_t now, std::string_view frame, bool& again)
{
  // As long as this returns true, no new connection is started and the stored error is not
  // cleared.
  if (ReportErrorWhileDisconnected()) return;
  if (!AnyRequest()) {
    // The last connection's error has been told: the next connection reports its own.
    ErrorKey.clear();
    ErrorParams.clear();
    ToldKey.clear();
  } else {
    // A new attempt begins by waiting for a token; again stays unset, so that wait is first looked
    // at in a later step.
    SetState(WaitToken);
    NewRequest(now);
  }
}

void TKX6v3Internal::OnWaitToken(uint32_t now, std::string_view frame, bool& again)
{
  // A late answer to an earlier request is dealt with first, before the frame is tested for a
  // token.
  if (TookLateReply(now, frame, again)) return;
  const bool token = IsToken(frame);
  TKX6v3& e = E();
  const bool direct = Direct();
  // The request may be withdrawn while waiting; nothing has been sent yet, so there is nothing to
  // wind down.
  if (!AnyRequest()) {
    SetState(Disconnected);
    again = true;
  } else if (!direct || token) {
    e.DoScriptNotifyConnect(ConnStateConnecting);
    SendRaw("\r");
    SendCommand(CmdGetProtocol);
    // On a direct line the turn must be passed on after the request, or the device would not get
    // to answer.
    if (direct) EndTurn();
    SetState(AskedProtocol);
    LastTime = now;
  } else if (Elapsed(TokenTimeout(), now)) {
    // Each token timeout uses up one retry. With Retries at 4 the first four timeouts leave 3, 2,
    // 1 and 0, and the fifth reports the device as dead.
    if (--Retries < 0) {
      RecordError(16, "KXuni_DeviceDead", true);
      SetState(Reset);
      e.DoScriptNotifyConnect(ConnStateDisconnected);
    }
    LastTime = now;
  }
}

void TKX6v3Internal::OnIdentity(uint32_t now, std::string_view frame, bool& again)
{
  // Goes on only in a step that carries no frame; one that arrives in this state is dropped.
  if (!frame.empty()) return;
  // The length is given explicitly because a literal holding just a zero character would make an
  // empty string.
  ReportIdentity(std::string(1, '\0')); // protocol 3 carries no option text
  GoOnConnecting(now, AskParameters);
}

void TKX6v3Internal::OnAskedParameters(uint32_t now, std::string_view frame, bool& again)
{
  TKX6v3& e = E();
  if (!ConnectReplyCame(now, frame, CmdGetParameters)) return;
  // The parameters are 16-bit numbers, low byte first: memory size, buffer size, description
  // length. The bytes 00 40 give 0x4000, which is 16384.
  const std::vector<uint8_t> d = DecodeHex(frame);
  e.MemorySize = d[0] | d[1] << 8;
  e.DeviceMemorySize = e.MemorySize;
  e.BufferSize = d[2] | d[3] << 8;
  DescriptionLength = uint16_t(d[4] | d[5] << 8);
  // Tells OnIdle that the turn is still ours, so the first transfer or poll need not wait for a
  // token.
  TurnHeld = KeepsTurn;
  SetState(Connected);
  Retries = kIdleMark;
  LastTime = now;
  again = true;
}

void TKX6v3Internal::OnConnected(uint32_t now, std::string_view frame, bool& again)
{
  EnterIdle();
  again = true;
}

void TKX6v3Internal::OnIdle(uint32_t now, std::string_view frame, bool& again)
{
  const bool token = IsToken(frame);
  TKX6v3& e = E();
  const bool direct = Direct();
  // The turn kept from connecting serves as the token in hand, once.
  const bool held = std::exchange(TurnHeld, false);
  // A received token and a kept turn count the same from here on.
  const bool turn = token || held;
  // Transfers come before monitoring: only when none is to be started does the code below look at
  // live values.
  switch (StartFromIdle(now, again, held)) {
  case IdleStart::Done: return;
  case IdleStart::Write:
    TurnRetries = 4;
    // A token in hand starts the transfer now rather than at the next one.
    StepWriteWaitToken(now, turn);
    return;
  case IdleStart::Read: StepReadWaitToken(now, turn); return;
  case IdleStart::Free: break;
  }
  // Without turns, half a second of quiet stands in for the token; on a direct line only the turn
  // itself lets a poll start.
  if ((!direct && Elapsed(500, now)) || turn) {
    LastTime = now;
    Retries = 4;
    if (e.WantMonitoring) {
      SetState(MonitorStart);
      // Mode 0 is asked for before monitoring, descriptions and reads; RestartWindow asks for mode
      // 1, the one for writing.
      if (direct) SendCommand(CmdTurnMode, {0});
      e.Progress = 0;
      // Holds the start time during the cycle; EndCycle turns it into the duration.
      CycleStart = now;
      again = true;
    } else if (direct && e.Activity == kxuniActive) {
      // With nothing to poll the turn goes straight back, so the device is not kept waiting for
      // us.
      EndTurn();
    }
  } else if (Elapsed(TokenTimeout(), now)) {
    e.DoDebug(2, "KX6v3 neposlala token po dobu 5s");
    SetState(WaitToken);
    // Idle may have been entered with the "just entered" mark: the token waits must stay bounded.
    Retries = 4;
    LastTime = now;
  }
}

void TKX6v3Internal::OnEndTurnStart(uint32_t now, std::string_view frame, bool& again)
{
  const bool direct = Direct();
  // Only a direct line has a turn to give back; otherwise idle follows at once.
  if (!direct) {
    SetState(Idle);
    again = true;
  } else {
    EndTurn();
    SetState(EndTurnReply);
    LastTime = now;
    Retries = 4;
  }
}

void TKX6v3Internal::OnEndTurnReply(uint32_t now, std::string_view frame, bool& again)
{
  const TurnBack back = AwaitTurnBack(now, frame);
  // Both outcomes other than Waiting lead to idle, but only a turn the device really took lets
  // idle run in the same pass.
  if (back != TurnBack::Waiting) SetState(Idle);
  if (back == TurnBack::Taken) again = true;
}

void TKX6v3Internal::OnMonitorStart(uint32_t now, std::string_view frame, bool& again)
{
  // Must be cleared for each cycle: left set by the one before, it would make StepPollCycle send
  // no requests at all.
  TurnEnding = false;
  StepMonitorStart(now, again);
}

void TKX6v3Internal::OnDescriptionStart(uint32_t now, std::string_view frame, bool& again)
{
  TKX6v3& e = E();
  const bool direct = Direct();
  // The description serves the live connection, so it is given up as soon as that is no longer
  // wanted.
  if (!e.ConnectRequest) {
    SetState(EndTurnStart);
    again = true;
  } else if (!direct || IsReply(frame, Reply(CmdTurnMode))) {
    BeginDescription();
    again = true;
  } else if (const Overdue due = ReplyDue(ReplyTimeout(), now); due == Overdue::Spent) {
    // A device that stopped answering must not hold the connection here for ever.
    SetState(EndTurnStart);
    again = true;
  } else if (due == Overdue::Again) {
    SendCommand(CmdTurnMode, {0});
  }
}

void TKX6v3Internal::StepWriteWaitToken(uint32_t now, bool token)
{
  // A write cancelled before it got the turn has sent nothing and is simply taken back.
  if (!E().WriteRequest) {
    CancelWriteStart();
  } else if (!Direct() || token) {
    SetState(WriteTurnMode);
    OpenWriteTurn(now);
  } else if (Elapsed(5000, now)) {
    FailWrite(now); // no token: the device stopped answering, and the write says so
  }
}

void TKX6v3Internal::StepReadWaitToken(uint32_t now, bool token)
{
  if (!Direct() || token) {
    SetState(ReadTurnMode);
    OpenReadTurn(now);
    // Sent after the state is set, so the answer meets ReadTurnMode.
    if (Direct()) SendCommand(CmdTurnMode, {0});
  } else if (Elapsed(TokenTimeout(), now)) {
    FailRead(now); // no token any more: the read would otherwise wait for ever
  }
}

// ---------------------------------------------------------------------------------------------
// Monitoring: description and poll cycle

void TKX6v3Internal::ClearMonitoring(bool alsoDescription)
{
  E().ClearMonitoringGroups();
  // These entries point at monitoring groups and must go together with them. GetInfoCell treats a
  // null entry as a missing value.
  SystemValues.fill(nullptr);
  if (alsoDescription) {
    DescriptionLoaded = false;
    Description.clear();
    DescriptionFilled = 0;
  }
}

void TKX6v3Internal::ParseDescription()
{
  // Must pass false: clearing the description as well would empty the very bytes parsed on the
  // next line.
  ClearMonitoring(false);
  ParseKx3Description(&E(), Description, E().MonitoringGroups, SystemValues);
}

void TKX6v3Internal::StepDescriptionBlocks(uint32_t now, std::string_view frame)
{
  // The arrived block is taken before the timeouts are tested, so an answer that comes at the last
  // moment still counts.
  TakeDescriptionBlock(frame);
  if (SlotsGaveUp(ReplyTimeout(), now)) {
    SetState(EndTurnStart); // a silent device: give the turn back; idle then notices the missing token
    return;
  }
  NextDescriptionBlocks(now);
}

void TKX6v3Internal::ConfirmValue(uint8_t kind, int index)
{
  // Finds the first group with this kind and index; without a match nothing is reported. The cast
  // requires that the list holds no other type of group.
  for (auto& g : E().MonitoringGroups) {
    auto* m = static_cast<TKX6v3_Monitoring*>(g.get());
    if (m->Kind != kind || m->Index != index) continue;
    // The poll took the pending flag when it sent the set; the confirmation is news all the same.
    if (m->Value) m->Value->TakePendingSet();
    E().DoChangeMonitoring(false, m);
    return;
  }
}

void TKX6v3Internal::EndCycle(uint32_t now)
{
  // From here CycleStart is a duration: started at 10000 and ended at 10350 it becomes 350. A
  // second call without a new start would log nonsense.
  CycleStart = now - CycleStart;
  E().DoDebug(0, "Operace Monitoring trvala " + std::to_string(CycleStart) + " ms");
  E().DoChangeMonitoring(false, nullptr);
  SetState(Idle);
  LastTime = now;
}

void TKX6v3Internal::EndCycleTurn(uint32_t now)
{
  // Stops StepPollCycle from sending anything more. The cycle then ends through EndCycle when the
  // device confirms, or goes to idle after the reply timeout counted from here.
  TurnEnding = true;
  LastTime = now;
  EndTurn();
}

void TKX6v3Internal::TakePollReply(uint32_t now, std::string_view frame)
{
  const std::vector<uint8_t> d = frame.empty() ? std::vector<uint8_t>() : DecodeHex(frame);
  // An error answer frees the read request it names.
  if (IsReply(frame, Reply(CmdError))) {
    LastTime = now;
    // An empty setData marks a slot that reads, a filled one a slot that sets. The refused read is
    // found by kind in d[1] and first index in d[3]; freed, it is not sent again as overdue.
    if (d.size() >= 4 && d[0] == CmdReadValues) {
      for (MonitorSlot& s : MonitorSlots) {
        if (s.state == KxSlotState::InFlight && s.setData.empty() && s.kind == d[1] && s.first == d[3]) {
          s.state = KxSlotState::Free;
          break;
        }
      }
    }
    // A refused set is dropped: sent again it would be refused again, and every refusal renews
    // LastTime, so the cycle would never end.
    if (!d.empty() && d[0] == CmdSetValue)
      for (MonitorSlot& s : MonitorSlots)
        if (s.state != KxSlotState::Free && !s.setData.empty()) s.state = KxSlotState::Free;
  }
  // A set confirmed.
  if (IsReply(frame, Reply(CmdSetValue))) {
    LastTime = now;
    for (MonitorSlot& s : MonitorSlots) {
      // The tag has to match too, so an answer to an earlier set of the same value does not
      // confirm a later one.
      if (s.state == KxSlotState::InFlight && !s.setData.empty() && s.tag == d[0] && s.kind == d[1] && s.first == d[2]) {
        ConfirmValue(s.kind, s.first);
        s.state = KxSlotState::Free;
        break;
      }
    }
  }
  // Values.
  if (IsReply(frame, Reply(CmdReadValues))) {
    LastTime = now;
    // Taken once, so all values of one answer carry the same time.
    const platform::TDateTime stamp = platform::Now();
    TakeMonitorValues(MonitorSlots, d, [&](uint8_t kind, int index, size_t& pos) {
      return DecodeValue(kind, index, pos, d, stamp);
    });
  }
}

void TKX6v3Internal::HandTurnToTransfer(uint32_t now)
{
  TKX6v3& e = E();
  // EndCycle is not run on this path, so listeners are told here that the round of values is over.
  e.DoChangeMonitoring(false, nullptr);
  // When both transfers are wanted the write goes first. The caller must hold the turn and have no
  // values in flight.
  if (e.WriteRequest) {
    SetState(WriteTurnMode);
    TurnRetries = 4;
    AnnounceWrite(now);
    OpenWriteTurn(now);
  } else {
    SetState(ReadTurnMode);
    AnnounceRead(now);
    OpenReadTurn(now);
    SendCommand(CmdTurnMode, {0});
  }
}

void TKX6v3Internal::StepPollCycle(uint32_t now, std::string_view frame, bool& again)
{
  TKX6v3& e = E();
  // The device took its turn back: the cycle is over.
  if (IsReply(frame, Reply(CmdEndTurn))) {
    // Tested ahead of everything else, since this answer also ends a cycle whose turn was being
    // given back.
    EndCycle(now);
    again = true;
    return;
  }
  TakePollReply(now, frame);
  // Unanswered requests are sent again.
  ResendOverdueSlots(MonitorSlots, ReplyTimeout(), now);
  // Live values no longer wanted: give the turn back.
  if (!e.ConnectRequest && !TurnEnding) EndCycleTurn(now);
  // While the turn is being given back, nothing else goes out.
  if (TurnEnding) {
    // The device did not confirm in time: idle takes over and notices there if the token stays
    // away.
    if (Elapsed(ReplyTimeout(), now)) SetState(Idle);
    return;
  }
  const auto inFlight = [&] {
    return std::any_of(MonitorSlots.begin(), MonitorSlots.end(),
                       [](const MonitorSlot& s) { return s.state == KxSlotState::InFlight; });
  };
  // A transfer asked for meanwhile takes over the turn this cycle holds, once the values in flight
  // are in, instead of giving it back and waiting for the next token.
  if (TakesTurns() && (e.ReadRequest || e.WriteRequest)) {
    // Returning without scheduling lets the slots in flight drain, as no new ones are filled in
    // the meantime.
    if (!inFlight()) HandTurnToTransfer(now);
    return;
  }
  // Schedule: pending sets first, then the groups read least recently in this cycle.
  const int minAge = ScheduleMonitorSlots(e.MonitoringGroups, MonitorSlots, [](uint8_t) { return kValuesPerRequest; });
  // A set still waiting keeps the cycle open even when minAge says every group was read. On a
  // direct line the cycle then closes by giving the turn back; otherwise it ends on the spot once
  // nothing is in flight.
  const bool setPending = SendMonitorSlots(now);
  // A cycle ends when it takes too long or once every group was read.
  if (Elapsed(CycleTimeout(), now)) EndCycleTurn(now);
  else if (minAge >= 1 && !setPending && Direct()) EndCycleTurn(now);
  else if (minAge >= 1 && !setPending && !inFlight()) EndCycle(now);
}

// ---------------------------------------------------------------------------------------------
// Device-information table

int TKX6v3Internal::GetInfoRowCount() const
{
  // The two fixed rows are the configuration states, which come from the status frame alone.
  // Values 0 and 1 share one row and each further value adds its own: with eleven values present
  // that is 2 + 1 + 9 = 12.
  int rows = 2;
  if (Sys(0) && Sys(1)) ++rows;
  for (int i = 2; i < kKx3SystemValueCount; ++i)
    if (Sys(i)) ++rows;
  return rows;
}

std::u16string TKX6v3Internal::StatusCell(int Column, int Row) const
{
  // Only a status whose first byte is 0 is shown; otherwise the readable column has a question
  // mark and the rest stay empty.
  if (!HasStatus || Status.empty() || Status[0] != 0) return Column == 4 ? u"?" : u"";
  if (Row >= 4) return {};
  // Status bytes each row needs, one more than the highest index it reads: row 0 uses bytes 1 and
  // 2, row 1 byte 3, rows 2 and 3 byte 4.
  static const size_t kNeeded[4] = {3, 4, 5, 5};
  if (Status.size() < kNeeded[Row]) return u"?";
  switch (Row) {
  case 0: {
    // The byte at index 2 comes first: 0x05 at index 1 and 0x12 at index 2 show as 12.05 and look
    // up AutoState_12_05. Without a translation the number itself is shown.
    const std::string text = kxframe::HexDigits(Status[2], 2) + "." + kxframe::HexDigits(Status[1], 2);
    if (Column == 2) return DeviceTextToWide(text);
    return Tr("AutoState_" + kxframe::HexDigits(Status[2], 2) + "_" + kxframe::HexDigits(Status[1], 2), DeviceTextToWide(text));
  }
  case 1:
    if (Column == 2) return DeviceTextToWide(std::to_string(Status[3]) + "/31");
    // Scaled from 0 to 31 with the fraction cut off: 20 gives 64 %. Anything above 31 is no valid
    // level, though column 2 still shows the raw number.
    return Status[3] > 31 ? u"?" : DeviceTextToWide(std::to_string(Status[3] * 100 / 31) + " %");
  default: {
    if (Column == 2) return {};
    // Row 2 tests bit 1 and row 3 bit 2 of the same byte; a set bit means an error.
    const uint8_t bit = Row == 2 ? 1 : 2;
    return (Status[4] & bit) ? Tr("Error", u"Chyba!") : Tr("OK", u"OK");
  }
  }
}

std::u16string TKX6v3Internal::GetInfoCell(int Column, int Row) const
{
  if (Column == 0) {
    static const char* const kKeys[12] = {"AutoState", "SignalStrength", "BasicConf", "MainConf",
                                          "Operator",  "Uptime",         "SmsInCnt",  "SmsOutCnt",
                                          "CallOutCnt", "Credit",        "SimId",     "IMEI"};
    static const char16_t* const kDefaults[12] = {u"Stav automatu", u"Síla signálu", u"Základní nastavení",
                                                  u"Hlavní nastavení", u"GSM operátor", u"xx-uptime",
                                                  u"xx-sms-in",       u"xx-sms-out",   u"xx-call-out",
                                                  u"xx-credit",       u"xx-sim-id",    u"xx-imei"};
    if (Row < 0 || Row > 11) return u"[???]";
    return Tr(kKeys[Row], kDefaults[Row]);
  }
  // Column 2 holds the raw value and column 4 the readable one; the others stay empty.
  if (Column != 2 && Column != 4) return {};
  const auto text = [](const TKX6v3_Monitoring* g) { return g->Value ? g->Value->GetText() : std::string(); };
  const auto number = [](const TKX6v3_Monitoring* g) -> uint32_t {
    // A value that is missing or of another type reads as 0 rather than failing.
    const auto* v = dynamic_cast<const TKxUniversal_Monitoring_DWORD*>(g->Value.get());
    return v ? v->Number : 0;
  };
  const auto byteValue = [](const TKX6v3_Monitoring* g) -> unsigned {
    const auto* v = dynamic_cast<const TKxUniversal_Monitoring_ROByte*>(g->Value.get());
    return v ? v->Number : 0;
  };
  // A row whose value the device does not offer breaks out of the switch and falls back to
  // StatusCell.
  switch (Row) {
  case 0:
    if (Sys(0) && Sys(1)) {
      const std::string s = kxframe::HexDigits(byteValue(Sys(0)), 2), sub = kxframe::HexDigits(byteValue(Sys(1)), 2);
      if (Column == 2) return DeviceTextToWide(s + "." + sub);
      return Tr("AutoState_" + s + "_" + sub, DeviceTextToWide(s + "." + sub));
    }
    break;
  case 1:
    if (Sys(2)) {
      const unsigned n = byteValue(Sys(2));
      if (Column == 2) return DeviceTextToWide(std::to_string(n) + "/31");
      return n > 31 ? u"?" : DeviceTextToWide(std::to_string(n * 100 / 31) + " %");
    }
    break;
  case 4:
  case 10:
  case 11: {
    // Rows and value indexes do not run in parallel here: row 4 shows value 3, row 10 value 10 and
    // row 11 value 8.
    const TKX6v3_Monitoring* g = Sys(Row == 4 ? 3 : Row == 10 ? 10 : 8);
    if (g) {
      if (Column == 2) return {};
      const std::string t = text(g);
      return t.empty() ? u"?" : DeviceTextToWide(t);
    }
    break;
  }
  case 5:
    if (Sys(4)) {
      // Counted in tenths of a second: 12345 shows as 1234.5 s. A day has 864000 tenths, so the
      // division gives TimeToHMS a fraction of days.
      const uint32_t tenths = number(Sys(4));
      if (Column == 2) return DeviceTextToWide(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s");
      return DeviceTextToWide(TimeToHMS(0, true, 1, tenths / 864000.0) + " s");
    }
    break;
  case 6:
  case 7:
  case 8:
    // Rows 6 to 8 show values 5 to 7.
    if (Sys(Row - 1)) {
      const uint32_t n = number(Sys(Row - 1));
      // Read as signed, so the unknown mark 0xFFFFFFFF appears as -1 in column 2, while column 4
      // says unknown.
      const std::u16string plain = DeviceTextToWide(std::to_string(int32_t(n)) + " ") + Tr("pieces", u"pcs");
      if (Column == 2 || n != 0xFFFFFFFFu) return plain;
      return Tr("PiecesUnknown", u"unknown");
    }
    break;
  case 9:
    if (Sys(9)) {
      const int32_t n = int32_t(number(Sys(9)));
      if (Column == 2) return DeviceTextToWide(std::to_string(n));
      if (n == -1000000) return Tr("CreditUnknown", u"unknown");
      // The remainder takes the sign of n, so it is made positive before it follows the point:
      // -250 gives -2.50, -50 gives -0.50 and 5 gives 0.05.
      const int32_t rest = n % 100 < 0 ? -(n % 100) : n % 100;
      // The sign stays visible for amounts between -1 and 0.
      std::string amount = n < 0 && n / 100 == 0 ? "-" : "";
      amount += std::to_string(n / 100);
      amount += rest < 10 ? ".0" : ".";
      amount += std::to_string(rest);
      return DeviceTextToWide(amount);
    }
    break;
  default: break;
  }
  // Reached when no live value filled the cell; rows from 4 on have no counterpart in the status
  // and come back empty or as a question mark.
  return StatusCell(Column, Row);
}

#include "moc_Kx6v3.cpp"
