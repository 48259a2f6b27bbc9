/*
 * Keeps the modem's calls as records holding both the wanted and the reported state, and watches
 * the byte stream for a call that starts or ends data mode. Changes to a record's reported state,
 * number or type go through its setters, which announce them through the list's OnChange. A
 * finished record passes from SetState through MarkForDeletion to the list's Free, so a setter can
 * destroy the record it was called on. The watcher follows sent bytes to spot a dial or answer,
 * then matches received bytes against the results and switches the data mode.
 */
#include "modem/VZelModemCalls.h"

#include "foundation/PhoneNumberArg.h"
#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelModem.h"

#include <algorithm>
#include <cctype>

const char* CallStateName(VZelModem_CallState s)
{
  // The names stand in the enum's declaration order, so a new enumerator needs the same place in
  // both. The unsigned cast lets one comparison catch values below and above the table, which give
  // "?".
  static const char* const kNames[] = {"vzmcsFinished", "vzmcsFreed",  "vzmcsIdle",     "vzmcsDialing", "vzmcsAlerting",
                                       "vzmcsActive",   "vzmcsHeld",   "vzmcsIncoming", "vzmcsWaiting", "vzmcsBusy"};
  return unsigned(s) < std::size(kNames) ? kNames[s] : "?";
}

const char* CallTypeName(VZelModem_CallType t)
{
  static const char* const kNames[] = {"vzmctUnknown", "vzmctVoice", "vzmctData", "vzmctFax", "vzmctVoice2"};
  return unsigned(t) < std::size(kNames) ? kNames[t] : "?";
}

const char* CallFinishReasonName(VZelModem_CallFinishReason r)
{
  static const char* const kNames[] = {"vzmcf_None", "vzmcfHangup",     "vzmcfAbort",    "vzmcfLost",
                                       "vzmcfBUSY",  "vzmcfNODIALTONE", "vzmcfNOCARRIER", "vzmcfError"};
  return unsigned(r) < std::size(kNames) ? kNames[r] : "?";
}

namespace {

using attext::DropDialModifier;

} // namespace

// --- call record ---

void VZelModemPerifRecord_Call::RequestCallHangup()
{
  // An idle call was never dialled, so it ends here at once and, with vzmpCalls_deleteFinished
  // set, may be freed before this returns. For other states only the wish is stored, and
  // CheckWanted then reports that a call must be ended.
  if (state_ == vzmcsIdle) {
    WantedState = vzmcsIdle;
    Finish(vzmcfAbort);
  } else {
    WantedState = vzmcsFinished;
  }
}

void VZelModemPerifRecord_Call::SetState(VZelModem_CallState Value)
{
  if (Value == state_) return;
  // Finish stores the reason and uses the CEER, S86 and I11 details before it comes here, so they
  // survive the move to vzmcsFinished and are reset only when the call takes another state.
  if (Value != vzmcsFinished) {
    finishReason_ = vzmcf_None;
    CEER.clear();
    S86 = -1;
    I11 = -1;
  }
  state_ = Value;
  if (Value == vzmcsActive) wasActive_ = true;
  // While the depth is above zero FreeIfDone does nothing, so a handler may finish or mark this
  // call without destroying it under the announcement. If a handler finishes it during the
  // vzmcsActive announcement, the inner SetState marks it at depth 1 and the outer one frees it at
  // depth 0.
  ++notifyDepth_;
  try {
    list_.Announce(this);
  } catch (...) {
    --notifyDepth_;
    throw;
  }
  --notifyDepth_;
  // Either branch may delete this object, so nothing may touch a member after it.
  if (Value == vzmcsFinished && (list_.Options & vzmpCalls_deleteFinished)) MarkForDeletion();
  else FreeIfDone();
}

void VZelModemPerifRecord_Call::FreeIfDone()
{
  if (notifyDepth_ <= 0 && (state_ == vzmcsFinished || state_ == vzmcsIdle) && marked_) list_.Free(this);
}

void VZelModemPerifRecord_Call::MarkForDeletion()
{
  // A call still in progress only carries the mark; SetState frees it once it is finished or idle
  // again.
  marked_ = true;
  FreeIfDone();
}

void VZelModemPerifRecord_Call::Finish(VZelModem_CallFinishReason Reason)
{
  // A number refused before dialling ends its idle record as an abort does.
  if (state_ == vzmcsFreed || (state_ == vzmcsIdle && Reason != vzmcfAbort && Reason != vzmcfError)) {
    SetState(vzmcsIdle);
    return;
  }
  std::string line = std::string("hangup: reason=") + CallFinishReasonName(Reason);
  if (!CEER.empty() || S86 >= 0 || I11 >= 0)
    line += " (CEER=" + CEER + "; S86=" + std::to_string(S86) + "; I11=" + std::to_string(I11) + ")";
  if (list_.Owner()) list_.Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle, line);
  finishReason_ = Reason;
  // Set before SetState, because the record may no longer exist when that returns.
  list_.ReadAgain = true;
  SetState(vzmcsFinished);
}

void VZelModemPerifRecord_Call::SetPhone(const std::string& Text)
{
  std::string s = Text;
  DropDialModifier(s);
  std::string number, formatted;
  int type = 0;
  // A number that cannot be read or written back safely is not stored.
  if (!ParsePhoneNumberArg(s, number, type) || !FormatPhoneNumberArg(number, type, formatted)) return;
  // Compared in the normalised form, so another spelling of the same number causes no
  // announcement.
  if (formatted == phone_) return;
  phone_ = formatted;
  list_.Announce(this);
}

void VZelModemPerifRecord_Call::SetCallType(VZelModem_CallType Value)
{
  if (Value == callType_) return;
  callType_ = Value;
  list_.Announce(this);
}

void VZelModemPerifRecord_Call::CheckWanted(int& Verdict) const
{
  // The caller passes one Verdict through several calls: 2 outranks 1 whatever the order of the
  // records. An unknown type or an empty number is no reason to end a call, but unless both sides
  // agree on it the call does not count as being on its way either.
  bool end = false;
  if ((WantedState == vzmcsFinished || WantedState == vzmcsIdle) && state_ != vzmcsFinished && state_ != vzmcsIdle)
    end = true;
  if ((WantedState == vzmcsActive || WantedState == vzmcsHeld) && state_ != vzmcsFinished &&
      ((callType_ != vzmctUnknown && WantedType != vzmctUnknown && callType_ != WantedType) ||
       (!phone_.empty() && !WantedPhone.empty() && phone_ != WantedPhone)))
    end = true;
  if (end && Verdict != 2) Verdict = 1;
  // Relies on the enum order: vzmcsDialing to vzmcsBusy are the states of a live call, and
  // vzmcsDialing to vzmcsHeld those that can be wanted of one.
  if (state_ >= vzmcsDialing && state_ <= vzmcsBusy && WantedState >= vzmcsDialing && WantedState <= vzmcsHeld &&
      WantedType == callType_ && WantedPhone == phone_)
    Verdict = 2;
}

bool VZelModemPerifRecord_Call::ShouldDial() const
{
  // A finished record stays finished and is not dialled again, because only vzmcsIdle qualifies.
  return state_ == vzmcsIdle && WantedState != vzmcsFinished && WantedState != vzmcsIdle && !WantedPhone.empty();
}

void VZelModemPerifRecord_Call::CollectVote(bool& Unready, bool& WantData) const
{
  // The flags are only raised, so the caller starts both at false. A data call that is held as
  // wanted raises neither.
  if (WantedType != vzmctData || state_ != WantedState) Unready = true;
  else if (callType_ == vzmctData && state_ == vzmcsActive) WantData = true;
}

// --- call list ---

VZelModemPerifRecord_Call* VZelModemPerifRecord_Calls::AddCall()
{
  // The constructor is private, which rules out make_unique. Serials count up and are not reused,
  // so the serial of a freed call finds nothing.
  calls_.push_back(std::unique_ptr<VZelModemPerifRecord_Call>(new VZelModemPerifRecord_Call(*this, nextSerial_++)));
  VZelModemPerifRecord_Call* call = calls_.back().get();
  Announce(call);
  return call;
}

VZelModemPerifRecord_Call* VZelModemPerifRecord_Calls::CallByIndex(int Index) const
{
  return Index >= 0 && size_t(Index) < calls_.size() ? calls_[size_t(Index)].get() : nullptr;
}

VZelModemPerifRecord_Call* VZelModemPerifRecord_Calls::CallBySerial(uint64_t Serial) const
{
  for (const auto& c : calls_)
    if (c->serial_ == Serial) return c.get();
  return nullptr;
}

std::vector<uint64_t> VZelModemPerifRecord_Calls::Serials() const
{
  std::vector<uint64_t> s;
  for (const auto& c : calls_) s.push_back(c->serial_);
  return s;
}

// Looks at the list afresh on each turn, so a handler that frees further calls does not upset the
// loop.
void VZelModemPerifRecord_Calls::Clear()
{
  while (!calls_.empty()) Free(calls_.back().get());
}

void VZelModemPerifRecord_Calls::Announce(VZelModemPerifRecord_Call* call)
{
  if (OnChange) OnChange(nullptr, call, call->phone_, call->callType_, call->state_, call->Position);
}

void VZelModemPerifRecord_Calls::Free(VZelModemPerifRecord_Call* call)
{
  auto it = std::find_if(calls_.begin(), calls_.end(), [call](const auto& p) { return p.get() == call; });
  // A record that has already left the list is ignored, so a second request to free it does
  // nothing.
  if (it == calls_.end()) return;
  std::unique_ptr<VZelModemPerifRecord_Call> owned = std::move(*it);
  calls_.erase(it);
  // Announced after it has left the list; a handler must not keep the pointer.
  owned->state_ = vzmcsFreed;
  // Stays at 1 so that no setter called by a handler can reach Free again; the local owner deletes
  // the record on return.
  owned->notifyDepth_ = 1;
  try {
    Announce(owned.get());
  } catch (...) {
    // Swallowed because the list's destructor also comes through here by way of Clear, and an
    // exception leaving a destructor ends the program.
    DebugNote("VZelModemPerifRecord_Calls: a handler failed on a freed call");
  }
}

// --- connection watcher ---

namespace {

// Takes an unsigned byte because toupper is undefined for negative values other than EOF.
char Up(uint8_t c) { return char(std::toupper(c)); }

bool IsDialChar(char c)
{
  return (c >= '0' && c <= '9') || c == '#' || c == '*' || c == '+' || c == ',' || (c >= 'A' && c <= 'D') || c == 'P' ||
         c == 'T';
}

// Runs of letters expected in turn from a first state; the state after the last letter.
struct Run {
  int first;
  const char* letters;
  int after;
};
using AtxConnect = VZelModemModeSwitcher_ATXCONNECT;
// Each run fills one position per letter, so the ranges must not overlap. "ONNECT" takes 40 to 45
// and ends at 46, psConnect; "ARRIER" takes 75 to 80 and ends at 81, psCallEnd.
constexpr Run kRuns[] = {
    {AtxConnect::psConnectC, "ONNECT", AtxConnect::psConnect},
    {AtxConnect::psErrorE, "RROR", AtxConnect::psError},
    {AtxConnect::psCmePlus, "CME ", AtxConnect::psCme},
    {AtxConnect::psNo, "NO ", AtxConnect::psNoSpace},
    {AtxConnect::psNoCarrier, "ARRIER", AtxConnect::psCallEnd},
    {AtxConnect::psNoDialtone, "IALTONE", AtxConnect::psCallEnd},
    {AtxConnect::psNoAnswer, "NSWER", AtxConnect::psCallEnd},
    {AtxConnect::psBusyB, "USY", AtxConnect::psCallEnd},
};

} // namespace

void VZelModemModeSwitcher_ATXCONNECT::SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  if (Record.Known() && Record.GetActual() != 0) return;
  int s = ExprPointer();
  // A byte sent while a result is awaited gives up that wait.
  if (s >= psLineStart) s = psSending;
  const char c = Up(Ch);
  const bool sep = c == ' ' || c == ';';
  switch (s) {
  case psSending:
  case psListening: s = c == 'A' ? psA : psSending; break;
  case psA: s = c == 'T' ? psAT : c == 'A' ? psA : psSending; break;
  // A or D counts only straight after "AT", a blank or ";". In "AT+X;D12" the "+" leads to
  // psOtherCommand, ";" back to psAT, "D1" to psDialNumber, and the CR then arms psLineStart.
  case psAT: s = c == 'A' ? psAnswer : c == 'D' ? psDial : c == '\r' ? psSending : sep ? psAT : psOtherCommand; break;
  case psOtherCommand: s = c == '\r' ? psSending : sep ? psAT : psOtherCommand; break;
  case psAnswer: s = c == '\r' ? psLineStart : psOtherCommand; break;
  case psDial: s = IsDialChar(c) ? psDialNumber : psOtherCommand; break;
  case psDialNumber: s = c == '\r' ? psLineStart : psDialNumber; break;
  default: break;
  }
  SetExprPointer(s);
  t_ = Now;
}

void VZelModemModeSwitcher_ATXCONNECT::Tick(VZelDECTModemPerif_RecordDataMode&, uint32_t& Now, const VZelDECTModemTimeouts&)
{
  // Take ignores whatever arrives in psSending, so call-ending results are heard only after this
  // quiet time since the last byte sent.
  if (ExprPointer() == psSending && TimeoutElapsed(t_, 500, Now)) SetExprPointer(psListening);
}

void VZelModemModeSwitcher_ATXCONNECT::Mismatch(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch)
{
  // When the mismatching byte is itself a line end, the watch goes straight to the position after
  // it, so the next line's first letter is not missed.
  const bool end = attext::IsLineEnd(char(Ch));
  if (Record.GetActual() != 0) SetExprPointer(end ? psListenCr : psListening);
  else SetExprPointer(end ? psOtherLineCr : psOtherLine);
}

void VZelModemModeSwitcher_ATXCONNECT::ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  const int s = ExprPointer();
  // In data mode only the results that end a call count.
  if (Record.Known() && Record.GetActual() != 0 && s >= psA && s < psListenCr) return;
  if (s == psLineStart) connectLine_.clear();
  // Stored before Take runs, so the buffer is complete when the line end is handled. The cap of 80
  // bounds it; the rest of a longer line is dropped.
  if (s >= psLineStart && s <= psConnect && connectLine_.size() < 80) connectLine_.push_back(char(Ch));
  Take(Record, Ch, Now);
}

// CR, LF, CR LF and CR CR LF each end a line: a result counts at the first of them, and a line
// starts after the last.
void VZelModemModeSwitcher_ATXCONNECT::Take(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  const int s = ExprPointer();
  const char c = Up(Ch);
  const bool end = attext::IsLineEnd(c);
  for (const Run& r : kRuns) {
    const int n = int(std::char_traits<char>::length(r.letters));
    if (s >= r.first && s < r.first + n) {
      if (c != r.letters[s - r.first]) return Mismatch(Record, Ch);
      // For "NO " the first letter is matched by the caller's switch, so the run is entered at 72
      // and expects "O".
      SetExprPointer(s + 1 == r.first + n ? r.after : s + 1);
      return;
    }
  }
  switch (s) {
  case psListening:
    if (end) SetExprPointer(psListenCr);
    break;
  case psLineStart:
    if (end) break; // the rest of the dial's line end, or a blank line
    if (c == 'C') SetExprPointer(psConnectC);
    else if (c == 'E') SetExprPointer(psErrorE);
    else if (c == '+') SetExprPointer(psCmePlus);
    else if (c == 'N') SetExprPointer(psNo + 1); // the "N" of "NO " is in
    else if (c == 'B') SetExprPointer(psBusyB);
    else Mismatch(Record, Ch);
    break;
  case psOtherLine:
    if (end) SetExprPointer(psOtherLineCr);
    break;
  case psOtherLineCr:
    if (end) break;
    SetExprPointer(psLineStart);
    // Drops the text of the previous line and keeps this byte, which the repeated Take then judges
    // as the first of a new line.
    connectLine_.assign(1, char(Ch));
    return Take(Record, Ch, Now);
  case psConnect:
    if (end) {
      SetExprPointer(psSending);
      // The line node is off once the mode changes, so the result is handed over here first. Its
      // CR ends it: a modem that ends its lines in CR alone sends no LF before the call's data.
      while (!connectLine_.empty() && attext::IsLineEnd(connectLine_.back())) connectLine_.pop_back();
      if (auto* modem = dynamic_cast<VZelModem*>(Owner)) modem->ConnectReported(Now, connectLine_ + "\r\n");
      connectLine_.clear();
      SetDataMode(Record, 1, "ATXCONNECT.recvChar");
      // Only a CR can still be followed by an LF of the same line end.
      if (c == attext::kCr && Owner) Owner->LfOfSwitchDue(true);
    }
    break;
  case psError:
    // The dial was refused: the mode stays as it is. "+CME ERROR: 3" arrives here too, its "E"
    // joining the run of "ERROR".
    if (end) SetExprPointer(psSending);
    break;
  case psCme:
    if (c == 'E') SetExprPointer(psErrorE);
    else Mismatch(Record, Ch);
    break;
  case psListenCr:
    if (end) break;
    // Without a dial or answer pending only the "NO ..." results are tried; "BUSY" needs
    // psLineStart.
    if (c == 'N') SetExprPointer(psNo + 1);
    else Mismatch(Record, Ch);
    break;
  case psNoSpace:
    if (c == 'C') SetExprPointer(psNoCarrier);
    else if (c == 'D') SetExprPointer(psNoDialtone);
    else if (c == 'A') SetExprPointer(psNoAnswer);
    else Mismatch(Record, Ch);
    break;
  case psCallEnd:
    // Unlike CONNECT, these results allow no text before the line end.
    if (!end) return Mismatch(Record, Ch);
    SetExprPointer(psSending);
    // Announced before the mode changes: those who follow the mode then find the call over.
    if (Record.GetActual() == 1 && !Record.GetBypass())
      if (auto* modem = dynamic_cast<VZelModem*>(Owner)) modem->CarrierLost();
    if (Record.GetActual() != 0) SetDataMode(Record, 0, "ATXCONNECT.recvChar");
    else if (Record.OnChange) Record.OnChange(&Record, 0);
    break;
  default: break;
  }
}
