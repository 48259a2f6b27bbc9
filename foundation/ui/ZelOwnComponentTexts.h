#pragma once
#include <optional>
#include <string>

class QObject;

// The translatable texts of the foundation's own components: the drawn check control's caption (read
// without its outer blanks), and the hints of the tray icon and the title-bar button. The getters
// give nullopt and the setters false for any other component.
std::optional<std::string> OwnComponentText(QObject* component);
bool SetOwnComponentText(QObject* component, const std::string& text);
std::optional<std::string> OwnComponentHint(QObject* component);
bool SetOwnComponentHint(QObject* component, const std::string& text);
