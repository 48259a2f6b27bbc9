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

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The sequence at s[i]: its code and length, or -1 with the length of the maximal ill-formed part
// (at least 1). Overlong forms and codes past U+10FFFF are ill-formed; surrogate codes come back as
// they are, so that the caller can decide about them.
int32_t DecodeAt(std::string_view s, std::size_t i, std::size_t& length)
{
  const auto lead = static_cast<uint8_t>(s[i]);
  length = 1;
  if (lead < 0x80) return lead;
  int follow;
  uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
  int32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    follow = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int k = 0; k < follow; ++k) {
    if (i + length >= s.size()) return -1;
    const auto b = static_cast<uint8_t>(s[i + length]);
    if (b < (k == 0 ? low : 0x80) || b > (k == 0 ? high : 0xBF)) return -1;
    code = (code << 6) | (b & 0x3F);
    ++length;
  }
  return code;
}

bool IsHighSurrogate(int32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(int32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

} // namespace

std::u16string Utf8ToWide(std::string_view s)
{
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t length = 0;
    const int32_t code = DecodeAt(s, i, length);
    i += length;
    if (code < 0) {
      out.push_back(kReplacement);
    } else if (IsHighSurrogate(code)) {
      // A pair written unit by unit (our own writer's form) is one character; a lone half is not.
      std::size_t nextLength = 0;
      const int32_t next = i < s.size() ? DecodeAt(s, i, nextLength) : -1;
      if (IsLowSurrogate(next)) {
        out.push_back(static_cast<char16_t>(code));
        out.push_back(static_cast<char16_t>(next));
        i += nextLength;
      } else {
        out.push_back(kReplacement);
      }
    } else if (IsLowSurrogate(code)) {
      out.push_back(kReplacement);
    } else {
      EmitWide(out, static_cast<uint32_t>(code));
    }
  }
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
  // A well-built sequence may still stand for nothing: an overlong form (C0 AF would be "/"), a
  // surrogate half or a code past U+10FFFF.
  static constexpr int32_t kLeast[] = {0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  if (code < kLeast[follow] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0xFFFD;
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
