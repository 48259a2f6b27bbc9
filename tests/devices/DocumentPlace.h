#pragma once
// A place in a configuration document that a test fills: found, or made when missing.
#include "foundation/XmlUtils.h"

#include <string>

namespace kxtest {

// The element of a path, made when missing; a last step "User[id=0]" is made with its key.
inline VZelXmlNode* ElementAt(VZelXmlNode& root, const std::string& path)
{
  if (VZelXmlNode* e = root.FindPath(path, false)) return e;
  const size_t slash = path.rfind('/'), open = path.find('[', slash), equal = path.find('=', open);
  if (open == std::string::npos) return root.FindPath(path, true);
  VZelXmlNode* parent = root.FindPath(path.substr(0, slash), true);
  return parent->AddChild(path.substr(slash + 1, open - slash - 1) + " " + path.substr(open + 1, equal - open - 1) +
                          "=\"" + path.substr(equal + 1, path.size() - equal - 2) + "\"");
}

} // namespace kxtest
