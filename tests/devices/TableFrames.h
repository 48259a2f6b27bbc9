#pragma once
// The program's page frames for a row of the table of device modules: a B5 module asks for its variant
// when it reads a device, and the user picks the row's.
#include "TableRows.h"
#include "controller/ui/AppServices.h"
#include "devices/DeviceModules.h"
#include "devices/a-series/DeviceRig.h"
#include "devices/b5/B5Options.h"
#include "devices/ui/DeviceFrames.h"

namespace kxtest {

inline DeviceFrameFactories RowFrames(const AppServices& services, const DeviceTypeRow& row)
{
  DeviceFrameFactories frames = ProgramDeviceFrames(services);
  const char variant = row.variant.empty() ? 'A' : row.variant[0];
  frames.b5Options = [variant](bool, char, const std::string& expansion, b5::TB5OptsResult& result) {
    result.VariantLetter = variant;
    result.ExpansionText = expansion;
    return b5::kModalOk;
  };
  return frames;
}

// The controller with every module of the table and the row's frames, on services that outlive every
// frame a suite makes.
class RowRig : public DeviceRig {
public:
  explicit RowRig(const DeviceTypeRow& row) : DeviceRig(DeviceModuleClasses(Frames(row))) {}
  // The row's frames on those services.
  static DeviceFrameFactories Frames(const DeviceTypeRow& row) { return RowFrames(FrameServices(), row); }
  // A new configuration of the row, as the New menu makes it.
  int New(const DeviceTypeRow& row)
  {
    return controller->Createeep(row.type, row.options, row.version >> 8, row.version & 0xFF, CreateeepNew, nullptr);
  }
  VPluggedMemoryMap& Current() { return *controller->CurrentModule(); }
  std::string CurrentName() { return DeviceModuleTable()[size_t(controller->GetCurrentIndex())].name; }

private:
  static const AppServices& FrameServices()
  {
    static AppServices services;
    return services;
  }
};

} // namespace kxtest
