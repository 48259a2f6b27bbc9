#pragma once
#include <string>

// What the settings need of an element of the configuration XML; an adapter over the XML node tree
// implements it.
class IXmlElement {
public:
  virtual ~IXmlElement() = default;
  // The element text as 8-bit text in the current language's code page.
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
  // None when there is no such child.
  virtual IXmlElement* FindChild(const std::string& name) = 0;
  virtual IXmlElement* AddChild(const std::string& name) = 0;
};
