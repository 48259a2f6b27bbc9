/*
 * Plays a modem's message storages: closures pushed by install() answer the message commands from
 * PDUs kept as hex text. Of the three storages selected in mem, listing, reading and deleting use
 * mem[0], writing and sending from storage mem[1], and arriving messages mem[2]. Both ways of
 * sending decode the PDU with DecodeSubmit() and end in submit(), which records it and, for
 * ownNumber, turns it round with LoopBackDeliver() and feeds it to deliver(). That stores it
 * through put() and announces it or holds the line back, as cnmi says. Listing, reading, writing
 * and sending need "+CMGF=0" first, as cmgf starts at 1.
 */
#include "tools/modemsim/SmsStore.h"

#include "tools/devsim/SimHex.h"

#include <algorithm>

namespace modemsim {

namespace {

std::string Unquote(std::string s)
{
  std::string out;
  // Upper-casing makes `"sm"` match the storage "SM".
  for (char c : s)
    if (c != '"' && c != ' ') out += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

std::vector<std::string> Split(const std::string& s)
{
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

bool Number(const std::string& s, int& v)
{
  // At most six digits, so the int cannot overflow. A wrong character leaves `v` half-read, so it
  // counts only after true.
  if (s.empty() || s.size() > 6) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

Rule Handler(std::string command, std::function<bool(const std::string& args, std::vector<std::string>& lines)> h)
{
  Rule r;
  r.command = command;
  // The '*' stands for the arguments: "+CMGF=*" gives n = 6, and "+CMGF=0" hands "0" to `h`. On
  // success `final` is left as it came in.
  const size_t n = command.size() - (command.back() == '*' ? 1 : 0);
  r.handler = [h, n](ModemSim&, const std::string& cmd, std::vector<std::string>& lines, std::string& final) {
    if (!h(cmd.substr(n), lines)) final = "ERROR";
    return true;
  };
  return r;
}

// Whether group `field` of a "+CNMI=?" answer such as "(0-2),(0-3),(0,2),(0,1),(0,1)" allows `v`.
bool RangeAllows(const std::string& test, int field, int v)
{
  // Counts the outer brackets to find the group and gathers its text. In the list above, field 2
  // gives "0,2", which allows 0 and 2 but not 1; field 1 gives "0-3", a range with both ends
  // included.
  int group = -1, depth = 0;
  std::string text;
  for (char c : test) {
    if (c == '(' && depth++ == 0) ++group;
    else if (c == ')') --depth;
    else if (group == field && depth > 0) text += c;
  }
  if (group < field) return true; // the test lists no values for it
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(pos, end - pos);
    const size_t dash = item.find('-');
    int lo = 0, hi = 0;
    // A single number is a range from itself to itself, as the comma expression copies it to hi.
    // An item that is no number allows nothing.
    if (dash == std::string::npos ? Number(item, lo) && (hi = lo, true) : Number(item.substr(0, dash), lo) && Number(item.substr(dash + 1), hi))
      if (v >= lo && v <= hi) return true;
    pos = end + 1;
  }
  return false;
}

// Octets of the TPDU: all but the service-centre part; -1 when the PDU is no hex or too short.
int TpduLength(const std::string& pdu)
{
  std::vector<uint8_t> o;
  // The first octet counts the service-centre octets after it: 07 at the head of 20 octets leaves
  // 20 - 1 - 7 = 12.
  if (!devsim::HexBytes(pdu, o) || o.empty() || size_t(o[0]) + 1 > o.size()) return -1;
  return int(o.size() - 1 - o[0]);
}

// The GSM 7-bit default alphabet for the characters that are not ASCII at the same place.
std::string Gsm7Char(uint8_t septet)
{
  static const char* const kLow[32] = {"@", "\xC2\xA3", "$", "\xC2\xA5", "\xC3\xA8", "\xC3\xA9", "\xC3\xB9", "\xC3\xAC",
                                       "\xC3\xB2", "\xC3\x87", "\n", "\xC3\x98", "\xC3\xB8", "\r", "\xC3\x85", "\xC3\xA5",
                                       "?", "_", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "\xC3\x86", "\xC3\xA6",
                                       "\xC3\x9F", "\xC3\x89"};
  // The escape 0x1B falls on a "?" here and the septet after it is read from the basic table, so a
  // euro sign (0x1B 0x65) comes out as "?e".
  if (septet < 32) return kLow[septet];
  if (septet == 0x24) return "\xC2\xA4";
  if (septet == 0x40) return "\xC2\xA1";
  if (septet >= 0x5B && septet <= 0x60) return "?";
  if (septet >= 0x7B) return "?";
  return std::string(1, char(septet));
}

} // namespace

bool DecodeSubmit(const std::string& pdu, int tpduLength, SubmittedSms& out)
{
  std::vector<uint8_t> o;
  if (!devsim::HexBytes(pdu, o) || o.empty()) return false;
  // Steps over the service-centre part. What follows must be as long as the command said, so a cut
  // or padded PDU is refused.
  size_t p = size_t(o[0]) + 1;
  if (p >= o.size() || int(o.size() - p) != tpduLength) return false;
  auto need = [&](size_t n) { return p + n <= o.size(); };
  const uint8_t first = o[p++];
  // The low two bits 01 mark a SUBMIT; the three octets asked for are the reference, the digit
  // count and the address type.
  if ((first & 3) != 1 || !need(3)) return false;
  out.reference = o[p++];
  const size_t digits = o[p++];
  const uint8_t type = o[p++];
  // Two digits share an octet, so 11 and 12 digits both take 6. The low half comes first: 0x24
  // reads as "42".
  const size_t daOctets = (digits + 1) / 2;
  if (digits > 20 || !need(daOctets)) return false;
  out.destination = (type & 0x70) == 0x10 ? "+" : "";
  for (size_t i = 0; i < digits; ++i) {
    const uint8_t d = i % 2 ? o[p + i / 2] >> 4 : o[p + i / 2] & 15;
    out.destination += d < 10 ? char('0' + d) : d == 10 ? '*' : d == 11 ? '#' : char('a' + d - 12);
  }
  p += daOctets;
  if (!need(2)) return false;
  p++; // PID
  const uint8_t dcs = o[p++];
  // Bits 3 and 4 give the form of the validity period: a first octet of 0x11 gives 2, one octet,
  // 0x01 gives 0, none, and the other two forms take 7 octets.
  const int vpf = first >> 3 & 3;
  p += vpf == 2 ? 1 : vpf == 0 ? 0 : 7;
  if (!need(1)) return false;
  const size_t udl = o[p++];
  const bool header = first & 0x40;
  // A DCS of 0x00 gives 0 for 7-bit text, 0x04 gives 1 for 8-bit data and 0x08 gives 2 for UCS2.
  const int alphabet = (dcs & 0xC0) == 0 ? dcs >> 2 & 3 : 0;
  out.text.clear();
  if (alphabet == 0) {
    // The length counts septets here, not octets: 160 septets take 140 octets. The data must end
    // exactly where the PDU does.
    if (!need((udl * 7 + 7) / 8) || o.size() - p > (udl * 7 + 7) / 8) return false;
    size_t skip = 0;
    if (header) {
      if (!need(1)) return false;
      // Text after a header starts on a septet boundary: a header length of 5 makes 6 octets or 48
      // bits, so 7 septets are skipped, the last with one fill bit.
      skip = ((size_t(o[p]) + 1) * 8 + 6) / 7;
    }
    for (size_t i = skip; i < udl; ++i) {
      const size_t bit = i * 7;
      // Septets are packed from the low bit up. From bit offset 2 on, the octet at hand holds
      // fewer than 7 of the bits: septet 1 starts at bit 7 and takes one bit here and six from the
      // next octet.
      unsigned v = o[p + bit / 8] >> (bit % 8);
      if (bit % 8 > 1) v |= unsigned(o[p + bit / 8 + 1]) << (8 - bit % 8);
      out.text += Gsm7Char(uint8_t(v & 0x7F));
    }
  } else {
    if (o.size() - p != udl) return false;
    size_t i = header ? size_t(o[p]) + 1 : 0;
    if (i > udl) return false;
    if (alphabet == 2) {
      for (; i + 1 < udl; i += 2) {
        const unsigned c = unsigned(o[p + i]) << 8 | o[p + i + 1];
        if (c < 0x80) out.text += char(c);
        else if (c < 0x800) out.text += std::string{char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else out.text += std::string{char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
      }
    } else {
      out.text.assign(o.begin() + long(p + i), o.end());
    }
  }
  // Set only on success; other fields may already be written when false comes back, so `out`
  // counts only after true.
  out.pdu = pdu;
  return true;
}

std::string LoopBackDeliver(const std::string& submitPdu)
{
  std::vector<uint8_t> o;
  // This bound lets the digit count at daStart be read; the check of udStart below covers the
  // rest.
  if (!devsim::HexBytes(submitPdu, o) || o.empty() || size_t(o[0]) + 3 >= o.size()) return {};
  size_t p = size_t(o[0]) + 1;
  const uint8_t first = o[p];
  const size_t daStart = p + 2;
  const size_t daEnd = daStart + 2 + (size_t(o[daStart]) + 1) / 2;
  const int vpf = first >> 3 & 3;
  // The validity period is stepped over, as a DELIVER has none.
  const size_t udStart = daEnd + 2 + (vpf == 2 ? 1 : vpf == 0 ? 0 : 7);
  if (udStart >= o.size()) return {};
  // A service-centre length of 0, then the DELIVER type with 0x04 for no more messages waiting.
  // The header flag 0x40 has to go along, since the user data is copied with its header.
  std::vector<uint8_t> d{0x00, uint8_t(0x04 | (first & 0x40))};
  d.insert(d.end(), o.begin() + long(daStart), o.begin() + long(daEnd)); // the sender is the receiver
  d.push_back(o[daEnd]);                                                 // PID
  d.push_back(o[daEnd + 1]);                                             // DCS
  for (uint8_t b : {0x62, 0x21, 0x41, 0x61, 0x00, 0x00, 0x00}) d.push_back(b);
  d.insert(d.end(), o.begin() + long(udStart), o.end());
  return devsim::HexText(d);
}

int SmsStore::put(const std::string& storage, const std::string& pdu, int stat)
{
  auto& m = messages[storage];
  // The capacity holds for each storage by itself. `pdu` must be hex and begin with the
  // service-centre length, because "+CMGL" and "+CMGR" parse its first two digits with std::stoi,
  // which throws on other text.
  if (int(m.size()) >= capacity) return 0;
  int index = 1;
  while (m.count(index)) ++index;
  m[index] = {stat, pdu};
  return index;
}

int SmsStore::deliver(ModemSim& sim, const std::string& pdu)
{
  const int index = put(mem[2], pdu, 0);
  // Without an announcement asked for, the message is stored all the same; only a full storage
  // loses it.
  if (index <= 0 || cnmi[1] != 1) return index;
  const std::string line = "+CMTI: \"" + mem[2] + "\"," + std::to_string(index);
  if (cnmi[0] == 0) buffered_.push_back(line);
  else sim.unsolicited(line);
  return index;
}

void SmsStore::submit(ModemSim& sim, const SubmittedSms& sms)
{
  // The record and the callback come before the loop-back, so a message is reported as sent before
  // it arrives again. The number must match in full, with its "+".
  sent.push_back(sms);
  if (onSent) onSent(sms);
  if (!ownNumber.empty() && sms.destination == ownNumber) deliver(sim, LoopBackDeliver(sms.pdu));
}

std::string SmsStore::Listed(const std::string& pdu) const
{
  if (!listWithoutCentre || pdu.size() < 2) return pdu;
  // Cuts the length octet and the octets it counts: "07" drops 2 + 14 = 16 characters. min() is
  // needed because substr() throws on a start beyond the end.
  return pdu.substr(std::min(pdu.size(), 2 + 2 * size_t(std::stoi(pdu.substr(0, 2), nullptr, 16))));
}

std::string SmsStore::cpmsAnswer() const
{
  std::string s;
  for (int i = 0; i < 3; ++i) {
    const auto it = messages.find(mem[i]);
    const size_t used = it == messages.end() ? 0 : it->second.size();
    s += (i ? "," : "") + ("\"" + mem[i] + "\"," + std::to_string(used) + "," + std::to_string(capacity));
  }
  return "+CPMS: " + s;
}

void SmsStore::install(ModemSim& sim)
{
  auto list = [this] {
    std::string l;
    for (const auto& s : storages) l += (l.empty() ? "\"" : ",\"") + s + "\"";
    return "(" + l + ")";
  };
  sim.rules.push_back(Handler("+CPMS=?", [=](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CPMS: " + list() + "," + list() + "," + list());
    return true;
  }));
  sim.rules.push_back(Handler("+CPMS?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back(cpmsAnswer());
    return true;
  }));
  sim.rules.push_back(Handler("+CPMS=*", [this](const std::string& args, std::vector<std::string>& lines) {
    const auto f = Split(args);
    if (f.size() > 3) return false;
    // All names are checked before one is taken, so a refusal leaves mem as it was. With fewer
    // than three names the later places keep theirs.
    for (size_t i = 0; i < f.size(); ++i) {
      const std::string n = Unquote(f[i]);
      bool known = false;
      for (const auto& s : storages) known = known || s == n;
      if (!known) return false;
    }
    for (size_t i = 0; i < f.size(); ++i) mem[i] = Unquote(f[i]);
    std::string s;
    for (int i = 0; i < 3; ++i) {
      const auto it = messages.find(mem[i]);
      s += (i ? "," : "") + std::to_string(it == messages.end() ? 0 : it->second.size()) + "," + std::to_string(capacity);
    }
    lines.push_back("+CPMS: " + s);
    return true;
  }));
  sim.rules.push_back(Handler("+CNMI=?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CNMI: " + cnmiTest);
    return true;
  }));
  sim.rules.push_back(Handler("+CNMI?", [this](const std::string&, std::vector<std::string>& lines) {
    std::string s;
    for (int i = 0; i < 5; ++i) s += (i ? "," : "") + std::to_string(cnmi[i]);
    lines.push_back("+CNMI: " + s);
    return true;
  }));
  Rule indications;
  indications.command = "+CNMI=*";
  // Does without Handler(), because it needs the modem to send the lines held back.
  indications.handler = [this](ModemSim& modem, const std::string& cmd, std::vector<std::string>&, std::string& final) {
    const auto f = Split(cmd.substr(6));
    // Works on a copy, so a refusal changes nothing. Empty or left-out fields keep the present
    // value: "+CNMI=2,1" and then "+CNMI=,0" gives 2,0.
    int v[5] = {cnmi[0], cnmi[1], cnmi[2], cnmi[3], cnmi[4]};
    bool ok = f.size() <= 5;
    for (size_t i = 0; ok && i < f.size(); ++i)
      ok = f[i].empty() || (Number(f[i], v[i]) && RangeAllows(cnmiTest, int(i), v[i]));
    if (!ok) {
      final = "ERROR";
      return true;
    }
    std::copy(v, v + 5, cnmi);
    if (cnmi[0] > 0) {
      if (cnmi[4] == 0)
        for (const std::string& line : buffered_) modem.unsolicited(line);
      // Cleared whether the lines were sent or dropped, so a later "+CNMI" does not send them
      // twice.
      buffered_.clear();
    }
    return true;
  };
  sim.rules.push_back(indications);
  sim.rules.push_back(Handler("+CMGF=?", [](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CMGF: (0,1)");
    return true;
  }));
  sim.rules.push_back(Handler("+CMGF?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CMGF: " + std::to_string(cmgf));
    return true;
  }));
  sim.rules.push_back(Handler("+CMGF=*", [this](const std::string& args, std::vector<std::string>&) {
    int v = 0;
    if (!Number(args, v) || v > 1) return false;
    cmgf = v;
    return true;
  }));
  sim.rules.push_back(Handler("+CSCA?", [this](const std::string&, std::vector<std::string>& lines) {
    lines.push_back("+CSCA: " + csca);
    return true;
  }));
  sim.rules.push_back(Handler("+CMGL=*", [this](const std::string& args, std::vector<std::string>& lines) {
    int stat = 0;
    if (cmgf != 0 || !Number(args, stat) || stat > 4) return false;
    for (auto& [index, m] : messages[mem[0]]) {
      if (stat != 4 && m.stat != stat) continue;
      lines.push_back("+CMGL: " + std::to_string(index) + "," + std::to_string(m.stat) + ",," +
                      std::to_string(m.pdu.size() / 2 - 1 - std::stoi(m.pdu.substr(0, 2), nullptr, 16)));
      lines.push_back(Listed(m.pdu));
      // Turned to read only after its line was made, so this listing still shows 0 and a second
      // "+CMGL=0" leaves the message out.
      if (m.stat == 0) m.stat = 1;
    }
    return true;
  }));
  sim.rules.push_back(Handler("+CMGR=*", [this](const std::string& args, std::vector<std::string>& lines) {
    int index = 0;
    if (cmgf != 0 || !Number(args, index)) return false;
    auto& m = messages[mem[0]];
    const auto it = m.find(index);
    // An empty place is no error: the line has length 0, no PDU follows, and `final` stays as it
    // was.
    if (it == m.end()) {
      lines.push_back("+CMGR: 0,,0");
      return true;
    }
    const std::string& pdu = it->second.pdu;
    lines.push_back("+CMGR: " + std::to_string(it->second.stat) + ",," +
                    std::to_string(pdu.size() / 2 - 1 - std::stoi(pdu.substr(0, 2), nullptr, 16)));
    lines.push_back(Listed(pdu));
    if (it->second.stat == 0) it->second.stat = 1;
    return true;
  }));
  Rule send;
  send.command = "+CMGS=*";
  send.handler = [this](ModemSim& modem, const std::string& cmd, std::vector<std::string>&, std::string& final) {
    int length = 0;
    if (cmgf != 0 || !Number(cmd.substr(6), length) || length < 1 || length > 164) {
      final = "ERROR";
      return true;
    }
    // The PDU comes in a later step, so the callback keeps the length for DecodeSubmit() to
    // compare.
    modem.askText([this, &modem, length](const std::string& text, std::vector<std::string>& lines, std::string& result) {
      SubmittedSms sms;
      if (!sendError.empty()) {
        result = sendError;
      } else if (!DecodeSubmit(text, length, sms)) {
        result = "+CMS ERROR: 304";
      } else {
        // Runs 1 to 255, then 0. The counter is shared with "+CMSS" and replaces the reference
        // read from the PDU.
        sms.reference = reference_ = (reference_ + 1) % 256;
        lines.push_back("+CMGS: " + std::to_string(sms.reference));
        result = "OK";
        submit(modem, sms);
      }
    });
    return true;
  };
  sim.rules.push_back(send);
  Rule write;
  write.command = "+CMGW=*";
  write.handler = [this](ModemSim& modem, const std::string& cmd, std::vector<std::string>&, std::string& final) {
    const auto f = Split(cmd.substr(6));
    int length = 0, stat = 2;
    if (cmgf != 0 || f.size() > 2 || !Number(f[0], length) || length < 1 || length > 164 ||
        (f.size() == 2 && (!Number(f[1], stat) || stat > 3))) {
      final = "ERROR";
      return true;
    }
    modem.askText([this, length, stat](const std::string& text, std::vector<std::string>& lines, std::string& result) {
      // Only the length is checked, so a received PDU can be stored too; whether it can be sent
      // shows when "+CMSS" decodes it. The -1 for bad hex cannot equal `length`, which is at least
      // 1.
      if (TpduLength(text) != length) {
        result = "+CMS ERROR: 304";
        return;
      }
      const int index = put(mem[1], text, stat);
      if (index == 0) {
        result = "+CMS ERROR: 322";
        return;
      }
      lines.push_back("+CMGW: " + std::to_string(index));
      result = "OK";
    });
    return true;
  };
  sim.rules.push_back(write);
  Rule stored;
  stored.command = "+CMSS=*";
  stored.handler = [this](ModemSim& modem, const std::string& cmd, std::vector<std::string>& lines, std::string& final) {
    const auto f = Split(cmd.substr(6));
    int index = 0;
    auto& m = messages[mem[1]];
    const auto it = Number(f[0], index) ? m.find(index) : m.end();
    SubmittedSms sms;
    if (cmgf != 0 || it == m.end()) {
      final = "+CMS ERROR: 321";
    } else if (!sendError.empty()) {
      final = sendError;
    } else if (!DecodeSubmit(it->second.pdu, TpduLength(it->second.pdu), sms)) {
      final = "+CMS ERROR: 304";
    } else {
      // A number in the command takes the place of the one in the PDU; an empty field is ignored.
      if (f.size() > 1 && !Unquote(f[1]).empty()) sms.destination = Unquote(f[1]);
      sms.reference = reference_ = (reference_ + 1) % 256;
      it->second.stat = 3;
      lines.push_back("+CMSS: " + std::to_string(sms.reference));
      final = "OK";
      submit(modem, sms);
    }
    return true;
  };
  sim.rules.push_back(stored);
  sim.rules.push_back(Handler("+CMGD=*", [this](const std::string& args, std::vector<std::string>&) {
    int index = 0;
    if (!Number(Split(args)[0], index)) return false;
    // erase() gives the number of messages removed, so deleting an empty place answers ERROR.
    return messages[mem[0]].erase(index) > 0;
  }));
}

} // namespace modemsim
