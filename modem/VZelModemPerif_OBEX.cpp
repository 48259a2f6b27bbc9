/*
 * Fetches the content of named objects over OBEX: functions build and walk packets, a peripheral
 * steps through the exchange, and a watcher follows the characters on the line to switch the data
 * mode. An object without content makes the peripheral send "AT*EOBEX"; after the phone's CONNECT,
 * its polls send the CONNECT request, the GETs and the DISCONNECT, waiting for a response to each.
 * Requests leave only from ObexPoll, while ObexReceived moves the step or notes that a DISCONNECT
 * is owed. The watcher hands the phone's CONNECT and the closing response to the modem itself,
 * because its mode changes would cut them off.
 */
#include "modem/VZelModemPerif_OBEX.h"

#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelModem.h"

namespace {

constexpr uint8_t kContinue = 0x90, kSuccess = 0xA0, kBody = 0x48, kEndOfBody = 0x49;

std::string Packet(uint8_t opcode, const std::string& payload)
{
  // The length counts the opcode and its own two bytes, high byte first: the CONNECT request's
  // four payload bytes give 7, sent as 00 07.
  const size_t n = payload.size() + 3;
  return std::string{char(opcode), char(n >> 8 & 0xFF), char(n & 0xFF)} + payload;
}

} // namespace

namespace obex {

std::string NameHeader(const std::string& name)
{
  // Identifier and length take 3 bytes, the closing zero 2, and each byte of the name becomes a
  // two-byte character with a zero high byte: "ab" gives 9. The braces below matter, since they
  // build a string of exactly those two bytes, zero included.
  const size_t n = 5 + 2 * name.size();
  std::string h{char(0x01), char(n >> 8 & 0xFF), char(n & 0xFF)};
  for (char c : name) h += std::string{char(0), c};
  return h + std::string(2, '\0');
}

std::string ConnectRequest() { return Packet(0x80, std::string{char(0x10), char(0x00), char(0x00), char(0x80)}); }
std::string GetRequest(const std::string& headers) { return Packet(0x83, headers); }
std::string DisconnectRequest() { return Packet(0x81, ""); }

bool WalkHeaders(std::string_view packet, size_t from, const std::function<void(uint8_t, std::string_view)>& header)
{
  // Bytes past the length the packet declares are ignored, and a declared length beyond the bytes
  // at hand is cut to them.
  size_t end = packet.size();
  if (packet.size() >= 3) end = std::min(end, size_t(uint8_t(packet[1])) << 8 | uint8_t(packet[2]));
  size_t pos = from;
  while (pos < end) {
    const uint8_t id = uint8_t(packet[pos]);
    size_t len;
    // The top two bits of the identifier give the size: 0 and 1 carry a length that includes the 3
    // leading bytes, 2 is two bytes in all, 3 is five. Body, 0x48, falls under 1. Only headers
    // with a length reach the callback, and those already passed on stand even if a later one ends
    // the walk with false.
    switch (id >> 6) {
    case 0:
    case 1:
      if (pos + 3 > end) return false;
      len = size_t(uint8_t(packet[pos + 1])) << 8 | uint8_t(packet[pos + 2]);
      if (len < 3 || pos + len > end) return false;
      header(id, packet.substr(pos + 3, len - 3));
      break;
    case 2: len = 2; break;
    default: len = 5; break;
    }
    if (pos + len > end) return false;
    pos += len;
  }
  return true;
}

} // namespace obex

VZelOBEXObject* VZelModemPerifRecord_OBEX::FindOrAdd(const std::string& Name)
{
  // The objects are held by pointer, so a result stays valid when the list grows. A new entry has
  // no content and therefore counts as one to fetch.
  for (const auto& o : Objects)
    if (o->Name == Name) return o.get();
  Objects.push_back(std::make_unique<VZelOBEXObject>());
  Objects.back()->Name = Name;
  return Objects.back().get();
}

VZelModemPerif_OBEX::VZelModemPerif_OBEX(VZelDECTModem* owner, TNotifyStringEvent* changed,
                                         VZelModemPerifRecord_OBEX& record)
    : VZelDECTModemPerif(owner), record_(record), changed_(changed)
{
  // The event is looked up at each call, so once Detach has cleared it an arrival is no longer
  // told.
  record_.OnArrived = [this](const std::string& name) {
    if (changed_ && *changed_) (*changed_)(Owner(), name);
  };
}

void VZelModemPerif_OBEX::Restart(uint32_t Now)
{
  // The support finding is left alone here: a phone that refused OBEX is not asked again until
  // Stop clears it.
  state_ = Step::Idle;
  owed_ = false;
  record_.MaxPacketLength = -1;
  VZelDECTModemPerif::Restart(Now);
}

void VZelModemPerif_OBEX::Stop(uint32_t Now)
{
  VZelDECTModemPerif::Stop(Now);
  support_ = 0;
}

void VZelModemPerif_OBEX::ModemIdentified(const std::string& Maker)
{
  if (!Maker.empty() && Maker != "ERICSSON") support_ = 2;
}

void VZelModemPerif_OBEX::ActivePoll(uint32_t Now)
{
  // One "AT*EOBEX" serves all missing objects, as SendNextGet works through them in the same
  // session. The step changes only when TakeCommand sees the command go out.
  if (!Owner()->Present().ActualValue() || Owner()->MustWait(Now, this) || support_ == 2 || state_ != Step::Idle) return;
  for (const auto& o : record_.Objects)
    if (o->Content.empty()) {
      SendLine(Now, "AT*EOBEX");
      return;
    }
}

void VZelModemPerif_OBEX::TakeCommand(uint32_t Now, std::string& Commands)
{
  // Only the six characters of the command are cut, in either case of letters, so that whatever
  // follows on the line is left for others.
  if (Commands.size() < 6) return;
  std::string head = Commands.substr(0, 6);
  for (char& c : head)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (head != "*EOBEX") return;
  state_ = Step::SwitchResult;
  owed_ = false;
  Commands.erase(0, 6);
}

void VZelModemPerif_OBEX::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  // Only result codes matter here, text lines do not. CONNECT starts the exchange if the switch
  // was awaited; a result that is neither CONNECT nor an error returns to Idle with the support
  // finding unchanged, so a later poll may ask again.
  if (Line) return;
  const int32_t code = Owner()->LastResult();
  if (IsConnectResult(code)) {
    if (state_ == Step::SwitchResult) support_ = 1, state_ = Step::ConnectToSend;
    else Final = true;
    return;
  }
  if (state_ != Step::SwitchResult) return;
  state_ = Step::Idle;
  if (IsErrorResult(code)) {
    // The phone has no OBEX: not asked again.
    support_ = 2;
    SetStartTick(Now);
    Handled = true;
  }
}

bool VZelModemPerif_OBEX::Send(uint32_t Now, const std::string& Packet, Step Next)
{
  // The step moves only when the bytes were accepted; after a refused send it stays, and the next
  // ObexPoll tries the same request again. The time stored is what both response timeouts count
  // from.
  if (!SendRaw(Now, Packet)) return false;
  state_ = Next;
  sentAt_ = Now;
  return true;
}

// Responses arrive outside the OBEX poll, whose pass holds the room for a send: the DISCONNECT
// waits for the next poll.
void VZelModemPerif_OBEX::Disconnect(uint32_t) { owed_ = true; }

bool VZelModemPerif_OBEX::DisconnectOverdue(uint32_t Now) const
{
  return state_ == Step::DisconnectResponse && TimeoutElapsed(sentAt_, Owner()->Timeouts().AfterPlus3, Now);
}

void VZelModemPerif_OBEX::ObexPoll(uint32_t Now)
{
  // Before the phone's CONNECT the line is still in command mode, so no packet may go out yet.
  if (state_ == Step::Idle || state_ == Step::SwitchResult) return;
  // An owed DISCONNECT goes before whatever the step would send. After a refused GET, for example,
  // the step is still GetResponse, and this branch closes the session instead of waiting out the
  // timeout.
  if (owed_ && state_ != Step::DisconnectResponse) {
    if (Send(Now, obex::DisconnectRequest(), Step::DisconnectResponse)) owed_ = false;
    return;
  }
  switch (state_) {
  case Step::ConnectToSend: Send(Now, obex::ConnectRequest(), Step::ConnectResponse); break;
  case Step::Connected: SendNextGet(Now); break;
  case Step::GetToContinue: Send(Now, obex::GetRequest(""), Step::GetResponse); break;
  case Step::ConnectResponse:
  case Step::GetResponse: Unanswered(Now); break;
  case Step::DisconnectResponse: DisconnectUnanswered(Now); break;
  default: break;
  }
}

void VZelModemPerif_OBEX::SendNextGet(uint32_t Now)
{
  for (const auto& o : record_.Objects)
    if (o->Content.empty()) {
      // The name is kept because the response does not repeat it: GetResponse files the content
      // under it. Clearing the body keeps parts of an earlier object out of this one.
      name_ = o->Name;
      body_.clear();
      Send(Now, obex::GetRequest(obex::NameHeader(name_)), Step::GetResponse);
      return;
    }
  Send(Now, obex::DisconnectRequest(), Step::DisconnectResponse);
}

void VZelModemPerif_OBEX::Unanswered(uint32_t Now)
{
  // Once the DISCONNECT is owed, ObexPoll no longer comes here, so the error is raised once per
  // unanswered request.
  if (!TimeoutElapsed(sentAt_, kResponseWait, Now)) return;
  Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle, "OBEX: no response");
  Disconnect(Now);
}

void VZelModemPerif_OBEX::DisconnectUnanswered(uint32_t Now)
{
  if (!DisconnectOverdue(Now)) return;
  // No answer to the disconnect: give up, and the line with it, so it does not stay in OBEX mode.
  state_ = Step::Idle;
  record_.MaxPacketLength = -1;
  Owner()->RaiseError(VZelDECTModemError_GeneralDebugLittle, "OBEX: no response to DISCONNECT");
  if (Owner()->DataMode().GetActual() == 3) Owner()->DataMode().SetActual(0);
}

void VZelModemPerif_OBEX::ObexReceived(uint32_t Now, std::string_view Packet)
{
  // While a DISCONNECT is owed the session is given up, and a late response must not move the step
  // on.
  if (Packet.empty() || owed_) return;
  const uint8_t code = uint8_t(Packet[0]);
  const bool good = code == kContinue || code == kSuccess;
  switch (state_) {
  case Step::ConnectResponse: ConnectResponse(Now, Packet, good); break;
  case Step::GetResponse: GetResponse(Now, Packet, good); break;
  case Step::DisconnectResponse:
    state_ = Step::Idle;
    record_.MaxPacketLength = -1;
    break;
  default: break;
  }
}

void VZelModemPerif_OBEX::ConnectResponse(uint32_t Now, std::string_view Packet, bool Good)
{
  // The packet length limit sits in bytes 5 and 6, after the code, length, version and flags,
  // hence the minimum of 7 bytes. Bytes 04 00 there give 1024.
  if (Good && Packet.size() >= 7) {
    record_.MaxPacketLength = uint8_t(Packet[5]) << 8 | uint8_t(Packet[6]);
    state_ = Step::Connected;
  } else {
    Disconnect(Now);
  }
}

void VZelModemPerif_OBEX::GetResponse(uint32_t Now, std::string_view Packet, bool Good)
{
  if (!Good) {
    Disconnect(Now);
    return;
  }
  bool ended = false;
  // Parts are collected until the end-of-body header: "ab" and then "c" store "abc". If one packet
  // holds both kinds, the later header decides the step. A good response with neither leaves the
  // step waiting, and Unanswered ends it.
  const bool whole = obex::WalkHeaders(Packet, 3, [&](uint8_t id, std::string_view value) {
    if (id == kBody) {
      body_ += value;
      state_ = Step::GetToContinue;
    } else if (id == kEndOfBody) {
      record_.FindOrAdd(name_)->Content = body_ + std::string(value);
      ended = true;
      state_ = Step::Connected;
    }
  });
  // Told after the walk, when the content is stored, and even if a broken header followed the end
  // of the body.
  if (ended && record_.OnArrived) record_.OnArrived(name_);
  if (!whole) Disconnect(Now);
}

// --- stream watcher ---

namespace {

uint8_t UpperByte(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

} // namespace

void VZelModemModeSwitcher_ATEOBEX::SentChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  const int32_t mode = Record.GetActual();
  if (Record.Known() && mode != 0 && mode != 3) return;
  const int p = ExprPointer();
  if (Record.Known() && mode == 3) {
    // Packet tracking: opcode, two length bytes, the rest counted off.
    switch (p) {
    case psPacket:
      disconnect_ = Ch == 0x81;
      SetExprPointer(psPacketLengthHigh);
      break;
    case psPacketLengthHigh:
      count_ = Ch;
      SetExprPointer(psPacketLengthLow);
      break;
    case psPacketLengthLow:
      count_ = count_ << 8 | Ch;
      // The three bytes already seen are taken off. A DISCONNECT, 81 00 03, leaves 0, so the
      // response is awaited at once; a 7-byte CONNECT leaves 4 to count off.
      count_ = count_ > 3 ? count_ - 3 : 0;
      SetExprPointer(count_ > 0 ? psPacketBody : disconnect_ ? psResponse : psPacket);
      break;
    case psPacketBody:
      if (--count_ == 0) SetExprPointer(disconnect_ ? psResponse : psPacket);
      break;
    default: break; // the response is awaited
    }
    return;
  }
  if (p >= psArmed && p != psSkip) return; // armed: the answer decides
  const uint8_t c = UpperByte(Ch);
  // The position doubles as the index of the letter expected: at psStar 'E', four positions later
  // 'X', which leads to psName. The assertion ties the word's length to the enumerators.
  static const char kName[] = "EOBEX"; // after "*", at psStar .. psName - 1
  static_assert(psStar + sizeof kName - 1 == psName);
  const bool sep = c == ' ' || c == ';';
  int next = psIdle;
  if (p == psIdle) next = c == 'A' ? psA : psIdle;
  else if (p == psA) next = c == 'T' ? psCommand : c == 'A' ? psA : psIdle;
  else if (sep) next = psCommand;
  else if (c == '*') next = psStar;
  else if (c == 'A') next = psA;
  else if (p >= psStar && p < psName) next = c == uint8_t(kName[p - psStar]) ? p + 1 : psIdle;
  else if (p == psName) next = c == '\r' ? psArmed : psName;
  else next = c == '\r' ? psIdle : psSkip; // psCommand or psSkip: another command, up to a separator
  if (next == psArmed) line_.clear();
  SetExprPointer(next);
}

void VZelModemModeSwitcher_ATEOBEX::ReceivedChar(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  const int32_t mode = Record.GetActual();
  if (Record.Known() && mode != 0 && mode != 1 && mode != 3) return;
  const int p = ExprPointer();
  if (Record.Known() && mode == 3) {
    if (p >= psResponse) Response(Record, Ch, Now);
    return;
  }
  if (p == psArmed) Answer(Record, Ch, Now);
}

void VZelModemModeSwitcher_ATEOBEX::Answer(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  // The answer line up to CR LF; its end names the answer, so text before the word is overlooked.
  if (Ch != '\n') {
    line_.push_back(char(UpperByte(Ch)));
    // The longest word looked for, "NO CARRIER" with its CR, has 11 characters, so the last 16 are
    // enough. An echo or an empty line matches none and leaves the watch armed.
    if (line_.size() > 16) line_.erase(0, line_.size() - 16);
    return;
  }
  const std::string line = line_;
  line_.clear();
  auto ends = [&](const char* word) {
    const std::string w = std::string(word) + "\r";
    return line.size() >= w.size() && line.compare(line.size() - w.size(), w.size(), w) == 0;
  };
  if (ends("CONNECT")) {
    // The line node is off once the mode changes, so the result is handed over here, in OBEX
    // mode already, so that nobody takes it for a data call.
    SetDataMode(Record, 3, "ATEOBEX.recvChar");
    // Set before the report, so that a packet sent while the modem handles it is counted from its
    // opcode.
    SetExprPointer(psPacket);
    if (auto* modem = dynamic_cast<VZelModem*>(Owner)) modem->ConnectReported(Now, "CONNECT\r\n");
  } else if (ends("OK") || ends("ERROR") || ends("NO CARRIER")) {
    SetExprPointer(psIdle);
  }
}

void VZelModemModeSwitcher_ATEOBEX::Response(VZelDECTModemPerif_RecordDataMode& Record, uint8_t Ch, uint32_t& Now)
{
  const int p = ExprPointer();
  if (p == psResponse) response_.clear();
  // Bytes beyond the limit are still counted, just not stored, so the end of a long response is
  // found all the same.
  if (response_.size() < kMaxReported) response_.push_back(char(Ch));
  bool done = false;
  switch (p) {
  case psResponse:
    success_ = Ch == 0xA0;
    SetExprPointer(psResponseLengthHigh);
    break;
  case psResponseLengthHigh:
    count_ = Ch;
    SetExprPointer(psResponseLengthLow);
    break;
  case psResponseLengthLow:
    count_ = count_ << 8 | Ch;
    count_ = count_ > 3 ? count_ - 3 : 0;
    if (count_ > 0) SetExprPointer(psResponseBody);
    else done = true;
    break;
  case psResponseBody:
    done = --count_ == 0;
    break;
  default: break;
  }
  if (!done) return;
  // Without Success the line stays in OBEX mode, and the next packet sent is tracked from its
  // opcode again.
  if (!success_) {
    SetExprPointer(psPacket);
    return;
  }
  // The packet node is off once the mode changes, so the response is handed over here first.
  std::string packet;
  packet.swap(response_);
  if (auto* modem = dynamic_cast<VZelModem*>(Owner)) modem->ObexPacketReported(Now, packet);
  SetDataMode(Record, 0, "ATEOBEX.recvChar");
  SetExprPointer(psIdle);
}
