#pragma once
#include <cstdint>
#include <string>

// No configuration comes near this size; a larger file is refused before it is read.
inline constexpr int64_t kMaxConfigFileBytes = int64_t(16) << 20;

// The identity texts of the configuration document's "information" header.

struct DeviceTextValue {
  uint32_t typeCode = 0;                      // 24 bits
  uint8_t optionsByte = 0;
  std::string optionsText = std::string(1, '\0');  // one 0 character: no options
};

// "HH-HH-HH", optionally followed by "-" and the options byte and then "-" and the options text as
// hexadecimal digits. False on anything else.
bool ParseDeviceText(const std::string& text, DeviceTextValue& out);
// The "Device" text: the options byte is written when it is not 0 or an options text exists.
std::string DeviceText(uint32_t typeCode, uint8_t optionsByte, const std::string& optionsText);
// "major.minor", both decimal, nothing after; false on anything else.
bool ParseVersionText(const std::string& text, int& major, int& minor);
