/*
 * Builds a controller whose one device module gets its frame from an injected factory, so a test
 * can drive the module and then read what it asked of the frame. The frames write into a log the
 * rig holds too, so the records stay readable whatever becomes of a frame.
 */
#pragma once
// The controller with its fakes and the KX6 module of versions 2 and 3 alone, with a frame that only
// records what the module asks of it.
#include "DeviceRig.h"
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"

namespace kxtest {

class FakeFrameKX6 : public IFrameKX6v2 {
public:
  struct Log {
    int binds = 0;
    std::vector<int> reserved;
  };
  explicit FakeFrameKX6(std::shared_ptr<Log> log) : log(std::move(log)) {}
  QObject* Object() override { return &object; }
  void Bind(VPluggedMemoryMapA0__D3__02_v2&) override { ++log->binds; }
  void ReservedInputsChanged(int count) override { log->reserved.push_back(count); }
  QObject object;
  std::shared_ptr<Log> log;
};

inline ModuleClass KX6ModuleClass(FrameKX6v2Factory frames = {})
{
  return {"A0__D3__02_v2", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA0__D3__02_v2>(owner, enabled, brand, frames);
          }};
}

inline ModuleClass KX6ModuleClassWithFakeFrame(std::shared_ptr<FakeFrameKX6::Log> log)
{
  return KX6ModuleClass([log](VPluggedMemoryMapA0__D3__02_v2&) { return std::make_unique<FakeFrameKX6>(log); });
}

// Must stay a base listed before DeviceRig: bases are built in that order, and as a member of
// KX6Rig the log would not exist yet when DeviceRig's argument copies the pointer.
struct KX6FrameLogHolder {
  std::shared_ptr<FakeFrameKX6::Log> frameLog = std::make_shared<FakeFrameKX6::Log>();
};

class KX6Rig : public KX6FrameLogHolder, public DeviceRig {
public:
  KX6Rig() : DeviceRig({KX6ModuleClassWithFakeFrame(frameLog)}) {}
  // The unchecked cast relies on the rig registering this module class alone.
  VPluggedMemoryMapA0__D3__02_v2& Module()
  {
    return static_cast<VPluggedMemoryMapA0__D3__02_v2&>(*controller->Module(0));
  }
};

} // namespace kxtest
