/*
 * Builds, decodes and delimits frames. Outgoing text passes through SealFrame, which appends the
 * check byte, and Claim later recomputes that sum to judge pending bytes. The decoders do not
 * verify the check byte, so a bad claim has to be noticed before they are used. The functions
 * share no state.
 */
#include "protocol/KxFrame.h"

#include "foundation/HexText.h"

namespace kxframe {

int MinReplyLength(uint8_t replyCmd)
{
  // Each length is 3 + 2n for n data bytes: command, check byte and carriage return, plus two
  // digits per byte, so 5 means one data byte.
  switch (replyCmd) {
  case Reply(CmdGetVersion): return 13;
  case Reply(CmdGetParameters): return 15;
  case Reply(CmdWriteBuffer): return 7;
  case Reply(CmdRead): return 9;
  case Reply(CmdGetProtocol): return 5;
  case Reply(CmdAreaSum): return 15;
  case Reply(CmdCommit): return 5;
  case Reply(CmdReadValues): return 11;
  case Reply(CmdSetValue): return 9;
  case Reply(CmdToken): return 3;
  case Reply(CmdTurnMode): return 3;
  case Reply(CmdEndTurn): return 3;
  case Reply(CmdError): return 5;
  default: return 3;
  }
}

std::string HexDigits(unsigned long value, int digits)
{
  std::string out(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[size_t(i)] = HexDigitChar(int(value & 15));
    value >>= 4;
  }
  return out;
}

uint8_t CheckByte(std::string_view text)
{
  uint8_t c = 1;
  for (char x : text) c = uint8_t(c + uint8_t(x));
  // Command 0x0C alone sums to 1 + 12 = 13 and goes out as 12.
  return c == 13 ? 12 : c;
}

std::string SealFrame(std::string_view text)
{
  std::string out(text);
  out.push_back(char(CheckByte(text)));
  out.push_back(kFrameEnd);
  return out;
}

std::string BuildFrame(uint8_t cmd, const std::vector<uint8_t>& data)
{
  std::string text(1, char(cmd));
  text.reserve(1 + 2 * data.size() + 2);
  for (uint8_t b : data) {
    text.push_back(::HexDigitChar(b & 15));
    text.push_back(::HexDigitChar(b >> 4));
  }
  return SealFrame(text);
}

std::vector<uint8_t> DecodeHex(std::string_view frame)
{
  std::vector<uint8_t> out;
  if (frame.size() < 3) return out;
  // The division drops an unpaired last digit.
  const size_t n = (frame.size() - 3) / 2;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const int lo = ::HexDigitValue(frame[2 * i + 1], 0);
    const int hi = ::HexDigitValue(frame[2 * i + 2], 0);
    out.push_back(uint8_t(hi * 16 + lo));
  }
  return out;
}

long DigitsNumber(std::string_view frame, int first, int count)
{
  if (frame.size() < 3 || first < 0) return -1;
  const size_t digitsEnd = frame.size() - 2; // check byte and carriage return follow the digits
  long value = 0;
  // Runs from the last byte down, so the low byte is added last: digits "4010" give 1 * 256 + 4 =
  // 260.
  for (int i = count - 1; i >= 0; --i) {
    const size_t pos = size_t(2 * (first + i) + 1);
    if (pos + 1 >= digitsEnd) return -1;
    const int lo = ::HexDigitValue(frame[pos], -1);
    const int hi = ::HexDigitValue(frame[pos + 1], -1);
    if (lo < 0 || hi < 0) return -1;
    value = value * 256 + hi * 16 + lo;
  }
  return value;
}

namespace {

FrameClaim Claim(std::string_view pending, size_t searchFrom, size_t checkFrom)
{
  const size_t cr = pending.find(kFrameEnd, searchFrom);
  if (cr == std::string_view::npos) return {};
  // Shorter than a command, a check byte and the CR, it is no frame (a lone CR of a modem's line).
  FrameClaim claim{int(cr + 1), true};
  // Leading bytes count towards the claimed length but not here: CR, 07, 08, CR claims 4, yet
  // checks a frame of 3 (1 + 7 = 8).
  const size_t frameLen = cr + 1 - checkFrom;
  if (frameLen >= 3) {
    const std::string_view body = pending.substr(checkFrom, frameLen - 2);
    claim.bad = uint8_t(pending[cr - 1]) != CheckByte(body);
  }
  return claim;
}

} // namespace

FrameClaim ClaimReceived(std::string_view pending) { return Claim(pending, 0, 0); }

FrameClaim ClaimSent(std::string_view pending)
{
  // A lone carriage return yields an empty claim, because the search starts after it and waits for
  // the frame it leads.
  size_t lead = 0;
  if (!pending.empty() && pending[0] == kFrameEnd) lead = 1;
  else if (pending.size() > 1 && pending[1] == kFrameEnd) lead = 2;
  return Claim(pending, lead, lead);
}

} // namespace kxframe
