/*
 * Plays the phone's side of an OBEX session inside the modem's raw mode. The "*EOBEX" rule answers
 * CONNECT and hands the modem a callback for single bytes, which gathers them in buffer_ up to the
 * length in the packet's own head and passes the whole packet to answer(). What answer() leaves of
 * an object in body_ is served by the GETs that follow, so the order of requests matters.
 */
#include "tools/modemsim/ObexPhone.h"

namespace modemsim {

namespace {

std::string Packet(uint8_t code, const std::string& payload)
{
  const size_t n = payload.size() + 3;
  return std::string{char(code), char(n >> 8 & 0xFF), char(n & 0xFF)} + payload;
}

std::string Header(uint8_t id, const std::string& value)
{
  const size_t n = value.size() + 3;
  return std::string{char(id), char(n >> 8 & 0xFF), char(n & 0xFF)} + value;
}

// The name header of a request (UTF-16 big-endian, closing zero), as 8-bit text.
std::string NameOf(const std::string& packet)
{
  size_t p = 3;
  while (p + 3 <= packet.size()) {
    const uint8_t id = uint8_t(packet[p]);
    // The top two bits of the id fix the size: 2 is a one-byte value (2 in all), 3 a four-byte
    // value (5 in all). The others carry a big-endian length that counts their own three head
    // bytes.
    size_t len = id >> 6 == 2 ? 2 : id >> 6 == 3 ? 5 : size_t(uint8_t(packet[p + 1])) << 8 | uint8_t(packet[p + 2]);
    if (len < 2 || p + len > packet.size()) return {};
    if (id == 0x01) {
      std::string name;
      for (size_t i = p + 3; i + 1 < p + len; i += 2)
        if (packet[i + 1] != 0) name += packet[i + 1];
      return name;
    }
    p += len;
  }
  return {};
}

} // namespace

void ObexPhone::install(ModemSim& sim)
{
  Rule r;
  r.command = "*EOBEX";
  r.handler = [this](ModemSim& modem, const std::string&, std::vector<std::string>&, std::string& final) {
    final = "CONNECT";
    buffer_.clear();
    modem.enterRaw([this](char c, bool& leave) {
      buffer_.push_back(c);
      if (buffer_.size() < 3) return std::string();
      const size_t n = size_t(uint8_t(buffer_[1])) << 8 | uint8_t(buffer_[2]);
      if (n < 3) { // no packet can be this short: the phone drops the line back to AT commands
        leave = true;
        return Packet(0xC0, "");
      }
      if (buffer_.size() < n) return std::string();
      const std::string packet = buffer_.substr(0, n);
      buffer_.erase(0, n);
      return answer(packet, leave);
    });
    return true;
  };
  sim.rules.push_back(r);
}

std::string ObexPhone::answer(const std::string& packet, bool& leave)
{
  const uint8_t op = uint8_t(packet[0]);
  opcodes.push_back(char(op));
  switch (op) {
  case 0x80:
    return Packet(0xA0, std::string{0x10, 0x00, char(maxPacket >> 8), char(maxPacket & 0xFF)});
  case 0x81:
    leave = true;
    return Packet(0xA0, "");
  case 0x83: {
    // A GET with headers starts an object anew, a bare one goes on with body_. For 40 bytes and a
    // `part` of 16 the pieces are 16 and 16 with 0x90, then 8 with 0xA0.
    if (packet.size() > 3) {
      const auto it = objects.find(NameOf(packet));
      if (it == objects.end()) return Packet(0xC4, ""); // Not Found
      body_ = it->second;
    }
    const std::string piece = body_.substr(0, part);
    body_.erase(0, piece.size());
    if (!body_.empty()) return Packet(0x90, Header(0x48, piece));
    return Packet(0xA0, Header(0x49, piece));
  }
  default: return Packet(0xD1, ""); // Not Implemented
  }
}

} // namespace modemsim
