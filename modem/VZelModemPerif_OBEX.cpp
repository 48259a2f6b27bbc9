#include "modem/VZelModemPerif_OBEX.h"

#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_Active.h"

namespace {

constexpr uint8_t kContinue = 0x90, kSuccess = 0xA0, kBody = 0x48, kEndOfBody = 0x49;

std::string Packet(uint8_t opcode, const std::string& payload)
{
  const size_t n = payload.size() + 3;
  return std::string{char(opcode), char(n >> 8 & 0xFF), char(n & 0xFF)} + payload;
}

} // namespace

namespace obex {

std::string NameHeader(const std::string& name)
{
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
  size_t end = packet.size();
  if (packet.size() >= 3) end = std::min(end, size_t(uint8_t(packet[1])) << 8 | uint8_t(packet[2]));
  size_t pos = from;
  while (pos < end) {
    const uint8_t id = uint8_t(packet[pos]);
    size_t len;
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
  record_.OnArrived = [this](const std::string& name) {
    if (changed_ && *changed_) (*changed_)(Owner(), name);
  };
}

void VZelModemPerif_OBEX::Restart(uint32_t Now)
{
  state_ = stIdle;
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
  if (!Owner()->Present().ActualValue() || Owner()->MustWait(Now, this) || support_ == 2 || state_ != stIdle) return;
  for (const auto& o : record_.Objects)
    if (o->Content.empty()) {
      SendLine(Now, "AT*EOBEX");
      return;
    }
}

void VZelModemPerif_OBEX::TakeCommand(uint32_t Now, std::string& Commands)
{
  if (Commands.size() < 6) return;
  std::string head = Commands.substr(0, 6);
  for (char& c : head)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (head != "*EOBEX") return;
  state_ = stWaitConnect;
  Commands.erase(0, 6);
}

void VZelModemPerif_OBEX::LineReceived(uint32_t Now, const std::string* Line, bool& Final, bool& Handled)
{
  if (Line) return;
  const int32_t code = Owner()->LastResult();
  if (code == 1) {
    if (state_ == stWaitConnect) support_ = 1, state_ = stConnect;
    else Final = true;
    return;
  }
  if (code == 4 && state_ == stWaitConnect) {
    support_ = 2;
    state_ = stIdle;
    SetStartTick(Now);
    Handled = true;
    return;
  }
  if (state_ == stWaitConnect) state_ = stIdle;
}

void VZelModemPerif_OBEX::Disconnect(uint32_t Now)
{
  SendRaw(Now, obex::DisconnectRequest());
  disconnectAt_ = Now;
  state_ = stDisconnectSent;
}

bool VZelModemPerif_OBEX::DisconnectOverdue(uint32_t Now) const
{
  return state_ == stDisconnectSent && TimeoutElapsed(disconnectAt_, Owner()->Timeouts().AfterPlus3, Now);
}

void VZelModemPerif_OBEX::ObexPoll(uint32_t Now)
{
  switch (state_) {
  case stConnect:
    SendRaw(Now, obex::ConnectRequest());
    state_ = stConnectSent;
    break;
  case stConnected:
    for (const auto& o : record_.Objects)
      if (o->Content.empty()) {
        name_ = o->Name;
        body_.clear();
        SendRaw(Now, obex::GetRequest(obex::NameHeader(name_)));
        state_ = stGetSent;
        return;
      }
    Disconnect(Now);
    break;
  case stGetMore:
    SendRaw(Now, obex::GetRequest(""));
    state_ = stGetSent;
    break;
  case stDisconnectSent:
    // No answer to the disconnect: give up so the line does not stay in OBEX mode.
    if (DisconnectOverdue(Now)) state_ = stIdle, record_.MaxPacketLength = -1;
    break;
  default: break;
  }
}

void VZelModemPerif_OBEX::ObexReceived(uint32_t Now, std::string_view Packet)
{
  if (Packet.empty()) return;
  const uint8_t code = uint8_t(Packet[0]);
  const bool good = code == kContinue || code == kSuccess;
  if (state_ == stConnectSent) {
    if (good && Packet.size() >= 7) {
      record_.MaxPacketLength = uint8_t(Packet[5]) << 8 | uint8_t(Packet[6]);
      state_ = stConnected;
    } else {
      Disconnect(Now);
    }
  } else if (state_ == stGetSent) {
    if (!good) {
      Disconnect(Now);
      return;
    }
    bool ended = false;
    const bool whole = obex::WalkHeaders(Packet, 3, [&](uint8_t id, std::string_view value) {
      if (id == kBody) {
        body_ += value;
        state_ = stGetMore;
      } else if (id == kEndOfBody) {
        record_.FindOrAdd(name_)->Content = body_ + std::string(value);
        ended = true;
        state_ = stConnected;
      }
    });
    if (ended && record_.OnArrived) record_.OnArrived(name_);
    if (!whole) Disconnect(Now);
  } else if (state_ == stDisconnectSent) {
    state_ = stIdle;
    record_.MaxPacketLength = -1;
  }
}
