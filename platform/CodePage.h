#pragma once
#include <string>
#include <string_view>

class QString;

namespace platform {

// Conversions between 8-bit text in a Windows code page (1250, 1252, ...; 65001 is UTF-8, 0 the
// machine's code page) and UTF-16. Bytes a code page leaves undefined decode to the same code
// point, as Windows does; characters a code page cannot hold encode as "?" and clear `lossless`.
std::u16string AnsiToWide(std::string_view text, int codePage);
std::string WideToAnsi(std::u16string_view text, int codePage, bool* lossless = nullptr);

std::string Utf8ToAnsi(std::string_view textUtf8, int codePage, bool* lossless = nullptr);
std::string AnsiToUtf8(std::string_view text, int codePage);

// The code page file names and the settings store use. Chosen from the user's locale at start-up
// (1250 for Central European languages, else 1252); tests may set it.
int MachineCodePage();
void SetMachineCodePage(int codePage);

// The code page of the active user-interface language; the language component sets it.
int UiCodePage();
void SetUiCodePage(int codePage);

// The widget boundary: 8-bit user-interface text in the active language's code page.
QString UiToQString(std::string_view text);
std::string QStringToUi(const QString& text);

} // namespace platform
