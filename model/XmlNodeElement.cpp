/*
 * Gives the settings their IXmlElement view of the XML node tree, converting between the
 * document's text and the device's or the interface's code page on each call. Child views are
 * created on demand by ViewOf and cached by node address, so a view must go before its node does.
 * The free functions serve lists that are rebuilt from the file: they report what a list does not
 * know on loading, and remove it again before saving.
 */
#include "model/XmlNodeElement.h"

#include "platform/CodePage.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "model/VSetting.h"
#include "platform/UiText.h"
#include "foundation/XmlText.h"

#include <algorithm>
#include <memory>
#include <utility>

// The settings hold device texts, in the device's code page whatever the interface's language;
// the document is UTF-8.
std::string XmlNodeElement::GetText()
{
  // Both results are dropped here; a caller that cares about them asks FoldedLetters and
  // TextReadsWhole, which repeat the conversion.
  bool lost = false;
  std::u16string folded;
  return Node.GetTextFolded(kDeviceCodePage, folded, lost);
}

std::string LoadedDeviceAttribute(const VZelXmlNode& node, const std::string& name)
{
  bool lost = false;
  std::u16string folded;
  const std::u16string given = node.GetAttributeW(name);
  std::string text = WideToCodePageFolded(given, kDeviceCodePage, folded, lost);
  const std::string where = node.GetPath() + "/@" + name;
  // Two separate failures are caught: a character the code page cannot hold even as a plain
  // letter, and an attribute whose own text does not decode. Either one is reported with the text
  // as given and yields an empty value, while folded letters alone keep the value.
  if (!lost && node.AttributeDecodes(name)) {
    ReportFoldedLetters(where, node.GetAttributeUtf8(name), folded);
    return text;
  }
  ReportLoadProblem(TLoadProblem::lpValue, where, node.GetAttributeUtf8(name));
  return {};
}

namespace {

bool Known(std::initializer_list<std::string_view> names, const std::string& name)
{
  return std::any_of(names.begin(), names.end(), [&name](std::string_view n) { return xmltext::SameTextAscii(n, name); });
}

bool Placed(std::initializer_list<std::string_view> attributes, const std::string& name)
{
  // ReportUnplaced and DropUnplacedAttributes both decide by this test, so what a save removes is
  // exactly what a load reported. Keep them on the same test.
  return Known(attributes, name) || IsInformationalAttribute(name);
}

} // namespace

void DropUnplacedAttributes(VZelXmlNode& element, std::initializer_list<std::string_view> attributes)
{
  // The values must be copied out before the element is cleared, and they go back in their old
  // order.
  std::vector<std::pair<std::string, std::u16string>> kept;
  bool unplaced = false;
  for (const std::string& name : element.AttributeNames()) {
    if (Placed(attributes, name)) kept.emplace_back(name, element.GetAttributeW(name));
    else unplaced = true;
  }
  // The program's own files keep their tags byte for byte.
  if (!unplaced) return;
  // Clearing the attributes takes the children too: they wait aside.
  std::vector<std::unique_ptr<VZelXmlNode>> children;
  while (element.GetChildCount() > 0) children.push_back(element.ExtractChild(0));
  // The text is taken and put back in its raw form, so its escapes are not converted on the way.
  const std::string text = element.GetRawText();
  element.Clear(true);
  for (const auto& [name, value] : kept) element.SetAttributeW(name, value, true);
  if (!text.empty()) element.SetRawText(text);
  for (std::unique_ptr<VZelXmlNode>& child : children) element.AppendChild(std::move(child));
}

void DropUnplacedAttributes(IXmlElement& element, std::initializer_list<std::string_view> attributes)
{
  // Only a view over a real node has anything to remove; for other implementations this does
  // nothing.
  if (auto* view = dynamic_cast<XmlNodeElement*>(&element)) DropUnplacedAttributes(view->Node, attributes);
}

void ClearUnplaced(VZelXmlNode& element, std::initializer_list<std::string_view> attributes)
{
  element.Clear(false);
  DropUnplacedAttributes(element, attributes);
}

void ClearUnplaced(IXmlElement& element, std::initializer_list<std::string_view> attributes)
{
  // Goes through the interface's Clear and not straight to the node, so that XmlNodeElement also
  // discards its cached child views.
  element.Clear(false);
  DropUnplacedAttributes(element, attributes);
}

void ReportUnplaced(IXmlElement& element, std::initializer_list<std::string_view> attributes,
                    std::initializer_list<std::string_view> children)
{
  const auto known = Known;
  // Only this element's own attributes and direct children are checked; what lies deeper is left
  // to whoever reads those children.
  for (const std::string& name : element.AttributeNames())
    if (!Placed(attributes, name))
      ReportLoadProblem(TLoadProblem::lpElement, element.Path() + "/@" + name, {});
  for (int i = 0; i < element.ChildCount(); ++i) {
    IXmlElement* child = element.Child(i);
    if (!child) continue;
    const std::string name = child->UpperName();
    // Names that begin with "!" are comments and are not reported.
    if (name.rfind('!', 0) == 0 || known(children, name)) continue;
    ReportLoadProblem(TLoadProblem::lpElement, child->Path(), {});
  }
}

void ReportUnplaced(const VZelXmlNode& element, std::initializer_list<std::string_view> attributes,
                    std::initializer_list<std::string_view> children)
{
  // The view only reads.
  XmlNodeElement view(const_cast<VZelXmlNode&>(element));
  ReportUnplaced(view, attributes, children);
}

std::string XmlNodeElement::GetTextUtf8() { return Node.GetTextUtf8(); }

std::u16string XmlNodeElement::FoldedLetters()
{
  bool lost = false;
  std::u16string folded;
  Node.GetTextFolded(kDeviceCodePage, folded, lost);
  return folded;
}

void XmlNodeElement::SetText(const std::string& text) { Node.SetTextIn(text, kDeviceCodePage); }

// Interface texts carry a letter their code page lacks in an escape, which the document must
// neither keep as such nor lose.
std::string XmlNodeElement::GetUiText() { return platform::WideToUi(VZelXmlNode::UnescapeTextW(Node.GetRawText())); }

void XmlNodeElement::SetUiText(const std::string& text) { Node.SetRawText(VZelXmlNode::EscapeTextW(platform::UiToWide(text))); }

void XmlNodeElement::SetUiAttribute(const std::string& name, const std::string& value)
{
  Node.SetAttributeW(name, platform::UiToWide(value), true);
}

IXmlElement* XmlNodeElement::FindChild(const std::string& name) { return ViewOf(Node.FindChild(name)); }

IXmlElement* XmlNodeElement::AddChild(const std::string& name) { return ViewOf(Node.AddChild(name)); }

void XmlNodeElement::SetAttribute(const std::string& name, const std::string& value)
{
  Node.SetAttributeW(name, CodePageToWide(value, kDeviceCodePage), true);
}

std::string XmlNodeElement::GetAttribute(const std::string& name, bool& found)
{
  int pos = 0, total = 0, valueOffset = 0;
  // Presence is asked separately because an attribute can be there and be empty: found is then
  // true and the text empty. Lost characters are not signalled here; AttributeReadsWhole tells
  // them.
  found = Node.LocateAttribute(name, pos, total, valueOffset) != VZelXmlNode::AttrAbsent;
  bool lost = false;
  std::u16string folded;
  return found ? WideToCodePageFolded(Node.GetAttributeW(name), kDeviceCodePage, folded, lost) : std::string();
}

bool XmlNodeElement::AttributeReadsWhole(const std::string& name)
{
  bool lost = false;
  std::u16string folded;
  WideToCodePageFolded(Node.GetAttributeW(name), kDeviceCodePage, folded, lost);
  return !lost && Node.AttributeDecodes(name);
}

std::string XmlNodeElement::GetAttributeUtf8(const std::string& name) { return Node.GetAttributeUtf8(name); }

std::vector<std::string> XmlNodeElement::AttributeNames() { return Node.AttributeNames(); }

std::u16string XmlNodeElement::AttributeFoldedLetters(const std::string& name)
{
  bool lost = false;
  std::u16string folded;
  WideToCodePageFolded(Node.GetAttributeW(name), kDeviceCodePage, folded, lost);
  return folded;
}

void XmlNodeElement::DeleteChild(int index)
{
  if (index < 0 || index >= Node.GetChildCount()) return;
  // The cached view goes first, while the node's address can still be looked up. A view left
  // behind would refer to a deleted node, and could be handed out for a new node at the same
  // address. Pointers to this child's view end here; an index out of range changes nothing.
  Children.erase(Node.GetChild(index));
  Node.DeleteChild(index);
}

int XmlNodeElement::ChildCount() { return Node.GetChildCount(); }

IXmlElement* XmlNodeElement::Child(int index)
{
  return index >= 0 && index < Node.GetChildCount() ? ViewOf(Node.GetChild(index)) : nullptr;
}

std::string XmlNodeElement::UpperName() { return Node.GetUpperName(); }

void XmlNodeElement::Clear(bool removeAttributes)
{
  // All child views go even when the attributes stay, because the child nodes are removed in both
  // cases. Pointers got earlier from FindChild, AddChild or Child must not be used afterwards.
  Children.clear();
  Node.Clear(removeAttributes);
}

void XmlNodeElement::SetRebuildOnLoad(bool rebuild) { Node.SetRebuildOnLoad(rebuild); }

IXmlElement* XmlNodeElement::ViewOf(VZelXmlNode* child)
{
  if (!child) return nullptr;
  // One view per node, so repeated lookups of a child give the same pointer. This view owns it and
  // the caller must not delete it.
  auto& view = Children[child];
  if (!view) view = std::make_unique<XmlNodeElement>(*child);
  return view.get();
}

std::string XmlNodeElement::Path() { return Node.GetPath(); }

bool XmlNodeElement::TextReadsWhole()
{
  // A character the device's code page lacks would reach the device as "?".
  bool lost = false;
  std::u16string folded;
  Node.GetTextFolded(kDeviceCodePage, folded, lost);
  // False for either cause: a character that the code page lacks, or text in the node that does
  // not read.
  return !lost && Node.TextReadsWhole();
}
