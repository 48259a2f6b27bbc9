#pragma once
#include "foundation/XmlUtils.h"

#include <ostream>
#include <string>

// Writes a node tree in the program's own layout: declaration line, two blanks of indent per level,
// CR LF line ends, texts and start tags exactly as stored.
class VZelXmlWriter {
public:
  explicit VZelXmlWriter(std::ostream& stream) : stream_(stream) {}

  void WriteDocument(const VZelXmlNode& root);

private:
  void WriteElement(const VZelXmlNode& node, std::size_t indent);
  void Put(std::string_view s);
  void Flush();

  static constexpr std::size_t kBufferSize = 10000;
  std::ostream& stream_;
  std::string buffer_;
};
