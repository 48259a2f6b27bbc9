#include "devices/ui/DeviceFrames.h"

#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "devices/a-series/ui/FrameKX6v2Link.h"
#include "devices/a-series/ui/FrameKXA7Link.h"
#include "lists/ui/ListDialogs.h"

DeviceFrameFactories ProgramDeviceFrames() { return {MakeFrameKXA7Factory(), MakeFrameKX6v2Factory()}; }

DeviceDialogs::DeviceDialogs()
    : Lists(std::make_unique<ListDialogs>()), AnalogInput(std::make_unique<TFormAnaIn7>()),
      AnalogOutput(std::make_unique<TFormAnaOut7>())
{
}

// The analog dialogs go first: the input dialog's boundary buttons belong to the action-list window's
// controllers.
DeviceDialogs::~DeviceDialogs()
{
  AnalogOutput.reset();
  AnalogInput.reset();
  Lists.reset();
}
