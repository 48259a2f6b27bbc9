#include "modem/VZelDECTModemModeSwitcher.h"

#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_DataMode.h"

#include <cctype>

namespace {

using attext::kCr;
using attext::kEsc;
using attext::kLf;
using Step = VZelDECTModemPerif_DataMode::Step;

constexpr uint32_t kAfterEsc = 300; // quiet time after ESC before the probing "AT"

bool Is(uint8_t ch, char upper) { return std::toupper(ch) == upper; }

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

bool VZelDECTModemModeSwitcher_Plus3OKrn::IsIdle() const { return ExprPointer() < 2 || ExprPointer() > 4; }

void VZelDECTModemModeSwitcher_Plus3OKrn::SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  if (!Acts(Record)) return;
  const int s = ExprPointer();
  if (Ch == kEsc) {
    SetExprPointer(40);
    t_ = Now;
    if (perif_.State() == Step::SendNulEsc) perif_.SetState(Step::EscSent);
    return;
  }
  const bool plus = Ch == '+';
  if (s == 0) SetExprPointer(0);
  else if (s == 1) {
    SetExprPointer(plus ? 2 : 0);
    if (plus) t_ = Now;
  } else if (s == 2) SetExprPointer(plus ? 3 : 0);
  else if (s == 3) {
    SetExprPointer(plus ? 4 : 0);
    if (plus) {
      t_ = Now;
      if (perif_.State() == Step::EscapeMay) perif_.SetState(Step::Plus3Sent);
    }
  } else if (s >= 4 && s <= 39) SetExprPointer(4);
  else if (s >= 40 && s <= 49) SetExprPointer(plus ? 0 : 40);
  if (ExprPointer() == 0) t_ = Now;
}

void VZelDECTModemModeSwitcher_Plus3OKrn::Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now,
                                               const VZelDECTModemTimeouts& Timeouts)
{
  if (!Acts(Record)) return;
  const int s = ExprPointer();
  if (s == 0) {
    if (TimeoutElapsed(t_, perif_.QuietBeforeEscape(Timeouts), Now)) SetExprPointer(1);
  } else if (s >= 1 && s <= 3) {
    if (TimeoutElapsed(t_, Timeouts.AfterPlus3, Now)) SetExprPointer(1);
  } else if (s >= 4 && s <= 39) {
    if (TimeoutElapsed(t_, perif_.EscapeWait(Timeouts), Now)) {
      SetExprPointer(1);
      // Only an escape out of a call tells of the guard time; one sent while the mode is not known
      // meets modems that are in command mode already.
      if (Record.Known() && Record.GetActual() == 1) perif_.EscapeUnanswered();
      if (perif_.State() == Step::Switching || perif_.State() == Step::Plus3Sent) perif_.SetState(Step::Plus3Silent);
    }
  } else if (s >= 40 && s <= 49) {
    if (TimeoutElapsed(t_, kAfterEsc, Now)) {
      SetExprPointer(0);
      if (perif_.State() == Step::EscSent) perif_.SetState(Step::Probe);
    }
  }
}

void VZelDECTModemModeSwitcher_Plus3OKrn::ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch,
                                                       uint32_t& Now)
{
  if (!Acts(Record)) return;
  Received(Record, Ch);
}

void VZelDECTModemModeSwitcher_Plus3OKrn::Received(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch)
{
  const int s = ExprPointer();
  if (s >= 40 && s <= 49) {
    SetExprPointer(0);
    if (perif_.State() == Step::EscSent) perif_.SetState(Step::Probe);
    return;
  }
  int next = -1; // -1: the byte does not fit
  switch (s) {
  case 4:
    next = Ch == 'O' ? 5 : Ch == 'E' ? 30 : Ch == '0' ? 7 : Ch == '4' ? 10 : Is(Ch, 'X') ? 8 : 4;
    break;
  case 5: next = Ch == 'K' ? 6 : -1; break;
  case 6: next = Ch == kCr ? 11 : -1; break;
  case 7: next = Ch == kCr ? 11 : Ch == '0' ? 9 : -1; break;
  case 8: next = Ch == '0' ? 9 : -1; break;
  case 9: next = Ch == kCr ? 11 : (Ch == '0' || Ch == '4') ? 10 : -1; break;
  case 10: next = Ch == kCr ? 11 : -1; break;
  case 11:
    if (Ch == kLf) SetDataMode(Record, 0, "Plus3OKrn.recvChar");
    return;
  case 30: next = Ch == 'R' ? 31 : -1; break;
  case 31: next = Ch == 'R' ? 32 : -1; break;
  case 32: next = Ch == 'O' ? 33 : -1; break;
  case 33: next = Ch == 'R' ? 10 : -1; break;
  default: return; // no escape in progress: no reply expected
  }
  if (next >= 0) {
    SetExprPointer(next);
    return;
  }
  SetExprPointer(4);
  Received(Record, Ch);
}

// --- UATXrOKrn ---

bool VZelDECTModemModeSwitcher_UATXrOKrn::IsIdle() const { return ExprPointer() == 0 || ExprPointer() == 500; }

void VZelDECTModemModeSwitcher_UATXrOKrn::SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  t_ = Now;
  switch (ExprPointer()) {
  case 1: SetExprPointer(Is(Ch, 'T') ? 2 : 0); break;
  case 2:
    if (Ch == kCr) {
      SetExprPointer(4);
      perif_.SetState(Step::ProbeOut); // a bare "AT" went out
    } else {
      SetExprPointer(Is(Ch, 'A') ? 13 : 3);
    }
    break;
  case 3:
    if (Ch == kCr) SetExprPointer(4);
    break;
  case 13: SetExprPointer(Ch == kCr ? 4 : Is(Ch, 'A') ? 13 : Is(Ch, 'T') ? 2 : 3); break;
  default: break;
  }
  const int s = ExprPointer();
  if ((s == 0 || s == 12 || s == 500) && Is(Ch, 'A')) {
    SetExprPointer(1);
    perif_.ProbeSent = false;
  }
}

void VZelDECTModemModeSwitcher_UATXrOKrn::ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch,
                                                       uint32_t& Now)
{
  const int32_t mode = Record.GetActual();
  if (Record.Known() && mode != 0 && mode != 2 && ExprPointer() < 4) return;
  t_ = Now;
  Received(Record, Ch);
}

void VZelDECTModemModeSwitcher_UATXrOKrn::Received(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch)
{
  static const char kCmeError[] = "CME ERROR:"; // after "+", at 30..39 ("S" in place of "E" for +CMS)
  static const char kNotSupport[] = "OMMAND NOT SUPPORT"; // after "C", at 50..67
  const int s = ExprPointer();
  int next = -1;
  if (s == 4 || s == 70) {
    if (Ch == 'O') next = 5;
    else if (Ch == 'E') next = 20;
    else if (Ch == '+') next = 30;
    else if (Ch == 'C') next = 50;
    else if (Is(Ch, 'X')) next = 8;
    else if (Ch == kLf) next = 70;
    else if (Ch == '0' && s == 70) next = 7;
    else next = 4;
    SetExprPointer(next);
    return;
  }
  switch (s) {
  case 5: next = Ch == 'K' ? 10 : -1; break;
  case 7:
    if (Ch == kCr) return Finish(true);
    next = Ch == '0' ? 9 : -1;
    break;
  case 8: next = Ch == '0' ? 9 : -1; break;
  case 9:
    if (Ch == kCr) return Finish(true);
    next = Ch == '0' ? 10 : -1;
    break;
  case 10:
    if (Ch == kCr) return Finish(true);
    break;
  case 6:
    if (Ch == kCr) return Finish(false);
    break;
  case 20: next = Ch == 'R' ? 21 : -1; break;
  case 21: next = Ch == 'R' ? 22 : -1; break;
  case 22: next = Ch == 'O' ? 23 : -1; break;
  case 23: next = Ch == 'R' ? 6 : -1; break;
  case 40:
    if (Ch == kCr) return Finish(false);
    return;
  case 68:
    if (Ch == kCr) return Finish(false);
    return;
  case 11:
    if (Ch == kLf) {
      SetExprPointer(12);
      SetDataMode(Record, 0, "UATXrOKrn.recvChar");
      return;
    }
    break;
  case 12: success_ = false; return;
  default:
    if (s >= 30 && s <= 39) {
      const char want = kCmeError[s - 30];
      if (Ch == uint8_t(want) || (s == 32 && Ch == 'S')) next = s + 1;
    } else if (s >= 50 && s <= 67) {
      if (Ch == uint8_t(kNotSupport[s - 50])) next = s + 1;
    } else {
      return; // idle: nothing expected
    }
    break;
  }
  if (next >= 0) {
    SetExprPointer(next);
    return;
  }
  SetExprPointer(4);
  Received(Record, Ch);
}

void VZelDECTModemModeSwitcher_UATXrOKrn::Tick(VZelDECTModemPerif_RecordDataMode& Record, uint32_t& Now,
                                               const VZelDECTModemTimeouts& Timeouts)
{
  const int s = ExprPointer();
  if (s == 0 || s == 500) return;
  if (s == 12) {
    if (TimeoutElapsed(t_, Timeouts.AfterResponse, Now)) SetExprPointer(0);
    return;
  }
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
  SetExprPointer(500);
  perif_.ProbeSent = false;
}
