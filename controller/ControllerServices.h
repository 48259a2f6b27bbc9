#pragma once
#include <cstdint>
#include <string>
#include <vector>

class KxMonitoringIo;
class QObject;
class TKXUniversal;
class TKxUniversal_Monitoring;
class VZelGeneralDistributor;
class VZelLanguage;

// What the main controller needs of the windows and components around it. The main window, the
// message window, the progress window, the options dialog and the modem component implement
// these; tests use fakes. Texts are 8-bit in the user-interface code page.

// Line kinds of the traffic terminal that the controller writes.
enum class TerminalLineKind { ExtraG, Extra, OutText };

// One item of the New-configuration menu: a device type with its versions as sub-items.
struct NewConfigurationItem {
  std::string caption;
  uint32_t tag = 0;  // the type code
  struct Version {
    std::string caption;  // "V%d.%d"
    uint32_t tag = 0;     // the version word, major in the high byte
  };
  std::vector<Version> versions;
};

class IControllerWindow {
public:
  virtual ~IControllerWindow() = default;

  // Components of the main window the controller hands to its engines.
  virtual VZelGeneralDistributor* RootDistributor() = 0;
  virtual VZelLanguage* EngineLanguage() = 0;
  virtual std::string ApplicationName() = 0;

  // Connection display: the connect button, the connection label, the cancel button, the Read and
  // Write buttons, the status image and the channel-state display.
  virtual void SetConnectButton(const std::string& caption) = 0;
  virtual void SetConnectionLabel(const std::string& text) = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  virtual void EnableReadWrite() = 0;
  virtual void SetStatusImage(int index) = 0;
  virtual void ShowChannelState() = 0;
  // Sets the serial control lines before a connection.
  virtual void SetSerialSignals() = 0;
  // A modem that will not hang up: DTR off, which a modem takes as the end of its call, and the
  // port closed.
  virtual void DropModemLine() {}

  virtual void TerminalLine(TerminalLineKind kind, const std::string& text) = 0;

  // The built module's brand variant and type ("%06X"), handed on when a module builds.
  virtual void SetBrandVariant(int variant, const std::string& typeHex, bool remember) = 0;
  // Whether the configuration held may be discarded (asks the user when it is unsaved).
  virtual bool ConfirmDiscard() = 0;
  // The pages hold the device's configuration as read: no file's.
  virtual void ConfigurationRead() {}
  // Places a module's page frame where the hint label stands.
  virtual void AttachFrame(QObject* frame) = 0;
  virtual void FillNewConfigurationMenu(const std::vector<NewConfigurationItem>& items) = 0;

  // The live-values window.
  virtual void MonitoringEngine(TKXUniversal* engine) = 0;
  virtual void ChangeMonitoring(TKXUniversal* engine, bool structure, TKxUniversal_Monitoring* group) = 0;
  virtual void FloatMonitoring() = 0;
  virtual void HideMonitoring() = 0;
  // A build shows the window; it docks into the device page once an engine is there.
  virtual void ShowMonitoring() = 0;
  // The built module's input and output objects the window names its rows by; none after a teardown.
  virtual void MonitoringIo(const KxMonitoringIo* io) = 0;

  // The command line: the remainder of the first parameter starting with `prefixUpper` (compared
  // without case), false when there is none; in UTF-8, as the settings hold a station's phone and
  // password ("/PASSWORD=" also from its file or the environment; the login puts it in the code page
  // of its moment).
  virtual bool CommandLineValue(const std::string& prefixUpper, std::string& value) = 0;
  // Unattended runs ("/WRITE=", "/READ="): the exit code and the close of the main window.
  virtual bool Unattended() = 0;
  virtual void SetExitCode(int code) = 0;
  virtual void CloseMainWindow() = 0;

  // Application settings (the registry under the application's key).
  virtual int ReadMachineOrUserInteger(const std::string& section, const std::string& name, int def) = 0;
  virtual std::string ReadString(const std::string& section, const std::string& name, const std::string& def) = 0;
  virtual void WriteString(const std::string& section, const std::string& name, const std::string& value) = 0;
  // The country calling code of the user's locale; empty when the locale gives none.
  virtual std::string LocaleCountryCode() = 0;
};

// Queued notices and questions of the message window.
class IMessageWindow {
public:
  virtual ~IMessageWindow() = default;
  // icon: 16 error, 32 question, 48 warning, 64 information.
  virtual void AddMessage(const std::string& text, const std::string& caption, int icon) = 0;
  // Up to three buttons (an empty caption hides one), `bold` the highlighted one. The index of the
  // button pressed, -1 when the window was closed without one.
  virtual int Ask(const std::string& text, const std::string& caption, int icon,
                  const std::vector<std::string>& buttons, int bold) = 0;
};

class IProgressWindow {
public:
  virtual ~IProgressWindow() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // The gauge shows position against maximum on a scale of 100; maximum is at least 1.
  virtual void SetGauge(int position, int maximum) = 0;
  virtual void ShowProgress() = 0;
  virtual void HideProgress() = 0;
};

// The options dialog's connection fields.
class IConnectionOptions {
public:
  virtual ~IConnectionOptions() = default;
  virtual std::string PhoneNumber() = 0;  // UTF-8, as EditPhoneNumber's
  virtual std::string Password() = 0;  // UTF-8, as EditPassword's
  // Whether that password is the program's built-in one, which a station gets until the user sets one.
  virtual bool PasswordIsDefault() = 0;
  // Shows the dialog modally with the focus on the phone number or the password; true on OK, with
  // the field's text. `reason` (may be empty) says why the password is asked.
  virtual bool EditPhoneNumber(std::string& number) = 0;
  virtual bool EditPassword(std::string& password, const std::string& reason) = 0;
};

// The GSM modem component, as far as the controller drives it.
class IModemLink {
public:
  enum class Activity { Off, Passive, Active };
  virtual ~IModemLink() = default;
  // Bypass on: bytes go to the protocol engine directly (the direct line).
  virtual bool Bypass() = 0;
  virtual void SetBypass(bool on) = 0;
  virtual Activity GetActivity() = 0;
  virtual void SetActivity(Activity activity) = 0;
  virtual void Restart() = 0;
  virtual bool IsReadyToGo() = 0;
  virtual void SetPreCallTimeout(int ms) = 0;
  virtual int CallCount() = 0;
  virtual bool CallActive(int index) = 0;
  // A call that rang in from elsewhere, not one the program dials.
  virtual bool CallIncoming(int) { return false; }
  // The program's call is still waiting to be dialled (nothing has gone out for it).
  virtual bool CallWaitsToDial(int) { return false; }
  virtual void RequestCallHangup(int index) = 0;
  // Adds a data call to that number and requests it active.
  virtual void DialData(const std::string& number) = 0;
  // Why the modem is not ready to dial: the key of a text of section "Texts".
  virtual std::string NotReadyReason() { return "ModemNotReady"; }
  // The command a reason names ("AT+CPIN?"): the one the call needs, else the last one the modem
  // never answered; empty when none.
  virtual std::string UnansweredCommand() { return {}; }
  // No call can go out and waiting will not change it: a PIN asked that nobody gives, or a command
  // the call needs that the modem left unanswered ("+CPIN?").
  virtual bool SimStopsCalls() { return false; }
  // How long an escape from the call's data mode and the hang-up take at the modem's set waits (ms).
  virtual uint32_t HangUpTime() { return 0; }
};

struct ControllerServices {
  IControllerWindow* window = nullptr;
  IMessageWindow* messages = nullptr;
  IProgressWindow* progress = nullptr;
  IConnectionOptions* options = nullptr;
  IModemLink* modem = nullptr;
};
