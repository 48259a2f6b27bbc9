#include "tools/devsim/DeviceSim2.h"
#include "tools/devsim/DeviceSim45.h"

#include <gtest/gtest.h>

namespace {

// Frames built by hand here, so that the simulators are checked against the wire format itself.
std::string Additive(std::string text)
{
  unsigned sum = 1;
  for (unsigned char c : text) sum += c;
  text.push_back(char((sum & 0xFF) == 13 ? 12 : sum & 0xFF));
  return text + "\r";
}

TEST(DeviceSim2, ReadsEightBytesAndResetsOnlyWithTheGuard)
{
  devsim::DeviceSim2 dev;
  for (size_t i = 0; i < dev.memory.size(); ++i) dev.memory[i] = uint8_t(i);
  EXPECT_EQ(dev.feed(Additive("\x04" "0100"), 0), Additive("\x84" "0111213141516171")); // from 0x0010
  EXPECT_EQ(dev.feed(Additive(std::string("\x06\x5A\xA5")), 0), Additive("\x86"));
  EXPECT_EQ(dev.feed(Additive(std::string("\x06\x5A\xA4")), 0), "");
  EXPECT_EQ(dev.feed(Additive("\x03"), 0), Additive("\x83" "4020"));
}

TEST(DeviceSim45, DefaultTypeIsA4D380SentLowByteFirst)
{
  devsim::Device45Config c;
  c.protocol = 4;
  devsim::DeviceSim45 dev(c);
  EXPECT_EQ(dev.feed(Additive("\x02"), 0).substr(0, 7), "\x82" "08" "3D" "4A"); // 80 D3 A4
}

TEST(DeviceSim45, LoginFollowsThePasswordRule)
{
  devsim::Device45Config c;
  c.protocol = 4; // additive checks keep the hand-made frames simple
  c.password = "ab";
  devsim::DeviceSim45 dev(c);
  // Before a login only protocol, identity and the end of turn are served.
  EXPECT_EQ(dev.feed(Additive("\x03"), 0), Additive("\x90" "3010"));
  const std::string challengeFrame = dev.feed(Additive("\x11" + std::string(68, '0')), 0);
  ASSERT_EQ(challengeFrame.size(), 1u + 2 * 23 + 2);
  std::vector<uint8_t> ch;
  for (size_t i = 1; i + 2 < challengeFrame.size(); i += 2) {
    const auto digit = [](char x) { return x <= '9' ? x - '0' : x - 'A' + 10; };
    ch.push_back(uint8_t(digit(challengeFrame[i + 1]) << 4 | digit(challengeFrame[i])));
  }
  ASSERT_EQ(ch[1], 1); // method
  std::string login = "\x12" "08"; // tag 0x80
  const char pw[3] = {'a', 'b', 0};
  static const char kHex[] = "0123456789ABCDEF";
  for (int k = 1; k <= 22; ++k) {
    const uint8_t r = k == 1 ? 1 : uint8_t(ch[size_t(k)] ^ uint8_t(pw[(k - 2) % 3]));
    login.push_back(kHex[r & 15]);
    login.push_back(kHex[r >> 4]);
  }
  const std::string accepted = dev.feed(Additive(login), 0);
  EXPECT_EQ(accepted.substr(0, 7), "\x92" "081000");
  EXPECT_TRUE(dev.loggedIn());
  // The challenge served one login: the same response again is refused.
  EXPECT_EQ(dev.feed(Additive(login), 0).substr(0, 7), "\x92" "081010");
}

TEST(DeviceSim45, ProtocolFiveUsesCrc8AndStillAnswersTheAdditiveProbe)
{
  devsim::DeviceSim45 dev; // protocol 5
  EXPECT_EQ(dev.feed("\x07\xB6\r", 0), dev.frame(0x87, {5}));
  EXPECT_EQ(dev.feed("\x07\x08\r", 0), dev.frame(0x87, {5}));
  EXPECT_EQ(dev.feed("\x02\x03\r", 0), ""); // additive check on anything else: not for this device
}

} // namespace
