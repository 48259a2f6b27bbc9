#pragma once
// The controller with its fakes and the B5 module of version 3 alone, with a frame that only counts
// what the module asks of it.
#include "devices/a-series/DeviceRig.h"
#include "devices/a-series/A4Records.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0_v3.h"

namespace kxtest {

class FakeFrameKXA9v3 : public IFrameKXA9_v3 {
public:
  struct Log {
    int binds = 0;
    int optionsApplied = 0;
  };
  explicit FakeFrameKXA9v3(std::shared_ptr<Log> log) : log(std::move(log)) {}
  QObject* Object() override { return &object; }
  void Bind(VPluggedMemoryMapB5__12__F0_v3&) override { ++log->binds; }
  void ReservedInputsChanged(int) override {}
  void OptionsApplied() override { ++log->optionsApplied; }
  QObject object;
  std::shared_ptr<Log> log;
};

inline ModuleClass B5v3ModuleClass(std::shared_ptr<FakeFrameKXA9v3::Log> log, B5OptionsChooser chooser = {})
{
  return {"B5__12__F0_v3", [log, chooser](VUniModule& owner, int enabled, int brand) {
            FrameKXA9v3Factory frames;
            if (log)
              frames = [log](VPluggedMemoryMapB5__12__F0_v3&) { return std::make_unique<FakeFrameKXA9v3>(log); };
            return std::make_unique<VPluggedMemoryMapB5__12__F0_v3>(owner, enabled, brand, frames, chooser);
          }};
}

// kx-devsim's B5 3.00 holds the battery input's texts in Czech; a controller whose language answers
// with its keys puts those in on a read and tells it before the read's result.
inline const std::string kB5v3BatteryTold = "LoadChanges\nB5__12__F0_overrideTold";

struct B5v3FrameLogHolder {
  std::shared_ptr<FakeFrameKXA9v3::Log> frameLog = std::make_shared<FakeFrameKXA9v3::Log>();
};

class B5v3Rig : public B5v3FrameLogHolder, public DeviceRig {
public:
  // `others`: modules beside it, such as those whose files an import converts.
  explicit B5v3Rig(B5OptionsChooser chooser = {}, std::vector<ModuleClass> others = {})
      : DeviceRig(With(B5v3ModuleClass(frameLog, std::move(chooser)), std::move(others)))
  {
  }
  VPluggedMemoryMapB5__12__F0_v3& Module()
  {
    return static_cast<VPluggedMemoryMapB5__12__F0_v3&>(*controller->Module(0));
  }
  int NewV3(const std::string& options = std::string(), int minor = 0)
  {
    return controller->Createeep(VPluggedMemoryMapB5__12__F0_v3::Type, options, 3, uint8_t(minor), CreateeepNew,
                                 nullptr);
  }
};

} // namespace kxtest
