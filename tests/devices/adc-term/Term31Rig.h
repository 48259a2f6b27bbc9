#pragma once
// The controller with its fakes and the terminal module, without a frame unless a test hands a
// factory.
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/legacy/OlderRig.h"

namespace kxtest {

inline ModuleClass KxtermModuleClass(OlderFrameFactory frames = {})
{
  return {"31__D3__82", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap31__D3__82>(owner, enabled, brand, frames);
          }};
}

// The frame is the older-layout kit's recording fake.
class Term31Rig : public OlderFrameLogHolder, public DeviceRig {
public:
  Term31Rig() : DeviceRig({KxtermModuleClass(Fake())}) {}
  VPluggedMemoryMap31__D3__82& Module() { return static_cast<VPluggedMemoryMap31__D3__82&>(*controller->Module(0)); }
  void Accept() { controller->SettingsRoot()->RequestAccept(); }
};

} // namespace kxtest
