#include "modem/VZelDECTModemModeSwitcher.h"

#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelDECTModemPerif_DataMode.h"

#include <cctype>

namespace {

using attext::kCr;
using attext::kEsc;
using attext::kLf;
using Step = VZelDECTModemPerif_DataMode::Step;

constexpr uint32_t kAfterEsc = 300; // quiet time after ESC before the probing "AT"
// A result's CR that no LF follows in this time ends it: the modem ends its lines in CR alone.
constexpr uint32_t kBareCrQuiet = 100;

bool Is(uint8_t ch, char upper) { return std::toupper(ch) == upper; }

// Whether a command line (the text after "AT") dials, answers, goes back online or hangs up: those
// may end with NO CARRIER in place of OK or ERROR.
bool MayEndWithNoCarrier(const std::string& commands)
{
  const size_t n = commands.size();
  const auto digit = [&](size_t i) { return i < n && std::isdigit(static_cast<unsigned char>(commands[i])); };
  for (size_t i = 0; i < n;) {
    const char c = char(std::toupper(static_cast<unsigned char>(commands[i])));
    if (c == ' ' || c == ';') {
      ++i;
    } else if (c == 'D' || c == 'A' || c == 'O' || c == 'H') {
      return true;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      // A basic command and its number; an S-register also its "?" or "=" and value.
      for (++i; digit(i) || (i < n && (commands[i] == '?' || commands[i] == '=')); ++i) {}
    } else if (c == '&') {
      for (i += 2; digit(i); ++i) {}
    } else {
      // An extended command runs to the next ";" outside quotes.
      bool quoted = false;
      for (; i < n && (quoted || commands[i] != ';'); ++i)
        if (commands[i] == '"') quoted = !quoted;
    }
  }
  return false;
}

} // namespace

void VZelDECTModemModeSwitcher::SetDataMode(VZelDECTModemPerif_RecordDataMode& Record, int32_t Value,
                                            const std::string& Reason)
{
  if (Owner && Value != Record.GetActual())
    Owner->RaiseError(VZelDECTModemError_GeneralDebugLittle,
                      "DataMode " + std::to_string(Record.GetActual()) + " -> " + std::to_string(Value) + ": " + Reason);
  Record.SetActual(Value);
}

// --- Plus3OKrn ---

void VZelDECTModemModeSwitcher_Plus3OKrn::SetExprPointer(int Value)
{
  const int old = ExprPointer();
  if (old == Value) return;
  VZelDECTModemModeSwitcher::SetExprPointer(Value);
  if (Owner)
    Owner->RaiseError(VZelDECTModemError_GeneralDebugMany,
                      "Plus3OKrn.ExprPointer " + std::to_string(old) + " -> " + std::to_string(Value));
}

void VZelDECTModemModeSwitcher_Plus3OKrn::Reset(uint32_t& Now)
{
  VZelDECTModemModeSwitcher::Reset(Now);
  t_ = Now;
}

bool VZelDECTModemModeSwitcher_Plus3OKrn::Acts(const VZelDECTModemPerif_RecordDataMode& Record) const
{
  return !Record.Known() || Record.GetActual() == 1;
}

bool VZelDECTModemModeSwitcher_Plus3OKrn::IsIdle() const { return ExprPointer() < psPlus1 || ExprPointer() > psReply; }

void VZelDECTModemModeSwitcher_Plus3OKrn::SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  if (!Acts(Record)) return;
  const int s = ExprPointer();
  if (Ch == kEsc) {
    SetExprPointer(psEscSent);
    t_ = Now;
    if (perif_.State() == Step::SendNulEsc) perif_.SetState(Step::EscSent);
    return;
  }
  const bool plus = Ch == '+';
  if (s == psQuiet) SetExprPointer(psQuiet);
  else if (s == psEscapeMay) {
    SetExprPointer(plus ? psPlus1 : psQuiet);
    if (plus) t_ = Now;
  } else if (s == psPlus1) SetExprPointer(plus ? psPlus2 : psQuiet);
  else if (s == psPlus2) {
    SetExprPointer(plus ? psReply : psQuiet);
    if (plus) {
      t_ = Now;
      if (perif_.State() == Step::EscapeMay) perif_.SetState(Step::Plus3Sent);
    }
  } else if (s >= psReply && s <= psReplyLast) SetExprPointer(psReply);
  else if (s >= psEscSent && s <= psEscSentLast) SetExprPointer(plus ? psQuiet : psEscSent);
  if (ExprPointer() == psQuiet) t_ = Now;
}

void VZelDECTModemModeSwitcher_Plus3OKrn::Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now,
                                               const VZelDECTModemTimeouts& Timeouts)
{
  if (!Acts(Record)) return;
  // A reset stamps T with the live tick, which can be ahead of the Now this pass began with; that
  // is no time passed yet, not a time-out (TimeoutElapsed counts a Now below its start as elapsed).
  if (int32_t(Now - t_) < 0) return;
  const int s = ExprPointer();
  if (s == psQuiet) {
    if (TimeoutElapsed(t_, perif_.QuietBeforeEscape(Timeouts), Now)) SetExprPointer(psEscapeMay);
  } else if (s >= psEscapeMay && s <= psPlus2) {
    if (TimeoutElapsed(t_, Timeouts.AfterPlus3, Now)) SetExprPointer(psEscapeMay);
  } else if (s == psReplyCr && TimeoutElapsed(t_, kBareCrQuiet, Now)) {
    SetDataMode(Record, 0, "Plus3OKrn.bareCr");
  } else if (s >= psReply && s <= psReplyLast) {
    if (TimeoutElapsed(t_, perif_.EscapeWait(Timeouts), Now)) {
      SetExprPointer(psEscapeMay);
      // Only an escape out of a call tells of the guard time; one sent while the mode is not known
      // meets modems that are in command mode already.
      if (Record.Known() && Record.GetActual() == 1) perif_.EscapeUnanswered();
      if (perif_.State() == Step::Switching || perif_.State() == Step::Plus3Sent) perif_.SetState(Step::Plus3Silent);
    }
  } else if (s >= psEscSent && s <= psEscSentLast) {
    if (TimeoutElapsed(t_, kAfterEsc, Now)) {
      SetExprPointer(psQuiet);
      if (perif_.State() == Step::EscSent) perif_.SetState(Step::Probe);
    }
  }
}

void VZelDECTModemModeSwitcher_Plus3OKrn::ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch,
                                                       uint32_t& Now)
{
  if (!Acts(Record)) return;
  const int before = ExprPointer();
  Received(Record, Ch);
  if (ExprPointer() == psReplyCr && before != psReplyCr) t_ = Now; // the LF's wait counts from the CR
}

void VZelDECTModemModeSwitcher_Plus3OKrn::Received(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch)
{
  const int s = ExprPointer();
  if (s >= psEscSent && s <= psEscSentLast) {
    SetExprPointer(psQuiet);
    if (perif_.State() == Step::EscSent) perif_.SetState(Step::Probe);
    return;
  }
  // A reply ended by an LF alone means command mode as one ended by CR LF does.
  if (Ch == kLf && (s == psReplyOK || s == psReplyDigit || s == psReplyDigits || s == psReplyEnd))
    return SetDataMode(Record, 0, "Plus3OKrn.recvChar");
  constexpr int kMisfit = -1; // the byte does not fit
  int next = kMisfit;
  switch (s) {
  case psReply:
    next = Ch == 'O'     ? psReplyO
           : Ch == 'E'   ? psReplyE
           : Ch == '0'   ? psReplyDigit
           : Ch == '4'   ? psReplyEnd
           : Is(Ch, 'X') ? psReplyX
                         : psReply;
    break;
  case psReplyO: next = Ch == 'K' ? psReplyOK : kMisfit; break;
  case psReplyOK: next = Ch == kCr ? psReplyCr : kMisfit; break;
  case psReplyDigit: next = Ch == kCr ? psReplyCr : Ch == '0' ? psReplyDigits : kMisfit; break;
  case psReplyX: next = Ch == '0' ? psReplyDigits : kMisfit; break;
  case psReplyDigits: next = Ch == kCr ? psReplyCr : (Ch == '0' || Ch == '4') ? psReplyEnd : kMisfit; break;
  case psReplyEnd: next = Ch == kCr ? psReplyCr : kMisfit; break;
  case psReplyCr:
    if (Ch == kLf) SetDataMode(Record, 0, "Plus3OKrn.recvChar");
    return; // a second CR (CR CR LF) keeps waiting for the LF
  case psReplyE: next = Ch == 'R' ? psReplyER : kMisfit; break;
  case psReplyER: next = Ch == 'R' ? psReplyERR : kMisfit; break;
  case psReplyERR: next = Ch == 'O' ? psReplyERRO : kMisfit; break;
  case psReplyERRO: next = Ch == 'R' ? psReplyEnd : kMisfit; break;
  default: return; // no escape in progress: no reply expected
  }
  if (next != kMisfit) {
    SetExprPointer(next);
    return;
  }
  SetExprPointer(psReply);
  Received(Record, Ch);
}

// --- UATXrOKrn ---

bool VZelDECTModemModeSwitcher_UATXrOKrn::IsIdle() const { return ExprPointer() == psIdle || ExprPointer() == psTimedOut; }

void VZelDECTModemModeSwitcher_UATXrOKrn::Finish(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, bool success,
                                                 bool number)
{
  success_ = success;
  if (number && Owner) Owner->NumericResultTaken();
  SetExprPointer(psFinished);
  // An LF alone ends the result as a CR LF does.
  if (Ch == kLf) {
    SetExprPointer(psAnswered);
    SetDataMode(Record, 0, "UATXrOKrn.recvChar");
  }
}

void VZelDECTModemModeSwitcher_UATXrOKrn::SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  t_ = Now;
  const int before = ExprPointer();
  if (before == psAT || before == psCommand || before == psCommandA) {
    if (Ch == kCr) carrierMayEnd_ = MayEndWithNoCarrier(sent_);
    else if (sent_.size() < kMaxSentText) sent_.push_back(char(Ch));
  }
  switch (before) {
  case psA:
    SetExprPointer(Is(Ch, 'T') ? psAT : psIdle);
    sent_.clear();
    break;
  case psAT:
    if (Ch == kCr) {
      SetExprPointer(psResult);
      perif_.SetState(Step::ProbeOut); // a bare "AT" went out
    } else {
      SetExprPointer(Is(Ch, 'A') ? psCommandA : psCommand);
    }
    break;
  case psCommand:
    if (Ch == kCr) SetExprPointer(psResult);
    break;
  case psCommandA:
    SetExprPointer(Ch == kCr ? psResult : Is(Ch, 'A') ? psCommandA : Is(Ch, 'T') ? psAT : psCommand);
    if (ExprPointer() == psAT) sent_.clear(); // "AT" again: a new line
    break;
  default: break;
  }
  const int s = ExprPointer();
  if (s == psResult && Ch == kCr) nothingYet_ = true;
  if ((s == psIdle || s == psAnswered || s == psTimedOut) && Is(Ch, 'A')) {
    SetExprPointer(psA);
    perif_.ProbeSent = false;
  }
}

void VZelDECTModemModeSwitcher_UATXrOKrn::ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch,
                                                       uint32_t& Now)
{
  const int32_t mode = Record.GetActual();
  if (Record.Known() && mode != 0 && mode != 2 && ExprPointer() < psResult) return;
  t_ = Now;
  Received(Record, Ch);
  nothingYet_ = false;
}

void VZelDECTModemModeSwitcher_UATXrOKrn::Received(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch)
{
  static const char kCmeError[] = "CME ERROR:"; // after "+" ("S" in place of "E" for +CMS)
  static const char kNotSupport[] = "OMMAND NOT SUPPORT"; // after "C"
  static_assert(psCmeError + sizeof kCmeError - 1 == psCmeErrorEnd);
  static_assert(psNotSupport + sizeof kNotSupport - 1 == psNotSupportEnd);
  static const char kNoCarrier[] = "O CARRIER"; // after "N"
  static_assert(psNoCarrier + sizeof kNoCarrier - 1 == psNoCarrierEnd);
  const int s = ExprPointer();
  constexpr int kMisfit = -1; // the byte does not fit
  int next = kMisfit;
  if (s == psResult || s == psLineStart) {
    if (Ch == 'O') next = psO;
    else if (Ch == 'E') next = psE;
    else if (Ch == '+') next = psCmeError;
    else if (Ch == 'C') next = psNotSupport;
    else if (Ch == 'N' && carrierMayEnd_) next = psNoCarrier;
    else if (Is(Ch, 'X')) next = psX;
    else if (Ch == kLf || Ch == kCr) next = psLineStart; // the echo's CR or a line's end
    else if (Ch == '0' && (s == psLineStart || nothingYet_)) next = psDigit; // a numeric OK (V0) starts a line
    else if (Ch == '3' && carrierMayEnd_ && (s == psLineStart || nothingYet_)) next = psCarrierDigit;
    else next = psResult;
    SetExprPointer(next);
    return;
  }
  switch (s) {
  case psO: next = Ch == 'K' ? psSuccess : kMisfit; break;
  case psDigit:
    if (attext::IsLineEnd(char(Ch))) return Finish(Record, Ch, true, true);
    next = Ch == '0' ? psDigits : kMisfit;
    break;
  case psX: next = Ch == '0' ? psDigits : kMisfit; break;
  case psDigits:
    if (attext::IsLineEnd(char(Ch))) return Finish(Record, Ch, true, true);
    next = Ch == '0' ? psSuccess : kMisfit;
    break;
  case psSuccess:
    if (attext::IsLineEnd(char(Ch))) return Finish(Record, Ch, true);
    break;
  case psFailure:
    if (attext::IsLineEnd(char(Ch))) return Finish(Record, Ch, false);
    break;
  case psE: next = Ch == 'R' ? psER : kMisfit; break;
  case psER: next = Ch == 'R' ? psERR : kMisfit; break;
  case psERR: next = Ch == 'O' ? psERRO : kMisfit; break;
  case psERRO: next = Ch == 'R' ? psFailure : kMisfit; break;
  case psCmeErrorEnd:
    if (attext::IsLineEnd(char(Ch))) return Finish(Record, Ch, false);
    return;
  case psNotSupportEnd:
  case psNoCarrierEnd:
    if (attext::IsLineEnd(char(Ch))) return Finish(Record, Ch, false);
    return;
  case psCarrierDigit:
    if (attext::IsLineEnd(char(Ch))) return Finish(Record, Ch, false, true);
    break;
  case psFinished:
    if (Ch == kLf) {
      SetExprPointer(psAnswered);
      SetDataMode(Record, 0, "UATXrOKrn.recvChar");
      return;
    }
    if (Ch == kCr) return; // CR CR LF
    // The next line came without an LF: the modem ends its lines in CR alone.
    SetExprPointer(psAnswered);
    SetDataMode(Record, 0, "UATXrOKrn.bareCr");
    return;
  case psAnswered: success_ = false; return;
  default:
    if (s >= psCmeError && s < psCmeErrorEnd) {
      const char want = kCmeError[s - psCmeError];
      if (Ch == uint8_t(want) || (s == psCmeError + 2 && Ch == 'S')) next = s + 1;
    } else if (s >= psNotSupport && s < psNotSupportEnd) {
      if (Ch == uint8_t(kNotSupport[s - psNotSupport])) next = s + 1;
    } else if (s >= psNoCarrier && s < psNoCarrierEnd) {
      if (Ch == uint8_t(kNoCarrier[s - psNoCarrier])) next = s + 1;
    } else {
      return; // idle: nothing expected
    }
    break;
  }
  if (next != kMisfit) {
    SetExprPointer(next);
    return;
  }
  SetExprPointer(psResult);
  Received(Record, Ch);
}

void VZelDECTModemModeSwitcher_UATXrOKrn::Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now,
                                               const VZelDECTModemTimeouts& Timeouts)
{
  const int s = ExprPointer();
  if (s == psIdle || s == psTimedOut) return;
  if (s == psAnswered) {
    if (TimeoutElapsed(t_, Timeouts.AfterResponse, Now)) SetExprPointer(psIdle);
    return;
  }
  if (s == psFinished && TimeoutElapsed(t_, kBareCrQuiet, Now)) {
    // No LF after the result's CR: the modem ends its lines in CR alone (or gives numbers, V0).
    SetExprPointer(psAnswered);
    SetDataMode(Record, 0, "UATXrOKrn.bareCr");
    return;
  }
  // A line the presence test still times, or whose late answer the engine still waits for after
  // its time-out, says nothing yet about the mode.
  if (Owner && (Owner->Resyncing() || Owner->PresencePerif().AwaitingResult())) return;
  if (!TimeoutElapsed(t_, Timeouts.GetAfterCommand(), Now)) return;
  // No final result came for the line.
  if (Record.GetActual() != 1 || perif_.ProbeSent) {
    if (perif_.State() == Step::Switching) {
      Record.SetActual(VZelRecordIRO::kUndetermined);
      perif_.SetState(Step::NextConfig);
    } else if (perif_.State() == Step::ProbeOut) {
      perif_.SetState(Step::NextConfig);
    }
  }
  SetExprPointer(psTimedOut);
  perif_.ProbeSent = false;
}
