#include "modem/VZelModemPerif_Network.h"

#include "foundation/RangeList.h"
#include "foundation/ZelUtils.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModemPerifResults.h"
#include "modem/VZelModemPerif_CPIN.h"
#include "platform/Clock.h"

#include <cctype>

namespace {

bool HeadIs(const std::string& s, size_t at, const char* head)
{
  for (size_t i = 0; head[i]; ++i)
    if (at + i >= s.size() || std::toupper(static_cast<unsigned char>(s[at + i])) != head[i]) return false;
  return true;
}

// The items of an answer: separated by commas outside quotes and brackets, blanks and quotes removed.
std::vector<std::string> Items(const std::string& text)
{
  std::vector<std::string> out(1);
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '(') ++depth, out.back() += c;
    else if (!quoted && c == ')') --depth, out.back() += c;
    else if (!quoted && depth <= 0 && c == ',') out.emplace_back();
    else if (quoted || (c != ' ' && c != '\r' && c != '\n')) out.back() += c;
  }
  return out;
}

// A decimal (or hexadecimal) number, or -1.
int32_t Number(const std::string& s, int base = 10)
{
  if (s.empty() || s.size() > 8) return -1;
  int32_t v = 0;
  for (char c : s) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                      ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                      : -1;
    if (d < 0) return -1;
    v = v * base + d;
  }
  return v;
}

// The text of an answer line after its prefix, without CR LF; false when the prefix is not there.
bool AnswerOf(const std::string& line, const char* prefix, std::string& rest)
{
  if (!HeadIs(line, 0, prefix) || line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) return false;
  const size_t n = std::char_traits<char>::length(prefix);
  rest = line.substr(n, line.size() - 2 - n);
  return true;
}

} // namespace

// --- operator and record ---

bool VZelModemPerif_Network_Operator::SetName(VZelModemPerifNetwork_COPSFormat Format, const std::string& Text)
{
  if (Format < 0 || Format > 2) return false;
  if (Format == vzmpNetwork_COPSFormatNumeric && Text == "?????") return false;
  if (Format == vzmpNetwork_COPSFormatLong && Known[0] && Text.rfind("CC", 0) == 0) return false;
  const bool changed = !Known[Format] || Name[Format] != Text;
  Known[Format] = true;
  Name[Format] = Text;
  return changed;
}

VZelModemPerif_Network_Operator* VZelModemPerifRecord_Network::CurrentOperator()
{
  for (auto& o : Operators)
    if (o.Status == 2) return &o;
  return nullptr;
}

bool VZelModemPerifRecord_Network::SetCurrentName(VZelModemPerifNetwork_COPSFormat Format, const std::string& Text,
                                                  bool& Created)
{
  Created = false;
  if (Format < 0 || Format > 2) return false;
  if (auto* current = CurrentOperator()) return current->SetName(Format, Text);
  for (auto& o : Operators) {
    if (o.Known[Format] && o.Name[Format] == Text) {
      o.Status = 2;
      Created = true;
      return true;
    }
  }
  Operators.emplace_back();
  Operators.back().Status = 2;
  Operators.back().SetName(Format, Text);
  Created = true;
  return true;
}

void VZelModemPerifRecord_Network::Assign(const VZelModemPerifRecord_Network& other)
{
  workCOPS = other.workCOPS;
  WantedCREGSolic = other.WantedCREGSolic;
  RepeatCSQ = other.RepeatCSQ;
}

// --- peripheral ---

VZelModemPerif_Network::VZelModemPerif_Network(VZelDECTModem* owner, VZelModemPerifRecord_Network& record)
    : VZelDECTModemPerif(owner), record_(record)
{
}

void VZelModemPerif_Network::SetWaiting(uint8_t state)
{
  waiting_ = state;
  if (state == 0 || state == 27) Owner()->ClearCommandClaim();
}

void VZelModemPerif_Network::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  csqTick_ = copsTick_ = regTick_ = Now;
  csq_ = cgatt_ = copsRead_ = 0;
  formats_.fill(0);
  reg_ = {};
  regCmd_ = kUndecided;
  ericsson_ = false;
  locReported_ = false;
  reread_ = false;
  if (detached_) return;
  record_.Signal = record_.ErrorRate = 99;
  record_.Solic = vzmpNetwork_CREGSolic_Unknown;
  record_.Value = vzmpNetwork_CREGValue_Unknown;
  record_.LocArea = record_.CellID = -1;
  record_.COPSMode = vzmpNetwork_COPSMode_Unknown;
  record_.COPSFormat = vzmpNetwork_COPSFormat_Unknown;
  record_.Operators.clear();
  FireCREG();
}

void VZelModemPerif_Network::Stop(uint32_t Now)
{
  waiting_ = 0;
  if (!detached_) {
    record_.COPSMode = vzmpNetwork_COPSMode_Unknown;
    record_.COPSFormat = vzmpNetwork_COPSFormat_Unknown;
  }
  SetBusy(false);
}

void VZelModemPerif_Network::ModemIdentified(const std::string& Maker, const std::string& Model)
{
  ericsson_ = Maker == "ERICSSON";
}

void VZelModemPerif_Network::FireCREG()
{
  if (!detached_ && record_.OnCREG) record_.OnCREG();
}

VZelModemPerifNetwork_CREGSolic VZelModemPerif_Network::EffectiveSolic() const
{
  int m = record_.WantedCREGSolic == vzmpNetwork_CREGSolic_Auto ? 2 : int(record_.WantedCREGSolic);
  const RegSupport& s = reg_[regCmd_ == kCGREG ? 0 : 1];
  while (m >= 0 && s.modes[size_t(m)] == 2) --m;
  return VZelModemPerifNetwork_CREGSolic(m);
}

void VZelModemPerif_Network::ActivePoll(uint32_t Now)
{
  if (GetBusy()) {
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (!Owner()->Present().Ready || Owner()->MustWait(Now, this)) return;
  if (!Owner()->IsPerifReady<VZelModemPerif_CPIN>()) return;

  if (csq_ == 0) AddCommand("+CSQ", false, false);
  else if (csq_ == 1 && ((record_.Signal == 99 && TimeoutElapsed(csqTick_, kNoSignalRepeat, Now)) ||
                         (record_.RepeatCSQ != 0 && TimeoutElapsed(csqTick_, record_.RepeatCSQ, Now))))
    AddCommand("+CSQ", false, false);

  const bool registered =
      record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming;
  if (record_.workCOPS && copsRead_ != 2) {
    auto* current = record_.CurrentOperator();
    if (record_.COPSMode == vzmpNetwork_COPSMode_Unknown || reread_ ||
        (!current && registered && TimeoutElapsed(copsTick_, kOperatorRepeat, Now))) {
      AddCommand("+COPS?", false, false);
    } else if (current && record_.COPSFormat != vzmpNetwork_COPSFormat_Unknown) {
      // Learn the other names of the operator, one format after the other.
      const int f = record_.COPSFormat;
      static const int kNext[3][2] = {{1, 2}, {0, 2}, {0, 1}};
      if (!current->Known[size_t(f)]) AddCommand("+COPS?", false, false);
      else
        for (int n : kNext[f])
          if (formats_[size_t(n)] != 2 && !current->Known[size_t(n)]) {
            AddCommand("+COPS=3," + std::to_string(n), false, false);
            break;
          }
    }
  }

  if (cgatt_ == 0) AddCommand("+CGATT?", false, true);
  else if (cgatt_ == 1 && Reg(true).test == 0) AddCommand("+CGREG=?", false, false);
  if (Reg(false).test == 0) AddCommand("+CREG=?", false, false);

  if (regCmd_ == kUndecided || Reg(regCmd_ == kCGREG).test == 2) return;
  const VZelModemPerifNetwork_CREGSolic eff = EffectiveSolic();
  if (eff != vzmpNetwork_CREGSolic_Unknown && eff != record_.Solic) {
    AddCommand(std::string(RegName()) + "=" + std::to_string(int(eff)), false, false);
    return;
  }
  const auto mode = record_.Solic;
  const bool searching = record_.Value == vzmpNetwork_CREGValueWorking || record_.Value == vzmpNetwork_CREGValueRoaming;
  if (record_.Value == vzmpNetwork_CREGValue_Unknown ||
      ((mode == vzmpNetwork_CREGSolicYes || mode == vzmpNetwork_CREGSolicFull) && !locReported_) ||
      (mode == vzmpNetwork_CREGSolicFull && registered && (record_.LocArea < 0 || record_.CellID < 0)) ||
      (mode == vzmpNetwork_CREGSolicNo && searching && TimeoutElapsed(regTick_, kSearchingRepeat, Now)) ||
      (mode == vzmpNetwork_CREGSolicNo && !searching && TimeoutElapsed(regTick_, kRegisteredRepeat, Now)))
    AddCommand(std::string(RegName()) + "?", false, false);
}

void VZelModemPerif_Network::TakeCommand(uint32_t Now, std::string& Commands)
{
  auto tail = [&](size_t at, uint8_t query, uint8_t set, uint8_t test) -> bool {
    if (HeadIs(Commands, at, "=?")) SetWaiting(test), Commands.erase(0, at + 2);
    else if (HeadIs(Commands, at, "?")) SetWaiting(query), Commands.erase(0, at + 1);
    else if (HeadIs(Commands, at, "=") && set) {
      size_t end = at + 1;
      while (end < Commands.size() && Commands[end] != ';' && Commands[end] != ' ') ++end;
      const std::vector<std::string> args = Items(Commands.substr(at + 1, end - at - 1));
      if (set == 4) sentSolic_ = VZelModemPerifNetwork_CREGSolic(Number(args[0]) >= 0 && Number(args[0]) <= 2
                                                                     ? Number(args[0])
                                                                     : -1);
      if (set == 7) {
        const int f = args.size() > 1 ? Number(args[1]) : 0;
        sentFormat_ = f >= 0 && f <= 2 ? VZelModemPerifNetwork_COPSFormat(f) : vzmpNetwork_COPSFormat_Unknown;
      }
      SetWaiting(set);
      Commands.erase(0, end);
    } else return false;
    return true;
  };
  if (HeadIs(Commands, 0, "+CSQ")) {
    if (HeadIs(Commands, 4, "=?")) SetWaiting(2), Commands.erase(0, 6);
    else SetWaiting(1), Commands.erase(0, 4);
  } else if (HeadIs(Commands, 0, "+CGREG")) {
    waitCGREG_ = true;
    tail(6, 3, 4, 5);
  } else if (HeadIs(Commands, 0, "+CREG")) {
    waitCGREG_ = false;
    tail(5, 3, 4, 5);
  } else if (HeadIs(Commands, 0, "+COPS")) {
    tail(5, 6, 7, 8);
  } else if (HeadIs(Commands, 0, "+CGATT")) {
    tail(6, 9, 0, 11);
  }
}

void VZelModemPerif_Network::ReadRegistration(const std::string& text, bool cgreg, bool solicited)
{
  const std::vector<std::string> items = Items(text);
  int mode = -1, state = -1;
  int32_t lac = -1, ci = -1;
  switch (items.size()) {
  case 1: state = Number(items[0]); break;
  case 2: mode = Number(items[0]), state = Number(items[1]); break;
  case 3:
    state = Number(items[0]), lac = Number(items[1], 16), ci = Number(items[2], 16);
    locReported_ = true;
    break;
  default: mode = Number(items[0]), state = Number(items[1]), lac = Number(items[2], 16), ci = Number(items[3], 16);
  }
  if (cgreg && (state == 1 || state == 5)) regCmd_ = kCGREG;
  if (!cgreg || regCmd_ == kCGREG) {
    if (mode == 0) record_.Solic = vzmpNetwork_CREGSolicNo;
    else if (mode == 1) {
      if (cgreg || regCmd_ == kCREG || record_.Solic != vzmpNetwork_CREGSolicFull) record_.Solic = vzmpNetwork_CREGSolicYes;
      locReported_ = true;
    } else if (mode == 2) {
      record_.Solic = vzmpNetwork_CREGSolicFull;
      locReported_ = true;
    }
  }
  if (state >= 0 && state <= 5) record_.Value = VZelModemPerifNetwork_CREGValue(state + 1);
  auto swap = [this](int32_t v) { return ericsson_ && v >= 0 ? (v & ~0xFFFF) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF) : v; };
  record_.LocArea = swap(lac);
  record_.CellID = swap(ci);
  FireCREG();
}

void VZelModemPerif_Network::ReadOperator(const std::string& text)
{
  const std::vector<std::string> items = Items(text);
  const int mode = Number(items[0]);
  if (mode == 0 || mode == 1 || mode == 2 || mode == 4) record_.COPSMode = VZelModemPerifNetwork_COPSMode(mode);
  bool changed = false, created = false;
  if (items.size() >= 3) {
    const int f = Number(items[1]);
    if (f >= 0 && f <= 2) {
      const bool had = record_.CurrentOperator() != nullptr;
      changed = record_.SetCurrentName(VZelModemPerifNetwork_COPSFormat(f), items[2], created);
      changed = changed && !had;
      record_.COPSFormat = VZelModemPerifNetwork_COPSFormat(f);
      formats_[size_t(f)] = 1;
    }
  } else if (items.size() == 1) {
    record_.Value = vzmpNetwork_CREGValueNotSearch;
  }
  if ((changed || created) && !detached_ && record_.OnCOPS) record_.OnCOPS();
}

void VZelModemPerif_Network::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  const int32_t code = Owner()->LastResult();
  std::string rest;
  if (Line) {
    if (code == -2 && waiting_ != 0) SetWaiting(0); // a joined line failed: asked again
    if (code != -1) return;
    if (AnswerOf(*Line, "+COPS: ", rest)) {
      copsRead_ = 1;
      if (waiting_ == 6) {
        reread_ = false;
        copsTick_ = Now;
        ReadOperator(rest);
      } else if (waiting_ != 8) {
        Final = true;
        return;
      }
      Handled = true;
      SetWaiting(27);
    } else if (AnswerOf(*Line, "+CREG: ", rest) || AnswerOf(*Line, "+CGREG: ", rest)) {
      const bool cgreg = HeadIs(*Line, 0, "+CGREG");
      if (waiting_ == 0 || waiting_ == 3) {
        if (waiting_ == 0 && Items(rest).size() == 1 && Number(Items(rest)[0]) < 0) {
          Final = true;
          return;
        }
        if (waiting_ == 3) regTick_ = Now;
        ReadRegistration(rest, cgreg, waiting_ == 0);
        if (waiting_ == 0) return;
      } else if (waiting_ == 5) {
        bool bad = false;
        std::string list;
        ParseRangeList(rest, bad, list);
        RegSupport& s = Reg(cgreg);
        for (int m = 0; m < 3; ++m) s.modes[size_t(m)] = RangeListContains(list, m) ? 1 : 2;
        s.test = 1;
      } else {
        Final = true;
        return;
      }
      Handled = true;
      SetWaiting(27);
    } else if (AnswerOf(*Line, "+CSQ: ", rest)) {
      csq_ = 1;
      if (waiting_ != 1) {
        Final = true;
        return;
      }
      const std::vector<std::string> items = Items(rest);
      const int32_t signal = Number(items[0]);
      if (signal >= 0) record_.Signal = signal <= 31 ? signal : 99;
      if (items.size() > 1) record_.ErrorRate = Number(items[1]) >= 0 ? Number(items[1]) : 99;
      csqTick_ = Now;
      if (!detached_ && record_.OnCSQ) record_.OnCSQ();
      Handled = true;
      SetWaiting(27);
    } else if (AnswerOf(*Line, "+CGATT: ", rest)) {
      if (waiting_ == 9) {
        const int32_t v = Number(Items(rest)[0]);
        cgatt_ = v < 0 ? 2 : 1;
        if (v >= 0) regCmd_ = v == 0 ? kCREG : kCGREG;
      } else if (waiting_ != 11) {
        Final = true;
        return;
      }
      Handled = true;
      SetWaiting(27);
    }
    return;
  }

  if (code == 0) {
    if (waiting_ == 4 && sentSolic_ != vzmpNetwork_CREGSolic_Unknown) {
      if (sentSolic_ == vzmpNetwork_CREGSolicNo || sentSolic_ == vzmpNetwork_CREGSolicYes)
        record_.LocArea = record_.CellID = -1;
      if (sentSolic_ == vzmpNetwork_CREGSolicYes && record_.Solic != vzmpNetwork_CREGSolicYes &&
          record_.Solic != vzmpNetwork_CREGSolicFull)
        locReported_ = false;
      if (sentSolic_ == vzmpNetwork_CREGSolicFull && record_.Solic != vzmpNetwork_CREGSolicFull) locReported_ = false;
      record_.Solic = sentSolic_;
      FireCREG();
    } else if (waiting_ == 5) {
      RegSupport& s = Reg(waitCGREG_);
      if (waitCGREG_) s.test = 2;
      else s.test = 1, s.modes = {1, 1, 1};
    } else if (waiting_ == 7 && sentFormat_ != vzmpNetwork_COPSFormat_Unknown) {
      formats_[size_t(sentFormat_)] = 1;
      record_.COPSFormat = sentFormat_;
    } else if (waiting_ == 9 || waiting_ == 11) {
      cgatt_ = 1;
    }
  } else if (IsErrorResult(code) && waiting_ != 0) {
    switch (waiting_) {
    case 1: csq_ = 2, Handled = true; break;
    case 3: Reg(waitCGREG_).test = 2; break;
    case 4:
      if (sentSolic_ >= 0) Reg(waitCGREG_).modes[size_t(sentSolic_)] = 2;
      Handled = true;
      break;
    case 5:
      if (Owner()->IsPerifReady<VZelModemPerif_CPIN>()) {
        RegSupport& s = Reg(waitCGREG_);
        s.test = 2;
        s.modes = {2, 2, 2};
        if (waitCGREG_) regCmd_ = kCREG;
        Handled = true;
      }
      break;
    case 6: copsRead_ = 2, Handled = true; break;
    case 7:
      if (sentFormat_ != vzmpNetwork_COPSFormat_Unknown) formats_[size_t(sentFormat_)] = 2;
      Handled = true;
      break;
    case 9:
    case 11: cgatt_ = 2, regCmd_ = kCREG, Handled = true; break;
    default: break;
    }
  } else if (IsBusyResult(code) && waiting_ != 0) {
    SetBusy(true);
    SetStartTick(Now);
  }
  if (waiting_ != 0) SetWaiting(0);
}

std::string VZelModemPerif_Network::GetHint() { return Owner()->GetLanguageText("HintNetwork", u"Network"); }

bool VZelModemPerif_Network::IsReadyForUse()
{
  if (FixedLine && FixedLine()) return true;
  return record_.Solic != vzmpNetwork_CREGSolic_Unknown &&
         (record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming);
}

bool VZelModemPerif_Network::IsReady()
{
  if ((FixedLine && FixedLine()) || Reg(false).test == 2) return true;
  const bool registered =
      record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming;
  if (record_.Solic == vzmpNetwork_CREGSolic_Unknown || !registered || record_.Signal == 99) return false;
  if (record_.RepeatCSQ != 0 && TimeoutElapsed(csqTick_, record_.RepeatCSQ, platform::TickCount())) return false;
  if (record_.workCOPS) {
    auto* current = record_.CurrentOperator();
    if (record_.COPSMode == vzmpNetwork_COPSMode_Unknown || !current) return false;
    for (size_t f = 0; f < 3; ++f)
      if (formats_[f] == 0 || (formats_[f] == 1 && !current->Known[f])) return false;
  }
  if (cgatt_ == 0 || (cgatt_ == 1 && Reg(true).test == 0)) return false;
  if (Reg(false).test == 0 || regCmd_ == kUndecided) return false;
  if (EffectiveSolic() != record_.Solic) return false;
  const auto mode = record_.Solic;
  if ((mode == vzmpNetwork_CREGSolicYes || mode == vzmpNetwork_CREGSolicFull) && !locReported_) return false;
  if (mode == vzmpNetwork_CREGSolicFull && (record_.LocArea < 0 || record_.CellID < 0)) return false;
  // Roaming is registered too: only a searching modem without reports is not ready.
  if (mode == vzmpNetwork_CREGSolicNo && record_.Value == vzmpNetwork_CREGValueWorking) return false;
  return true;
}
