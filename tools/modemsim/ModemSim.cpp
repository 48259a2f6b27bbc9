/*
 * Turns host bytes and a millisecond clock into the bytes a GSM modem would send back. In a call,
 * input goes to the attached device; otherwise a raw handler, a text prompt or a pending dial
 * takes it first, and what is left is scanned from "AT" to CR, split into commands and answered
 * from the rules before the built-ins. Work that waits for time, such as dial results, rings, lost
 * carriers and late answers, is only noted as a deadline while input is handled. It is reported by
 * a later tick, so the owner must keep ticking with the same clock.
 */
#include "tools/modemsim/ModemSim.h"

#include <cctype>
#include <cstdio>

namespace modemsim {

namespace {

std::string Upper(std::string s)
{
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Both sides arrive in upper case. The pattern "+CRSM=*" compares the first six characters only,
// and a lone "*" matches every command.
bool RuleMatches(const std::string& pattern, const std::string& command)
{
  if (!pattern.empty() && pattern.back() == '*')
    return command.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return pattern == command;
}

// A decimal number of at most three digits at `pos`, or -1.
int SmallNumber(const std::string& s, size_t pos)
{
  // Three digits keep the value below 1000. No digit at all, or a fourth one, gives -1; other text
  // after the number is ignored, so "S7=60" read from position 1 gives 7.
  int value = 0;
  size_t i = pos;
  for (; i < s.size() && i < pos + 3 && std::isdigit(static_cast<unsigned char>(s[i])); ++i) value = value * 10 + (s[i] - '0');
  return i == pos || (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ? -1 : value;
}

// The index in the table is the V.250 numeric code, so the order must stay: BUSY is 7. A CONNECT
// with a speed still gives 1, and an unlisted text counts as ERROR, 4.
int NumericCode(const std::string& text)
{
  static const char* const kCodes[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY",
                                       "NO ANSWER"};
  for (int i = 0; i < 9; ++i)
    if (text == kCodes[i]) return i;
  if (text.rfind("CONNECT", 0) == 0) return 1;
  return 4;
}

} // namespace

ModemSim::ModemSim() { reset(); }

// Restores settings only: a call, a dial or a ring goes on. profileVerbose and connectWait are
// read here, so a change to either shows only after the next reset.
void ModemSim::reset()
{
  echo = true;
  verbose = profileVerbose;
  quiet = false;
  sreg.fill(0);
  sreg[2] = '+';
  sreg[3] = '\r';
  sreg[4] = '\n';
  sreg[5] = 8;
  sreg[7] = connectWait;
  sreg[10] = 14; // the disconnect delay after a lost carrier, 1/10 s
  // In units of 20 ms, so 50 makes the guard time 1000 ms.
  sreg[12] = 50;
}

// The byte count starts again here, so the drop and stall limits hold for each call anew. The
// connect time stands in for the last received byte, so an escape needs a full guard time after
// it.
void ModemSim::startCall(uint32_t now, bool dead)
{
  mode_ = Mode::Data;
  deadCall_ = dead;
  carrierLost_ = false;
  callBytes_ = 0;
  pluses_ = 0;
  lastRx_ = now;
  rxSeen_ = true;
}

const char* ModemSim::eol() const
{
  switch (lineEnd) {
  case LineEnd::Cr: return "\r";
  case LineEnd::CrCrLf: return "\r\r\n";
  case LineEnd::Lf: return "\n";
  case LineEnd::CrLf: break;
  }
  return "\r\n";
}

// With the defaults OK goes out as CR LF "OK" CR LF, and in numeric form as "0" and a CR, whatever
// lineEnd says. Quiet mode drops every result, RING and CONNECT included, but not the information
// lines.
std::string ModemSim::resultText(const std::string& verboseText) const
{
  if (quiet) return {};
  if (verbose) return eol() + verboseText + eol();
  return std::to_string(NumericCode(verboseText)) + "\r";
}

std::string ModemSim::infoText(const std::string& line) const
{
  return verbose ? eol() + line + eol() : line + eol();
}

namespace {

// "H" matches "H0", "+CPIN" matches "+CPIN?" and "+CPIN=...", "D" every dial; "+CPIN?" only itself.
bool CommandMatches(const std::string& named, const std::string& upperCommand)
{
  const std::string want = Upper(named);
  if (want.empty() || upperCommand.compare(0, want.size(), want) != 0) return false;
  const std::string rest = upperCommand.substr(want.size());
  // Only a basic command named without a number accepts trailing digits. So "H" matches "H0", but
  // "S7" does not match "S70", nor "+CPIN" a longer name.
  const bool basic = want[0] != '+' && std::isalpha(static_cast<unsigned char>(want.back()));
  return rest.empty() || want == "D" || rest[0] == '?' || rest[0] == '=' ||
         (basic && rest.find_first_not_of("0123456789") == std::string::npos);
}

} // namespace

bool ModemSim::Silenced(const std::string& upperCommand) const
{
  for (const std::string& silenced : silentCommands)
    if (CommandMatches(silenced, upperCommand)) return true;
  return false;
}

// The first matching entry decides, and a delay of 0 means not late.
uint32_t ModemSim::lateBy(const std::string& upperCommand) const
{
  for (const Late& late : lateCommands)
    if (CommandMatches(late.command, upperCommand)) return late.ms;
  return 0;
}

void ModemSim::runTimers(uint32_t now)
{
  now_ = now;
  // The clock of the timers starts with the first call, unless scheduleAfter is set; then runLine
  // starts it when that text arrives.
  if (!started_) {
    if (!scheduleAfter.empty()) return;
    started_ = true;
    start_ = now;
  }
  for (size_t i = 0; i < timers_.size();) {
    // The unsigned difference stays right when the millisecond counter wraps.
    if (now - start_ < timers_[i].delay) {
      ++i;
      continue;
    }
    // The action is moved out and its entry erased before it runs, because it may call after() and
    // make the vector reallocate. The erase brings the next timer to index i, so i stays.
    auto action = std::move(timers_[i].action);
    timers_.erase(timers_.begin() + long(i));
    action(*this);
  }
}

void ModemSim::ringIn()
{
  ringing_ = true;
  ringsLeft_ = kRings;
  // Due at once, but only a tick sends RING, so an answer in progress goes out first.
  nextRing_ = now_;
}

std::string ModemSim::ringTick(uint32_t now)
{
  if (!ringing_) return {};
  if (mode_ != Mode::Command) {
    ringing_ = false; // the line is taken by a call: the caller hears busy
    return {};
  }
  // A ring that falls due while a line is being typed is kept, not lost: neither the counter nor
  // the deadline moves until the modem is idle. The signed difference copes with a wrapped clock.
  if (int32_t(now - nextRing_) < 0 || prompt_ || raw_ || dialing_ || scan_ != Scan::WaitA) return {};
  // Counts before ringing: with ten rings the first is at 0 s and the tenth at 27 s, and the check
  // at 30 s finds 0 and ends the call.
  if (ringsLeft_-- == 0) {
    ringing_ = false; // the caller gave up
    return {};
  }
  nextRing_ = now + kRingEvery;
  if (onRing) onRing();
  return resultText("RING");
}

namespace {

// What a receiver set to another speed makes of the bytes: never a CR, an "OK" or an echo.
std::string Garble(std::string bytes)
{
  // The set top bit keeps every result at 0x80 or above. A CR, 13, gives 13 * 37 + 11 = 492, whose
  // low seven bits are 108, and goes out as 0xEC.
  for (char& c : bytes) c = char(0x80 | ((uint8_t(c) * 37u + 11u) & 0x7F));
  return bytes;
}

} // namespace

// Only the output is mangled; commands are still understood and carried out. Held input is
// replayed through feedClear, so its answers are not garbled twice.
std::string ModemSim::feed(std::string_view bytes, uint32_t now)
{
  std::string out = feedClear(bytes, now);
  return garbled ? Garble(std::move(out)) : out;
}

std::string ModemSim::tick(uint32_t now)
{
  std::string out = tickClear(now);
  return garbled ? Garble(std::move(out)) : out;
}

std::string ModemSim::feedClear(std::string_view bytes, uint32_t now)
{
  // Timers run before the test for silence, so a scheduled action can wake a silent modem.
  runTimers(now);
  if (silent) return {};
  if (lateDue_) {
    heldInput_.append(bytes);
    return {};
  }
  std::string out;
  for (char c : bytes) {
    if (mode_ == Mode::Data) {
      // "+++" counts only after a guard time of silence and with each "+" soon after the last.
      const uint32_t quiet = rxSeen_ ? now - lastRx_ : guardTime();
      // The first "+" needs a full guard time before it, the next two less than one; a fourth
      // starts over. At 1000 ms, pluses at 1000, 1100 and 1200 ms after the last data let
      // tickClear escape at 2200. A guard time of 0 disables the escape, since no gap is shorter.
      if (uint8_t(c) == sreg[2] && ((pluses_ == 0 && quiet >= guardTime()) || (pluses_ > 0 && pluses_ < 3 && quiet < guardTime())))
        ++pluses_;
      else
        pluses_ = 0;
      lastRx_ = now;
      rxSeen_ = true;
      // After the carrier went, nothing reaches the device until the modem reports it.
      ++callBytes_;
      // The byte is already counted. With stallAfterBytes at 10 the tenth byte still reaches the
      // device and the eleventh doesn't; the byte that reaches dropAfterBytes is delivered too, as
      // the carrier is marked lost only below.
      if (device_ && !deadCall_ && !carrierLost_ && !farStalled()) out += device_->feed(std::string_view(&c, 1), now);
      if (dropAfterBytes > 0 && callBytes_ == dropAfterBytes) {
        // The carrier is lost with this byte; the modem disconnects after its S10 delay, as a real
        // one does, whatever the host sends meanwhile.
        carrierLost_ = true;
        dropArmed_ = true;
        // S10 counts tenths of a second, so its default of 14 reports the loss 1400 ms later.
        dropAt_ = now + uint32_t(sreg[10]) * 100;
      }
      continue;
    }
    lastRx_ = now;
    rxSeen_ = true;
    if (raw_) {
      bool leave = false;
      out += raw_(c, leave);
      // Cleared only after the handler has returned, as a std::function must not be destroyed
      // while it runs.
      if (leave) raw_ = nullptr;
      continue;
    }
    if (prompt_) {
      out += takeTextChar(c);
      continue;
    }
    // The character is swallowed without echo. Even an LF sent right after the CR of the dial line
    // aborts the dial.
    if (dialing_) { // any character aborts a dial
      dialing_ = false;
      scan_ = Scan::WaitA;
      sreg[86] = failedS86;
      out += resultText("NO CARRIER");
      continue;
    }
    out += takeCommandChar(c, now);
  }
  return out;
}

std::string ModemSim::tickClear(uint32_t now)
{
  runTimers(now);
  if (silent) return {};
  // While an answer is pending, nothing else is sent: rings, unsolicited lines and dial results
  // wait for it.
  if (lateDue_) {
    if (int32_t(now - lateAt_) < 0) return {};
    // The late answer, then what the host typed meanwhile, as the interpreter reads it now.
    lateDue_ = false;
    std::string out;
    // The members are emptied before the replay, because the held bytes may contain another late
    // command, which fills them again. lateDue_ must be false by then, or feedClear would only
    // store the bytes once more.
    out.swap(lateAnswer_);
    std::string held;
    held.swap(heldInput_);
    return out + feedClear(held, now);
  }
  std::string out;
  if (lineGoing_ && int32_t(now - lineGoesAt_) >= 0) lineGone_ = true;
  if (dropArmed_ && mode_ != Mode::Command && int32_t(now - dropAt_) >= 0) return dropCall(now);
  // A call hung up before its drop was due must not leave the deadline behind for the next call.
  if (mode_ == Mode::Command) dropArmed_ = false;
  if (mode_ == Mode::Data) {
    // The escape counts only when silence follows the third "+" too. The call stays up in online
    // command mode, where "O" resumes it.
    if (pluses_ == 3 && now - lastRx_ >= guardTime()) {
      pluses_ = 0;
      ++escapes_;
      mode_ = Mode::OnlineCommand;
      scan_ = Scan::WaitA;
      return resultText("OK");
    }
    if (device_ && !deadCall_ && !carrierLost_ && !farStalled()) out += device_->tick(now);
  }
  if (!unsolicited_.empty() && mode_ == Mode::Command && !prompt_ && !raw_ && !dialing_ && scan_ == Scan::WaitA) {
    for (const std::string& line : unsolicited_) out += infoText(line);
    unsolicited_.clear();
  }
  out += ringTick(now);
  if (dialing_ && int32_t(now - dialAt_) >= 0) {
    dialing_ = false;
    if (dialResult == "CONNECT") {
      startCall(now);
      // The time counts from CONNECT, not from the dial: with a dialDelay of 2000 and a dropAfter
      // of 5000, a dial at 0 connects at 2000 and drops at 7000.
      dropArmed_ = dropAfter > 0;
      dropAt_ = now + dropAfter;
      out += noise + resultText(connectText);
    } else {
      sreg[86] = failedS86;
      out += noise + resultText(dialResult);
    }
  }
  return out;
}

void ModemSim::dtrDropped(uint32_t now)
{
  now_ = now;
  if (!inCall() && !dialing_) return;
  if (ignoreDtr) {
    if (onDtrIgnored) onDtrIgnored();
    return;
  }
  // With DTR gone the host hears nothing more: the call simply ends.
  dialing_ = false;
  mode_ = Mode::Command;
  scan_ = Scan::WaitA;
  pluses_ = 0;
  dropArmed_ = carrierLost_ = false;
  if (onDtrHangup) onDtrHangup();
}

std::string ModemSim::dropCall(uint32_t now)
{
  dropArmed_ = carrierLost_ = false;
  mode_ = Mode::Command;
  scan_ = Scan::WaitA;
  pluses_ = 0;
  // Told after the state is back in command mode, so a callback that asks inCall() gets false.
  if (onDrop) onDrop();
  if (lineAtDrop == LineAtDrop::GoesFirst) {
    lineGone_ = true;
    return {};
  }
  if (lineAtDrop == LineAtDrop::GoesAfter) {
    lineGoing_ = true;
    lineGoesAt_ = now + kLineGoneDelay;
  }
  return resultText("NO CARRIER");
}

std::string ModemSim::takeCommandChar(char c, uint32_t now)
{
  std::string out;
  // Echoed before the character is interpreted, so the echo precedes the answer and the CR that
  // ends "ATE0" is still echoed.
  if (echo) out.push_back(c);
  const char up = char(std::toupper(static_cast<unsigned char>(c)));
  switch (scan_) {
  case Scan::WaitA:
    if (up == 'A') scan_ = Scan::WaitT;
    break;
  case Scan::WaitT:
    if (up == 'T') {
      scan_ = Scan::Line;
      overflow_ = false;
      std::string drop;
      line_.swap(drop);
    } else if (up != 'A') {
      // A repeated "A" stays in this state, so "AAT" still starts a line.
      scan_ = Scan::WaitA;
    }
    break;
  case Scan::Line:
    if (uint8_t(c) == sreg[3]) {
      scan_ = Scan::WaitA;
      std::string text;
      line_.swap(text);
      const std::string answer = overflow_ ? resultText("ERROR") : runLine(text, now);
      if (!answer.empty()) out += noise + answer;
      overflow_ = false;
    } else if (uint8_t(c) == sreg[5]) {
      // A backspace on an empty line does nothing. It does not clear overflow_ either: characters
      // were lost, so the line stays refused.
      std::string text;
      line_.swap(text);
      if (!text.empty()) text.pop_back();
      for (char k : text) line_.push_back(k);
    } else if (uint8_t(c) >= ' ') {
      // Like a modem's command buffer the line is finite; a longer one is refused whole.
      if (line_.size() + 1 >= devsim::InputBuffer::kCapacity) overflow_ = true;
      else line_.push_back(c);
    }
    break;
  }
  return out;
}

std::string ModemSim::takeTextChar(char c)
{
  std::string out;
  if (c == 27) {
    prompt_ = false;
    take_ = nullptr;
    text_.clear();
    return resultText("OK");
  }
  if (c != 26) {
    if (echo) out.push_back(c);
    // One character more than kMaxText is stored on purpose: 1024 characters are accepted, while a
    // stored 1025th marks the text as too long and leaves the result at ERROR.
    if (text_.size() <= kMaxText) text_.push_back(c);
    return out;
  }
  prompt_ = false;
  std::string text;
  text.swap(text_);
  TextHandler take = std::move(take_);
  take_ = nullptr;
  std::vector<std::string> lines;
  std::string final = "ERROR";
  if (take && text.size() <= kMaxText) take(text, lines, final);
  for (const std::string& line : lines) out += infoText(line);
  return out + resultText(final);
}

std::string ModemSim::runLine(const std::string& text, uint32_t now)
{
  // Recorded before the tests below, so lines that get no answer are listed too.
  commandLines_.push_back(text);
  if (!answers || (bareAtOnly && !text.empty())) return {};
  if (!ringAfter.empty() && Upper(text).find(Upper(ringAfter)) != std::string::npos) {
    ringAfter.clear();
    ringIn();
  }
  if (!scheduleAfter.empty() && Upper(text).find(Upper(scheduleAfter)) != std::string::npos) {
    scheduleAfter.clear();
    started_ = true;
    start_ = now;
  }
  std::vector<std::string> info;
  std::string result;
  size_t i = 0;
  bool ok = true;
  hangupHeard_ = false;
  size_t lateFrom = std::string::npos; // the information lines before the late command go at once
  uint32_t lateMs = 0;
  // An error, a final result other than OK or a request for text ends the line, and the commands
  // after it are not run.
  while (ok && result.empty() && !take_ && i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == ';') {
      ++i;
      continue;
    }
    size_t end;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '&') {
      // Basic commands need no separator, so the letter decides where each one ends: "E0S7=45D123"
      // splits into "E0", "S7=45" and "D123".
      const char letter = char(std::toupper(static_cast<unsigned char>(c == '&' && i + 1 < text.size() ? text[i + 1] : c)));
      size_t j = i + (c == '&' ? 2 : 1);
      if (c != '&' && letter == 'D') {
        end = text.size(); // dial takes the rest of the line
      } else if (c != '&' && letter == 'S') {
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j < text.size() && text[j] == '?') ++j;
        else if (j < text.size() && text[j] == '=') {
          ++j;
          while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        }
        end = j;
      } else {
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        end = j;
      }
    } else {
      // An extended command runs to the next ";" outside quotes.
      bool quoted = false;
      end = i;
      while (end < text.size() && (quoted || text[end] != ';')) {
        if (text[end] == '"') quoted = !quoted;
        ++end;
      }
    }
    const std::string command = text.substr(i, end - i);
    if (lateFrom == std::string::npos)
      if (const uint32_t ms = lateBy(Upper(command))) {
        // Marks how many information lines go out at once; only the first late command on a line
        // counts.
        lateFrom = info.size();
        lateMs = ms;
      }
    if (Silenced(Upper(command))) {
      // The interpreter hangs at this command: what came before it is told, then nothing.
      std::string out;
      for (const std::string& line : info) out += infoText(line);
      return out;
    }
    ok = runCommand(command, info, result, now);
    i = end;
  }
  // The commands before the hang-up have run, but their lines are dropped as well.
  if (hangupHeard_ && silentHangup) {
    answers = false;  // the interpreter hangs at the hang-up: nothing is answered from now on
    return {};
  }
  std::string out;
  for (const std::string& line : info) out += infoText(line);
  if (lateFrom != std::string::npos && !(ok && take_)) { // a prompt is never late
    std::string early;
    for (size_t k = 0; k < lateFrom; ++k) early += infoText(info[k]);
    const std::string final = !ok ? "ERROR" : result.empty() ? "OK" : result;
    const std::string whole = out + (final == "-" ? std::string() : resultText(final));
    take_ = nullptr;
    lateDue_ = true;
    lateAt_ = now + lateMs;
    // The early lines are a prefix of the whole answer, so cutting by length leaves the rest. For
    // "+GCAP;+CEER" with "+CEER" late, the "+GCAP" line goes now, and the "+CEER" line and OK
    // follow after the delay.
    lateAnswer_ = whole.substr(early.size());
    return early;
  }
  if (!ok) {
    take_ = nullptr;
    return out + resultText("ERROR");
  }
  if (take_) {
    // The rest of the line waits for the text; the answer comes after Ctrl-Z.
    prompt_ = true;
    text_.clear();
    return out + eol() + "> ";
  }
  // "-" means no final result now; a dial uses it, since tickClear reports its outcome.
  if (!result.empty()) return out + (result == "-" ? std::string() : resultText(result));
  return out + resultText("OK");
}

bool ModemSim::runCommand(const std::string& cmd, std::vector<std::string>& info, std::string& result, uint32_t now)
{
  const std::string up = Upper(cmd);
  // Rules come first and can replace a built-in command; the first one that accepts wins. A
  // handler must not add rules, as a growing vector would invalidate this loop.
  for (Rule& rule : rules) {
    if (!RuleMatches(Upper(rule.command), up)) continue;
    std::vector<std::string> lines = rule.lines;
    std::string final = rule.final;
    // The handler gets the command as typed, so quoted text keeps its case, and copies of the
    // rule's lines, so the table stays unchanged.
    if (rule.handler && !rule.handler(*this, cmd, lines, final)) continue;
    info.insert(info.end(), lines.begin(), lines.end());
    if (final == "OK") return true;
    result = final; // any other final result ends the line
    return true;
  }
  if (up == "+CLCC=?") return true;
  if (up == "+CLCC") {
    // One data call while it is dialled or up, and a stranger's ringing in.
    const bool own = dialing_ || mode_ != Mode::Command;
    if (own) info.push_back(std::string("+CLCC: 1,0,") + (dialing_ ? "2" : "0") + ",1,0,\"" + dialled_ + "\",129");
    if (ringing_) info.push_back(std::string("+CLCC: ") + (own ? "2" : "1") + ",1,4,1,0,\"" + callerNumber + "\",145");
    return true;
  }
  if (up == "+CHUP") {
    hangupHeard_ = true;
    // The order matters: each return here comes before mode_ changes, which is what keeps the
    // call. "H" follows the same steps.
    if (silentHangup) return true;
    if (refuseHangup) return false;
    if (hangupNoCarrier) result = "NO CARRIER";
    if (hangupKeepsCall) return true;
    ringing_ = false;
    mode_ = Mode::Command;
    return true;
  }
  if (up == "+GCAP") {
    if (capabilities.empty()) return false;
    info.push_back(capabilities);
    return true;
  }
  if (up == "+CEER") {
    info.push_back(ceer);
    return true;
  }
  const char first = up[0];
  if (up == "&V") {
    info.push_back("ACTIVE PROFILE:");
    info.push_back(std::string("E") + (echo ? "1" : "0") + " Q" + (quiet ? "1" : "0") + " V" + (verbose ? "1" : "0"));
    char registers[32];
    std::snprintf(registers, sizeof registers, "S00:%03d S07:%03d S10:%03d", sreg[0], sreg[7], sreg[10]);
    info.push_back(registers);
    return true;
  }
  if (first == '&') {
    if (up != "&F" && up != "&F0") return false;
    reset();
    return true;
  }
  if (first == 'S') {
    const size_t at = up.find_first_of("?=");
    // "S7" without "?" or "=" is refused, and so is "S?" without a number.
    if (at == std::string::npos || at == 1) return false;
    const int reg = SmallNumber(up, 1);
    if (reg < 0 || reg > 255) return false;
    if (up[at] == '?') {
      char value[8];
      std::snprintf(value, sizeof value, "%03d", sreg[size_t(reg)]);
      info.push_back(value);
      return true;
    }
    const int value = SmallNumber(up, at + 1);
    if (value < 0 || value > 255) return false;
    // Takes effect with the next byte: S3 and S5 steer the line scanner, S2 and S12 the escape.
    sreg[size_t(reg)] = uint8_t(value);
    return true;
  }
  if (first == 'D') {
    // A dial from online command mode gets ERROR, as the first call is still up.
    if (mode_ != Mode::Command) return false;
    ringing_ = false;
    dialing_ = true;
    dialAt_ = now + dialDelay;
    dialled_ = cmd.substr(1);
    result.assign(1, '-'); // the dial result comes later
    return true;
  }
  if (std::isalpha(static_cast<unsigned char>(first)))
    return runBasic(first, up.size() > 1 ? SmallNumber(up, 1) : 0, info, result, now);
  return false; // an extended command nobody answers
}

bool ModemSim::runBasic(char letter, int number, std::vector<std::string>& info, std::string& result, uint32_t now)
{
  // SmallNumber gave -1: the number had more than three digits or wasn't one.
  if (number < 0) return false;
  switch (letter) {
  case 'E': echo = number != 0; return number <= 1;
  case 'V': verbose = number != 0; return number <= 1;
  case 'Q': quiet = number != 0; return number <= 1;
  case 'I':
    if (number == 11) info.push_back("Call termination cause: " + std::to_string(terminationCause));
    else info.push_back(identity);
    return true;
  case 'Z': reset(); return true;
  case 'H':
    hangupHeard_ = true;
    if (silentHangup) return true;
    if (refuseHangup) return false;
    if (hangupNoCarrier) result = "NO CARRIER";
    if (hangupKeepsCall) return true;
    mode_ = Mode::Command;
    ringing_ = false;
    return true;
  case 'O':
    if (mode_ == Mode::OnlineCommand) {
      startCall(now);
      result = connectText;
    } else {
      result = "NO CARRIER";
    }
    return true;
  case 'A':
    ringing_ = false; // a stranger's call is not carried anywhere
    result = "NO CARRIER";
    return true;
  // Accepted without effect, so that setup strings such as "X4" get OK.
  case 'L':
  case 'M':
  case 'X': return true;
  default: return false;
  }
}

} // namespace modemsim
