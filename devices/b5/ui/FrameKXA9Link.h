#pragma once
#include "devices/a-series/ui/NewLayoutFrameLink.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "devices/b5/ui/TFrameKXA9.h"

#include <vector>

class VOneAnaInput7;

// The B5 frame as the module sees it: the shared pages with twelve digital inputs, the analog
// inputs the options install, the alive groups and the blocking option.
class VFrameKXA9Link : public VNewLayoutFrameLink, public IFrameKXA9 {
public:
  // The services outlive the link; the pages take their windows when the link is made.
  VFrameKXA9Link(VPluggedMemoryMapB5__12__F0& module, const AppServices& services);

  QObject* Object() override;
  void Bind(VPluggedMemoryMapB5__12__F0& module) override;
  void ReservedInputsChanged(int count) override { ApplyReservedCount(count); }
  bool BlockReservedInputs() const override;
  void ReservedInputsApplied(int inputs, int events) override { ApplyReservedCount(inputs, events); }
  void OptionsApplied() override;
  TFrameKXA9* FrameKXA9() const;
  // The analog inputs listed on the page, in row order.
  const std::vector<VOneAnaInput7*>& InstalledAnalogInputs() const { return Installed; }

protected:
  void BindOwn() override;
  void MakeOwnItemBindings() override;
  void ConfigureOwnLists() override;
  std::vector<std::pair<uint16_t, QToolButton*>> FixedActionButtons() const override;
  bool InputAvailable(int index) const override { return Module.DigitalInputAvailable(index); }

private:
  VPluggedMemoryMapB5__12__F0& Module;
  std::vector<VOneAnaInput7*> Installed;
};

// The factory the program hands the B5 module; the services outlive every frame it makes.
FrameKXA9Factory MakeFrameKXA9Factory(const AppServices& services);
