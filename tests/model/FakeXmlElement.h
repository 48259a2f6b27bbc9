#pragma once
// An XML element in memory: its text and its children by name.
#include "model/XmlElement.h"

#include <map>
#include <memory>
#include <string>

namespace kxtest {

class FakeElement : public IXmlElement {
public:
  std::string GetText() override { return text; }
  void SetText(const std::string& t) override { text = t; }
  IXmlElement* FindChild(const std::string& name) override
  {
    auto it = children.find(name);
    return it == children.end() ? nullptr : it->second.get();
  }
  IXmlElement* AddChild(const std::string& name) override
  {
    auto& child = children[name];
    child = std::make_unique<FakeElement>();
    return child.get();
  }
  std::string text;
  std::map<std::string, std::unique_ptr<FakeElement>> children;
};

} // namespace kxtest
