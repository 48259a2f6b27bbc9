#pragma once
#include "protocol/KxFrame.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The common frame with the check byte of a protocol major: the additive check up to major 4,
// CRC-8 (reflected 0x8C, start 0xFF, no final inversion) from major 5. 13 is sent as 12 in both.
namespace kxframe {

uint8_t CheckByteOf(std::string_view text, int major);
std::string SealFrameOf(std::string_view text, int major);
std::string BuildFrameOf(uint8_t cmd, const std::vector<uint8_t>& data, int major);
// Whether a received frame (ending in its check byte and carriage return) carries the right check.
bool CheckOk(std::string_view frame, int major);
// Frame ends in pending bytes as ClaimReceived and ClaimSent give them, with the major's check.
FrameClaim ClaimReceivedOf(std::string_view pending, int major);
FrameClaim ClaimSentOf(std::string_view pending, int major);
// Data bytes as the request carries them: numbers low byte first.
void PutLe(std::vector<uint8_t>& data, uint32_t value, int bytes);

} // namespace kxframe
