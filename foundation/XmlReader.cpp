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

bool VZelXmlReader::TakeAttributes(VZelXmlNode& node, std::string_view attributes, std::string_view blanksAfter)
{
  const bool append = static_cast<int>(node.StartTag().size()) == node.NameLength();
  enum class State { Between, Name, ValueStart, Quoted, AfterQuote, Plain } state = State::Between;
  std::size_t start = 0, equals = 0;
  auto take = [&](std::size_t end) {
    if (!append)
      node.SetAttributeRaw(std::string(attributes.substr(start, equals - start)),
                           std::string(attributes.substr(equals + 1, end - equals - 1)), true);
    state = State::Between;
  };
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const char c = attributes[i];
    switch (state) {
    case State::Between:
      if (IsTagBlank(c)) break;
      start = i;
      state = State::Name;
      [[fallthrough]];
    case State::Name:
      if (c == '=') {
        equals = i;
        state = State::ValueStart;
      } else if (c == '/') {
        DebugNote("to je jako kdyz samotne jmeno atributu?");
        return Fail("syntax err in tag");
      }
      break;
    case State::ValueStart:
      if (c == '"') {
        state = State::Quoted;
        break;
      }
      state = State::Plain;
      [[fallthrough]];
    case State::Plain:
      if (IsTagBlank(c) || c == '/') take(i);
      break;
    case State::Quoted:
      if (c == '"') state = State::AfterQuote;
      break;
    case State::AfterQuote:
      if (!IsTagBlank(c) && c != '/') return Fail("syntax err in tag");
      take(i);
      break;
    }
  }
  // An unquoted value followed by a blank before the ">" ends there, as it does before "/>"; the blanks
  // are kept with it, so the start tag written back before a text reads again the same.
  std::string_view tail;
  if (state == State::Plain && !blanksAfter.empty()) {
    take(attributes.size());
    tail = blanksAfter;
  }
  if (state == State::AfterQuote)
    take(attributes.size());
  else if (state != State::Between && state != State::Name)
    return Fail("syntax err in tag");
  if (append && !attributes.empty())
    node.ReplaceStartTagRange(" " + std::string(attributes) + std::string(tail),
                              static_cast<int>(node.StartTag().size()) + 1, 0);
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
      if (!TakeAttributes(node, attributes, given.substr(after, end - after))) return false;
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
