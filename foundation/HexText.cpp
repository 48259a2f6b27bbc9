/*
 * Converts bytes to hexadecimal text and back, and makes control characters visible. Everything
 * rests on the two single-digit functions: HexDigitValue with -1 as default tells digits from
 * other characters, and HexDigitChar writes them. HexToBytesEx expects strict pairs, while
 * HexTextToBytes accepts loosely typed input.
 */
#include "foundation/HexText.h"

int HexDigitValue(char ch, int def)
{
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return def;
}

char HexDigitChar(int n)
{
  if (n < 0 || n > 15) return '?';
  return "0123456789ABCDEF"[n];
}

std::string BufferToHex(const void* p, std::size_t count)
{
  // Bytes must be unsigned here: a negative char shifted right stays negative and would be written
  // as "?".
  const auto* bytes = static_cast<const unsigned char*>(p);
  std::string out(count * 2, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i] = HexDigitChar(bytes[i] >> 4);
    out[2 * i + 1] = HexDigitChar(bytes[i] & 0x0F);
  }
  return out;
}

std::string BytesToHex(std::string_view s) { return BufferToHex(s.data(), s.size()); }

std::string BytesToHexSpaced(std::string_view s)
{
  // Filled with blanks beforehand, so the loop writes two of every three positions.
  std::string out(s.size() * 3, ' ');
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    out[3 * i] = HexDigitChar(b >> 4);
    out[3 * i + 1] = HexDigitChar(b & 0x0F);
  }
  return out;
}

void HexToBytesEx(std::string_view hex, bool& bad, std::string& bytes)
{
  bad = false;
  // The zero fill supplies the byte for a bad pair: "0G1F" gives 00 1F and sets bad. hex must not
  // point into bytes, which is overwritten before hex is read.
  bytes.assign(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigitValue(hex[2 * i], -1);
    const int lo = HexDigitValue(hex[2 * i + 1], -1);
    if (hi < 0 || lo < 0) {
      bad = true;
      continue;
    }
    bytes[i] = static_cast<char>(hi * 16 + lo);
  }
}

std::string HexToBytes(std::string_view hex)
{
  bool bad = false;
  std::string bytes;
  HexToBytesEx(hex, bad, bytes);
  return bytes;
}

std::string HexTextToBytes(std::string_view text)
{
  std::string out;
  out.reserve(text.size() / 2 + 1);
  // Holds a first digit waiting for its partner, or -1. "1F 3,Z" gives the bytes 1F 03 2C 5A: the
  // comma closes the lone 3 and then passes itself.
  int pending = -1;
  auto closePending = [&] {
    if (pending >= 0) out.push_back(static_cast<char>(pending));
    pending = -1;
  };
  for (const char ch : text) {
    const int digit = HexDigitValue(ch, -1);
    if (digit >= 0) {
      if (pending >= 0) {
        out.push_back(static_cast<char>(pending * 16 + digit));
        pending = -1;
      } else {
        pending = digit;
      }
      continue;
    }
    closePending();
    if (static_cast<unsigned char>(ch) > 32) out.push_back(ch);
  }
  // A lone digit at the very end has no character after it to close it.
  closePending();
  return out;
}

std::string EscapeControlChars(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    // Doubling the backslash keeps a typed "\n" distinct from an escaped line feed.
    case '\\': out += "\\\\"; break;
    default:
      if (b < 32) {
        out += "\\x";
        out += HexDigitChar(b >> 4);
        out += HexDigitChar(b & 15);
      } else {
        out += ch;
      }
    }
  }
  return out;
}
