/*
 * Keeps an XML element as the text of its start tag, with children and a block of rarer data
 * allocated on demand. Attributes are not stored parsed: LocateAttribute scans the tag text on
 * access, getters cut out and decode the value, and setters splice the text through
 * ReplaceStartTagRange. NotifyChanged tells handlers on the node and its ancestors of a change.
 * FindPath descends step by step through SelectChild and FindChild. Loading first reads into a
 * scratch tree, and this tree changes only if that read succeeded.
 */
#include "foundation/XmlUtils.h"

#include "platform/CodePage.h"
#include "platform/FilePath.h"
#include "platform/SaveFile.h"

#include "foundation/XmlReader.h"
#include "foundation/XmlWriter.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlText.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelList.h"
#include "foundation/ZelUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace {

bool IsAttrBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }
bool EndsAttrValue(char c) { return IsAttrBlank(c) || c == '/' || c == '>'; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

} // namespace

VZelXmlNode::~VZelXmlNode() = default;

std::unique_ptr<VZelXmlNode> VZelXmlNode::CreateNamed(const std::string& tag)
{
  auto node = std::make_unique<VZelXmlNode>();
  node->startTag_ = xmltext::SystemToUtf8(tag);
  // Counted after the conversion, for nameLength_ is in bytes of the UTF-8 tag and a letter
  // outside ASCII may take more bytes there than in the code page.
  node->nameLength_ = static_cast<int>(xmltext::FirstWord(node->startTag_).size());
  return node;
}

// Unlike CreateNamed, the tag is taken as UTF-8 already and may carry attributes; the name ends at
// the first blank, comma or tab.
std::unique_ptr<VZelXmlNode> VZelXmlNode::CreateRaw(std::string startTagUtf8)
{
  auto node = std::make_unique<VZelXmlNode>();
  node->startTag_ = std::move(startTagUtf8);
  node->nameLength_ = static_cast<int>(xmltext::FirstWord(node->startTag_).size());
  return node;
}

std::unique_ptr<VZelXmlNode> VZelXmlNode::CreateDocument(const std::string& name)
{
  auto node = CreateNamed(name);
  // Stored with its leading blank and closing question mark, as the text that follows the
  // declaration's name.
  node->SetDeclaration(" version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?");
  return node;
}

std::unique_ptr<VZelXmlNode> VZelXmlNode::CreateFromStream(std::istream& stream, int flags)
{
  auto node = std::make_unique<VZelXmlNode>();
  std::int64_t errorPos = 0;
  std::string errorText;
  if (!node->LoadFromStream(stream, errorPos, flags, errorText)) {
    std::ostringstream msg;
    // The position is given in decimal and hexadecimal: byte 26 reads "26 ($1A)".
    msg << "XML parsing error at byte " << errorPos << " ($" << std::uppercase << std::hex << errorPos
        << "), err=" << errorText;
    throw VZelXmlException(msg.str());
  }
  return node;
}

// An index out of range gives null here, while InsertChild, DeleteChild and ExtractChild throw for
// one.
VZelXmlNode* VZelXmlNode::GetChild(int index) const
{
  if (!children_ || index < 0 || index >= static_cast<int>(children_->size())) return nullptr;
  return (*children_)[static_cast<std::size_t>(index)].get();
}

void VZelXmlNode::InsertChild(std::unique_ptr<VZelXmlNode> node, int index)
{
  if (!node) throw std::invalid_argument("VZelXmlNode::InsertChild: no node");
  // An index equal to the count is allowed and appends, which is how AppendChild works.
  if (index < 0 || index > GetChildCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  if (!children_) children_.emplace();
  // The raw pointer is taken before the move empties node, since the handlers need it afterwards.
  VZelXmlNode* child = node.get();
  child->parent_ = this;
  children_->insert(children_->begin() + index, std::move(node));
  // Sent last, so that handlers find the child in the list with its parent set.
  NotifyChanged(child);
}

void VZelXmlNode::AppendChild(std::unique_ptr<VZelXmlNode> node) { InsertChild(std::move(node), GetChildCount()); }

VZelXmlNode* VZelXmlNode::AddChild(const std::string& tag)
{
  auto node = CreateNamed(tag);
  VZelXmlNode* child = node.get();
  AppendChild(std::move(node));
  return child;
}

// Only the step's first word names the new element; attribute items that follow it, as FindChild
// accepts them, are not written into the tag.
VZelXmlNode* VZelXmlNode::AddChildForStep(const std::string& step) { return AddChild(std::string(xmltext::FirstWord(step))); }

void VZelXmlNode::DeleteChild(int index)
{
  if (index < 0 || index >= GetChildCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  // Moved out before the erase so the node outlives its place in the list: handlers still get a
  // live node, which is destroyed when this method returns.
  auto removed = std::move((*children_)[static_cast<std::size_t>(index)]);
  children_->erase(children_->begin() + index);
  NotifyChanged(removed.get());
}

std::unique_ptr<VZelXmlNode> VZelXmlNode::ExtractChild(int index)
{
  if (index < 0 || index >= GetChildCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  auto removed = std::move((*children_)[static_cast<std::size_t>(index)]);
  children_->erase(children_->begin() + index);
  NotifyChanged(removed.get());
  // Cleared only after the handlers ran, so during the notification GetPath of the removed node
  // still gives its old place.
  removed->parent_ = nullptr;
  return removed;
}

// Removing text and children sends no notification; only cutting attributes off does, through
// ReplaceStartTagRange. Callers that refill the node, such as TakeContentOf, notify once
// themselves.
void VZelXmlNode::Clear(bool removeAttributes)
{
  if (extra_) extra_->Text.clear();
  if (children_) {
    while (!children_->empty()) children_->pop_back(); // last first
    children_.reset();
  }
  if (removeAttributes && static_cast<int>(startTag_.size()) > nameLength_)
    ReplaceStartTagRange({}, nameLength_ + 1, static_cast<int>(startTag_.size()) - nameLength_);
}

// Children are appended to those already here, so an exact copy needs an empty node. Of the extra
// block only the text is copied; the key attribute, declaration, flags and handler are not.
void VZelXmlNode::CopyFrom(const VZelXmlNode& source)
{
  startTag_ = source.startTag_;
  nameLength_ = source.nameLength_;
  for (int i = 0; i < source.GetChildCount(); ++i) {
    const VZelXmlNode* from = source.GetChild(i);
    // The name is only a start: the recursive call overwrites the child's whole tag, attributes
    // included.
    AddChild(from->GetName())->CopyFrom(*from);
  }
  SetRawText(source.GetRawText());
}

// Copies the node with everything in its extra block except the handler. The copy's own parent
// stays null, so a path asked of a node in it stops at the copied node.
std::unique_ptr<VZelXmlNode> VZelXmlNode::DeepCopy() const
{
  auto copy = std::make_unique<VZelXmlNode>();
  copy->startTag_ = startTag_;
  copy->nameLength_ = nameLength_;
  if (extra_) {
    copy->extra_ = std::make_unique<VZelXMLNode_advanced>(*extra_);
    copy->extra_->OnChange = nullptr; // the copy is a scratch tree; nobody listens to it
  }
  if (children_) {
    copy->children_.emplace();
    copy->children_->reserve(children_->size());
    for (const auto& child : *children_) {
      copy->children_->push_back(child->DeepCopy());
      // The child's copy was made without a parent, so the link is set once the child is in its
      // new list.
      copy->children_->back()->parent_ = copy.get();
    }
  }
  return copy;
}

// Walks this tree and the merged copy side by side, pairing children by index, and moves the
// results over. That works because the copy began as a DeepCopy of this tree. Nodes not read anew
// stay the same objects; merged is left partly emptied and should only be discarded afterwards.
void VZelXmlNode::TakeMergeOf(VZelXmlNode& merged, const std::function<bool(const VZelXmlNode*)>& rebuilt)
{
  // The set behind rebuilt holds nodes of the merged copy, so the question must be put with
  // merged, never with this.
  const bool readAnew = rebuilt(&merged);
  if (readAnew) {
    // Read anew as a whole: its children are the merged copy's.
    Clear(false);
    if (merged.children_) {
      children_ = std::move(merged.children_);
      // A moved-from optional still counts as filled, so it is reset to leave merged without a
      // child list.
      merged.children_.reset();
      for (auto& child : *children_) child->parent_ = this;
    }
  } else if (children_ && merged.children_) {
    // A merge neither adds nor removes children of an element it does not rebuild.
    const std::size_t count = std::min(children_->size(), merged.children_->size());
    for (std::size_t i = 0; i < count; ++i) (*children_)[i]->TakeMergeOf(*(*merged.children_)[i], rebuilt);
  }
  if (merged.extra_) SetRawText(merged.extra_->Text);
  else SetRawText({});
  // A node read anew is reported even with an equal tag, since its children were replaced.
  // Otherwise only a changed tag is reported, not a changed text.
  if (startTag_ != merged.startTag_ || readAnew) {
    startTag_ = std::move(merged.startTag_);
    nameLength_ = merged.nameLength_;
    NotifyChanged(this);
  }
}

// Replaces tag, children, text, declaration and byte order mark flag, but keeps this node's
// parent, key attribute, rebuild flag and handler. other loses its tag and children.
void VZelXmlNode::TakeContentOf(VZelXmlNode& other)
{
  Clear(false);
  startTag_ = std::move(other.startTag_);
  nameLength_ = other.nameLength_;
  if (other.children_) {
    children_ = std::move(other.children_);
    other.children_.reset();
    for (auto& child : *children_) child->parent_ = this;
  }
  SetRawText(other.GetRawText());
  SetDeclaration(other.GetDeclaration());
  SetHasBom(other.GetHasBom());
  // One notification for the whole change, sent when the node is complete again.
  NotifyChanged(this);
}

std::string VZelXmlNode::GetUpperName() const { return xmltext::UpperAscii(GetName()); }

void VZelXmlNode::SetName(const std::string& name)
{
  ReplaceStartTagRange(name, 1, nameLength_);
  // Attribute scans start at this byte offset, so it must follow the new name's length.
  nameLength_ = static_cast<int>(name.size());
}

const std::string& VZelXmlNode::GetRawText() const
{
  // The method returns a reference, so a node without an extra block needs an empty string that
  // outlives the call.
  static const std::string empty;
  return extra_ ? extra_->Text : empty;
}

void VZelXmlNode::SetRawText(const std::string& text)
{
  // Empty text does not allocate the extra block, for its absence already reads as empty; an
  // existing block must still have its old text cleared.
  if (text.empty() && !extra_) return;
  Extra().Text = text;
}

void VZelXmlNode::AppendRawText(std::string_view text)
{
  if (text.empty()) return;
  Extra().Text.append(text);
}

std::string VZelXmlNode::GetText() const
{
  return VZelLanguage::WideToStr(xmltext::XmlTextToWide(GetRawText()), -1);
}

// Tells whether decoding the text loses nothing: it fails for a reference that cannot be decoded
// and for a replacement character that decoding brought in itself.
bool VZelXmlNode::TextReadsWhole() const
{
  const std::string& raw = GetRawText();
  if (xmltext::FindUndecodableReference(raw) != std::string::npos) return false;
  const std::u16string wide = xmltext::XmlTextToWide(raw);
  if (wide.find(u'\xFFFD') == std::u16string::npos) return true;
  // A replacement character the file wrote itself is a character like any other.
  const std::string upper = xmltext::UpperAscii(raw);
  // The three ways to write U+FFFD: its UTF-8 bytes, a decimal reference and a hexadecimal one.
  // Upper-casing lets &#xfffd; match as well, and leaves the UTF-8 bytes unchanged.
  return upper.find("\xEF\xBF\xBD") != std::string::npos || upper.find("65533;") != std::string::npos ||
         upper.find("XFFFD;") != std::string::npos;
}

// Builds the path from the node upwards, putting each step in front. The root has no parent and is
// left out, so its own path is empty. The key belongs to the parent: an Input with name="1" below
// Inputs, whose key is name, gives Inputs/Input[name=1].
std::string VZelXmlNode::GetPath() const
{
  std::string path;
  for (const VZelXmlNode* n = this; n && n->parent_; n = n->parent_) {
    std::string step = n->GetName();
    const std::string key = n->parent_->GetKeyAttribute();
    if (!key.empty()) step += "[" + key + "=" + n->GetAttribute(key) + "]";
    path = path.empty() ? step : step + "/" + path;
  }
  return path;
}

void VZelXmlNode::SetText(const std::string& text)
{
  // Text is stored escaped, ready to be written; the getters undo this on each call. Listeners are
  // not told of a text change.
  SetRawText(xmltext::WideToXmlText(VZelLanguage::StrToWide(text, -1)));
}

std::string VZelXmlNode::GetTextIn(int codePage, bool& lost) const
{
  return WideToCodePage(xmltext::XmlTextToWide(GetRawText()), codePage, lost);
}

std::string VZelXmlNode::GetTextFolded(int codePage, std::u16string& folded, bool& lost) const
{
  return WideToCodePageFolded(xmltext::XmlTextToWide(GetRawText()), codePage, folded, lost);
}

std::string VZelXmlNode::GetTextUtf8() const { return WideToUtf8(Utf8ToWide(xmltext::XmlUnescapeAsGiven(GetRawText()))); }

void VZelXmlNode::SetTextIn(const std::string& text, int codePage)
{
  SetRawText(xmltext::WideToXmlText(CodePageToWide(text, codePage)));
}

std::string VZelXmlNode::EscapeText(const std::string& s) { return xmltext::XmlEscape(s); }
std::string VZelXmlNode::EscapeTextW(const std::u16string& w) { return xmltext::WideToXmlText(w); }
std::string VZelXmlNode::UnescapeText(const std::string& s) { return xmltext::XmlUnescape(s); }
std::u16string VZelXmlNode::UnescapeTextW(const std::string& s) { return xmltext::XmlTextToWide(s); }

VZelXMLNode_advanced& VZelXmlNode::Extra()
{
  // Created on first need and kept from then on, so plain elements carry only a null pointer.
  if (!extra_) extra_ = std::make_unique<VZelXMLNode_advanced>();
  return *extra_;
}

std::string VZelXmlNode::GetDeclaration() const { return extra_ ? extra_->Declaration : std::string(); }
// Like the setters below, stores an empty or false value only if the block exists, since a missing
// block reads the same; with a block the old value has to be overwritten.
void VZelXmlNode::SetDeclaration(const std::string& declaration)
{
  if (!declaration.empty() || extra_) Extra().Declaration = declaration;
}
bool VZelXmlNode::GetHasBom() const { return extra_ && extra_->HasBom; }
void VZelXmlNode::SetHasBom(bool hasBom)
{
  if (hasBom || extra_) Extra().HasBom = hasBom;
}
std::string VZelXmlNode::GetKeyAttribute() const { return extra_ ? extra_->KeyAttribute : std::string(); }
void VZelXmlNode::SetKeyAttribute(const std::string& name)
{
  // Kept in lower case, so paths from GetPath show the key that way; lookups ignore ASCII case, so
  // the file may write it otherwise.
  if (!name.empty() || extra_) Extra().KeyAttribute = xmltext::LowerAscii(name);
}
bool VZelXmlNode::GetRebuildOnLoad() const { return extra_ && extra_->RebuildOnLoad; }
void VZelXmlNode::SetRebuildOnLoad(bool rebuild)
{
  if (rebuild || extra_) Extra().RebuildOnLoad = rebuild;
}
void VZelXmlNode::SetOnChange(std::function<void(VZelXmlNode*, VZelXmlNode*)> handler)
{
  if (handler || extra_) Extra().OnChange = std::move(handler);
}

// Calls the handlers from this node up to the root, each with the node it is set on and the
// changed node. The parent is read after a handler returns, so a handler must not destroy the node
// it was called for.
void VZelXmlNode::NotifyChanged(VZelXmlNode* changed)
{
  for (VZelXmlNode* n = this; n; n = n->parent_)
    if (n->extra_ && n->extra_->OnChange) n->extra_->OnChange(n, changed);
}

// Replaces count bytes of the tag from position pos, counted from 1. A count of 0 inserts, an
// empty text erases, and pos may be one past the end to append. The range must lie within the tag.
// Replacing bytes by equal ones notifies nobody.
void VZelXmlNode::ReplaceStartTagRange(const std::string& text, int pos, int count)
{
  const std::size_t start = static_cast<std::size_t>(pos - 1);
  const std::size_t n = static_cast<std::size_t>(count);
  // The shared length is overwritten in place and only the rest inserted or erased. Putting "10"
  // with its quotes over "1" with its quotes compares 3 bytes, turns the old closing quote into 0
  // and inserts one new quote.
  const std::size_t common = std::min(n, text.size());
  bool changed = false;
  for (std::size_t i = 0; i < common; ++i)
    if (startTag_[start + i] != text[i]) {
      startTag_[start + i] = text[i];
      changed = true;
    }
  if (text.size() > n) {
    startTag_.insert(start + n, text, n, std::string::npos);
    changed = true;
  } else if (text.size() < n) {
    startTag_.erase(start + text.size(), n - text.size());
    changed = true;
  }
  if (changed) NotifyChanged(this);
}

namespace {

// Walks the attributes of a start tag from byte `from`: found (name start, name length, end of the
// attribute, kind) is called for each, and the walk stops at the first for which it gives true.
template <class Found> void ScanAttributes(const std::string& tag, std::size_t from, Found found)
{
  // AfterQuote exists because a closing quote does not yet end the value; what comes next decides.
  enum class State { Between, Name, ValueStart, Quoted, AfterQuote, Plain };
  const std::size_t len = tag.size();
  State state = State::Between;
  std::size_t nameStart = 0, nameLen = 0;
  bool quoted = false;
  // Runs one step past the end with a made-up blank, so an attribute at the very end is reported
  // like the others, with end equal to the tag's size.
  for (std::size_t i = from; i <= len; ++i) {
    const char c = i < len ? tag[i] : ' ';
    switch (state) {
    case State::Between:
      if (IsAttrBlank(c) || c == '/' || c == '=') break;
      nameStart = i;
      state = State::Name;
      break;
    case State::Name:
      if (EndsAttrValue(c)) {
        nameLen = i - nameStart;
        // A name that ends without "=" is a bare attribute, its end being the end of the name.
        if (found(nameStart, nameLen, i, VZelXmlNode::AttrBare)) return;
        state = State::Between;
      } else if (c == '=') {
        nameLen = i - nameStart;
        state = State::ValueStart;
      }
      break;
    case State::ValueStart:
      quoted = c == '"';
      if (quoted) {
        state = State::Quoted;
        break;
      }
      state = State::Plain;
      // The first byte of an unquoted value may already end it: in a= followed by a blank the
      // value is empty.
      [[fallthrough]];
    case State::Plain:
    case State::AfterQuote:
      // A quote right after a closing one opens the value again, so a="x""y" is a single
      // attribute.
      if (state == State::AfterQuote && c == '"') {
        state = State::Quoted;
        break;
      }
      // Text stuck to a closing quote still belongs to the value, so a="1"b ends after the b and
      // is reported as quoted.
      if (EndsAttrValue(c)) {
        if (found(nameStart, nameLen, i, quoted ? VZelXmlNode::AttrQuoted : VZelXmlNode::AttrUnquoted)) return;
        state = State::Between;
      }
      break;
    // Blanks, slashes and ">" are plain content inside quotes. If the closing quote never comes,
    // the walk ends here and the attribute is not reported.
    case State::Quoted:
      if (c == '"') state = State::AfterQuote;
      break;
    }
  }
}

} // namespace

// Rewrites many values in one pass over the tag, where single calls of SetAttributeRaw would scan
// it for each. valueOf gets each name as written; no value or an empty one leaves the attribute as
// it is. It must not change this node's tag, which is being walked.
void VZelXmlNode::SetAttributesRawInPlace(const std::function<std::optional<std::string>(const std::string& name)>& valueOf)
{
  std::string tag;
  // How far the old tag has been copied. In Input a b=1 with new values 5 and 7, first "Input a"
  // and =5 are written and done becomes 7, then " b" and =7, giving Input a=5 b=7.
  std::size_t done = 0;
  ScanAttributes(startTag_, static_cast<std::size_t>(nameLength_),
                 [&](std::size_t nameStart, std::size_t nameLen, std::size_t end, AttributeKind) {
                   std::optional<std::string> value = valueOf(startTag_.substr(nameStart, nameLen));
                   if (!value || value->empty()) return false;
                   // From the name's end: a bare name gets "=" and the value, a value is replaced.
                   const std::size_t from = nameStart + nameLen;
                   tag.append(startTag_, done, from - done).append(1, '=').append(*value);
                   done = end;
                   return false;
                 });
  // An attribute's end is greater than 0, so 0 means that nothing was replaced.
  if (done == 0) return;
  tag.append(startTag_, done, std::string::npos);
  if (tag == startTag_) return;
  startTag_ = std::move(tag);
  NotifyChanged(this);
}

bool IsInformationalAttribute(std::string_view name)
{
  // Needs both bytes: x-note and a lone x- qualify, x does not.
  return name.size() >= 2 && (name[0] == 'x' || name[0] == 'X') && name[1] == '-';
}

bool IsKeepBlanksAttribute(std::string_view name)
{
  // The standard name must match exactly, the program's own mark in either case.
  return name == "xml:space" || xmltext::SameTextAscii(name, kXmlKeepBlanksMark);
}

bool KeepsBlanks(std::string_view name, std::string_view value)
{
  // Accepts the value with or without its quotes. The size test keeps a lone quote from counting
  // as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return IsKeepBlanksAttribute(name) && value == kXmlKeepBlanksValue;
}

// Finds the first attribute of that name, ignoring ASCII case. pos counts from 1, total covers
// name and value, and valueOffset leads from the name to the value. In Item a="1" attribute a
// gives pos 6, total 5 and valueOffset 2, so the value starts at zero-based byte pos - 1 +
// valueOffset = 7 and has total - valueOffset = 3 bytes, quotes included.
VZelXmlNode::AttributeKind VZelXmlNode::LocateAttribute(const std::string& name, int& pos, int& total,
                                                        int& valueOffset) const
{
  AttributeKind kind = AttrAbsent;
  pos = 0;
  total = valueOffset = 0;
  ScanAttributes(startTag_, static_cast<std::size_t>(nameLength_),
                 [&](std::size_t nameStart, std::size_t nameLen, std::size_t end, AttributeKind found) {
                   if (!xmltext::SameTextAscii(std::string_view(startTag_).substr(nameStart, nameLen), name))
                     return false;
                   kind = found;
                   pos = static_cast<int>(nameStart) + 1;
                   total = static_cast<int>(found == AttrBare ? nameLen : end - nameStart);
                   // A bare name has its offset equal to its total, so its value has no bytes;
                   // otherwise one more byte skips the "=".
                   valueOffset = static_cast<int>(found == AttrBare ? nameLen : nameLen + 1);
                   return true;
                 });
  return kind;
}

bool VZelXmlNode::EndsInUnquotedValue() const
{
  // The size test also guards back() below against an empty tag; a comment's text is not made of
  // attributes.
  if (static_cast<int>(startTag_.size()) == nameLength_ || startTag_.compare(0, 3, "!--") == 0) return false;
  const char last = startTag_.back();
  // These endings rule out an unquoted value at the end and spare the full scan.
  if (last == '"' || IsAttrBlank(last) || last == '\t') return false;
  bool unquoted = false;
  ScanAttributes(startTag_, static_cast<std::size_t>(nameLength_),
                 [&](std::size_t, std::size_t, std::size_t end, AttributeKind kind) {
                   // Overwritten for each attribute, so the last one decides: Item a=1 gives true,
                   // Item a=1 b gives false.
                   unquoted = kind == AttrUnquoted && end == startTag_.size();
                   return false;
                 });
  return unquoted;
}

// Names come in the tag's order and spelling, and a name given twice is listed twice.
std::vector<std::string> VZelXmlNode::AttributeNames() const
{
  std::vector<std::string> names;
  ScanAttributes(startTag_, static_cast<std::size_t>(nameLength_),
                 [&](std::size_t nameStart, std::size_t nameLen, std::size_t, AttributeKind) {
                   names.push_back(startTag_.substr(nameStart, nameLen));
                   return false;
                 });
  return names;
}

// The default stands in only for an absent attribute; a bare one reads as empty. References are
// decoded in quoted values alone, an unquoted value comes back as written.
std::string VZelXmlNode::GetAttribute(const std::string& name, const std::string& defaultValue) const
{
  int pos, total, offset;
  switch (LocateAttribute(name, pos, total, offset)) {
  case AttrAbsent: return defaultValue;
  case AttrBare: return {};
  case AttrUnquoted: return startTag_.substr(static_cast<std::size_t>(pos - 1 + offset), static_cast<std::size_t>(total - offset));
  case AttrQuoted: break;
  }
  std::string_view value(startTag_);
  value = value.substr(static_cast<std::size_t>(pos - 1 + offset), static_cast<std::size_t>(total - offset));
  value.remove_prefix(1);
  // The opening quote is certain for this kind, the closing one need not be the last byte, as in
  // a="1"b, so it is tested first.
  if (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return xmltext::XmlUnescape(std::string(value));
}

std::u16string VZelXmlNode::GetAttributeW(const std::string& name, const std::u16string& defaultValue) const
{
  int pos, total, offset;
  switch (LocateAttribute(name, pos, total, offset)) {
  case AttrAbsent: return defaultValue;
  case AttrBare: return {};
  case AttrUnquoted:
    // Unquoted values are read in the machine's code page without decoding references, quoted ones
    // as escaped XML text.
    return xmltext::SystemToWide(startTag_.substr(static_cast<std::size_t>(pos - 1 + offset), static_cast<std::size_t>(total - offset)));
  case AttrQuoted: break;
  }
  std::string_view value(startTag_);
  value = value.substr(static_cast<std::size_t>(pos - 1 + offset), static_cast<std::size_t>(total - offset));
  value.remove_prefix(1);
  if (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return xmltext::XmlTextToWide(std::string(value));
}

// Gives the value still escaped but without its outer quotes, and tells through quoted which
// decoding it needs. Absent and bare attributes both give an empty value with quoted false.
std::string VZelXmlNode::QuotedAttributeValue(const std::string& name, bool& quoted) const
{
  int pos, total, offset;
  const AttributeKind kind = LocateAttribute(name, pos, total, offset);
  quoted = kind == AttrQuoted;
  if (kind != AttrQuoted && kind != AttrUnquoted) return {};
  std::string_view value(startTag_);
  value = value.substr(static_cast<std::size_t>(pos - 1 + offset), static_cast<std::size_t>(total - offset));
  if (!quoted) return std::string(value);
  value.remove_prefix(1);
  if (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return std::string(value);
}

std::string VZelXmlNode::GetAttributeUtf8(const std::string& name) const
{
  bool quoted = false;
  const std::string value = QuotedAttributeValue(name, quoted);
  if (!quoted) return WideToUtf8(xmltext::SystemToWide(value));
  return WideToUtf8(Utf8ToWide(xmltext::XmlUnescapeAsGiven(value)));
}

bool VZelXmlNode::AttributeDecodes(const std::string& name) const
{
  bool quoted = false;
  const std::string value = QuotedAttributeValue(name, quoted);
  // References are decoded in quoted values only, so an unquoted, bare or absent attribute cannot
  // fail.
  return !quoted || xmltext::FindUndecodableReference(value) == std::string::npos;
}

// The value as it stands in the tag, quotes included, without a copy: the view is valid only until
// the tag changes. A bare name reads like an empty quoted value, while an absent one gives an
// empty view, so the two can be told apart.
std::string_view VZelXmlNode::RawAttributeValue(const std::string& name) const
{
  int pos, total, offset;
  switch (LocateAttribute(name, pos, total, offset)) {
  case AttrAbsent: return {};
  case AttrBare: return "\"\"";
  default:
    return std::string_view(startTag_).substr(static_cast<std::size_t>(pos - 1 + offset), static_cast<std::size_t>(total - offset));
  }
}

std::u16string VZelXmlNode::GetAttributeRawW(const std::string& name) const
{
  return xmltext::XmlTextToWide(RawAttributeValue(name));
}

void VZelXmlNode::SetAttribute(const std::string& name, const std::string& value, bool addIfMissing)
{
  // Escaping comes before quoting, for the outer quotes must stay unescaped to mark the value's
  // bounds.
  SetAttributeRaw(name, Quoted(xmltext::XmlEscape(value)), addIfMissing);
}

void VZelXmlNode::SetAttributeW(const std::string& name, const std::u16string& value, bool addIfMissing)
{
  SetAttributeRaw(name, Quoted(xmltext::WideToXmlText(value)), addIfMissing);
}

void VZelXmlNode::SetAttributeRawW(const std::string& name, const std::u16string& rawValue, bool addIfMissing)
{
  SetAttributeRaw(name, xmltext::WideToSystem(rawValue), addIfMissing);
}

// Writes the value exactly as given, so the caller supplies quotes and escapes; a value with a
// blank but no quotes would be read back as two attributes. An empty value leaves or makes the
// attribute bare, it does not remove it.
void VZelXmlNode::SetAttributeRaw(const std::string& name, const std::string& rawValue, bool addIfMissing)
{
  int pos, total, offset;
  switch (LocateAttribute(name, pos, total, offset)) {
  case AttrBare:
    // Inserted right behind the name: in Item a, pos 6 and total 1 give position 7, just past the
    // end.
    if (!rawValue.empty()) ReplaceStartTagRange("=" + rawValue, pos + total, 0);
    break;
  case AttrUnquoted:
  case AttrQuoted:
    // With an empty value the "=" must go too, so the cut starts one byte earlier: in Item a="1"
    // it takes 4 bytes from position 7 and leaves Item a.
    if (!rawValue.empty())
      ReplaceStartTagRange(rawValue, pos + offset, total - offset);
    else
      ReplaceStartTagRange({}, pos + offset - 1, total - offset + 1);
    break;
  case AttrAbsent:
    if (!addIfMissing) {
      DebugNote("tohle ve stare verzi nefungovalo...");
      break;
    }
    // One past the last byte with a count of 0, which appends.
    ReplaceStartTagRange(rawValue.empty() ? " " + name : " " + name + "=" + rawValue,
                         static_cast<int>(startTag_.size()) + 1, 0);
    break;
  }
}

VZelXmlNode* VZelXmlNode::FindChildByAttribute(const std::string& name, const std::u16string& value) const
{
  if (!children_) return nullptr;
  // The raw values compared carry their quotes, so the wanted one gets them too: a="1" matches 1,
  // an unquoted a=1 does not, and a bare a matches an empty value.
  const std::u16string wanted = u"\"" + value + u"\"";
  for (const auto& child : *children_)
    if (child->GetAttributeRawW(name) == wanted) return child.get();
  return nullptr;
}

namespace {

// Text whose escaped form is its character form: ASCII without references (nor a NUL, which ends
// the decoded text early).
bool ReadsAsWritten(std::string_view raw)
{
  for (const char c : raw)
    if (c == '&' || c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether two escaped texts read the same. Texts that read as written differ as they are written,
// so only others are decoded, the key of a match against each of many siblings once.
class SameReading {
public:
  // Keeps a view, so the wanted text must outlive this object and stay unchanged.
  explicit SameReading(std::string_view wanted) : wanted_(wanted), plain_(ReadsAsWritten(wanted)) {}
  bool operator()(std::string_view raw)
  {
    if (raw == wanted_) return true;
    // Two different texts that both read as written cannot mean the same. Only a pair like a&amp;b
    // and a&#38;b has to be decoded.
    if (plain_ && ReadsAsWritten(raw)) return false;
    return xmltext::XmlTextToWide(raw) == Decoded();
  }
  bool ReadsEmpty()
  {
    if (wanted_.empty()) return true;
    // A plain text that is not empty cannot read as empty; another one might, for instance when it
    // begins with a NUL.
    return !plain_ && Decoded().empty();
  }

private:
  const std::u16string& Decoded()
  {
    // Decoded at the first need and kept, as one search compares it with many siblings.
    if (!decoded_) decoded_ = xmltext::XmlTextToWide(wanted_);
    return *decoded_;
  }

  std::string_view wanted_;
  bool plain_;
  std::optional<std::u16string> decoded_;
};

} // namespace

// tag is an element name, optionally followed by attribute items. Without a key attribute on this
// node the first child of that name is taken. With one, the item for the key picks the child and
// other items are ignored.
VZelXmlNode* VZelXmlNode::FindChild(const std::string& tag) const
{
  if (!children_) return nullptr;
  std::string rest = tag;
  const std::string wanted = xmltext::CutFirstWord(rest);
  const std::string key = GetKeyAttribute();
  std::string keyText;
  if (!key.empty()) {
    std::string itemName, itemValue;
    while (xmltext::CutNameValueItem(rest, itemName, itemValue))
      if (xmltext::SameTextAscii(itemName, key)) {
        // Kept as written, quotes included, to match RawAttributeValue of the children.
        keyText = std::move(itemValue);
        break;
      }
  }
  SameReading sameKey(keyText);
  VZelXmlNode* last = nullptr;
  for (const auto& child : *children_) {
    // Compares against a view into the child's tag, which saves a string for each sibling.
    if (!xmltext::SameTextAscii(std::string_view(child->startTag_).substr(0, static_cast<std::size_t>(child->nameLength_)), wanted))
      continue;
    if (key.empty() || sameKey(child->RawAttributeValue(key))) return child.get();
    last = child.get();
  }
  // A wanted key that matched nothing means no child. Without a wanted key the last child of the
  // name stands in: among Input elements keyed 1 and 2, "Input" gives the second, while asking for
  // key 3 gives null.
  if (!key.empty() && !sameKey.ReadsEmpty()) return nullptr;
  return last;
}

// Takes a step such as Input[name=1] or Input[@name=1], whose conditions must all hold; a step
// without brackets goes to FindChild. Among several matches the last wins, and empty brackets give
// the last child of that name.
VZelXmlNode* VZelXmlNode::SelectChild(const std::string& step) const
{
  if (!children_) return nullptr;
  std::string rest = step;
  const std::string wanted = xmltext::CutBefore(rest, '[');
  if (rest.size() < 2 || rest.front() != '[' || rest.back() != ']') return FindChild(step);

  struct Condition {
    std::string attribute;
    std::u16string value;
  };
  std::vector<Condition> conditions;
  std::string list = rest.substr(1, rest.size() - 2);
  std::string itemName, itemValue;
  while (xmltext::CutNameValueItem(list, itemName, itemValue)) {
    if (!itemName.empty() && itemName.front() == '@') itemName.erase(0, 1);
    // Steps come in the machine's code page, so the value is widened once here rather than for
    // each child.
    conditions.push_back({itemName, xmltext::SystemToWide(itemValue)});
  }
  VZelXmlNode* last = nullptr;
  for (const auto& child : *children_) {
    if (!xmltext::SameTextAscii(child->GetName(), wanted)) continue;
    bool keep = true;
    for (const Condition& c : conditions) {
      // A value that reads as written goes through the conversions below unchanged.
      bool quoted = false;
      // An absent attribute reads as empty here and so meets a condition with an empty value.
      const std::string value = child->QuotedAttributeValue(c.attribute, quoted);
      const bool same = ReadsAsWritten(value)
                            ? std::equal(value.begin(), value.end(), c.value.begin(), c.value.end(),
                                         [](char a, char16_t b) { return char16_t(a) == b; })
                            : xmltext::XmlTextToWide(xmltext::WideToSystem(child->GetAttributeW(c.attribute))) == c.value;
      if (!same) {
        keep = false;
        break;
      }
    }
    if (keep) last = child.get();
  }
  return last;
}

// Follows the path one step at a time. An empty path gives this node, and the first empty step
// ends the walk, so a trailing slash does no harm. Without create a missing step gives null; with
// it the missing elements are added along the way.
VZelXmlNode* VZelXmlNode::FindPath(const std::string& path, bool create)
{
  std::string rest = path;
  VZelXmlNode* current = this;
  for (;;) {
    const std::string step = xmltext::CutPathStep(rest);
    // A step that was not found leaves current null, and this test stops before it is used.
    if (step.empty() || !current) break;
    VZelXmlNode* next = current->SelectChild(step);
    if (!next && create) next = current->AddChildForStep(step);
    current = next;
  }
  return current;
}

bool VZelXmlNode::LoadFromStream(std::istream& stream, std::int64_t& errorPos, int flags, std::string& errorText)
{
  return LoadFromStreamMode(stream, VZelXmlLoadMode::Rebuild, flags, errorText, errorPos);
}

bool VZelXmlNode::LoadFromStreamMode(std::istream& stream, VZelXmlLoadMode mode, int flags, std::string& errorText,
                                     std::int64_t& errorPos, bool* rootNameDiffers)
{
  std::string bytes;
  char block[65536];
  // The last, shorter block makes read fail although bytes arrived, so gcount decides whether
  // there is still something to append.
  while (stream.read(block, sizeof block) || stream.gcount() > 0)
    bytes.append(block, static_cast<std::size_t>(stream.gcount()));
  return LoadFromString(bytes, mode, flags, errorText, errorPos, rootNameDiffers);
}

bool VZelXmlNode::LoadFromString(const std::string& bytes, VZelXmlLoadMode mode, int flags, std::string& errorText,
                                 std::int64_t& errorPos, bool* rootNameDiffers, std::vector<std::string>* unused,
                                 std::vector<std::string>* twice)
{
  // A failed read must leave this tree as it was, so it first goes into a scratch tree.
  bool differs = false;
  bool ok;
  // Only a node without a parent can merge through a copy and still report full paths.
  if (mode == VZelXmlLoadMode::Merge && !parent_) {
    // Merged into a copy, what the merge gave is then taken node by node: the nodes stay, so what
    // points into the tree still does, and the document is read once.
    auto scratch = DeepCopy();
    // Collected apart, so a failed read adds nothing to the caller's lists.
    std::vector<std::string> unusedHere, twiceHere;
    VZelXmlReader reader(bytes, flags);
    reader.CollectUnused(unused ? &unusedHere : nullptr);
    reader.CollectTwice(twice ? &twiceHere : nullptr);
    ok = reader.ReadDocument(*scratch, mode, errorText, errorPos, differs);
    if (ok) {
      const auto& rebuilt = reader.Rebuilt();
      // The set holds addresses of scratch nodes, so reader and scratch must both live until this
      // call is done.
      TakeMergeOf(*scratch, [&rebuilt](const VZelXmlNode* node) { return rebuilt.count(node) > 0; });
      // TakeMergeOf leaves the declaration and the byte order mark flag alone, so they are taken
      // over here for the root.
      SetDeclaration(scratch->GetDeclaration());
      SetHasBom(scratch->GetHasBom());
      if (unused) unused->insert(unused->end(), unusedHere.begin(), unusedHere.end());
      if (twice) twice->insert(twice->end(), twiceHere.begin(), twiceHere.end());
    }
  } else if (mode == VZelXmlLoadMode::Merge) {
    // Below a root the paths named in the lists run through the node's parents, which a copy lacks.
    auto scratch = DeepCopy();
    // A trial run on the copy: only when the bytes are known to read through are they read again
    // into the real nodes, this time with the lists.
    ok = VZelXmlReader(bytes, flags).ReadDocument(*scratch, mode, errorText, errorPos, differs);
    if (ok) {
      VZelXmlReader reader(bytes, flags);
      reader.CollectUnused(unused);
      reader.CollectTwice(twice);
      reader.ReadDocument(*this, mode, errorText, errorPos, differs);
    }
  } else if (mode == VZelXmlLoadMode::Rebuild) {
    // A rebuild keeps only the start tag and the flags of the node, so a shallow scratch node will do.
    VZelXmlNode scratch;
    // The scratch node gets what the reader may consult on the node it fills: the tag with its
    // name, the key attribute and the rebuild flag.
    scratch.startTag_ = startTag_;
    scratch.nameLength_ = nameLength_;
    if (extra_) {
      scratch.SetKeyAttribute(extra_->KeyAttribute);
      scratch.SetRebuildOnLoad(extra_->RebuildOnLoad);
    }
    ok = VZelXmlReader(bytes, flags).ReadDocument(scratch, mode, errorText, errorPos, differs);
    if (ok) TakeContentOf(scratch);
  } else {
    // In the remaining mode the document is only checked: it is read into a node that is thrown
    // away, and this tree stays as it is.
    VZelXmlNode scratch;
    ok = VZelXmlReader(bytes, flags).ReadDocument(scratch, mode, errorText, errorPos, differs);
  }
  // Set on failure too, so the caller can look at it whatever the result.
  if (rootNameDiffers) *rootNameDiffers = differs;
  return ok;
}

void VZelXmlNode::SaveToStream(std::ostream& stream) const { VZelXmlWriter(stream).WriteDocument(*this); }

std::string VZelXmlNode::SaveToString() const
{
  return VZelXmlWriter::DocumentText(*this);
}

// Creates the target's folder if it is missing, then writes the document's text. errorText is
// touched only on failure, so a caller must go by the result and not by an empty text.
bool VZelXmlNode::SaveToFile(const std::string& fileName, std::string* errorText, platform::SaveFault* fault) const
{
  // A relative name is resolved against the current directory, so the folder test and mkpath work
  // on an absolute path.
  const QDir folder = QFileInfo(platform::PathToQString(fileName)).absoluteDir();
  if (!folder.exists()) {
    DebugNote("logicky to patri sem ale spravnejsi je aby cestu tvorila aplikace");
    QDir().mkpath(folder.absolutePath());
  }
  std::string reason;
  if (platform::SaveFile(fileName, SaveToString(), reason, fault)) return true;
  if (errorText) *errorText = reason;
  return false;
}
