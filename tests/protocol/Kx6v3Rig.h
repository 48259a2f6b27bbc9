/*
 * Adds transfer starters to the shared engine rig, with an image as large as the device's
 * configured memory; both set the length before they connect and make the request.
 */
#pragma once
// A protocol 3 engine wired to a simulated protocol 3 device.
#include "protocol/EngineRig.h"
#include "protocol/Kx6v3.h"
#include "tools/devsim/DeviceSim.h"

namespace kxtest {

class Kx6v3Rig : public EngineRig<devsim::DeviceSim, TKX6v3> {
public:
  explicit Kx6v3Rig(devsim::DeviceConfig config = {}, unsigned baud = 0)
      : EngineRig(config, config.memorySize, [](VZelCommunicationComponent* c) { return new TKX6v3(nullptr, c); },
                  baud)
  {
  }
  void StartRead()
  {
    engine->SetTransferLength(int(image.mirror.size()));
    engine->Connect();
    engine->Read();
  }
  // Takes a length from the caller, whereas StartRead covers the whole image.
  void StartWrite(int length)
  {
    engine->lengthWriting = length;
    engine->Connect();
    engine->Write();
  }
};

} // namespace kxtest
