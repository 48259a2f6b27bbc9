#pragma once
// The program's modules with their page frames, as the program loads files into them; a new B5 takes
// its prepared variant without the modal question.
#include "controller/ui/AppServices.h"
#include "devices/DeviceModules.h"
#include "devices/ui/DeviceFrames.h"

#include <vector>

namespace kxtest {

inline std::vector<ModuleClass> ProgramModules()
{
  static AppServices services;
  DeviceFrameFactories frames = ProgramDeviceFrames(services);
  frames.b5Options = {};
  return DeviceModuleClasses(frames);
}

} // namespace kxtest
