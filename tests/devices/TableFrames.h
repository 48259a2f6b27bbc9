#pragma once
// The program's page frames for a row of the table of device modules: a B5 module asks for its variant
// when it reads a device, and the user picks the row's.
#include "TableRows.h"
#include "controller/ui/AppServices.h"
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

} // namespace kxtest
