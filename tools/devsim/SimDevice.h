#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace devsim {

// Anything on the far end of a simulated line: feed() takes what the host sent and gives the
// answer, tick() gives what the device sends on its own.
class SimDevice {
public:
  virtual ~SimDevice() = default;
  virtual std::string feed(std::string_view bytes, uint32_t now) = 0;
  virtual std::string tick(uint32_t now) = 0;
};

} // namespace devsim
