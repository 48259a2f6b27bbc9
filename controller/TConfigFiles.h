#pragma once
#include <QString>

#include <memory>
#include <string>

class IControllerWindow;
class IMainWindow;
class IMessageWindow;
class TKXADCdect;
class VZelLanguage;
namespace platform {
enum class SaveFault;
}

// The main window's configuration files and settings reports, without its dialogs: a load through
// the controller with the reason it failed, a save through the one save routine, a report's page.
// Errors go to the window's box (in an unattended run, to the message window's queue). Paths are
// the ones given, in their form (a decomposed letter stays so), up to the system call.
class TConfigFiles {
public:
  TConfigFiles(IControllerWindow& window, IMainWindow& main, IMessageWindow& messages,
               const std::unique_ptr<TKXADCdect>& controller);

  // warnProblems: values the file gets wrong are listed in a box (the command-line write lists them
  // itself and writes nothing).
  bool Load(const QString& fileName, bool report, bool warnProblems = true);
  // While a load runs: the module it builds on the way is no new configuration of the user's.
  bool Loading() const { return Loading_ > 0; }
  // False, after the box, for a name whose suffix is no configuration file's.
  bool KindKnown(const QString& fileName);
  // False when the file was not written; the user has been told why.
  bool Save(const QString& fileName);
  // The current configuration's report written to fileName; false, after the box, when it was not.
  bool SaveReport(const QString& fileName, VZelLanguage& language);
  std::string SaveFaultLine(const QString& fileName, platform::SaveFault fault);
  bool EnsureDirectory(const QString& path);
  // One message listing what the last load could not take as the file said it.
  std::string LoadProblemsText(const QString& fileName);

private:
  void ErrorBox(const std::string& text);
  void TellLeftBehind(const QString& fileName);

  IControllerWindow& Window;
  IMainWindow& Main;
  IMessageWindow& Messages;
  const std::unique_ptr<TKXADCdect>& Controller;
  int Loading_ = 0;
};
