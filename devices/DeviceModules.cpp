#include "devices/DeviceModules.h"

std::vector<ModuleClass> DeviceModuleClasses(const DeviceFrameFactories& frames)
{
  std::vector<ModuleClass> classes;
  classes.push_back({"A4__D3__80", [kxa7 = frames.kxa7](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brandVariant, kxa7);
                     }});
  classes.push_back({"A8__D3__81", [kxa8 = frames.kxa8](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapA8__D3__81>(owner, enabled, brandVariant, kxa8);
                     }});
  return classes;
}
