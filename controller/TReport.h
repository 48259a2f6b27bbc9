#pragma once
#include <array>
#include <string>
#include <vector>

class VZelLanguage;
class VZelXmlNode;

// Base of the HTML settings reports: each device family's report describes a configuration
// document in words.
class TReport {
public:
  TReport();
  virtual ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  virtual bool Accepts(VZelXmlNode& xml) = 0;
  // Appends the report's HTML lines; true when the document was accepted. Runs the report's
  // sections with the language's default section set to the class name ("_" as ".") and 8-bit
  // texts; a document it cannot describe (or any failure) gives the fallback page instead.
  bool Generate(VZelXmlNode& xml, std::vector<std::string>& lines, VZelLanguage& language);

  // The stored text of the element at path below node, escaped as stored; the grey empty marker
  // when it is missing or empty.
  std::string ElementValue(VZelXmlNode* node, const std::string& path) const;
  // The attribute's value, HTML-escaped; the grey empty marker when missing, empty, or name blank.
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

protected:
  // The report's class name, e.g. "TReport_A4D380_02_00".
  virtual std::string ClassName() const = 0;
  virtual void WriteSections(VZelXmlNode& xml, std::vector<std::string>& lines) = 0;
  virtual void WriteFallback(std::vector<std::string>& lines) = 0;
};

// Text made safe to stand in HTML: & < > " ' as entities.
std::string HtmlEscape(const std::string& text);
