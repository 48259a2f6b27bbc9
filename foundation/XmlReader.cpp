#include "foundation/XmlReader.h"

#include "foundation/XmlEscape.h"
#include "foundation/XmlText.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelUtils.h"

#include "foundation/Utf8Text.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

bool IsTagBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

std::string_view Trimmed(std::string_view s)
{
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// A start tag may carry its attributes on further lines, so a line break ends the element name too.
std::string_view ElementName(std::string_view tag)
{
  const std::string_view word = xmltext::FirstWord(tag);
  return word.substr(0, word.find_first_of("\r\n"));
}

std::string OneLine(std::string_view tag)
{
  std::string line(tag);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  return line;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
  return s.size() >= prefix.size() && xmltext::SameTextAscii(s.substr(0, prefix.size()), prefix);
}

constexpr std::string_view kCdataOpen = "![CDATA[";

bool IsDeclaration(std::string_view tag)
{
  return tag.size() >= 5 && StartsWithNoCase(tag, "?xml") && tag.back() == '?' && (tag.size() == 5 || IsTagBlank(tag[4]));
}

// Where the value of the declaration's encoding stands in its tag; npos when it names none.
std::size_t EncodingValue(std::string_view declaration, std::size_t& length)
{
  for (std::size_t at = declaration.find("encoding"); at != std::string_view::npos;
       at = declaration.find("encoding", at + 1)) {
    std::size_t i = at + 8;
    while (i < declaration.size() && IsTagBlank(declaration[i])) ++i;
    if (i >= declaration.size() || declaration[i] != '=') continue;
    ++i;
    while (i < declaration.size() && IsTagBlank(declaration[i])) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) continue;
    const std::size_t close = declaration.find(declaration[i], i + 1);
    if (close == std::string_view::npos) continue;
    length = close - i - 1;
    return i + 1;
  }
  return std::string_view::npos;
}

// The code page of an encoding the reader converts from; 0 for UTF-8 and ASCII, which need none, and
// -1 for one it cannot read.
int EncodingCodePage(std::string_view name)
{
  const std::string upper = xmltext::UpperAscii(std::string(name));
  if (upper == "UTF-8" || upper == "UTF8" || upper == "US-ASCII" || upper == "ASCII") return 0;
  const auto number = [&](std::string_view prefix) {
    if (upper.size() <= prefix.size() || upper.compare(0, prefix.size(), prefix) != 0) return -1;
    int n = 0;
    for (std::size_t i = prefix.size(); i < upper.size(); ++i) {
      if (upper[i] < '0' || upper[i] > '9' || n > 100000) return -1;
      n = n * 10 + (upper[i] - '0');
    }
    return n;
  };
  int codePage = -1;
  for (std::string_view prefix : {"WINDOWS-", "CP"})
    if (const int n = number(prefix); n >= 1250 && n <= 1258) codePage = n;
  for (std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"})
    if (const int n = number(prefix); (n >= 1 && n <= 9) || n == 13 || n == 15) codePage = 28590 + n;
  // Only one-byte code pages: each byte of the file is one character, so a byte offset maps back.
  return codePage > 0 && IsCodePageAvailable(codePage) ? codePage : -1;
}

// Whether bytes are well-formed UTF-8 (no overlong form, surrogate or code past U+10FFFF) holding at
// least one character beyond ASCII: a one-byte code page's letters form such sequences by chance almost
// never, so such bytes are UTF-8 whatever a declaration says.
bool Utf8BeyondAscii(std::string_view s)
{
  bool beyond = false;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    if (i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if (t < (k == 1 ? low : 0x80) || t > (k == 1 ? high : 0xBF)) return false;
    }
    beyond = true;
    i += length;
  }
  return beyond;
}

// Bytes of UTF-16, by a byte-order mark or, without one, by the first two characters being ASCII with
// a zero byte beside each. 0: none; 1: little endian; 2: big endian. (A zero byte is no character of
// a UTF-8 or code-page document, so no document the reader takes is met.)
int Utf16Order(std::string_view b, std::size_t& start)
{
  start = 0;
  if (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF") {
    start = 2;
    return b[0] == '\xFF' ? 1 : 2;
  }
  if (b.size() < 4) return 0;
  const auto ascii = [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; };
  if (ascii(b[0]) && b[1] == 0 && ascii(b[2]) && b[3] == 0) return 1;
  if (b[0] == 0 && ascii(b[1]) && b[2] == 0 && ascii(b[3])) return 2;
  return 0;
}

// The ASCII characters UTF-16 bytes begin with, up to the first other one: enough to read their
// declaration.
std::string Utf16AsciiStart(std::string_view b, std::size_t start, int order)
{
  std::string out;
  for (std::size_t i = start; i + 1 < b.size() && out.size() < 1024; i += 2) {
    const char c = order == 1 ? b[i] : b[i + 1], other = order == 1 ? b[i + 1] : b[i];
    if (other != 0 || c == 0 || static_cast<unsigned char>(c) >= 0x80) break;
    out += c;
  }
  return out;
}

// Single-quoted attribute values given in double quotes, as the rest of the reader and the node take
// them; a value left open stays as written, for the attribute reader to refuse.
std::string DoubleQuoted(std::string_view tag)
{
  std::string out;
  out.reserve(tag.size() + 8);
  bool afterEquals = false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    const char c = tag[i];
    if (afterEquals && (c == '"' || c == '\'')) {
      const std::size_t close = tag.find(c, i + 1);
      if (close == std::string_view::npos) {
        out.append(tag.substr(i));
        break;
      }
      out += '"';
      for (char v : tag.substr(i + 1, close - i - 1))
        if (v == '"') out += "&quot;";
        else out += v;
      out += '"';
      i = close;
      afterEquals = false;
      continue;
    }
    out += c;
    if (!IsTagBlank(c)) afterEquals = c == '=';
  }
  return out;
}

// A text's line ends as XML reading gives them: CR LF and a lone CR become LF.
void NormaliseLineEnds(std::string_view text, std::string& out)
{
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
  }
}

// A CDATA section's content as raw text: escaped, its outer blanks as references so no trim takes them.
std::string CdataAsRawText(std::string_view content)
{
  std::string lines;
  NormaliseLineEnds(content, lines);
  std::size_t first = 0, last = lines.size();
  while (first < last && lines[first] == ' ') ++first;
  while (last > first && lines[last - 1] == ' ') --last;
  std::string raw;
  for (std::size_t i = 0; i < first; ++i) raw += "&#32;";
  raw += XmlEscape(std::string_view(lines).substr(first, last - first));
  for (std::size_t i = last; i < lines.size(); ++i) raw += "&#32;";
  return raw;
}

// Names compared without case, as a node finds them, each once: the names are views into the tags they
// stand in (no text of their own), and the table holds a fingerprint and a number per name, small enough
// that a tag of many names is looked up in step with its length.
class NamesSeen {
public:
  explicit NamesSeen(std::size_t most)
  {
    std::size_t size = 16;
    while (size < most + most / 2) size *= 2;
    slots_.resize(size);
    names_.reserve(most);
  }
  // False when the name was there already.
  bool Insert(std::string_view name)
  {
    const std::uint32_t print = Print(name);
    const std::size_t at = Find(name, print);
    if (slots_[at]) return false;
    names_.push_back(name);
    slots_[at] = std::uint64_t{print} << 32 | names_.size();
    return true;
  }
  bool Contains(std::string_view name) const { return slots_[Find(name, Print(name))] != 0; }

private:
  static std::uint32_t Print(std::string_view name)
  {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
      hash ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
      hash *= 16777619u;
    }
    return hash;
  }
  // The slot holding the name, or the empty one where it would go.
  std::size_t Find(std::string_view name, std::uint32_t print) const
  {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = (print ^ print >> 16) & mask;; at = (at + 1) & mask) {
      const std::uint64_t slot = slots_[at];
      if (!slot) return at;
      if (slot >> 32 == print && xmltext::SameTextAscii(names_[(slot & 0xFFFFFFFFu) - 1], name)) return at;
    }
  }
  std::vector<std::uint64_t> slots_;
  std::vector<std::string_view> names_;
};

enum class AttributeScan { Ok, Damaged, TooMany };

// One rule whether the tag ends in "/>" or ">": each attribute is a name, "=" and a value, quoted or
// (as older files have it) unquoted and followed by a blank. No name, no value, a bare name or a "<"
// out of place is a damaged tag: refused, never read by guess. take (name, value) is called for each
// as it is read; asWritten stays true while the tag is written as a node's own tag is scanned (blank,
// CR, LF between, nothing around "="). blanksAfter: the blanks before the tag's ">".
template <class Take>
AttributeScan ScanTagAttributes(std::string_view attributes, std::string_view blanksAfter, bool& asWritten, Take take)
{
  const std::size_t n = attributes.size();
  std::size_t i = 0;
  int count = 0;
  const auto blank = [](char c) { return IsTagBlank(c) || c == '\t'; };
  const auto skipBlanks = [&](bool between) {
    const std::size_t from = i;
    while (i < n && blank(attributes[i])) {
      if (attributes[i] == '\t') asWritten = false;
      ++i;
    }
    if (!between && i != from) asWritten = false;
    return i != from;
  };
  const auto outOfPlace = [](char c) { return c == '<' || c == '>' || c == '"' || c == '\'' || c == '=' || c == '/'; };
  for (;;) {
    const bool separated = skipBlanks(true);
    if (i >= n) return AttributeScan::Ok;
    if (count > 0 && !separated) return AttributeScan::Damaged;
    const std::size_t nameStart = i;
    while (i < n && !blank(attributes[i]) && !outOfPlace(attributes[i])) ++i;
    const std::string_view name = attributes.substr(nameStart, i - nameStart);
    skipBlanks(false);
    if (name.empty() || i >= n || attributes[i] != '=') {
      if (i < n && attributes[i] == '/') DebugNote("to je jako kdyz samotne jmeno atributu?");
      return AttributeScan::Damaged;
    }
    ++i;
    skipBlanks(false);
    if (i >= n) return AttributeScan::Damaged;
    const std::size_t valueStart = i;
    if (attributes[i] == '"') {
      const std::size_t close = attributes.find('"', i + 1);
      if (close == std::string_view::npos) return AttributeScan::Damaged;
      i = close + 1;
    } else {
      while (i < n && !blank(attributes[i])) {
        if (outOfPlace(attributes[i])) return AttributeScan::Damaged;
        ++i;
      }
      // An unquoted value ends at a blank, also the one before the tag's end.
      if (i >= n && blanksAfter.empty()) return AttributeScan::Damaged;
    }
    if (++count > kXmlMaxAttributes) return AttributeScan::TooMany;
    take(name, attributes.substr(valueStart, i - valueStart));
  }
}

} // namespace

bool VZelXmlReader::Fail(const char* text)
{
  if (error_.empty()) error_ = text;
  return false;
}

bool VZelXmlReader::Fail(std::string text)
{
  if (error_.empty()) error_ = std::move(text);
  return false;
}

VZelXmlReader::TagRead VZelXmlReader::ReadTag(std::string_view& tag, bool* bomSeen)
{
  const std::size_t n = bytes_.size();
  for (;;) {
    if (pos_ >= n) return TagRead::End;
    const char c = bytes_[pos_];
    if (IsTagBlank(c)) {
      ++pos_;
    } else if (c == '\xEF' && bytes_.substr(pos_, 3) == "\xEF\xBB\xBF") {
      pos_ += 3;
      if (bomSeen) *bomSeen = true;
    } else {
      if (c != '<') return TagRead::Stray;
      ++pos_;
      break;
    }
  }
  // One rule for where a tag starts, so a comment is a comment to every step that looks at it.
  while (pos_ < n && IsTagBlank(bytes_[pos_])) ++pos_;
  const std::size_t start = pos_;
  const std::string_view rest = bytes_.substr(start);
  // A comment runs to "-->", a CDATA section to "]]>", a processing instruction to "?>": a ">" inside
  // them ends nothing.
  const auto to = [&](std::string_view end, std::size_t from) {
    const std::size_t at = rest.find(end, from);
    if (at == std::string_view::npos) {
      pos_ = n;
      return TagRead::Cut;
    }
    tag = rest.substr(0, at + end.size() - 1);
    pos_ = start + at + end.size();
    return TagRead::Ok;
  };
  if (rest.substr(0, 3) == "!--") return to("-->", 3);
  if (rest.substr(0, kCdataOpen.size()) == kCdataOpen) return to("]]>", kCdataOpen.size());
  if (rest.substr(0, 1) == "?") return to("?>", 1);
  // Quoted values (also in a document type's brackets) may hold ">"; an element's value opens after
  // its "=".
  const bool doctype = StartsWithNoCase(rest, "!DOCTYPE");
  char quote = 0;
  char previous = 0;
  int brackets = 0;
  for (;;) {
    if (pos_ >= n) return TagRead::Cut;
    const char c = bytes_[pos_++];
    if (quote) {
      if (c == quote) quote = 0, previous = c;
      continue;
    }
    if (c == '>' && brackets == 0) break;
    if ((c == '"' || c == '\'') && (doctype || previous == '=')) quote = c;
    else if (doctype && c == '[') ++brackets;
    else if (doctype && c == ']' && brackets > 0) --brackets;
    if (!IsTagBlank(c)) previous = c;
  }
  tag = bytes_.substr(start, pos_ - 1 - start);
  return TagRead::Ok;
}

bool VZelXmlReader::ReadText(std::string_view& text, bool whole)
{
  const std::size_t start = pos_;
  const void* lt = std::memchr(bytes_.data() + start, '<', bytes_.size() - start);
  if (!lt) {
    pos_ = bytes_.size();
    return false;
  }
  pos_ = static_cast<std::size_t>(static_cast<const char*>(lt) - bytes_.data());
  text = bytes_.substr(start, pos_ - start);
  // Blanks between elements are dropped as they are: only a text is worth the line ends' rule.
  if ((flags_ & kXmlKeepTexts) || (!whole && Trimmed(text).empty())) return true;
  if (text.find('\r') != std::string_view::npos) {
    NormaliseLineEnds(text, textScratch_);
    text = textScratch_;
  }
  return true;
}

bool VZelXmlReader::FailTag(TagRead read)
{
  switch (read) {
  case TagRead::Ok: break;
  case TagRead::End: return Fail(kXmlNoRoot);
  case TagRead::Stray: return Fail(kXmlTextOutside);
  case TagRead::Cut: return Fail(kXmlCutTag);
  }
  return true;
}

bool VZelXmlReader::Decode()
{
  // UTF-16 comes before any declaration could be read: its declaration is read from its ASCII, to be
  // named beside what the bytes are.
  if (std::size_t start = 0; const int order = Utf16Order(bytes_, start)) {
    const std::string ascii = Utf16AsciiStart(bytes_, start, order);
    std::size_t at = 0, length = 0, value = std::string::npos;
    while (at < ascii.size() && IsTagBlank(ascii[at])) ++at;
    if (const std::size_t end = ascii.find("?>", at);
        ascii.compare(at, 2, "<?") == 0 && end != std::string::npos && IsDeclaration(std::string_view(ascii).substr(at + 1, end - at)))
      value = EncodingValue(std::string_view(ascii).substr(at, end - at), length);
    const std::string name = value == std::string::npos ? std::string() : ascii.substr(at + value, length);
    if (!name.empty() && !StartsWithNoCase(name, "UTF-16") && !StartsWithNoCase(name, "UTF16")) {
      pos_ = start + 2 * (at + value);
      return Fail(std::string(kXmlEncodingDiffers) + "UTF-16 " + name);
    }
    return Fail(std::string(kXmlBytesEncoding) + "UTF-16");
  }
  std::size_t at = bytes_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (at < bytes_.size() && IsTagBlank(bytes_[at])) ++at;
  if (bytes_.substr(at, 2) != "<?") return true;
  const std::size_t end = bytes_.find("?>", at);
  if (end == std::string_view::npos || !IsDeclaration(bytes_.substr(at + 1, end - at))) return true;
  std::size_t length = 0;
  const std::size_t value = EncodingValue(bytes_.substr(at, end - at), length);
  if (value == std::string_view::npos) return true;
  const std::string_view name = bytes_.substr(at + value, length);
  const int codePage = EncodingCodePage(name);
  if (codePage < 0) {
    pos_ = at + value;
    return Fail(std::string(kXmlEncoding) + std::string(name));
  }
  if (codePage == 0) return true;
  // A file of the older program saved again as UTF-8 by an editor that kept its declaration: read by
  // the declaration, every letter beyond ASCII would become two others. Which one the file means only
  // its writer knows, so it is refused, naming both.
  if (Utf8BeyondAscii(bytes_)) {
    pos_ = at + value;
    return Fail(std::string(kXmlEncodingDiffers) + "UTF-8 " + std::string(name));
  }
  converted_ = WideToUtf8(CodePageToWide(bytes_, codePage));
  bytes_ = converted_;
  return true;
}

std::size_t VZelXmlReader::OriginalOffset(std::size_t pos) const
{
  if (converted_.empty()) return pos;
  // Each byte of the one-byte code page became one character: count the characters before pos.
  std::size_t count = 0;
  for (std::size_t i = 0; i < pos && i < converted_.size(); ++i)
    if ((static_cast<unsigned char>(converted_[i]) & 0xC0) != 0x80) ++count;
  return count;
}

bool VZelXmlReader::ReadDocument(VZelXmlNode& node, VZelXmlLoadMode mode, std::string& errorText,
                                 std::int64_t& errorPos, bool& rootNameDiffers)
{
  pos_ = 0;
  error_.clear();
  rootNameDiffers_ = false;
  merging_ = mode == VZelXmlLoadMode::Merge;
  bool ok = false;
  if (!Decode()) {
  } else if (const std::size_t bad = FindXmlForbidden(bytes_); bad != std::string_view::npos) {
    // Kept, such a character would be written back into a file that no XML reader opens.
    pos_ = bad;
    Fail(kXmlForbiddenChar);
  } else {
    ok = ReadProlog(node, mode);
  }
  rootNameDiffers = rootNameDiffers_;
  if (ok) {
    errorText.clear();
    errorPos = 0;
  } else {
    errorText = error_;
    errorPos = static_cast<std::int64_t>(OriginalOffset(pos_));
  }
  return ok;
}

bool VZelXmlReader::ReadProlog(VZelXmlNode& node, VZelXmlLoadMode mode)
{
  std::string_view tag;
  bool bom = false;
  TagRead read = ReadTag(tag, &bom);
  if (read != TagRead::Ok) return FailTag(read);
  node.SetHasBom(bom);
  const bool declared = IsDeclaration(tag);
  std::string declaration;
  if (declared) {
    declaration = tag.substr(4);
    // The tree holds UTF-8 whatever the file was written in, and says so when written.
    std::size_t length = 0;
    if (const std::size_t value = EncodingValue(declaration, length); !converted_.empty() && value != std::string::npos)
      declaration.replace(value, length, "UTF-8");
    read = ReadTag(tag, nullptr);
  } else if (!(flags_ & kXmlNoDeclarationOk)) {
    pos_ = 0; // refused as a whole, not at a byte
    return Fail(kXmlNoDeclaration);
  }
  // Comments, a document type and processing instructions before the root; kept after a declaration,
  // which the writer gives back with them.
  while (read == TagRead::Ok && !tag.empty() && (tag.front() == '?' || tag.front() == '!') &&
         tag.substr(0, kCdataOpen.size()) != kCdataOpen) {
    if (declared) declaration.append(">\r\n<").append(tag);
    read = ReadTag(tag, nullptr);
  }
  if (read != TagRead::Ok) return FailTag(read);
  if (tag.substr(0, kCdataOpen.size()) == kCdataOpen) return Fail(kXmlTextOutside);
  // Merged without one, the tree keeps its own, so what the program writes still declares itself.
  if (declared || mode != VZelXmlLoadMode::Merge) node.SetDeclaration(declaration);
  if (tag.find('\'') == std::string_view::npos) return ReadElement(node, mode, tag, 0);
  const std::string requoted = DoubleQuoted(tag);
  return ReadElement(node, mode, requoted, 0);
}

bool VZelXmlReader::TakeAttributes(VZelXmlNode& node, std::string_view attributes, std::string_view blanksAfter,
                                   bool placesKnown, bool& keepBlanks)
{
  const bool append = static_cast<int>(node.StartTag().size()) == node.NameLength();
  // Each attribute has an "=": the most the tag can give, bounded as the scan bounds them.
  const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(std::count(attributes.begin(), attributes.end(), '=')),
                                                 kXmlMaxAttributes);
  NamesSeen given(most);
  const std::vector<std::string> ownNames = append ? std::vector<std::string>() : node.AttributeNames();
  NamesSeen own(ownNames.size());
  for (const std::string& name : ownNames) own.Insert(name);
  std::vector<std::string> repeated, unplaced;
  // The node's own attributes the file gives, by name: set in one pass over its start tag.
  std::unordered_map<std::string, std::string> ownValues;
  std::string added;
  std::string_view lastValue;
  std::size_t taking = 0;
  bool taken = false;
  bool asWritten = true;
  const AttributeScan scan =
      ScanTagAttributes(attributes, blanksAfter, asWritten, [&](std::string_view name, std::string_view value) {
        lastValue = value;
        ++taking;
        // The first one applies, as for an element given twice; the second is told.
        if (!given.Insert(name)) {
          repeated.emplace_back(name);
          return;
        }
        if (IsKeepBlanksAttribute(name)) {
          keepBlanks = keepBlanks || KeepsBlanks(name, value);
          if (merging_) {
            taken = true;
            return;
          }
        }
        const bool itsOwn = own.Contains(name);
        if (placesKnown && !itsOwn) {
          // "x-" attributes are written for the file's readers and never read back.
          if (!IsInformationalAttribute(name)) unplaced.emplace_back(name);
          return;
        }
        // The node's own are set in their place; new ones go after them, in the file's order, at once. A
        // tag of the name alone takes them after the scan, as they stand or (rarely) as taken.
        if (itsOwn) ownValues.emplace(xmltext::UpperAscii(std::string(name)), value);
        else if (!append) added.append(" ").append(name).append("=").append(value);
      });
  if (scan == AttributeScan::Damaged) return Fail(kXmlDamagedTag);
  // Each attribute costs a name kept and, merged, a line told: the count is bounded, not the time.
  if (scan == AttributeScan::TooMany) return Fail(kXmlTooManyAttributes);

  if (!ownValues.empty())
    // The first of a name in the tag takes the value, as a search by name finds it.
    node.SetAttributesRawInPlace([&ownValues](const std::string& name) -> std::optional<std::string> {
      const auto it = ownValues.find(xmltext::UpperAscii(name));
      if (it == ownValues.end()) return std::nullopt;
      std::string value = std::move(it->second);
      ownValues.erase(it);
      return value;
    });
  if (!added.empty()) node.ReplaceStartTagRange(added, static_cast<int>(node.StartTag().size()) + 1, 0);
  if (append && !placesKnown && taking > 0) {
    // As written: the blanks after an unquoted last value are kept with it, so the start tag written back
    // before a text reads again the same.
    const bool unquotedLast = lastValue.front() != '"';
    // A name holding a quote leans on the tag's later quotes to be scanned the same way again, so
    // its tag keeps them all, an attribute given twice too (the first still applies).
    const bool nameHoldsQuote = node.GetName().find_first_of("\"'") != std::string::npos;
    std::string written;
    if (nameHoldsQuote || (asWritten && repeated.empty() && !taken)) {
      written.reserve(attributes.size() + blanksAfter.size() + 1);
      written.append(1, ' ').append(attributes).append(unquotedLast ? blanksAfter : std::string_view());
    } else {
      written = AttributesAsTaken(attributes, blanksAfter);
    }
    node.ReplaceStartTagRange(written, static_cast<int>(node.StartTag().size()) + 1, 0);
  }
  const auto note = [&node](std::vector<std::string>* list, const std::vector<std::string>& names) {
    if (!list || names.empty()) return;
    const std::string path = node.GetPath();
    for (const std::string& name : names)
      list->push_back((path.empty() ? "" : path + "/") + "@" +
                      VZelLanguage::WideToStr(xmltext::XmlTextToWide(name), -1));
  };
  note(twice_, repeated);
  note(unused_, unplaced);
  return true;
}

std::string VZelXmlReader::AttributesAsTaken(std::string_view attributes, std::string_view blanksAfter) const
{
  // Each the first of its name, one blank before each, the mark a merge takes left out; a blank after an
  // unquoted last value, so that it still ends before the tag's end.
  NamesSeen seen(std::min<std::size_t>(static_cast<std::size_t>(std::count(attributes.begin(), attributes.end(), '=')),
                                       kXmlMaxAttributes));
  std::string written;
  bool lastUnquoted = false;
  bool asWritten = true;
  ScanTagAttributes(attributes, blanksAfter, asWritten, [&](std::string_view name, std::string_view value) {
    if (!seen.Insert(name) || (merging_ && IsKeepBlanksAttribute(name))) return;
    written.append(1, ' ').append(name).append(1, '=').append(value);
    lastUnquoted = value.front() != '"';
  });
  if (lastUnquoted) written += ' ';
  return written;
}

bool VZelXmlReader::EndTagAt(std::size_t at, std::string_view name)
{
  // A name read from a start tag may hold a quote, which the tag scan takes for an attribute value;
  // its end tag, as the writer gives it back, is then found by the name itself.
  const std::size_t n = bytes_.size();
  std::size_t p = at;
  const auto blanks = [&] {
    while (p < n && IsTagBlank(bytes_[p])) ++p;
  };
  if (p >= n || bytes_[p] != '<') return false;
  ++p;
  blanks();
  if (p >= n || bytes_[p] != '/') return false;
  ++p;
  blanks();
  if (name.empty() || !StartsWithNoCase(bytes_.substr(p), name)) return false;
  p += name.size();
  blanks();
  if (p >= n || bytes_[p] != '>') return false;
  pos_ = p + 1;
  return true;
}

void VZelXmlReader::NoteUnused(const VZelXmlNode& parent, std::string tag, std::vector<std::string>& list)
{
  const std::string name = VZelLanguage::WideToStr(xmltext::XmlTextToWide(xmltext::CutFirstWord(tag)), -1);
  const std::string parentPath = parent.GetPath();
  std::string path = (parentPath.empty() ? "" : parentPath + "/") + name;
  const std::string key = parent.GetKeyAttribute();
  if (!key.empty()) {
    std::string itemName, itemValue, keyValue;
    while (xmltext::CutNameValueItem(tag, itemName, itemValue))
      if (xmltext::SameTextAscii(itemName, key)) {
        if (itemValue.size() >= 2 && itemValue.front() == '"' && itemValue.back() == '"')
          itemValue = itemValue.substr(1, itemValue.size() - 2);
        keyValue = VZelLanguage::WideToStr(xmltext::XmlTextToWide(itemValue), -1);
        break;
      }
    path += "[" + key + "=" + keyValue + "]";
  }
  list.push_back(std::move(path));
}

bool VZelXmlReader::ReadElement(VZelXmlNode& node, VZelXmlLoadMode mode, std::string_view tag, int depth)
{
  if (depth > kXmlMaxDepth) return Fail(kXmlTooDeep);
  const std::string_view given = tag;
  tag = Trimmed(tag);
  if (tag.empty()) return Fail(kXmlEmptyTag);
  if (tag.front() == '/') return Fail(kXmlUnexpectedClosing);
  const bool empty = tag.back() == '/';
  if (empty) tag.remove_suffix(1);
  const std::string_view name = ElementName(tag);

  if (mode == VZelXmlLoadMode::Merge && node.GetRebuildOnLoad()) {
    mode = VZelXmlLoadMode::Rebuild;
    rebuilt_.insert(&node);
  }
  bool keepBlanks = false;
  if (mode == VZelXmlLoadMode::Rebuild) {
    node.Clear(false);
    node.SetName(std::string(name));
  } else if (mode == VZelXmlLoadMode::Merge) {
    node.SetRawText({});
  }
  if (mode != VZelXmlLoadMode::Skip) {
    if (!xmltext::SameTextAscii(node.GetName(), name)) {
      mode = VZelXmlLoadMode::Skip;
      if (depth == 0) rootNameDiffers_ = true;
    } else {
      std::string_view attributes = tag.substr(name.size());
      while (!attributes.empty() && (IsTagBlank(attributes.front()) || attributes.front() == '\t'))
        attributes.remove_prefix(1);
      // The blanks the trim took off before ">" (none for an empty element: its "/" ends the tag).
      const std::size_t after = static_cast<std::size_t>(tag.data() - given.data()) + tag.size();
      std::size_t end = after;
      while (!empty && end < given.size() && IsTagBlank(given[end])) ++end;
      // Merging, an attribute the tree's element does not have is told as an element without a match.
      const bool placesKnown = mode == VZelXmlLoadMode::Merge && unused_ && depth > 0;
      if (!TakeAttributes(node, attributes, given.substr(after, end - after), placesKnown, keepBlanks)) return false;
    }
  }
  if (empty) return true;

  bool elementRead = false;
  int pieces = 0;
  for (;;) {
    std::string_view text;
    if (!ReadText(text, keepBlanks)) return Fail(kXmlUnclosed + std::string(name));
    if (mode != VZelXmlLoadMode::Skip && !text.empty() && (keepBlanks || !Trimmed(text).empty())) AppendText(node, text);
    std::string_view inner;
    const std::size_t at = pos_;
    if (ReadTag(inner, nullptr) != TagRead::Ok)
      return EndTagAt(at, name) ? Closed(node, mode, keepBlanks, elementRead) : Fail(kXmlCutTag);
    // The element reader trims it again, seeing the blank before ">" that ends an unquoted value.
    std::string_view untrimmed = inner;
    inner = Trimmed(inner);
    if (inner.empty()) return Fail("empty tag b");
    if (inner.front() == '/') {
      const std::string_view closing = xmltext::FirstWord(Trimmed(inner.substr(1)));
      if (!closing.empty() && !xmltext::SameTextAscii(closing, name) && !EndTagAt(at, name))
        return Fail(kXmlWrongClosing + std::string(inner) + kXmlWrongClosingInstead +
                    xmltext::UpperAscii(std::string(name)));
      return Closed(node, mode, keepBlanks, elementRead);
    }
    // What stands between a text's parts: each is a piece of the text, bounded as attributes are.
    const bool piece = inner.front() == '?' || inner.front() == '!';
    if (piece && ++pieces > kXmlMaxTextPieces) return Fail(kXmlTooManyPieces);
    if (inner.front() == '?') continue;
    if (inner.substr(0, kCdataOpen.size()) == kCdataOpen) {
      if (mode != VZelXmlLoadMode::Skip)
        AppendText(node, CdataAsRawText(inner.substr(kCdataOpen.size(), inner.size() - kCdataOpen.size() - 2)));
      continue;
    }
    std::string_view bare = inner;
    if (bare.back() == '/') bare.remove_suffix(1);
    // A comment has no content to read through, also inside an element being skipped.
    if (bare.substr(0, 3) == "!--") {
      if (mode == VZelXmlLoadMode::Rebuild) node.AppendChild(VZelXmlNode::CreateRaw(std::string(bare)));
      continue;
    }
    // A document type or other declaration has no place inside an element.
    if (bare.front() == '!') return Fail(kXmlDamagedTag);
    std::string requoted;
    if (untrimmed.find('\'') != std::string_view::npos) {
      requoted = DoubleQuoted(untrimmed);
      untrimmed = requoted;
      bare = Trimmed(untrimmed);
      if (bare.back() == '/') bare.remove_suffix(1);
    }
    elementRead = true;
    if (mode == VZelXmlLoadMode::Skip) {
      if (!ReadElement(node, mode, untrimmed, depth + 1)) return false;
      continue;
    }
    if (mode == VZelXmlLoadMode::Rebuild) {
      auto child = VZelXmlNode::CreateRaw(std::string(ElementName(bare)));
      VZelXmlNode* added = child.get();
      node.AppendChild(std::move(child));
      if (!ReadElement(*added, mode, untrimmed, depth + 1)) return false;
    } else if (VZelXmlNode* match = node.FindChild(OneLine(bare))) {
      // A second element for one place would silently replace the first: the first stays, the
      // second is told.
      if (twice_ && !merged_.insert(match).second) {
        NoteUnused(node, OneLine(bare), *twice_);
        if (!ReadElement(node, VZelXmlLoadMode::Skip, untrimmed, depth + 1)) return false;
        continue;
      }
      if (!ReadElement(*match, mode, untrimmed, depth + 1)) return false;
    } else {
      if (unused_) NoteUnused(node, OneLine(bare), *unused_);
      if (!ReadElement(node, VZelXmlLoadMode::Skip, untrimmed, depth + 1)) return false;
    }
  }
}

bool VZelXmlReader::Closed(VZelXmlNode& node, VZelXmlLoadMode mode, bool keepBlanks, bool elementRead)
{
  // The text as a whole loses its outer blanks; those between its parts (around a comment) stay.
  if (mode == VZelXmlLoadMode::Skip || (flags_ & kXmlKeepTexts)) return true;
  const std::string& raw = node.GetRawText();
  // Blanks alone between child elements are their layout, also in an element marked to keep its text.
  if (keepBlanks && (!elementRead || !Trimmed(raw).empty())) return true;
  if (const std::string_view trimmed = Trimmed(raw); trimmed.size() != raw.size()) node.SetRawText(std::string(trimmed));
  return true;
}

void VZelXmlReader::AppendText(VZelXmlNode& node, std::string_view text) { node.AppendRawText(text); }
