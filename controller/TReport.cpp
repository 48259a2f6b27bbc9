#include "controller/TReport.h"

#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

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

std::string TReport::YesNoText(bool flag) const { return HtmlEscape(Texts[flag ? 0 : 1]); }

std::string TReport::EmptyMarker() const { return "<font color=\"#808080\">" + HtmlEscape(Texts[2]) + "</font>"; }

std::string TReport::ElementValue(VZelXmlNode* node, const std::string& path) const
{
  VZelXmlNode* e = node ? node->FindPath(path, false) : nullptr;
  // The stored text is XML-escaped already, which is also safe in HTML.
  const std::string text = e ? e->GetRawText() : std::string();
  return text.empty() ? EmptyMarker() : text;
}

std::string TReport::AttributeValue(VZelXmlNode* node, const std::string& name) const
{
  const std::string n = Trim(name);
  std::string value;
  if (node && !n.empty()) value = VZelLanguage::WideToStr(node->GetAttributeW(n, u""), -1);
  return value.empty() ? EmptyMarker() : HtmlEscape(value);
}

bool TReport::IsTrue(const std::string& text)
{
  std::string t = Trim(text);
  for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  return t == "TRUE" || t == "1" || t == "ANO" || t == "YES";
}

bool TReport::Generate(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language)
{
  const std::string oldSection = language.DefaultSection;
  const bool oldUtf8 = language.Utf8Output;
  language.Utf8Output = false;
  std::string section = ClassName();
  std::replace(section.begin(), section.end(), '_', '.');
  language.DefaultSection = section;
  Texts[0] = language.TranslateText("_YES");
  Texts[1] = language.TranslateText("_NO");
  Texts[2] = language.TranslateText("_EMPTY_STRING");
  bool result = false;
  try {
    if (!Accepts(xml)) throw std::runtime_error("NO MATCH");
    result = true;
    WriteSections(xml, lines);
  } catch (const std::exception&) {
    WriteFallback(lines);
  }
  language.DefaultSection = oldSection;
  language.Utf8Output = oldUtf8;
  return result;
}
