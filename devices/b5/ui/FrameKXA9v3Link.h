#pragma once
#include "devices/b5/VPluggedMemoryMapB5__12__F0_v3.h"
#include "devices/b5/ui/FrameKXA9Link.h"
#include "devices/b5/ui/TFrameKXA9_v3.h"

// The B5 frame of version 3 as its module sees it: PWW and COMM STATE on fixed controls, rows for
// the ordinary inputs the options list, numbered events from 1 on the columns.
class VFrameKXA9v3Link : public VB5FrameLink, public IFrameKXA9_v3 {
public:
  // The services outlive the link; the pages take their windows when the link is made.
  VFrameKXA9v3Link(VPluggedMemoryMapB5__12__F0_v3& module, const AppServices& services);

  QObject* Object() override;
  void Bind(VPluggedMemoryMapB5__12__F0_v3& module) override;
  void OptionsApplied() override;
  // No reserved inputs in this version.
  void ReservedInputsChanged(int) override {}
  TFrameKXA9_v3* FrameKXA9v3() const;

protected:
  void BindOwn() override;
  void ConfigureOwnLists() override;
  std::vector<std::pair<uint16_t, QToolButton*>> FixedActionButtons() const override;
  bool InputAvailable(int index) const override { return Module.DigitalInputAvailable(index); }
  int PowerWatchIndex() const override { return VPluggedMemoryMapB5__12__F0_v3::kPww; }
  int CommStateIndex() const override { return VPluggedMemoryMapB5__12__F0_v3::kCommState; }
  int InputCode(int index) const override { return VPluggedMemoryMapB5__12__F0_v3::DigitalInputCode(index); }
  std::string InputHintNumber(int index) const override { return VPluggedMemoryMapB5__12__F0_v3::DigitalCaption(index); }
  int FirstListedEvent() const override { return 1; }
  VOneAnaInput7* AnalogAt(int k) const override { return Module.AnalogInput(k); }
  int AnalogCount() const override { return Module.AnalogInputCount(); }
  bool AnalogListed(int code) const override { return Module.AnalogInputListed(code); }

private:
  VPluggedMemoryMapB5__12__F0_v3& Module;
  std::vector<int> ListedInputs;
  bool Bound = false;
};

// The factory the program hands the B5 module of version 3; the services outlive every frame it makes.
FrameKXA9v3Factory MakeFrameKXA9v3Factory(const AppServices& services);
