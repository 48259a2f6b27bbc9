// The OBEX exchange: packets, header walk, and the fetch of an object split over two responses.
#include "ModemRig.h"
#include "foundation/HexText.h"
#include "modem/VZelModemPerif_OBEX.h"

#include <gtest/gtest.h>

namespace {

std::string Hex(std::string_view bytes)
{
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) s += std::string{d[c >> 4], d[c & 15]};
  return s;
}

class ObexPerif : public ::testing::Test {
protected:
  void SetUp() override
  {
    changed.Set(this, [this](void*, const std::string& v) { arrived.push_back(v); });
    perif = static_cast<VZelModemPerif_OBEX*>(
        rig.modem.AddPerif(std::make_unique<VZelModemPerif_OBEX>(&rig.modem, &changed, record)));
    ASSERT_TRUE(rig.ReachCommandMode());
  }
  VZelModemPerifRecord_OBEX record{&rig.modem};
  TNotifyStringEvent changed;
  std::vector<std::string> arrived;
  kxtest::ModemRig rig;
  VZelModemPerif_OBEX* perif = nullptr;
};

TEST(Obex, NameHeaderAndRequests)
{
  EXPECT_EQ("010009006100620000", Hex(obex::NameHeader("ab")));
  EXPECT_EQ("8000071000" "0080", Hex(obex::ConnectRequest()));
  EXPECT_EQ("810003", Hex(obex::DisconnectRequest()));
}

TEST(Obex, HeaderWalkStopsAtBadLengths)
{
  int seen = 0;
  auto count = [&](uint8_t, std::string_view) { ++seen; };
  EXPECT_TRUE(obex::WalkHeaders(HexToBytes("A00009490006414243"), 3, count));
  EXPECT_EQ(1, seen);
  EXPECT_FALSE(obex::WalkHeaders(HexToBytes("A00006480002"), 3, count));
  EXPECT_FALSE(obex::WalkHeaders(HexToBytes("A00009490040414243"), 3, count));
  EXPECT_FALSE(obex::WalkHeaders(HexToBytes("A00005C000"), 3, count));
}

TEST_F(ObexPerif, FetchesABodySplitOverTwoResponses)
{
  modemsim::Rule r;
  r.command = "*EOBEX";
  r.final = "CONNECT";
  rig.sim.rules.push_back(r);
  record.FindOrAdd("ab");
  ASSERT_TRUE(rig.RunUntil([&] { return perif->State() == VZelModemPerif_OBEX::stConnect; }, 20000));
  EXPECT_EQ(1, perif->Support());
  perif->ObexPoll(rig.Now());
  EXPECT_EQ(VZelModemPerif_OBEX::stConnectSent, perif->State());
  perif->ObexReceived(rig.Now(), HexToBytes("A0000710000400"));
  EXPECT_EQ(1024, record.MaxPacketLength);
  perif->ObexPoll(rig.Now());
  EXPECT_EQ(VZelModemPerif_OBEX::stGetSent, perif->State());
  perif->ObexReceived(rig.Now(), HexToBytes("90000848000541" "42"));
  EXPECT_EQ(VZelModemPerif_OBEX::stGetMore, perif->State());
  perif->ObexPoll(rig.Now());
  perif->ObexReceived(rig.Now(), HexToBytes("A0000749000443"));
  EXPECT_EQ("ABC", record.Objects[0]->Content);
  EXPECT_EQ(std::vector<std::string>{"ab"}, arrived);
  perif->ObexPoll(rig.Now());
  EXPECT_EQ(VZelModemPerif_OBEX::stDisconnectSent, perif->State());
  perif->ObexReceived(rig.Now(), HexToBytes("A00003"));
  EXPECT_EQ(VZelModemPerif_OBEX::stIdle, perif->State());
}

TEST_F(ObexPerif, RefusedSwitchIsNotRepeated)
{
  modemsim::Rule r;
  r.command = "*EOBEX";
  r.final = "ERROR";
  rig.sim.rules.push_back(r);
  record.FindOrAdd("ab");
  ASSERT_TRUE(rig.RunUntil([&] { return perif->Support() == 2; }, 20000));
  const int32_t mode = rig.Mode();
  const size_t n = rig.sent.size();
  rig.Run(20000);
  EXPECT_EQ(n, rig.sent.size());
  EXPECT_EQ(mode, rig.Mode());
  EXPECT_EQ(VZelModemPerif_OBEX::stIdle, perif->State());
}

TEST_F(ObexPerif, BadResponseDisconnectsAndGivesUp)
{
  modemsim::Rule r;
  r.command = "*EOBEX";
  r.final = "CONNECT";
  rig.sim.rules.push_back(r);
  record.FindOrAdd("ab");
  ASSERT_TRUE(rig.RunUntil([&] { return perif->State() == VZelModemPerif_OBEX::stConnect; }, 20000));
  perif->ObexPoll(rig.Now());
  perif->ObexReceived(rig.Now(), HexToBytes("C30003"));
  EXPECT_EQ(VZelModemPerif_OBEX::stDisconnectSent, perif->State());
  perif->ObexPoll(rig.Now() + rig.modem.Timeouts().AfterPlus3 + 1);
  EXPECT_EQ(VZelModemPerif_OBEX::stIdle, perif->State());
}

} // namespace
