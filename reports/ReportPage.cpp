/*
 * Supplies the report sections with values ready for HTML and appends the page to the shared
 * lines. Values come from the language texts, from the XML document and from the report's own
 * formatting; the cell and block methods wrap them in table markup. Nesting is not checked here:
 * lines come out in call order, so the caller has to pair each opening of a row or table with its
 * end. Cell texts go in as given, which is why escaping belongs to the value sources.
 */
#include "reports/ReportPage.h"

#include "controller/TReport.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelLanguage.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <charconv>
#include <stdexcept>

// Only references are kept, so the report, document, lines and language must outlive the page.
TReportPage::TReportPage(TReport& report, VZelXmlNode& root, std::vector<std::string>& lines, VZelLanguage& language)
    : Report(report), Root(root), Lines(lines), Language(language)
{
}

std::string TReportPage::LanguageHtml(const std::string& text)
{
  // What would start markup is escaped: "<", and an "&" that does not start one of the entities the
  // language files already write ("L-&gt;H"); those stay as written, as ">" and quotes do.
  static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
  std::string html;
  html.reserve(text.size());
  // Bytes can be tested singly in UTF-8, where neither character occurs inside a longer sequence.
  // Of a kept entity only the ampersand is matched; the rest is copied by the last branch.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      html += "&lt;";
    } else if (c == '&' && std::none_of(std::begin(kEntities), std::end(kEntities),
                                        [&](std::string_view e) { return text.compare(i, e.size(), e) == 0; })) {
      html += "&amp;";
    } else {
      html += c;
    }
  }
  return html;
}

std::string TReportPage::T(const std::string& key) const { return LanguageHtml(Language.TranslateText(key)); }

std::string TReportPage::E(VZelXmlNode* node, const std::string& path) const { return Report.ElementValue(node, path); }

std::string TReportPage::A(VZelXmlNode* node, const std::string& name) const { return Report.AttributeValue(node, name); }

std::string TReportPage::N(VZelXmlNode* node, const std::string& path) const
{
  const std::string text = Decoded(Find(node, path), "");
  const std::string shown = NumberAsShown(text);
  // A changed text holds just digits, a sign, blanks, colons and the separator, so it needs no
  // escaping; an unchanged one, empty or not, goes through E.
  return shown == text ? E(node, path) : shown;
}

std::string TReportPage::NumberAsShown(const std::string& text)
{
  // Blanks, a sign, digit groups joined by ":", one decimal point in the last group, blanks.
  size_t i = 0;
  const size_t n = text.size();
  const auto blanks = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  const auto digits = [&] {
    const size_t from = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    return i > from;
  };
  blanks();
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  if (!digits()) return text;
  while (i < n && text[i] == ':') {
    ++i;
    if (!digits()) return text;
  }
  if (i >= n || (text[i] != '.' && text[i] != ',')) return text;
  // "0:0:2.5" has its point at index 5 and, with a comma as separator, becomes "0:0:2,5"; "2" and
  // "5:" have returned before this, "2.5 s" does so below. Only this one character changes.
  const size_t point = i++;
  if (!digits()) return text;
  blanks();
  if (i != n) return text;
  std::string shown = text;
  shown[point] = ZelFormatSettings().DecimalSeparator;
  return shown;
}

std::string TReportPage::YN(const std::string& text) const { return Report.YesNoOf(text); }

std::string TReportPage::YNB(bool flag) const { return Report.YesNoText(flag); }

std::string TReportPage::Secret(VZelXmlNode* node, const std::string& path) const
{
  return Decoded(node, path).empty() ? Report.EmptyMarker() : "****";
}

std::string TReportPage::Grey(const std::string& key) const { return "<font color=\"#808080\">" + T(key) + "</font>"; }

VZelXmlNode* TReportPage::Find(VZelXmlNode* node, const std::string& path) const
{
  return node ? node->FindPath(path, false) : nullptr;
}

VZelXmlNode& TReportPage::Need(const std::string& path) const
{
  VZelXmlNode* node = Root.FindPath(path, false);
  if (!node) throw std::runtime_error("missing element " + path);
  return *node;
}

std::string TReportPage::Decoded(VZelXmlNode* node, const std::string& path)
{
  // An empty path stands for the node itself, which N relies on after its own Find.
  VZelXmlNode* e = node ? (path.empty() ? node : node->FindPath(path, false)) : nullptr;
  return e ? VZelXmlNode::UnescapeText(e->GetRawText()) : std::string();
}

std::string TReportPage::Attr(const VZelXmlNode& node, const std::string& name, const std::string& def)
{
  int pos = 0, total = 0, offset = 0;
  // Looked up first to tell an absent attribute from an empty one: only absence gives def, an
  // empty value is returned as empty.
  if (node.LocateAttribute(name, pos, total, offset) == VZelXmlNode::AttrAbsent) return def;
  return WideToUtf8(node.GetAttributeW(name, u""));
}

namespace {

bool ParseInt(const std::string& text, int& value)
{
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  // from_chars takes a minus but no plus, so a plus is skipped by hand.
  if (a < b && text[a] == '+') ++a;
  if (a == b) return false;
  const auto [end, error] = std::from_chars(text.data() + a, text.data() + b, value);
  // The number must fill the trimmed text and fit an int: "12" passes, "12a" and "2.5" do not.
  // After a failure value may still have been set, so callers go by the result.
  return error == std::errc() && end == text.data() + b;
}

} // namespace

int TReportPage::NeedInt(const std::string& text, const std::string& what)
{
  int value = 0;
  if (!ParseInt(text, value)) throw std::runtime_error(what + " is no number");
  return value;
}

int TReportPage::IntOr(const std::string& text, int def)
{
  int value = 0;
  return ParseInt(text, value) ? value : def;
}

std::string TReportPage::Upper(const std::string& text)
{
  std::string s = text;
  // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
  // undefined.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void TReportPage::Gap(int count)
{
  for (int i = 0; i < count; ++i) Line("      <td>&nbsp;</td>");
}

void TReportPage::Cell(const std::string& cls, const std::string& text)
{
  Line("      <td class=\"" + cls + "\">" + text + "</td>");
}

// The cell reaches down into the next row, which therefore needs one spacer cell less than later
// ones.
void TReportPage::Group(const std::string& text) { Line("      <td class=\"param_group\" rowspan=\"2\">" + text + "</td>"); }

void TReportPage::Label(const std::string& key) { Cell("param_name", T(key) + ":"); }

void TReportPage::Value2(const std::string& text) { Line("      <td class=\"param_value\" colspan=\"2\">" + text + "</td>"); }

void TReportPage::NoValue(const std::string& key) { Cell("no_value", T(key)); }

void TReportPage::Row(const std::string& key, const std::string& value, int gaps)
{
  RowBegin();
  Gap(gaps);
  Label(key);
  Value(value);
  RowEnd();
}

void TReportPage::Heading(const std::string& key, bool blankAfter)
{
  Line("<h2>" + T(key) + "</h2>");
  if (blankAfter) Line("");
}

void TReportPage::FixedBegin()
{
  Line("<blockquote>");
  Line("  <table border=\"0\">");
}

void TReportPage::FixedEnd()
{
  Line("  </table>");
  Line("</blockquote>");
  Line("");
}

void TReportPage::ItemBegin()
{
  Line("  <blockquote>");
  Line("  <table border=\"0\">");
}

void TReportPage::ItemEnd(bool emptyFirst)
{
  Line("  </table>");
  Line("  </blockquote>");
  Line(emptyFirst ? "" : "  ");
  Line(emptyFirst ? "  " : "");
}

void TReportPage::EmptyList()
{
  // Closed by hand below because ItemEnd would write a different separator.
  ItemBegin();
  RowBegin();
  NoValue("_NO_ITEMS");
  RowEnd();
  Line("  </table>");
  Line("  </blockquote>");
  Line("");
  Line("  <br>");
  Line("");
}
