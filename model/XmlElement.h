#pragma once
#include <string>
#include <vector>

// What the settings need of an element of the configuration XML; an adapter over the XML node tree
// implements it.
class IXmlElement {
public:
  virtual ~IXmlElement() = default;
  // The element text as 8-bit text in the device's code page (kDeviceCodePage); a letter that code
  // page lacks is there as its plain letter (FoldedLetters names it).
  virtual std::string GetText() = 0;
  // The text as the file gives it, for messages.
  virtual std::string GetTextUtf8() { return GetText(); }
  // The letters of the text that became their plain letters in GetText.
  virtual std::u16string FoldedLetters() { return {}; }
  virtual void SetText(const std::string& text) = 0;
  // A text of the interface (an item's caption), in the interface's code page.
  virtual std::string GetUiText() { return GetText(); }
  virtual void SetUiText(const std::string& text) { SetText(text); }
  // None when there is no such child.
  virtual IXmlElement* FindChild(const std::string& name) = 0;
  virtual IXmlElement* AddChild(const std::string& name) = 0;

  // Attributes and child lists; an element that holds only text (a test's) keeps these defaults.
  // Sets an attribute, adding it when missing.
  virtual void SetAttribute(const std::string& name, const std::string& value) {}
  // The same for a text of the interface.
  virtual void SetUiAttribute(const std::string& name, const std::string& value) { SetAttribute(name, value); }
  // The attribute's value in the device's code page, letters folded as GetText's; found tells whether
  // it is there.
  virtual std::string GetAttribute(const std::string& name, bool& found)
  {
    found = false;
    return {};
  }
  virtual std::string GetAttributeUtf8(const std::string& name) { return {}; }
  virtual std::u16string AttributeFoldedLetters(const std::string& name) { return {}; }
  // False when the attribute holds a character that the device's code page lacks.
  virtual bool AttributeReadsWhole(const std::string& name) { return true; }
  // The names of the attributes as the element holds them, in order.
  virtual std::vector<std::string> AttributeNames() { return {}; }
  virtual int ChildCount() { return 0; }
  virtual IXmlElement* Child(int index) { return nullptr; }
  virtual void DeleteChild(int index) {}
  // The element's name in upper case.
  virtual std::string UpperName() { return {}; }
  // Where the element stands in its document, for messages; false when its text holds characters
  // that do not read or that the device's code page lacks.
  virtual std::string Path() { return {}; }
  virtual bool TextReadsWhole() { return true; }
  // Removes the text and the children; the attributes too when asked.
  virtual void Clear(bool removeAttributes) { SetText({}); }
  // The element is rebuilt from the file when a configuration is loaded, not merged.
  virtual void SetRebuildOnLoad(bool rebuild) {}
};
