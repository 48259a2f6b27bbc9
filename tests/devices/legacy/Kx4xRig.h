#pragma once
// The controller with its fakes and the 07/08-D3-02 module, without a frame unless a test hands a
// factory; the machine's time zone is fixed to central Europe's rule.
#include "OlderRig.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "model/TimeZoneRule.h"

namespace kxtest {

inline ModuleClass KX4XModuleClass(OlderFrameFactory frames = {})
{
  return {"08__D3__02", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap08__D3__02>(owner, enabled, brand, frames);
          }};
}

// The rule of "CET-1CEST,M3.5.0,M10.5.0/3" as the machine gives it for the test's life.
class FixedTimeZone {
public:
  FixedTimeZone()
  {
    TimeZoneInformation zone;
    ParsePosixTimeZone("CET-1CEST,M3.5.0,M10.5.0/3", zone);
    previous = SetTimeZoneSource([zone] { return zone; });
  }
  ~FixedTimeZone() { SetTimeZoneSource(previous); }
  FixedTimeZone(const FixedTimeZone&) = delete;
  FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
  TimeZoneSource previous;
};

class Kx4xRig : public FixedTimeZone, public OlderFrameLogHolder, public DeviceRig {
public:
  Kx4xRig() : DeviceRig({KX4XModuleClass(Fake())}) {}
  explicit Kx4xRig(OlderFrameFactory frames) : DeviceRig({KX4XModuleClass(std::move(frames))}) {}
  VPluggedMemoryMap08__D3__02& KX4X()
  {
    return static_cast<VPluggedMemoryMap08__D3__02&>(*controller->Module(0));
  }
  TKx4xSettings& S() { return KX4X().Kx4x; }
  void Accept() { controller->SettingsRoot()->RequestAccept(); }
};

} // namespace kxtest
