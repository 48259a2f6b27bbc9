#pragma once
#include <string>
#include <string_view>

// The text helpers of the XML node: names, path steps and attribute items, compared the way element
// names are (ASCII letters without case), plus the code-page and escape conversions it uses.
namespace xmltext {

// The first word of s: up to a blank, comma or tab.
std::string_view FirstWord(std::string_view s);
// Cuts the first word and its separator off s.
std::string CutFirstWord(std::string& s);
// Cuts the part before the first c off s; s keeps c and what follows (empty when there is no c).
std::string CutBefore(std::string& s, char c);
// Cuts one path step, ended by "/" or "\", off path (the separator is dropped).
std::string CutPathStep(std::string& path);
// Cuts the next "name=value" or bare-name item (blank or comma separated) off s; value is as written,
// quotes included. False when nothing more can be cut.
bool CutNameValueItem(std::string& s, std::string& name, std::string& value);

bool SameTextAscii(std::string_view a, std::string_view b);
std::string UpperAscii(std::string s);
std::string LowerAscii(std::string s);

// The machine's ANSI code page: file names, the registry and attribute values the program sets.
std::u16string SystemToWide(std::string_view s);
std::string WideToSystem(std::u16string_view w);
std::string SystemToUtf8(std::string_view s);

std::string XmlEscape(std::string_view s);
std::string XmlUnescape(std::string_view s);
std::string XmlUnescapeAsGiven(std::string_view s);
std::size_t FindUndecodableReference(std::string_view s);
std::string WideToXmlText(std::u16string_view w);
std::u16string XmlTextToWide(std::string_view s);

} // namespace xmltext
