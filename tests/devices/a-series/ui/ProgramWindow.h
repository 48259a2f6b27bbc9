#pragma once
#include "controller/ui/AppServices.h"
#include "controller/ui/TFormMain.h"
#include "devices/DeviceModules.h"
#include "devices/ui/DeviceFrames.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"

#include <string>
#include <vector>

namespace kxtest {

// The program's main window with every device module, their frames and the shared dialogs, made and
// shown as main makes them, its settings in a folder of its own.
struct ProgramWindow {
  explicit ProgramWindow(std::vector<std::string> params = {})
      : form(std::move(params), DeviceModuleClasses(ProgramDeviceFrames(services)), &services), dialogs(services)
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
