#pragma once
// The controller with its fakes on a fake channel and a root distributor, talking to a simulated
// device over a simulated line; the fake clock drives everything (1 ms steps, a timer tick every
// 10 ms followed by the controller's tick, as the main window's poll does).
#include "ControllerFakes.h"

#include "comm/VZelTopDistributor.h"
#include "support/FakeClock.h"
#include "support/RunUntil.h"
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/DeviceSim45.h"
#include "tools/devsim/SimLine.h"

#include <QCoreApplication>

namespace kxtest {

template <class Device>
class ControllerRig : public ControllerFixtureBase, public SteppedRig<ControllerRig<Device>> {
public:
  ControllerRig(typename Device::Config config, std::vector<ModuleClass> classes) : device(config), line(device, 0)
  {
    root.SetComHandler(&channel);
    window.root = &root;
    controller = std::make_unique<TKXADCdect>(&channel, Services(), std::move(classes));
    controller->Start();
  }
  ~ControllerRig()
  {
    controller.reset();
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
  }
  ControllerRig(const ControllerRig&) = delete;
  ControllerRig& operator=(const ControllerRig&) = delete;

  bool HasMessage(const std::string& text) const
  {
    for (const auto& m : messages.messages)
      if (m.text == text) return true;
    return false;
  }
  TestModule& Mod(int i) { return static_cast<TestModule&>(*controller->Module(i)); }
  std::string EngineClass() const
  {
    return controller->GetEngine() ? controller->GetEngine()->metaObject()->className() : "";
  }

  FakeClock clock;
  FakeCommChannel channel;
  VZelTopDistributor root;
  Device device;
  devsim::SimLine line;
  std::unique_ptr<TKXADCdect> controller;
  std::vector<std::string> sent;

private:
  friend class SteppedRig<ControllerRig<Device>>;
  void Forward()
  {
    for (const std::string& block : channel.SentBlocks()) {
      sent.push_back(block);
      line.hostSend(block, platform::TickCount());
    }
    channel.ClearSent();
  }
  void StepOne()
  {
    clock.Advance(1);
    Forward();
    const std::string in = line.advance(platform::TickCount());
    if (!in.empty() && channel.IsOpen()) channel.Receive(in);
    Forward();
    if (++ms_ % 10 == 0) {
      root.TimerTick();
      if (controller) controller->Tick();
      Forward();
      // Questions are asked from the event loop, after the handlers that raised them.
      QCoreApplication::processEvents();
      Forward();
    }
  }
  uint32_t ms_ = 0;
};

using Rig3 = ControllerRig<devsim::DeviceSim>;

// A protocol 3 device.
inline devsim::DeviceConfig Device3(uint32_t type = kA4, uint16_t memory = 600)
{
  devsim::DeviceConfig c;
  c.type = type;
  c.version = 0x0305;
  c.memorySize = memory;
  c.bufferSize = 64;
  return c;
}

// What a device's memory holds where nothing was written.
constexpr uint8_t kUntouched = 0xEE;
// The byte settings of the test module's layout.
inline const std::vector<uint8_t> kBytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};

} // namespace kxtest
