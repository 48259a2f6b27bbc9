/*
 * Drives the session with a device of protocol 4 or 5 as a state machine. ReceiveFrame passes
 * frames to RunSteps, and Step hands each one to the handler of the current state, which may send,
 * change state or set again to go on at once. Connecting runs from AskProtocol through identity,
 * challenge, password, login and parameters to Idle, where transfers, polling and keep-alive
 * begin. The request flags on the engine say what is wanted, while Retries and LastTime are shared
 * by the waiting states, so a handler that sends must restart them for the state that waits.
 */
#include "protocol/Kx7v4.h"

#include "foundation/ZelLanguage.h"
#include "protocol/KxCheckedFrame.h"

#include <algorithm>
#include <utility>

using namespace kxframe;

namespace {

constexpr uint8_t kCmdAuthRequest = 0x11;
constexpr uint8_t kCmdLogin = 0x12;
constexpr uint8_t kCmdExtra = 0x13;
constexpr uint8_t kCmdError = 0x90;
// Logout is the login command with this single byte. A login puts 0x80 plus Retries in the same
// place, so Retries must stay below 5 there: 5 would also give 0x85.
constexpr uint8_t kLogoutByte = 0x85;

// The two login requests and their replies, which carry the request's number with the top bit set:
// 0x11 is answered by 0x91, 0x12 by 0x92.
bool IsSecretCommand(uint8_t c) { return c == 0x11 || c == 0x12 || c == 0x91 || c == 0x92; }

} // namespace

// Builds the 22-byte answer to a method 1 challenge. Byte 0 is the method; each later byte is the
// challenge byte at the same index XORed with the repeated password, where one zero byte ends
// every round. With the password "AB" the cycle is 3: r[1] uses 'A', r[2] uses 'B', r[3] uses zero
// and r[4] uses 'A' again.
std::vector<uint8_t> Kx7LoginResponse(const std::vector<uint8_t>& challenge, const std::string& password)
{
  std::vector<uint8_t> r(22, 0);
  r[0] = 1;
  // The extra one is the zero that ends each round. It also keeps the modulo below from dividing
  // by zero when the password is empty.
  const size_t cycle = password.size() + 1;
  for (size_t k = 2; k <= 22; ++k) {
    const size_t i = (k - 2) % cycle;
    const uint8_t p = i < password.size() ? uint8_t(password[i]) : 0;
    // A challenge that is too short counts as zero past its end, so the answer keeps its full
    // length.
    const uint8_t c = k - 1 < challenge.size() ? challenge[k - 1] : 0;
    r[k - 1] = uint8_t(c ^ p);
  }
  return r;
}

// Returns a copy in which the data of a login request or reply is replaced by '*'. The command,
// the frame end and the length stay as they were, and other commands come back unchanged.
std::string Kx7MaskSecretFrame(std::string_view frame)
{
  std::string out(frame);
  // Up to two frame ends may stand before the command. Without stepping over them the test below
  // would look at a frame end instead of the command and leave the secret readable.
  size_t cmd = 0;
  while (cmd < out.size() && cmd < 2 && out[cmd] == kFrameEnd) ++cmd;
  if (cmd >= out.size() || !IsSecretCommand(uint8_t(out[cmd]))) return out;
  size_t end = out.find(kFrameEnd, cmd + 1);
  // A frame cut off before its end is masked up to the last character.
  if (end == std::string::npos) end = out.size();
  for (size_t i = cmd + 1; i < end; ++i) out[i] = '*';
  return out;
}

// ---------------------------------------------------------------------------------------------
// TKX7v4

TKX7v4::TKX7v4(QObject* Owner, VZelCommunicationComponent* channel, int Major) : TKXImageEngine(Owner, channel)
{
  SetStateMachine(std::make_unique<TKX7v4Internal>(*this, Major));
}

TKX7v4::~TKX7v4() = default;

// Without a handler the password stays empty, which OnEnterPassword takes as a refusal and answers
// by dropping the requests and logging out.
void TKX7v4::DoGetPassword(int method, std::string& Password, Tristate& prevWasGood)
{
  if (OnGetPassword) OnGetPassword(this, method, Password, prevWasGood);
}

// Hands over a password that was asked for outside the step. It only stores the answer;
// OnEnterPassword picks it up on a later step. Answers that nobody waits for are ignored, and of
// several answers the first one counts.
void TKX7v4::AnswerPassword(const std::string& password, Tristate prevWasGood)
{
  if (!passwordWaiting_ || passwordAnswered_) return;
  passwordAnswer_ = password;
  answeredPrev_ = prevWasGood;
  passwordAnswered_ = true;
}

void TKX7v4::ForgetPasswordAnswer()
{
  passwordAnswer_.clear();
  passwordWaiting_ = passwordAnswered_ = false;
}

// Looks the key up in the engine's own subsection, for example "Main.KX7v4" when LanguageSection
// is "Main". Without a language or a section the default text is used.
std::u16string TKX7v4::Translate(const std::string& Key, const std::u16string& Default) const
{
  if (!Language || LanguageSection.empty()) return Default;
  return Language->GetTextW(LanguageSection + ".KX7v4", Key, Default);
}

std::string TKX7v4::TranslateA(const std::string& Key, const std::u16string& Default) const
{
  return VZelLanguage::WideToStr(Translate(Key, Default), -1);
}

// ---------------------------------------------------------------------------------------------
// TKX7v4Internal: plumbing

TKX7v4Internal::TKX7v4Internal(TKX7v4& engine, int major)
    : TKXTransferInternal(engine, StatesOf<TKX7v4Internal>({.TurnEnd = Idle,
                                                            .Restart = Logout,
                                                            .AskProtocol = AskProtocol,
                                                            .WriteStart = WriteStart,
                                                            .WriteTurnMode = WriteWindowStart,
                                                            .ReadStart = ReadStart,
                                                            .ReadTurnMode = ReadBlocksStart}),
                          {.AddressWidth = 4, .ShortFrame = 25}),
      ProtocolMajor(major)
{
}

void TKX7v4Internal::SendRaw(std::string_view text) { E().SendComData(text); }

void TKX7v4Internal::SendCommand(uint8_t cmd, const std::vector<uint8_t>& data)
{
  SendRaw(BuildFrameOf(cmd, data, ProtocolMajor));
}

bool TKX7v4Internal::IsReply(std::string_view frame, uint8_t cmd, size_t moreThan) const
{
  return frame.size() > moreThan && uint8_t(frame[0]) == cmd;
}

// Frames under three characters do not count as a sign of life, but they still run the steps.
// Handlers also run with an empty frame, and several of them do their work only then.
void TKX7v4Internal::ReceiveFrame(VZelGeneralDistributor*, TChannelKey Channel, uint32_t& TheTime,
                                  std::string_view Data, bool& processed)
{
  if (!TakesFrame(Channel, Data, processed, ProtocolMajor, "KX7v4")) return;
  if (Data.size() >= 3) Heard(TheTime);
  RunSteps(TheTime, Data);
}

FrameClaim TKX7v4Internal::ClaimNext(std::string_view pending, int direction) const
{
  return direction == 0 ? ClaimReceivedOf(pending, ProtocolMajor) : ClaimSentOf(pending, ProtocolMajor);
}

// Joins four bytes, lowest first: 00 10 00 00 gives 4096. Values above 0x6FFFFFFF come back as -1,
// so callers that store the result unsigned get the type's largest value.
long TKX7v4Internal::ReadLE32(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
  const uint32_t v = uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
  return v > 0x6FFFFFFFu ? -1 : long(v);
}

// Turns an error frame into a translated message. The first two decoded bytes form the code, so 12
// 01 reads "1201", and the second of them chooses the text. The order of the tests matters: the
// two-byte case must return before the next line reads d[2].
std::string TKX7v4Internal::DecodeError(std::string_view Frame) const
{
  const std::vector<uint8_t> d = DecodeHex(Frame);
  const auto code = [&] { return HexDigits(unsigned(d[0]) << 8 | d[1], 4); };
  const auto text = [&](const char* key, const std::u16string& def, const KxErrorParams& args) {
    return FormatArgs(E().TranslateA(key, def), args);
  };
  if (d.size() >= 2) {
    if (d[1] == 0) return text("ErrorNotCfgMode", u"Zařízení není v konfiguračním režimu (chyba %1)", {code()});
    if (d[1] == 1 && d.size() == 2) return text("ErrorAuthRequired", u"Je vyžadována autentizace (chyba %1)", {code()});
    if (d[1] == 1 && d[2] != 0) return text("ErrorAuthRequiredX", u"Je vyžadována autentizace (chyba %1)", {code()});
    if (d[1] == 1) return text("ErrorAuthRequired", u"Je vyžadována autentizace", {code()});
    // The address arrives low byte first: d[3] = 34 and d[4] = 12 (hex) are shown as 1234.
    if (d[1] == 0xF5 && d.size() > 4 && d[2] == 0)
      return text("ErrorCannotWriteAddr", u"Nelze zapisovat na adresu %2 v paměti EEPROM (chyba %1)",
                  {std::string("090500"), HexDigits(unsigned(d[3]) | unsigned(d[4]) << 8, 4)});
  }
  // Falls back to the raw digits, without the command character and the last two characters. The
  // length test keeps the subtraction from wrapping round on a very short frame.
  const std::string digits = Frame.size() >= 3 ? std::string(Frame.substr(1, Frame.size() - 3)) : std::string();
  return text("ErrorUnknown", u"Neznama chyba %1", {digits});
}

bool TKX7v4Internal::LostSession(std::string_view frame) const
{
  // Not in configuration mode (0), or authentication required (1): the device forgot the login.
  if (!IsError(frame)) return false;
  const std::vector<uint8_t> d = DecodeHex(frame);
  return d.size() >= 2 && (d[1] == 0 || d[1] == 1);
}

// The lengths are exclusive, so 0x85 needs at least 11 characters: the command and the ten digits
// of the five header bytes that BlockReply reads. BlockReply and BufferAck rely on these limits
// before they pick out their fields.
bool TKX7v4Internal::IsReplyOf(std::string_view frame, uint8_t reply) const
{
  // The least lengths this engine's table asks of the replies the transfer reads.
  switch (reply) {
  case 0x87: return IsReply(frame, reply, 4);
  case 0x82: return IsReply(frame, reply, 12);
  case 0x83: return IsReply(frame, reply, 34);
  case 0x84:
  case 0x85: return IsReply(frame, reply, 10);
  case 0x88: return IsReply(frame, reply, 24);
  case kCmdError: return IsReply(frame, reply, 4);
  default: return IsReply(frame, reply, 2);
  }
}

// Accepts a block only if its first byte names the expected area and its fifth is zero. The three
// bytes between are the address, and the data starts at byte 5. On false, address and dataAt are
// left untouched.
bool TKX7v4Internal::BlockReply(std::string_view frame, uint8_t area, long& address, size_t& dataAt) const
{
  if (!IsReplyOf(frame, 0x85) || DigitsNumber(frame, 0, 1) != area || DigitsNumber(frame, 4, 1) != 0) return false;
  address = DigitsNumber(frame, 1, 3);
  dataAt = 5;
  return true;
}

// The first byte must be zero; the next four are the offset. The offset may already be overwritten
// when the range test returns false, so callers must look at the result first.
bool TKX7v4Internal::BufferAck(std::string_view frame, long& offset) const
{
  if (!IsReplyOf(frame, 0x84) || DigitsNumber(frame, 0, 1) != 0) return false;
  offset = DigitsNumber(frame, 1, 4);
  return offset >= 0 && offset < 0x10000000;
}

// Goes straight to the window after sending the turn mode, since the device does not answer that
// command.
void TKX7v4Internal::RestartWindow(uint32_t)
{
  SendCommand(kxframe::CmdTurnMode, {1});
  SetState(WriteWindowStart);
}

// ---------------------------------------------------------------------------------------------
// The step

void TKX7v4Internal::Step(uint32_t now, std::string_view frame, bool& again)
{
  switch (Current()) {
  case Logout: OnLogout(now, frame, again); break;
  case LogoutSend: OnLogoutSend(now, frame, again); break;
  case LogoutReply: OnLogoutReply(now, frame, again); break;
  case Disconnected: OnDisconnected(now, frame, again); break;
  case AskProtocol: OnAskProtocol(now, frame, again); break;
  case AskedProtocol: StepAskedProtocol(now, frame, 4, 5, "KXuni_ProtNot4_5"); break;
  case Identity: OnIdentity(now, frame, again); break;
  case AskChallenge: OnAskChallenge(now, frame, again); break;
  case AwaitChallenge: OnAwaitChallenge(now, frame, again); break;
  case EnterPassword: OnEnterPassword(now, frame, again); break;
  case LoginBusy: OnLoginBusy(now, frame, again); break;
  case SendLogin: OnSendLogin(now, frame, again); break;
  case AwaitLogin: OnAwaitLogin(now, frame, again); break;
  case AskedParameters: OnAskedParameters(now, frame, again); break;
  case AskExtra: OnAskExtra(now, frame, again); break;
  case AskedExtra: OnAskedExtra(now, frame, again); break;
  case Connected: OnConnected(now, frame, again); break;
  case Idle: OnIdle(now, frame, again); break;
  case KeepAlive:
  case KeepAliveReply: OnKeepAlive(now, frame, again); break;
  case MonitorStart: OnMonitorStart(now, frame, again); break;
  case PollCycle: StepPollCycle(now, frame, again); break;
  case DescriptionStart: OnDescriptionStart(now, frame, again); break;
  case DescriptionBlocks: StepDescriptionBlocks(now, frame); break;
  case WriteStart: OnWriteStart(now, frame, again); break;
  case Commit: OnCommit(now, frame, again); break;
  case ReadStart: OnReadStart(now, frame, again); break;
  // States without a case above, such as AskParameters, WriteWindowStart and ReadBlocksStart, are
  // offered to the shared steps. A state that those do not know either ends in Disconnected
  // instead of hanging.
  default:
    if (!StepSharedState(now, frame, again)) SetState(Disconnected);
    break;
  }
}

void TKX7v4Internal::OnLogout(uint32_t now, std::string_view frame, bool& again)
{
  Retries = 4;
  LogoutStart = now;
  LogoutHeard = false;
  SetState(LogoutSend);
  again = true;
}

void TKX7v4Internal::OnLogoutSend(uint32_t now, std::string_view frame, bool& again)
{
  SendCommand(kCmdLogin, {kLogoutByte});
  SetState(LogoutReply);
  LastTime = now;
}

// Waits for the end of the session. Both a confirmed logout and an error that refuses command 0x12
// with code 2 finish it; then the live values and their description are cleared, and a pending
// reconnect goes straight to AskProtocol. Any other frame is only remembered in LogoutHeard, which
// later picks the error to record.
void TKX7v4Internal::OnLogoutReply(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  const std::vector<uint8_t> d = DecodeHex(frame);
  const bool loggedOut = frame.size() >= 9 && uint8_t(frame[0]) == 0x92 && d.size() >= 3 && d[0] == kLogoutByte &&
                         d[1] == 0x01 && d[2] == 0x80;
  const bool refused = IsError(frame) && d.size() >= 2 && d[0] == kCmdLogin && d[1] == 0x02;
  if (loggedOut || refused) {
    ClearMonitoring(true);
    e.DoChangeMonitoring(true, nullptr);
    if (e.ReconnectPending) {
      e.ConnectRequest = true;
      e.ReconnectPending = false;
      SetState(AskProtocol);
      NewRequest(now);
    } else {
      SetState(Disconnected);
    }
  } else if (!frame.empty()) {
    LogoutHeard = true;
  } else if (Elapsed(ReplyTimeout(), now)) {
    // Retries is counted down only once 2500 has passed since LogoutStart, because the left side
    // is tested first. Timeouts before that resend without cost; from Retries = 4, the fifth
    // timeout after it gives up.
    if (TimeoutElapsed(LogoutStart, 2500, now) && --Retries < 0) {
      // A device that said nothing at all is gone, which is what the user needs to hear.
      if (LogoutHeard) RecordError(48, "KXuni_CannotLogout", false);
      else RecordError(16, "KXuni_DeviceDead", false);
      SetState(Disconnected);
    } else {
      SetState(LogoutSend);
      again = true;
    }
  }
}

// Reports a pending error before looking at the requests, so a new attempt cannot start ahead of
// the report.
void TKX7v4Internal::OnDisconnected(uint32_t now, std::string_view frame, bool& again)
{
  if (ReportErrorWhileDisconnected()) return;
  if (AnyRequest()) {
    // A new connection reports its own first error, not the one of the last connection; a retry
    // does not tell the fault it already told.
    ErrorKey.clear();
    ErrorParams.clear();
    SetState(AskProtocol);
    NewRequest(now);
  } else {
    ToldKey.clear();
  }
}

void TKX7v4Internal::OnAskProtocol(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  // The requests may have been withdrawn before the connection got this far; then the session is
  // closed through Logout instead of asking.
  if (!AnyRequest()) {
    SetState(Logout);
    again = true;
    return;
  }
  e.DoScriptNotifyConnect(ConnStateConnecting);
  SendRaw("\r");
  SendCommand(kxframe::CmdGetProtocol);
  SetState(AskedProtocol);
  LastTime = now;
}

void TKX7v4Internal::OnIdentity(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (!frame.empty()) return;
  // After type and version: the device's name, then its option text, each after its length.
  const std::vector<uint8_t> d = DecodeHex(VersionFrame);
  // A single zero character stands for the options until a complete option text is found.
  std::string options(1, '\0');
  if (d.size() > 5) {
    const size_t n = d[5];
    // A name length that reaches past the frame is cut to what arrived. With d[5] = 3 the name is
    // d[6] to d[8], the option length is d[9] and the options start at d[10]; options that would
    // run past the end are not taken.
    const size_t textEnd = std::min(d.size(), 6 + n);
    e.DoDebug(2, std::string(d.begin() + 6, d.begin() + long(textEnd)));
    if (textEnd < d.size()) {
      const size_t m = d[textEnd];
      if (textEnd + 1 + m <= d.size()) options.assign(d.begin() + long(textEnd + 1), d.begin() + long(textEnd + 1 + m));
    }
  }
  ReportIdentity(options);
  // The login counters are refilled only when the connection really goes on. Relogins is refilled
  // here and not in LogInAgain, so a device that keeps losing its session cannot cause endless
  // logins within one connection.
  if (GoOnConnecting(now, AskChallenge)) {
    LoginAttempts = 3;
    BusyLogins = 0;
    Relogins = kRelogins;
  }
}

// Returns true when the frame says the login is gone and a new one has been started; the caller
// must then leave the frame alone. Each use spends one of Relogins, and once they are used up the
// error is left to the caller's normal handling.
bool TKX7v4Internal::LogInAgain(uint32_t now, std::string_view frame)
{
  if (!LostSession(frame) || Relogins <= 0) return false;
  --Relogins;
  E().DoDebug(0, DecodeError(frame));
  SetState(AskChallenge);
  NewRequest(now);
  LoginAttempts = 3;
  BusyLogins = 0;
  return true;
}

void TKX7v4Internal::OnAskedParameters(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (LogInAgain(now, frame)) return;
  if (!ConnectReplyCame(now, frame, kxframe::CmdGetParameters)) return;
  const std::vector<uint8_t> d = DecodeHex(frame);
  e.BufferSize = int32_t(ReadLE32(d[0], d[1], d[2], d[3]));
  e.MemorySize = uint32_t(ReadLE32(d[4], d[5], d[6], d[7]));
  e.DeviceMemorySize = ReadLE32(d[4], d[5], d[6], d[7]);
  // Only the low 16 bits of the length are kept.
  DescriptionLength = uint16_t(ReadLE32(d[8], d[9], d[10], d[11]));
  SetState(AskExtra);
  again = true;
}

void TKX7v4Internal::OnAskExtra(uint32_t now, std::string_view frame, bool& again)
{
  SendCommand(kCmdExtra, {0x90, 0x00, 0x02});
  SetState(AskedExtra);
  LastTime = now;
}

// The content of the reply is not read here. An answer and running out of retries both lead to
// Connected, while a timeout with retries left sends the request again.
void TKX7v4Internal::OnAskedExtra(uint32_t now, std::string_view frame, bool& again)
{
  if (LogInAgain(now, frame)) return;
  if (IsReply(frame, 0x93, 8)) {
    SetState(Connected);
    again = true;
  } else if (const Overdue due = ReplyDue(ReplyTimeout(), now); due == Overdue::Spent) {
    SetState(Connected); // the extra parameters are not needed to go on
    again = true;
  } else if (due == Overdue::Again) {
    SetState(AskExtra);
  }
}

void TKX7v4Internal::OnConnected(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  Retries = kIdleMark;
  CycleDue = true;
  // The state is already Idle when the notifications below run, so their handlers meet an engine
  // that is connected. Having CycleDue set lets the first poll start without waiting for the
  // interval in OnIdle.
  SetState(Idle);
  // A size past the signed range would pass as "not told".
  e.DoDeviceTypeKnown(int(std::min<uint32_t>(e.MemorySize, uint32_t(INT32_MAX))));
  e.DoScriptNotifyConnect(ConnStateIdle);
  again = true;
}

// Values the device sends on its own are taken in first, because the frame is not passed on to the
// start of the poll.
void TKX7v4Internal::OnMonitorStart(uint32_t now, std::string_view frame, bool& again)
{
  HandlePushedValues(frame, now);
  StepMonitorStart(now, again);
}

void TKX7v4Internal::OnDescriptionStart(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (!e.ConnectRequest) {
    SetState(Idle);
  } else {
    BeginDescription();
  }
  again = true;
}

// A write withdrawn before its start is cancelled here, before the turn is opened.
void TKX7v4Internal::OnWriteStart(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (!e.WriteRequest) {
    CancelWriteStart();
    LastTime = now;
    return;
  }
  SetState(WriteWindowStart);
  OpenWriteTurn(now);
  again = true; // the device does not answer the turn mode: the window follows at once
}

// The request is checked on every step, so withdrawing it while a commit is awaited ends the write
// as cancelled.
void TKX7v4Internal::OnCommit(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (!e.WriteRequest) EndWrite(now, ScriptStateCancelled);
  else StepCommit(now, frame);
}

void TKX7v4Internal::OnReadStart(uint32_t now, std::string_view frame, bool& again)
{
  SetState(ReadBlocksStart);
  OpenReadTurn(now);
  again = true;
}

// Puts a tag before the data: tagBase plus Retries, so 0x70 with Retries = 4 gives 0x74.
// OnAwaitChallenge works out the expected tag from Retries again, so Retries must not change
// between sending and checking.
void TKX7v4Internal::SendLoginRequest(uint32_t now, uint8_t cmd, uint8_t tagBase, const std::vector<uint8_t>& data,
                                      StateId awaited)
{
  std::vector<uint8_t> req{uint8_t(tagBase + Retries)};
  req.insert(req.end(), data.begin(), data.end());
  SendCommand(cmd, req);
  SetState(awaited);
  LastTime = now;
}

void TKX7v4Internal::OnAskChallenge(uint32_t now, std::string_view frame, bool& again)
{
  SendLoginRequest(now, kCmdAuthRequest, 0x70, std::vector<uint8_t>(33, 0), AwaitChallenge);
}

void TKX7v4Internal::OnAwaitChallenge(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (IsReply(frame, 0x91, 6)) {
    const std::vector<uint8_t> d = DecodeHex(frame);
    const int expected = 0x70 + Retries;
    // A higher tag belongs to a request sent while Retries was higher, so this is a late answer to
    // an earlier try. The wait starts afresh for the current one. A lower tag is only noted and
    // does not extend the wait.
    if (d[0] > expected) {
      LastTime = now;
    } else if (d[0] < expected) {
      DebugNote("KX7v4: odpoved na autentizaci s neocekavanym tagem");
    } else if (d.size() > 22 && d[1] == 1) {
      Challenge.assign(d.begin() + 1, d.begin() + 23);
      e.ForgetPasswordAnswer();  // a new challenge asks anew
      SetState(EnterPassword);
      Retries = 4;
      LastTime = now;
      again = true;
    } else {
      RecordError(16, "KXuni_UnknownAuthent", false);
      SetState(Logout);
      // Logout leads to Disconnected, which starts over for any request still set; dropping the
      // connect request keeps it from repeating this attempt.
      e.ConnectRequest = false;
    }
  } else if (const Overdue due = ReplyDue(BlockTimeout(), now); due == Overdue::Spent) {
    RecordError(16, "KXuni_NoAuthent", false);
    e.Disconnect(true);
    SetState(Logout);
  } else if (due == Overdue::Again) {
    SetState(AskChallenge);
  }
}

// Gets the password for the current challenge, either at once from the handler or over several
// steps when the handler defers. While the answer is out, the state stays here as long as a
// request is set. If the requests go away meanwhile, the code falls through with an empty password
// and logs out.
void TKX7v4Internal::OnEnterPassword(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (!frame.empty()) return;
  std::string password;
  if (!e.passwordWaiting_) {
    e.passwordDeferred_ = false;
    e.DoGetPassword(Challenge.empty() ? 0 : Challenge[0], password, prevWasGood);
    // Reads the flag and clears it in one go, so a deferral counts for this one call only.
    if (std::exchange(e.passwordDeferred_, false)) {
      // The user is asked outside this step; the engine stays here until the answer comes.
      password.clear();
      e.passwordWaiting_ = true;
      if (AnyRequest()) return;
    }
  } else if (e.passwordAnswered_) {
    password = e.passwordAnswer_;
    prevWasGood = e.answeredPrev_;
  } else if (AnyRequest()) {
    return;
}
// The answer is used once. Clearing it also ends the waiting, so the next visit asks the handler
// again.
e.ForgetPasswordAnswer();
if (password.empty() || !AnyRequest()) {
  // No password: the attempt ends here, so the requests go too (else the engine would log in again).
  e.ConnectRequest = e.ReadRequest = e.WriteRequest = false;
  SetState(Logout);
  return;
}
// Set ahead of the method test; an unknown method replaces it with Logout below, and then no
// response is computed.
SetState(SendLogin);
NewRequest(now);
if (Challenge.empty() || Challenge[0] != 1) {
  DebugNote("KX7v4: neznama metoda pri vypoctu odpovedi");
  RecordError(16, "KXuni_UnknownAuthent", false);
  e.Disconnect(true);
  SetState(Logout);
} else {
  Response = Kx7LoginResponse(Challenge, password);
}
}

// Waits out a busy device and then sends the same Response again, without a new challenge or
// another question for the password.
void TKX7v4Internal::OnLoginBusy(uint32_t now, std::string_view frame, bool& again)
{
  if (!AnyRequest()) {
    SetState(Disconnected);
    again = true;
  } else if (Elapsed(1000, now)) {
    SetState(SendLogin);
  }
}

void TKX7v4Internal::OnSendLogin(uint32_t now, std::string_view frame, bool& again)
{
  if (Response.empty()) DebugNote("KX7v4: prazdna odpoved pro prihlaseni");
  SendLoginRequest(now, kCmdLogin, 0x80, Response, AwaitLogin);
}

// Judges the login reply: d[1] must repeat the method sent, and d[2] is the result, with 0 for
// accepted, 0x81 for busy and other values for refused. A refusal asks for a new challenge and
// password once; a second one ends the attempt if prevWasGood is still false. The password handler
// can change that value, since it gets it by reference.
void TKX7v4Internal::OnAwaitLogin(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  if (IsReply(frame, 0x92, 8)) {
    const std::vector<uint8_t> d = DecodeHex(frame);
    if (Response.empty() || d[1] != Response[0]) {
      RecordError(16, "KXuni_UnknownAuthent", false);
      SetState(Logout);
      e.ConnectRequest = false;
    } else if (d[2] == 0) {
      prevWasGood = TristateTrue;
      LoginTail.assign(d.begin() + 3, d.end());
      SetState(AskParameters);
      Retries = 4;
    } else if (d[2] == 0x81 && ++BusyLogins > kBusyLogins) {
      RecordError(16, "KXuni_LoginBusy", false);
      e.Disconnect(true);
      SetState(Logout);
    } else if (d[2] == 0x81) {
      SetState(LoginBusy);
      LastTime = now;
    } else if (prevWasGood == TristateFalse) {
      RecordError(16, "KXuni_BadAuthent", false);
      SetState(Logout);
      e.ConnectRequest = false;
    } else {
      prevWasGood = TristateFalse;
      SetState(AskChallenge);
    }
  } else if (Elapsed(ReplyTimeout(), now)) {
    // With LoginAttempts = 3, two timeouts each start again from a new challenge and the third
    // gives up.
    if (--LoginAttempts > 0) {
      SetState(AskChallenge);
      LastTime = now;
    } else {
      RecordError(16, "KXuni_NoAuthent", false);
      e.Disconnect(true);
      SetState(Logout);
    }
  }
}

// Serves both states: KeepAlive sends a parameter request, KeepAliveReply waits for it. Only the
// arrival of the reply counts, not its values. OnIdle sets Retries to 4, so four repeats follow
// the first request; after the fifth timeout the connection is built again from AskProtocol with
// the requests still set.
void TKX7v4Internal::OnKeepAlive(uint32_t now, std::string_view frame, bool& again)
{
  HandlePushedValues(frame, now);
  if (!AnyRequest()) {
    SetState(Idle);
    again = true;
  } else if (Current() == KeepAlive) {
    SendCommand(kxframe::CmdGetParameters);
    SetState(KeepAliveReply);
    LastTime = now;
  } else if (IsReplyOf(frame, Reply(kxframe::CmdGetParameters))) {
    LastTime = now;
    SetState(Idle);
  } else if (Elapsed(ReplyTimeout(), now)) {
    if (--Retries < 0) {
      SetState(AskProtocol);
      NewRequest(now);
    } else {
      SetState(KeepAlive);
      again = true;
    }
  }
}

// Takes in pushed values, then lets a waiting transfer or other request go first; the rest runs
// only when nothing was started.
void TKX7v4Internal::OnIdle(uint32_t now, std::string_view frame, bool& again)
{
  TKX7v4& e = E();
  HandlePushedValues(frame, now);
  if (StartFromIdle(now, again, false) != IdleStart::Free) return;
  if (!CycleDue && Elapsed(200, now)) CycleDue = true;
  // A value waiting to be set makes the cycle due as soon as the quiet time is over, instead of
  // after the full interval.
  if (!CycleDue && Elapsed(QuietTime(), now)) {
    for (auto& g : e.MonitoringGroups)
      if (g->Value && g->Value->HasPendingSet()) CycleDue = true;
  }
  if (Elapsed(10000, now)) {
    SetState(KeepAlive);
    Retries = 4;
  } else if (CycleDue && Elapsed(QuietTime(), now)) {
    CycleDue = false;
    LastTime = now;
    Retries = 4;
    if (e.WantMonitoring) {
      SetState(MonitorStart);
      e.Progress = 0;
      CycleStart = now;
      again = true;
    }
  }
}

#include "moc_Kx7v4.cpp"
