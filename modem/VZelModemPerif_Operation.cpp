/*
 * Keeps a modem's general settings in step with the record: function level, error reporting,
 * clock, alarms and battery. ActivePoll compares wanted and known values and queues commands;
 * TakeCommand recognises each one as it goes out and notes what is awaited; the answer line
 * readers and then ResultOk or ResultError store what came of it. Support marks (0 not known, 1
 * supported, 2 refused) steer what the next poll asks. Recompute must follow a change of the marks
 * for "+CFUN" or "+CMEE" values, because it turns the wishes into values the modem accepts.
 */
#include "modem/VZelModemPerif_Operation.h"
#include "modem/ModemAnswerItems.h"

#include "foundation/DateText.h"
#include "foundation/RangeList.h"
#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerifResults.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

using attext::HeadIs;

// A leading decimal number (with sign), or -100.
int LeadingNumber(const std::string& s, size_t at = 0)
{
  while (at < s.size() && s[at] == ' ') ++at;
  bool minus = at < s.size() && s[at] == '-';
  if (minus) ++at;
  // The value for "no number" lies outside every range the callers accept, so a real -1 can be
  // told from missing text.
  if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return -100;
  // Digits are read only while the value is below 100000, which keeps it from overflowing:
  // 12345678 gives 123456.
  int v = 0;
  while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && v < 100000) v = v * 10 + (s[at++] - '0');
  return minus ? -v : v;
}

// An unmapped number, including the -100 of LeadingNumber, returns false and leaves the state as
// it was.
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

// The inverse of MapCFUN. It relies on the enumerators other than sleep being one above their
// numbers, so reordering them would send wrong values.
int CFUNNumber(VZelModemPerifOperation_CFUNState s) { return s == vzmpOperation_CFUNStateSleep ? 5 : int(s) - 1; }

// A modem's date and time "yy/mm/dd,hh:mm:ss" at the start of text; text keeps what follows.
bool ReadClock(std::string& text, platform::TDateTime& time)
{
  // The clock part is cut off the text even though the caller gets the time separately: ClockLine
  // keeps the remainder as the time zone.
  bool bad = false;
  time = CutDateTime(text, bad, "/", ":", ",", 2);
  return !bad;
}

// The bounds of the first range of a range list; false when there is none.
bool RangeBounds(const std::string& item, int& first, int& last)
{
  bool bad = false;
  std::string list;
  // An item without brackets gets them first, so "0-5" and "(0-5)" read alike.
  ParseRangeList(item.rfind('(', 0) == 0 ? item : "(" + item + ")", bad, list);
  int pos = 1;
  first = last = -1;
  NextRange(list, pos, first, last);
  if (first < 0) return false;
  // The upper end of the whole list.
  int f = -1, l = -1, top = last < 0 ? first : last;
  // A range without an end counts as its single number, and the highest end of all ranges wins:
  // "(0-3,5)" gives 0 and 5.
  while (pos <= int(list.size())) {
    f = l = -1;
    NextRange(list, pos, f, l);
    if (f < 0) break;
    top = std::max(top, l < 0 ? f : l);
  }
  last = top;
  return true;
}

// A repeat time of 0 or a very short one is raised to the minimum, so that a setting cannot make
// every poll send a command.
uint32_t Period(uint32_t ms) { return std::max(ms, VZelModemPerif_Operation::kMinRepeat); }

} // namespace

// --- record ---

void VZelModemPerifRecord_Operation::Assign(const VZelModemPerifRecord_Operation& other)
{
  // Only options and wanted values are taken over; what was read from the other record's modem
  // stays there.
  detectFixed = other.detectFixed;
  workCCLK = other.workCCLK;
  workCALA = other.workCALA;
  workCFUN = other.workCFUN;
  workBatt = other.workBatt;
  WantedCCLKofs = other.WantedCCLKofs;
  WantedCMEEValue = other.WantedCMEEValue;
}

void VZelModemPerifRecord_Operation::Tell(size_t group)
{
  // The error reporting group is told by the default branch, so a new group needs a case of its
  // own or it would be told as that one.
  switch (group) {
  case GroupCFUN:
    if (OnCFUN) OnCFUN();
    break;
  case GroupCCLK:
    if (OnCCLK) OnCCLK();
    break;
  case GroupCALA:
    if (OnCALA) OnCALA();
    break;
  case GroupBatt:
    if (OnBatt) OnBatt();
    break;
  default:
    if (OnCMEE) OnCMEE(int32_t(CMEE));
    break;
  }
}

// --- peripheral ---

VZelModemPerif_Operation::VZelModemPerif_Operation(VZelDECTModem* owner, VZelModemPerifRecord_Operation& record)
    : VZelAwaitingPerif(owner, record)
{
}

std::string VZelModemPerif_Operation::ClockText(platform::TDateTime Time)
{
  int y, m, d;
  DecodeDate(Time, y, m, d);
  // Times are days with a fraction, so 0.5 is 43200 seconds, or 12:00:00. Rounding just before
  // midnight can give 86400; the cap keeps that at 23:59:59, as the date printed is still the old
  // day's.
  const long seconds = std::lround((Time - std::floor(Time)) * 86400.0);
  const long s = std::min(seconds, 86399L);
  char b[64];
  std::snprintf(b, sizeof b, "%02d/%02d/%02d,%02ld:%02ld:%02ld", y % 100, m, d, s / 3600, s / 60 % 60, s % 60);
  return b;
}

void VZelModemPerif_Operation::SetCFUN(VZelModemPerifOperation_CFUNState s)
{
  // Listeners hear of changes only, so repeated readings of the same state stay silent.
  if (s == record_.CFUN) return;
  record_.CFUN = s;
  Fire(VZelModemPerifRecord_Operation::GroupCFUN);
}

void VZelModemPerif_Operation::SetCMEE(VZelModemPerifOperation_CMEEValue m)
{
  if (m == record_.CMEE) return;
  record_.CMEE = m;
  Fire(VZelModemPerifRecord_Operation::GroupCMEE);
}

void VZelModemPerif_Operation::SetClock(double Offset)
{
  // The offset is compared exactly, so a reading that differs by a fraction of a second already
  // counts as a change.
  if (Offset == record_.CCLKofs) return;
  record_.CCLKofs = Offset;
  Fire(VZelModemPerifRecord_Operation::GroupCCLK);
}

void VZelModemPerif_Operation::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  // Every support mark goes back to not known, as the findings hold only for the modem asked
  // before the restart.
  cfun_.fill(0);
  cmee_.fill(0);
  support_.fill(0);
  smso_ = 0;
  // After detaching, the record is left untouched.
  if (detached_) return;
  // Holds the change groups together, so each fires once after the whole reset rather than in the
  // middle of it.
  VZelRecordUpdate u(record_);
  SetCFUN(vzmpOperation_CFUNState_Unknown);
  SetCMEE(vzmpOperation_CMEEValue_Unknown);
  SetClock(0);
  record_.WantedCCLKofs = VZelModemPerifRecord_Operation::kNoClock; // set again after every start
  record_.Alarms.clear();
  record_.Battery.Clear();
  record_.BatteryReport = -1;
  // Run last, because the effective values depend on the marks cleared above: a value refused
  // before the restart may be tried again.
  Recompute();
}

void VZelModemPerif_Operation::Stop(uint32_t Now)
{
  // With nothing awaited, a final result that still comes in is not claimed here.
  waiting_ = Awaited::Nothing;
  SetBusy(false);
}

void VZelModemPerif_Operation::ModemIdentified(const std::string& Maker, const std::string& Model)
{
  // An unknown maker rules nothing out; the test commands then decide. For a known one, the marks
  // set below spare the modem tests of commands that belong to another maker.
  if (Maker.empty()) return;
  if (Maker != "SIEMENS") smso_ = support_[SBC] = 2;
  if (Maker != "ERICSSON") support_[EBCA] = 2;
}

void VZelModemPerif_Operation::Recompute()
{
  // A refused sleep falls back to on, and any other refused state to unknown, which means leaving
  // the modem alone. A state not tested yet is kept, since only mark 2 rejects it.
  auto s = record_.WantedCFUNState;
  while (s != vzmpOperation_CFUNState_Unknown && CfunSupport(s) == 2)
    s = s == vzmpOperation_CFUNStateSleep ? vzmpOperation_CFUNStateOn : vzmpOperation_CFUNState_Unknown;
  effCFUN_ = s;
  // -2 asks for the highest mode and -1 keeps the modem's. The search goes down from 2 and, unlike
  // the one above, accepts only modes known to be supported: with 0 and 1 supported, -2 ends at 1;
  // before the test it ends at -1, so nothing is set too early.
  int m = record_.WantedCMEEValue;
  while (m != -1 && (m == -2 || CmeeSupport(m) != 1)) m = m == -2 ? 2 : m - 1;
  effCMEE_ = VZelModemPerifOperation_CMEEValue(m);
}

void VZelModemPerif_Operation::KindGsm(uint32_t Now)
{
  // Told once per finding: an answered "+CMEE" command marks the modem as GSM, and later answers
  // change nothing.
  if (!record_.detectFixed || record_.ModemKind == 2) return;
  record_.ModemKind = 2;
  Owner()->NotifyModemKind(Now, true);
}

void VZelModemPerif_Operation::ActivePoll(uint32_t Now)
{
  // A command still open blocks the poll until the error timeout has passed; then it is given up
  // and polling resumes.
  if (GetBusy()) {
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (!Owner()->Present().Ready || Owner()->MustWait(Now, this)) return;
  // Slot -1 stands for the command as a whole. It becomes 1 once each of the three modes has a
  // mark, which ends the testing.
  if (CmeeSupport(-1) == 0) {
    if (CmeeSupport(0) && CmeeSupport(1) && CmeeSupport(2)) CmeeSupport(-1) = 1;
    else AddCommand("+CMEE=?", false, false);
  }
  if (CmeeSupport(-1) != 2) {
    // With no mode to set, the current one is read just until it is known. Otherwise the command
    // repeats until the record shows the effective mode, or a refusal makes Recompute choose
    // another.
    if (effCMEE_ == vzmpOperation_CMEEValue_Unknown) {
      if (record_.CMEE == vzmpOperation_CMEEValue_Unknown) AddCommand("+CMEE?", true, false);
    } else if (record_.CMEE != effCMEE_) {
      AddCommand("+CMEE=" + std::to_string(int(effCMEE_)), false, false);
    }
  }
  if (record_.workCFUN) {
    const bool known = cfun_[0] && cfun_[1] && cfun_[2];
    if (!known) AddCommand("+CFUN=?", false, false);
    // "^SMSO" is tested only when the modem cannot switch off with "+CFUN=0", and further down it
    // is sent only when "+CFUN" has no usable value at all.
    if (cfun_[0] == 2 && smso_ == 0) AddCommand("^SMSO=?", false, false);
    const bool any = cfun_[0] == 1 || cfun_[1] == 1 || cfun_[2] == 1;
    if (any) {
      if (effCFUN_ != vzmpOperation_CFUNState_Unknown && effCFUN_ != record_.CFUN)
        AddCommand("+CFUN=" + std::to_string(CFUNNumber(effCFUN_)), false, false);
      else if (record_.CFUN == vzmpOperation_CFUNState_Unknown)
        AddCommand("+CFUN?", false, false);
    } else if (known && smso_ == 1 && effCFUN_ == vzmpOperation_CFUNStateOff &&
               record_.CFUN != vzmpOperation_CFUNStateOff) {
      AddCommand("^SMSO", false, false);
    }
  }
  if (record_.workCCLK) PollClock(Now);
  if (record_.workCALA) {
    // Reading goes on while an alarm is not known. An accepted "+CALA?" makes each entry known,
    // present or not, so the question then stops until a new entry appears.
    if (support_[CALA] == 0) AddCommand("+CALA=?", false, false);
    else if (support_[CALA] == 1 && std::any_of(record_.Alarms.begin(), record_.Alarms.end(),
                                                [](const auto& a) { return !a.Known; }))
      AddCommand("+CALA?", false, false);
  }
  if (record_.workBatt) PollBattery(Now);
}

void VZelModemPerif_Operation::PollClock(uint32_t Now)
{
  // The first reading doubles as the support test, and it supplies the time zone text that a later
  // set command sends back.
  if (support_[CCLK] == 0) {
    AddCommand("+CCLK?", false, false);
    return;
  }
  if (support_[CCLK] != 1) return;
  const double wanted = record_.WantedCCLKofs;
  const bool unknown = record_.CCLKofs == VZelModemPerifRecord_Operation::kNoClock;
  // Offsets are in days, so 1.0 / 86400 is one second. The clock is set in whole seconds, and a
  // tighter limit would set it again and again.
  if (wanted != VZelModemPerifRecord_Operation::kNoClock && (unknown || std::fabs(record_.CCLKofs - wanted) > 1.0 / 86400))
    AddCommand("+CCLK=\"" + ClockText(platform::Now() + wanted) + timeZone_ + "\"", true, true);
  else if (unknown || TimeoutElapsed(clockTick_, Period(record_.RepeatCCLK), Now))
    AddCommand("+CCLK?", false, false);
}

void VZelModemPerif_Operation::PollBattery(uint32_t Now)
{
  auto& b = record_.Battery;
  // 0 means the maximum has not been asked for. BatteryLine stores -1 when the modem names no
  // usable one, which also ends this question. "^SBC" comes into play only after "+CBC" was
  // refused.
  if (b.Maximum == 0) {
    if (support_[CBC] != 2) AddCommand("+CBC=?", false, false);
    else if (support_[SBC] != 2) AddCommand("^SBC=?", false, false);
  } else {
    if (support_[CBC] == 0) AddCommand("+CBC=?", false, false);
    if (support_[CBC] == 2 && support_[SBC] == 0) AddCommand("^SBC=?", false, false);
  }
  if (support_[EBCA] == 0) AddCommand("*EBCA=?", false, false);
  const bool due = b.Status == 0 || TimeoutElapsed(batteryTick_, Period(record_.RepeatCBC), Now);
  if (support_[CBC] == 1) {
    if (due) AddCommand("+CBC", false, false);
  } else if (support_[SBC] == 1 && due) {
    AddCommand("^SBC?", false, false);
  }
  if (support_[EBCA] == 1) {
    // Reports are switched on only to obtain one: wanted is 1 while none has come or the last is
    // too old, and 0 after a fresh one. The command goes out when this differs from the setting
    // last accepted.
    const int wanted = b.Report < 0 || TimeoutElapsed(reportTick_, Period(record_.RepeatEBCA), Now) ? 1 : 0;
    if (wanted != record_.BatteryReport) AddCommand("*EBCA=" + std::to_string(wanted), false, false);
  }
}

// Once the answer line is in and only the final result is missing, the verdict is left as it was,
// because the modem evidently knows the command.
void VZelModemPerif_Operation::CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict)
{
  // No call needs these settings: one the modem never answers is taken as one it refused.
  if (waiting_ != Awaited::Nothing && waiting_ != Awaited::FinalResult) Verdict = VZelUnansweredVerdict::AsRefused;
}

void VZelModemPerif_Operation::TakeCommand(uint32_t Now, std::string& Commands)
{
  auto cutValue = [&](size_t at) {
    // The value ends at a separator, and everything before it goes, the command name included:
    // "+CFUN=1;+CMEE=2" returns 1 and leaves ";+CMEE=2".
    size_t end = at;
    while (end < Commands.size() && Commands[end] != ';' && Commands[end] != ' ') ++end;
    const int n = LeadingNumber(Commands.substr(at, end - at));
    Commands.erase(0, end);
    return n;
  };
  auto cutArgs = [&](size_t at) {
    // The arguments are kept because the final result does not repeat them; ResultOk and
    // ResultError read from them what was set or refused.
    std::string rest = Commands.substr(at);
    VZelModemPerif::CutParameters(rest, sentArgs_);
    Commands = rest;
  };
  // Query, set with arguments and test forms of a command of `length` characters.
  auto forms = [&](size_t length, Awaited query, Awaited set, Awaited test) {
    // The test form is checked first, since "=?" also starts with "=" and would pass for a set
    // command.
    if (HeadIs(Commands, length, "=?")) SetWaiting(test), Commands.erase(0, length + 2);
    else if (HeadIs(Commands, length, "?")) SetWaiting(query), Commands.erase(0, length + 1);
    else if (HeadIs(Commands, length, "=")) cutArgs(length + 1), SetWaiting(set);
  };
  // Cleared for each command, so that the OK to "+CMEE=?" can tell whether a list came with it.
  answerLine_ = false;
  if (HeadIs(Commands, 0, "+CFUN")) {
    if (HeadIs(Commands, 5, "=?")) SetWaiting(Awaited::CFUNTest), Commands.erase(0, 7);
    else if (HeadIs(Commands, 5, "?")) SetWaiting(Awaited::CFUNRead), Commands.erase(0, 6);
    else if (HeadIs(Commands, 5, "=")) {
      // A number without a state is noted as unknown. If the modem accepts it, the record becomes
      // unknown too and the next poll reads the real state.
      if (!MapCFUN(cutValue(6), sentCFUN_)) sentCFUN_ = vzmpOperation_CFUNState_Unknown;
      SetWaiting(Awaited::CFUNSet);
    }
  } else if (HeadIs(Commands, 0, "^SMSO")) {
    if (HeadIs(Commands, 5, "=?")) SetWaiting(Awaited::SMSOTest), Commands.erase(0, 7);
    else SetWaiting(Awaited::SMSO), Commands.erase(0, 5);
  } else if (HeadIs(Commands, 0, "+CMEE")) {
    if (HeadIs(Commands, 5, "=?")) SetWaiting(Awaited::CMEETest), Commands.erase(0, 7);
    else if (HeadIs(Commands, 5, "?")) SetWaiting(Awaited::CMEERead), Commands.erase(0, 6);
    else if (HeadIs(Commands, 5, "=")) {
      const int n = cutValue(6);
      sentCMEE_ = n >= 0 && n <= 2 ? VZelModemPerifOperation_CMEEValue(n) : vzmpOperation_CMEEValue_Unknown;
      SetWaiting(Awaited::CMEESet);
    }
  } else if (HeadIs(Commands, 0, "+CCLK")) {
    forms(5, Awaited::CCLKRead, Awaited::CCLKSet, Awaited::CCLKTest);
  } else if (HeadIs(Commands, 0, "+CALA")) {
    forms(5, Awaited::CALARead, Awaited::CALASet, Awaited::CALATest);
    // The marks are cleared before the list arrives; alarms still unmarked at the final OK are the
    // ones the modem no longer holds.
    if (waiting_ == Awaited::CALARead)
      for (auto& a : record_.Alarms) a.Seen = false;
  } else if (HeadIs(Commands, 0, "+CALD")) {
    if (HeadIs(Commands, 5, "=?") || HeadIs(Commands, 5, "=")) forms(5, Awaited::Nothing, Awaited::CALDSet, Awaited::CALDTest);
  } else if (HeadIs(Commands, 0, "+CBC")) {
    // Only the test form and the bare command are awaited. A set form is cut from the line without
    // waiting for anything, and the bare form is the reading.
    if (HeadIs(Commands, 4, "=?") || HeadIs(Commands, 4, "=")) forms(4, Awaited::Nothing, Awaited::Nothing, Awaited::CBCTest);
    else SetWaiting(Awaited::CBC), Commands.erase(0, 4);
  } else if (HeadIs(Commands, 0, "^SBC")) {
    forms(4, Awaited::SBCRead, Awaited::Nothing, Awaited::SBCTest);
  } else if (HeadIs(Commands, 0, "*EBCA")) {
    forms(5, Awaited::EBCARead, Awaited::EBCASet, Awaited::EBCATest);
  }
}

VZelModemPerif_Operation_Alarm& VZelModemPerif_Operation::AlarmAt(size_t Number)
{
  // The list grows to hold the number, so AlarmAt(3) on an empty list makes entries 0 to 3.
  // Growing may move the entries, so a reference from an earlier call must not be used afterwards.
  if (Number >= record_.Alarms.size()) {
    record_.Alarms.resize(Number + 1);
    Fire(VZelModemPerifRecord_Operation::GroupCALA);
  }
  return record_.Alarms[Number];
}

void VZelModemPerif_Operation::ReadAlarm(const std::vector<std::string>& items)
{
  const int number = items.size() > 1 ? LeadingNumber(items[1]) : -100;
  // Alarm numbers are small; anything else is read as alarm 0.
  VZelModemPerif_Operation_Alarm& a = AlarmAt(number >= 0 && number < 100 ? size_t(number) : 0);
  // The copy shows at the end whether anything changed; the group fires only then, or when the
  // alarm was not known before.
  VZelModemPerif_Operation_Alarm was = a;
  a.Seen = true;
  std::string text = items[0];
  // -10000 marks "no alarm", also when the time cannot be read.
  platform::TDateTime time = -10000;
  if (!ReadClock(text, time)) time = -10000;
  a.Time = time;
  a.Text = items.size() > 3 ? items[3] : std::string();
  // A fifth item lists weekdays and makes the alarm a repeating one. Days 1 to 7 go to places 0 to
  // 6, with 1 for set and 2 for not set: "1-5" gives five times 1 and twice 2.
  if (items.size() > 4) {
    a.Kind = 2;
    bool bad = false;
    std::string list;
    ParseRangeList("(" + items[4] + ")", bad, list);
    for (int d = 1; d <= 7; ++d) a.Days[size_t(d - 1)] = RangeListContains(list, d) ? 1 : 2;
  } else {
    a.Kind = 1;
  }
  a.Known = true;
  if (was.Time != a.Time || was.Text != a.Text || was.Kind != a.Kind || was.Days != a.Days || !was.Known)
    Fire(VZelModemPerifRecord_Operation::GroupCALA);
}

void VZelModemPerif_Operation::ReadBattery(const std::vector<std::string>& items, bool siemens)
{
  auto& b = record_.Battery;
  // The two commands number the states differently: 1 becomes status 3 from "^SBC" but 2 from
  // "+CBC". An unlisted number keeps the old status, and a missing or negative level keeps the old
  // level.
  const int n = LeadingNumber(items[0]);
  int status = b.Status;
  if (siemens) status = n == 0 ? 1 : n == 1 ? 3 : n >= 2 && n <= 5 ? 2 : status;
  else status = n == 0 ? 1 : n == 1 ? 2 : n == 2 ? 3 : status;
  const int level = items.size() > 1 && LeadingNumber(items[1]) >= 0 ? LeadingNumber(items[1]) : b.Level;
  if (status != b.Status || level != b.Level) Fire(VZelModemPerifRecord_Operation::GroupBatt);
  b.Status = status;
  b.Level = level;
}

void VZelModemPerif_Operation::FinalResult(uint32_t Now, int32_t Code, bool& Handled)
{
  const std::vector<std::string> args = AnswerItems(sentArgs_);
  TakeFinalResult(
      Now, Code, waiting_ != Awaited::Nothing, [&] { ResultOk(Now, args); }, [&] { ResultError(Now, args, Handled); });
}

void VZelModemPerif_Operation::AnswerLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled)
{
  // Only a complete line is read; its CR LF is cut so that the readers see just the text.
  if (Line.size() < 2 || Line.compare(Line.size() - 2, 2, "\r\n") != 0) return;
  AnswerText(Now, Line.substr(0, Line.size() - 2), Final, Handled);
}

void VZelModemPerif_Operation::AnswerText(uint32_t Now, const std::string& rest, bool& Final, bool& Handled)
{
  using Read = bool (VZelModemPerif_Operation::*)(uint32_t, const std::string&, bool&, bool&);
  // Each reader returns true when it took the line as the awaited answer. On false it has set the
  // flags itself, and the wait stays as it is.
  static constexpr attext::AnswerRow<Read> kAnswers[] = {
      {"+CFUN: ", &VZelModemPerif_Operation::FunctionLine}, {"+CMEE: ", &VZelModemPerif_Operation::ErrorModeLine},
      {"+CCLK: ", &VZelModemPerif_Operation::ClockLine},    {"+CALA: ", &VZelModemPerif_Operation::AlarmLine},
      {"+CALD: ", &VZelModemPerif_Operation::AlarmDeleteLine}, {"+CBC: ", &VZelModemPerif_Operation::BatteryLine},
      {"^SBC: ", &VZelModemPerif_Operation::BatteryLine},   {"*EBCA: ", &VZelModemPerif_Operation::BatteryReportLine},
  };
  for (const auto& a : kAnswers) {
    if (!HeadIs(rest, 0, a.prefix)) continue;
    // Moving on to the final result below also protects what was read: an error after the answer
    // line no longer counts as a refusal of the command. A list such as that of "+CALA?" keeps its
    // wait, as more lines may follow.
    if (!(this->*a.read)(Now, rest, Final, Handled)) return;
    Handled = true;
    // Lists and readings go on until the final result; single answers end the wait.
    if (waiting_ == Awaited::CFUNRead || waiting_ == Awaited::CFUNTest || waiting_ == Awaited::CALDTest ||
        waiting_ == Awaited::CMEERead || waiting_ == Awaited::CMEETest)
      SetWaiting(Awaited::FinalResult);
    return;
  }
}

bool VZelModemPerif_Operation::AwaitsNoLine() const
{
  // These set commands are answered by the final result alone.
  switch (waiting_) {
  case Awaited::CFUNSet:
  case Awaited::CCLKSet:
  case Awaited::CALASet:
  case Awaited::CALDSet:
  case Awaited::EBCASet:
  case Awaited::CMEESet: return true;
  default: return false;
  }
}

bool VZelModemPerif_Operation::FunctionLine(uint32_t, const std::string& rest, bool& Final, bool&)
{
  if (waiting_ == Awaited::CFUNRead) {
    VZelModemPerifOperation_CFUNState s;
    if (MapCFUN(LeadingNumber(rest, 7), s)) SetCFUN(s);
  } else if (waiting_ == Awaited::CFUNTest) {
    bool bad = false;
    std::string list;
    // The first item: a bracketed list holds commas of its own.
    std::string item = rest.substr(7);
    // Takes the first item only: "(0,1,5),(0,1)" gives "(0,1,5)", and "0,1" without brackets gives
    // "0". Cutting at the first comma would split a bracketed list.
    item = item.substr(0, item.find(item.rfind('(', 0) == 0 ? ')' : ',') + (item.rfind('(', 0) == 0 ? 1 : 0));
    ParseRangeList(item, bad, list);
    cfun_[0] = RangeListContains(list, 0) ? 1 : 2;
    cfun_[1] = RangeListContains(list, 1) ? 1 : 2;
    // Slot 2 stands for sleep, whose number is 5.
    cfun_[2] = RangeListContains(list, 5) ? 1 : 2;
    Recompute();
  } else {
    Final = true;
    return false;
  }
  return true;
}

bool VZelModemPerif_Operation::ErrorModeLine(uint32_t Now, const std::string& rest, bool& Final, bool&)
{
  if (waiting_ == Awaited::CMEERead) {
    const int n = LeadingNumber(rest, 7);
    if (n >= 0 && n <= 2) SetCMEE(VZelModemPerifOperation_CMEEValue(n));
  } else if (waiting_ == Awaited::CMEETest) {
    bool bad = false;
    std::string list;
    ParseRangeList(rest.substr(7), bad, list);
    // A listed mode gets 1 and the others 2, so after this line no mode is left untested.
    // Recompute can then settle on a mode, which was not possible before.
    for (int m = 0; m < 3; ++m) CmeeSupport(m) = RangeListContains(list, m) ? 1 : 2;
    answerLine_ = true;
    Recompute();
    KindGsm(Now);
  } else {
    Final = true;
    return false;
  }
  return true;
}

bool VZelModemPerif_Operation::ClockLine(uint32_t Now, const std::string& rest, bool& Final, bool&)
{
  if (waiting_ != Awaited::CCLKRead) {
    Final = true;
    return false;
  }
  std::string token = AnswerItems(rest.substr(7))[0];
  platform::TDateTime time;
  // What follows the time is kept as the zone: after "07/05/01,12:30:00+08" it is "+08". Only the
  // offset from the local clock is stored, so the record needs no update as time passes.
  if (ReadClock(token, time)) {
    SetClock(time - platform::Now());
    timeZone_ = token;
    support_[CCLK] = 1;
    clockTick_ = Now;
  } else {
    SetClock(VZelModemPerifRecord_Operation::kNoClock);
  }
  return true;
}

bool VZelModemPerif_Operation::AlarmLine(uint32_t, const std::string& rest, bool& Final, bool& Handled)
{
  const std::vector<std::string> items = AnswerItems(rest.substr(7));
  if (waiting_ == Awaited::CALARead) {
    ReadAlarm(items);
  } else if (waiting_ == Awaited::CALATest) {
    bool bad = false;
    std::string list;
    ParseRangeList(items[0], bad, list);
    // Creates an entry for each number listed, within the same limit of 100 that ReadAlarm keeps.
    // The new entries are not known yet, which makes the next poll read them.
    for (int n = 0; n < 100; ++n)
      if (RangeListContains(list, n)) AlarmAt(size_t(n));
    support_[CALA] = 1;
    int first = 0, last = 0;
    // The bounds of the third item limit the alarm text and go to all entries, so this must come
    // after the loop that creates them.
    if (items.size() > 2 && RangeBounds(items[2], first, last))
      for (auto& a : record_.Alarms) a.TextMin = first, a.TextMax = last;
  } else {
    // The answer of a command not taken yet, or an alarm going off: nobody else's.
    Final = true;
    if (waiting_ == Awaited::Nothing) Handled = true;
    return false;
  }
  return true;
}

bool VZelModemPerif_Operation::AlarmDeleteLine(uint32_t, const std::string&, bool& Final, bool&)
{
  if (waiting_ == Awaited::CALDTest) return true;
  Final = true;
  return false;
}

bool VZelModemPerif_Operation::BatteryLine(uint32_t Now, const std::string& rest, bool& Final, bool&)
{
  // Both commands share this reader and their prefixes have the same length; the first character
  // tells which support mark and which numbering apply.
  const bool siemens = rest[0] == '^';
  const std::vector<std::string> items = AnswerItems(rest.substr(6));
  if (waiting_ == (siemens ? Awaited::SBCRead : Awaited::CBC)) {
    support_[siemens ? SBC : CBC] = 1;
    ReadBattery(items, siemens);
    batteryTick_ = Now;
  } else if (waiting_ == (siemens ? Awaited::SBCTest : Awaited::CBCTest)) {
    support_[siemens ? SBC : CBC] = 1;
    int first = 0, last = 0;
    // "(0-2),(0-100)" gives 100. Without a usable upper end the result is -1, which PollBattery
    // takes as already asked.
    const int maximum = items.size() > 1 && RangeBounds(items[1], first, last) && last > 0 ? last : -1;
    // A new maximum matters to listeners only once a level has been read to set against it.
    if (maximum != record_.Battery.Maximum && record_.Battery.Level > 0) Fire(VZelModemPerifRecord_Operation::GroupBatt);
    record_.Battery.Maximum = maximum;
  } else {
    Final = true;
    return false;
  }
  return true;
}

bool VZelModemPerif_Operation::BatteryReportLine(uint32_t Now, const std::string& rest, bool& Final, bool& Handled)
{
  if (waiting_ != Awaited::EBCARead && waiting_ != Awaited::EBCATest) {
    // The prefix takes 7 characters, so a report needs at least 9 more; a shorter line is not
    // taken as one.
    if (rest.size() < 16) {
      Final = true;
      return false;
    }
    // An unsolicited battery report.
    support_[EBCA] = 1;
    reportTick_ = Now;
    // Only the first report fires the group; later ones just renew the time, which lets
    // PollBattery switch the reports off again.
    if (record_.Battery.Report != 0) Fire(VZelModemPerifRecord_Operation::GroupBatt);
    record_.Battery.Report = 0;
    Handled = true;
    return false;
  }
  support_[EBCA] = 1;
  return true;
}

void VZelModemPerif_Operation::ResultOk(uint32_t Now, const std::vector<std::string>& args)
{
  switch (waiting_) {
  // The OK is taken as proof, and the value sent is stored without reading it back.
  case Awaited::CFUNSet: SetCFUN(sentCFUN_); break;
  case Awaited::SMSO: SetCFUN(vzmpOperation_CFUNStateOff); break;
  case Awaited::SMSOTest: smso_ = 1; break;
  case Awaited::CCLKSet: {
    // The offset comes from the time text that was sent, so the next poll finds the clock in step
    // and does not set it again.
    std::string token = args[0];
    platform::TDateTime time;
    if (ReadClock(token, time)) SetClock(time - platform::Now());
    break;
  }
  case Awaited::CALARead:
    // An alarm the list no longer holds is no alarm.
    for (auto& a : record_.Alarms)
      if (!a.Seen && (!a.Known || a.Time != -10000)) {
        a.Known = true;
        a.Time = -10000;
        Fire(VZelModemPerifRecord_Operation::GroupCALA);
      }
    break;
  // The arguments have the order of an answer line, so the same reader stores them.
  case Awaited::CALASet: ReadAlarm(args); break;
  case Awaited::CALDSet: {
    support_[CALD] = 1;
    const int n = LeadingNumber(args[0]);
    // A deleted alarm is no alarm.
    if (n >= 0 && size_t(n) < record_.Alarms.size() && record_.Alarms[size_t(n)].Time != -10000) {
      record_.Alarms[size_t(n)].Time = -10000;
      Fire(VZelModemPerifRecord_Operation::GroupCALA);
    }
    break;
  }
  case Awaited::EBCASet: {
    const int n = LeadingNumber(args[0]);
    if ((n == 0 || n == 1) && n != record_.BatteryReport) {
      record_.BatteryReport = n;
      Fire(VZelModemPerifRecord_Operation::GroupBatt);
    }
    break;
  }
  // Reached only when OK came without an answer line, since a line moves the wait on to the final
  // result.
  case Awaited::CMEERead: KindGsm(Now); break;
  case Awaited::CMEESet:
    if (sentCMEE_ != vzmpOperation_CMEEValue_Unknown) SetCMEE(sentCMEE_);
    KindGsm(Now);
    break;
  case Awaited::CMEETest:
    // An OK without a list: modes 0 and 1 are taken as supported and 2 as not, so a wish for the
    // highest mode gives 1.
    if (!answerLine_) {
      CmeeSupport(-1) = 1;
      CmeeSupport(0) = CmeeSupport(1) = 1;
      CmeeSupport(2) = 2;
      Recompute();
    }
    break;
  default: break;
  }
}

void VZelModemPerif_Operation::ResultError(uint32_t Now, const std::vector<std::string>& args, bool& Handled)
{
  switch (waiting_) {
  case Awaited::CFUNRead:
  case Awaited::CFUNTest:
    // A modem without "+CFUN" counts as switched on.
    cfun_.fill(2);
    SetCFUN(vzmpOperation_CFUNStateOn);
    Handled = true;
    break;
  case Awaited::CFUNSet:
    // Marking just the refused state lets Recompute choose the next one, for example on instead of
    // sleep. Without this, each poll would send the refused command again.
    if (sentCFUN_ != vzmpOperation_CFUNState_Unknown) CfunSupport(sentCFUN_) = 2;
    Recompute();
    Handled = true;
    break;
  case Awaited::SMSOTest: smso_ = 2; break;
  case Awaited::CCLKRead: support_[CCLK] = 2, Handled = true; break;
  case Awaited::CALARead:
  case Awaited::CALATest: support_[CALA] = 2, Handled = true; break;
  case Awaited::CALDSet: {
    const int n = LeadingNumber(args[0]);
    // The refusal counts against the command only if the alarm number exists; another number may
    // be refused for its own sake.
    if (n >= 0 && size_t(n) < record_.Alarms.size()) support_[CALD] = 2;
    Handled = true;
    break;
  }
  case Awaited::CALDTest: support_[CALD] = 2, Handled = true; break;
  // Nothing is marked, as the refusal may concern this alarm's values and not the command.
  case Awaited::CALASet: Handled = true; break;
  case Awaited::CBC: support_[CBC] = 2; break;
  case Awaited::SBCRead: support_[SBC] = 2; break;
  case Awaited::CBCTest: support_[CBC] = 2, Handled = true; break;
  case Awaited::SBCTest: support_[SBC] = 2, Handled = true; break;
  case Awaited::EBCARead: support_[EBCA] = 2; break;
  case Awaited::EBCASet:
    // Only a refusal of the plain values 0 and 1 shows that the command itself is not supported.
    if (LeadingNumber(args[0]) == 0 || LeadingNumber(args[0]) == 1) support_[EBCA] = 2;
    break;
  case Awaited::EBCATest: support_[EBCA] = 2, Handled = true; break;
  case Awaited::CMEESet:
    if (sentCMEE_ != vzmpOperation_CMEEValue_Unknown) CmeeSupport(sentCMEE_) = 2;
    Recompute();
    Handled = true;
    break;
  case Awaited::CMEETest:
    // This fills slot -1 as well, so ActivePoll neither tests, reads nor sets the mode from now
    // on.
    cmee_.fill(2);
    Recompute();
    Handled = true;
    // Refusing the test of "+CMEE" is taken as the sign of a fixed-line modem. A later answer to a
    // "+CMEE" command can still turn the finding to GSM through KindGsm.
    if (record_.detectFixed) {
      record_.ModemKind = 1;
      Owner()->NotifyModemKind(Now, false);
    }
    break;
  default: break;
  }
}

std::string VZelModemPerif_Operation::GetHint() { return Owner()->GetLanguageText("HintOperation", u"Operation"); }

bool VZelModemPerif_Operation::IsReady()
{
  // Sleep counts as ready. A modem that refuses "+CFUN" does too, because ResultError records it
  // as on; otherwise it would hold up whoever waits for this.
  return !record_.workCFUN || (record_.CFUN != vzmpOperation_CFUNState_Unknown && record_.CFUN != vzmpOperation_CFUNStateOff);
}
