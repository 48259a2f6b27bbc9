#pragma once
// The controller with its fakes and the 30-D3-82 module, without a frame unless a test hands a
// factory; the descriptor file is looked for only in `folders`.
#include "devices/a-series/DeviceRig.h"
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"
#include "devices/legacy/OlderRig.h"

#include <string>
#include <vector>

namespace kxtest {

inline ModuleClass KXTermModuleClass(std::vector<std::string> folders, OlderFrameFactory frames = {})
{
  return {"30__D3__82", [folders, frames](VUniModule& owner, int enabled, int brand) {
            auto module = std::make_unique<VPluggedMemoryMap30__D3__82>(owner, enabled, brand, frames);
            module->DescriptorFolders = folders;
            return module;
          }};
}

// Without a frame factory the module gets a fake frame that only records what it is asked.
class Term30Rig : public OlderFrameLogHolder, public DeviceRig {
public:
  // By default a folder that does not exist: the built-in scales.
  explicit Term30Rig(std::vector<std::string> folders = {"/nonexistent/kx-descriptors"}, OlderFrameFactory frames = {})
      : DeviceRig({KXTermModuleClass(std::move(folders), frames ? std::move(frames) : Fake())})
  {
  }
  VPluggedMemoryMap30__D3__82& Term() { return static_cast<VPluggedMemoryMap30__D3__82&>(*controller->Module(0)); }
  int New(int major = 1, int minor = 0) { return DeviceRig::New(VPluggedMemoryMap30__D3__82::Type, major, minor); }
  void Accept() { controller->SettingsRoot()->RequestAccept(); }
};

} // namespace kxtest
