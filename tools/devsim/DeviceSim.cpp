/*
 * Plays the device's side of a framed request and reply protocol, in memory. feed() collects bytes
 * up to a carriage return and handleFrame() checks, decodes and answers the frame; tick() hands
 * the host its turn when tokens are in use. Writing memory takes three steps: 0x0E turns write
 * mode on, 0x04 fills the buffer and 0x09 copies the buffer to memory. Times come from the caller,
 * and the settings in faults can drop, spoil or replace answers along the way.
 */
#include "tools/devsim/DeviceSim.h"

#include "protocol/KxFrame.h" // the guard constants only; framing is the device's own below
#include "tools/devsim/SimHex.h"

#include <algorithm>

namespace devsim {
namespace {

// Low byte first: 0x2C, 0x01 reads as 300. There is no bounds check, so callers test the size of d
// first.
uint16_t Le16(const std::vector<uint8_t>& d, size_t i) { return uint16_t(d[i] | d[i + 1] << 8); }
void PutLe16(std::vector<uint8_t>& d, unsigned v)
{
  d.push_back(uint8_t(v & 0xFF));
  d.push_back(uint8_t((v >> 8) & 0xFF));
}

// Default encoding of a value type code, as a device sends it before anything changes.
std::vector<uint8_t> DefaultValue(uint16_t code)
{
  // The top four bits select the family, so 0x2000 is family 2 and gets two zero bytes. Codes from
  // 0xFF00 up share one family but differ in width, so they are matched whole before it is used.
  const unsigned family = code >> 12;
  if (code >= 0xFF00) {
    switch (code) {
    case 0xFF03:
    case 0xFF08:
    case 0xFF0A: return {0};
    case 0xFF04:
    case 0xFF05:
    case 0xFF06:
    case 0xFF07:
    case 0xFF09: return {0, 0, 0, 0};
    default: return {0};
    }
  }
  switch (family) {
  case 2: return {0, 0};
  case 4: return {0};
  default: return {0};
  }
}

} // namespace

// The body reads config because cfg has already been moved from. The two fill bytes differ, so
// untouched memory and untouched buffer can be told apart.
DeviceSim::DeviceSim(DeviceConfig cfg) : config(std::move(cfg))
{
  memory.assign(config.memorySize, 0xFF);
  buffer.assign(config.bufferSize, 0xEE);
}

// Counts frames that decoded correctly, including those then ignored out of turn or answered with
// an error.
int DeviceSim::framesReceived(uint8_t cmd) const
{
  const auto it = received_.find(cmd);
  return it == received_.end() ? 0 : it->second;
}

// Replaces the description and resets every value to its default, so setValue() calls must follow
// it. Records start after a four-byte header; the walk stops at a cut-off record or a length of 4
// or less.
void DeviceSim::setDescription(const std::vector<uint8_t>& d)
{
  description_ = d;
  values_.clear();
  size_t pos = 4;
  while (pos + 5 < d.size() && d[pos] > 4) {
    const size_t L = d[pos];
    const uint8_t kind = d[pos + 1], first = d[pos + 2], count = d[pos + 3];
    const uint16_t code = uint16_t(d[pos + 4] << 8 | d[pos + 5]);
    // The length byte counts neither itself nor the dependency words, which are added below. A
    // record at 16 with length 17 and no dependencies ends at 34.
    size_t next = pos + 1 + L;
    if (L > 5 && pos + 6 < d.size()) next += 2 * size_t(d[pos + 6]);
    for (unsigned k = 0; k < count; ++k) values_[{kind, uint8_t(first + k)}] = DefaultValue(code);
    pos = next;
  }
}

void DeviceSim::setValue(uint8_t kind, uint8_t index, std::vector<uint8_t> encoded)
{
  values_[{kind, index}] = std::move(encoded);
}

// The pointer leads into values_, so it must not be kept across setDescription(), which clears
// them.
const std::vector<uint8_t>* DeviceSim::value(uint8_t kind, uint8_t index) const
{
  const auto it = values_.find({kind, index});
  return it == values_.end() ? nullptr : &it->second;
}

std::vector<uint8_t>* DeviceSim::area(uint8_t a)
{
  switch (a) {
  case 0: return &buffer;
  case 1: return &memory;
  case 2: return &description_;
  default: return nullptr;
  }
}

// A lost reply still takes a number, while a silent device uses none up.
std::string DeviceSim::reply(uint8_t cmd, const std::vector<uint8_t>& data)
{
  if (faults.silent) return {};
  const int n = ++replies_;
  if (faults.loses(n)) return {};
  return faults.garbageBeforeReplies + encode(cmd, data, faults.wrongCheck(n, cmd));
}

std::string DeviceSim::encode(uint8_t cmd, const std::vector<uint8_t>& data, bool wrongCheck)
{
  std::string text = FrameBody(cmd, data);
  uint8_t check = FrameCheck(text);
  // The replacement must differ from the correct byte, hence 0x41 when that is 0x40 itself.
  if (wrongCheck) check = uint8_t(check == 0x40 ? 0x41 : 0x40);
  text.push_back(char(check));
  text.push_back(kCr);
  return text;
}

std::string DeviceSim::error(uint8_t failed, std::vector<uint8_t> rest)
{
  rest.insert(rest.begin(), failed);
  return reply(0x90, rest);
}

// An unfinished frame stays in input_ for the next call, so bytes may arrive in pieces of any
// size. One call can return several replies.
std::string DeviceSim::feed(std::string_view bytes, uint32_t now)
{
  std::string out;
  for (char c : bytes) {
    if (faults.starting(now)) continue;
    if (c != kCr) {
      input_.push_back(c);
      continue;
    }
    std::string frame;
    input_.swap(frame);
    if (frame.empty()) continue; // a lone carriage return clears the input
    if (faults.restartsNow(now, frame)) restart(frame, now);
    else out += handleFrame(frame, now);
  }
  return out;
}

// Models a commit interrupted by a restart: its target window is left erased to 0xFF, clipped at
// the end of memory. Other frames change nothing.
void EraseCutCommit(std::string_view frame, std::vector<uint8_t>& memory)
{
  std::vector<uint8_t> d;
  if (frame.size() < 2 || uint8_t(frame[0]) != 0x09 || !FrameData(frame.substr(0, frame.size() - 1), d) || d.size() != 10)
    return;
  // The commit names its window in two bytes each on every protocol.
  const size_t dest = size_t(d[3] | d[4] << 8), n = size_t(d[5] | d[6] << 8);
  for (size_t a = dest; a < dest + n && a < memory.size(); ++a) memory[a] = 0xFF;
}

// Memory outside a cut commit, the description and the values survive. Write mode and the buffer's
// contents do not, so the host must set up both again before a commit.
void DeviceSim::restart(std::string_view frame, uint32_t now)
{
  EraseCutCommit(frame, memory);
  inTurn_ = false;
  writeMode_ = false;
  lastActivity_ = now;
  buffer.assign(buffer.size(), 0xFF);
}

std::string DeviceSim::tick(uint32_t now)
{
  if (!started_) {
    started_ = true;
    lastActivity_ = now;
  }
  if (faults.silent || !config.tokens) return {};
  if (faults.starting(now)) {
    lastActivity_ = now; // the first token comes a token period after the start
    return {};
  }
  // Unsigned subtraction stays right when the clock wraps: now 5 and last activity 0xFFFFFFFB give
  // 10.
  const uint32_t since = now - lastActivity_;
  // When the turn times out, control falls through to a new token at once, without waiting for
  // another tokenPeriod.
  if (inTurn_) {
    if (since < config.turnTimeout) return {};
    inTurn_ = false; // the host kept quiet: take the turn back
  } else if (since < config.tokenPeriod) {
    return {};
  }
  inTurn_ = true;
  lastActivity_ = now;
  return encode(0x8C, config.status, false); // tokens are not replies: no reply faults apply
}

std::string DeviceSim::handleFrame(std::string_view frame, uint32_t now)
{
  // The frame without its carriage return: command, digits, check byte.
  if (frame.size() < 2 || uint8_t(frame.back()) != FrameCheck(frame.substr(0, frame.size() - 1))) {
    ++badFrames_;
    return {};
  }
  std::vector<uint8_t> d;
  if (!FrameData(frame.substr(0, frame.size() - 1), d)) {
    ++badFrames_;
    return {};
  }
  const uint8_t cmd = uint8_t(frame[0]);
  // Counting and the activity time come before the turn check, so even an ignored frame delays the
  // next token.
  ++received_[cmd];
  lastActivity_ = now;
  if (config.tokens && !inTurn_) return {}; // speaking out of turn: a real device ignores it
  if (faults.silent) return {};
  if (const auto it = faults.errorFor.find(cmd); it != faults.errorFor.end()) return error(cmd, {it->second});

  switch (cmd) {
  case 0x07: return reply(0x87, {config.protocol});
  case 0x02: {
    std::vector<uint8_t> r{uint8_t(config.type), uint8_t(config.type >> 8), uint8_t(config.type >> 16)};
    PutLe16(r, config.version);
    return reply(0x82, r);
  }
  case 0x03: {
    std::vector<uint8_t> r;
    PutLe16(r, unsigned(memory.size()));
    PutLe16(r, unsigned(buffer.size()));
    PutLe16(r, unsigned(description_.size()));
    return reply(0x83, r);
  }
  case 0x04: {
    if (!writeMode_) return error(cmd, {0x00}); // not in configuration (write) mode
    if (d.size() < 4 || d[0] != 0) return error(cmd, {0x01});
    const unsigned off = Le16(d, 1), n = unsigned(d.size() - 3);
    // The sum is formed in more than 16 bits, so a high offset cannot wrap past the check.
    if (n > 20 || off + n > buffer.size()) return error(cmd, {0x02});
    std::copy(d.begin() + 3, d.end(), buffer.begin() + off);
    std::vector<uint8_t> r{0};
    PutLe16(r, off);
    return reply(0x84, r);
  }
  case 0x05: {
    if (d.size() != 4) return error(cmd, {0x01});
    const std::vector<uint8_t>* a = area(d[0]);
    const unsigned adr = Le16(d, 1), n = d[3];
    if (!a || d[0] == 0 || n < 1 || n > 28 || adr + n > a->size()) return error(cmd, {0x02});
    std::vector<uint8_t> r{d[0]};
    PutLe16(r, adr);
    // n is at least 1, so leaving out the last byte of a short read cannot make the range
    // negative.
    r.insert(r.end(), a->begin() + adr, a->begin() + adr + n - (faults.shortReads && d[0] == 1 ? 1 : 0));
    return reply(0x85, r);
  }
  case 0x08: {
    if (d.size() != 5) return error(cmd, {0x01});
    const std::vector<uint8_t>* a = area(d[0]);
    const unsigned start = Le16(d, 1), n = Le16(d, 3);
    if (!a || start + n > a->size()) return error(cmd, {0x02});
    unsigned sum = 0;
    for (unsigned i = start; i < start + n; ++i) sum += (*a)[i];
    if (faults.wrongSums != 0) {
      ++sum;
      // A positive count runs down to zero with use; a negative one spoils every sum.
      if (faults.wrongSums > 0) --faults.wrongSums;
    }
    std::vector<uint8_t> r(d.begin(), d.end());
    // Only the low 16 bits are sent: 512 bytes of 0xFF add up to 0x1FE00 and go out as 0x00, 0xFE.
    PutLe16(r, sum & 0xFFFF);
    return reply(0x88, r);
  }
  case 0x09: {
    if (!writeMode_) return error(cmd, {0x00});
    if (d.size() != 10 || d[0] != 0 || d[1] != 0 || d[2] != 0 ||
        !std::equal(d.begin() + 7, d.end(), std::begin(kxframe::kCommitGuard)))
      return error(cmd, {0x01});
    const unsigned dest = Le16(d, 3), n = Le16(d, 5);
    if (n > buffer.size()) return error(cmd, {0x02});
    if (dest + n > memory.size()) {
      std::vector<uint8_t> rest{0x05, 0};
      // Reports the first address outside memory: with 4096 bytes, a commit of 200 to 4000 reports
      // 4096, and one to 5000 reports 5000.
      PutLe16(rest, std::max<unsigned>(dest, unsigned(memory.size())));
      return error(cmd, rest);
    }
    std::copy(buffer.begin(), buffer.begin() + n, memory.begin() + dest);
    ++commits_;
    std::vector<uint8_t> progress{1};
    PutLe16(progress, n);
    // Progress and completion are separate replies with their own numbers, so a fault can lose
    // just one of them.
    std::string out = reply(0x89, progress);
    return out + faults.commitReport(reply(0x89, {0}));
  }
  case 0x0A: {
    if (d.size() != 4 || d[3] < 1 || d[3] > 8) return error(cmd, {0x01});
    std::vector<uint8_t> r{d[0], d[1], d[2]};
    for (unsigned k = 0; k < d[3]; ++k) {
      const std::vector<uint8_t>* v = value(d[1], uint8_t(d[2] + k));
      if (!v) {
        // Only a missing first value is an error. A later gap ends the list, so asking for four
        // where two exist returns two.
        if (k == 0) return error(cmd, {d[1], 0x03, d[2]});
        break;
      }
      r.insert(r.end(), v->begin(), v->end());
    }
    return reply(0x8A, r);
  }
  case 0x0B: {
    if (d.size() < 4) return error(cmd, {0x01});
    auto it = values_.find({d[1], d[2]});
    if (it == values_.end()) return error(cmd, {d[1], 0x03, d[2]});
    it->second.assign(d.begin() + 3, d.end());
    return reply(0x8B, {d[0], d[1], d[2]});
  }
  case 0x0E:
    // Any first byte other than 1, or no data at all, turns write mode off.
    writeMode_ = !d.empty() && d[0] == 1;
    return reply(0x8E, {});
  case 0x0F: {
    // The answer is built before the turn ends, and the next token then waits a full tokenPeriod.
    std::string out = reply(0x8F, {});
    inTurn_ = false;
    lastActivity_ = now;
    return out;
  }
  default: return error(cmd, {0x7F});
  }
}

DescriptionBuilder& DescriptionBuilder::record(uint8_t kind, uint8_t firstIndex, uint8_t count, uint16_t code,
                                               std::vector<uint16_t> dependencies, std::string text)
{
  const bool extended = !dependencies.empty() || !text.empty();
  // Dependencies are left out of the length, as setDescription() expects; an 11-character text
  // gives 17. The text must be short enough for the sum to fit one byte.
  records_.push_back(uint8_t(extended ? 6 + text.size() : 5));
  records_.push_back(kind);
  records_.push_back(firstIndex);
  records_.push_back(count);
  records_.push_back(uint8_t(code >> 8));
  records_.push_back(uint8_t(code));
  if (extended) {
    records_.push_back(uint8_t(dependencies.size()));
    for (uint16_t dep : dependencies) {
      records_.push_back(uint8_t(dep >> 8));
      records_.push_back(uint8_t(dep));
    }
    records_.insert(records_.end(), text.begin(), text.end());
  }
  groups_ += count;
  return *this;
}

// A negative total uses the sum of the record counts; any other value goes into the header as
// given, even if it disagrees with the records. Header fields are high byte first, unlike the
// numbers in replies.
std::vector<uint8_t> DescriptionBuilder::build(int total) const
{
  const unsigned n = total < 0 ? unsigned(groups_) : unsigned(total);
  std::vector<uint8_t> out{uint8_t(version_ >> 8), uint8_t(version_), uint8_t(n >> 8), uint8_t(n)};
  out.insert(out.end(), records_.begin(), records_.end());
  return out;
}

} // namespace devsim
