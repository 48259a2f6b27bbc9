#pragma once
#include "controller/ui/AppServices.h"
#include "devices/adc-term/ui/AnalogUnitFrameLink.h"
#include "devices/adc-term/ui/TFrameOstrel.h"

// The 23-D3-82's frame as the module sees it: the analog units' rows on its templates, and the tabs
// of its generation.
class VFrameOstrelLink : public VAnalogUnitFrameLink<TFrameOstrel> {
public:
  using VAnalogUnitFrameLink::VAnalogUnitFrameLink;

  void Bind(VOlderLayoutMap& module) override;
  void HidePages() override;
};

// The factory the program hands the 23-D3-82 module; the services outlive every frame it makes.
OlderFrameFactory MakeFrameOstrelFactory(const AppServices& services);
