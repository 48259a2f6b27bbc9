#pragma once
#include "devices/DeviceModules.h"

#include <memory>

class ListDialogs;
struct AppServices;
class TFormAnaIn;
class TFormAnaIn7;
class TFormAnaOut7;

// The page frames of the configuration tool's device modules; they take what they need of the
// services (which outlive them) when a module builds.
DeviceFrameFactories ProgramDeviceFrames(const AppServices& services);

// The shared dialogs the device pages open: the list windows and choosers, the analog-input and
// analog-output dialogs, and the details window of the three-state analog inputs. The program makes one at start-up, after the main window, and keeps it for
// the whole run; it lends the action-list window and chooser to the services and asks the analog
// host the services hold.
class DeviceDialogs {
public:
  explicit DeviceDialogs(AppServices& services);
  ~DeviceDialogs();
  DeviceDialogs(const DeviceDialogs&) = delete;
  DeviceDialogs& operator=(const DeviceDialogs&) = delete;

  std::unique_ptr<ListDialogs> Lists;
  std::unique_ptr<TFormAnaIn7> AnalogInput;
  std::unique_ptr<TFormAnaOut7> AnalogOutput;
  std::unique_ptr<TFormAnaIn> ThreeStateInput;
};
