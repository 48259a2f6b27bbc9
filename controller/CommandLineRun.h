#pragma once
#include "controller/CommandLine.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IControllerWindow;
class IMainWindow;
class TConfigFileOwner;
class TConfigFiles;
class TKXADCdect;

// The steps of the run the command line orders at start-up, apart from the window's own: the
// password given, the files loaded, what ends the run before it connects, the read or write ordered.
class TCommandLineRun {
public:
  TCommandLineRun(const TCommandLine& line, IControllerWindow& window, IMainWindow& main, TConfigFiles& files,
                  TConfigFileOwner& owner, const std::unique_ptr<TKXADCdect>& controller);

  // The password given; the environment's is wiped once read.
  TGivenPassword TakePassword();
  // The settings' bounds in seconds, 0 for the built-in ones. The run's bound covers its start too:
  // the load of the file it writes.
  void SetBounds(int runSeconds, int modemReadySeconds, int modemHangUpSeconds = 0);

  struct StartFiles {
    bool writeFileFailed = false;
    // A write whose file did not load as it stands does not start.
    bool writeHeld = false;
    // An unattended run ends before it connects; its exit code is set.
    bool endRun = false;
  };
  // The file named for a write, else the files named, else defaultFile (a new configuration when it
  // does not load and one module is there). Each file loaded is told to the owner.
  StartFiles LoadFiles(const QString& defaultFile);
  // True when the run ends here, its exit code set: a password file it cannot read, a write file
  // that did not load or a "/PHONE=" number the modem cannot dial.
  bool EndsBeforeConnect(const TGivenPassword& password, const StartFiles& files);
  // The reads and writes ordered; press(true) reads, press(false) writes.
  void StartOrders(int& exitCode, const StartFiles& files, const std::function<void(bool read)>& press);

private:
  void ErrorBox(const std::string& text);
  // Why the number of "/PHONE=" cannot be dialled (empty, characters a dial does not take); empty
  // when it can or none is given.
  std::string PhoneProblem() const;

  const TCommandLine& Line;
  IControllerWindow& Window;
  IMainWindow& Main;
  TConfigFiles& Files;
  TConfigFileOwner& Owner;
  const std::unique_ptr<TKXADCdect>& Controller;
  uint32_t RunBound = 0;
  // The window's "/PHONE=" was refused: its orders do not connect.
  bool PhoneRefused = false;
};
