/*
 * Carries calls made through the program's service interfaces to the options dialog, the terminal,
 * the language component, the distributor and the controller. The objects hold references and look
 * the current station, controller or module up at each call, so a change there shows at the next
 * question. The controller is reached through a reference to its owning pointer, because the
 * adapters are made before the controller exists; until then the answers are plain defaults.
 */
#include "controller/ui/MainWindowAdapters.h"

#include "comm/VZelTopDistributor.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "foundation/ZelLanguage.h"
#include "platform/UiText.h"
#include "widgets/ZelTerminalLines.h"
#include "widgets/ui/VZelTerminal.h"

#include <QInputDialog>
#include <QLineEdit>

std::string MainTextLookup::GetText(const std::string& section, const std::string& key, const std::string& def)
{
  return Language.GetText(section, key, def);
}

std::string MainTextLookup::GetSuffixedText(const std::string& section, const std::string& key, const std::string& def)
{
  return Language.GetSuffixedText(section, key, def);
}

std::string MainConnectionOptions::PhoneNumber()
{
  const TStation* station = Options.FocusedStation();
  return station ? station->Phone : std::string();
}

std::string MainConnectionOptions::Password()
{
  const TStation* station = Options.FocusedStation();
  return station ? station->Password : std::string();
}

// Without a focused station this is false, so a missing station is not taken for one with the
// default password.
bool MainConnectionOptions::PasswordIsDefault()
{
  const TStation* station = Options.FocusedStation();
  return station && station->Password == Options.DefaultPassword;
}

// The box opens with the station's present number. On OK both `number` and the station take the
// new text; on Cancel neither changes and the result is false.
bool MainConnectionOptions::EditPhoneNumber(std::string& number)
{
  bool ok = false;
  const QString text = QInputDialog::getText(&Parent, platform::UiToQString(Caption),
                                             platform::UiToQString(VUniModule::Text("EditPhoneNumber", "Telefonní číslo:")),
                                             QLineEdit::Normal, QString::fromStdString(PhoneNumber()), &ok);
  if (!ok) return false;
  // As the station keeps it, every character: the dial names one it cannot dial.
  number = text.toStdString();
  Options.SetFocusedPhone(number);
  return true;
}

// Unlike the number, the present password is not offered: the box opens empty and masks what is
// typed. A `reason`, when given, stands on a line of its own above the label.
bool MainConnectionOptions::EditPassword(std::string& password, const std::string& reason)
{
  bool ok = false;
  const std::string label = VUniModule::Text("EditPassword", "Heslo:");
  const QString text = QInputDialog::getText(&Parent, platform::UiToQString(Caption),
                                             platform::UiToQString(reason.empty() ? label : reason + "\n" + label),
                                             QLineEdit::Password, QString(), &ok);
  if (!ok) return false;
  // As the station keeps it, every character: the login tells one it cannot send.
  password = text.toStdString();
  Options.SetFocusedPassword(password);
  return true;
}

// A level choice that is not visible counts as not advanced, whatever index it still holds.
bool MainMonitoringServices::ExpertiseAdvanced() const
{
  return Options.UserLevelVisible() && Options.UserLevelIndex() > 0;
}

void MainMonitoringServices::TerminalWarning(const std::string& text) { Terminal.AddLine(text, VZelTerminal_ltExtraR); }

bool MainAnalogHost::Building() { return Controller && Controller->GetBuildCounter() > 0; }

void MainAnalogHost::HoldTick(bool hold)
{
  // Holds are not counted: the distributor hears of changes alone. The calls true, true, false
  // reach it as one hold and one release, so a single false ends the hold.
  if (hold == Held_) return;
  Held_ = hold;
  Distributor.Hold(hold);
}

int MainActionModule::ActionKindCount()
{
  // With no controller or no module in use the count falls back to 2.
  VPluggedMemoryMap* module = Controller ? Controller->CurrentModule() : nullptr;
  return module ? module->ActionKindCount() : 2;
}

ISmsMacroSource* MainActionModule::MacroSource()
{
  // A cast of null gives null, so no controller, no module and a module that is no macro source
  // all look the same to the caller.
  return dynamic_cast<ISmsMacroSource*>(Controller ? Controller->CurrentModule() : nullptr);
}
