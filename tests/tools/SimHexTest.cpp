// The simulators' hexadecimal text and frame checks.
#include "tools/devsim/SimHex.h"

#include <gtest/gtest.h>

namespace {

TEST(SimHex, BytesAndTextRoundTripHighNibbleFirst)
{
  const std::vector<uint8_t> bytes{0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(devsim::HexText(bytes), "000FA5FF");
  std::vector<uint8_t> back;
  // HexBytes takes small and capital digits alike, while HexText above gave capitals. It refuses
  // an odd count, a character that is no hex digit and a trailing blank.
  ASSERT_TRUE(devsim::HexBytes("000fA5FF", back));
  EXPECT_EQ(back, bytes);
  for (const char* bad : {"0", "0G", "A5 "}) EXPECT_FALSE(devsim::HexBytes(bad, back)) << bad;
}

struct FrameCase {
  const char* name;
  std::string body;
  bool upperOnly;
  bool ok;
  std::vector<uint8_t> data;
};

class SimFrameData : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SimFrameData, ReadsTheDigitsLowNibbleFirst)
{
  const FrameCase& c = GetParam();
  // The leftover byte must be gone after a successful read: CommandAlone expects an empty vector,
  // so FrameData has to replace the contents, not append to them.
  std::vector<uint8_t> data{0x99};
  EXPECT_EQ(devsim::FrameData(c.body, data, c.upperOnly), c.ok);
  if (c.ok) {
    EXPECT_EQ(data, c.data);
  }
}

// The first byte of a body is the command and yields no data. The digits after it come in pairs,
// low nibble first, so "1A" reads as 0xA1. The literals are split because a hex escape would
// otherwise take the digits after it as its own.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SimFrameData,
    ::testing::Values(FrameCase{"CommandAlone", "\x07", false, true, {}},
                      FrameCase{"TwoBytes", "\x05" "1A0F", false, true, {0xA1, 0xF0}},
                      FrameCase{"LowerCase", "\x05" "1a", false, true, {0xA1}},
                      FrameCase{"LowerCaseRefused", "\x05" "1a", true, false, {}},
                      FrameCase{"OddDigits", "\x05" "1A0", false, false, {}},
                      FrameCase{"BadDigit", "\x05" "1G", false, false, {}}, FrameCase{"Empty", "", false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimHex, FrameBodyIsWhatFrameDataReads)
{
  const std::vector<uint8_t> data{0x12, 0xAB, 0x00};
  const std::string body = devsim::FrameBody(0x85, data);
  EXPECT_EQ(body, "\x85" "21BA00");
  std::vector<uint8_t> back;
  ASSERT_TRUE(devsim::FrameData(body, back));
  EXPECT_EQ(back, data);
}

TEST(SimHex, ChecksNeverReadAsTheClosingCr)
{
  // The character codes 49 to 57 add up to 477, which is 0xDD in the low byte, and the check is
  // one more.
  EXPECT_EQ(devsim::AdditiveCheck("123456789"), 0xDE);
  EXPECT_EQ(devsim::Crc8Check("123456789"), 0x0B);
  EXPECT_EQ(devsim::AdditiveCheck("\x0B"), 12);
  EXPECT_EQ(devsim::FrameCheck("\x0C"), 12); // 13 would end the frame
  EXPECT_EQ(devsim::FrameCheck("\x07"), 0x08);
}

} // namespace
