#include "foundation/XmlWriter.h"

#include "foundation/XmlEscape.h"

#include <stdexcept>

namespace {

// Whether the text, as a reader decodes it, begins or ends in a blank, tab or line end, as written or as
// a character reference: another tool writes such a reference as the character, which a reader trims.
bool HasOuterBlank(std::string_view raw)
{
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  if (raw.empty()) return false;
  if (blank(raw.front()) || blank(raw.back())) return true;
  int pos = 0, state = 0;
  if (raw.front() == '&' && blank(XmlUnescapeNext(raw, pos, state)) && state == 0) return true;
  const std::size_t last = raw.rfind('&');
  if (raw.back() != ';' || last == std::string_view::npos) return false;
  const std::string tail = XmlUnescape(raw.substr(last));
  return tail.size() == 1 && blank(tail[0]);
}

// A tag read as written may carry a mark already (a second one would be an attribute given twice).
bool HasKeepBlanksMark(const VZelXmlNode& node)
{
  int pos = 0, total = 0, offset = 0;
  return node.LocateAttribute(kXmlKeepBlanksMark, pos, total, offset) != VZelXmlNode::AttrAbsent ||
         KeepsBlanks("xml:space", node.GetAttribute("xml:space"));
}

} // namespace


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
  // A text written alone gets the mark to be read whole (the layout around child elements would be
  // read with it).
  if (!node.HasChildList() && HasOuterBlank(text) && !HasKeepBlanksMark(node)) {
    Put(" ");
    Put(kXmlKeepBlanksMark);
    Put("=\"");
    Put(kXmlKeepBlanksValue);
    Put("\"");
  } else if (node.EndsInUnquotedValue()) {
    // An unquoted value ends at a blank, also the one before the tag's end.
    Put(" ");
  }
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
