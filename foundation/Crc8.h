#pragma once
#include <cstddef>
#include <cstdint>

// CRC-8 of Maxim/Dallas 1-Wire devices (x^8 + x^5 + x^4 + 1, least significant bit first, no final
// inversion), updated in place over len bytes; the caller chooses the start value.
void UpdateCRC8(uint8_t& crc, const void* data, std::size_t len);
