#include "foundation/XmlReader.h"

#include "foundation/XmlEscape.h"
#include "foundation/XmlText.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelUtils.h"

#include <cstring>

namespace {

bool IsTagBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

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

bool VZelXmlReader::ReadTag(std::string_view& tag, bool* bomSeen)
{
  const std::size_t n = bytes_.size();
  for (;;) {
    if (pos_ >= n) return false;
    const char c = bytes_[pos_];
    if (IsTagBlank(c)) {
      ++pos_;
    } else if (c == '\xEF' && bytes_.substr(pos_, 3) == "\xEF\xBB\xBF") {
      pos_ += 3;
      if (bomSeen) *bomSeen = true;
    } else {
      ++pos_;
      if (c != '<') return false;
      break;
    }
  }
  while (pos_ < n && IsTagBlank(bytes_[pos_])) ++pos_;
  const std::size_t start = pos_;
  // A comment runs to "-->": a ">" inside it would split it into a comment and stray text.
  const bool comment = bytes_.substr(start, 3) == "!--";
  bool quoted = false;
  char previous = 0;
  for (;;) {
    if (pos_ >= n) return false;
    const char c = bytes_[pos_++];
    if (comment) {
      if (c == '>' && pos_ - 1 - start >= 5 && bytes_.substr(pos_ - 3, 2) == "--") break;
      continue;
    }
    if (quoted) {
      if (c == '"') quoted = false;
    } else if (c == '>') {
      break;
    } else if (c == '"' && previous == '=') {
      quoted = true;
    }
    previous = c;
  }
  tag = bytes_.substr(start, pos_ - 1 - start);
  return true;
}

bool VZelXmlReader::ReadText(std::string_view& text)
{
  const std::size_t start = pos_;
  const void* lt = std::memchr(bytes_.data() + start, '<', bytes_.size() - start);
  if (!lt) {
    pos_ = bytes_.size();
    return false;
  }
  pos_ = static_cast<std::size_t>(static_cast<const char*>(lt) - bytes_.data());
  text = bytes_.substr(start, pos_ - start);
  if (flags_ & kXmlKeepTexts) return true;
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    textScratch_.clear();
    for (char c : text)
      if (c != '\r' && c != '\n') textScratch_ += c;
    text = textScratch_;
  }
  text = Trimmed(text);
  return true;
}

bool VZelXmlReader::ReadDocument(VZelXmlNode& node, VZelXmlLoadMode mode, std::string& errorText,
                                 std::int64_t& errorPos, bool& rootNameDiffers)
{
  pos_ = 0;
  error_.clear();
  rootNameDiffers_ = false;
  bool ok = false;
  std::string_view tag;
  bool bom = false;
  // Kept, such a character would be written back into a file that no XML reader opens.
  if (const std::size_t bad = FindXmlForbidden(bytes_); bad != std::string_view::npos) {
    pos_ = bad;
    Fail(kXmlForbiddenChar);
  } else if (ReadTag(tag, &bom)) {
    node.SetHasBom(bom);
    const bool declared = tag.size() >= 5 && StartsWithNoCase(tag, "?xml") && tag.back() == '?';
    if (declared) {
      std::string declaration(tag.substr(4));
      ok = ReadTag(tag, nullptr);
      while (ok && !tag.empty() && tag.front() == '!') {
        declaration.append(">\r\n<").append(tag);
        ok = ReadTag(tag, nullptr);
      }
      node.SetDeclaration(declaration);
    } else {
      node.SetDeclaration({});
      ok = (flags_ & kXmlNoDeclarationOk) != 0;
      if (!ok) pos_ = 0; // refused as a whole, not at a byte
    }
    if (ok) ok = ReadElement(node, mode, tag, 0);
  }
  rootNameDiffers = rootNameDiffers_;
  if (ok) {
    errorText.clear();
    errorPos = 0;
  } else {
    errorText = error_;
    errorPos = static_cast<std::int64_t>(pos_);
  }
  return ok;
}

bool VZelXmlReader::TakeAttributes(VZelXmlNode& node, std::string_view attributes, std::string_view blanksAfter,
                                   bool placesKnown)
{
  // One rule whether the tag ends in "/>" or ">": each attribute is a name, "=" and a value, quoted or
  // (as older files have it) unquoted and followed by a blank. No name, no value, a bare name or a "<"
  // out of place is a damaged tag: refused, never read by guess.
  struct Attribute {
    std::string_view name, value;
  };
  std::vector<Attribute> found;
  // Written as the node's own tag is scanned (blank, CR, LF between, nothing around "="): kept as written.
  bool asWritten = true;
  const std::size_t n = attributes.size();
  std::size_t i = 0;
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
    if (i >= n) break;
    if (!found.empty() && !separated) return Fail(kXmlDamagedTag);
    const std::size_t nameStart = i;
    while (i < n && !blank(attributes[i]) && !outOfPlace(attributes[i])) ++i;
    const std::string_view name = attributes.substr(nameStart, i - nameStart);
    skipBlanks(false);
    if (name.empty() || i >= n || attributes[i] != '=') {
      if (i < n && attributes[i] == '/') DebugNote("to je jako kdyz samotne jmeno atributu?");
      return Fail(kXmlDamagedTag);
    }
    ++i;
    skipBlanks(false);
    if (i >= n) return Fail(kXmlDamagedTag);
    const std::size_t valueStart = i;
    if (attributes[i] == '"') {
      const std::size_t close = attributes.find('"', i + 1);
      if (close == std::string_view::npos) return Fail(kXmlDamagedTag);
      i = close + 1;
    } else {
      while (i < n && !blank(attributes[i])) {
        if (outOfPlace(attributes[i])) return Fail(kXmlDamagedTag);
        ++i;
      }
      // An unquoted value ends at a blank, also the one before the tag's end.
      if (i >= n && blanksAfter.empty()) return Fail(kXmlDamagedTag);
    }
    found.push_back({name, attributes.substr(valueStart, i - valueStart)});
  }

  const bool append = static_cast<int>(node.StartTag().size()) == node.NameLength();
  std::vector<std::string> given, repeated, unplaced;
  std::string written;
  for (const Attribute& a : found) {
    std::string name(a.name);
    bool again = false;
    for (const std::string& earlier : given) again |= xmltext::SameTextAscii(earlier, name);
    given.push_back(name);
    // The first one applies, as for an element given twice; the second is told.
    if (again) {
      repeated.push_back(name);
      continue;
    }
    int pos = 0, total = 0, offset = 0;
    if (placesKnown && (append || node.LocateAttribute(name, pos, total, offset) == VZelXmlNode::AttrAbsent)) {
      // "x-" attributes are written for the file's readers and never read back.
      if (!IsInformationalAttribute(name)) unplaced.push_back(name);
      continue;
    }
    written.append(" ").append(name).append("=").append(a.value);
    if (!append) node.SetAttributeRaw(name, std::string(a.value), true);
  }
  if (append && !placesKnown && !found.empty()) {
    // As written: the blanks after an unquoted last value are kept with it, so the start tag written back
    // before a text reads again the same.
    const bool unquotedLast = found.back().value.front() != '"';
    if (asWritten && repeated.empty())
      written = " " + std::string(attributes) + std::string(unquotedLast ? blanksAfter : std::string_view());
    else if (unquotedLast) written += ' ';
    node.ReplaceStartTagRange(written, static_cast<int>(node.StartTag().size()) + 1, 0);
  }
  const auto note = [&node](std::vector<std::string>* list, const std::vector<std::string>& names) {
    if (!list) return;
    const std::string path = node.GetPath();
    for (const std::string& name : names)
      list->push_back((path.empty() ? "" : path + "/") + "@" +
                      VZelLanguage::WideToStr(xmltext::XmlTextToWide(name), -1));
  };
  note(twice_, repeated);
  note(unused_, unplaced);
  return true;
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
  if (tag.empty()) return Fail("empty tag");
  if (tag.front() == '/') return Fail("unexpected closing tag");
  const bool empty = tag.back() == '/';
  if (empty) tag.remove_suffix(1);
  const std::string_view name = ElementName(tag);

  if (mode == VZelXmlLoadMode::Merge && node.GetRebuildOnLoad()) mode = VZelXmlLoadMode::Rebuild;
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
      if (!TakeAttributes(node, attributes, given.substr(after, end - after), placesKnown)) return false;
    }
  }
  if (empty) return true;

  for (;;) {
    std::string_view text;
    if (!ReadText(text)) return false;
    if (mode != VZelXmlLoadMode::Skip && !Trimmed(text).empty()) {
      std::string raw = node.GetRawText();
      raw.append(text);
      node.SetRawText(raw);
    }
    std::string_view inner;
    const std::size_t at = pos_;
    if (!ReadTag(inner, nullptr)) return EndTagAt(at, name) || Fail("cannot get tag");
    // The element reader trims it again, seeing the blank before ">" that ends an unquoted value.
    const std::string_view untrimmed = inner;
    inner = Trimmed(inner);
    if (inner.empty()) return Fail("empty tag b");
    if (inner.front() == '/') {
      const std::string_view closing = xmltext::FirstWord(Trimmed(inner.substr(1)));
      if (!closing.empty() && !xmltext::SameTextAscii(closing, name))
        return EndTagAt(at, name) ||
               Fail("Closing tag " + std::string(inner) + " instead of " + xmltext::UpperAscii(std::string(name)));
      return true;
    }
    std::string_view bare = inner;
    if (bare.back() == '/') bare.remove_suffix(1);
    // A comment has no content to read through, also inside an element being skipped.
    if (bare.substr(0, 3) == "!--") {
      if (mode == VZelXmlLoadMode::Rebuild) node.AppendChild(VZelXmlNode::CreateRaw(std::string(bare)));
      continue;
    }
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
