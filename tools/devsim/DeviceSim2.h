#pragma once
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/SimDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devsim {

struct Device2Config {
  uint32_t type = 0x0180A2;
  uint16_t version = 0x0201;
  uint16_t memorySize = 1024;
  std::vector<uint8_t> parameters = {0x04, 0x02}; // the data of the parameters reply
  bool onlyFirstRequest = false;                  // answers the first connection request and nothing else
  bool ignoreWrites = false;                      // acknowledges writes but keeps its memory as it was
};

// A protocol 2 device: one answer per request, reads of 8 bytes, writes of whole blocks, a reset
// guarded by two raw bytes. Frames end at the first carriage return from position 2 on.
class DeviceSim2 : public SimDevice {
public:
  using Config = Device2Config;
  explicit DeviceSim2(Device2Config config = {});

  std::string feed(std::string_view bytes, uint32_t now) override;
  // Says nothing on its own.
  std::string tick(uint32_t now) override;

  std::vector<uint8_t> memory;
  Device2Config config;
  Faults faults;

  int framesReceived(uint8_t cmd) const;
  int badFramesReceived() const { return badFrames_; }
  // Addresses of the write requests, in order.
  const std::vector<unsigned>& writes() const { return writes_; }

private:
  std::string handleFrame(const std::string& frame);
  std::string reply(uint8_t cmd, const std::vector<uint8_t>& data);

  InputBuffer input_;
  std::map<uint8_t, int> received_;
  std::vector<unsigned> writes_;
  int replies_ = 0;
  int requests_ = 0;
  int badFrames_ = 0;
  // A reply a fault sends once more, waiting for the next frame.
  std::string repeat_;
};

} // namespace devsim
