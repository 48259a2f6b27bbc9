#pragma once
#include "foundation/XmlUtils.h"

#include <ostream>
#include <string>

// Writes a node tree in the program's own layout: declaration line, two blanks of indent per level,
// CR LF line ends, texts and start tags exactly as stored.
class VZelXmlWriter {
public:
  // Output goes to the stream in blocks of kBufferSize bytes.
  explicit VZelXmlWriter(std::ostream& stream) : stream_(&stream) {}
  // Output collects in one text.
  VZelXmlWriter() = default;

  void WriteDocument(const VZelXmlNode& root);
  std::string TakeText() { return std::move(buffer_); }

private:
  void WriteElement(const VZelXmlNode& node, std::size_t indent);
  void PutIndent(std::size_t n);
  void Put(std::string_view s);
  void Flush();

  static constexpr std::size_t kBufferSize = 10000;
  std::ostream* stream_ = nullptr;
  std::string buffer_;
};
