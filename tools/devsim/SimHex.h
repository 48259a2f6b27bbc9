#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Hexadecimal text and frame checks as the device and modem simulators write and read them.
namespace devsim {

// The value of a hexadecimal digit, or -1; only upper-case digits count when upperOnly.
int HexDigit(char c, bool upperOnly = false);
// Upper-case digits, high nibble first, as in PDUs and SIM files.
std::string HexText(std::string_view bytes);
std::string HexText(const std::vector<uint8_t>& bytes);
// The bytes of digits written high nibble first; false on an odd count or a bad digit.
bool HexBytes(std::string_view hex, std::vector<uint8_t>& out);

// A device frame's body: the command byte, then each data byte as two digits, low nibble first.
std::string FrameBody(uint8_t cmd, const std::vector<uint8_t>& data);
// The data bytes of a frame body (command byte, digits, no check byte); false on an odd count or
// a bad digit.
bool FrameData(std::string_view body, std::vector<uint8_t>& out, bool upperOnly = false);
// One plus the sum of the characters, modulo 256.
uint8_t AdditiveCheck(std::string_view text);
// CRC-8, polynomial x^8 + x^5 + x^4 + 1 taken least significant bit first, start 0xFF.
uint8_t Crc8Check(std::string_view text);
// Every device frame ends with a carriage return.
inline constexpr char kCr = '\r';
// A check byte never reads as the frame's closing CR: 13 goes as 12.
inline uint8_t AvoidCr(uint8_t check) { return check == 13 ? 12 : check; }
// The check byte of protocols 2 to 4.
inline uint8_t FrameCheck(std::string_view body) { return AvoidCr(AdditiveCheck(body)); }

} // namespace devsim
