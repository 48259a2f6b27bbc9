/*
 * Takes tags, paths and attribute lists apart for the XML node and converts text between
 * encodings. The cutting helpers consume their input: they hand back the front part and shorten
 * the string they were given, so a caller can loop until nothing is left. Case is folded for ASCII
 * letters alone, so the bytes of a UTF-8 sequence stay as they are. The conversions go through
 * UTF-16, and the escape helpers pass on to global functions of the same names.
 */
#include "foundation/XmlText.h"

#include "platform/CodePage.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlEscape.h"
#include "foundation/ZelTokens.h"

namespace xmltext {

namespace {
bool IsWordSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
} // namespace

std::string_view FirstWord(std::string_view s)
{
  std::size_t i = 0;
  while (i < s.size() && !IsWordSeparator(s[i])) ++i;
  return s.substr(0, i);
}

std::string CutFirstWord(std::string& s)
{
  std::string word(FirstWord(s));
  // One separator goes with the word, so "Input  x" leaves " x"; a word that fills s leaves it
  // empty.
  s.erase(0, word.size() < s.size() ? word.size() + 1 : word.size());
  return word;
}

std::string CutBefore(std::string& s, char c)
{
  const std::size_t at = s.find(c);
  std::string head = s.substr(0, at);
  s.erase(0, at == std::string::npos ? s.size() : at);
  return head;
}

std::string CutPathStep(std::string& path)
{
  const std::size_t at = path.find_first_of("/\\");
  std::string step = path.substr(0, at);
  path.erase(0, at == std::string::npos ? path.size() : at + 1);
  return step;
}

bool CutNameValueItem(std::string& s, std::string& name, std::string& value)
{
  std::string token;
  int valuePos = 1;
  const std::string before = s;
  CutNameValue(s, valuePos, token);
  if (token.empty()) return false;
  // valuePos counts from 1, so two less is the zero-based place of the "=": for a=5 a valuePos of
  // 3 gives 1.
  const std::size_t nameEnd = valuePos >= 2 ? static_cast<std::size_t>(valuePos - 2) : token.size();
  if (nameEnd < token.size() && token[nameEnd] == '=') {
    name = token.substr(0, nameEnd);
    value = token.substr(nameEnd + 1);
  } else {
    name = token;
    value.clear();
  }
  // Input left unchanged ends the callers' loops, which would otherwise never stop.
  return s != before;
}

bool SameTextAscii(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

std::string UpperAscii(std::string s)
{
  for (char& c : s) c = UpperChar(c);
  return s;
}

std::string LowerAscii(std::string s)
{
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::u16string SystemToWide(std::string_view s) { return CodePageToWide(s, kMachineAnsiCodePage); }
std::string WideToSystem(std::u16string_view w) { return WideToCodePage(w, kMachineAnsiCodePage); }
std::string SystemToUtf8(std::string_view s)
{
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return WideToUtf8(SystemToWide(s));
  return std::string(s);
}

// The leading :: is needed here and below: without it the name would find the wrapper itself and
// recurse endlessly.
std::string XmlEscape(std::string_view s) { return ::XmlEscape(s); }
std::string XmlUnescape(std::string_view s) { return ::XmlUnescape(s); }
std::string XmlUnescapeAsGiven(std::string_view s) { return ::XmlUnescapeAsGiven(s); }
std::size_t FindUndecodableReference(std::string_view s) { return ::FindUndecodableReference(s); }
std::string WideToXmlText(std::u16string_view w) { return ::WideToXmlText(w); }
std::u16string XmlTextToWide(std::string_view s) { return ::XmlTextToWide(s); }

} // namespace xmltext
