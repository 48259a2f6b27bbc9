#pragma once
#include "analog/ui/AnalogUi.h"
#include "controller/ControllerServices.h"
#include "lists/ui/ActionHost.h"
#include "model/ModelServices.h"
#include "protocol/ui/TFormMonitoring.h"

#include <memory>
#include <string>

class QWidget;
class TFormOptions;
class TKXADCdect;
class VZelLanguage;
class VZelTerminal;
class VZelTopDistributor;

// Small objects through which the main window's components serve the rest of the program, each
// knowing only the pieces it needs. The main window owns them and lends them to the services object.

// The language component as the memory model looks texts up.
class MainTextLookup : public ITextLookup {
public:
  explicit MainTextLookup(VZelLanguage& language) : Language(language) {}
  std::string GetText(const std::string& section, const std::string& key, const std::string& def) override;
  std::string GetSuffixedText(const std::string& section, const std::string& key, const std::string& def) override;

private:
  VZelLanguage& Language;
};

// The options dialog's focused station: its number and password, and the two edits the controller
// asks for. Passwords are kept for this run only, never stored.
class MainConnectionOptions : public IConnectionOptions {
public:
  MainConnectionOptions(TFormOptions& options, QWidget& parent, std::string caption)
      : Options(options), Parent(parent), Caption(std::move(caption))
  {
  }
  std::string PhoneNumber() override;
  std::string Password() override;
  bool PasswordIsDefault() override;
  bool EditPhoneNumber(std::string& number) override;
  bool EditPassword(std::string& password, const std::string& reason) override;

private:
  TFormOptions& Options;
  QWidget& Parent;
  std::string Caption;
};

// The options dialog's expertise and the traffic terminal, as the live-values window uses them.
class MainMonitoringServices : public KxMonitoringServices {
public:
  MainMonitoringServices(TFormOptions& options, VZelTerminal& terminal) : Options(options), Terminal(terminal) {}
  bool ExpertiseAdvanced() const override;
  void TerminalWarning(const std::string& text) override;

private:
  TFormOptions& Options;
  VZelTerminal& Terminal;
};

// The controller's build state and the distributor's tick, as the analog dialogs use them.
class MainAnalogHost : public IAnalogDialogHost {
public:
  MainAnalogHost(const std::unique_ptr<TKXADCdect>& controller, VZelTopDistributor& distributor)
      : Controller(controller), Distributor(distributor)
  {
  }
  bool Building() override;
  // The engines wait too: a read finishing under the question could free what it asks about.
  void HoldTick(bool hold) override;
  bool Held() const { return Held_; }

private:
  const std::unique_ptr<TKXADCdect>& Controller;
  VZelTopDistributor& Distributor;
  bool Held_ = false;
};

// The device module in use, as the action windows ask it.
class MainActionModule : public IActionModule {
public:
  explicit MainActionModule(const std::unique_ptr<TKXADCdect>& controller) : Controller(controller) {}
  int ActionKindCount() override;
  ISmsMacroSource* MacroSource() override;

private:
  const std::unique_ptr<TKXADCdect>& Controller;
};
