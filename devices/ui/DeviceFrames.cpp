/*
 * Collects the page-frame factories of the device modules in one structure, and builds, links and
 * takes down the dialogs their pages share. The DeviceDialogs object owns the dialogs; the
 * services receive plain pointers to the two analog ones, through which these can be reached while
 * that object lives.
 */
#include "devices/ui/DeviceFrames.h"

#include "analog/ui/TFormAnaIn.h"
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "devices/a-series/ui/FrameKX6v2Link.h"
#include "devices/adc-term/ui/Term30FrameLink.h"
#include "devices/adc-term/ui/FrameKXADC3Link.h"
#include "devices/adc-term/ui/FrameOstrelLink.h"
#include "devices/a-series/ui/FrameKXA7Link.h"
#include "devices/a-series/ui/TFrameKXA8.h"
#include "devices/adc-term/ui/Term31FrameLink.h"
#include "devices/b5/ui/FrameKXA9Link.h"
#include "devices/b5/ui/FrameKXA9v3Link.h"
#include "devices/b5/ui/TFormB5__12__F0opts.h"
#include "devices/legacy/ui/FrameKX4XLink.h"
#include "devices/legacy/ui/OlderFrameLink.h"
#include "lists/ui/ListDialogs.h"

DeviceFrameFactories ProgramDeviceFrames(const AppServices& services)
{
  // Designated initialisers must follow the order in which DeviceFrameFactories declares its
  // members, so a new factory goes in at the matching place.
  return {.kxa7 = MakeFrameKXA7Factory(services),
          .kxa8 = MakeFrameKXA8Factory(services),
          .kx6v2 = MakeFrameKX6v2Factory(services),
          .kxa9 = MakeFrameKXA9Factory(services),
          .b5Options = MakeB5OptionsChooser(),
          .kx2 = MakeFrameKX2Factory(services),
          .kx4 = MakeFrameKX4Factory(services),
          .kxa9v3 = MakeFrameKXA9v3Factory(services),
          .kx6 = MakeFrameKX6Factory(services),
          .kxterm = MakeFrameKXTERMFactory(services),
          .kxadc3 = MakeFrameKXADC3Factory(services),
          .kxterms = MakeFrameKXTERMsFactory(services),
          .kx4x = MakeFrameKX4XFactory(services),
          .ostrel = MakeFrameOstrelFactory(services)};
}

DeviceDialogs::DeviceDialogs(AppServices& services)
    : Lists(std::make_unique<ListDialogs>()), AnalogInput(std::make_unique<TFormAnaIn7>(services.analogHost)),
      AnalogOutput(std::make_unique<TFormAnaOut7>(services.analogHost)), ThreeStateInput(std::make_unique<TFormAnaIn>())
{
  // The details buttons of the three-state inputs open it; its user-list buttons the shared list windows.
  ThreeStateInput->Windows = &services.lists;
  Lists->Lend(services.actions);
  Lists->Lend(services.lists);
  // get() leaves ownership here, so the pointers stored in the services hold good only until the
  // destructor runs.
  services.analogInput = AnalogInput.get();
  services.analogOutput = AnalogOutput.get();
}

// The analog dialogs go first: the input dialog's boundary buttons belong to the action-list window's
// controllers.
DeviceDialogs::~DeviceDialogs()
{
  // Resetting by hand keeps this order even if the members are rearranged in the class. The
  // destructor is defined here because unique_ptr needs the complete dialog types, which the class
  // header only declares.
  ThreeStateInput.reset();
  AnalogOutput.reset();
  AnalogInput.reset();
  Lists.reset();
}
