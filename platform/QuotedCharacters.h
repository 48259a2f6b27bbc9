#pragma once
#include <string>
#include <string_view>

class QString;

namespace platform {

// A control character is shown by its code ("\x00", "\x1b"), so a line shows it whole and a terminal
// takes nothing of it for a command. Empty for any other character.
QString ControlCharacterCode(char32_t character);
// The characters a field or a dial refused, for a message in the interface's text: each quoted
// ("a", "č", "💧"), a control character by its code as above, separated by commas.
std::string QuotedCharacters(std::u16string_view characters);

} // namespace platform
