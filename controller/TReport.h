#pragma once
#include <array>
#include <string>
#include <vector>

class VZelLanguage;
class VZelXmlNode;

// Base of the HTML settings reports: each device family's report describes a configuration
// document in words. Pages are UTF-8; every text taken from the document is HTML-escaped.
class TReport {
public:
  TReport();
  virtual ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  virtual bool Accepts(VZelXmlNode& xml) = 0;
  // Appends the report's HTML lines (UTF-8); true when the report was written. Runs the report's
  // sections with the language's default section set to LanguageSection() and UTF-8 texts; a
  // document it cannot describe, or any failure, replaces what was written by the error page and
  // gives false.
  bool Generate(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language);

  // The text of the element at path below node, decoded and HTML-escaped; the grey empty marker
  // when it is missing or empty.
  std::string ElementValue(VZelXmlNode* node, const std::string& path) const;
  // The attribute's value, decoded and HTML-escaped; the grey empty marker when missing, empty, or
  // the name is blank.
  std::string AttributeValue(VZelXmlNode* node, const std::string& name) const;
  static bool IsTrue(const std::string& text);
  // The yes or no text, HTML-escaped.
  std::string YesNoText(bool flag) const;
  std::string YesNoOf(const std::string& text) const { return YesNoText(IsTrue(text)); }
  std::string EmptyMarker() const;

  // Identity ranges the report was made for: low, middle, high type byte; low, high version byte
  // (minimum and maximum each).
  std::array<int, 10> Ranges{};
  std::array<std::string, 3> Texts{"STR_YES", "STR_NO", "STR_EMPTY"};

  // The report's class name, e.g. "TReport_A4D380_02_00".
  virtual std::string ClassName() const = 0;

protected:
  // The language section of the report's texts: the class name with "_" as ".".
  virtual std::string LanguageSection() const;
  virtual void WriteSections(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language) = 0;
  // The page that replaces the report; lines is empty when it runs.
  virtual void WriteFallback(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language) = 0;
};

// Text made safe to stand in HTML: & < > " ' as entities.
std::string HtmlEscape(const std::string& text);
// The report's file contents: every line ended by CR LF.
std::string ReportText(const std::vector<std::string>& lines);
