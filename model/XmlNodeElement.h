#pragma once
#include "model/XmlElement.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>

class VZelXmlNode;

// An attribute of a file as the device will hold it: a letter the device's code page lacks becomes its
// plain letter, reported; a character without one is reported and gives the default (empty), never a
// "?".
std::string LoadedDeviceAttribute(const VZelXmlNode& node, const std::string& name);

// A list rebuilt from the file takes of its element only what it knows: every other attribute and child
// element is told by its path as the merge tells an element that matches none (lpElement), never dropped
// unseen. Names compare in any letter case; comments and "x-" attributes (for the file's readers) aside.
void ReportUnplaced(IXmlElement& element, std::initializer_list<std::string_view> attributes,
                    std::initializer_list<std::string_view> children);
void ReportUnplaced(const VZelXmlNode& element, std::initializer_list<std::string_view> attributes,
                    std::initializer_list<std::string_view> children);

// A list rebuilt from the file empties its element before it saves itself: the children go, and so does
// every attribute ReportUnplaced tells, so that a save does not write back what its load told as not
// used (and every later load would tell again). The attributes it places stay as they stand.
void ClearUnplaced(VZelXmlNode& element, std::initializer_list<std::string_view> attributes);
void ClearUnplaced(IXmlElement& element, std::initializer_list<std::string_view> attributes);
// The same for the attributes alone, of an element a list reuses as it stands.
void DropUnplacedAttributes(VZelXmlNode& element, std::initializer_list<std::string_view> attributes);
void DropUnplacedAttributes(IXmlElement& element, std::initializer_list<std::string_view> attributes);

// The settings' view of a node of the configuration XML. Child views are made on first use and
// live as long as this view; the node tree itself stays with its owner.
class XmlNodeElement : public IXmlElement {
public:
  explicit XmlNodeElement(VZelXmlNode& node) : Node(node) {}

  std::string GetText() override;
  std::string GetTextUtf8() override;
  std::u16string FoldedLetters() override;
  void SetText(const std::string& text) override;
  std::string GetUiText() override;
  void SetUiText(const std::string& text) override;
  void SetUiAttribute(const std::string& name, const std::string& value) override;
  IXmlElement* FindChild(const std::string& name) override;
  IXmlElement* AddChild(const std::string& name) override;
  void SetAttribute(const std::string& name, const std::string& value) override;
  std::string GetAttribute(const std::string& name, bool& found) override;
  bool AttributeReadsWhole(const std::string& name) override;
  std::string GetAttributeUtf8(const std::string& name) override;
  std::u16string AttributeFoldedLetters(const std::string& name) override;
  std::vector<std::string> AttributeNames() override;
  int ChildCount() override;
  void DeleteChild(int index) override;
  IXmlElement* Child(int index) override;
  std::string UpperName() override;
  void Clear(bool removeAttributes) override;
  void SetRebuildOnLoad(bool rebuild) override;
  std::string Path() override;
  bool TextReadsWhole() override;

private:
  friend void DropUnplacedAttributes(IXmlElement&, std::initializer_list<std::string_view>);
  IXmlElement* ViewOf(VZelXmlNode* child);

  VZelXmlNode& Node;
  std::map<VZelXmlNode*, std::unique_ptr<XmlNodeElement>> Children;
};
