#include "model/XmlNodeElement.h"

#include "foundation/CodePage.h"
#include "foundation/XmlUtils.h"
#include "platform/UiText.h"

std::string XmlNodeElement::GetText() { return Node.GetText(); }

void XmlNodeElement::SetText(const std::string& text) { Node.SetText(text); }

IXmlElement* XmlNodeElement::FindChild(const std::string& name) { return ViewOf(Node.FindChild(name)); }

IXmlElement* XmlNodeElement::AddChild(const std::string& name) { return ViewOf(Node.AddChild(name)); }

void XmlNodeElement::SetAttribute(const std::string& name, const std::string& value)
{
  // 8-bit texts are in the interface's code page; the document is UTF-8.
  Node.SetAttributeW(name, CodePageToWide(value, platform::UiCodePage()), true);
}

int XmlNodeElement::ChildCount() { return Node.GetChildCount(); }

IXmlElement* XmlNodeElement::Child(int index)
{
  return index >= 0 && index < Node.GetChildCount() ? ViewOf(Node.GetChild(index)) : nullptr;
}

std::string XmlNodeElement::UpperName() { return Node.GetUpperName(); }

void XmlNodeElement::Clear(bool removeAttributes)
{
  Children.clear();
  Node.Clear(removeAttributes);
}

void XmlNodeElement::SetRebuildOnLoad(bool rebuild) { Node.SetRebuildOnLoad(rebuild); }

IXmlElement* XmlNodeElement::ViewOf(VZelXmlNode* child)
{
  if (!child) return nullptr;
  auto& view = Children[child];
  if (!view) view = std::make_unique<XmlNodeElement>(*child);
  return view.get();
}
