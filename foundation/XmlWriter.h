#pragma once
#include "foundation/XmlUtils.h"

#include <ostream>
#include <string>

// Writes a node tree in the program's own layout: declaration line, two blanks of indent per level,
// CR LF line ends, texts and start tags exactly as stored but for the characters XML forbids and a
// text's outer blanks, which go out as character references, the mark to keep such a text whole on the
// tag of an element without children (kXmlKeepBlanksMark), and a blank after a tag's last value when it
// is unquoted.
class VZelXmlWriter {
public:
  // Output goes to the stream in blocks of kBufferSize bytes.
  explicit VZelXmlWriter(std::ostream& stream) : stream_(&stream) {}
  // Output collects in one text.
  VZelXmlWriter() = default;

  void WriteDocument(const VZelXmlNode& root);
  std::string TakeText() { return std::move(buffer_); }
  // The text form of a whole tree, written into a buffer of the right size at once.
  static std::string DocumentText(const VZelXmlNode& root);

private:
  void WriteElement(const VZelXmlNode& node, std::size_t indent);
  void PutIndent(std::size_t n);
  void Put(std::string_view s);
  void PutChecked(std::string_view raw);
  void PutText(std::string_view raw);
  void Flush();

  static constexpr std::size_t kBufferSize = 10000;
  std::ostream* stream_ = nullptr;
  std::string buffer_;
  bool measuring_ = false;
  std::size_t measured_ = 0;
};
