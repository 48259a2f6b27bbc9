#pragma once
// The controller with its fakes and the B5 module alone, with a frame that only records what the
// module asks of it and a blocking option the test sets.
#include "devices/a-series/DeviceRig.h"
#include "devices/a-series/A4Records.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"

namespace kxtest {

class FakeFrameKXA9 : public IFrameKXA9 {
public:
  struct Log {
    int binds = 0;
    int optionsApplied = 0;
    bool block = true;
    std::vector<std::pair<int, int>> reserved;  // inputs, events
  };
  explicit FakeFrameKXA9(std::shared_ptr<Log> log) : log(std::move(log)) {}
  QObject* Object() override { return &object; }
  void Bind(VPluggedMemoryMapB5__12__F0&) override { ++log->binds; }
  void ReservedInputsChanged(int count) override { ReservedInputsApplied(count, count); }
  bool BlockReservedInputs() const override { return log->block; }
  void ReservedInputsApplied(int inputs, int events) override { log->reserved.push_back({inputs, events}); }
  void OptionsApplied() override { ++log->optionsApplied; }
  QObject object;
  std::shared_ptr<Log> log;
};

inline ModuleClass B5ModuleClass(FrameKXA9Factory frames = {}, B5OptionsChooser chooser = {})
{
  return {"B5__12__F0", [frames, chooser](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapB5__12__F0>(owner, enabled, brand, frames, chooser);
          }};
}

inline ModuleClass B5ModuleClassWithFakeFrame(std::shared_ptr<FakeFrameKXA9::Log> log, B5OptionsChooser chooser = {})
{
  return B5ModuleClass([log](VPluggedMemoryMapB5__12__F0&) { return std::make_unique<FakeFrameKXA9>(log); },
                       std::move(chooser));
}

struct B5FrameLogHolder {
  std::shared_ptr<FakeFrameKXA9::Log> frameLog = std::make_shared<FakeFrameKXA9::Log>();
};

class B5Rig : public B5FrameLogHolder, public DeviceRig {
public:
  // `others`: modules beside it, such as those whose files an import converts.
  explicit B5Rig(B5OptionsChooser chooser = {}, std::vector<ModuleClass> others = {})
      : DeviceRig(With(B5ModuleClassWithFakeFrame(frameLog, std::move(chooser)), std::move(others)))
  {
  }
  VPluggedMemoryMapB5__12__F0& Module() { return static_cast<VPluggedMemoryMapB5__12__F0&>(*controller->Module(0)); }
  // A new configuration of B5-12-F0 (or another type) of the version, the options taken from the
  // module's chooser.
  int NewB5(int major, int minor, uint32_t type = VPluggedMemoryMapB5__12__F0::Type)
  {
    return controller->Createeep(type, std::string(), major, minor, CreateeepNew, nullptr);
  }
  int NewB5WithOptions(const std::string& options, int major = 2, int minor = 1)
  {
    return controller->Createeep(VPluggedMemoryMapB5__12__F0::Type, options, major, minor, CreateeepNew, nullptr);
  }
};

} // namespace kxtest
