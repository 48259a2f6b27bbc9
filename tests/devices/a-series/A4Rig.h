#pragma once
// The controller with its fakes and the A4 module alone, without a frame; the fake clock fixes the
// device clock the image carries.
#include "DeviceRig.h"
#include "devices/a-series/A4Records.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"

namespace kxtest {

// A frame that only records what the module asks of it.
class FakeFrame : public IFrameKXA7 {
public:
  struct Log {
    int binds = 0;
    std::vector<int> reserved;
  };
  explicit FakeFrame(std::shared_ptr<Log> log) : log(std::move(log)) {}
  QObject* Object() override { return &object; }
  void Bind(VPluggedMemoryMapA4__D3__80&) override { ++log->binds; }
  void ReservedInputsChanged(int count) override { log->reserved.push_back(count); }
  QObject object;
  std::shared_ptr<Log> log;
};

inline ModuleClass A4ModuleClass(FrameKXA7Factory frames = {})
{
  return {"A4__D3__80", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand, frames);
          }};
}

// The A4 module class with a fake frame that logs into log.
inline ModuleClass A4ModuleClassWithFakeFrame(std::shared_ptr<FakeFrame::Log> log)
{
  return A4ModuleClass([log](VPluggedMemoryMapA4__D3__80&) { return std::make_unique<FakeFrame>(log); });
}

inline ModuleClass A8ModuleClass(FrameKXA7Factory frames = {})
{
  return {"A8__D3__81", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA8__D3__81>(owner, enabled, brand, frames);
          }};
}

inline ModuleClass A8ModuleClassWithFakeFrame(std::shared_ptr<FakeFrame::Log> log)
{
  return A8ModuleClass([log](VPluggedMemoryMapA4__D3__80&) { return std::make_unique<FakeFrame>(log); });
}

// Made before the controller, whose module's frames log into it.
struct FrameLogHolder {
  std::shared_ptr<FakeFrame::Log> frameLog = std::make_shared<FakeFrame::Log>();
};

class A4Rig : public FrameLogHolder, public DeviceRig {
public:
  A4Rig() : A4Rig(false) {}
  // a8: the A8 module instead of the A4's.
  explicit A4Rig(bool a8)
      : DeviceRig({a8 ? A8ModuleClassWithFakeFrame(frameLog) : A4ModuleClassWithFakeFrame(frameLog)})
  {
  }

  VPluggedMemoryMapA4__D3__80& Module() { return static_cast<VPluggedMemoryMapA4__D3__80&>(*controller->Module(0)); }
  VPluggedMemoryMapA8__D3__81& A8() { return static_cast<VPluggedMemoryMapA8__D3__81&>(*controller->Module(0)); }
};

} // namespace kxtest
