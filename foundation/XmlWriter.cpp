#include "foundation/XmlWriter.h"

#include "foundation/XmlEscape.h"

#include <stdexcept>


void VZelXmlWriter::WriteDocument(const VZelXmlNode& root)
{
  if (stream_) buffer_.reserve(kBufferSize + 256);
  const std::string declaration = root.GetDeclaration();
  if (!declaration.empty()) {
    if (root.GetHasBom()) Put("\xEF\xBB\xBF");
    Put("<?xml");
    Put(declaration);
    Put(">\r\n");
  }
  WriteElement(root, 0);
  if (!stream_) return;
  Flush();
  stream_->flush();
  if (!*stream_) throw std::runtime_error("XML output stream failed");
}

void VZelXmlWriter::WriteElement(const VZelXmlNode& node, std::size_t indent)
{
  const std::string& text = node.GetRawText();
  PutIndent(indent);
  Put("<");
  PutChecked(node.StartTag());
  // An unquoted value ends at a blank, also the one before the tag's end.
  if (node.EndsInUnquotedValue()) Put(" ");
  if (node.HasChildList()) {
    Put(">\r\n");
    if (!text.empty()) {
      PutIndent(indent);
      PutText(text);
    }
    for (int i = 0; i < node.GetChildCount(); ++i) WriteElement(*node.GetChild(i), indent + 2);
    PutIndent(indent);
    Put("</");
    PutChecked(std::string_view(node.StartTag()).substr(0, static_cast<std::size_t>(node.NameLength())));
    Put(">\r\n");
  } else if (!text.empty()) {
    Put(">");
    PutText(text);
    Put("</");
    PutChecked(std::string_view(node.StartTag()).substr(0, static_cast<std::size_t>(node.NameLength())));
    Put(">\r\n");
  } else {
    if (node.StartTag().compare(0, 3, "!--") != 0) Put("/");
    Put(">\r\n");
  }
}

void VZelXmlWriter::PutIndent(std::size_t n)
{
  static constexpr std::string_view kBlanks = "                                                                ";
  for (; n > kBlanks.size(); n -= kBlanks.size()) Put(kBlanks);
  Put(kBlanks.substr(0, n));
}

std::string VZelXmlWriter::DocumentText(const VZelXmlNode& root)
{
  VZelXmlWriter writer;
  writer.measuring_ = true;
  writer.WriteDocument(root);
  writer.measuring_ = false;
  writer.buffer_.reserve(writer.measured_);
  writer.WriteDocument(root);
  return writer.TakeText();
}

void VZelXmlWriter::Put(std::string_view s)
{
  if (measuring_) {
    measured_ += s.size();
    return;
  }
  buffer_.append(s);
  if (stream_ && buffer_.size() >= kBufferSize) Flush();
}

void VZelXmlWriter::PutChecked(std::string_view raw)
{
  // Texts and tags are stored as written; one the program set itself could still hold a character a
  // reader refuses.
  if (FindXmlForbidden(raw) == std::string_view::npos) Put(raw);
  else Put(XmlForbiddenEscaped(raw));
}

void VZelXmlWriter::PutText(std::string_view raw)
{
  // A reader trims a text's outer blanks and line ends; as references they survive.
  std::size_t first = 0, last = raw.size();
  while (first < last && static_cast<unsigned char>(raw[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(raw[last - 1]) <= ' ') --last;
  if (first == 0 && last == raw.size()) return PutChecked(raw);
  const auto references = [this](std::string_view blanks) {
    for (char c : blanks) Put("&#" + std::to_string(static_cast<unsigned char>(c)) + ";");
  };
  references(raw.substr(0, first));
  PutChecked(raw.substr(first, last - first));
  references(raw.substr(last));
}

void VZelXmlWriter::Flush()
{
  if (buffer_.empty()) return;
  stream_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  if (!*stream_) throw std::runtime_error("XML output stream failed");
}
