#include "foundation/Utf8Text.h"

#include <algorithm>

namespace {

std::size_t Utf8Length(uint32_t unit)
{
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  return 3;
}

// Writes the 1 to 3 byte form of unit at out and returns the byte count.
std::size_t PutUtf8(char* out, uint32_t unit)
{
  if (unit < 0x80) {
    out[0] = static_cast<char>(unit);
    return 1;
  }
  if (unit < 0x800) {
    out[0] = static_cast<char>(0xC0 | (unit >> 6));
    out[1] = static_cast<char>(0x80 | (unit & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | ((unit >> 12) & 0x0F));
  out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (unit & 0x3F));
  return 3;
}

void EmitWide(std::u16string& out, uint32_t value)
{
  // A full supplementary-plane character becomes its surrogate pair instead of losing its high bits.
  if (value >= 0x10000 && value <= 0x10FFFF) {
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (value & 0x3FF)));
    return;
  }
  out.push_back(static_cast<char16_t>(value & 0xFFFF));
}

} // namespace

std::string WideToUtf8(std::u16string_view w)
{
  std::size_t size = 0;
  for (const char16_t unit : w) size += Utf8Length(unit);
  std::string out(size, '\0');
  std::size_t at = 0;
  for (const char16_t unit : w) at += PutUtf8(&out[at], unit);
  return out;
}

std::u16string Utf8ToWide(std::string_view s)
{
  std::u16string out;
  out.reserve(s.size());
  uint32_t pending = 0;
  auto flush = [&] {
    if (pending != 0) EmitWide(out, pending);
    pending = 0;
  };
  for (const char ch : s) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      flush();
      out.push_back(b);
    } else if (b < 0xC0) {
      pending = (pending << 6) | (b & 0x3F);
    } else {
      flush();
      if (b < 0xE0) pending = b & 0x1F;
      else if (b < 0xF0) pending = b & 0x0F;
      else if (b < 0xF8) pending = b & 0x07;
      else if (b < 0xFC) pending = b & 0x03;
      else if (b < 0xFE) pending = b & 0x01;
    }
  }
  flush();
  return out;
}

int NextUtf8Char(int& pos, std::string_view s)
{
  if (pos < 1 || static_cast<std::size_t>(pos) > s.size()) return -1;
  const auto lead = static_cast<uint8_t>(s[pos - 1]);
  ++pos;
  if (lead < 0x80) return lead;
  int follow;
  int32_t code;
  if (lead < 0xE0) {
    follow = 1;
    code = lead & 0x1F;
  } else if (lead < 0xF0) {
    follow = 2;
    code = lead & 0x0F;
  } else if (lead < 0xF8) {
    follow = 3;
    code = lead & 0x07;
  } else if (lead < 0xFC) {
    follow = 4;
    code = lead & 0x03;
  } else if (lead < 0xFE) {
    follow = 5;
    code = lead & 0x01;
  } else {
    return -1;
  }
  for (int i = 0; i < follow; ++i) {
    if (static_cast<std::size_t>(pos) > s.size()) return -1;
    const auto b = static_cast<uint8_t>(s[pos - 1]);
    if (b < 0x80 || b > 0xBF) return -1;
    code = (code << 6) | (b & 0x3F);
    ++pos;
  }
  return code;
}

void AppendByte(int& len, std::string& s, uint8_t b)
{
  ++len;
  const auto need = static_cast<std::size_t>(len);
  if (s.size() < need) s.resize(std::max(need, s.size() + s.size() / 10 + 9));
  s[need - 1] = static_cast<char>(b);
}

void AppendUtf8Char(int& len, std::string& s, uint32_t code)
{
  char buf[4];
  std::size_t n = 0;
  if (code >= 0x10000) {
    // A character beyond the 16-bit plane takes the four-byte form (the reader keeps it as a
    // surrogate pair); past the Unicode range it becomes the replacement character.
    if (code > 0x10FFFF) {
      n = PutUtf8(buf, 0xFFFD);
    } else {
      buf[0] = static_cast<char>(0xF0 | (code >> 18));
      buf[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      buf[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      buf[3] = static_cast<char>(0x80 | (code & 0x3F));
      n = 4;
    }
  } else {
    n = PutUtf8(buf, code);
  }
  for (std::size_t i = 0; i < n; ++i) AppendByte(len, s, static_cast<uint8_t>(buf[i]));
}
