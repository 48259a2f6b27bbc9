/*
 * Exchanges register values with a PLC in frames of STX, address, command, data, check code and
 * ETX. In active mode Tick picks pending writes and reads from the value list and sends one
 * request at a time. The distributor node hands the sent frame back as request_, Decode cuts the
 * received bytes into units, and ReceivePoll matches the reply to request_ so that InterpretReply
 * can update the list. state_ keeps the order: 0 free, 1 awaiting a reply, 2 to 5 the probing that
 * follows a time-out. In listening mode Tick sends nothing and the traffic of others is read.
 */
#include "comm/VZelFatek.h"

#include "foundation/HexText.h"
#include "foundation/ZelUtils.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;

int HexDigit(char c) { return HexDigitValue(c, -1); }

// Two hex digits at `at`, or -1 when they are missing or not hex.
int Hex2(std::string_view s, size_t at)
{
  if (at + 2 > s.size()) return -1;
  const int hi = HexDigit(s[at]), lo = HexDigit(s[at + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

std::string HexUpper(uint32_t value, int digits)
{
  std::string s(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[size_t(i)] = HexDigitChar(int(value & 15));
  return s;
}

int Points(int kind) { return kind == 2 ? 2 : 1; }

bool NeedsReading(const VZelFatek_Value& v) { return !v.Valid || v.ReadRequested; }

} // namespace

VZelFatek::VZelFatek(QObject* owner) : QObject(owner), node_(new VZelDistributor)
{
  node_->setObjectName("VZelFatek_Distr");
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    if (node_) node_->setObjectName(name + "_FDistributor");
  });
  node_->OnTimerPoll().Set(this, [this](VZelGeneralDistributor*, uint32_t& t) { Tick(t); });
  node_->OnAdvancedRecvDecode().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t&) {
    Decode(ch, VZelGeneralDistributor::DirRecv);
  });
  node_->OnAdvancedSendDecode().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t&) {
    Decode(ch, VZelGeneralDistributor::DirSend);
  });
  node_->OnAdvancedRecvPoll().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t& t,
                                               std::string_view d, bool& processed) { ReceivePoll(ch, t, d, processed); });
  node_->OnAdvancedSendPoll().Set(this, [this](VZelGeneralDistributor*, TChannelKey ch, uint32_t&,
                                               std::string_view d, bool& processed) {
    if (ch == channel_ && !processed) request_ = std::string(d);
  });
}

VZelFatek::~VZelFatek()
{
  if (!node_) return;
  // The node may outlive the client while a dispatch still holds it: it must not call back.
  node_->OnTimerPoll().Clear();
  node_->OnAdvancedRecvDecode().Clear();
  node_->OnAdvancedSendDecode().Clear();
  node_->OnAdvancedRecvPoll().Clear();
  node_->OnAdvancedSendPoll().Clear();
  node_->Release();
}

void VZelFatek::SetAddress(const std::string& text)
{
  // Only the first two characters count, so 01F gives 01. Other text leaves the old address. The
  // letter case is kept, and Decode compares it exactly.
  if (text.size() >= 2 && HexDigit(text[0]) >= 0 && HexDigit(text[1]) >= 0) address_ = text.substr(0, 2);
}

VZelGeneralDistributor* VZelFatek::Distributor() const { return node_ ? node_->Distributor() : nullptr; }

void VZelFatek::SetDistributor(VZelGeneralDistributor* parent)
{
  if (node_) node_->SetDistributor(parent);
}

// --- names, values and frames ---

std::string VZelFatek::ParseRegisterName(const std::string& text, size_t& pos, int& kind)
{
  auto up = [&](size_t i) { return i < text.size() ? char(std::toupper(uint8_t(text[i]))) : '\0'; };
  std::string prefix;
  int digits = 0;
  const char c = up(pos), next = up(pos + 1);
  // The prefix sets both the digit count and the kind: 0 is one bit, 1 a 16-bit word, 2 a 32-bit
  // value. An unknown prefix moves pos to the end, so a caller's scan stops there.
  if (c && std::string_view("CMSTXY").find(c) != std::string_view::npos) {
    prefix = c, digits = 4, kind = 0;
  } else if (c == 'D' && std::isdigit(uint8_t(next))) {
    prefix = "D", digits = 5, kind = 1;
  } else if (c == 'D' && (next == 'D' || next == 'R')) {
    prefix = {c, next}, digits = 5, kind = 2;
  } else if (c == 'R') {
    prefix = "R", digits = 5, kind = 1;
  } else if (c == 'W' && (next == 'M' || next == 'X' || next == 'Y')) {
    prefix = {c, next}, digits = 4, kind = 1;
  }
  if (prefix.empty()) {
    pos = text.size();
    return {};
  }
  size_t p = pos + prefix.size();
  std::string number;
  while (int(number.size()) < digits && p < text.size() && std::isdigit(uint8_t(text[p]))) number += text[p++];
  // A short number is padded only where the text ends: D12 becomes D00012, but D12 followed by a
  // letter is refused. Inside a frame the full digit count separates name and data: M01001 gives
  // M0100 and leaves pos on the final 1.
  if (int(number.size()) < digits) {
    if (p < text.size()) { // a character that is not a digit
      pos = text.size();
      return {};
    }
    number.insert(0, size_t(digits) - number.size(), '0');
  }
  pos = p;
  return prefix + number;
}

// Of the names ParseRegisterName makes, R, D, DD and DR pass. Single bits and the words WM, WX and
// WY do not, which keeps them out of continuous reads.
bool VZelFatek::IsRegisterName(const std::string& name)
{
  auto isBitLetter = [](char c) { return c && std::string_view("CMSTXY").find(c) != std::string_view::npos; };
  if (name.empty() || isBitLetter(name[0])) return false;
  if (name.size() > 1 && name[0] == 'W' && isBitLetter(name[1])) return false;
  if (name.size() > 2 && name[0] == 'D' && name[1] == 'W' && isBitLetter(name[2])) return false;
  return true;
}

// Adds one in decimal text with carry: D00099 becomes D00100. R99999 has no successor and gives an
// empty name, which ends the loops in InterpretReply.
std::string VZelFatek::IncrementName(const std::string& name)
{
  std::string s = name;
  for (size_t i = s.size(); i-- > 0;) {
    if (!std::isdigit(uint8_t(s[i]))) return {}; // the carry reached the letters
    if (s[i] != '9') {
      ++s[i];
      return s;
    }
    s[i] = '0';
  }
  return {};
}

int32_t VZelFatek::ParseValue(const std::string& text, size_t& pos, int kind)
{
  if (kind == 0) {
    if (pos < text.size() && (text[pos] == '0' || text[pos] == '1')) return text[pos++] - '0';
    return 0;
  }
  uint32_t v = 0;
  for (int i = 0; i < ValueWidth(kind); ++i) {
    if (pos >= text.size()) return 0;
    const int d = HexDigit(text[pos++]);
    if (d < 0) return 0;
    v = v * 16 + uint32_t(d);
  }
  // Restores the sign of a 16-bit word: FFFE is 65534, and minus 65536 gives -2. Kind 2 gets its
  // sign from the cast.
  if (kind == 1) return v > 32767 ? int32_t(v) - 65536 : int32_t(v);
  return int32_t(v);
}

std::string VZelFatek::ValueText(const VZelFatek_Value& value)
{
  if (value.Kind == 0) return value.Wanted == 0 ? "0" : "1";
  if (value.Kind == 1) return HexUpper(uint32_t(value.Wanted) & 0xFFFF, 4);
  return HexUpper(uint32_t(value.Wanted), 8);
}

// Sum of the bytes modulo 256; BuildFrame and Decode pass the text from STX on. For address 01 and
// command 3D the bytes 02 30 31 33 44 add up to DA hex.
std::string VZelFatek::CheckCode(std::string_view text)
{
  uint32_t sum = 0;
  for (char c : text) sum += uint8_t(c);
  return HexUpper(sum & 0xFF, 2);
}

std::string VZelFatek::BuildFrame(const std::string& text) const
{
  std::string frame = STX + address_ + text;
  return frame + CheckCode(frame) + ETX;
}

void VZelFatek::SendFrame(uint32_t& theTime, const std::string& text, uint32_t extraWait)
{
  const std::string frame = BuildFrame(text);
  if (node_) node_->SendComData(channel_, theTime, frame);
  if (onLoopback_) loopback_.push_back(frame);
  // Without a given allowance the wait grows by 1.5 per character, so a frame of 20 characters
  // adds 30.
  extraWait_ = extraWait != 0 ? extraWait : uint32_t(frame.size() * 3 / 2);
  // Set on every send, so the recovery steps in Tick must put their own state back afterwards.
  // theTime is read last because handlers may move it while the frame goes out.
  state_ = 1;
  lastSend_ = theTime;
}

void VZelFatek::FlushLoopback()
{
  while (!loopback_.empty()) {
    const std::string frame = std::move(loopback_.front());
    loopback_.pop_front();
    if (auto e = onLoopback_) e(this, frame);
  }
}

void VZelFatek::Error(const std::string& text)
{
  if (auto e = onError_) e(this, text);
}

void VZelFatek::ReportState(TCommState state)
{
  if (state == reportedState_) return;
  reportedState_ = state;
  if (auto e = onChangeState_) e(this, state);
}

// --- value list ---

void VZelFatek::ValueFromPlc(const std::string& name, int32_t value)
{
  const int i = FindValue(name, false);
  bool report = true;
  if (i >= 0) {
    VZelFatek_Value& v = values_[size_t(i)];
    // The write stays pending unless the PLC holds the wanted value: if 5 was sent and Wanted has
    // since become 7, the confirmation of 5 leaves the write of 7 to come.
    if (value == v.Wanted) v.WritePending = false;
    v.ReadRequested = false;
    if (v.Valid && v.Present == value) {
      report = activityMode_ == vzf_amListening;
    } else {
      v.Present = value;
      v.Valid = true;
    }
  }
  if (report)
    if (auto e = onChangeValue_) e(this, name, value);
}

int VZelFatek::FindValue(const std::string& name, bool create)
{
  size_t pos = 0;
  int kind = 0;
  const std::string canonical = ParseRegisterName(name, pos, kind);
  if (canonical.empty()) return -1;
  if (sorted_) {
    auto it = std::lower_bound(values_.begin(), values_.end(), canonical,
                               [](const VZelFatek_Value& v, const std::string& n) { return v.Name < n; });
    if (it != values_.end() && it->Name == canonical) return int(it - values_.begin());
  } else {
    for (size_t i = values_.size(); i-- > 0;)
      if (values_[i].Name == canonical) return int(i);
  }
  if (!create) return -1;
  VZelFatek_Value v;
  v.Name = canonical;
  v.IsRegister = IsRegisterName(canonical);
  v.Kind = kind;
  values_.push_back(v);
  // An appended entry breaks the name order, so searches go linearly until SortValues runs.
  // Sorting moves entries, so an index returned from here does not outlive it.
  sorted_ = false;
  return int(values_.size()) - 1;
}

void VZelFatek::SortValues()
{
  if (sorted_) return;
  // Zero-padded numbers make text order equal number order within a prefix, which is what puts
  // consecutive registers side by side for ComposeContinuousRead.
  std::stable_sort(values_.begin(), values_.end(),
                   [](const VZelFatek_Value& a, const VZelFatek_Value& b) { return a.Name < b.Name; });
  sorted_ = true;
}

// --- decoding ---

void VZelFatek::Decode(TChannelKey channel, int direction)
{
  if (channel != channel_ || !node_) return;
  const std::string& pending = node_->GetComBuffer(channel, direction);
  if (pending.empty()) return;
  const size_t stx = pending.find(STX);
  if (stx != 0) {
    if (stx != std::string::npos && stx < 300) {
      node_->SetClaimedLength(channel, direction, int32_t(stx));
      return;
    }
    // Without a near STX, 300 bytes are given up at a time. A shorter rest is kept until ETX
    // arrives.
    if (pending.size() > 300) {
      node_->SetClaimedLength(channel, direction, 300);
      return;
    }
  }
  const size_t etx = pending.find(ETX, 1);
  if (etx == std::string::npos) return; // the rest of the frame is still to come
  const size_t j = etx + 1;
  node_->SetClaimedLength(channel, direction, int32_t(j));
  const std::string_view unit(pending.data(), j);
  const bool receive = direction == VZelGeneralDistributor::DirRecv;
  // The smallest request has STX, address, command, check code and ETX, 1 + 2 + 2 + 2 + 1 = 8; a
  // reply adds a status character. These early returns keep the unit claimed but leave its failure
  // mark untouched.
  if (j < (receive ? 9u : 8u)) return;
  if (unit.substr(1, 2) != address_) return;
  if (Hex2(unit, j - 3) != Hex2(CheckCode(unit.substr(0, j - 3)), 0)) return;
  // Position 5 holds the status of a reply, 0 for success. A listener also sees requests, which
  // have their count there.
  if (receive && activityMode_ != vzf_amListening && unit[5] != '0') return;
  node_->SetFailed(channel, direction, false);
}

void VZelFatek::ReceivePoll(TChannelKey channel, uint32_t& theTime, std::string_view chunk, bool& processed)
{
  if (channel != channel_) return;
  const std::string r(chunk);
  if (processed) {
    Error("Chybne CRC nebo vracena chyba: " + r);
    return;
  }
  const std::string head = STX + address_;
  if (state_ >= 2) {
    // 48 plus status 0 plus the bit read gives 4800 or 4801. State 4 asked for the same bit twice,
    // so both must agree: 48000 or 48011. Other replies leave the state to the time-out in Tick.
    if (state_ == 2 && (r.starts_with(head + "4800") || r.starts_with(head + "4801"))) {
      state_ = 3;
      lastSend_ = theTime;
    } else if (state_ == 4 && (r.starts_with(head + "48000") || r.starts_with(head + "48011"))) {
      state_ = 5;
      lastSend_ = theTime;
    }
    FlushLoopback();
    return;
  }
  bool matched = false;
  if (activityMode_ == vzf_amListening && (r.size() < 6 || r[5] != '0')) {
    // not a reply
  } else if (r.substr(0, 5) != request_.substr(0, 5)) {
    Error("Zacatek odpovedi (" + BytesToHexSpaced(r.substr(0, 5)) + ") nesouhlasi se zacatkem dotazu (" +
          BytesToHexSpaced(request_.substr(0, 5)) + ")");
  } else {
    processed = true;
    matched = InterpretReply(r, request_);
  }
  ReportState(CommStateConnected);
  state_ = 0;
  // A listener keeps a frame that was no reply as the request for the next one. Otherwise request_
  // is cleared, so that it answers for one reply.
  if (activityMode_ == vzf_amListening && !matched && !processed) request_ = r; // another master's request
  else request_.clear();
  FlushLoopback();
}

bool VZelFatek::InterpretReply(const std::string& r, const std::string& q)
{
  if (q.size() < 10 || r.size() < 9) return false;
  const std::string command = q.substr(3, 2);
  const int count = Hex2(q, 5);
  if (count < 0) return false;
  // Leaves out the check code and ETX. With r of at least 9 characters rEnd is 6 or more, so rEnd
  // - 6 below cannot wrap around.
  const size_t qEnd = q.size() - 3, rEnd = r.size() - 3;
  int kind = 0;
  size_t p = 7;
  if (command == "46") {
    std::string name = ParseRegisterName(q, p, kind);
    const size_t width = size_t(ValueWidth(kind));
    if (name.empty() || rEnd - 6 != size_t(count) * width) return false;
    for (size_t at = 6; at < rEnd && !name.empty(); at += width) {
      size_t v = at;
      ValueFromPlc(name, ParseValue(r, v, kind));
      name = IncrementName(name);
    }
    return true;
  }
  if (command == "47") {
    std::string name = ParseRegisterName(q, p, kind);
    if (name.empty() || p > qEnd) return false;
    const size_t width = size_t(ValueWidth(kind));
    const int inReply = Hex2(r, 5);
    size_t n = std::min<size_t>(size_t(count), (qEnd - p) / width);
    if (inReply >= 0) n = std::min(n, size_t(inReply));
    for (size_t i = 0; i < n && !name.empty(); ++i, p += width) {
      size_t v = p;
      ValueFromPlc(name, ParseValue(q, v, kind));
      name = IncrementName(name);
    }
    return true;
  }
  if (command == "48") {
    size_t at = 6;
    for (int i = 0; i < count; ++i) {
      if (ParseRegisterName(q, p, kind).empty()) return false;
      at += size_t(ValueWidth(kind));
    }
    // The first pass just measures, so a reply of the wrong length changes no value; the second
    // pass starts over and stores.
    if (p != qEnd || at != rEnd) return false;
    p = 7;
    at = 6;
    for (int i = 0; i < count; ++i) {
      const std::string name = ParseRegisterName(q, p, kind);
      size_t v = at;
      ValueFromPlc(name, ParseValue(r, v, kind));
      at += size_t(ValueWidth(kind));
    }
    return true;
  }
  // The values come from the request, since the reply confirms that write. Those ahead of a
  // malformed item have already been stored by the time false is returned.
  if (command == "49") {
    for (int i = 0; i < count; ++i) {
      const std::string name = ParseRegisterName(q, p, kind);
      if (name.empty() || p + size_t(ValueWidth(kind)) > qEnd) return false;
      size_t v = p;
      ValueFromPlc(name, ParseValue(q, v, kind));
      p += size_t(ValueWidth(kind));
    }
    return p == qEnd;
  }
  if (command == "3D") {
    if (r.size() < 13) return false;
    const int n = Hex2(r, 6);
    if (n < 0 || r.size() < size_t(2 * n + 11)) return false;
    std::string data;
    for (int i = 0; i < n; ++i) {
      const int b = Hex2(r, size_t(8 + 2 * i));
      if (b < 0) return false;
      data += char(b);
    }
    stationData_ = data;
    stationQueries_ = 0;
    return true;
  }
  return true;
}

// --- the tick ---

void VZelFatek::Tick(uint32_t& theTime)
{
  if (activityMode_ == vzf_amOff || activityMode_ == vzf_amListening) return;
  SortValues();
  if (activityMode_ != vzf_amActive) return;
  auto elapsed = [&](uint32_t length) { return TimeoutElapsed(lastSend_, length, theTime); };
  switch (state_) {
  case 0:
    if (!ComposeRequest(theTime)) {
      if (auto e = onAdditionalQuery_) e(this, theTime);
      FlushLoopback();
    }
    return;
  case 1:
    // The lost request needs no repeat here: its write and read marks are still set, so its values
    // are composed again once state_ returns to 0.
    if (elapsed(responseTimeout_ + extraWait_)) {
      SendFrame(theTime, "4801M0100", 1);
      state_ = 2;
      ReportState(CommStateFailed);
    }
    break;
  case 2:
    if (elapsed(responseTimeout_)) {
      SendFrame(theTime, "4801M0100", 1);
      state_ = 2;
    }
    break;
  case 3:
    // Here the wait is a pause after a good answer, not a missing reply; case 5 does the same
    // before normal traffic resumes.
    if (elapsed(responseTimeout_)) {
      SendFrame(theTime, "4802M0100M0100", 2);
      state_ = 4;
    }
    break;
  case 4:
    if (elapsed(responseTimeout_)) {
      SendFrame(theTime, "4601M0100", 1);
      state_ = 2;
    }
    break;
  case 5:
    if (elapsed(responseTimeout_)) state_ = 0;
    break;
  }
  FlushLoopback();
}

bool VZelFatek::ComposeRequest(uint32_t& theTime)
{
  if (stationQueries_ > 0) {
    --stationQueries_;
    SendFrame(theTime, "3D", 0);
    return true;
  }
  return ComposeWrite(theTime) || ComposeContinuousRead(theTime) || ComposeMixedRead(theTime);
}

bool VZelFatek::ComposeWrite(uint32_t& theTime)
{
  const auto& limits = options_.MaxCommLengths;
  std::string items;
  int count = 0, points = 0;
  for (const VZelFatek_Value& v : values_) {
    // WritePending is left set; ValueFromPlc clears it when the reply confirms the value. A wanted
    // -2 for D00012 adds the item D00012FFFE.
    if (!v.WritePending) continue;
    const std::string item = v.Name + ValueText(v);
    // The PLC takes at most C49 points per request; the rest go in the next one.
    if (int(items.size() + item.size()) + 4 > limits.S49 || points + Points(v.Kind) > limits.C49) continue;
    items += item;
    ++count;
    points += Points(v.Kind);
  }
  if (count == 0) return false;
  SendFrame(theTime, "49" + HexUpper(uint32_t(count), 2) + items, uint32_t(items.size()));
  return true;
}

bool VZelFatek::ComposeContinuousRead(uint32_t& theTime)
{
  const auto& limits = options_.MaxCommLengths;
  int count = 0, points = 0, dataChars = 0;
  std::string first, next;
  for (const VZelFatek_Value& v : values_) {
    if (!v.IsRegister) continue;
    if (!NeedsReading(v)) {
      // The first run of three or more is taken; a shorter one is replaced by the next. D00001,
      // D00010, D00011 gives 4602D00010, while D00010, D00011, D00020 ends with a run of one and
      // is left to ComposeMixedRead.
      if (count >= 3) break;
      continue;
    }
    const int width = ValueWidth(v.Kind);
    if (count > 0 && v.Name == next) {
      if (dataChars + width + 2 >= limits.R46) break;
      ++count;
      next = IncrementName(next);
      points += Points(v.Kind);
      dataChars += width;
      if (points >= limits.C46) break;
    } else {
      if (count >= 3) break;
      count = 1;
      first = v.Name;
      next = IncrementName(v.Name);
      points = Points(v.Kind);
      dataChars = width;
    }
  }
  if (count < 2) return false;
  SendFrame(theTime, "46" + HexUpper(uint32_t(count), 2) + first, uint32_t(dataChars));
  return true;
}

bool VZelFatek::ComposeMixedRead(uint32_t& theTime)
{
  const auto& limits = options_.MaxCommLengths;
  std::string names;
  int count = 0, points = 0, dataChars = 0;
  bool full = false, leftOut = false;
  for (const VZelFatek_Value& v : values_) {
    if (!NeedsReading(v)) continue;
    const int width = ValueWidth(v.Kind);
    // The PLC takes at most C48 points per request; the rest go in the next one.
    if (int(names.size() + v.Name.size()) + 2 > limits.S48 || dataChars + width + 2 > limits.R48 ||
        points + Points(v.Kind) > limits.C48) {
      // The scan goes on past a value that does not fit, since a shorter one behind it may.
      leftOut = true;
      continue;
    }
    names += v.Name;
    ++count;
    points += Points(v.Kind);
    dataChars += width;
    if (int(names.size()) + 4 > limits.S48 || dataChars + 3 > limits.R48 || points >= limits.C48) full = true;
  }
  if (full && !leftOut) DebugNote("would<>did");
  if (count == 0) return false;
  // For M0100 and D00012 the text is 4802M0100D00012; 11 name characters plus 1 + 4 data
  // characters lengthen the wait by 16.
  SendFrame(theTime, "48" + HexUpper(uint32_t(count), 2) + names, uint32_t(names.size() + size_t(dataChars)));
  return true;
}

#include "moc_VZelFatek.cpp"
