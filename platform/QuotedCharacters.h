#pragma once
#include <string>
#include <string_view>

class QString;

namespace platform {

// A control character is shown by its code ("\x00", "\x1b"), so a line shows it whole and a terminal
// takes nothing of it for a command. Empty for any other character.
QString ControlCharacterCode(char32_t character);
// An interface text with each control character as its code; a line feed stays where lineFeeds is
// true (a line of several lines), else it is shown as a code too (a value quoted on one line).
QString ControlsAsCodes(const QString& text, bool lineFeeds);
std::string ControlsAsCodes(std::string_view uiText);
// A character that shows nothing where it stands (a zero-width space, a no-break or another wide
// blank, a direction mark) by its code point ("U+200B"), so a message names what cannot be seen.
// Empty for any other character, the plain blank too.
QString InvisibleCharacterCode(char32_t character);
// A text quoted on one line for a message in the interface's text ("12a4;"), a control character by
// its code as above and one of no width by its code point in angle brackets ("777<U+200B>123"), so
// where the text ends, and what it holds, is seen.
std::string QuotedText(const QString& text);
// The characters a field or a dial refused, for a message in the interface's text: each quoted
// ("a", "č", "💧"), a control character by its code as above, an invisible one by its code point,
// separated by commas.
std::string QuotedCharacters(std::u16string_view characters);

} // namespace platform
