#include "tools/devsim/DeviceSim2.h"

#include "protocol/KxFrame.h" // the reset guard constant only; framing is the device's own below
#include "tools/devsim/SimHex.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace devsim {
namespace {

} // namespace

DeviceSim2::DeviceSim2(Device2Config cfg) : config(std::move(cfg)) { memory.assign(config.memorySize, 0xFF); }

int DeviceSim2::framesReceived(uint8_t cmd) const
{
  const auto it = received_.find(cmd);
  return it == received_.end() ? 0 : it->second;
}

std::string DeviceSim2::reply(uint8_t cmd, const std::vector<uint8_t>& data)
{
  if (faults.silent) return {};
  const int n = ++replies_;
  if (faults.loses(n)) return {};
  std::string text = FrameBody(cmd, data);
  uint8_t check = FrameCheck(text);
  if (faults.wrongCheck(n, cmd)) check ^= 0x40;
  text.push_back(char(check));
  text.push_back(kCr);
  if (faults.repeatReplies.count(n)) repeat_ += faults.garbageBeforeReplies + text;
  return faults.garbageBeforeReplies + text;
}

std::string DeviceSim2::tick(uint32_t) { return {}; }

std::string DeviceSim2::feed(std::string_view bytes, uint32_t now)
{
  std::string out;
  for (char c : bytes) {
    if (faults.starting(now)) continue;
    if (c == kCr && input_.empty()) continue; // a lone carriage return only resynchronises
    if (c == kCr && input_.size() >= 2) {
      std::string frame;
      input_.swap(frame);
      // A repeated reply goes out when the next frame arrives, so it always follows the host's next
      // request: ahead of that request's answer, or in its place when the request is lost.
      out += std::exchange(repeat_, {});
      // A restart loses the frame; the device keeps no state between requests.
      if (!faults.restartsNow(now, frame)) out += handleFrame(frame);
      continue;
    }
    input_.push_back(c);
  }
  return out;
}

std::string DeviceSim2::handleFrame(const std::string& f)
{
  const std::string_view body(f.data(), f.size() - 1);
  if (uint8_t(f.back()) != FrameCheck(body)) {
    ++badFrames_;
    return {};
  }
  if (faults.lostRequests.count(++requests_)) return {};
  const uint8_t cmd = uint8_t(f[0]);
  ++received_[cmd];
  if (config.onlyFirstRequest && cmd != 0x01) return {};
  if (cmd == 0x06) {
    if (body.size() != 3 || uint8_t(body[1]) != kxframe::kResetGuard[0] || uint8_t(body[2]) != kxframe::kResetGuard[1])
      return {};
    return reply(0x86, {});
  }
  // Protocol 2 writes its digits in upper case only.
  std::vector<uint8_t> d;
  if (!FrameData(body, d, true)) return {};
  switch (cmd) {
  case 0x01: return reply(0x81, {});
  case 0x02:
    return reply(0x82, {uint8_t(config.type), uint8_t(config.type >> 8), uint8_t(config.type >> 16),
                        uint8_t(config.version), uint8_t(config.version >> 8)});
  case 0x03: return reply(0x83, config.parameters);
  case 0x04: {
    if (d.size() != 2) return {};
    const unsigned adr = unsigned(d[0] | d[1] << 8);
    std::vector<uint8_t> r;
    for (unsigned i = adr; i < adr + 8 && i < memory.size(); ++i) r.push_back(memory[i]);
    if (faults.shortReads && !r.empty()) r.pop_back();
    return reply(0x84, r);
  }
  case 0x05: {
    if (d.size() < 3) return {};
    const unsigned adr = unsigned(d[0] | d[1] << 8);
    for (size_t i = 2; i < d.size() && adr + i - 2 < memory.size() && !config.ignoreWrites; ++i) memory[adr + i - 2] = d[i];
    writes_.push_back(adr);
    return reply(0x85, {});
  }
  default: return {};
  }
}

} // namespace devsim
