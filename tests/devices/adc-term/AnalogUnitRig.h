#pragma once
// The controller with its fakes and the three analog-unit modules (19-D3-82, A2-D3-80, A3-D3-80),
// with a frame that only records
// unless a test hands a factory. Descriptor files are not read: the built-in scales hold.
#include "devices/a-series/DeviceRig.h"
#include "devices/legacy/OlderRig.h"
#include "devices/adc-term/VPluggedMemoryMap19__D3__82.h"

namespace kxtest {

template <class Base> class BuiltInScales : public Base {
public:
  using Base::Base;

protected:
  TAnalogScales ReadScales(TAnalogDescriptorFile file) override { return AnalogScalesFromIni(file, VZelIniFile()); }
};

inline std::vector<ModuleClass> AnalogUnitClasses(OlderFrameFactory frames = {})
{
  return {{"19__D3__82",
           [frames](VUniModule& owner, int enabled, int brand) {
             return std::make_unique<BuiltInScales<VPluggedMemoryMap19__D3__82>>(owner, enabled, brand, frames);
           }},
          {"A2__D3__80_v1",
           [frames](VUniModule& owner, int enabled, int brand) {
             return std::make_unique<BuiltInScales<VPluggedMemoryMapA2__D3__80_v1>>(owner, enabled, brand, frames);
           }},
          {"A3__D3__80_v1", [frames](VUniModule& owner, int enabled, int brand) {
             return std::make_unique<BuiltInScales<VPluggedMemoryMapA3__D3__80_v1>>(owner, enabled, brand, frames);
           }}};
}

class AnalogUnitRig : public OlderFrameLogHolder, public DeviceRig {
public:
  AnalogUnitRig() : DeviceRig(AnalogUnitClasses(Fake())) {}
  explicit AnalogUnitRig(OlderFrameFactory frames) : DeviceRig(AnalogUnitClasses(std::move(frames))) {}
  VPluggedMemoryMap19__D3__82& Unit19() { return static_cast<VPluggedMemoryMap19__D3__82&>(*controller->Module(0)); }
  VPluggedMemoryMapA2__D3__80_v1& A2() { return static_cast<VPluggedMemoryMapA2__D3__80_v1&>(*controller->Module(1)); }
  VPluggedMemoryMapA3__D3__80_v1& A3() { return static_cast<VPluggedMemoryMapA3__D3__80_v1&>(*controller->Module(2)); }
  // The module that built the configuration held.
  VAnalogUnitMap& Built(uint32_t type)
  {
    if (type == VPluggedMemoryMapA2__D3__80_v1::Type) return A2();
    if (type == VPluggedMemoryMapA3__D3__80_v1::Type) return A3();
    return Unit19();
  }
  void Accept() { controller->SettingsRoot()->RequestAccept(); }
};

} // namespace kxtest
