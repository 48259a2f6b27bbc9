#pragma once
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"
#include "devices/a-series/ui/NewLayoutFrameLink.h"
#include "devices/a-series/ui/TFrameKX6_v2.h"

// The KX6 frame as the module sees it: the shared pages with the version-3 credit watching,
// readiness output and daily limit.
class VFrameKX6v2Link : public VNewLayoutFrameLink, public IFrameKX6v2 {
public:
  // The services outlive the link; the pages take their windows when the link is made.
  VFrameKX6v2Link(VPluggedMemoryMapA0__D3__02_v2& module, const AppServices& services);

  QObject* Object() override;
  void Bind(VPluggedMemoryMapA0__D3__02_v2& module) override;
  void ReservedInputsChanged(int count) override { ApplyReservedCount(count); }
  TFrameKX6_v2* FrameKX6() const;

protected:
  void BindOwn() override;

private:
  VPluggedMemoryMapA0__D3__02_v2& Module;
};

// The factory the program hands the KX6 module; the services outlive every frame it makes.
FrameKX6v2Factory MakeFrameKX6v2Factory(const AppServices& services);
