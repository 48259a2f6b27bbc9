/*
 * Converts between bytes and hexadecimal text in two digit orders and computes two kinds of frame
 * check. HexText and HexBytes put the high nibble first, FrameBody and FrameData the low nibble
 * first, so a text must be read by the partner of its writer. Both readers go through HexDigit,
 * whose -1 becomes their false.
 */
#include "tools/devsim/SimHex.h"

namespace devsim {

namespace {

const char kDigits[] = "0123456789ABCDEF";

} // namespace

int HexDigit(char c, bool upperOnly)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (!upperOnly && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string HexText(std::string_view bytes)
{
  std::string s;
  s.reserve(bytes.size() * 2);
  // The unsigned type keeps bytes from 0x80 up from giving a negative index into kDigits.
  for (const unsigned char c : bytes) s += {kDigits[c >> 4], kDigits[c & 15]};
  return s;
}

std::string HexText(const std::vector<uint8_t>& bytes)
{
  return HexText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool HexBytes(std::string_view hex, std::vector<uint8_t>& out)
{
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    // A bad digit leaves the bytes decoded before it in out, while an odd count returns before out
    // is touched.
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

std::string FrameBody(uint8_t cmd, const std::vector<uint8_t>& data)
{
  std::string text(1, char(cmd));
  for (const uint8_t b : data) {
    // Low nibble first: 0x4B goes out as "B4".
    text.push_back(kDigits[b & 15]);
    text.push_back(kDigits[b >> 4]);
  }
  return text;
}

bool FrameData(std::string_view body, std::vector<uint8_t>& out, bool upperOnly)
{
  out.clear();
  // The command byte alone is a valid body and gives no data.
  if (body.empty() || (body.size() - 1) % 2 != 0) return false;
  for (size_t i = 1; i + 1 < body.size(); i += 2) {
    const int lo = HexDigit(body[i], upperOnly), hi = HexDigit(body[i + 1], upperOnly);
    if (lo < 0 || hi < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

uint8_t AdditiveCheck(std::string_view text)
{
  unsigned sum = 1;
  for (const unsigned char c : text) sum += c;
  return uint8_t(sum & 0xFF);
}

uint8_t Crc8Check(std::string_view text)
{
  uint8_t crc = 0xFF;
  for (const unsigned char c : text) {
    crc ^= c;
    // 0x8C is the polynomial's 0x31 with its bits reversed, to suit the right shift.
    for (int i = 0; i < 8; ++i) crc = uint8_t((crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1);
  }
  return crc;
}

} // namespace devsim
