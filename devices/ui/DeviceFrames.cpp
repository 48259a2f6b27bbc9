#include "devices/ui/DeviceFrames.h"

#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "devices/a-series/ui/FrameKX6v2Link.h"
#include "devices/adc-term/ui/FrameKXTERMLink.h"
#include "devices/adc-term/ui/FrameKXADC3Link.h"
#include "devices/adc-term/ui/FrameOstrelLink.h"
#include "devices/a-series/ui/FrameKXA7Link.h"
#include "devices/a-series/ui/TFrameKXA8.h"
#include "devices/adc-term/ui/KxtermFrameLink.h"
#include "devices/b5/ui/FrameKXA9Link.h"
#include "devices/b5/ui/FrameKXA9v3Link.h"
#include "devices/b5/ui/TFormB5__12__F0opts.h"
#include "devices/legacy/ui/FrameKX4XLink.h"
#include "devices/legacy/ui/OlderFrameLink.h"
#include "lists/ui/ListDialogs.h"

DeviceFrameFactories ProgramDeviceFrames(const AppServices& services)
{
  return {MakeFrameKXA7Factory(services), MakeFrameKXA8Factory(services), MakeFrameKX6v2Factory(services),
          MakeFrameKXA9Factory(services), MakeB5OptionsChooser(),
          MakeFrameKX2Factory(services), MakeFrameKX4Factory(services), MakeFrameKXA9v3Factory(services),
          MakeFrameKX6Factory(services),
          MakeFrameKXTERMFactory(services),
          MakeFrameKXADC3Factory(services),
          MakeFrameKXTERMsFactory(services),
          MakeFrameKX4XFactory(services),
          MakeFrameOstrelFactory(services)};
}

DeviceDialogs::DeviceDialogs(AppServices& services)
    : Lists(std::make_unique<ListDialogs>()), AnalogInput(std::make_unique<TFormAnaIn7>(services.analogHost)),
      AnalogOutput(std::make_unique<TFormAnaOut7>(services.analogHost))
{
  Lists->Lend(services.actions);
  Lists->Lend(services.lists);
  services.analogInput = AnalogInput.get();
  services.analogOutput = AnalogOutput.get();
}

// The analog dialogs go first: the input dialog's boundary buttons belong to the action-list window's
// controllers.
DeviceDialogs::~DeviceDialogs()
{
  AnalogOutput.reset();
  AnalogInput.reset();
  Lists.reset();
}
