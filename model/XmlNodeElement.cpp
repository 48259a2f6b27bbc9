#include "model/XmlNodeElement.h"

#include "foundation/XmlUtils.h"

std::string XmlNodeElement::GetText() { return Node.GetText(); }

void XmlNodeElement::SetText(const std::string& text) { Node.SetText(text); }

IXmlElement* XmlNodeElement::FindChild(const std::string& name) { return ViewOf(Node.FindChild(name)); }

IXmlElement* XmlNodeElement::AddChild(const std::string& name) { return ViewOf(Node.AddChild(name)); }

IXmlElement* XmlNodeElement::ViewOf(VZelXmlNode* child)
{
  if (!child) return nullptr;
  auto& view = Children[child];
  if (!view) view = std::make_unique<XmlNodeElement>(*child);
  return view.get();
}
