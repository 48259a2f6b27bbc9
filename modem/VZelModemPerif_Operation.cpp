#include "modem/VZelModemPerif_Operation.h"

#include "foundation/RangeList.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModemPerifResults.h"

#include <cctype>

namespace {

bool HeadIs(const std::string& s, size_t at, const char* head)
{
  for (size_t i = 0; head[i]; ++i)
    if (at + i >= s.size() || std::toupper(static_cast<unsigned char>(s[at + i])) != head[i]) return false;
  return true;
}

// A leading decimal number (with sign), or -100.
int LeadingNumber(const std::string& s, size_t at = 0)
{
  while (at < s.size() && s[at] == ' ') ++at;
  bool minus = at < s.size() && s[at] == '-';
  if (minus) ++at;
  if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return -100;
  int v = 0;
  while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && v < 100000) v = v * 10 + (s[at++] - '0');
  return minus ? -v : v;
}

bool MapCFUN(int n, VZelModemPerifOperation_CFUNState& s)
{
  switch (n) {
  case -1: s = vzmpOperation_CFUNState_Unknown; return true;
  case 0: s = vzmpOperation_CFUNStateOff; return true;
  case 1: s = vzmpOperation_CFUNStateOn; return true;
  case 5: s = vzmpOperation_CFUNStateSleep; return true;
  default: return false;
  }
}

int CFUNNumber(VZelModemPerifOperation_CFUNState s) { return s == vzmpOperation_CFUNStateSleep ? 5 : int(s) - 1; }

} // namespace

void VZelModemPerifRecord_Operation::Assign(const VZelModemPerifRecord_Operation& other)
{
  detectFixed = other.detectFixed;
  workCFUN = other.workCFUN;
  WantedCMEEValue = other.WantedCMEEValue;
}

VZelModemPerif_Operation::VZelModemPerif_Operation(VZelDECTModem* owner, VZelModemPerifRecord_Operation& record)
    : VZelDECTModemPerif(owner), record_(record)
{
}

void VZelModemPerif_Operation::SetWaiting(uint8_t state)
{
  waiting_ = state;
  if (state == 0 || state == 25) Owner()->ClearCommandClaim();
}

void VZelModemPerif_Operation::SetCFUN(VZelModemPerifOperation_CFUNState s)
{
  if (s == record_.CFUN) return;
  record_.CFUN = s;
  if (!detached_ && record_.OnCFUN) record_.OnCFUN();
}

void VZelModemPerif_Operation::SetCMEE(VZelModemPerifOperation_CMEEValue m)
{
  if (m == record_.CMEE) return;
  record_.CMEE = m;
  if (!detached_ && record_.OnCMEE) record_.OnCMEE(int32_t(m));
}

void VZelModemPerif_Operation::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  cfun_.fill(0);
  cmee_.fill(0);
  smso_ = 0;
  if (detached_) return;
  SetCFUN(vzmpOperation_CFUNState_Unknown);
  SetCMEE(vzmpOperation_CMEEValue_Unknown);
  Recompute();
}

void VZelModemPerif_Operation::Stop(uint32_t Now)
{
  waiting_ = 0;
  SetBusy(false);
}

void VZelModemPerif_Operation::ModemIdentified(const std::string& Maker, const std::string& Model)
{
  if (!Maker.empty() && Maker != "SIEMENS") smso_ = 2;
}

void VZelModemPerif_Operation::Recompute()
{
  auto s = record_.WantedCFUNState;
  while (s != vzmpOperation_CFUNState_Unknown && CfunSupport(s) == 2)
    s = s == vzmpOperation_CFUNStateSleep ? vzmpOperation_CFUNStateOn : vzmpOperation_CFUNState_Unknown;
  effCFUN_ = s;
  int m = record_.WantedCMEEValue;
  while (m != -1 && (m == -2 || CmeeSupport(m) != 1)) m = m == -2 ? 2 : m - 1;
  effCMEE_ = VZelModemPerifOperation_CMEEValue(m);
}

void VZelModemPerif_Operation::KindGsm(uint32_t Now)
{
  if (!record_.detectFixed || record_.ModemKind == 2) return;
  record_.ModemKind = 2;
  Owner()->NotifyModemKind(Now, true);
}

void VZelModemPerif_Operation::AddResponseTime(uint32_t& Budget, std::string& Commands)
{
  if (HeadIs(Commands, 0, "+CFUN=")) Budget += kCFUNTime;
}

void VZelModemPerif_Operation::ActivePoll(uint32_t Now)
{
  if (GetBusy()) {
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (!Owner()->Present().Ready || Owner()->MustWait(Now, this)) return;
  if (CmeeSupport(-1) == 0) {
    if (CmeeSupport(0) && CmeeSupport(1) && CmeeSupport(2)) CmeeSupport(-1) = 1;
    else AddCommand("+CMEE=?", false, false);
  }
  if (CmeeSupport(-1) != 2) {
    if (effCMEE_ == vzmpOperation_CMEEValue_Unknown) {
      if (record_.CMEE == vzmpOperation_CMEEValue_Unknown) AddCommand("+CMEE?", true, false);
    } else if (record_.CMEE != effCMEE_) {
      AddCommand("+CMEE=" + std::to_string(int(effCMEE_)), false, false);
    }
  }
  if (!record_.workCFUN) return;
  const bool known = cfun_[0] && cfun_[1] && cfun_[2];
  if (!known) AddCommand("+CFUN=?", false, false);
  if (cfun_[0] == 2 && smso_ == 0) AddCommand("^SMSO=?", false, false);
  const bool any = cfun_[0] == 1 || cfun_[1] == 1 || cfun_[2] == 1;
  if (any) {
    if (effCFUN_ != vzmpOperation_CFUNState_Unknown && effCFUN_ != record_.CFUN)
      AddCommand("+CFUN=" + std::to_string(CFUNNumber(effCFUN_)), false, false);
    else if (record_.CFUN == vzmpOperation_CFUNState_Unknown)
      AddCommand("+CFUN?", false, false);
  } else if (known && smso_ == 1 && effCFUN_ == vzmpOperation_CFUNStateOff && record_.CFUN != vzmpOperation_CFUNStateOff) {
    AddCommand("^SMSO", false, false);
  }
}

void VZelModemPerif_Operation::TakeCommand(uint32_t Now, std::string& Commands)
{
  auto cutValue = [&](size_t at) {
    size_t end = at;
    while (end < Commands.size() && Commands[end] != ';' && Commands[end] != ' ') ++end;
    const int n = LeadingNumber(Commands.substr(at, end - at));
    Commands.erase(0, end);
    return n;
  };
  answerLine_ = false;
  if (HeadIs(Commands, 0, "+CFUN")) {
    if (HeadIs(Commands, 5, "=?")) SetWaiting(3), Commands.erase(0, 7);
    else if (HeadIs(Commands, 5, "?")) SetWaiting(1), Commands.erase(0, 6);
    else if (HeadIs(Commands, 5, "=")) {
      if (!MapCFUN(cutValue(6), sentCFUN_)) sentCFUN_ = vzmpOperation_CFUNState_Unknown;
      SetWaiting(2);
    }
  } else if (HeadIs(Commands, 0, "^SMSO")) {
    if (HeadIs(Commands, 5, "=?")) SetWaiting(6), Commands.erase(0, 7);
    else SetWaiting(5), Commands.erase(0, 5);
  } else if (HeadIs(Commands, 0, "+CMEE")) {
    if (HeadIs(Commands, 5, "=?")) SetWaiting(24), Commands.erase(0, 7);
    else if (HeadIs(Commands, 5, "?")) SetWaiting(22), Commands.erase(0, 6);
    else if (HeadIs(Commands, 5, "=")) {
      const int n = cutValue(6);
      sentCMEE_ = n >= 0 && n <= 2 ? VZelModemPerifOperation_CMEEValue(n) : vzmpOperation_CMEEValue_Unknown;
      SetWaiting(23);
    }
  }
}

void VZelModemPerif_Operation::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  const int32_t code = Owner()->LastResult();
  if (Line) {
    if (code == -2 && waiting_ != 0) SetWaiting(0); // a joined line failed: asked again
    if (code != -1 || Line->size() < 2 || Line->compare(Line->size() - 2, 2, "\r\n") != 0) return;
    const std::string rest = Line->substr(0, Line->size() - 2);
    if (HeadIs(rest, 0, "+CFUN: ")) {
      if (waiting_ == 1) {
        VZelModemPerifOperation_CFUNState s;
        if (MapCFUN(LeadingNumber(rest, 7), s)) SetCFUN(s);
      } else if (waiting_ == 3) {
        bool bad = false;
        std::string list;
        // The first item: a bracketed list holds commas of its own.
        std::string item = rest.substr(7);
        item = item.substr(0, item.find(item.rfind('(', 0) == 0 ? ')' : ',') + (item.rfind('(', 0) == 0 ? 1 : 0));
        ParseRangeList(item, bad, list);
        cfun_[0] = RangeListContains(list, 0) ? 1 : 2;
        cfun_[1] = RangeListContains(list, 1) ? 1 : 2;
        cfun_[2] = RangeListContains(list, 5) ? 1 : 2;
        Recompute();
      } else {
        Final = true;
        return;
      }
    } else if (HeadIs(rest, 0, "+CMEE: ")) {
      if (waiting_ == 22) {
        const int n = LeadingNumber(rest, 7);
        if (n >= 0 && n <= 2) SetCMEE(VZelModemPerifOperation_CMEEValue(n));
      } else if (waiting_ == 24) {
        bool bad = false;
        std::string list;
        ParseRangeList(rest.substr(7), bad, list);
        for (int m = 0; m < 3; ++m) CmeeSupport(m) = RangeListContains(list, m) ? 1 : 2;
        answerLine_ = true;
        Recompute();
        KindGsm(Now);
      } else {
        Final = true;
        return;
      }
    } else {
      return;
    }
    Handled = true;
    SetWaiting(25);
    return;
  }

  if (code == 0) {
    switch (waiting_) {
    case 2: SetCFUN(sentCFUN_); break;
    case 5: SetCFUN(vzmpOperation_CFUNStateOff); break;
    case 6: smso_ = 1; break;
    case 22: KindGsm(Now); break;
    case 23:
      if (sentCMEE_ != vzmpOperation_CMEEValue_Unknown) SetCMEE(sentCMEE_);
      KindGsm(Now);
      break;
    case 24:
      if (!answerLine_) {
        CmeeSupport(-1) = 1;
        CmeeSupport(0) = CmeeSupport(1) = 1;
        CmeeSupport(2) = 2;
        Recompute();
      }
      break;
    default: break;
    }
  } else if (IsErrorResult(code) && waiting_ != 0) {
    switch (waiting_) {
    case 1:
    case 3:
      // A modem without "+CFUN" counts as switched on.
      cfun_.fill(2);
      SetCFUN(vzmpOperation_CFUNStateOn);
      Handled = true;
      break;
    case 2:
      if (sentCFUN_ != vzmpOperation_CFUNState_Unknown) CfunSupport(sentCFUN_) = 2;
      Recompute();
      Handled = true;
      break;
    case 6: smso_ = 2; break;
    case 23:
      if (sentCMEE_ != vzmpOperation_CMEEValue_Unknown) CmeeSupport(sentCMEE_) = 2;
      Recompute();
      Handled = true;
      break;
    case 24:
      cmee_.fill(2);
      Recompute();
      Handled = true;
      if (record_.detectFixed) {
        record_.ModemKind = 1;
        Owner()->NotifyModemKind(Now, false);
      }
      break;
    default: break;
    }
  } else if (IsBusyResult(code) && waiting_ != 0) {
    SetBusy(true);
    SetStartTick(Now);
  }
  if (waiting_ != 0) SetWaiting(0);
}

std::string VZelModemPerif_Operation::GetHint() { return Owner()->GetLanguageText("HintOperation", u"Operation"); }

bool VZelModemPerif_Operation::IsReady()
{
  return !record_.workCFUN || (record_.CFUN != vzmpOperation_CFUNState_Unknown && record_.CFUN != vzmpOperation_CFUNStateOff);
}
