/*
 * Checks that the CRC-8 update gives known values, keeps the start value on empty data and carries
 * its state from call to call in the caller's variable, so data may arrive in pieces.
 */
#include "foundation/Crc8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UpdateCRC8, KnownValues)
{
  const struct {
    std::string data;
    uint8_t start, crc;
  } cases[] = {
      {"abc", 0, 0x42},
      {"123456789", 0, 0xA1},
      {"", 0x5A, 0x5A},
      {std::string("\x01", 1), 0, 0x5E},
  };
  for (const auto& c : cases) {
    uint8_t crc = c.start;
    UpdateCRC8(crc, c.data.data(), c.data.size());
    EXPECT_EQ(crc, c.crc) << c.data;
  }
}

TEST(UpdateCRC8, UpdatesInPieces)
{
  uint8_t whole = 0, pieces = 0;
  UpdateCRC8(whole, "123456789", 9);
  UpdateCRC8(pieces, "1234", 4);
  UpdateCRC8(pieces, "56789", 5);
  EXPECT_EQ(pieces, whole);
}

} // namespace
