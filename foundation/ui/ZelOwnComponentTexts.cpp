/*
 * Gives uniform access to the texts of three component classes by testing the object's class at
 * run time. The getters return an engaged value even for an empty text, so nullopt means only that
 * the class does not match; a null object takes that path too.
 */
#include "foundation/ui/ZelOwnComponentTexts.h"

#include "foundation/ui/TIACheckControl.h"
#include "foundation/ui/VZelTitleButton.h"
#include "foundation/ui/VZelTrayIcon.h"

std::optional<std::string> OwnComponentText(QObject* c)
{
  auto* check = qobject_cast<TIACheckControl*>(c);
  if (!check) return std::nullopt;
  const std::string& t = check->Text();
  const size_t b = t.find_first_not_of(' ');
  // Only spaces are trimmed, not tabs. For " Ano  " b is 1 and the last non-blank is 3, so three
  // characters are taken.
  return b == std::string::npos ? std::string() : t.substr(b, t.find_last_not_of(' ') - b + 1);
}

bool SetOwnComponentText(QObject* c, const std::string& text)
{
  auto* check = qobject_cast<TIACheckControl*>(c);
  if (!check) return false;
  check->SetText(text);
  return true;
}

std::optional<std::string> OwnComponentHint(QObject* c)
{
  if (auto* tray = qobject_cast<VZelTrayIcon*>(c)) return tray->Hint();
  if (auto* button = qobject_cast<VZelTitleButton*>(c)) return button->Hint;
  return std::nullopt;
}

bool SetOwnComponentHint(QObject* c, const std::string& text)
{
  if (auto* tray = qobject_cast<VZelTrayIcon*>(c)) {
    tray->SetHint(text);
    return true;
  }
  if (auto* button = qobject_cast<VZelTitleButton*>(c)) {
    button->Hint = text;
    return true;
  }
  return false;
}
