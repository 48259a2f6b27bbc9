/*
 * Builds an HTML report from a configuration document by running a derived report's sections under
 * temporarily switched language settings. Generate sets the language, fills Texts, asks Accepts,
 * then runs WriteSections or, after an exception, WriteFallback. The value helpers those sections
 * call read Texts, so until the first Generate they show the initial values from the header.
 */
#include "controller/TReport.h"

#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// Every byte up to 0x20 counts as blank, control characters included. The unsigned casts keep
// UTF-8 bytes from 0x80 up from comparing as negative and being cut off.
std::string Trim(const std::string& s)
{
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

} // namespace

TReport::TReport() = default;
TReport::~TReport() = default;

std::string HtmlEscape(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  // Going byte by byte is enough for UTF-8: no byte of a multi-byte character equals one of these
  // five ASCII characters.
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string ReportText(const std::vector<std::string>& lines)
{
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string TReport::LanguageSection() const
{
  std::string section = ClassName();
  std::replace(section.begin(), section.end(), '_', '.');
  return section;
}

std::string TReport::YesNoText(bool flag) const { return HtmlEscape(Texts[flag ? 0 : 1]); }

std::string TReport::EmptyMarker() const { return "<font color=\"#808080\">" + HtmlEscape(Texts[2]) + "</font>"; }

std::string TReport::ElementValue(VZelXmlNode* node, const std::string& path) const
{
  VZelXmlNode* e = node ? node->FindPath(path, false) : nullptr;
  // The stored escapes are undone first, so the page shows "&" for "&amp;" and a tag as text.
  const std::string text = e ? VZelXmlNode::UnescapeText(e->GetRawText()) : std::string();
  return text.empty() ? EmptyMarker() : HtmlEscape(text);
}

std::string TReport::AttributeValue(VZelXmlNode* node, const std::string& name) const
{
  const std::string n = Trim(name);
  std::string value;
  if (node && !n.empty()) value = WideToUtf8(node->GetAttributeW(n, u""));
  return value.empty() ? EmptyMarker() : HtmlEscape(value);
}

bool TReport::IsTrue(const std::string& text)
{
  // Blanks and ASCII case do not matter, so " yes " is true; an empty or unlisted text is false.
  std::string t = Trim(text);
  for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  return t == "TRUE" || t == "1" || t == "ANO" || t == "YES";
}

bool TReport::Generate(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  const std::string oldSection = language.DefaultSection;
  const bool oldUtf8 = language.Utf8Output;
  // The page is UTF-8, as the document's texts are.
  language.Utf8Output = true;
  language.DefaultSection = LanguageSection();
  Texts[0] = language.TranslateText("_YES");
  Texts[1] = language.TranslateText("_NO");
  Texts[2] = language.TranslateText("_EMPTY_STRING");
  // Lines already in the vector lie before this index, and both rollbacks cut back to it, so they
  // survive a failure.
  const size_t start = lines.size();
  bool result = false;
  try {
    // Throwing sends a refused document down the same path as a failure inside WriteSections.
    if (!Accepts(xml)) throw std::runtime_error("NO MATCH");
    WriteSections(xml, lines, language);
    result = true;
  } catch (const std::exception&) {
    // Never a partial report followed by the error page.
    lines.resize(start);
    try {
      WriteFallback(xml, lines, language);
    } catch (const std::exception&) {
      // When the error page fails too, nothing is appended and the result stays false.
      lines.resize(start);
    }
  }
  language.DefaultSection = oldSection;
  language.Utf8Output = oldUtf8;
  return result;
}
