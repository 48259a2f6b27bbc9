#pragma once
#include "tools/devsim/SimDevice.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace devsim {

// A full-duplex serial line between a host and a simulated device. At a baud rate above 0 every
// character takes ten bit times on its wire (8N1); at 0 bytes pass at once. Time is the host's
// millisecond tick; the line keeps microseconds inside so that fast rates stay exact.
class SimLine {
public:
  SimLine(SimDevice& device, unsigned baud) : device_(device), baud_(baud) {}

  // The host puts bytes on its wire at `now`.
  void hostSend(std::string_view bytes, uint32_t now);
  // Moves the line on to `now`: the device takes what has reached it and answers; gives the bytes
  // that have reached the host by then.
  std::string advance(uint32_t now);

  SimDevice& device() { return device_; }
  unsigned baud() const { return baud_; }

private:
  struct Char {
    uint64_t at; // microseconds since the line's first activity
    char c;
  };
  uint64_t micros(uint32_t now);
  void put(std::deque<Char>& wire, uint64_t& freeAt, uint64_t from, std::string_view bytes);

  SimDevice& device_;
  unsigned baud_;
  bool started_ = false;
  uint32_t origin_ = 0;
  std::deque<Char> toDevice_, toHost_;
  uint64_t toDeviceFree_ = 0, toHostFree_ = 0;
};

} // namespace devsim
