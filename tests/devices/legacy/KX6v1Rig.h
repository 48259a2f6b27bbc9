#pragma once
// The controller with its fakes and the first KX6 module (A0-D3-02 version 1), with the frame that
// only records what the module asks of it; optionally the later KX6 module beside it.
#include "OlderRig.h"
#include "devices/a-series/KX6Rig.h"
#include "devices/legacy/VPluggedMemoryMapA0__D3__02.h"

namespace kxtest {

inline ModuleClass KX6v1ModuleClass(OlderFrameFactory frames = {})
{
  return {"A0__D3__02", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA0__D3__02>(owner, enabled, brand, frames);
          }};
}

class KX6v1Rig : public OlderFrameLogHolder, public KX6FrameLogHolder, public DeviceRig {
public:
  explicit KX6v1Rig(bool withLaterModule = false)
      : DeviceRig(withLaterModule
                      ? std::vector<ModuleClass>{KX6v1ModuleClass(Fake()),
                                                 KX6ModuleClassWithFakeFrame(KX6FrameLogHolder::frameLog)}
                      : std::vector<ModuleClass>{KX6v1ModuleClass(Fake())})
  {
  }
  using OlderFrameLogHolder::frameLog;
  VPluggedMemoryMapA0__D3__02& KX6() { return static_cast<VPluggedMemoryMapA0__D3__02&>(*controller->Module(0)); }
  TOlderSettings& S() { return KX6().Settings; }
  void Accept() { controller->SettingsRoot()->RequestAccept(); }
};

} // namespace kxtest
