#include "foundation/XmlEscape.h"

#include "foundation/HexText.h"
#include "foundation/Utf8Text.h"
#include "foundation/ZelUtils.h"

#include <cstdint>

namespace {

const char* NamedEntity(char ch)
{
  switch (ch) {
  case '&': return "&amp;";
  case '<': return "&lt;";
  case '>': return "&gt;";
  case '"': return "&quot;";
  default: return nullptr;
  }
}

char Lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool IsXmlNameChar(char ch)
{
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
         ch == '-' || ch == '.' || ch == ':';
}

constexpr uint32_t kXmlAmpersandAlone = 0xFFFFFFFF;
constexpr uint32_t kXmlUndecoded = 0xFFFD;

struct XmlNamedEntity {
  std::string_view name;
  char value;
};
constexpr XmlNamedEntity kXmlEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

bool SameEntityName(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != b[i]) return false;
  return true;
}

bool StartsWithEntityName(std::string_view s, std::string_view name)
{
  return s.size() >= name.size() && SameEntityName(s.substr(0, name.size()), name);
}

// pos is on the first character after "&#". A code that is no character (0, a surrogate half, past
// U+10FFFF), a reference without digits or without its ";" cannot be decoded.
uint32_t NumericReference(std::string_view s, int& pos, bool& undecodable)
{
  const auto size = static_cast<int>(s.size());
  int base = 10;
  // Hexadecimal references are standard XML; without them the text would end at the "x".
  if (pos < size && (s[pos] == 'x' || s[pos] == 'X')) {
    base = 16;
    ++pos;
  }
  uint32_t code = 0;
  int digits = 0;
  for (;; ++pos) {
    if (pos >= size) {
      DebugNote("kukuku!");
      undecodable = true;
      return kXmlUndecoded;
    }
    const char ch = s[pos];
    const int digit = base == 16 ? HexDigitValue(ch, -1) : ((ch >= '0' && ch <= '9') ? ch - '0' : -1);
    if (digit < 0) break;
    ++digits;
    // Past the Unicode range it stays past it, whatever digits follow.
    code = code > 0x10FFFF ? code : code * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  if (s[pos] != ';') {
    DebugNote("doslo ke zmenam...");
    undecodable = true;
    return kXmlUndecoded;
  }
  ++pos;
  if (digits == 0 || code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    undecodable = true;
    return kXmlUndecoded;
  }
  return code;
}

// pos is on the first character after "&". A name and ";" is a named entity; a name of none of them,
// or one that begins with one of their names but lacks the ";", cannot be decoded. Any other "&"
// stands for itself (kXmlAmpersandAlone, pos unchanged), as a lone ampersand in a hand-written text does.
uint32_t XmlReference(std::string_view s, int& pos, bool& undecodable)
{
  const auto size = static_cast<int>(s.size());
  if (pos < size && s[pos] == '#') {
    ++pos;
    return NumericReference(s, pos, undecodable);
  }
  int end = pos;
  while (end < size && IsXmlNameChar(s[end])) ++end;
  const std::string_view name = s.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos));
  if (end < size && s[end] == ';') {
    pos = end + 1;
    for (const auto& e : kXmlEntities)
      if (SameEntityName(name, e.name)) return static_cast<unsigned char>(e.value);
    undecodable = true;
    return kXmlUndecoded;
  }
  bool cut = false;
  for (const auto& e : kXmlEntities) cut = cut || StartsWithEntityName(name, e.name);
  if (!cut) return kXmlAmpersandAlone;
  if (end == size) DebugNote("kukuku!");
  pos = end;
  undecodable = true;
  return kXmlUndecoded;
}

int Utf8Form(uint32_t code, char (&bytes)[4])
{
  std::string out;
  int len = 0;
  AppendUtf8Char(len, out, code);
  for (int i = 0; i < len; ++i) bytes[i] = out[static_cast<std::size_t>(i)];
  return len;
}

char NextDecoded(std::string_view s, int& pos, int& state, bool& undecodable)
{
  if (state != 0) {
    const int index = state >> 24;
    char bytes[4];
    const int len = Utf8Form(static_cast<uint32_t>(state & 0xFFFFFF), bytes);
    state = index + 1 < len ? ((index + 1) << 24) | (state & 0xFFFFFF) : 0;
    return bytes[index];
  }
  const auto size = static_cast<int>(s.size());
  if (pos < 0 || pos >= size) return '\0';
  const char ch = s[pos++];
  if (ch != '&') return ch;
  const uint32_t code = XmlReference(s, pos, undecodable);
  if (code == kXmlAmpersandAlone) return '&';
  if (code < 0x80) return static_cast<char>(code);
  // Codes from 128 come out as UTF-8, the first byte now and the others through state (the byte index
  // to give next, then the code).
  char bytes[4];
  Utf8Form(code, bytes);
  state = (1 << 24) | static_cast<int>(code);
  return bytes[0];
}

} // namespace

std::string XmlEscape(std::string_view s)
{
  std::size_t size = 0;
  for (const char ch : s) {
    if (static_cast<unsigned char>(ch) < 32) size += 6;
    else if (const char* entity = NamedEntity(ch)) size += std::char_traits<char>::length(entity);
    else ++size;
  }
  std::string out;
  out.reserve(size);
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 32) {
      out += "&#";
      out += static_cast<char>('0' + b / 100);
      out += static_cast<char>('0' + b / 10 % 10);
      out += static_cast<char>('0' + b % 10);
      out += ';';
    } else if (const char* entity = NamedEntity(ch)) {
      out += entity;
    } else {
      out += ch;
    }
  }
  return out;
}

char XmlUnescapeNext(std::string_view s, int& pos, int& state)
{
  bool undecodable = false;
  return NextDecoded(s, pos, state, undecodable);
}

std::string XmlUnescape(std::string_view s)
{
  // A reference hardly ever decodes to more bytes than it is written with.
  std::string out;
  out.reserve(s.size());
  int pos = 0;
  int state = 0;
  for (char ch; (ch = XmlUnescapeNext(s, pos, state)) != '\0';) out += ch;
  return out;
}

std::string XmlUnescapeAsGiven(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  int pos = 0;
  int state = 0;
  while (state != 0 || pos < static_cast<int>(s.size())) {
    const int at = pos;
    bool undecodable = false;
    const char ch = NextDecoded(s, pos, state, undecodable);
    if (undecodable) {
      out.append(s.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(pos - at)));
      state = 0;
    } else {
      out += ch;
    }
  }
  return out;
}

std::size_t FindUndecodableReference(std::string_view s)
{
  int pos = 0;
  int state = 0;
  while (state != 0 || pos < static_cast<int>(s.size())) {
    const int at = pos;
    bool undecodable = false;
    NextDecoded(s, pos, state, undecodable);
    if (undecodable) return static_cast<std::size_t>(at);
  }
  return std::string_view::npos;
}

std::string WideToXmlText(std::u16string_view w) { return XmlEscape(WideToUtf8(w)); }

namespace {

// The length of the forbidden character at s[i], 0 when none starts there.
std::size_t ForbiddenAt(std::string_view s, std::size_t i)
{
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x20) return b == '\t' || b == '\n' || b == '\r' ? 0 : 1;
  if (b != 0xED && b != 0xEF) return 0;
  if (i + 2 >= s.size()) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
  if (b == 0xED) return b1 >= 0xA0 && b1 <= 0xBF && b2 >= 0x80 && b2 <= 0xBF ? 3 : 0;
  return b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF) ? 3 : 0;
}

} // namespace

std::size_t FindXmlForbidden(std::string_view s, std::size_t from)
{
  for (std::size_t i = from; i < s.size(); ++i)
    if (ForbiddenAt(s, i)) return i;
  return std::string_view::npos;
}

std::string XmlForbiddenEscaped(std::string_view s)
{
  std::size_t at = FindXmlForbidden(s);
  if (at == std::string_view::npos) return std::string(s);
  std::string out;
  std::size_t done = 0;
  for (; at != std::string_view::npos; at = FindXmlForbidden(s, done)) {
    out.append(s.substr(done, at - done));
    const std::size_t n = ForbiddenAt(s, at);
    uint32_t code = static_cast<unsigned char>(s[at]);
    if (n == 3)
      code = (code & 0x0F) << 12 | (static_cast<unsigned char>(s[at + 1]) & 0x3F) << 6 |
             (static_cast<unsigned char>(s[at + 2]) & 0x3F);
    out += "&#" + std::to_string(code) + ";";
    done = at + n;
  }
  out.append(s.substr(done));
  return out;
}

std::u16string XmlTextToWide(std::string_view s) { return Utf8ToWide(XmlUnescape(s)); }
