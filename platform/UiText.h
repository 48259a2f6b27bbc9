#pragma once
#include <string>
#include <string_view>

class QString;

namespace platform {

// The code page of the active user-interface language (1250 for Czech, 1252 for English and
// Swedish); the language component sets it. 8-bit user-interface texts are in this code page.
int UiCodePage();
// An unavailable code page is a programming fault (std::invalid_argument).
void SetUiCodePage(int codePage);

// The widget boundary. QStringToUi, WideToUi and Utf8ToUi carry a character the interface's code
// page lacks (a file's "Åsa" under Czech, a "ř" under English) in an escape of its own that
// UiToQString turns back into it, so a message quotes a text as it was given and a cell editor gives
// back what was typed. QStringToUiLossy puts "?" for such a character: only for a text that must be
// plain code-page bytes and may lose.
QString UiToQString(std::string_view text);
std::string QStringToUi(const QString& text);
std::string QStringToUiLossy(const QString& text);
// Every character outside ASCII in its escape: the text means the same under whichever code page
// the interface takes later (the program's arguments, read before the language is chosen).
std::string QStringToUiAnyPage(const QString& text);
std::string WideToUi(std::u16string_view text);
std::u16string UiToWide(std::string_view text);
std::string Utf8ToUi(std::string_view utf8);
// An interface text as a line of the console (standard output or error), in the locale's encoding: a
// control character other than the line feed (a file's NUL) is shown as its code ("\x00"), so the
// line is printed whole and the terminal takes nothing of it for a command.
std::string UiToConsole(std::string_view text);
// A device text (kDeviceCodePage) for the interface, every character kept.
std::string DeviceToUi(std::string_view bytes);
// An interface text for the device: a letter the device's code page lacks becomes its plain letter
// (and is added to folded); only what has none there becomes "?" and sets lost.
std::string UiToDevice(std::string_view text, std::u16string& folded, bool& lost);

} // namespace platform
