#pragma once
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/a-series/ui/NewLayoutFrameLink.h"
#include "devices/a-series/ui/TFrameKXA7.h"

#include <vector>

// The A4 frame as the module sees it: the shared pages with the analog inputs and outputs and the
// expansion board's serial port.
class VFrameKXA7Link : public VNewLayoutFrameLink, public IFrameKXA7 {
public:
  // The services outlive the link; the pages take their windows when the link is made.
  VFrameKXA7Link(VPluggedMemoryMapA4__D3__80& module, const AppServices& services);
  // With a frame of its own (the A8's); the link frees it.
  VFrameKXA7Link(VPluggedMemoryMapA4__D3__80& module, const AppServices& services, TFrameKXA7* frame);

  QObject* Object() override;
  void Bind(VPluggedMemoryMapA4__D3__80& module) override;
  void ReservedInputsChanged(int count) override { ApplyReservedCount(count); }

protected:
  void BindOwn() override;
  void MakeOwnItemBindings() override;
  void ConfigureOwnLists() override;
  bool HasAnalogOutputs() const override { return Module.AnalogOutputCount() > 0; }

private:
  VPluggedMemoryMapA4__D3__80& Module;
  // The analog items carry their own bindings.
  std::vector<VOneAnaInput7*> Ains;
  std::vector<VOneAnaOutput7*> Aouts;
};

// The factory the program hands the A4 module; each frame takes the services as they are by then.
FrameKXA7Factory MakeFrameKXA7Factory(const AppServices& services);
