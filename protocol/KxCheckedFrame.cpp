/*
 * Builds and checks frames made of a command byte, hex data, a check byte and a closing CR. The
 * protocol version selects the check, and building and checking share CheckByteOf, so both sides
 * agree. The claim functions find the first complete frame in pending bytes and claim nothing
 * until its CR has come.
 */
#include "protocol/KxCheckedFrame.h"

#include "foundation/Crc8.h"

namespace kxframe {

uint8_t CheckByteOf(std::string_view text, int major)
{
  if (major < 5) return CheckByte(text);
  uint8_t crc = 0xFF;
  UpdateCRC8(crc, text.data(), text.size());
  // 13 is the CR that ends a frame, so a check byte of that value would cut the frame short.
  return crc == 13 ? 12 : crc;
}

std::string SealFrameOf(std::string_view text, int major)
{
  std::string out(text);
  out.push_back(char(CheckByteOf(text, major)));
  out.push_back(kFrameEnd);
  return out;
}

std::string BuildFrameOf(uint8_t cmd, const std::vector<uint8_t>& data, int major)
{
  std::string text(1, char(cmd));
  text.reserve(1 + 2 * data.size() + 2);
  static const char kHex[] = "0123456789ABCDEF";
  for (uint8_t b : data) {
    // The low digit goes first: 0x4A is sent as "A4".
    text.push_back(kHex[b & 15]);
    text.push_back(kHex[b >> 4]);
  }
  return SealFrameOf(text, major);
}

bool CheckOk(std::string_view frame, int major)
{
  if (frame.size() < 3) return false;
  return uint8_t(frame[frame.size() - 2]) == CheckByteOf(frame.substr(0, frame.size() - 2), major);
}

namespace {

FrameClaim Claim(std::string_view pending, size_t lead, int major)
{
  const size_t cr = pending.find(kFrameEnd, lead);
  if (cr == std::string_view::npos) return {};
  // Shorter than a command, a check byte and the CR, it is no frame (a lone CR of a modem's line).
  FrameClaim claim{int(cr + 1), true};
  const std::string_view frame = pending.substr(lead, cr + 1 - lead);
  if (frame.size() >= 3) claim.bad = !CheckOk(frame, major);
  return claim;
}

} // namespace

FrameClaim ClaimReceivedOf(std::string_view pending, int major) { return Claim(pending, 0, major); }

FrameClaim ClaimSentOf(std::string_view pending, int major)
{
  // Skips a CR in first or second place; the claimed length still includes the skipped bytes.
  size_t lead = 0;
  if (!pending.empty() && pending[0] == kFrameEnd) lead = 1;
  else if (pending.size() > 1 && pending[1] == kFrameEnd) lead = 2;
  return Claim(pending, lead, major);
}

// Lowest byte first: 0x1234 in 2 bytes gives 34 12.
void PutLe(std::vector<uint8_t>& data, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i) data.push_back(uint8_t(value >> (8 * i)));
}

} // namespace kxframe
