#pragma once
#include <string>
#include <string_view>

// Character escapes of XML texts. The texts are 8-bit and hold UTF-8 inside the XML files.

// Bytes below 32 become "&#NNN;" (three digits), & < > and the double quote their named entities.
std::string XmlEscape(std::string_view s);
// The next decoded byte of s, or the zero byte at its end. pos (bytes consumed) and state (UTF-8 bytes still
// due from a numeric reference) are the caller's, both 0 at the start. XML's five named entities (any case)
// and numeric references decode; a reference that cannot be decoded (an unknown name, a missing ";", a
// reference to no character) gives U+FFFD; an "&" that starts no reference stands for itself.
char XmlUnescapeNext(std::string_view s, int& pos, int& state);
// Decoded bytes up to the end of s.
std::string XmlUnescape(std::string_view s);
// The same, but each reference that cannot be decoded stays as written: a text quoted as its file gives it.
std::string XmlUnescapeAsGiven(std::string_view s);
// The offset of the first reference that cannot be decoded; npos when every one decodes.
std::size_t FindUndecodableReference(std::string_view s);

std::string WideToXmlText(std::u16string_view w);

// The offset of the first character XML 1.0 forbids in UTF-8 bytes (a control character other than
// tab, line feed and carriage return, a surrogate half, U+FFFE or U+FFFF); npos when there is none.
std::size_t FindXmlForbidden(std::string_view s, std::size_t from = 0);
// s with every such character written as a character reference, which a reader decodes instead of
// stopping at it.
std::string XmlForbiddenEscaped(std::string_view s);
std::u16string XmlTextToWide(std::string_view s);
