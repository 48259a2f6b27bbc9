#pragma once
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/SimDevice.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace devsim {

// What a simulated device of protocol 4 or 5 is.
struct Device45Config {
  uint32_t type = 0xA4D380;   // 24-bit type code A4-D3-80, sent low byte first
  uint16_t version = 0x0501;
  uint8_t protocol = 5;       // 4: additive check bytes, 5: CRC-8
  uint32_t memorySize = 8192; // area 1
  uint32_t bufferSize = 256;  // area 0
  std::string password = "1234";
  std::string text = "KX SIM";   // identity text of the version reply
  std::string options = "OPT";   // option text; empty: the reply carries none
  int busyLogins = 0;            // this many logins are answered "busy" first
};

// A protocol 4 or 5 device: answers at any time (no tokens), wants a login by challenge and
// response before anything but its protocol, identity and the end of turn, and pushes values.
class DeviceSim45 : public SimDevice {
public:
  using Config = Device45Config;
  explicit DeviceSim45(Device45Config config = {});

  std::string feed(std::string_view bytes, uint32_t now) override;
  std::string tick(uint32_t now) override;

  std::vector<uint8_t> memory;
  std::vector<uint8_t> buffer;
  void setDescription(const std::vector<uint8_t>& description) { description_ = description; }
  void setValue(uint8_t kind, uint8_t index, std::vector<uint8_t> encoded) { values_[{kind, index}] = std::move(encoded); }
  const std::vector<uint8_t>* value(uint8_t kind, uint8_t index) const;
  // Sends a pushed-values frame (marker 0xF0) at the next tick.
  void push(uint8_t kind, uint8_t firstIndex, const std::vector<uint8_t>& encodedValues);

  // The check byte of a frame body under this device's protocol.
  uint8_t check(std::string_view body) const;
  // A whole frame as the device would send it.
  std::string frame(uint8_t cmd, const std::vector<uint8_t>& data) const;

  Device45Config config;
  Faults faults;

  bool loggedIn() const { return loggedIn_; }
  int logins() const { return logins_; }
  int refusedLogins() const { return refused_; }
  int framesReceived(uint8_t cmd) const;
  int badFramesReceived() const { return badFrames_; }
  int commits() const { return commits_; }
  // The login bytes last received (tag and response), for tests of resends.
  const std::vector<uint8_t>& lastLogin() const { return lastLogin_; }

private:
  std::string handleFrame(std::string_view frame);
  void restart(std::string_view frame);
  std::string reply(uint8_t cmd, const std::vector<uint8_t>& data);
  std::string error(uint8_t failed, std::vector<uint8_t> rest) { rest.insert(rest.begin(), failed); return reply(0x90, rest); }
  std::vector<uint8_t>* area(uint8_t a);
  bool responseMatches(const std::vector<uint8_t>& response) const;

  InputBuffer input_;
  std::vector<uint8_t> description_;
  std::map<std::pair<uint8_t, uint8_t>, std::vector<uint8_t>> values_;
  std::map<uint8_t, int> received_;
  std::deque<std::string> pushed_;
  std::vector<uint8_t> challenge_;
  std::vector<uint8_t> lastLogin_;
  uint32_t seed_ = 0x1234567;
  bool loggedIn_ = false;
  int logins_ = 0;
  int refused_ = 0;
  int replies_ = 0;
  int badFrames_ = 0;
  int commits_ = 0;
};

} // namespace devsim
