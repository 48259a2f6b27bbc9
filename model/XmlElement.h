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

  // Attributes and child lists; an element that holds only text (a test's) keeps these defaults.
  // Sets an attribute, adding it when missing.
  virtual void SetAttribute(const std::string& name, const std::string& value) {}
  // The attribute's value in the interface's code page; found tells whether it is there.
  virtual std::string GetAttribute(const std::string& name, bool& found)
  {
    found = false;
    return {};
  }
  virtual int ChildCount() { return 0; }
  virtual IXmlElement* Child(int index) { return nullptr; }
  virtual void DeleteChild(int index) {}
  // The element's name in upper case.
  virtual std::string UpperName() { return {}; }
  // Where the element stands in its document, for messages; false when its text holds characters
  // that do not read.
  virtual std::string Path() { return {}; }
  virtual bool TextReadsWhole() { return true; }
  // Removes the text and the children; the attributes too when asked.
  virtual void Clear(bool removeAttributes) { SetText({}); }
  // The element is rebuilt from the file when a configuration is loaded, not merged.
  virtual void SetRebuildOnLoad(bool rebuild) {}
};
