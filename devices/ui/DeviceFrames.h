#pragma once
#include "devices/DeviceModules.h"

#include <memory>

class ListDialogs;
class TFormAnaIn7;
class TFormAnaOut7;

// The page frames of the configuration tool's device modules.
DeviceFrameFactories ProgramDeviceFrames();

// The shared dialogs the device pages open: the list windows and choosers, and the analog-input and
// analog-output dialogs. The program makes one at start-up and keeps it for the whole run; while it
// lives the pages' buttons find them.
class DeviceDialogs {
public:
  DeviceDialogs();
  ~DeviceDialogs();
  DeviceDialogs(const DeviceDialogs&) = delete;
  DeviceDialogs& operator=(const DeviceDialogs&) = delete;

  std::unique_ptr<ListDialogs> Lists;
  std::unique_ptr<TFormAnaIn7> AnalogInput;
  std::unique_ptr<TFormAnaOut7> AnalogOutput;
};
