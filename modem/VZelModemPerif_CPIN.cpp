/*
 * Keeps track of what the SIM asks for and enters the stored codes. ActivePoll picks a command
 * from the record's state, TakeCommand recognises it as it leaves and notes in waiting_ which
 * answer is due, and LineReceived turns the answer into a new state or a remembered refusal. An
 * accepted code sets the state back to unknown, so the next poll reads it afresh. Refusals are
 * kept under the SIM's number and decide both whether QueueCode may send a code and whether Stuck
 * gives the SIM up.
 */
#include "modem/VZelModemPerif_CPIN.h"

#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModemPerifResults.h"
#include "modem/VZelModemPerif_Identity.h"

#include <cctype>

namespace {

using attext::HeadIs;

const char* const kComment1 = "; Line format 1: ICCID=pin,pin2,puk,puk2";
const char* const kComment2 = "; Line format 2: IMEI=ph-pin";

// Blanks before the semicolon are allowed; an empty or all-blank line is no comment.
bool IsComment(const std::string& line)
{
  const size_t a = line.find_first_not_of(' ');
  return a != std::string::npos && line[a] == ';';
}

// A code as typed: a double-quoted text, or the text up to one of `ends`.
std::string CutCode(const std::string& s, size_t& at, const char* ends)
{
  // Inside quotes the separators belong to the code: from "12,34",5 the code is 12,34 and `at`
  // ends on the comma after the closing quote. Without a closing quote the rest of the text is the
  // code.
  if (at < s.size() && s[at] == '"') {
    const size_t close = s.find('"', at + 1);
    const size_t end = close == std::string::npos ? s.size() : close;
    std::string code = s.substr(at + 1, end - at - 1);
    at = close == std::string::npos ? s.size() : close + 1;
    return code;
  }
  // With no separator left find_first_of gives npos, which the minimum turns into the end of the
  // text. `at` may equal the size but not exceed it, or substr throws.
  const size_t end = std::min(s.find_first_of(ends, at), s.size());
  std::string code = s.substr(at, end - at);
  at = end;
  return code;
}

} // namespace

// --- record ---

void VZelModemPerifRecord_CPIN::SetDatabase(std::vector<std::string> lines)
{
  // The second test looks at the lines as the first insertion left them: a lone entry KEY=1234
  // moves to index 1, is no comment, and so ends at index 2 below both comments. Storing the
  // result again changes nothing.
  if (lines.empty() || !IsComment(lines[0])) lines.insert(lines.begin(), kComment1);
  if (lines.size() < 2 || !IsComment(lines[1])) lines.insert(lines.begin() + 1, kComment2);
  database_ = std::move(lines);
}

// Copies the codes and the lines only. The lock state and the listener stay those of this record,
// as they belong to its own modem.
void VZelModemPerifRecord_CPIN::Assign(const VZelModemPerifRecord_CPIN& other)
{
  PIN = other.PIN;
  PIN2 = other.PIN2;
  PUK = other.PUK;
  PUK2 = other.PUK2;
  PHPIN = other.PHPIN;
  SetDatabase(other.database_);
}

void VZelModemPerifRecord_CPIN::SetState(VZelModemPerifCPINState value)
{
  // An unchanged state is not announced. The new one is stored before OnChange runs, since the
  // listener reads it back through State().
  if (value == state_) return;
  state_ = value;
  if (OnChange) OnChange();
}

// --- peripheral ---

VZelModemPerif_CPIN::VZelModemPerif_CPIN(VZelDECTModem* owner, VZelModemPerifRecord_CPIN& record,
                                         TNotifyPINEvent& changed, const VZelModemPerifRecord_Identity& identity)
    : VZelDECTModemPerif(owner), record_(record), changed_(changed), identity_(identity)
{
  // Takes the place of any listener the record had. After Detach the record may still change, but
  // nothing is announced.
  record_.OnChange = [this] {
    if (!detached_) changed_(Owner(), record_.State());
  };
}

void VZelModemPerif_CPIN::SetWaiting(Awaited state)
{
  waiting_ = state;
  // The claim is given up as soon as no answer line is due any more, even if the final result is
  // still to come.
  if (state == Awaited::Nothing || state == Awaited::FinalResult) Owner()->ClearCommandClaim();
}

void VZelModemPerif_CPIN::ModemKindKnown(uint32_t Now, bool IsGsm)
{
  // Without a GSM modem there is no SIM to unlock: the ready state makes ActivePoll send nothing
  // and IsReady answer true.
  if (!IsGsm) record_.SetState(vzmpCPINReady);
}

void VZelModemPerif_CPIN::Restart(uint32_t Now)
{
  VZelDECTModemPerif::Restart(Now);
  // The repeat times count from the restart. The state goes back to unknown without an
  // announcement, so the first poll asks "+CPIN?".
  stateTick_ = Now;
  // Refusals stay: the same SIM must not get the same wrong code after a restart.
  if (!detached_) record_.ResetState();
}

void VZelModemPerif_CPIN::Stop(uint32_t Now)
{
  // Gives up the answer still due; the lock state and the refusals stay.
  waiting_ = Awaited::Nothing;
  SetBusy(false);
}

const std::string& VZelModemPerif_CPIN::SimKey() const
{
  // A reference is returned, so the empty key needs an object that outlives the call. The empty
  // key stands for a SIM whose number is not read yet.
  static const std::string none;
  return identity_.ICCID().Valid ? identity_.ICCID().Text : none;
}

std::string VZelModemPerif_CPIN::CodeFor(Kind kind) const
{
  // Indexed by Kind, so the order must follow the enum. A code in the record itself goes before
  // the database.
  const std::string* own[KindCount] = {&record_.PIN, &record_.PIN2, &record_.PUK, &record_.PUK2, &record_.PHPIN};
  if (!own[kind]->empty()) return *own[kind];
  // The PH-PIN belongs to the modem, not to the card, hence the lookup by IMEI.
  const std::string key = kind == kPHPIN ? identity_.IMEI().Text : identity_.ICCID().Text;
  // An empty key would match a line that begins with '='.
  if (key.empty()) return {};
  for (const std::string& line : record_.Database()) {
    if (IsComment(line)) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.compare(0, eq, key) != 0 || eq != key.size()) continue;
    std::string value = line.substr(eq + 1);
    // The kind's number is the place in the SIM line. For kPUK, 2, the value "1234,,12345678,"
    // loses two fields and gives 12345678. A line with too few fields gives an empty code, and
    // later lines with the same key are not looked at.
    const int field = kind == kPHPIN ? 0 : int(kind);
    for (int i = 0; i < field; ++i) {
      const size_t comma = value.find(',');
      if (comma == std::string::npos) return {};
      value.erase(0, comma + 1);
    }
    return value.substr(0, value.find(','));
  }
  return {};
}

bool VZelModemPerif_CPIN::Refused(Kind kind, const std::string& code) const
{
  const auto it = refused_.find(SimKey());
  // Kind and text must both match, so a changed code may go out. The callers rule out an empty
  // code first, as an empty slot would equal it.
  if (it != refused_.end() && it->second[kind] == code) return true;
  // Until the SIM's number is read, any SIM that refused something may be this one.
  if (SimKey().empty())
    for (const auto& [key, codes] : refused_)
      for (const std::string& c : codes)
        if (!c.empty()) return true;
  return false;
}

// One slot per SIM and kind: a newer refusal replaces the older one.
void VZelModemPerif_CPIN::Refuse(Kind kind, const std::string& code) { refused_[SimKey()][kind] = code; }

void VZelModemPerif_CPIN::AdoptUnkeyedRefusals()
{
  // A code refused before the SIM's number was read was refused by the SIM now known.
  const auto unkeyed = refused_.find(std::string());
  if (SimKey().empty() || unkeyed == refused_.end()) return;
  // Copied before the erase, which ends the iterator's life.
  const std::array<std::string, KindCount> codes = unkeyed->second;
  refused_.erase(unkeyed);
  // Only the filled slots are carried over, so refusals of other kinds already known for this SIM
  // stay.
  std::array<std::string, KindCount>& mine = refused_[SimKey()];
  for (size_t k = 0; k < codes.size(); ++k)
    if (!codes[k].empty()) mine[k] = codes[k];
}

void VZelModemPerif_CPIN::Forget(Kind kind, const std::string& code)
{
  const auto it = refused_.find(SimKey());
  // Called for an accepted code; a refusal of a different text stays.
  if (it != refused_.end() && it->second[kind] == code) it->second[kind].clear();
}

bool VZelModemPerif_CPIN::QueueCode(Kind kind, const std::string& command, const std::string& second, bool alone)
{
  // Has to come before Refused, which looks under the SIM's number once that is known.
  AdoptUnkeyedRefusals();
  const std::string code = CodeFor(kind);
  if (code.empty() || Refused(kind, code)) return false;
  // A PUK takes the new PIN with it: +CPIN="12345678","1234".
  std::string text = command + "\"" + code + "\"";
  if (!second.empty()) text += ",\"" + second + "\"";
  AddCommand(text, alone, alone);
  return true;
}

bool VZelModemPerif_CPIN::Stuck() const
{
  // An answer still due may change the state, so nothing is given up yet.
  if (waiting_ != Awaited::Nothing) return false;
  const auto missing = [this](Kind kind) {
    const std::string code = CodeFor(kind);
    return code.empty() || Refused(kind, code);
  };
  // A missing card is told as soon as the modem says so: nobody puts one in during a call's wait.
  switch (record_.State()) {
  case vzmpCPINNoCard:
  case vzmpCPINBLOCKED: return true;
  case vzmpCPINWantPIN: return missing(kPIN);
  case vzmpCPINWantPIN2: return missing(kPIN2);
  // The new PIN comes from the record's own field alone, as in ActivePoll; one in the database
  // does not count.
  case vzmpCPINWantPUK: return record_.PIN.empty() || missing(kPUK);
  case vzmpCPINWantPUK2: return record_.PIN2.empty() || missing(kPUK2);
  case vzmpCPINWantPHPIN: return missing(kPHPIN);
  default: return false;
  }
}

void VZelModemPerif_CPIN::ActivePoll(uint32_t Now)
{
  // Set by a busy result: nothing is sent until the pause is over, then the same step is tried
  // again.
  if (GetBusy()) {
    if (!Elapsed(Owner()->Timeouts().AfterError, Now)) return;
    SetBusy(false);
  }
  if (!Owner()->Present().Ready || Owner()->MustWait(Now, this)) return;
  bool sent = false;
  switch (record_.State()) {
  case vzmpCPIN_Unknown: AddCommand("+CPIN?", false, false); return;
  case vzmpCPINNoCard:
  case vzmpCPINBLOCKED:
    // A card may have been put in, so the state is read again every 5000 ticks.
    if (TimeoutElapsed(stateTick_, kNoCardRepeat, Now)) AddCommand("+CPIN?", true, true);
    return;
  case vzmpCPINWantPIN: sent = QueueCode(kPIN, "+CPIN=", {}, true); break;
  case vzmpCPINWantPIN2: sent = QueueCode(kPIN2, "+CPIN2=", {}, true); break;
  // The card wants the new PIN with its PUK.
  case vzmpCPINWantPUK: sent = !record_.PIN.empty() && QueueCode(kPUK, "+CPIN=", record_.PIN, true); break;
  case vzmpCPINWantPUK2: sent = !record_.PIN2.empty() && QueueCode(kPUK2, "+CPIN2=", record_.PIN2, true); break;
  case vzmpCPINWantPHPIN: sent = QueueCode(kPHPIN, "+CPIN=", {}, false); break;
  case vzmpCPINReady: return;
  }
  // With no usable code the state is still read every 10000 ticks, so a change made elsewhere is
  // noticed.
  if (!sent && TimeoutElapsed(stateTick_, kWaitingRepeat, Now)) AddCommand("+CPIN?", false, false);
}

void VZelModemPerif_CPIN::TakeCommand(uint32_t Now, std::string& Commands)
{
  // Takes one command off the front; whatever is joined behind it stays in Commands.
  if (!HeadIs(Commands, 0, "+CPIN")) return;
  size_t at = 5;
  const bool two = at < Commands.size() && Commands[at] == '2';
  if (two) ++at;
  if (HeadIs(Commands, at, "?")) {
    SetWaiting(two ? Awaited::State2Read : Awaited::StateRead);
    Commands.erase(0, at + 1);
  } else if (HeadIs(Commands, at, "=?")) {
    // The test form has to be tried before the plain "=", which would take its "?" for a code.
    SetWaiting(two ? Awaited::Test2 : Awaited::Test);
    Commands.erase(0, at + 2);
  } else if (HeadIs(Commands, at, "=")) {
    ++at;
    code1_ = CutCode(Commands, at, ",; ");
    // LineReceived tells a PUK entry from a PIN entry by code2_ alone, so one left from an earlier
    // command must go.
    code2_.clear();
    if (at < Commands.size() && (Commands[at] == ',' || Commands[at] == ' ')) {
      ++at;
      code2_ = CutCode(Commands, at, "; ");
    }
    SetWaiting(two ? Awaited::Code2Result : Awaited::CodeResult);
    Commands.erase(0, at);
  }
}

// Only the state read gets a verdict here; for the other forms the one passed in stands.
void VZelModemPerif_CPIN::CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict)
{
  // The SIM's state was not read: it is not taken for any state, and no call goes without it.
  if (waiting_ == Awaited::StateRead) Verdict = VZelUnansweredVerdict::Needed;
}

void VZelModemPerif_CPIN::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  // Here -2 marks an error that ended a joined line and -1 an information line. A null Line means
  // the final result itself has come.
  const int32_t code = Owner()->LastResult();
  if (Line) {
    if (code == -2) {
      // An error that ended a joined line early.
      std::string up = *Line;
      for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (waiting_ == Awaited::StateRead && up.find("INSERTED") != std::string::npos) {
        stateTick_ = Now;
        record_.SetState(vzmpCPINNoCard);
        Handled = true;
      }
      // Whatever was asked is asked again.
      if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
      return;
    }
    // Nine is the prefix of 7 characters plus CR LF, so the substr below cannot get a negative
    // length.
    if (code != -1 || Line->rfind("+CPIN: ", 0) != 0 || Line->size() < 9 ||
        Line->compare(Line->size() - 2, 2, "\r\n") != 0)
      return;
    if (waiting_ == Awaited::StateRead) {
      Handled = true;
      SetStartTick(Now);
      stateTick_ = Now;
      static const struct {
        const char* text;
        VZelModemPerifCPINState state;
      } kStates[] = {{"READY", vzmpCPINReady},        {"SIM PIN", vzmpCPINWantPIN},
                     {"SIM PIN2", vzmpCPINWantPIN2},  {"SIM PUK", vzmpCPINWantPUK},
                     {"SIM PUK2", vzmpCPINWantPUK2},  {"PH-SIM PIN", vzmpCPINWantPHPIN},
                     {"BLOCKED", vzmpCPINBLOCKED}};
      // "+CPIN: SIM PIN" with CR LF has 16 characters, which leaves 7 for the value. It is
      // compared whole, so "SIM PIN2" is not taken for "SIM PIN"; an unlisted text leaves the
      // state as it was.
      const std::string value = Line->substr(7, Line->size() - 9);
      for (const auto& s : kStates)
        if (value == s.text) record_.SetState(s.state);
      SetWaiting(Awaited::FinalResult);
    } else if (waiting_ == Awaited::Test) {
      Handled = true;
      SetWaiting(Awaited::FinalResult);
    } else {
      Final = true;
    }
    return;
  }

  // The state in which the code was sent tells which kind it was, so it is read before any change.
  const VZelModemPerifCPINState state = record_.State();
  if (code == 0 && (waiting_ == Awaited::CodeResult || waiting_ == Awaited::Code2Result)) {
    // The PH-PIN goes out by the same "+CPIN=" as the SIM's PIN; only the state tells them apart.
    if (waiting_ == Awaited::CodeResult && state == vzmpCPINWantPHPIN) Forget(kPHPIN, code1_);
    else if (!code2_.empty()) {
      Forget(waiting_ == Awaited::CodeResult ? kPUK : kPUK2, code1_);
      Forget(waiting_ == Awaited::CodeResult ? kPIN : kPIN2, code2_);
    } else Forget(waiting_ == Awaited::CodeResult ? kPIN : kPIN2, code1_);
    // The card may want another code next, so the state is read again rather than assumed.
    record_.SetState(vzmpCPIN_Unknown);
  } else if (IsErrorResult(code) && waiting_ == Awaited::StateRead) {
    stateTick_ = Now;
    record_.SetState(vzmpCPINNoCard);
    Handled = true;
  } else if (IsErrorResult(code) && (waiting_ == Awaited::CodeResult || waiting_ == Awaited::Code2Result)) {
    // A second code means a PUK entry, and the refusal is booked on the PUK, not on the new PIN.
    if (!code2_.empty()) {
      if (state == vzmpCPINWantPUK2) Refuse(kPUK2, code1_);
      else if (waiting_ == Awaited::CodeResult) Refuse(kPUK, code1_);
    } else if (state == vzmpCPINWantPIN2) Refuse(kPIN2, code1_);
    else if (waiting_ == Awaited::CodeResult && state == vzmpCPINWantPIN) Refuse(kPIN, code1_);
    else if (waiting_ == Awaited::CodeResult && state == vzmpCPINWantPHPIN) Refuse(kPHPIN, code1_);
    Handled = true;
  } else if (IsBusyResult(code) && (waiting_ == Awaited::StateRead || waiting_ == Awaited::CodeResult)) {
    // Busy is no refusal: nothing is booked against the code, and ActivePoll waits from this tick.
    SetBusy(true);
    SetStartTick(Now);
    stateTick_ = Now;
  }
  if (waiting_ != Awaited::Nothing) SetWaiting(Awaited::Nothing);
}

std::string VZelModemPerif_CPIN::GetHint() { return Owner()->GetLanguageText("HintCPIN", u"AT+CPIN"); }
