#include "protocol/KxFrame.h"
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/SimLine.h"

#include <gtest/gtest.h>

using namespace kxframe;
using Bytes = std::vector<uint8_t>;

namespace {

// A device that has just handed out its token, so requests are answered.
struct SimFixture : ::testing::Test {
  devsim::DeviceSim dev;
  uint32_t now = 1000;
  void SetUp() override
  {
    dev.tick(now);
    now += dev.config.tokenPeriod;
    ASSERT_EQ(uint8_t(dev.tick(now)[0]), 0x8C);
  }
  std::string ask(uint8_t cmd, const Bytes& data) { return dev.feed(BuildFrame(cmd, data), now); }
};

TEST_F(SimFixture, AnswersIdentityLittleEndian)
{
  dev.config.type = 0x123456;
  dev.config.version = 0x0307;
  const std::string r = ask(CmdGetVersion, {});
  EXPECT_EQ(uint8_t(r[0]), 0x82);
  EXPECT_EQ(DecodeHex(r), (Bytes{0x56, 0x34, 0x12, 0x07, 0x03}));
  EXPECT_EQ(DecodeHex(ask(CmdGetParameters, {})), (Bytes{0x00, 0x20, 0x00, 0x01, 0, 0}));
}

TEST_F(SimFixture, DefaultTypeIsA4D380SentLowByteFirst)
{
  const std::string r = ask(CmdGetVersion, {});
  ASSERT_GE(r.size(), 7u);
  EXPECT_EQ(r.substr(0, 7), "\x82" "08" "3D" "4A"); // 80 D3 A4, each byte low digit first
}

TEST_F(SimFixture, WritesBufferCommitsAndSums)
{
  // Buffer writes and commits want write mode, asked for with the turn mode 1.
  EXPECT_EQ(DecodeHex(ask(CmdWriteBuffer, {0, 2, 0, 0xAA, 0xBB})), (Bytes{CmdWriteBuffer, 0x00}));
  EXPECT_EQ(uint8_t(ask(CmdTurnMode, {1})[0]), 0x8E);
  EXPECT_EQ(DecodeHex(ask(CmdWriteBuffer, {0, 2, 0, 0xAA, 0xBB})), (Bytes{0, 2, 0}));
  Bytes commit{0, 0, 0, 0x10, 0, 4, 0};
  commit.insert(commit.end(), std::begin(kCommitGuard), std::end(kCommitGuard));
  const std::string r = ask(CmdCommit, commit);
  EXPECT_EQ(r.substr(r.size() - 5), BuildFrame(0x89, {0}));
  EXPECT_EQ(dev.memory[0x12], 0xAA);
  EXPECT_EQ(dev.memory[0x13], 0xBB);
  const Bytes sum = DecodeHex(ask(CmdAreaSum, {1, 0x12, 0, 2, 0}));
  EXPECT_EQ(sum[5] | sum[6] << 8, 0xAA + 0xBB);
  // A commit beyond the memory names the first address it cannot write.
  commit[3] = 0xFE;
  commit[4] = 0x1F;
  EXPECT_EQ(DecodeHex(ask(CmdCommit, commit)), (Bytes{0x09, 0x05, 0, 0x00, 0x20}));
}

// A restart as a commit arrives: the memory kept but the commit's window erased, the buffer blank,
// write mode and the turn lost, and nothing heard until the device has started again.
TEST_F(SimFixture, RestartAtACommitErasesItsWindowAndForgetsWriteMode)
{
  std::fill(dev.memory.begin(), dev.memory.begin() + 0x40, 0x11);
  ask(CmdTurnMode, {1});
  ask(CmdWriteBuffer, {0, 0, 0, 0xAA, 0xBB});
  Bytes commit{0, 0, 0, 0x10, 0, 2, 0};
  commit.insert(commit.end(), std::begin(kCommitGuard), std::end(kCommitGuard));
  dev.faults.restartTime = 300;
  dev.faults.restartAtFrame = dev.faults.framesSeen + 1;
  EXPECT_EQ(ask(CmdCommit, commit), "");
  EXPECT_EQ(dev.faults.restarts, 1);
  EXPECT_EQ(dev.memory[0x0F], 0x11);
  EXPECT_EQ(dev.memory[0x10], 0xFF);
  EXPECT_EQ(dev.memory[0x11], 0xFF);
  EXPECT_EQ(dev.memory[0x12], 0x11);
  EXPECT_EQ(dev.buffer[0], 0xFF);
  EXPECT_FALSE(dev.inWriteMode());
  EXPECT_FALSE(dev.inTurn());
  const uint32_t restartedAt = now;
  std::string token;
  while (token.empty() && now - restartedAt < 2000) token = dev.tick(now += 10);
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(uint8_t(token[0]), 0x8C);
  EXPECT_GE(now - restartedAt, 300u);
  EXPECT_EQ(DecodeHex(ask(CmdCommit, commit)), (Bytes{CmdCommit, 0x00}));
}

TEST_F(SimFixture, FaultSwitches)
{
  dev.faults.dropReplies = {2};
  dev.faults.wrongCheckReplies = {3};
  dev.faults.errorFor[CmdGetVersion] = 0x21;
  EXPECT_FALSE(ask(CmdTurnMode, {0}).empty());
  EXPECT_TRUE(ask(CmdTurnMode, {0}).empty());
  EXPECT_TRUE(ClaimReceived(ask(CmdTurnMode, {0})).bad);
  EXPECT_EQ(DecodeHex(ask(CmdGetVersion, {})), (Bytes{0x02, 0x21}));
  dev.faults.silentAfterReplies = dev.repliesSent();
  EXPECT_TRUE(ask(CmdTurnMode, {0}).empty());
  EXPECT_TRUE(dev.tick(now + 10000).empty());
}

TEST_F(SimFixture, TurnEndsWithEndOfTurnAndTokensFollow)
{
  EXPECT_EQ(ask(CmdEndTurn, {}), BuildFrame(0x8F, {}));
  EXPECT_TRUE(ask(CmdGetProtocol, {}).empty()); // out of turn
  EXPECT_TRUE(dev.tick(now + dev.config.tokenPeriod - 1).empty());
  EXPECT_EQ(uint8_t(dev.tick(now + dev.config.tokenPeriod)[0]), 0x8C);
}

TEST_F(SimFixture, LiveValuesFromDescription)
{
  dev.setDescription(devsim::DescriptionBuilder().record(3, 0, 3, 0x1000).record(4, 0, 1, 0x2000).build());
  dev.setValue(3, 1, {1});
  EXPECT_EQ(DecodeHex(ask(CmdReadValues, {0x50, 3, 0, 3})), (Bytes{0x50, 3, 0, 0, 1, 0}));
  EXPECT_EQ(DecodeHex(ask(CmdSetValue, {0x61, 3, 2, 3})), (Bytes{0x61, 3, 2}));
  EXPECT_EQ(*dev.value(3, 2), Bytes{3});
  EXPECT_EQ(DecodeHex(ask(CmdReadValues, {0x50, 9, 4, 1})), (Bytes{0x0A, 9, 3, 4}));
}

TEST(SimLine, CharactersTakeTenBitTimes)
{
  devsim::DeviceConfig cfg;
  cfg.tokens = false;
  devsim::DeviceSim dev(cfg);
  devsim::SimLine line(dev, 1000); // 10 ms per character
  line.advance(0);
  line.hostSend(BuildFrame(CmdTurnMode, {0}), 0); // 5 characters: at the device after 50 ms
  EXPECT_TRUE(line.advance(49).empty());
  EXPECT_TRUE(line.advance(50).empty());
  EXPECT_EQ(line.advance(69), "\x8E"); // reply of 3 characters starts at 50 ms
  EXPECT_EQ(line.advance(80).size(), 2u);
}

} // namespace

namespace {

TEST(InputBuffer, DropsInputThatRunsPastItsCapacityWithoutAFrameEnd)
{
  devsim::InputBuffer input;
  for (std::size_t i = 0; i < 10 * devsim::InputBuffer::kCapacity; ++i) input.push_back('x');
  EXPECT_LE(input.size(), devsim::InputBuffer::kCapacity);
}

TEST_F(SimFixture, AnswersAfterALongRunOfGarbage)
{
  EXPECT_EQ(dev.feed(std::string(100000, 'G'), now), "");
  dev.feed("\r", now); // ends the garbage as one bad frame
  EXPECT_EQ(uint8_t(ask(CmdGetVersion, {})[0]), 0x82);
}

} // namespace
