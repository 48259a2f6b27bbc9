#include "controller/CommandLineRun.h"

#include "controller/ConfigFileOwner.h"
#include "controller/DialRefusal.h"
#include "controller/TConfigFiles.h"
#include "controller/VUniModule.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TCommandLineRun::TCommandLineRun(const TCommandLine& line, IControllerWindow& window, IMainWindow& main,
                                 TConfigFiles& files, TConfigFileOwner& owner,
                                 const std::unique_ptr<TKXADCdect>& controller)
    : Line(line), Window(window), Main(main), Files(files), Owner(owner), Controller(controller)
{
}

// The window's error box; an unattended run queues it for the error output instead.
void TCommandLineRun::ErrorBox(const std::string& text) { Main.AppMessageBox(text, platform::MB_ICONERROR); }

TGivenPassword TCommandLineRun::TakePassword()
{
  char* fromEnvironment = std::getenv(kPasswordVariable);
  TGivenPassword given = GivenPassword(Line, fromEnvironment);
  // Read once; the programs started from here (the browser showing a report) do not inherit it. The
  // process's start-up block stays readable (/proc/<pid>/environ) after unsetenv, so its bytes go first.
  if (fromEnvironment) ::explicit_bzero(fromEnvironment, std::strlen(fromEnvironment));
  ::unsetenv(kPasswordVariable);
  return given;
}

void TCommandLineRun::SetBounds(int runSeconds, int modemReadySeconds, int modemHangUpSeconds)
{
  // A settings value may set it (seconds), for a line known to be slower or faster than the usual.
  RunBound = runSeconds > 0 ? uint32_t(std::min(runSeconds, 86400)) * 1000 : VUniModule::kRunBoundMs;
  if (Window.Unattended() && Controller) Controller->WatchRun(RunBound);
  if (modemReadySeconds > 0 && Controller)
    Controller->SetModemReadyBound(uint32_t(std::min(modemReadySeconds, 86400)) * 1000);
  if (modemHangUpSeconds > 0 && Controller)
    Controller->SetModemHangUpBound(uint32_t(std::min(modemHangUpSeconds, 86400)) * 1000);
}

TCommandLineRun::StartFiles TCommandLineRun::LoadFiles(const QString& defaultFile)
{
  StartFiles result;
  const bool unattended = Window.Unattended();
  // The command line's paths hold every character as given (platform::QStringToUiAnyPage).
  const QString writeFile = platform::UiToQString(Line.WriteFile());
  // The file named for a write is the only configuration that may go into the device: when it
  // does not load, the run ends without trying any other.
  const bool writeNamed = Line.Has("/WRITE=") || Line.Has("/WRITE2=");
  const bool writeFileFailed = writeNamed && !Files.Load(writeFile, true, false);
  result.writeFileFailed = writeFileFailed;
  // /WRITE2= too: its write would start without a question, so the device would get the defaults.
  result.writeHeld = writeFileFailed;
  if (writeNamed && !writeFileFailed && Controller && !Controller->LoadProblems().empty()) {
    // A device must not get what the file does not say: nothing is written. An unattended run ends
    // before it connects; the wizard's hand-over stays open with the file loaded, to be mended.
    const std::string text =
        Files.LoadProblemsText(writeFile) + "\n" + VUniModule::Text("LoadProblemsNotWritten", "Do zařízení nebylo nic zapsáno.");
    ErrorBox(text);
    result.writeHeld = true;
    if (unattended) {
      Window.SetExitCode(ExitFailure);
      result.endRun = true;
    }
  } else if (writeNamed && !writeFileFailed && Controller && Controller->LoadChecksumMismatch()) {
    // A .eep changed or damaged since it was saved: the window tells it at the load and leaves the
    // write to the user; no run writes it unchecked.
    ErrorBox(FormatArgs(VUniModule::Text("EepChecksumNotWritten",
                                         "Nastavení v souboru %1 nesouhlasí s jeho kontrolním součtem (soubor byl změněn "
                                         "nebo poškozen): bez kontroly v okně programu se do zařízení nezapisují."),
                        {platform::QStringToUi(writeFile)}) +
             " " + VUniModule::Text("WriteNothing", "Do zařízení nebylo nic zapsáno."));
    result.writeHeld = true;
    if (unattended) {
      Window.SetExitCode(ExitFailure);
      result.endRun = true;
    }
  }
  // Whose file it is the owner decides: one imported into the one before is another device's.
  const auto loaded = [this](const QString& file) {
    const bool imported = Controller && Controller->LoadImported();
    Owner.Loaded(file, imported ? TConfigFileOwner::LoadKind::Imported : TConfigFileOwner::LoadKind::OwnFile);
  };
  if (writeNamed && !writeFileFailed) loaded(writeFile);
  if (!writeNamed) {
    bool any = false;
    for (const std::string& given : Line.Files()) {
      const QString f = platform::UiToQString(given);
      if (!Files.Load(f, true)) continue;
      any = true;
      loaded(f);
    }
    if (!any) {
      if (Files.Load(defaultFile, false)) loaded(defaultFile);
      else if (Controller) Controller->NewIfSingleModule();
    }
  }
  return result;
}

std::string TCommandLineRun::PhoneProblem() const
{
  std::string number, dial;
  if (!Window.CommandLineValue("/PHONE=", number)) return {};
  return DialRefusal(platform::Utf8ToUi(number), true, dial);
}

bool TCommandLineRun::EndsBeforeConnect(const TGivenPassword& password, const StartFiles& files)
{
  const bool unattended = Window.Unattended();
  if (!password.FileError.empty()) {
    std::string text = VUniModule::Text("PasswordFileUnreadable", "Soubor s heslem nelze přečíst:") + " " + password.FileName +
                       " (" + password.FileError + ").";
    if (unattended && Line.Has("/WRITE=")) text.append(1, ' ').append(VUniModule::Text("WriteNothing", "Do zařízení nebylo nic zapsáno."));
    ErrorBox(text);
    if (unattended) {
      // No transfer without the password the run was given.
      Window.SetExitCode(ExitFailure);
      return true;
    }
  }
  if (files.writeFileFailed && unattended) {
    Window.SetExitCode(ExitFailure);
    return true;
  }
  if (const std::string phone = PhoneProblem(); !phone.empty()) {
    std::string text = phone;
    if (unattended && Line.Has("/WRITE=")) text.append(1, ' ').append(VUniModule::Text("WriteNothing", "Do zařízení nebylo nic zapsáno."));
    ErrorBox(text);
    if (unattended) {
      Window.SetExitCode(ExitFailure);
      return true;
    }
    // The window keeps the run's files, but connects for none of its orders: a connection would
    // end at the dial anyway.
    PhoneRefused = true;
  }
  return false;
}

void TCommandLineRun::StartOrders(int& exitCode, const StartFiles& files, const std::function<void(bool read)>& press)
{
  for (const std::string& p : Line.All()) {
    const std::string s = TCommandLine::SwitchOf(p);
    if (s != "/WRITE=" && s != "/READ=" && s != "/WRITE2=") continue;
    const bool connecting = Controller && Controller->GetMetaState() == StateConnecting_;
    // Preset before the order, so that an order that ends the run at once (a port that cannot be
    // opened) keeps the code it gave.
    if (exitCode == 0) exitCode = ExitInterrupted;
    // A write whose file did not load as it stands does not start.
    if (files.writeHeld && s != "/READ=") continue;
    if (PhoneRefused) continue;
    // "/READ=": the read itself, not only a connection: its result ends the run.
    if (!connecting) press(s == "/READ=");
    // A run ordered here ends within a bound, whatever holds its transfer.
    if (Controller) Controller->WatchRun(RunBound);
  }
}
