#include "foundation/XmlWriter.h"

#include <stdexcept>

void VZelXmlWriter::WriteDocument(const VZelXmlNode& root)
{
  buffer_.reserve(kBufferSize + 256);
  const std::string declaration = root.GetDeclaration();
  if (!declaration.empty()) {
    if (root.GetHasBom()) Put("\xEF\xBB\xBF");
    Put("<?xml");
    Put(declaration);
    Put(">\r\n");
  }
  WriteElement(root, 0);
  Flush();
  stream_.flush();
  if (!stream_) throw std::runtime_error("XML output stream failed");
}

void VZelXmlWriter::WriteElement(const VZelXmlNode& node, std::size_t indent)
{
  const std::string pad(indent, ' ');
  const std::string& text = node.GetRawText();
  Put(pad);
  Put("<");
  Put(node.StartTag());
  if (node.HasChildList()) {
    Put(">\r\n");
    if (!text.empty()) {
      Put(pad);
      Put(text);
    }
    for (int i = 0; i < node.GetChildCount(); ++i) WriteElement(*node.GetChild(i), indent + 2);
    Put(pad);
    Put("</");
    Put(std::string_view(node.StartTag()).substr(0, static_cast<std::size_t>(node.NameLength())));
    Put(">\r\n");
  } else if (!text.empty()) {
    Put(">");
    Put(text);
    Put("</");
    Put(std::string_view(node.StartTag()).substr(0, static_cast<std::size_t>(node.NameLength())));
    Put(">\r\n");
  } else {
    if (node.StartTag().compare(0, 3, "!--") != 0) Put("/");
    Put(">\r\n");
  }
}

void VZelXmlWriter::Put(std::string_view s)
{
  buffer_.append(s);
  if (buffer_.size() >= kBufferSize) Flush();
}

void VZelXmlWriter::Flush()
{
  if (buffer_.empty()) return;
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  if (!stream_) throw std::runtime_error("XML output stream failed");
}
