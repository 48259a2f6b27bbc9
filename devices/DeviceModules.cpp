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
  classes.push_back({"A0__D3__02_v2", [kx6v2 = frames.kx6v2](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapA0__D3__02_v2>(owner, enabled, brandVariant, kx6v2);
                     }});
  classes.push_back({"B5__12__F0", [kxa9 = frames.kxa9, chooser = frames.b5Options](VUniModule& owner, int enabled,
                                                                                   int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapB5__12__F0>(owner, enabled, brandVariant, kxa9, chooser);
                     }});
  classes.push_back({"01DA0_123_01", [kx2 = frames.kx2](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMap01DA0_123_01>(owner, enabled, brandVariant, kx2);
                     }});
  classes.push_back({"03__D3__02", [kx4 = frames.kx4](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMap03__D3__02>(owner, enabled, brandVariant, kx4);
                     }});
  classes.push_back({"B5__12__F0_v3", [kxa9v3 = frames.kxa9v3, chooser = frames.b5Options](VUniModule& owner, int enabled,
                                                                                         int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapB5__12__F0_v3>(owner, enabled, brandVariant, kxa9v3,
                                                                               chooser);
                     }});
  classes.push_back({"A0__D3__02", [kx6 = frames.kx6](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapA0__D3__02>(owner, enabled, brandVariant, kx6);
                     }});
  classes.push_back({"30__D3__82", [kxterm = frames.kxterm](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMap30__D3__82>(owner, enabled, brandVariant, kxterm);
                     }});
  classes.push_back({"19__D3__82", [kxadc3 = frames.kxadc3](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMap19__D3__82>(owner, enabled, brandVariant, kxadc3);
                     }});
  classes.push_back({"A2__D3__80_v1", [kxadc3 = frames.kxadc3](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapA2__D3__80_v1>(owner, enabled, brandVariant, kxadc3);
                     }});
  classes.push_back({"A3__D3__80_v1", [kxadc3 = frames.kxadc3](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMapA3__D3__80_v1>(owner, enabled, brandVariant, kxadc3);
                     }});
  classes.push_back({"31__D3__82", [kxterms = frames.kxterms](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMap31__D3__82>(owner, enabled, brandVariant, kxterms);
                     }});
  classes.push_back({"08__D3__02", [kx4x = frames.kx4x](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMap08__D3__02>(owner, enabled, brandVariant, kx4x);
                     }});
  classes.push_back({"23__D3__82", [ostrel = frames.ostrel](VUniModule& owner, int enabled, int brandVariant) {
                       return std::make_unique<VPluggedMemoryMap23__D3__82>(owner, enabled, brandVariant, ostrel);
                     }});
  return classes;
}
