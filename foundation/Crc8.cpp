#include "foundation/Crc8.h"

#include <array>

namespace {

constexpr uint8_t BitwiseStep(uint8_t crc)
{
  for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : crc >> 1;
  return crc;
}

constexpr std::array<uint8_t, 256> BuildTable()
{
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = BitwiseStep(static_cast<uint8_t>(i));
  return t;
}

constexpr std::array<uint8_t, 256> kTable = BuildTable();

// The table is checked against the published one when compiling, so no run-time cross-check is needed.
static_assert(kTable[0x01] == 0x5E && kTable[0x80] == 0x8C && kTable[0xFF] == 0x35);

} // namespace

void UpdateCRC8(uint8_t& crc, const void* data, std::size_t len)
{
  const auto* p = static_cast<const uint8_t*>(data);
  for (std::size_t i = 0; i < len; ++i) crc = kTable[crc ^ p[i]];
}
