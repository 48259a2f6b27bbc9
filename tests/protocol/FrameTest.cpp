/*
 * Checks the serial frame format from both ends: a command byte, data bytes as pairs of hex digits
 * with the low nibble first, a check byte and a carriage return. Frames are built or sealed, then
 * handed to the decoding and claiming functions, so both directions must agree on the format. A
 * claim looks at the start of a buffer: length 0 means that no whole frame is there yet, while a
 * faulty piece can still have a length.
 */
#include "protocol/KxCheckedFrame.h"
#include "protocol/KxFrame.h"

#include <gtest/gtest.h>

using namespace kxframe;

namespace {

struct EncodeCase {
  uint8_t cmd;
  std::vector<uint8_t> data;
  std::string digits; // the characters between command and check byte
};

class FrameEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(FrameEncode, BuildsLowNibbleFirstWithCheckAndCr)
{
  const EncodeCase& c = GetParam();
  const std::string f = BuildFrame(c.cmd, c.data);
  // The 3 are command, check byte and carriage return. A wrong size ends the test here, as the
  // lines below index into the frame.
  ASSERT_EQ(f.size(), 3 + c.digits.size());
  EXPECT_EQ(uint8_t(f[0]), c.cmd);
  EXPECT_EQ(f.substr(1, c.digits.size()), c.digits);
  EXPECT_EQ(f.back(), '\r');
  EXPECT_EQ(DecodeHex(f), c.data);
  EXPECT_FALSE(ClaimReceived(f).bad);
}

INSTANTIATE_TEST_SUITE_P(Table, FrameEncode,
                         ::testing::Values(EncodeCase{0x07, {}, ""}, EncodeCase{0x87, {0x3C}, "C3"},
                                           EncodeCase{0x05, {1, 0x34, 0x12, 28}, "104321C1"},
                                           EncodeCase{0x0A, {0xAB, 0xFF, 0x00}, "BAFF00"}));

// 13 is the carriage return that ends a frame, so as a check byte it would end the frame one byte
// early. Sums of 12 and 13 therefore share the check byte 12.
TEST(Frame, CheckByteStartsAtOneAndSends13As12)
{
  EXPECT_EQ(CheckByte(""), 1);
  EXPECT_EQ(CheckByte("\x02"), 3);
  EXPECT_EQ(CheckByte(std::string(1, char(12))), 12); // 1 + 12 = 13 -> 12
  EXPECT_EQ(CheckByte(std::string(1, char(11))), 12);
  // A frame whose sum is 13 still ends at its real carriage return.
  const std::string sealed = SealFrame(std::string(1, char(12)));
  ASSERT_EQ(sealed.size(), 3u);
  EXPECT_EQ(sealed[1], char(12));
  const FrameClaim claim = ClaimReceived(sealed + "\x87");
  EXPECT_EQ(claim.length, 3);
  EXPECT_FALSE(claim.bad);
}

TEST(Frame, ProtocolByteDigitsAreLowNibbleFirst)
{
  // The literal is split because a hex escape would otherwise take C3 as further digits of its
  // own.
  const std::string reply = SealFrame("\x87" "C3");
  EXPECT_EQ(DecodeHex(reply), std::vector<uint8_t>{0x3C});
  EXPECT_EQ(DigitsNumber(reply, 0, 1), 0x3C);
}

TEST(Frame, WrongDigitsDecodeAsZeroButNeverMatchAsNumber)
{
  const std::string reply = SealFrame("\x85" "1G0012");
  EXPECT_EQ(DecodeHex(reply)[0], 0x01);
  EXPECT_EQ(DecodeHex(reply)[1], 0x00);
  EXPECT_LT(DigitsNumber(reply, 0, 2), 0);
  // Offset and count are in data bytes, low byte first: past "1G" come "00" and "12", that is 0x00
  // and 0x21, giving 0x2100.
  EXPECT_EQ(DigitsNumber(reply, 1, 2), 0x2100);
  EXPECT_LT(DigitsNumber(reply, 2, 2), 0); // beyond the data
}

TEST(Frame, ReceiveClaimsUpToFirstCrAndMarksWrongCheck)
{
  std::string good = BuildFrame(0x8E, {});
  std::string bad = good;
  // Without data, index 1 is the check byte: 1 + 0x8E = 0x8F, here turned into 0x90.
  bad[1] = char(bad[1] + 1);
  EXPECT_EQ(ClaimReceived("").length, 0);
  EXPECT_EQ(ClaimReceived("\x8E" "12").length, 0);
  EXPECT_EQ(ClaimReceived(good + good).length, int(good.size()));
  EXPECT_TRUE(ClaimReceived(bad).bad);
  // One or two bytes are no frame: claimed, so that they go, but faulty, so that a modem's line
  // that begins with them is not cut short by them.
  EXPECT_EQ(ClaimReceived("\r").length, 1);
  EXPECT_TRUE(ClaimReceived("\r").bad);
  EXPECT_TRUE(ClaimReceived("x\r").bad);
  EXPECT_TRUE(ClaimReceivedOf("\r", 5).bad);
  EXPECT_TRUE(ClaimSentOf("\rx\r", 5).bad);
}

TEST(Frame, SendClaimTakesLeadingCrIntoFollowingFrame)
{
  const std::string frame = BuildFrame(0x07, {});
  // A lone carriage return waits for the frame behind it; the two are then claimed together, 1 + 3
  // = 4 bytes.
  EXPECT_EQ(ClaimSent("\r").length, 0);
  const FrameClaim claim = ClaimSent("\r" + frame);
  EXPECT_EQ(claim.length, int(frame.size()) + 1);
  EXPECT_FALSE(claim.bad);
  EXPECT_EQ(ClaimSent(frame).length, int(frame.size()));
}

} // namespace
