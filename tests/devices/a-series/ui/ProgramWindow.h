#pragma once
#include "controller/ui/AppServices.h"
#include "controller/ui/TFormMain.h"
#include "devices/DeviceModules.h"
#include "devices/ui/DeviceFrames.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace kxtest {

// The program's main window with every device module, their frames and the shared dialogs, made and
// shown as main makes them, its settings in a folder of its own.
// A test that answers a dialog unshown (the B5 options) or takes one table row gives its own frames.
struct ProgramWindow {
  using MakeFrames = std::function<DeviceFrameFactories(const AppServices&)>;
  explicit ProgramWindow(std::vector<std::string> params = {})
      : ProgramWindow([](const AppServices& s) { return ProgramDeviceFrames(s); }, std::move(params))
  {
  }
  explicit ProgramWindow(const MakeFrames& frames, std::vector<std::string> params = {})
      : form(std::move(params), DeviceModuleClasses(frames(services)), &services), dialogs(services)
  {
    form.show();
  }

  TempSettings settings;
  // The main window's language sets the process's code page and formats.
  LanguageState state;
  MessageBoxResponder boxes;
  AppServices services;
  TFormMain form;
  DeviceDialogs dialogs;
};

} // namespace kxtest
