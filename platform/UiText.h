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

// The widget boundary.
QString UiToQString(std::string_view text);
std::string QStringToUi(const QString& text);

} // namespace platform
