#pragma once
#include <string>
#include <vector>

class TReport;
class VZelLanguage;
class VZelXmlNode;

// What one generation of a report writes with: the report, the document, the lines and the
// language, with the value sources and the HTML cells every section is made of.
//
// Every text is HTML-escaped: a language text by T (LanguageHtml for one read otherwise), a text from
// the document, decoded first, by E and A; the raw reads Attr and Decoded leave it to the caller.
class TReportPage {
public:
  TReportPage(TReport& report, VZelXmlNode& root, std::vector<std::string>& lines, VZelLanguage& language);

  TReport& Report;
  VZelXmlNode& Root;
  std::vector<std::string>& Lines;
  VZelLanguage& Language;

  // Value sources.
  std::string T(const std::string& key) const;
  // A language text as page text: "<" and a bare "&" escaped, the entities the files write kept.
  static std::string LanguageHtml(const std::string& text);
  std::string E(VZelXmlNode* node, const std::string& path) const;
  std::string E(const std::string& path) const { return E(&Root, path); }
  std::string A(VZelXmlNode* node, const std::string& name) const;
  // A number or a time of the document ("2.5", "0:0:2.5") as the window shows it: with the decimal
  // separator of the language in force ("2,5" in Czech); any other text as E gives it.
  std::string N(VZelXmlNode* node, const std::string& path) const;
  // The text with its decimal separator as the window writes it, when it is wholly a number or an
  // h:m:s time with a fraction; any other text unchanged.
  static std::string NumberAsShown(const std::string& text);
  std::string YN(const std::string& text) const;
  std::string YNB(bool flag) const;
  // A secret (PIN, access code): "****" when set, the empty marker when not. The configuration file
  // keeps the value; a printed page does not.
  std::string Secret(VZelXmlNode* node, const std::string& path) const;
  // "<font color="#808080">" + T(key) + "</font>".
  std::string Grey(const std::string& key) const;

  // Document access. Find gives nullptr for a missing element; Need fails the generation.
  VZelXmlNode* Find(VZelXmlNode* node, const std::string& path) const;
  VZelXmlNode& Need(const std::string& path) const;
  // The decoded text of an element (UTF-8, not escaped); empty when missing.
  static std::string Decoded(VZelXmlNode* node, const std::string& path);
  // The decoded attribute (UTF-8, not escaped); def when absent.
  static std::string Attr(const VZelXmlNode& node, const std::string& name, const std::string& def = {});
  // An integer; fails the generation when the text is none.
  static int NeedInt(const std::string& text, const std::string& what);
  // An integer, def when the text is none.
  static int IntOr(const std::string& text, int def);
  static std::string Upper(const std::string& text);

  // Lines and cells.
  void Line(std::string text) { Lines.push_back(std::move(text)); }
  void Gap(int count = 1);
  void Cell(const std::string& cls, const std::string& text);
  void Group(const std::string& text);
  void Label(const std::string& key);
  void Value(const std::string& text) { Cell("param_value", text); }
  void Value2(const std::string& text);
  void NoValue(const std::string& key);
  void RowBegin() { Line("    <tr>"); }
  void RowEnd() { Line("    </tr>"); }
  // A row of a label and a value, led by `gaps` spacer cells.
  void Row(const std::string& key, const std::string& value, int gaps = 0);

  // Blocks.
  void Heading(const std::string& key, bool blankAfter = true);
  void FixedBegin();
  void FixedEnd();
  void ItemBegin();
  // Closes an item block; the separator is "  " then "", or "" then "  " when emptyFirst.
  void ItemEnd(bool emptyFirst = false);
  void EmptyList();
};
