/*
 * Plays the device side of protocols 4 and 5, driven by the bytes and the clock value the caller
 * passes in. feed() gathers characters up to a carriage return, lets the restart fault take the
 * frame, and otherwise passes it to handleFrame(), whose answers leave through reply(), where
 * replies are numbered and faults applied. Access to the areas and values needs a login: 0x11
 * issues a challenge and 0x12 checks the response. Writes land in the buffer, and a commit (0x09)
 * copies them into memory. Frames queued by push() wait for tick().
 */
#include "tools/devsim/DeviceSim45.h"

#include "protocol/KxFrame.h" // the commit guard constant only; framing is the device's own below
#include "tools/devsim/SimHex.h"

#include <algorithm>

namespace devsim {
namespace {

// The caller must make sure that d holds at least i + 4 bytes; handleFrame tests d.size() before
// it gets here.
uint32_t Le32(const std::vector<uint8_t>& d, size_t i)
{
  return uint32_t(d[i]) | uint32_t(d[i + 1]) << 8 | uint32_t(d[i + 2]) << 16 | uint32_t(d[i + 3]) << 24;
}

// Appends the low n bytes of v, low byte first: 0xA4D380 with n = 3 gives 80 D3 A4.
void PutLe(std::vector<uint8_t>& d, uint32_t v, int n)
{
  for (int i = 0; i < n; ++i) d.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

DeviceSim45::DeviceSim45(Device45Config cfg) : config(std::move(cfg))
{
  memory.assign(config.memorySize, 0xFF);
  buffer.assign(config.bufferSize, 0xEE);
}

uint8_t DeviceSim45::check(std::string_view body) const
{
  // Serves sending and receiving alike, so config.protocol switches both directions together.
  return config.protocol >= 5 ? AvoidCr(Crc8Check(body)) : FrameCheck(body);
}

std::string DeviceSim45::frame(uint8_t cmd, const std::vector<uint8_t>& data) const
{
  std::string text = FrameBody(cmd, data);
  text.push_back(char(check(text)));
  text.push_back(kCr);
  return text;
}

int DeviceSim45::framesReceived(uint8_t cmd) const
{
  const auto it = received_.find(cmd);
  return it == received_.end() ? 0 : it->second;
}

const std::vector<uint8_t>* DeviceSim45::value(uint8_t kind, uint8_t index) const
{
  const auto it = values_.find({kind, index});
  // Points into the map, so it stays valid while other values are added, and null means the value
  // was never set.
  return it == values_.end() ? nullptr : &it->second;
}

void DeviceSim45::push(uint8_t kind, uint8_t firstIndex, const std::vector<uint8_t>& encodedValues)
{
  // Laid out like the answer to 0x0A, with 0xF0 where that answer repeats the request's first
  // byte.
  std::vector<uint8_t> d{0xF0, kind, firstIndex};
  d.insert(d.end(), encodedValues.begin(), encodedValues.end());
  pushed_.push_back(frame(0x8A, d));
}

std::vector<uint8_t>* DeviceSim45::area(uint8_t a)
{
  switch (a) {
  case 0: return &buffer;
  case 1: return &memory;
  case 2: return &description_;
  default: return nullptr;
  }
}

std::string DeviceSim45::reply(uint8_t cmd, const std::vector<uint8_t>& data)
{
  if (faults.silent) return {};
  // A reply takes its number before the loss test, so lost replies count too and the fault numbers
  // stay in step.
  const int n = ++replies_;
  if (faults.loses(n)) return {};
  std::string out = frame(cmd, data);
  if (faults.wrongCheck(n, cmd)) out[out.size() - 2] = char(out[out.size() - 2] ^ 0x40);
  return faults.garbageBeforeReplies + out;
}

std::string DeviceSim45::feed(std::string_view bytes, uint32_t now)
{
  std::string out;
  for (char c : bytes) {
    // Tested for each byte, because a restart in the middle of this call must also swallow the
    // bytes that follow it.
    if (faults.starting(now)) continue;
    if (c != kCr) {
      input_.push_back(c);
      continue;
    }
    std::string f;
    // The swap empties the input before the frame is handled, so the next frame starts clean even
    // after a restart.
    input_.swap(f);
    if (f.empty()) continue;
    if (faults.restartsNow(now, f)) restart(f);
    else out += handleFrame(f);
  }
  return out;
}

void DeviceSim45::restart(std::string_view frame)
{
  // Memory, description and live values survive a restart, apart from the window of a commit that
  // was cut off.
  EraseCutCommit(frame, memory);
  loggedIn_ = false;
  challenge_.clear();
  pushed_.clear();
  buffer.assign(buffer.size(), 0xFF);
}

std::string DeviceSim45::tick(uint32_t now)
{
  if (faults.starting(now)) return {};
  std::string out;
  // Pushed frames bypass reply(): they take no reply number and escape the loss and check faults.
  // While the device is silent they stay queued.
  while (!pushed_.empty() && !faults.silent) {
    out += pushed_.front();
    pushed_.pop_front();
  }
  return out;
}

bool DeviceSim45::responseMatches(const std::vector<uint8_t>& r) const
{
  if (challenge_.size() != 22 || r.size() != 22 || r[0] != 1) return false;
  const std::string& p = config.password;
  for (size_t k = 2; k <= 22; ++k) {
    // The password and one closing zero byte repeat over the 21 challenge bytes. With "1234" the
    // cycle is 5 long: r[1] is masked with '1', r[5] with 0, and r[6] with '1' again.
    const size_t i = (k - 2) % (p.size() + 1);
    const uint8_t pb = i < p.size() ? uint8_t(p[i]) : 0;
    if (r[k - 1] != uint8_t(challenge_[k - 1] ^ pb)) return false;
  }
  return true;
}

std::string DeviceSim45::handleFrame(std::string_view f)
{
  const uint8_t cmd = uint8_t(f[0]);
  const std::string_view body = f.substr(0, f.size() - 1);
  // GetProtocol is also understood with the additive check, so that older tools find the device.
  const bool checkOk = f.size() >= 2 && (uint8_t(f.back()) == check(body) ||
                                         (cmd == 0x07 && f.size() == 2 && uint8_t(f.back()) == AdditiveCheck(body)));
  std::vector<uint8_t> d;
  const bool digitsOk = FrameData(body, d);
  // A damaged frame gets no answer at all, not even an error frame, so the host has to time out.
  if (!checkOk || !digitsOk) {
    ++badFrames_;
    return {};
  }
  ++received_[cmd];
  if (faults.silent) return {};
  // Comes ahead of the login test, so a configured error also replaces the answers to the login
  // commands.
  if (const auto it = faults.errorFor.find(cmd); it != faults.errorFor.end()) return error(cmd, {it->second});

  switch (cmd) {
  case 0x07: return reply(0x87, {config.protocol});
  case 0x02: {
    std::vector<uint8_t> r;
    PutLe(r, config.type, 3);
    PutLe(r, config.version, 2);
    r.push_back(uint8_t(config.text.size()));
    r.insert(r.end(), config.text.begin(), config.text.end());
    // Without options the length byte is left out as well, rather than sent as zero.
    if (!config.options.empty()) {
      r.push_back(uint8_t(config.options.size()));
      r.insert(r.end(), config.options.begin(), config.options.end());
    }
    return reply(0x82, r);
  }
  case 0x0F: return reply(0x8F, {});
  case 0x11: {
    if (d.size() != 34) return error(cmd, {0x03});
    challenge_.assign(1, 1);
    for (int i = 0; i < 21; ++i) {
      // The seed starts from a constant, so each new simulator yields the same run of challenges
      // and tests can repeat.
      seed_ = seed_ * 1103515245u + 12345u;
      challenge_.push_back(uint8_t(seed_ >> 16));
    }
    std::vector<uint8_t> r{d[0]};
    r.insert(r.end(), challenge_.begin(), challenge_.end());
    return reply(0x91, r);
  }
  case 0x12: {
    if (d.size() == 1 && d[0] == 0x85) {
      loggedIn_ = false;
      return reply(0x92, {0x85, 0x01, 0x80});
    }
    if (d.size() != 23) return error(cmd, {0x03});
    lastLogin_ = d;
    ++logins_;
    if (config.busyLogins > 0) {
      // A busy answer leaves the challenge in place, so the host may send the same response again.
      --config.busyLogins;
      return reply(0x92, {d[0], 1, 0x81});
    }
    const std::vector<uint8_t> response(d.begin() + 1, d.end());
    // A refused login also ends a session that was open before.
    loggedIn_ = responseMatches(response);
    challenge_.clear(); // a challenge serves one login
    if (!loggedIn_) {
      ++refused_;
      return reply(0x92, {d[0], 1, 0x01});
    }
    return reply(0x92, {d[0], 1, 0x00, 0x00});
  }
  default: break;
  }
  if (!loggedIn_) return error(cmd, {0x01}); // authentication required

  switch (cmd) {
  case 0x03: {
    std::vector<uint8_t> r;
    PutLe(r, uint32_t(buffer.size()), 4);
    PutLe(r, uint32_t(memory.size()), 4);
    PutLe(r, uint32_t(description_.size()), 4);
    PutLe(r, 0, 4);
    return reply(0x83, r);
  }
  case 0x13: return reply(0x93, d);
  case 0x0E: return {}; // the host does not wait for it
  case 0x04: {
    if (d.size() < 6 || d[0] != 0) return error(cmd, {0x02});
    const uint32_t off = Le32(d, 1), n = uint32_t(d.size() - 5);
    if (n > 20 || off + n > buffer.size()) return error(cmd, {0x02});
    std::copy(d.begin() + 5, d.end(), buffer.begin() + off);
    std::vector<uint8_t> r{0};
    PutLe(r, off, 4);
    return reply(0x84, r);
  }
  case 0x05: {
    if (d.size() != 6) return error(cmd, {0x02});
    const std::vector<uint8_t>* a = area(d[0]);
    const uint32_t adr = Le32(d, 1), n = d[5];
    // Area 0 can be written and summed but not read back.
    if (!a || d[0] == 0 || n < 1 || n > 28 || adr + n > a->size()) return error(cmd, {0x02});
    std::vector<uint8_t> r{d[0]};
    PutLe(r, adr, 4);
    r.insert(r.end(), a->begin() + adr, a->begin() + adr + n - (faults.shortReads && d[0] == 1 ? 1 : 0));
    return reply(0x85, r);
  }
  case 0x08: {
    if (d.size() != 9) return error(cmd, {0x02});
    const std::vector<uint8_t>* a = area(d[0]);
    const uint32_t start = Le32(d, 1), n = Le32(d, 5);
    if (!a || start + n > a->size()) return error(cmd, {0x02});
    unsigned sum = 0;
    for (uint32_t i = start; i < start + n; ++i) sum += (*a)[i];
    if (faults.wrongSums != 0) {
      // A count of -1 is not zero and is not decremented, so it spoils all sums from then on.
      ++sum;
      if (faults.wrongSums > 0) --faults.wrongSums;
    }
    std::vector<uint8_t> r(d.begin(), d.end());
    // The sum is kept modulo 65536: 8192 erased bytes add up to 2088960, which is sent as 0xE000,
    // low byte first.
    PutLe(r, sum & 0xFFFF, 2);
    return reply(0x88, r);
  }
  case 0x09: {
    if (d.size() != 10 || d[0] != 0 || d[1] != 0 || d[2] != 0 ||
        !std::equal(d.begin() + 7, d.end(), std::begin(kxframe::kCommitGuard)))
      return error(cmd, {0x02});
    const unsigned dest = unsigned(d[3] | d[4] << 8), n = unsigned(d[5] | d[6] << 8);
    if (n > buffer.size()) return error(cmd, {0x02});
    if (dest + n > memory.size()) {
      // Names the first address outside memory: with 8192 bytes, dest 8190 and n 4 report 8192,
      // but dest 9000 reports 9000.
      const unsigned bad = std::max<unsigned>(dest, unsigned(memory.size()));
      return error(cmd, {0xF5, 0x00, uint8_t(bad), uint8_t(bad >> 8)});
    }
    std::copy(buffer.begin(), buffer.begin() + n, memory.begin() + dest);
    ++commits_;
    std::vector<uint8_t> progress{1};
    PutLe(progress, n, 2);
    std::string out = reply(0x89, progress);
    // A commit uses two reply numbers, progress first. Memory has already changed by now, so a
    // lost report does not undo the commit.
    return out + faults.commitReport(reply(0x89, {0}));
  }
  case 0x0A: {
    if (d.size() != 4 || d[3] < 1 || d[3] > 8) return error(cmd, {0x02});
    std::vector<uint8_t> r{d[0], d[1], d[2]};
    for (unsigned k = 0; k < d[3]; ++k) {
      const std::vector<uint8_t>* v = value(d[1], uint8_t(d[2] + k));
      if (!v) {
        // Only a missing first value is an error; a later gap ends the list. Asking for 4 from
        // index 3 when just 3 and 4 exist returns two values.
        if (k == 0) return error(cmd, {0x03, d[1], d[2]});
        break;
      }
      r.insert(r.end(), v->begin(), v->end());
    }
    return reply(0x8A, r);
  }
  case 0x0B: {
    if (d.size() < 4) return error(cmd, {0x02});
    auto it = values_.find({d[1], d[2]});
    if (it == values_.end()) return error(cmd, {0x03, d[1], d[2]});
    it->second.assign(d.begin() + 3, d.end());
    return reply(0x8B, {d[0], d[1], d[2]});
  }
  default: return error(cmd, {0x7F});
  }
}

} // namespace devsim
