/*
 * Keeps a record of the modem's network state: signal, registration, operator, bearer service,
 * call meters and credit. ActivePoll compares the record with what is wanted and queues the next
 * commands; TakeCommand notes what went out and its arguments; AnswerLine and the result methods
 * write the outcome back, which steers the next poll. The support values run through it all: 0 is
 * not known, 1 works, 2 failed and is not asked again until a restart. Most answer lines count
 * only while their own command is awaited; registration reports and network messages also come
 * unasked.
 */
#include "modem/VZelModemPerif_Network.h"
#include "modem/ModemAnswerItems.h"

#include "foundation/RangeList.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerifResults.h"
#include "modem/VZelModemPerif_CPIN.h"
#include "modem/VZelModemPerif_SIM.h"
#include "platform/Clock.h"

#include <cctype>
#include <charconv>

namespace {

using attext::HeadIs;

// A decimal (or hexadecimal) number, or -1.
int32_t Number(const std::string& s, int base = 10)
{
  // At most eight characters, which keeps a decimal value inside int32_t. A sign or a blank is no
  // digit, so "-5" gives -1 like an empty text.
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
  // A line that does not end in CR LF is refused even when its prefix fits.
  if (!HeadIs(line, 0, prefix) || line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) return false;
  const size_t n = std::char_traits<char>::length(prefix);
  rest = line.substr(n, line.size() - 2 - n);
  return true;
}

// The first number of a range list, or -1.
int FirstOf(const std::string& list)
{
  int pos = 1, first = -1, last = -1;
  NextRange(list, pos, first, last);
  return first;
}

// The parenthesised groups at the start of an operator list, and what follows them.
std::vector<std::string> Groups(const std::string& text, std::string& rest)
{
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ',' || text[at] == ' ')) ++at;
    if (at >= text.size() || text[at] != '(') break;
    bool quoted = false;
    size_t end = at + 1;
    for (; end < text.size(); ++end) {
      // A bracket inside quotes belongs to an operator's name and does not end the group.
      if (text[end] == '"') quoted = !quoted;
      else if (!quoted && text[end] == ')') break;
    }
    // A group without its closing bracket is left in the rest, as `at` still points to its opening
    // one.
    if (end >= text.size()) break;
    const std::string inner = text.substr(at + 1, end - at - 1);
    // The lists of modes and formats after the operators hold no names.
    if (inner.find('"') == std::string::npos) break;
    out.push_back(inner);
    at = end + 1;
  }
  // For (2,"Net","Net","23001"),,(0,1),(0-2) one group is returned and the rest is (0,1),(0-2).
  rest = text.substr(std::min(at, text.size()));
  return out;
}

} // namespace

// --- operator and record ---

bool VZelModemPerif_Network_Operator::SetName(VZelModemPerifNetwork_COPSFormat Format, const std::string& Text)
{
  if (Format < 0 || Format > 2) return false;
  // Question marks in place of the number are not stored, so they cannot replace a real code or
  // serve to match an operator.
  if (Format == vzmpNetwork_COPSFormatNumeric && Text == "?????") return false;
  // Once slot 0 is filled, a long name that starts with "CC" does not overwrite it.
  if (Format == vzmpNetwork_COPSFormatLong && Known[0] && Text.rfind("CC", 0) == 0) return false;
  // The first name in a format counts as a change even when its text is empty.
  const bool changed = !Known[Format] || Name[Format] != Text;
  Known[Format] = true;
  Name[Format] = Text;
  return changed;
}

// Status 2 marks the current operator, and the first such entry is returned. The pointer leads
// into Operators, so fetch it again after the list has been changed; null means that none is
// current.
VZelModemPerif_Network_Operator* VZelModemPerifRecord_Network::CurrentOperator()
{
  for (auto& o : Operators)
    if (o.Status == 2) return &o;
  return nullptr;
}

// Names the current operator in one format. With a current entry that entry is renamed; otherwise
// a listed operator of that name becomes current, and failing that a new entry is added. The
// result tells whether anything changed.
bool VZelModemPerifRecord_Network::SetCurrentName(VZelModemPerifNetwork_COPSFormat Format, const std::string& Text,
                                                  bool& Created)
{
  Created = false;
  if (Format < 0 || Format > 2) return false;
  if (auto* current = CurrentOperator()) return current->SetName(Format, Text);
  for (auto& o : Operators) {
    if (o.Known[Format] && o.Name[Format] == Text) {
      o.Status = 2;
      // Created also covers a listed operator that becomes current: it says that there was no
      // current one before.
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

// Takes over the settings only; readings such as signal and registration stay. The bearer wishes
// go through their setter, so a changed one triggers the callback that recomputes the bearer.
void VZelModemPerifRecord_Network::Assign(const VZelModemPerifRecord_Network& other)
{
  workCOPS = other.workCOPS;
  WantedCREGSolic = other.WantedCREGSolic;
  WantedCOPSMode = other.WantedCOPSMode;
  WantedCOPSFormat = other.WantedCOPSFormat;
  RepeatCSQ = other.RepeatCSQ;
  for (size_t i = 0; i < 3; ++i) SetWantedCBST(i, other.wantedCBST_[i]);
}

void VZelModemPerifRecord_Network::SetWantedCBST(size_t i, int v)
{
  if (wantedCBST_[i] == v) return;
  wantedCBST_[i] = v;
  if (OnWantedCBST) OnWantedCBST();
}

void VZelModemPerifRecord_Network::Tell(size_t group)
{
  // Indexed by group, so the order of these pointers must follow the group constants.
  const std::function<void()>* calls[GroupCount] = {&OnCSQ, &OnCREG, &OnCOPS, &OnCBST, &OnCredit};
  if (group < GroupCount && *calls[group]) (*calls[group])();
}

// --- peripheral ---

VZelModemPerif_Network::VZelModemPerif_Network(VZelDECTModem* owner, VZelModemPerifRecord_Network& record,
                                               VZelModemPerifRecord_SIM* sim)
    : VZelAwaitingPerif(owner, record), sim_(sim)
{
  record_.OnWantedCBST = [this] { RecomputeBearer(); };
}

VZelModemPerif_Network::~VZelModemPerif_Network() { Detach(); }

void VZelModemPerif_Network::Detach()
{
  // Both the owner and the destructor may call this, and only the first call does the work. The
  // callbacks hold `this`, so they must be gone before the object is.
  if (detached_) return;
  detached_ = true;
  record_.OnWantedCBST = nullptr;
  if (sim_)
    for (uint16_t id : {uint16_t(0x6F39), uint16_t(0x6F37)})
      if (auto* f = dynamic_cast<VZelSIMfileE*>(sim_->FindFile(id))) f->RemoveObserver(this);
}

void VZelModemPerif_Network::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  // The repeat intervals start anew, so no periodic query is due merely because of a tick from
  // before the restart.
  csqTick_ = copsTick_ = regTick_ = creditTick_ = Now;
  csq_ = cgatt_ = copsRead_ = cbst_ = 0;
  cbstSetRefused_ = false;
  formats_.fill(0);
  copsModes_.fill(0);
  reg_ = {};
  // Neither registration command is used for polling until the attach state, or a registered
  // packet state, decides between them.
  regCmd_ = kUndecided;
  cbstLists_ = {};
  bearerFirst_ = true;
  ericsson_ = false;
  locReported_ = false;
  reread_ = false;
  // From here on the record is written, which must not happen once the peripheral is detached.
  if (detached_) return;
  SetCreditRequest(Now, "");
  VZelRecordUpdate u(record_);
  record_.Signal = record_.ErrorRate = 99;
  record_.Solic = vzmpNetwork_CREGSolic_Unknown;
  record_.Value = vzmpNetwork_CREGValue_Unknown;
  record_.LocArea = record_.CellID = -1;
  record_.COPSMode = vzmpNetwork_COPSMode_Unknown;
  record_.COPSFormat = vzmpNetwork_COPSFormat_Unknown;
  // The wishes for operator mode and format are dropped as well, so they must be set again after a
  // restart; the wished reporting mode and bearer stay.
  record_.WantedCOPSMode = vzmpNetwork_COPSMode_Unknown;
  record_.WantedCOPSFormat = vzmpNetwork_COPSFormat_Unknown;
  const bool hadOperators = !record_.Operators.empty();
  record_.Operators.clear();
  if (hadOperators) record_.ChangedList();
  // Dated back by the full age limit, so both meters count as outdated and no credit is computed
  // from values read before the restart.
  record_.ACMTick = record_.ACMmaxTick = Now - kMeterAge;
  record_.Currency.clear();
  record_.Price = 0;
  record_.CBSTspeed = record_.CBSTname = record_.CBSTce = -1;
  // Comes after the lists and the actual values were cleared, so that it does not work with the
  // old ones.
  RecomputeBearer();
  Fire(VZelModemPerifRecord_Network::GroupRegistration);
}

void VZelModemPerif_Network::RestartDone(uint32_t Now)
{
  // Adds the observers on the two meter files, which Detach removes again.
  if (!detached_) WatchMeters();
}

void VZelModemPerif_Network::WatchMeters()
{
  if (!sim_) return;
  // A file that is missing or of another type gives null here, and that meter is then not watched.
  if (auto* acm = dynamic_cast<VZelSIMfileE*>(sim_->FindFile(0x6F39)))
    acm->AddObserver(this, [this](VZelSIMfileE* f) {
      record_.ACM = f->ContentValue(0);
      // The file's own change tick is used, so a value that was read long ago is not taken for a
      // fresh one.
      record_.ACMTick = f->ChangeTick;
      MetersChanged(f->ChangeTick);
    });
  if (auto* max = dynamic_cast<VZelSIMfileE*>(sim_->FindFile(0x6F37)))
    max->AddObserver(this, [this](VZelSIMfileE* f) {
      record_.ACMmax = f->ContentValue(0);
      record_.ACMmaxTick = f->ChangeTick;
      MetersChanged(f->ChangeTick);
    });
}

void VZelModemPerif_Network::Stop(uint32_t Now)
{
  waiting_ = Awaited::Nothing;
  if (!detached_) {
    // With the mode unknown, PollOperator reads the operator again when polling goes on.
    // Registration and signal keep their last values.
    record_.COPSMode = vzmpNetwork_COPSMode_Unknown;
    record_.COPSFormat = vzmpNetwork_COPSFormat_Unknown;
  }
  SetBusy(false);
}

void VZelModemPerif_Network::Tick(uint32_t& Now)
{
  // An open request keeps IsReady false, so one that the network does not answer has to expire.
  if (!creditRequest_.empty() && TimeoutElapsed(creditTick_, kCreditRequestTime, Now)) SetCreditRequest(Now, "");
}

void VZelModemPerif_Network::ModemIdentified(const std::string& Maker, const std::string& Model)
{
  // An unknown model is treated like the listed ones: its bearer commands are queued as first
  // commands.
  bearerFirst_ = Model.empty() || Model.find("MC35") != std::string::npos || Model.find("TC35") != std::string::npos;
  // Tells ReadRegistration to swap the bytes of the location and cell numbers.
  ericsson_ = Maker == "ERICSSON";
}

void VZelModemPerif_Network::SetCreditRequest(uint32_t Now, const std::string& Code)
{
  // The marker exists just while a code is stored. The old one is removed before a new code is
  // set, so replacing a request leaves one marker and an empty code leaves none.
  if (!creditRequest_.empty()) Owner()->RemoveMarker(kCreditMarker);
  creditRequest_ = Code;
  creditTick_ = Now;
  if (!creditRequest_.empty()) Owner()->AddMarker(kCreditMarker);
}

void VZelModemPerif_Network::SetCredit(const std::string& Text)
{
  if (detached_ || Text == record_.Credit) return;
  record_.Credit = Text;
  Fire(VZelModemPerifRecord_Network::GroupCredit);
}

void VZelModemPerif_Network::MetersChanged(uint32_t Now)
{
  // No credit without a currency, or when either meter reading is older than the limit: a fresh
  // value minus an outdated one would give a wrong sum.
  if (detached_ || record_.Currency.empty() || TimeoutElapsed(record_.ACMTick, kMeterAge, Now) ||
      TimeoutElapsed(record_.ACMmaxTick, kMeterAge, Now))
    return;
  // With a maximum of 500 units, 120 used and a price of 0.5, the credit is 380 * 0.5 = 190,
  // followed by the currency.
  SetCredit(FloatToTextGeneral(double(record_.ACMmax - record_.ACM) * record_.Price) + " " + record_.Currency);
}

std::string VZelModemPerif_Network::CreditCode(const std::string& Numeric)
{
  // Keyed by the operator's numeric name. Other operators get an empty code, for which UssdLine
  // reports no credit.
  if (Numeric == "23001") return "*101#";
  if (Numeric == "23003") return "*22#";
  return {};
}

// Works out the three bearer values to set from the wishes and the lists the modem gave. It must
// run again whenever a wish, a list or an actual value changes, since ActivePoll compares its
// result with the record.
void VZelModemPerif_Network::RecomputeBearer()
{
  if (detached_) return;
  const int actual[3] = {record_.CBSTspeed, record_.CBSTname, record_.CBSTce};
  const int wanted[3] = {record_.WantedCBSTspeed(), record_.WantedCBSTname(), record_.WantedCBSTce()};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& list = cbstLists_[i];
    int v = wanted[i];
    // Steps down until the list holds the value. A wished speed of 75 with a list that has 68 but
    // not 71 or 70 goes 75, 71, 70, 68; without 68 it goes on to 0 and then to -1. The guard ends
    // the loop should the first value of a list not be found in it.
    for (int guard = 0; v >= 0 && !RangeListContains(list, v) && guard < 16; ++guard) {
      if (i == 0 && v == 75) v = 71;
      else if (i == 0 && v == 71) v = 70;
      else if (i == 0 && v == 70) v = 68;
      else if (i == 0 && v == 7) v = 6;
      else if (i == 0 && (v == 4 || v == 6 || v == 14 || v == 68)) v = 0;
      else if (v == 0) v = -1;
      else v = FirstOf(list);
    }
    if (!RangeListContains(list, v)) v = v >= 0 && list.empty() ? -1 : v;
    // With no usable wish the modem's own value stands, so nothing is set for it; if that is
    // unknown too, the -1 makes ActivePoll read it.
    effCBST_[i] = v < 0 ? actual[i] : v;
  }
}

// The reporting mode to use: Auto means 2, and each mode that was refused gives way to the next
// lower one. With mode 2 refused, Auto becomes 1; with all refused the result is -1 and no mode is
// set.
VZelModemPerifNetwork_CREGSolic VZelModemPerif_Network::EffectiveSolic() const
{
  int m = record_.WantedCREGSolic == vzmpNetwork_CREGSolic_Auto ? 2 : int(record_.WantedCREGSolic);
  // While no command is chosen, the support of "+CREG" is used.
  const RegSupport& s = reg_[regCmd_ == kCGREG ? 0 : 1];
  while (m >= 0 && s.modes[size_t(m)] == 2) --m;
  return VZelModemPerifNetwork_CREGSolic(m);
}

void VZelModemPerif_Network::ActivePoll(uint32_t Now)
{
  if (GetBusy()) {
    // After a busy result polling pauses for the time set for errors.
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (!Owner()->Present().Ready || Owner()->MustWait(Now, this)) return;

  // The bearer service does not wait for the SIM.
  const bool listsMissing = cbstLists_[0].empty() || cbstLists_[1].empty() || cbstLists_[2].empty();
  // The test is repeated as long as one of the three lists is empty, unless it was refused.
  if (cbst_ == 0 || (cbst_ == 1 && listsMissing)) AddCommand("+CBST=?", bearerFirst_, false);
  if (cbst_ == 1) {
    // A value below zero means that neither wish nor reading is known, so the actual values are
    // read before a set is considered.
    if (effCBST_[0] < 0 || effCBST_[1] < 0 || effCBST_[2] < 0) AddCommand("+CBST?", bearerFirst_, false);
    else if (!cbstSetRefused_ && (effCBST_[0] != record_.CBSTspeed || effCBST_[1] != record_.CBSTname ||
                                  effCBST_[2] != record_.CBSTce))
      AddCommand("+CBST=" + std::to_string(effCBST_[0]) + "," + std::to_string(effCBST_[1]) + "," +
                     std::to_string(effCBST_[2]),
                 bearerFirst_, false);
  }

  // What follows waits until the PIN peripheral is ready.
  if (!Owner()->IsPerifReady<VZelModemPerif_CPIN>()) return;

  // Signal 99 means no figure and is asked again at its own interval. Any other figure is
  // refreshed only when RepeatCSQ is not 0. A refused query (2) is not repeated.
  if (csq_ == 0) AddCommand("+CSQ", false, false);
  else if (csq_ == 1 && ((record_.Signal == 99 && TimeoutElapsed(csqTick_, kNoSignalRepeat, Now)) ||
                         (record_.RepeatCSQ != 0 && TimeoutElapsed(csqTick_, record_.RepeatCSQ, Now))))
    AddCommand("+CSQ", false, false);

  // When the modem refused to read the operator, the whole operator dialogue is left out.
  if (record_.workCOPS && copsRead_ != 2) PollOperator(Now);

  // The packet registration is tested only once the attach query was answered; a modem that
  // refuses that query is not asked about "+CGREG".
  if (cgatt_ == 0) AddCommand("+CGATT?", false, true);
  else if (cgatt_ == 1 && Reg(true).test == 0) AddCommand("+CGREG=?", false, false);
  if (Reg(false).test == 0) AddCommand("+CREG=?", false, false);

  if (regCmd_ == kUndecided || Reg(regCmd_ == kCGREG).test == 2) return;
  const VZelModemPerifNetwork_CREGSolic eff = EffectiveSolic();
  // The reporting mode comes first and the state is read in a later poll, because setting the mode
  // resets what is known of the location.
  if (eff != vzmpNetwork_CREGSolic_Unknown && eff != record_.Solic) {
    AddCommand(std::string(RegName()) + "=" + std::to_string(int(eff)), false, false);
    return;
  }
  const bool registered =
      record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming;
  const auto mode = record_.Solic;
  // Roaming counts as searching here, so without reports it is read at the searching interval.
  const bool searching = record_.Value == vzmpNetwork_CREGValueWorking || record_.Value == vzmpNetwork_CREGValueRoaming;
  // The state is read when it is unknown, when reporting is on but no report has come since, when
  // full reporting lacks a location, and at intervals when the modem does not report by itself.
  if (record_.Value == vzmpNetwork_CREGValue_Unknown ||
      ((mode == vzmpNetwork_CREGSolicYes || mode == vzmpNetwork_CREGSolicFull) && !locReported_) ||
      (mode == vzmpNetwork_CREGSolicFull && registered && (record_.LocArea < 0 || record_.CellID < 0)) ||
      (mode == vzmpNetwork_CREGSolicNo && searching && TimeoutElapsed(regTick_, kSearchingRepeat, Now)) ||
      (mode == vzmpNetwork_CREGSolicNo && !searching && TimeoutElapsed(regTick_, kRegisteredRepeat, Now)))
    AddCommand(std::string(RegName()) + "?", false, false);
}

// Queues one command at most per call, in a fixed order: read the operator, learn its names in the
// other formats, then set the wished mode and format. Each step relies on the record as the one
// before left it.
void VZelModemPerif_Network::PollOperator(uint32_t Now)
{
  const bool registered =
      record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming;
  auto* current = record_.CurrentOperator();
  // A registered modem without a current operator is asked again only after an interval, since the
  // answer may go on naming none.
  if (record_.COPSMode == vzmpNetwork_COPSMode_Unknown || reread_ ||
      (!current && registered && TimeoutElapsed(copsTick_, kOperatorRepeat, Now))) {
    AddCommand("+COPS?", false, false);
    return;
  }
  if (current && record_.COPSFormat != vzmpNetwork_COPSFormat_Unknown) {
    // Learn the other names of the operator, one format after the other.
    const int f = record_.COPSFormat;
    // Starting with format 0 known, the polls send "+COPS=3,1", "+COPS?", "+COPS=3,2", "+COPS?",
    // after which all three names are filled in.
    static const int kNext[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    // The format was switched but the name in it has not been read, so the read must come before
    // another switch.
    if (!current->Known[size_t(f)]) {
      AddCommand("+COPS?", false, false);
      return;
    }
    for (int n : kNext[f])
      if (formats_[size_t(n)] != 2 && !current->Known[size_t(n)]) {
        AddCommand("+COPS=3," + std::to_string(n), false, false);
        return;
      }
  }
  // Then what the owner wants.
  int format = record_.COPSFormat;
  // A refused format is not wished for again; the present one then stays.
  if (record_.WantedCOPSFormat != vzmpNetwork_COPSFormat_Unknown && formats_[size_t(record_.WantedCOPSFormat)] != 2)
    format = record_.WantedCOPSFormat;
  const int wanted = record_.WantedCOPSMode;
  // The range test stands before the index, as an unknown mode would be a negative index.
  const bool modeWanted = (wanted == vzmpNetwork_COPSModeAuto || wanted == vzmpNetwork_COPSModeManual ||
                           wanted == vzmpNetwork_COPSModeUnreg) &&
                          copsModes_[size_t(wanted)] != 2;
  std::string oper;
  // Manual mode names the operator by its number, for example +COPS=1,2,"23001", which keeps the
  // current operator selected.
  if (modeWanted && wanted == vzmpNetwork_COPSModeManual && wanted != record_.COPSMode && current &&
      current->Known[vzmpNetwork_COPSFormatNumeric]) {
    oper = ",\"" + current->Name[vzmpNetwork_COPSFormatNumeric] + "\"";
    format = vzmpNetwork_COPSFormatNumeric;
  }
  std::string part;
  // The format is sent when it differs, and also whenever an operator follows, since that argument
  // can only be read with its format.
  if (format >= 0 && (!oper.empty() || format != record_.COPSFormat)) part = "," + std::to_string(format);
  const bool modeDiffers = modeWanted && wanted != record_.COPSMode;
  if (!oper.empty() || modeDiffers) AddCommand("+COPS=" + std::to_string(wanted) + part + oper, false, false);
  else if (!part.empty()) AddCommand("+COPS=3" + part, false, false);
}

void VZelModemPerif_Network::TakeCommand(uint32_t Now, std::string& Commands)
{
  // The arguments of a set command at `at`, cut with the command.
  auto cutArgs = [&](size_t at) {
    // Only the arguments are cut off; commands joined behind them stay in the line for their own
    // peripherals.
    std::string rest = Commands.substr(at), list;
    VZelModemPerif::CutParameters(rest, list);
    Commands = rest;
    return list;
  };
  auto tail = [&](size_t at, Awaited query, Awaited set, Awaited test) -> bool {
    // "=?" has to be tested before "=", which would match it as well and take a test for a set.
    if (HeadIs(Commands, at, "=?")) SetWaiting(test), Commands.erase(0, at + 2);
    else if (HeadIs(Commands, at, "?")) SetWaiting(query), Commands.erase(0, at + 1);
    else if (HeadIs(Commands, at, "=")) {
      // Kept because an OK carries no values: the result methods learn from these arguments what
      // the modem has accepted or refused.
      sentArgs_ = cutArgs(at + 1);
      const std::vector<std::string> args = AnswerItems(sentArgs_);
      // A mode outside 0 to 2 is stored as -1, so neither result of the command changes the record
      // for it.
      if (set == Awaited::RegSet)
        sentSolic_ = VZelModemPerifNetwork_CREGSolic(Number(args[0]) >= 0 && Number(args[0]) <= 2 ? Number(args[0]) : -1);
      if (set == Awaited::COPSSet) {
        sentMode_ = Number(args[0]);
        // Tells "no format given" from format 0, as both leave sentFormat_ at 0. ResultError uses
        // it to decide whether mode or format was refused.
        sentHasFormat_ = args.size() > 1 && !args[1].empty();
        const int f = sentHasFormat_ ? Number(args[1]) : 0;
        sentFormat_ = f >= 0 && f <= 2 ? VZelModemPerifNetwork_COPSFormat(f) : vzmpNetwork_COPSFormat_Unknown;
      }
      SetWaiting(set);
    } else return false;
    return true;
  };
  if (HeadIs(Commands, 0, "+CSQ")) {
    // "+CSQ" has no read or set form, so whatever is not the test is taken as the query.
    if (HeadIs(Commands, 4, "=?")) SetWaiting(Awaited::CSQTest), Commands.erase(0, 6);
    else SetWaiting(Awaited::CSQ), Commands.erase(0, 4);
  } else if (HeadIs(Commands, 0, "+CGREG")) {
    // Both registration commands share the same awaited states; this flag tells the result methods
    // which one was sent.
    waitCGREG_ = true;
    tail(6, Awaited::RegRead, Awaited::RegSet, Awaited::RegTest);
  } else if (HeadIs(Commands, 0, "+CREG")) {
    waitCGREG_ = false;
    tail(5, Awaited::RegRead, Awaited::RegSet, Awaited::RegTest);
  } else if (HeadIs(Commands, 0, "+COPS")) {
    tail(5, Awaited::COPSRead, Awaited::COPSSet, Awaited::COPSList);
  } else if (HeadIs(Commands, 0, "+CGATT")) {
    tail(6, Awaited::CGATTRead, Awaited::CGATTSet, Awaited::CGATTTest);
  } else if (HeadIs(Commands, 0, "+CBST")) {
    tail(5, Awaited::CBSTRead, Awaited::CBSTSet, Awaited::CBSTTest);
  } else if (HeadIs(Commands, 0, "+CACM")) {
    tail(5, Awaited::CACMRead, Awaited::CACMSet, Awaited::CACMTest);
  } else if (HeadIs(Commands, 0, "+CAMM")) {
    tail(5, Awaited::CAMMRead, Awaited::CAMMSet, Awaited::CAMMTest);
  } else if (HeadIs(Commands, 0, "+CPUC")) {
    tail(5, Awaited::CPUCRead, Awaited::CPUCSet, Awaited::CPUCTest);
  } else if (HeadIs(Commands, 0, "+CUSD")) {
    if (tail(5, Awaited::CUSDRead, Awaited::CUSDSet, Awaited::CUSDTest) && waiting_ == Awaited::CUSDSet) {
      // A request "1,<code>" asks for the credit when the code is the operator's.
      const std::vector<std::string> args = AnswerItems(sentArgs_);
      // Any other "+CUSD" set ends a request that is still open.
      if (Number(args[0]) == 1 && args.size() > 1) SetCreditRequest(Now, args[1]);
      else SetCreditRequest(Now, "");
    }
  } else if (HeadIs(Commands, 0, "D*")) {
    const size_t end = Commands.find("#;");
    // The first blank or semicolon must be the one right after "#", so that a "#;" of a later
    // command is not taken. "D*101#;" gives the code "*101#" and is removed whole.
    if (end != std::string::npos && Commands.find_first_of("; ", 1) == end + 1) {
      SetCreditRequest(Now, "*" + Commands.substr(2, end - 2) + "#");
      Commands.erase(0, end + 2);
    }
  }
}

void VZelModemPerif_Network::ReadRegistration(const std::string& text, bool cgreg, bool solicited)
{
  const std::vector<std::string> items = AnswerItems(text);
  int mode = -1, state = -1;
  int32_t lac = -1, ci = -1;
  // The number of items tells the form: state; mode and state; state with location; or mode, state
  // and location. Items 2, 1, 00C3, 1A2B give mode 2, state 1, location 195 and cell 6699.
  switch (items.size()) {
  case 1: state = Number(items[0]); break;
  case 2: mode = Number(items[0]), state = Number(items[1]); break;
  case 3:
    state = Number(items[0]), lac = Number(items[1], 16), ci = Number(items[2], 16);
    locReported_ = true;
    break;
  default: mode = Number(items[0]), state = Number(items[1]), lac = Number(items[2], 16), ci = Number(items[3], 16);
  }
  // Registered at home (1) or roaming (5) in the packet network makes "+CGREG" the command to poll
  // with.
  if (cgreg && (state == 1 || state == 5)) regCmd_ = kCGREG;
  // A packet line changes the reporting mode only when "+CGREG" is the chosen command, otherwise
  // it would overwrite the mode of "+CREG".
  if (!cgreg || regCmd_ == kCGREG) {
    if (mode == 0) record_.Solic = vzmpNetwork_CREGSolicNo;
    else if (mode == 1) {
      // A "+CREG" line with mode 1 does not lower full reporting unless "+CREG" is known to be the
      // chosen command.
      if (cgreg || regCmd_ == kCREG || record_.Solic != vzmpNetwork_CREGSolicFull) record_.Solic = vzmpNetwork_CREGSolicYes;
      locReported_ = true;
    } else if (mode == 2) {
      record_.Solic = vzmpNetwork_CREGSolicFull;
      locReported_ = true;
    }
  }
  // The record counts one higher than the modem: states 0 to 5 become 1 to 6. Any other state
  // leaves the last value.
  if (state >= 0 && state <= 5) record_.Value = VZelModemPerifNetwork_CREGValue(state + 1);
  // On these modems 0x1A2B becomes 0x2B1A. Bits above the lower 16 stay, and so does -1 for no
  // value.
  auto swap = [this](int32_t v) { return ericsson_ && v >= 0 ? (v & ~0xFFFF) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF) : v; };
  // A line without a location clears the former one, which may no longer hold.
  record_.LocArea = swap(lac);
  record_.CellID = swap(ci);
  Fire(VZelModemPerifRecord_Network::GroupRegistration);
}

void VZelModemPerif_Network::ReadOperator(const std::string& text)
{
  const std::vector<std::string> items = AnswerItems(text);
  const int mode = Number(items[0]);
  // Mode 3 only sets the format and is no state of the modem, so it is not taken as one.
  if (mode == 0 || mode == 1 || mode == 2 || mode == 4) {
    if (record_.COPSMode != mode) Fire(VZelModemPerifRecord_Network::GroupOperator);
    record_.COPSMode = VZelModemPerifNetwork_COPSMode(mode);
    copsModes_[size_t(mode)] = 1;
  }
  // Mode, format and name, such as 0,0,"Net". A single item means that no operator is selected.
  if (items.size() >= 3) {
    const int f = Number(items[1]);
    if (f >= 0 && f <= 2) {
      const bool had = record_.CurrentOperator() != nullptr;
      const size_t before = record_.Operators.size();
      bool created = false;
      const bool changed = record_.SetCurrentName(VZelModemPerifNetwork_COPSFormat(f), items[2], created);
      if (record_.COPSFormat != f) Fire(VZelModemPerifRecord_Network::GroupOperator);
      record_.COPSFormat = VZelModemPerifNetwork_COPSFormat(f);
      // The modem used the format by itself, so it counts as supported without a set command.
      formats_[size_t(f)] = 1;
      if (!had && (changed || created)) Fire(VZelModemPerifRecord_Network::GroupOperator);
      if (record_.Operators.size() != before) record_.ChangedList();
    }
  } else if (items.size() == 1) {
    // No operator: not registered. A refusal or a search the modem reported says more, and stays.
    const auto v = record_.Value;
    if (v == vzmpNetwork_CREGValue_Unknown || v == vzmpNetwork_CREGValueRegist || v == vzmpNetwork_CREGValueRoaming) {
      record_.Value = vzmpNetwork_CREGValueNotSearch;
      Fire(VZelModemPerifRecord_Network::GroupRegistration);
    }
  }
}

void VZelModemPerif_Network::ReadOperatorList(const std::string& text)
{
  std::string rest;
  for (const std::string& group : Groups(text, rest)) {
    const std::vector<std::string> items = AnswerItems(group);
    // An entry needs its status and three names, long, short and numeric, so that item f + 1 is
    // the name in format f.
    if (items.size() < 4) continue;
    VZelModemPerif_Network_Operator* entry = nullptr;
    // One equal name in the same format is enough to update a known operator instead of listing it
    // twice.
    for (auto& o : record_.Operators)
      for (size_t f = 0; f < 3 && !entry; ++f)
        if (o.Known[f] && !items[f + 1].empty() && o.Name[f] == items[f + 1]) entry = &o;
    if (!entry) entry = &record_.Operators.emplace_back();
    const int status = Number(items[0]);
    if (status >= 0 && status <= 3) entry->Status = status;
    for (size_t f = 0; f < 3; ++f)
      if (!items[f + 1].empty()) entry->SetName(VZelModemPerifNetwork_COPSFormat(f), items[f + 1]);
  }
  // After the operators: an empty item, then the supported modes and formats.
  const std::vector<std::string> tail = AnswerItems(rest);
  std::vector<std::string> lists;
  // Empty items are dropped, so the first list left is that of the modes and the second that of
  // the formats.
  for (const std::string& item : tail)
    if (!item.empty()) lists.push_back(item);
  bool bad = false;
  std::string list;
  if (!lists.empty()) {
    ParseRangeList(lists[0], bad, list);
    // With the list (0,1), modes 0 and 1 are marked as working and 2 to 4 as refused, so
    // PollOperator no longer asks for those. When no list came, the marks stay.
    for (int m = 0; m <= 4; ++m) copsModes_[size_t(m)] = RangeListContains(list, m) ? 1 : 2;
  }
  if (lists.size() > 1) {
    ParseRangeList(lists[1], bad, list);
    for (int f = 0; f <= 2; ++f) formats_[size_t(f)] = RangeListContains(list, f) ? 1 : 2;
  }
  record_.ChangedList();
}

void VZelModemPerif_Network::FinalResult(uint32_t Now, int32_t Code, bool& Handled)
{
  TakeFinalResult(Now, Code, waiting_ != Awaited::Nothing, [this] { ResultOk(); }, [&] { ResultError(Handled); });
}

bool VZelModemPerif_Network::AwaitsNoLine() const
{
  // A request for the credit (+CUSD=1,...) may be answered on a line before its final result.
  switch (waiting_) {
  case Awaited::RegSet:
  case Awaited::COPSSet:
  case Awaited::CGATTSet:
  case Awaited::CBSTSet:
  case Awaited::CACMSet:
  case Awaited::CAMMSet:
  case Awaited::CPUCSet: return true;
  default: return false;
  }
}

void VZelModemPerif_Network::AnswerLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled)
{
  using Read = LineUse (VZelModemPerif_Network::*)(uint32_t, const std::string&, const std::string&);
  // The first prefix that fits decides. Each reader says whether the line was its own, and it need
  // not check the prefix again.
  static constexpr attext::AnswerRow<Read> kAnswers[] = {
      {"+COPS: ", &VZelModemPerif_Network::OperatorLine},   {"+CREG: ", &VZelModemPerif_Network::RegistrationLine},
      {"+CGREG: ", &VZelModemPerif_Network::RegistrationLine}, {"+CSQ: ", &VZelModemPerif_Network::SignalLine},
      {"+CGATT: ", &VZelModemPerif_Network::AttachLine},    {"+CBST: ", &VZelModemPerif_Network::BearerLine},
      {"+CUSD: ", &VZelModemPerif_Network::UssdLine},       {"+CACM: ", &VZelModemPerif_Network::MeterLine},
      {"+CAMM: ", &VZelModemPerif_Network::MeterLine},      {"+CPUC: ", &VZelModemPerif_Network::PriceLine},
  };
  std::string rest;
  for (const auto& a : kAnswers) {
    if (!AnswerOf(Line, a.prefix, rest)) continue;
    switch ((this->*a.read)(Now, Line, rest)) {
    // A foreign line answers something this peripheral did not ask, so it is not marked as
    // handled.
    case LineUse::Foreign: Final = true; break;
    case LineUse::Taken:
      // Only the final result is left, and a second line of the same kind will be foreign. A
      // passed line, by contrast, stays open to others.
      Handled = true;
      SetWaiting(Awaited::FinalResult);
      break;
    case LineUse::Passed: break;
    }
    return;
  }
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::OperatorLine(uint32_t Now, const std::string&, const std::string& rest)
{
  // Even a line that was not awaited shows that the modem knows the command.
  copsRead_ = 1;
  if (waiting_ == Awaited::COPSRead) {
    reread_ = false;
    copsTick_ = Now;
    ReadOperator(rest);
  } else if (waiting_ == Awaited::COPSList) {
    ReadOperatorList(rest);
  } else {
    return LineUse::Foreign;
  }
  return LineUse::Taken;
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::RegistrationLine(uint32_t Now, const std::string& Line,
                                                                         const std::string& rest)
{
  const bool cgreg = HeadIs(Line, 0, "+CGREG");
  if (waiting_ == Awaited::Nothing) {
    // An unsolicited report; a bare number is some other command's answer.
    if (AnswerItems(rest).size() == 1 && Number(AnswerItems(rest)[0]) < 0) return LineUse::Foreign;
    ReadRegistration(rest, cgreg, true);
    return LineUse::Passed;
  }
  if (waiting_ == Awaited::RegRead) {
    // Restarts the interval after which a modem without reports is read again.
    regTick_ = Now;
    ReadRegistration(rest, cgreg, false);
  } else if (waiting_ == Awaited::RegTest) {
    bool bad = false;
    std::string list;
    ParseRangeList(rest, bad, list);
    RegSupport& s = Reg(cgreg);
    // "(0,1)" marks mode 2 as refused, so a wish for Auto becomes mode 1.
    for (int m = 0; m < 3; ++m) s.modes[size_t(m)] = RangeListContains(list, m) ? 1 : 2;
    s.test = 1;
  } else {
    return LineUse::Foreign;
  }
  return LineUse::Taken;
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::SignalLine(uint32_t Now, const std::string&, const std::string& rest)
{
  csq_ = 1;
  if (waiting_ != Awaited::CSQ) return LineUse::Foreign;
  const std::vector<std::string> items = AnswerItems(rest);
  const int32_t signal = Number(items[0]);
  // Figures from 0 to 31 are kept and higher ones become 99, no signal known. An unreadable figure
  // leaves the last one.
  if (signal >= 0) record_.Signal = signal <= 31 ? signal : 99;
  if (items.size() > 1) record_.ErrorRate = Number(items[1]) >= 0 ? Number(items[1]) : 99;
  // Both repeat intervals of the signal query count from this answer.
  csqTick_ = Now;
  Fire(VZelModemPerifRecord_Network::GroupSignal);
  return LineUse::Taken;
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::AttachLine(uint32_t, const std::string&, const std::string& rest)
{
  if (waiting_ == Awaited::CGATTRead) {
    const int32_t v = Number(AnswerItems(rest)[0]);
    cgatt_ = v < 0 ? 2 : 1;
    // An attached modem (1) is followed through "+CGREG", a detached one (0) through "+CREG".
    if (v >= 0) regCmd_ = v == 0 ? kCREG : kCGREG;
  } else if (waiting_ != Awaited::CGATTTest) {
    return LineUse::Foreign;
  }
  return LineUse::Taken;
}

// Takes the values from a read, or from the arguments of a set that the modem accepted. Missing or
// unreadable items leave the value as it is, and listeners are told only of a real change.
void VZelModemPerif_Network::SetActualBearer(const std::vector<std::string>& items)
{
  int* actual[3] = {&record_.CBSTspeed, &record_.CBSTname, &record_.CBSTce};
  bool changed = false;
  for (size_t i = 0; i < 3 && i < items.size(); ++i)
    if (Number(items[i]) >= 0 && *actual[i] != Number(items[i])) *actual[i] = Number(items[i]), changed = true;
  if (changed) Fire(VZelModemPerifRecord_Network::GroupBearer);
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::BearerLine(uint32_t, const std::string&, const std::string& rest)
{
  if (waiting_ == Awaited::CBSTRead) {
    SetActualBearer(AnswerItems(rest));
  } else if (waiting_ == Awaited::CBSTTest) {
    cbst_ = 1;
    const std::vector<std::string> items = AnswerItems(rest);
    for (size_t i = 0; i < 3; ++i) {
      bool bad = false;
      // Cleared first, so an answer with fewer items does not leave a list from an earlier one.
      cbstLists_[i].clear();
      if (i < items.size()) ParseRangeList(items[i], bad, cbstLists_[i]);
    }
  } else {
    return LineUse::Foreign;
  }
  // Both a new reading and new lists can alter the values to set, so they are worked out before
  // the next poll.
  RecomputeBearer();
  return LineUse::Taken;
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::UssdLine(uint32_t Now, const std::string&, const std::string& rest)
{
  if (waiting_ == Awaited::CUSDRead || waiting_ == Awaited::CUSDTest) {
    SetWaiting(Awaited::FinalResult);
  } else if (waiting_ != Awaited::CUSDSet && !creditRequest_.empty()) {
    // The network's answer to a credit request.
    const std::vector<std::string> items = AnswerItems(rest);
    auto* current = record_.CurrentOperator();
    // The operator must be known by its number, as the codes are keyed by it.
    const std::string code =
        current && current->Known[vzmpNetwork_COPSFormatNumeric] ? CreditCode(current->Name[vzmpNetwork_COPSFormatNumeric]) : "";
    const int32_t kind = Number(items[0]);
    // Only an answer of kind 0 or 2 with a text counts, and only when the code sent was the
    // operator's credit code; other messages do not change the credit.
    if (!code.empty() && code == creditRequest_ && (kind == 0 || kind == 2) && items.size() > 1) SetCredit(items[1]);
    // The first answer ends the request whether or not it held a credit, which lets IsReady be
    // true again.
    SetCreditRequest(Now, "");
  }
  return LineUse::Passed;
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::MeterLine(uint32_t Now, const std::string& Line, const std::string& rest)
{
  const bool max = HeadIs(Line, 0, "+CAMM");
  if (waiting_ == (max ? Awaited::CAMMRead : Awaited::CACMRead)) {
    // The meters come in hexadecimal: 0001F4 is 500 units.
    const int32_t v = Number(AnswerItems(rest)[0], 16);
    if (v >= 0) {
      (max ? record_.ACMmax : record_.ACM) = v;
      (max ? record_.ACMmaxTick : record_.ACMTick) = Now;
      MetersChanged(Now);
    }
  } else if (waiting_ != (max ? Awaited::CAMMTest : Awaited::CACMTest)) {
    return LineUse::Foreign;
  }
  return LineUse::Taken;
}

VZelModemPerif_Network::LineUse VZelModemPerif_Network::PriceLine(uint32_t Now, const std::string&, const std::string& rest)
{
  if (waiting_ == Awaited::CPUCRead) {
    const std::vector<std::string> items = AnswerItems(rest);
    std::string currency = items[0];
    while (!currency.empty() && currency.back() == ' ') currency.pop_back();
    double price = 0;
    if (items.size() > 1) {
      const std::string& p = items[1];
      // The number needs a decimal point whatever the locale. Unreadable, negative and
      // not-a-number values all become 0, the last because the comparison is negated.
      if (std::from_chars(p.data(), p.data() + p.size(), price).ec != std::errc() || !(price >= 0)) price = 0;
    }
    const bool changed = currency != record_.Currency || price != record_.Price;
    record_.Currency = currency;
    record_.Price = price;
    // A new price or currency alters the credit even when the meters stand still.
    if (changed) MetersChanged(Now);
  } else if (waiting_ != Awaited::CPUCTest) {
    return LineUse::Foreign;
  }
  return LineUse::Taken;
}

void VZelModemPerif_Network::RegistrationSet()
{
  if (sentSolic_ == vzmpNetwork_CREGSolic_Unknown) return;
  // Modes 0 and 1 bring no location, so the old one would stay in the record unrefreshed.
  if (sentSolic_ == vzmpNetwork_CREGSolicNo || sentSolic_ == vzmpNetwork_CREGSolicYes)
    record_.LocArea = record_.CellID = -1;
  // When reporting is newly switched on, clearing this makes ActivePoll read the state once,
  // because the modem reports only later changes.
  if (sentSolic_ == vzmpNetwork_CREGSolicYes && record_.Solic != vzmpNetwork_CREGSolicYes &&
      record_.Solic != vzmpNetwork_CREGSolicFull)
    locReported_ = false;
  if (sentSolic_ == vzmpNetwork_CREGSolicFull && record_.Solic != vzmpNetwork_CREGSolicFull) locReported_ = false;
  record_.Solic = sentSolic_;
  Fire(VZelModemPerifRecord_Network::GroupRegistration);
}

void VZelModemPerif_Network::OperatorSet()
{
  if (sentMode_ >= 0 && sentMode_ <= 4) copsModes_[size_t(sentMode_)] = 1;
  if (sentHasFormat_ && sentFormat_ != vzmpNetwork_COPSFormat_Unknown) {
    formats_[size_t(sentFormat_)] = 1;
    record_.COPSFormat = sentFormat_;
  }
  // Mode 3 changes just the way names are given; the operator stays and needs no new reading.
  if (sentMode_ != vzmpNetwork_COPSModeSetFormat && sentMode_ >= 0 && sentMode_ <= 4) {
    // Another operator or mode: read what the modem chose.
    reread_ = true;
    // The former operator may no longer be the current one, so it loses its mark until the next
    // "+COPS?" answer.
    if (auto* current = record_.CurrentOperator()) current->Status = 0;
    record_.COPSMode = vzmpNetwork_COPSMode_Unknown;
    Fire(VZelModemPerifRecord_Network::GroupOperator);
  }
}

void VZelModemPerif_Network::ResultOk()
{
  switch (waiting_) {
  case Awaited::RegSet: RegistrationSet(); break;
  case Awaited::RegTest: {
    RegSupport& s = Reg(waitCGREG_);
    // An OK without a list: "+CGREG" is then treated as not supported, while "+CREG" is assumed to
    // take all three modes until one is refused.
    if (waitCGREG_) s.test = 2;
    else s.test = 1, s.modes = {1, 1, 1};
    break;
  }
  case Awaited::COPSSet: OperatorSet(); break;
  case Awaited::CGATTRead:
  case Awaited::CGATTTest: cgatt_ = 1; break;
  case Awaited::CGATTSet: {
    cgatt_ = 1;
    // The argument that was sent decides: "+CGATT=0" leads to "+CREG", a positive value to
    // "+CGREG".
    const int32_t v = Number(AnswerItems(sentArgs_)[0]);
    if (v == 0) regCmd_ = kCREG;
    else if (v > 0) regCmd_ = kCGREG;
    break;
  }
  case Awaited::CBSTSet:
    SetActualBearer(AnswerItems(sentArgs_));
    RecomputeBearer();
    break;
  default: break;
  }
}

void VZelModemPerif_Network::CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict)
{
  const bool registered =
      record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming;
  switch (waiting_) {
  // A call needs no signal figure once the registration is read.
  case Awaited::CSQ: csq_ = 2, Verdict = VZelUnansweredVerdict::GoOnWithout; break;
  case Awaited::CGATTRead:
  case Awaited::CGATTTest: cgatt_ = 2, regCmd_ = kCREG, Verdict = VZelUnansweredVerdict::GoOnWithout; break;
  // The packet registration has the circuit one to fall back on.
  case Awaited::RegRead:
  case Awaited::RegTest:
    if (waitCGREG_) {
      Reg(true).test = 2;
      Reg(true).modes = {2, 2, 2};
      regCmd_ = kCREG;
      Verdict = VZelUnansweredVerdict::GoOnWithout;
    } else {
      // A state read earlier will do for a call, but without a registration the answer cannot be
      // done without.
      Verdict = registered && waiting_ == Awaited::RegRead ? VZelUnansweredVerdict::GoOnWithout
                                                           : VZelUnansweredVerdict::Needed;
    }
    break;
  case Awaited::COPSRead: Verdict = VZelUnansweredVerdict::Needed; break;
  case Awaited::Nothing:
  case Awaited::FinalResult: break;
  // The bearer, the name formats, the reporting mode and the rest: a call goes without them, as
  // when the modem refuses them.
  default: Verdict = VZelUnansweredVerdict::AsRefused; break;
  }
}

void VZelModemPerif_Network::ResultError(bool& Handled)
{
  switch (waiting_) {
  case Awaited::CSQ: csq_ = 2, Handled = true; break;
  case Awaited::RegRead: Reg(waitCGREG_).test = 2; break;
  case Awaited::RegSet:
    // EffectiveSolic then steps down, and the next poll tries the lower mode.
    if (sentSolic_ >= 0) Reg(waitCGREG_).modes[size_t(sentSolic_)] = 2;
    Handled = true;
    break;
  case Awaited::RegTest:
    // Before the PIN peripheral is ready an error does not show that the command is unknown, so
    // the test stays open and is asked again.
    if (Owner()->IsPerifReady<VZelModemPerif_CPIN>()) {
      RegSupport& s = Reg(waitCGREG_);
      s.test = 2;
      s.modes = {2, 2, 2};
      if (waitCGREG_) regCmd_ = kCREG;
      Handled = true;
    }
    break;
  case Awaited::COPSRead: copsRead_ = 2, Handled = true; break;
  case Awaited::COPSSet:
    // The refusal is laid to the format when one was sent with mode 0, 1 or 3, and to the mode
    // only when no format was sent. After "+COPS=3,1" fails, format 1 is left out when the names
    // are learned.
    if (sentHasFormat_ && sentFormat_ != vzmpNetwork_COPSFormat_Unknown &&
        (sentMode_ == vzmpNetwork_COPSModeAuto || sentMode_ == vzmpNetwork_COPSModeManual ||
         sentMode_ == vzmpNetwork_COPSModeSetFormat))
      formats_[size_t(sentFormat_)] = 2;
    else if (!sentHasFormat_ && sentMode_ >= 0 && sentMode_ <= 4)
      copsModes_[size_t(sentMode_)] = 2;
    Handled = true;
    break;
  case Awaited::CGATTSet:
    // A value of 2 or more was a bad argument, so its refusal does not show that the modem lacks
    // packet service.
    if (Number(AnswerItems(sentArgs_)[0]) >= 2) {
      Handled = true;
      break;
    }
    [[fallthrough]];
  case Awaited::CGATTRead:
  case Awaited::CGATTTest: cgatt_ = 2, regCmd_ = kCREG, Handled = true; break;
  case Awaited::CBSTSet: cbstSetRefused_ = true, Handled = true; break; // not tried again before a restart
  case Awaited::CBSTTest: cbst_ = 2, Handled = true; break;
  case Awaited::CACMSet:
  case Awaited::CAMMSet:
  case Awaited::CPUCSet: Handled = true; break;
  default: break;
  }
}

std::string VZelModemPerif_Network::GetHint() { return Owner()->GetLanguageText("HintNetwork", u"Network"); }

// The looser test: a known reporting mode and a registration are enough, while IsReady also waits
// for signal, operator, location and the wished settings.
bool VZelModemPerif_Network::IsReadyForUse()
{
  if (FixedLine && FixedLine()) return true;
  return record_.Solic != vzmpNetwork_CREGSolic_Unknown &&
         (record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming);
}

bool VZelModemPerif_Network::IsReady()
{
  // Without a usable "+CREG" the registration cannot be followed, so it is not waited for.
  if ((FixedLine && FixedLine()) || Reg(false).test == 2) return true;
  const bool registered =
      record_.Value == vzmpNetwork_CREGValueRegist || record_.Value == vzmpNetwork_CREGValueRoaming;
  // A modem that gives no signal figure (csq_ 2) is not waited for.
  if (record_.Solic == vzmpNetwork_CREGSolic_Unknown || !registered || (record_.Signal == 99 && csq_ != 2)) return false;
  // A signal figure older than its repeat interval counts as missing. No time is passed in, so the
  // clock is read here.
  if (csq_ != 2 && record_.RepeatCSQ != 0 && TimeoutElapsed(csqTick_, record_.RepeatCSQ, platform::TickCount())) return false;
  if (record_.workCOPS) {
    auto* current = record_.CurrentOperator();
    if (record_.COPSMode == vzmpNetwork_COPSMode_Unknown || !current) return false;
    for (size_t f = 0; f < 3; ++f)
      if (formats_[f] == 0 || (formats_[f] == 1 && !current->Known[f])) return false;
    const auto wf = record_.WantedCOPSFormat;
    if (wf != vzmpNetwork_COPSFormat_Unknown && formats_[size_t(wf)] != 2 && wf != record_.COPSFormat) return false;
    const auto wm = record_.WantedCOPSMode;
    // Manual mode is not waited for here, only automatic and unregistered.
    if ((wm == vzmpNetwork_COPSModeAuto || wm == vzmpNetwork_COPSModeUnreg) && copsModes_[size_t(wm)] != 2 &&
        wm != record_.COPSMode)
      return false;
  }
  if (cgatt_ == 0 || (cgatt_ == 1 && Reg(true).test == 0)) return false;
  if (Reg(false).test == 0 || regCmd_ == kUndecided) return false;
  // The reporting mode still has to be set, which also resets what is known of the location.
  if (EffectiveSolic() != record_.Solic) return false;
  const auto mode = record_.Solic;
  if ((mode == vzmpNetwork_CREGSolicYes || mode == vzmpNetwork_CREGSolicFull) && !locReported_) return false;
  if (mode == vzmpNetwork_CREGSolicFull && (record_.LocArea < 0 || record_.CellID < 0)) return false;
  // Roaming is registered too: only a searching modem without reports is not ready.
  if (mode == vzmpNetwork_CREGSolicNo && record_.Value == vzmpNetwork_CREGValueWorking) return false;
  // Not ready while a credit request is open; UssdLine ends it with the answer, or Tick when its
  // time runs out.
  return creditRequest_.empty();
}
