/*
 * Follows the calls a modem holds and carries out what their records want. ActivePoll derives the
 * next command from the records and the probed support flags, TakeCommand notes in ExpectState
 * which answer a leaving command is due, and LineReceived passes the answers to handlers that
 * update the records. Before a dial SweepStep leads through an AT, a "&V" listing and another AT.
 * After a dial that ended without a connection, cause queries run before the pending finish reason
 * is delivered. Announcing or finishing a call may free its record, so such walks go by serial.
 */
#include "modem/VZelModemPerif_Calls.h"

#include "foundation/PhoneNumberArg.h"
#include "foundation/RangeList.h"
#include "foundation/ZelScanners.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"
#include "modem/AtText.h"
#include "platform/Clock.h"

#include <cctype>
#include <utility>

namespace {

using attext::DropDialModifier;
using attext::Upper;
using Expect = VZelModemPerif_Calls::Expect;
using Sweep = VZelModemPerif_Calls::Sweep;

// In ticks. With *ECAM on the modem reports call changes itself by "*ECAV" lines, so the list is
// polled less often.
constexpr uint32_t kHangupRetry = 1000, kListPollEcam = 5000, kListPoll = 1000;

std::string Trim(const std::string& s)
{
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Searching backwards from position 0 tests the start alone and does not scan the text.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The text between a prefix and the closing CR LF; false when the line is not of that form.
bool RestAfter(const std::string& line, const std::string& compared, const char* prefix, std::string& rest)
{
  // The prefix is compared in `compared` but the rest is cut from `line`, so both must have the
  // same length; that allows an upper-case comparison while the rest keeps its case. "+CLCC: 1,0"
  // with CR LF has 12 characters, of which 12 - 7 - 2 = 3 remain.
  const size_t n = std::char_traits<char>::length(prefix);
  if (line.size() < n + 2 || compared.compare(0, n, prefix) != 0 || line.compare(line.size() - 2, 2, "\r\n") != 0)
    return false;
  rest = line.substr(n, line.size() - n - 2);
  return true;
}

// Takes the field off the front of `rest`, so successive calls read successive fields; a field
// that is no number gives `def`.
int FieldInt(std::string& rest, int def)
{
  std::string token;
  CutToken(rest, token);
  return CutInt(token, def);
}

// The number field and the type field after it, as one normalised number argument.
std::string PhoneField(std::string& rest)
{
  std::string number, arg;
  CutToken(rest, number);
  const int type = CutInt(rest, 0);
  // A number that cannot be formatted counts as not known, which is an empty text.
  if (!FormatPhoneNumberArg(number, type, arg)) arg.clear();
  return arg;
}

std::string Escaped(const std::string& s)
{
  // Byte 27 becomes \x1B: the high four bits give 1, the low four give B. The unsigned cast keeps
  // bytes from 128 up out of the control range.
  std::string r;
  for (const char c : s) {
    if (c == '\r') r += "\\r";
    else if (c == '\n') r += "\\n";
    else if (uint8_t(c) < 32) r += "\\x" + std::string(1, "0123456789ABCDEF"[uint8_t(c) >> 4]) + "0123456789ABCDEF"[c & 15];
    else r += c;
  }
  return r;
}

// Reads the option of a command at the head: "?" 1, "=?" 2, "=" and a value 3 (Commands then start
// at the value), anything else 0. Commands lose the name and the option.
int CommandForm(std::string& Commands, size_t nameLength)
{
  const std::string rest = Commands.substr(nameLength);
  if (StartsWith(rest, "?")) {
    Commands = rest.substr(1);
    return 1;
  }
  if (StartsWith(rest, "=?")) {
    Commands = rest.substr(2);
    return 2;
  }
  // An "=" with nothing behind it is not taken, and Commands stays whole. The test form was ruled
  // out above, else its "?" would pass for a value.
  if (rest.size() > 1 && rest[0] == '=') {
    Commands = rest.substr(1);
    return 3;
  }
  return 0;
}

// The queries for the cause of a failed dial, in the order they are asked.
struct CauseQuery {
  const char* command;
  // The stages of one query: to be sent, answer line awaited, final result awaited, and the state
  // after it, whether the result was OK or an error.
  Expect ask, answer, result, next;
  bool pages; // the answer may stop at the pager prompt
};
// The next stage of a row is the ask stage of the row below, and the last leads to CausesDone. A
// new query has to be linked in the same way and its states placed within the range InCauseQueries
// tests.
constexpr CauseQuery kCauseQueries[] = {
    {"+CEER", Expect::CEERToAsk, Expect::CEERAnswer, Expect::CEERResult, Expect::S86ToAsk, false},
    {"S86?", Expect::S86ToAsk, Expect::S86Answer, Expect::S86Result, Expect::I11ToAsk, false},
    {"I11", Expect::I11ToAsk, Expect::I11Answer, Expect::I11Result, Expect::CausesDone, true},
};

// The query whose answer line or result is awaited, or nullptr.
const CauseQuery* QueryAwaiting(Expect s)
{
  // The ask stage does not match: nothing is out yet, so a result arriving then is not the
  // query's.
  for (const CauseQuery& q : kCauseQueries)
    if (s == q.answer || s == q.result) return &q;
  return nullptr;
}

// The "I11" answer may stop at the pager prompt, to be passed with an empty line.
bool PagesAwaited(Expect s)
{
  const CauseQuery* q = QueryAwaiting(s);
  return q && q->pages;
}

// Relies on the enum's order: the states of the cause queries must lie between these two.
bool InCauseQueries(Expect s) { return s >= Expect::CEERToAsk && s <= Expect::CausesDone; }

// A dial and the cause queries after it keep the reason of its end pending.
bool InDialPhase(Expect s) { return s == Expect::DialResult || InCauseQueries(s); }

} // namespace

// True only if something is left to dial and DialNumber refused no part of the text.
bool IsSafeDialString(const std::string& Number)
{
  std::string refused;
  return !DialNumber(Number, refused).empty() && refused.empty();
}

VZelModemPerif_Calls::VZelModemPerif_Calls(VZelModem* owner, TNotifyCallEvent& changedCall,
                                           VZelModemPerifRecord_Calls& calls)
    : VZelModemPerif(owner), changedCall_(&changedCall), calls_(calls)
{
  // The pointer is tested at each announcement, because Detach takes it away while the records can
  // go on changing.
  calls_.OnChange = [this](void*, VZelModemPerifRecord_Call* call, const std::string& phone, VZelModem_CallType type,
                           VZelModem_CallState state, int32_t position) {
    if (changedCall_) (*changedCall_)(Owner(), call, phone, type, state, position);
  };
  StepTick = platform::TickCount();
}

void VZelModemPerif_Calls::Detach()
{
  VZelModemPerif::Detach();
  changedCall_ = nullptr;
}

void VZelModemPerif_Calls::FinishConnected(VZelModem_CallFinishReason Reason)
{
  // By serial: a finished record may free itself.
  std::vector<uint64_t> live;
  // Only connected calls; those ringing, being dialled or held are left as they are.
  for (int i = 0; i < calls_.CallCount(); ++i)
    if (calls_.CallByIndex(i)->State() == vzmcsActive) live.push_back(calls_.CallByIndex(i)->Serial());
  for (uint64_t serial : live)
    if (VZelModemPerifRecord_Call* c = calls_.CallBySerial(serial)) c->Finish(Reason);
}

void VZelModemPerif_Calls::Restart(uint32_t Now)
{
  VZelModemPerif::Restart(Now);
  // Holds until a listing before a dial shows the modem's own value.
  ConnectWait = kDefaultConnectWait;
  // In the support flags 0 is not known, 1 supported and 2 not supported; zero makes ActivePoll
  // ask again.
  CPASSupport = CLCCSupport = SCNISupport = ECAMSupport = CRCSupport = CLIPSupport = CHLDSupport = 0;
  CRCValueSupport[0] = CRCValueSupport[1] = CLIPValueSupport[0] = CLIPValueSupport[1] = 0;
  // IsReady waits for a new list after this.
  ListReadOnce = false;
  HangupRefused = HangupRefusedOnce = HangupNoCarrier = false;
  CHLDList.clear();
  HangupJoinable = false;
  // A call the modem may still hold is lost to the program: its listeners learn it before the
  // record goes. The walk is by serial, since a finished record may free itself.
  std::vector<uint64_t> live;
  for (int i = 0; i < calls_.CallCount(); ++i) {
    const VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
    // Idle records were not in the modem, so they are not reported as lost, although Clear below
    // drops them too.
    if (c->State() != vzmcsFinished && c->State() != vzmcsIdle && c->State() != vzmcsFreed) live.push_back(c->Serial());
  }
  for (uint64_t serial : live)
    if (VZelModemPerifRecord_Call* c = calls_.CallBySerial(serial)) {
      // Set before Finish, so that a listener told by it finds the mark.
      c->LostToRestart = true;
      c->Finish(vzmcfLost);
    }
  calls_.Clear();
}

void VZelModemPerif_Calls::Stop(uint32_t Now)
{
  VZelModemPerif::Stop(Now);
  // From a cause query it goes to CausesDone instead, so that the next Tick still finishes the
  // call with its pending reason.
  if (ExpectState != Expect::Nothing) ExpectState = InCauseQueries(ExpectState) ? Expect::CausesDone : Expect::Nothing;
  SetBusy(false);
  SweepStep = Sweep::Idle;
  StepTick = Now;
  calls_.ReadAgain = true;
}

void VZelModemPerif_Calls::ModemIdentified(const std::string& Maker, const std::string&)
{
  // The order matters: a known maker allows a joined hang-up, and SIEMENS takes that back below.
  // An empty maker leaves the flag alone.
  if (!Maker.empty()) HangupJoinable = true;
  if (Maker != "SIEMENS") SCNISupport = 2;
  else HangupJoinable = false;
  // Setting 2 without asking spares other makers the probe.
  if (Maker != "ERICSSON") ECAMSupport = 2;
  // With 2 a dial is stopped by "+CHUP" straight away; with 0 "H1" is tried first.
  H1Support = Maker == "WAVECOM" ? 2 : 0;
}

void VZelModemPerif_Calls::AddResponseTime(uint32_t& Budget, std::string& Commands)
{
  // A dial waits as long as the modem waits for the carrier; the other call commands are timed by
  // the modem's table.
  if (!Commands.empty() && std::toupper(static_cast<unsigned char>(Commands[0])) == 'D') Budget += DialWait();
}

// Done when a list is asked for: each line clears the mark of its call, and ConfirmListRead
// finishes those still marked. Idle calls are not in the modem and cannot be missing from its
// list.
void VZelModemPerif_Calls::MarkUnconfirmed()
{
  for (int i = 0; i < calls_.CallCount(); ++i) {
    VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
    c->Unconfirmed = c->State() != vzmcsIdle;
  }
}

void VZelModemPerif_Calls::TakeCommand(uint32_t Now, std::string& Commands)
{
  const std::string up = Upper(Commands);
  std::string rest = Commands;
  if (StartsWith(Commands, "+CPAS")) {
    // The name has 5 characters and "=?" another 2, hence 7 or 5 to erase; commands joined behind
    // stay.
    const bool test = Commands.compare(5, 2, "=?") == 0;
    Commands.erase(0, test ? 7 : 5);
    SetExpectState(test ? Expect::CPASTest : Expect::CPASRead);
    return;
  }
  if (StartsWith(Commands, "+CLCC")) {
    const bool test = Commands.compare(5, 2, "=?") == 0;
    Commands.erase(0, test ? 7 : 5);
    SetExpectState(test ? Expect::CLCCTest : Expect::CLCCList);
    // Only a real list may decide which calls are gone, so the test form marks none.
    if (!test) MarkUnconfirmed();
    return;
  }
  struct Setting {
    const char* name;
    Expect read, test, set;
  };
  static const Setting kSettings[] = {{"*ECAM", Expect::ECAMRead, Expect::ECAMTest, Expect::ECAMSet},
                                      {"+CRC", Expect::CRCRead, Expect::CRCTest, Expect::CRCSet},
                                      {"+CLIP", Expect::CLIPRead, Expect::CLIPTest, Expect::CLIPSet}};
  for (const Setting& s : kSettings) {
    const size_t n = std::char_traits<char>::length(s.name);
    if (!StartsWith(up, s.name)) continue;
    const int form = CommandForm(rest, n);
    if (form == 0) return;
    // The OK to a setting does not repeat its value; ResultOk takes it from LastParam.
    if (form == 3) CutParameters(rest, LastParam);
    Commands = rest;
    SetExpectState(form == 1 ? s.read : form == 2 ? s.test : s.set);
    return;
  }
  if (StartsWith(Commands, "+CHUP")) {
    Commands.erase(0, 5);
    SetExpectState(Expect::CHUPResult);
    return;
  }
  if (StartsWith(Commands, "+CHLD=") && Commands.size() > 6) {
    if (Commands.compare(6, 1, "?") == 0) {
      Commands.erase(0, 7);
      SetExpectState(Expect::CHLDTest);
    } else {
      Commands.erase(0, 6);
      CutParameters(Commands, LastParam);
      SetExpectState(Expect::CHLDSetResult);
    }
    return;
  }
  if (StartsWith(Commands, "^SCNI")) {
    if (Commands.compare(5, 2, "=?") == 0) {
      Commands.erase(0, 7);
      SetExpectState(Expect::SCNITest);
      return;
    }
    // A "^SCNI=" with a value is no list request and is left untaken.
    if (Commands.size() > 6 && Commands[5] == '=') return;
    SetExpectState(Expect::SCNIList);
    Commands.erase(0, Commands.size() > 5 ? 6 : 5);
    CutParameters(Commands, LastParam);
    MarkUnconfirmed();
    return;
  }
  // For an empty text this reads the terminating null, which matches none of the letters below.
  const char c = up[0];
  if (c == 'A') {
    Commands.erase(0, 1);
    SetExpectState(Expect::AnswerResult);
    return;
  }
  if (c == 'H') {
    const bool h1 = Commands.size() > 1 && Commands[1] == '1';
    Commands.erase(0, h1 ? 2 : 1);
    SetExpectState(h1 ? Expect::HangupH1Result : Expect::HangupResult);
    return;
  }
  if (TakeCauseQuery(up, Commands)) return;
  // No answer is awaited in ExpectState: InfoLine reads the listing by SweepStep.
  if (StartsWith(up, "&V")) {
    Commands.erase(0, 2);
    return;
  }
  if (c != 'D') return;
  size_t prefix = 0;
  // "DT0123;" loses two letters and leaves the number 0123; a plain "D0123;" loses one.
  if ((StartsWith(up, "DT") || StartsWith(up, "DP")) && up.size() > 2) prefix = 2;
  else if (up.size() > 1) prefix = 1;
  if (prefix == 0) return;
  const std::string after = Commands.substr(prefix);
  const size_t semi = after.find(';');
  std::string number = after.substr(0, semi);
  if (number.empty()) return;
  // Without a semicolon the dial asks for a data call and takes the whole rest of the line. With
  // one it is a voice call, and what follows the semicolon stays as further commands.
  if (semi == std::string::npos) {
    DropDialModifier(number);
    EnsureCall(-1, 0, vzmcsDialing, vzmctData, &number);
    // An abort already pending on a dial still awaiting its result survives a repeated dial
    // command; otherwise the new dial starts with no reason.
    if (!(ExpectState == Expect::DialResult && PendingFinishReason == vzmcfAbort)) PendingFinishReason = vzmcf_None;
    SetExpectState(Expect::DialResult);
    Commands.clear();
    return;
  }
  Commands = after.substr(semi + 1);
  const bool service = StartsWith(number, "*31#") || StartsWith(number, "#31#") ||
                       (number.front() == '*' && number.back() == '#');
  // A text such as *#06# is not a call: it is taken off the line, but no record is made and no
  // dial result awaited.
  if (service) return;
  DropDialModifier(number);
  EnsureCall(-1, 0, vzmcsDialing, vzmctVoice, &number);
  PendingFinishReason = vzmcf_None;
  SetExpectState(Expect::DialResult);
}

bool VZelModemPerif_Calls::TakeCauseQuery(const std::string& UpperCommands, std::string& Commands)
{
  for (const CauseQuery& q : kCauseQueries) {
    if (!StartsWith(UpperCommands, q.command)) continue;
    Commands.erase(0, std::char_traits<char>::length(q.command));
    // The stage moves only if the query was due. The same command sent by someone else is merely
    // taken off.
    if (ExpectState == q.ask) ExpectState = q.answer;
    return true;
  }
  return false;
}

VZelModemPerifRecord_Call* VZelModemPerif_Calls::FindCurrentCall() const
{
  // A connected data call goes before everything else. Then the states are tried in the order
  // listed, each from the last record to the first; idle and finished calls are in neither search,
  // so with only those the result is nullptr.
  for (int i = calls_.CallCount() - 1; i >= 0; --i) {
    VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
    if (c->State() == vzmcsActive && c->CallType() == vzmctData) return c;
  }
  static const VZelModem_CallState kOrder[] = {vzmcsActive,  vzmcsIncoming, vzmcsDialing, vzmcsAlerting,
                                               vzmcsWaiting, vzmcsHeld,     vzmcsBusy};
  for (const VZelModem_CallState s : kOrder)
    for (int i = calls_.CallCount() - 1; i >= 0; --i)
      if (calls_.CallByIndex(i)->State() == s) return calls_.CallByIndex(i);
  return nullptr;
}

void VZelModemPerif_Calls::ProbeSetting(const char* Name, uint8_t Support, const uint8_t ValueSupport[2], int32_t Wanted,
                                        int32_t Actual)
{
  if (Support == 0) {
    AddCommand(std::string(Name) + "=?", false, false);
    return;
  }
  // A wanted value of -1 leaves the modem's setting alone.
  if (Support != 1 || Wanted == -1) return;
  // A wanted -2 means the highest value offered. With value 1 marked 2, unsupported, v steps from
  // 1 to 0; if 0 is unsupported as well it ends at -1 and nothing is sent.
  int v = Wanted == -2 ? 1 : Wanted;
  while (v >= 0 && v <= 1 && ValueSupport[v] == 2) --v;
  if (v >= 0 && v != Actual) AddCommand(std::string(Name) + "=" + std::to_string(v), false, false);
}

void VZelModemPerif_Calls::CommandUnanswered(uint32_t Now, VZelUnansweredVerdict& Verdict)
{
  // The call settings, their tests and the profile listing: a call goes without them, as when the
  // modem refuses them. A dial, an answer, a hang-up, the call list and the causes are asked again.
  switch (ExpectState) {
  case Expect::CPASRead:
  case Expect::CPASTest:
  case Expect::CHLDTest:
  case Expect::CLCCTest:
  case Expect::SCNITest:
  case Expect::ECAMTest:
  case Expect::ECAMRead:
  case Expect::ECAMSet:
  case Expect::CRCTest:
  case Expect::CRCRead:
  case Expect::CRCSet:
  case Expect::CLIPTest:
  case Expect::CLIPRead:
  case Expect::CLIPSet:
  case Expect::TestResult: Verdict = VZelUnansweredVerdict::AsRefused; break;
  case Expect::Nothing:
    // Another peripheral's command may be the one out while the sweep waits for its next step.
    if (SweepStep == Sweep::Listing && Verdict == VZelUnansweredVerdict::AskAgain) Verdict = VZelUnansweredVerdict::AsRefused;
    break;
  default: break;
  }
}

void VZelModemPerif_Calls::ActivePoll(uint32_t Now)
{
  VZelDECTModem& m = *Owner();
  // 1. Stopping a dial, and the cause queries after a failed one.
  if (ExpectState == Expect::DialResult) {
    VZelModemPerifRecord_Call* c = FindCurrentCall();
    if (c && (c->State() == vzmcsDialing || c->State() == vzmcsAlerting)) {
      // A bare CR during a dial makes the modem give it up. Once RawLineSent has put the wanted
      // state to idle, the hang-up below follows if the dial is still running after kHangupRetry.
      if (c->WantedState == vzmcsFinished) {
        SendRaw(Now, "\r");
      } else if (c->WantedState == vzmcsIdle && TimeoutElapsed(c->HangupAttemptTick, kHangupRetry, Now)) {
        c->HangupAttemptTick = Now;
        // "H1" is used until the modem has refused it, which sets H1Support to 2.
        AddCommand(H1Support == 2 ? "+CHUP" : "H1", true, true);
      }
    }
  }
  // Stands before the wait test, so that neither it nor an unready network holds up the end of a
  // failed dial.
  PollCauseQuery(Now);
  // 2.
  if (m.MustWait(Now, this) || !Modem().SlotPerif(VZelModem::SlotNetwork)->IsReadyForUse()) return;
  // 3. Probes and settings.
  if (CHLDSupport == 0) AddCommand("+CHLD=?", false, false);
  if (CLCCSupport == 0) AddCommand("+CLCC=?", false, false);
  if (SCNISupport == 0) AddCommand("^SCNI=?", false, false);
  if (ECAMSupport == 0) AddCommand("*ECAM=?", false, false);
  else if (ECAMSupport == 1) {
    // A wanted -2 means switched on where possible, as in ProbeSetting.
    if (calls_.ActualECAM == 0 && (calls_.WantedECAM == -2 || calls_.WantedECAM == 1)) AddCommand("*ECAM=1", false, false);
    else if (calls_.ActualECAM != 0 && calls_.WantedECAM == 0) AddCommand("*ECAM=0", false, false);
  }
  ProbeSetting("+CRC", CRCSupport, CRCValueSupport, calls_.WantedCRC, calls_.ActualCRC);
  ProbeSetting("+CLIP", CLIPSupport, CLIPValueSupport, calls_.WantedCLIP, calls_.ActualCLIP);
  // 4. Ending calls; after a refusal only once the list has been read again.
  const bool hangupPaused =
      HangupRefused || (HangupRefusedOnce && !TimeoutElapsed(HangupRefusedTick, kHangupRetry, Now));
  // A refused hang-up forces a list read in this pass; ConfirmListRead then lifts the block.
  bool readList = HangupRefused;
  int verdict = 0;
  // The verdict is gathered over all the calls, since a plain "H" ends them all together and its
  // OK finishes every record.
  if (!hangupPaused)
    for (int i = 0; i < calls_.CallCount(); ++i) calls_.CallByIndex(i)->CheckWanted(verdict);
  if (hangupPaused) {
    // Nothing is ended or answered until the list tells what is left.
  } else if (verdict == 1) {
    // Sent on its own unless ModemIdentified found that this modem takes it in a joined line.
    AddCommand("H", !HangupJoinable, !HangupJoinable);
  } else {
    const auto verdictOf = [this](std::initializer_list<VZelModem_CallState> states) {
      int v = 0;
      for (int i = 0; i < calls_.CallCount(); ++i) {
        VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
        for (const VZelModem_CallState s : states)
          if (c->State() == s) c->CheckWanted(v);
      }
      return v;
    };
    // No common end was wanted, so the calls are asked by group. Held calls count only if those
    // ringing or waiting gave no verdict.
    verdict = verdictOf({vzmcsIncoming, vzmcsWaiting});
    if (verdict == 1) {
      AddCommand("+CHUP", false, false);
    } else if (verdict == 0 && verdictOf({vzmcsHeld}) == 1) {
      AddCommand("+CHUP", false, false);
    } else if (CHLDSupport == 1) {
      for (int i = 0; i < calls_.CallCount(); ++i) {
        VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
        if (c->State() != vzmcsActive) continue;
        int v = 0;
        c->CheckWanted(v);
        if (v != 1) continue;
        // 10 plus the position ends that one call: position 2 sends "+CHLD=12", provided the modem
        // listed 12. A call whose position is not known needs the list first.
        if (c->Position > 0 && RangeListContains(CHLDList, 10 + c->Position))
          AddCommand("+CHLD=" + std::to_string(10 + c->Position), false, false);
        else if (c->Position <= 0)
          readList = true;
      }
    }
    // 5. Answering.
    for (int i = 0; i < calls_.CallCount(); ++i) {
      VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
      if ((c->State() == vzmcsIncoming || c->State() == vzmcsWaiting) && c->WantedState == vzmcsActive) {
        AddCommand("A", false, false);
        // Ends the pass, so neither a list read nor a dial is queued behind the answer.
        return;
      }
    }
  }
  // 6. Reading the call list.
  bool inProgress = false;
  for (int i = 0; i < calls_.CallCount(); ++i) {
    const VZelModem_CallState s = calls_.CallByIndex(i)->State();
    // Relies on the enum's order from vzmcsDialing to vzmcsBusy.
    inProgress = inProgress || (s >= vzmcsDialing && s <= vzmcsBusy);
  }
  // Read at once after a refused hang-up, before the first list, or when asked for; otherwise at
  // intervals, and only while a call is in progress.
  if (readList || !ListReadOnce || calls_.ReadAgain ||
      (inProgress && TimeoutElapsed(LastListRead, calls_.ActualECAM == 1 ? kListPollEcam : kListPoll, Now))) {
    if (CLCCSupport == 1) {
      AddCommand("+CLCC", false, true);
      return;
    }
    if (SCNISupport == 1) {
      AddCommand("^SCNI", false, true);
      return;
    }
    // Without either list only the modem's overall activity can be read, which InfoActivity
    // applies to the calls as a whole.
    if (CPASSupport != 2) {
      AddCommand("+CPAS", false, false);
      return;
    }
  }
  // 7. Dialling, after the check of the command line.
  for (int i = 0; i < calls_.CallCount(); ++i) {
    VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
    if (!c->ShouldDial()) continue;
    if (!IsSafeDialString(c->WantedPhone)) {
      // Nothing but dial characters goes into a dial command.
      m.RaiseError(VZelDECTModemError_GeneralDebugLittle,
                   m.GetLanguageText("BadDialString", u"The phone number holds characters that cannot be dialled") +
                       ": " + Escaped(c->WantedPhone));
      // Set to idle before Finish, so that the same number is not tried at the next poll. Finish
      // may free the record, so nothing touches it afterwards.
      c->WantedState = vzmcsIdle;
      c->Finish(vzmcfError);
      return;
    }
    if (SweepStep == Sweep::ReadyToDial) {
      // The last OK must have stood for PreCall before the dial goes out. The semicolon that makes
      // it a voice call is the one TakeCommand looks for.
      std::string refused;
      // As every number that goes to a dial: without the separators people write.
      if (m.LastResultOkFor(Modem().ModemTimeouts().PreCall, Now))
        AddCommand("D" + DialNumber(c->WantedPhone, refused) + (c->WantedType == vzmctData ? "" : ";"), true, true);
      return;
    }
    // One step per pass: AT, then "&V", then AT again. A step advances only if its line was
    // accepted for sending, else it is tried at the next pass.
    if (SweepStep == Sweep::Idle) {
      if (SendLine(Now, "AT")) SweepStep = Sweep::CheckSent;
    } else if (SweepStep == Sweep::CheckSent) {
      // A prompt left from earlier output must not be answered in the new listing.
      PagerPrompt = false;
      if (AddCommand("&V", true, true)) SweepStep = Sweep::Listing;
    } else if (SendLine(Now, "AT")) {
      SweepStep = Sweep::ReadyToDial;
      // Starts the time within which Tick lets the dial follow.
      StepTick = Now;
    }
    // Only the first call that is to be dialled is worked on; others wait for a later pass.
    return;
  }
}

void VZelModemPerif_Calls::PollCauseQuery(uint32_t Now)
{
  for (const CauseQuery& q : kCauseQueries) {
    if (ExpectState != q.ask) continue;
    AddCommand(q.command, true, true);
    if (q.pages) PagerPrompt = false;
    // Restarted for each query, so each has the full time that Tick allows.
    StepTick = Now;
  }
}

void VZelModemPerif_Calls::Tick(uint32_t& Now)
{
  const VZelModemTimeouts& t = Modem().ModemTimeouts();
  // If the dial did not follow in time, the checks count as stale and begin again.
  if (SweepStep == Sweep::ReadyToDial && TimeoutElapsed(StepTick, t.PreCall + t.AfterPlus3, Now)) SweepStep = Sweep::Idle;
  // A prompt is answered only while the output is the listing or a query that pages. If the empty
  // line cannot be sent the flag stays, and the next Tick tries again.
  if (PagerPrompt && ((ExpectState == Expect::Nothing && SweepStep == Sweep::Listing) || PagesAwaited(ExpectState))) {
    if (SendLine(Now, "")) {
      PagerPrompt = false;
      StepTick = Now;
    }
  }
  // One query without an answer ends them all: the remaining ones are skipped, so the end of the
  // call is not delayed further.
  if (InCauseQueries(ExpectState) && ExpectState != Expect::CausesDone && TimeoutElapsed(StepTick, t.AfterPlus3, Now))
    SetExpectState(Expect::CausesDone);
  // This step out of the dial phase is what finishes the call with its pending reason. It also
  // completes a CausesDone set by Stop, and the timeout just above within the same Tick.
  if (ExpectState == Expect::CausesDone) SetExpectState(Expect::Nothing);
  VZelModemPerif::Tick(Now);
}

void VZelModemPerif_Calls::RawLineSent(uint32_t Now, const std::string& Line)
{
  if (Line.empty()) return;
  // A line from elsewhere spoils the checks before a dial. ActivePoll sets its step after SendLine
  // returns, so its own AT does not undo it.
  if (SweepStep == Sweep::CheckSent || SweepStep == Sweep::ReadyToDial) SweepStep = Sweep::Idle;
  // The dial is over by now; a line sent here aborts nothing and must not change the reason.
  if (InCauseQueries(ExpectState)) return;
  if (PendingFinishReason == vzmcf_None) PendingFinishReason = vzmcfAbort;
  for (int i = 0; i < calls_.CallCount(); ++i) {
    VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
    if (!c->MobileTerminated && (c->State() == vzmcsDialing || c->State() == vzmcsAlerting)) {
      // Idle asks ActivePoll for the hang-up command if the dial goes on in spite of the line.
      c->WantedState = vzmcsIdle;
      // The pass's time, which the retry compares with: a live tick can be ahead of it, and a start
      // ahead of Now counts as elapsed, which would send the hang-up at once.
      c->HangupAttemptTick = Now;
    }
  }
}

void VZelModemPerif_Calls::SetExpectState(Expect Value)
{
  if (Value == ExpectState) return;
  // Moving within the dial phase, as from the dial result to the first cause query, keeps the
  // reason; only the step out of it delivers.
  if (InDialPhase(ExpectState) && !InDialPhase(Value) && PendingFinishReason != vzmcf_None) {
    const VZelModem_CallFinishReason reason = PendingFinishReason;
    // The reason is cleared and the new state set before the calls are finished, so a listener
    // that leads back here cannot deliver the reason twice.
    PendingFinishReason = vzmcf_None;
    ExpectState = Value;
    FinishDialling(reason);
    return;
  }
  ExpectState = Value;
}

void VZelModemPerif_Calls::FinishAll(VZelModem_CallFinishReason Reason, bool OutgoingOnly)
{
  // Each call present when the walk begins is visited once, although finishing may free it.
  const std::vector<uint64_t> serials = calls_.Serials();
  for (auto it = serials.rbegin(); it != serials.rend(); ++it) {
    VZelModemPerifRecord_Call* c = calls_.CallBySerial(*it);
    // With OutgoingOnly calls that came in are left alone, as after "H1".
    if (c && (!OutgoingOnly || !c->MobileTerminated)) c->Finish(Reason);
  }
}

void VZelModemPerif_Calls::NameDialAnswer(const std::string& Answer)
{
  for (const uint64_t serial : calls_.Serials()) {
    VZelModemPerifRecord_Call* c = calls_.CallBySerial(serial);
    // Written while the call is still being dialled, so the answer is there when FinishDialling
    // announces the end.
    if (c && !c->MobileTerminated && (c->State() == vzmcsDialing || c->State() == vzmcsAlerting)) c->DialAnswer = Answer;
  }
}

void VZelModemPerif_Calls::FinishDialling(VZelModem_CallFinishReason Reason)
{
  for (const uint64_t serial : calls_.Serials()) {
    VZelModemPerifRecord_Call* c = calls_.CallBySerial(serial);
    // A call that has connected is no longer being dialled and keeps its state.
    if (c && !c->MobileTerminated && (c->State() == vzmcsDialing || c->State() == vzmcsAlerting)) c->Finish(Reason);
  }
}

void VZelModemPerif_Calls::ConfirmListRead(uint32_t Now)
{
  // After a hang-up answered NO CARRIER, a call the list no longer holds was hung up.
  const bool hungUp = std::exchange(HangupNoCarrier, false);
  const std::vector<uint64_t> serials = calls_.Serials();
  for (auto it = serials.rbegin(); it != serials.rend(); ++it) {
    VZelModemPerifRecord_Call* c = calls_.CallBySerial(*it);
    if (!c || !c->Unconfirmed) continue;
    c->Unconfirmed = false;
    // A call may have become idle by its own list line, and then there is nothing to finish.
    if (c->State() != vzmcsIdle) c->Finish(hungUp ? vzmcfHangup : vzmcfLost);
  }
  ListReadOnce = true;
  calls_.ReadAgain = false;
  // The list has told what is left, so hang-ups may go out again.
  HangupRefused = false;
  LastListRead = Now;
  if (!hungUp) return;
  // Example: "H" was answered NO CARRIER. If the list is empty, the call was finished above as
  // hung up and the verdict is not 1. If the list still holds it, the next "H" waits kHangupRetry.
  int verdict = 0;
  for (int i = 0; i < calls_.CallCount(); ++i) calls_.CallByIndex(i)->CheckWanted(verdict);
  if (verdict == 1) {
    // Still up: the hang-up goes again no sooner than a refused one.
    HangupRefusedOnce = true;
    HangupRefusedTick = platform::TickCount();
  }
}

VZelModemPerifRecord_Call* VZelModemPerif_Calls::EnsureCall(int32_t Id, int32_t Direction, VZelModem_CallState State,
                                                           VZelModem_CallType CallType, const std::string* Phone)
{
  std::string phone;
  if (Phone) {
    phone = *Phone;
    DropDialModifier(phone);
  }
  VZelModemPerifRecord_Call* call = nullptr;
  // A positive position identifies the call regardless of direction and number; the scores below
  // are for lines that bring none or a new one.
  if (Id > 0)
    for (int i = 0; i < calls_.CallCount() && !call; ++i)
      if (calls_.CallByIndex(i)->Position == Id) call = calls_.CallByIndex(i);
  if (!call) {
    // With neither a known position nor a direction no record is chosen or made, and callers get
    // nullptr.
    if (Direction != 0 && Direction != 1) return nullptr;
    int best = 0;
    for (int i = 0; i < calls_.CallCount(); ++i) {
      VZelModemPerifRecord_Call* c = calls_.CallByIndex(i);
      const VZelModem_CallState s = c->State();
      // These states do not show who called, so MobileTerminated decides; the others imply it.
      const bool settled = s == vzmcsFinished || s == vzmcsIdle || s == vzmcsActive || s == vzmcsHeld;
      const bool outgoing = s == vzmcsDialing || s == vzmcsAlerting || (settled && !c->MobileTerminated);
      const bool incoming = s == vzmcsIncoming || s == vzmcsWaiting || (settled && c->MobileTerminated);
      int score = 0;
      bool asked = false;
      // The score adds how well the state fits to how well the number fits. For an outgoing call,
      // one being dialled with the same number gets 100 + 2000 = 2100, an idle one with that
      // number 2040, and one being dialled with another number 100 - 2000 = -1900.
      if (outgoing) {
        asked = Direction == 0;
        if (!asked) score = -2000;
        else if (s == vzmcsFinished) score = 20;
        else if (s == vzmcsIdle) score = 40;
        else if (s == vzmcsDialing || s == vzmcsAlerting) score = 100;
        else if (s == vzmcsActive) score = 80;
        else score = 60;
      } else if (incoming) {
        asked = Direction == 1;
        if (!asked) score = -2000;
        else if (s == vzmcsFinished) score = -2000;
        else if (s == vzmcsIdle) score = 40;
        else if (s == vzmcsActive) score = 80;
        else if (s == vzmcsHeld) score = 60;
        else score = 100;
      }
      if (asked) {
        // Without a number to compare, or with none recorded yet, the state decides. A finished
        // call's number is not compared.
        if (!Phone) score += 10;
        else if (s == vzmcsFinished) {
        } else if (c->Phone() == phone) score += 2000;
        else if (c->Phone().empty()) score += 10;
        else score -= 2000;
      }
      // A stranger ringing in is another call than the program's own, which may wait to be dialled:
      // the ring must not take over its record.
      if (outgoing && Direction == 1 && State != vzmcsActive) continue;
      // The highest score wins, and the first record on a tie.
      if (!call || score > best) {
        call = c;
        best = score;
      }
    }
  }
  if (!call) {
    call = calls_.AddCall();
    // The dial was already under way when the record was made, so the call is taken as wanted;
    // otherwise no one would have asked for it.
    if (Direction == 0 && State == vzmcsDialing) call->WantedState = vzmcsActive;
  }
  if (Direction == 0) {
    call->MobileTerminated = false;
  } else {
    // A hang-up the application asked for stays asked for, whatever the modem repeats.
    call->MobileTerminated = true;
  }
  // The setters announce changes and a listener may free the record, so after each of them it is
  // looked up again by its serial.
  const uint64_t serial = call->Serial();
  if (CallType != vzmctUnknown) call->SetCallType(CallType);
  if (Phone && (call = calls_.CallBySerial(serial))) {
    Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle,
                        "ensureCall(id=" + std::to_string(call->Position) + " dir=" + std::to_string(Direction) +
                            " stat=" + CallStateName(State) + " typ=" + CallTypeName(CallType) + " phone=" + phone + ")");
    call->SetPhone(phone);
  }
  // A handler of the announcements may have freed the record.
  if (!(call = calls_.CallBySerial(serial))) return nullptr;
  call->SetState(State);
  // May be nullptr even for a call just found; callers test it before use.
  return calls_.CallBySerial(serial);
}

void VZelModemPerif_Calls::ResultReceived(uint32_t Now, int32_t Code, bool& Handled)
{
  // A dial that did not connect keeps the modem's answer, which names why.
  if (ExpectState == Expect::DialResult && (Code == 3 || Code == 4 || (Code >= 6 && Code <= 8)))
    NameDialAnswer(Owner()->LastResultLine());
  switch (Code) {
  case 0: ResultOk(Now); return;
  case 1:
    if (Owner()->DataMode().GetActual() == 3) return; // the phone's CONNECT into OBEX mode is no call
    // CONNECT to a dial belongs to the outgoing call; at other times it is booked as an incoming
    // one.
    EnsureCall(-1, ExpectState == Expect::DialResult ? 0 : 1, vzmcsActive, vzmctData, nullptr);
    return;
  case 2: EnsureCall(0, 1, vzmcsAlerting, vzmctUnknown, nullptr); return;
  case 3:
  case 6:
  case 7:
  case 8:
    if (ExpectState == Expect::DialResult) {
      ExpectState = Expect::CEERToAsk; // the cause queries keep the reason pending
      StepTick = Now;
      if (Code == 3 || Code == 8) {
        // A dial stopped by the program also ends in NO CARRIER; the abort noted by RawLineSent
        // stays the reason then. Code 8, no answer, shares the reason of code 3.
        if (PendingFinishReason != vzmcfAbort) PendingFinishReason = vzmcfNOCARRIER;
      } else {
        PendingFinishReason = Code == 6 ? vzmcfNODIALTONE : vzmcfBUSY;
      }
    } else if (Code == 3 && (ExpectState == Expect::HangupResult || ExpectState == Expect::CHUPResult) &&
               (CLCCSupport == 1 || SCNISupport == 1)) {
      // Modems answer a hang-up NO CARRIER when the call went, and some when it did not: the list
      // tells which. A call it still holds is one whose hang-up was refused.
      SetExpectState(Expect::Nothing);
      HangupNoCarrier = true;
      // Holds back further hang-ups and makes ActivePoll read the list at once.
      HangupRefused = true;
    } else {
      SetExpectState(Expect::Nothing);
      // The carrier went outside a dial: a connected call is over now, not at the next list read
      // (a hang-up asked meanwhile would otherwise name it as ours).
      if (Code == 3) FinishConnected(vzmcfLost);
    }
    return;
  case 4: ResultError(Handled); return;
  default: SetExpectState(Expect::Nothing); return;
  }
}

void VZelModemPerif_Calls::ResultOk(uint32_t Now)
{
  // An OK also ends a query that brought no usable line, and the next one follows.
  if (const CauseQuery* q = QueryAwaiting(ExpectState)) return SetExpectState(q->next);
  switch (ExpectState) {
  case Expect::HangupResult:
    SetExpectState(Expect::Nothing);
    FinishAll(vzmcfHangup, false);
    return;
  case Expect::HangupH1Result:
    SetExpectState(Expect::Nothing);
    // Confirms "H1" for later dials; only outgoing calls are finished by it.
    H1Support = 1;
    FinishAll(vzmcfHangup, true);
    return;
  case Expect::CLCCList:
  case Expect::SCNIList:
    // The list is over before its outcome is applied, so listeners told of finished calls do not
    // meet a list still expected.
    SetExpectState(Expect::Nothing);
    ConfirmListRead(Now);
    return;
  case Expect::CLCCTest: CLCCSupport = 1; break;
  case Expect::SCNITest: SCNISupport = 1; break;
  case Expect::ECAMSet: {
    // Cut from a copy, so LastParam stays whole. The default lies far outside the settings' values
    // and shows that no number was there.
    std::string p = LastParam;
    const int v = CutInt(p, -100000);
    if (v != -100000) calls_.SetActualECAM(v);
    break;
  }
  case Expect::CRCTest:
    // Reached only if the test brought no line, since InfoSetting moves the state on when one
    // comes. Both values are then assumed to be available.
    if (CRCSupport == 0) {
      CRCSupport = 1;
      CRCValueSupport[0] = CRCValueSupport[1] = 1;
    }
    break;
  case Expect::CRCSet:
  case Expect::CLIPSet: {
    std::string p = LastParam;
    const int v = CutInt(p, -100000);
    if (v == -100000) break;
    if (ExpectState == Expect::CRCSet) calls_.SetActualCRC(v);
    else calls_.SetActualCLIP(v);
    break;
  }
  default: break;
  }
  SetExpectState(Expect::Nothing);
}

void VZelModemPerif_Calls::NoteHangupRefused()
{
  // Asked again only after the list, which a modem without one cannot give: it is asked on.
  HangupRefused = CLCCSupport == 1 || SCNISupport == 1;
  // Starts the pause of kHangupRetry, which also holds for a modem without a list.
  HangupRefusedOnce = true;
  HangupRefusedTick = platform::TickCount();
}

void VZelModemPerif_Calls::ResultError(bool& Handled)
{
  Handled = true;
  // A refused cause query does not end the chain; the next one is asked.
  if (const CauseQuery* q = QueryAwaiting(ExpectState)) return SetExpectState(q->next);
  switch (ExpectState) {
  case Expect::CPASRead: CPASSupport = 2; break;
  case Expect::DialResult:
    // A refused dial is a failed call the user is told about, not a silent end.
    PendingFinishReason = vzmcf_None;
    // Set directly with the reason cleared, because the calls are finished here with an error of
    // their own and without cause queries.
    ExpectState = Expect::Nothing;
    Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle, Owner()->GetLanguageText("CallFailed", u"call failed"));
    FinishDialling(vzmcfError);
    return;
  // From now on a dial is stopped by "+CHUP".
  case Expect::HangupH1Result: H1Support = 2; break;
  case Expect::HangupResult:
  case Expect::CHUPResult: NoteHangupRefused(); break;
  case Expect::CHLDTest:
    CHLDSupport = 2;
    CHLDList.clear();
    break;
  // A refused test is an answer too: 2 stops the probing and lets IsReady go on.
  case Expect::CLCCTest: CLCCSupport = 2; break;
  case Expect::SCNITest: SCNISupport = 2; break;
  case Expect::ECAMTest: ECAMSupport = 2; break;
  case Expect::CRCTest: CRCSupport = 2; break;
  case Expect::CLIPTest: CLIPSupport = 2; break;
  default:
    // Handled is shared: an error another peripheral expected stays expected.
    if (SweepStep != Sweep::Idle && SweepStep != Sweep::CheckSent) Handled = true;
    break;
  }
  SetExpectState(Expect::Nothing);
}

void VZelModemPerif_Calls::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  VZelDECTModem& m = *Owner();
  const int32_t code = m.LastResult();
  // A line that comes between the last check and the dial shows that the modem is not quiet, for
  // example because a call rings in; the checks start again.
  if (Line && SweepStep == Sweep::ReadyToDial) {
    m.RaiseError(VZelDECTModemError_GeneralDebugDebug, "PCSS=AT2: recv(" + Escaped(*Line) + ")");
    // A blank line is none, also when its CR came as a piece of its own.
    if (Line->find_first_not_of("\r\n") != std::string::npos && code == -1) SweepStep = Sweep::Idle;
  }
  if (Line && Line->find(VZelModem::kPagerPrompt) != std::string::npos) {
    if (SweepStep == Sweep::Listing || PagesAwaited(ExpectState)) PagerPrompt = true;
  }
  // No line means a final result.
  if (!Line) return ResultReceived(Now, code, Handled);
  if (code == -2) {
    // A joined line that failed may have failed at its hang-up; NO CARRIER there may also mean the
    // call went, which the list read before the next attempt tells.
    if (ExpectState == Expect::HangupResult || ExpectState == Expect::CHUPResult) {
      NoteHangupRefused();
      // Noted only if there is a list to settle it; HangupRefused was just set by that condition.
      HangupNoCarrier = HangupRefused && m.LastResultLine() == "NO CARRIER";
    }
    SetExpectState(Expect::Nothing);
    return;
  }
  if (code == -1) InfoLine(Now, *Line, Final, Handled);
}

uint32_t VZelModemPerif_Calls::ConnectWaitIn(const std::string& up)
{
  const auto digit = [&](size_t i) { return i < up.size() && std::isdigit(static_cast<unsigned char>(up[i])); };
  for (size_t at = up.find('S'); at != std::string::npos; at = up.find('S', at + 1)) {
    // An S inside a word or after a digit does not begin a register name.
    if (at > 0 && std::isalnum(static_cast<unsigned char>(up[at - 1]))) continue;
    size_t i = at + 1;
    while (i < up.size() && up[i] == '0') ++i;
    // Leading zeros were skipped, so "S7:", "S07=" and "S007:" all match, while "S70:" does not.
    if (i + 1 >= up.size() || up[i] != '7' || (up[i + 1] != ':' && up[i + 1] != '=')) continue;
    uint32_t seconds = 0;
    size_t digits = 0;
    // "S07:060" reads 0, 6, 0 and gives 60. Stopping at four digits keeps the sum far from
    // overflow.
    for (i += 2; digit(i) && digits < 4; ++i, ++digits) seconds = seconds * 10 + uint32_t(up[i] - '0');
    // A register holds 0 to 255; anything else is no value of it.
    return digits > 0 && seconds > 0 && seconds <= 255 ? seconds : 0;
  }
  return 0;
}

void VZelModemPerif_Calls::InfoLine(uint32_t Now, const std::string& Line, bool& Final, bool& Handled)
{
  const std::string up = Upper(Line);
  // The listing before a dial shows how long this modem waits for a carrier; a value that is
  // missing or out of range leaves ConnectWait alone.
  if (SweepStep == Sweep::Listing)
    if (const uint32_t seconds = ConnectWaitIn(up)) ConnectWait = seconds;
  // One handler per kind of answer; each says whether the line was its own.
  if (InfoRing(Line, up) || InfoCallList(Line, Final, Handled) || InfoSiemensCallList(Line, Final, Handled) ||
      InfoHoldModes(Line, Final, Handled) || InfoActivity(Now, Line, Final, Handled) ||
      InfoEricssonMode(Line, up, Final, Handled) || InfoEricssonCall(Line, Final, Handled) ||
      InfoSetting(Line, up, Final, Handled))
    return;
  // Comes last because an answer to "S86?" is a bare number without a prefix, which the handlers
  // above must have had the chance to refuse.
  CauseLine(Line, up, Handled);
  // A setting has no answer line: a line nobody takes is the next command's, so the setting ended.
  const bool setting = ExpectState == Expect::CRCSet || ExpectState == Expect::CLIPSet || ExpectState == Expect::ECAMSet;
  if (setting && !Final && !Handled && Line.find_first_not_of("\r\n") != std::string::npos) Final = true;
}

bool VZelModemPerif_Calls::InfoRing(const std::string& Line, const std::string& up)
{
  std::string rest;
  if (!RestAfter(Line, up, "+CRING:", rest)) return false;
  rest = Upper(Trim(rest));
  // The line is claimed although it names no type, but no call is made from it.
  if (rest.empty()) return true;
  if (VZelModemPerifRecord_Call* c = EnsureCall(0, 1, vzmcsWaiting, rest == "VOICE" ? vzmctVoice : vzmctUnknown, nullptr))
    c->WantedState = vzmcsWaiting;
  return true;
}

bool VZelModemPerif_Calls::InfoCallList(const std::string& Line, bool& Final, bool& Handled)
{
  std::string rest;
  if (!RestAfter(Line, Line, "+CLCC: ", rest)) return false;
  // A list line while no list is being read is not an answer to the command out now, so it is
  // passed on as final.
  if (ExpectState != Expect::CLCCList) {
    Final = true;
    return true;
  }
  Handled = true;
  // Each variable is initialised before the next, so the fields are read from left to right; as
  // arguments of a single call their order would not be fixed. "1,0,3,0,0" gives position 1,
  // outgoing, alerting, voice.
  const int id = FieldInt(rest, -1), dir = FieldInt(rest, -1), stat = FieldInt(rest, -1), mode = FieldInt(rest, -1);
  // Read only to bring the number to the front.
  FieldInt(rest, 0); // multiparty
  const std::string phone = PhoneField(rest);
  static const VZelModem_CallState kStat[] = {vzmcsActive,   vzmcsHeld,     vzmcsDialing,
                                              vzmcsAlerting, vzmcsIncoming, vzmcsWaiting};
  // A status outside the table still means a call exists, so it counts as active.
  const VZelModem_CallState state = stat >= 0 && stat <= 5 ? kStat[stat] : vzmcsActive;
  const VZelModem_CallType type = mode == 0 ? vzmctVoice : mode == 1 ? vzmctData : mode == 2 ? vzmctFax : vzmctUnknown;
  // Clears the mark set when the list was asked for, so ConfirmListRead keeps the call.
  if (VZelModemPerifRecord_Call* c = EnsureCall(id, dir, state, type, &phone)) c->Unconfirmed = false;
  return true;
}

bool VZelModemPerif_Calls::InfoSiemensCallList(const std::string& Line, bool& Final, bool& Handled)
{
  std::string rest;
  if (!RestAfter(Line, Line, "^SCNI: ", rest)) return false;
  if (ExpectState != Expect::SCNIList) {
    Final = true;
    return true;
  }
  Handled = true;
  const int id = FieldInt(rest, -1), status = FieldInt(rest, -1);
  const std::string phone = PhoneField(rest);
  // A line that ends after the position gives -1, a place without a call, hence idle.
  const VZelModem_CallState state = status == -1 ? vzmcsIdle : status == 0 ? vzmcsHeld : status == 2 ? vzmcsWaiting : vzmcsActive;
  if (VZelModemPerifRecord_Call* c = EnsureCall(id, 0, state, vzmctUnknown, &phone)) c->Unconfirmed = false;
  return true;
}

bool VZelModemPerif_Calls::InfoHoldModes(const std::string& Line, bool& Final, bool& Handled)
{
  std::string rest;
  if (!RestAfter(Line, Line, "+CHLD: ", rest)) return false;
  if (ExpectState != Expect::CHLDTest) {
    Final = true;
    return true;
  }
  Handled = true;
  CHLDSupport = 1;
  CHLDList.clear();
  // The outer brackets go, so that the modes can be cut one by one.
  if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') rest = rest.substr(1, rest.size() - 2);
  while (!rest.empty()) {
    std::string field;
    CutToken(rest, field);
    if (field.empty()) continue;
    // The X stands for a call's position: 1X becomes 11 to 17, which is what ActivePoll looks up
    // as 10 plus the position.
    if (field == "1X") field = "11-17";
    else if (field == "2X") field = "21-27";
    bool bad = false;
    std::string list;
    ParseRangeList("(" + field + ")", bad, list);
    CHLDList = RangeListUnion(CHLDList, list);
  }
  return true;
}

bool VZelModemPerif_Calls::InfoActivity(uint32_t Now, const std::string& Line, bool& Final, bool& Handled)
{
  std::string rest;
  if (!RestAfter(Line, Line, "+CPAS: ", rest)) return false;
  CPASSupport = 1;
  if (ExpectState == Expect::CPASRead) {
    Handled = true;
    // The answer is in; only its final result is still due.
    SetExpectState(Expect::TestResult);
    const int v = CutInt(rest, -1);
    // 0 means that the modem has no call. It therefore counts as a list read that found nothing,
    // for a modem without a list.
    if (v == 0) {
      FinishAll(vzmcfLost, false);
      ListReadOnce = true;
      calls_.ReadAgain = false;
      LastListRead = Now;
    } else if (v == 4) {
      // 4 means a call in progress, so those still being set up are taken as connected. By serial,
      // since SetState may free the record.
      for (const uint64_t serial : calls_.Serials()) {
        VZelModemPerifRecord_Call* c = calls_.CallBySerial(serial);
        if (c && (c->State() == vzmcsDialing || c->State() == vzmcsAlerting || c->State() == vzmcsIncoming ||
                  c->State() == vzmcsWaiting))
          c->SetState(vzmcsActive);
      }
    }
  } else if (ExpectState == Expect::CPASTest) {
    Handled = true;
    SetExpectState(Expect::TestResult);
  } else {
    Final = true;
  }
  return true;
}

bool VZelModemPerif_Calls::InfoEricssonMode(const std::string& Line, const std::string& up, bool& Final, bool& Handled)
{
  std::string rest;
  if (!RestAfter(Line, up, "*ECAM: ", rest)) return false;
  if (ExpectState == Expect::ECAMTest) {
    Handled = true;
    ECAMSupport = 1;
    SetExpectState(Expect::TestResult);
  } else if (ExpectState == Expect::ECAMRead) {
    Handled = true;
    const int v = CutInt(rest, -1);
    if (v == 0 || v == 1) {
      ECAMSupport = 1;
      calls_.SetActualECAM(v);
    } else {
      // A mode other than 0 or 1 cannot be switched here, so it is treated as not supported.
      ECAMSupport = 2;
    }
  } else {
    Final = true;
  }
  return true;
}

bool VZelModemPerif_Calls::InfoEricssonCall(const std::string& Line, bool& Final, bool& Handled)
{
  std::string rest;
  if (!RestAfter(Line, Line, "*ECAV: ", rest)) return false;
  // These reports come unasked, so they are taken whatever is expected.
  Handled = true;
  const int ccid = FieldInt(rest, -1), status = FieldInt(rest, -1), calltype = FieldInt(rest, -1);
  // Indexed by the status. -1 means that the status does not show the direction: EnsureCall then
  // finds the call by its position or not at all.
  static const struct {
    int dir;
    VZelModem_CallState state;
  } kStatus[] = {{-1, vzmcsIdle}, {0, vzmcsDialing},   {0, vzmcsAlerting}, {-1, vzmcsActive},
                 {-1, vzmcsHeld}, {1, vzmcsIncoming}, {1, vzmcsWaiting},  {-1, vzmcsBusy}};
  const int dir = status >= 0 && status <= 7 ? kStatus[status].dir : -1;
  const VZelModem_CallState state = status >= 0 && status <= 7 ? kStatus[status].state : vzmcsActive;
  const VZelModem_CallType type =
      calltype == 0 ? vzmctVoice : calltype == 1 ? vzmctData : calltype == 2 ? vzmctFax : vzmctUnknown;
  if (state == vzmcsDialing) {
    // The number is read for an outgoing dial only; with the other states it is passed as not
    // known, which leaves the recorded one alone.
    const std::string phone = PhoneField(rest);
    EnsureCall(ccid, dir, state, type, &phone);
  } else {
    EnsureCall(ccid, dir, state, type, nullptr);
  }
  return true;
}

bool VZelModemPerif_Calls::InfoSetting(const std::string& Line, const std::string& up, bool& Final, bool& Handled)
{
  std::string rest;
  struct Setting {
    const char* prefix;
    Expect test, read;
    uint8_t& support;
    uint8_t* values;
    int32_t& actual;
  };
  // Built anew on each call, as the entries refer to this object's own members and are written
  // through.
  const Setting settings[] = {
      {"+CRC: ", Expect::CRCTest, Expect::CRCRead, CRCSupport, CRCValueSupport, calls_.ActualCRC},
      {"+CLIP: ", Expect::CLIPTest, Expect::CLIPRead, CLIPSupport, CLIPValueSupport, calls_.ActualCLIP}};
  for (const Setting& s : settings) {
    if (!RestAfter(Line, up, s.prefix, rest)) continue;
    if (ExpectState == s.test) {
      Handled = true;
      s.support = 1;
      bool bad = false;
      std::string list;
      ParseRangeList(Trim(rest), bad, list);
      // 1 is offered, 2 is not; ProbeSetting steps over the 2. The answer (0) gives 1 for value 0
      // and 2 for value 1.
      for (int v = 0; v <= 1; ++v) s.values[v] = RangeListContains(list, v) ? 1 : 2;
      SetExpectState(Expect::TestResult);
    } else if (ExpectState == s.read) {
      Handled = true;
      const int v = CutInt(rest, -1);
      if (v == 0 || v == 1) {
        // A value read back is evidently supported, whatever the test said.
        s.values[v] = 1;
        s.actual = v;
      }
    } else if (s.read == Expect::CLIPRead) {
      // The presentation of an incoming caller; a bare number and type answer a later "+CLIP?".
      const std::string phone = PhoneField(rest);
      // A caller's line carries more fields after the type. If nothing is left, it was only a
      // number and a type, and no call is made from it.
      if (Trim(rest).empty()) {
        Final = true;
      } else {
        Handled = true;
        EnsureCall(0, 1, vzmcsIncoming, vzmctUnknown, &phone);
      }
    } else {
      Final = true;
    }
    return true;
  }
  return false;
}

void VZelModemPerif_Calls::CauseLine(const std::string& Line, const std::string& up, bool& Handled)
{
  std::string rest;
  if (RestAfter(Line, up, "+CEER: ", rest)) {
    rest = Upper(Trim(rest));
    if (!rest.empty() && ExpectState == Expect::CEERAnswer) {
      Handled = true;
      // The call is still being dialled here, because its finish waits for the queries; that is
      // how FindCurrentCall can find it.
      if (VZelModemPerifRecord_Call* c = FindCurrentCall()) c->CEER = rest;
      SetExpectState(Expect::CEERResult);
    }
    return;
  }
  if (ExpectState == Expect::S86Answer) {
    const std::string t = Trim(Line);
    // Nine digits at most fit an int, so stoi cannot overflow.
    if (!t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos) {
      Handled = true;
      if (VZelModemPerifRecord_Call* c = FindCurrentCall()) c->S86 = std::stoi(t);
      SetExpectState(Expect::S86Result);
    }
    return;
  }
  if (ExpectState == Expect::I11Answer) {
    size_t a = 0;
    while (a < up.size() && up[a] == ' ') ++a;
    const std::string head = up.substr(a);
    static const char kCause[] = "CALL TERMINATION CAUSE";
    if (RestAfter(head, head, kCause, rest) && !rest.empty()) {
      Handled = true;
      // `a` and the prefix length hold for Line as well, since `up` differs from it in case only.
      // sizeof counts the closing null, hence the 1.
      std::string text = Trim(Line.substr(a + sizeof kCause - 1, rest.size()));
      // From " : 17" trimming leaves ": 17", and without the colon 17 is stored; a text without a
      // number gives -1.
      if (!text.empty() && text[0] == ':') text = Trim(text.substr(1));
      if (VZelModemPerifRecord_Call* c = FindCurrentCall()) c->I11 = CutInt(text, -1);
      SetExpectState(Expect::I11Result);
    }
  }
}

std::string VZelModemPerif_Calls::GetHint() { return Owner()->GetLanguageText("HintCalls", u"Calls"); }

bool VZelModemPerif_Calls::IsReady()
{
  // A fixed-line modem needs none of this; the operation peripheral that tells it is not built yet.
  // A modem that lists no calls in any form has no list to wait for.
  const bool noList = CLCCSupport == 2 && SCNISupport == 2 && CPASSupport == 2;
  // A flag still 0 is a probe not yet answered. CRC and CLIP are not waited for, as calls can be
  // followed without them.
  return CLCCSupport != 0 && SCNISupport != 0 && ECAMSupport != 0 && CHLDSupport != 0 && (ListReadOnce || noList);
}

void VZelModemPerif_Calls::CollectDataModeVotes(bool& Unready, bool& WantData)
{
  // Until the probes and the first list are through, this peripheral votes unready on its own
  // account; the calls then add their votes.
  if (!IsReady()) Unready = true;
  for (int i = 0; i < calls_.CallCount(); ++i) calls_.CallByIndex(i)->CollectVote(Unready, WantData);
}
