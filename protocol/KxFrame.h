#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The common frame of protocols 3, 4 and 5: a raw command byte, the data bytes as hexadecimal digit
// pairs (low nibble first), an additive check byte and a carriage return.
namespace kxframe {

constexpr char kFrameEnd = '\r';

// Guard bytes that the device firmware expects with a reset and at the end of a commit request.
inline constexpr uint8_t kResetGuard[2] = {0x5A, 0xA5};
inline constexpr uint8_t kCommitGuard[3] = {0xC3, 0x3C, 0x96};

// Protocol 3 command bytes; a reply carries the request's byte with bit 7 set.
enum Command : uint8_t {
  CmdGetVersion = 0x02,
  CmdGetParameters = 0x03,
  CmdWriteBuffer = 0x04,
  CmdRead = 0x05,
  CmdReset = 0x06,
  CmdGetProtocol = 0x07,
  CmdAreaSum = 0x08,
  CmdCommit = 0x09,
  CmdReadValues = 0x0A,
  CmdSetValue = 0x0B,
  CmdToken = 0x0C,
  CmdTurnMode = 0x0E,
  CmdEndTurn = 0x0F,
  CmdError = 0x10,
};
constexpr uint8_t Reply(uint8_t cmd) { return uint8_t(cmd | 0x80); }

// Memory areas named by the read, sum and commit commands.
enum Area : uint8_t { AreaBuffer = 0, AreaConfig = 1, AreaDescription = 2 };

// Least frame length (characters, command byte to carriage return) of each protocol 3 reply.
int MinReplyLength(uint8_t replyCmd);

// `digits` upper-case hexadecimal digits of value, most significant first.
std::string HexDigits(unsigned long value, int digits);

// Sum starting at 1 over every character, mod 256; 13 is sent as 12 so CR only ends frames.
uint8_t CheckByte(std::string_view text);
// Text followed by its check byte and a carriage return.
std::string SealFrame(std::string_view text);
// The command byte, the data in hexadecimal (low nibble first), check byte and carriage return.
std::string BuildFrame(uint8_t cmd, const std::vector<uint8_t>& data);
// Data bytes of a received frame; a non-digit counts as 0.
std::vector<uint8_t> DecodeHex(std::string_view frame);
// A number read straight from the digits of data bytes [first, first+count), low byte first;
// negative when any digit is wrong, so that it matches nothing.
long DigitsNumber(std::string_view frame, int first, int count);

// Where the next frame among pending bytes ends: its length (0 when no carriage return is
// pending) and whether its check byte is wrong.
struct FrameClaim {
  int length = 0;
  bool bad = false;
};
FrameClaim ClaimReceived(std::string_view pending);
// As ClaimReceived, but a carriage return at position 0 or 1 joins the following frame and the
// check covers only the bytes after it.
FrameClaim ClaimSent(std::string_view pending);

} // namespace kxframe
