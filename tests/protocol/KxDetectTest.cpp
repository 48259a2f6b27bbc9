#include "comm/TVZSComm32.h"
#include "protocol/EngineRig.h"
#include "protocol/KxCheckedFrame.h"
#include "protocol/KxDetect.h"
#include "support/DevsimPty.h"
#include "support/ModemsimPty.h"
#include "tools/devsim/DeviceSim2.h"
#include "tools/devsim/DeviceSim45.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

template <class Device>
struct DetectRig : kxtest::EngineRig<Device, TKxDetect> {
  explicit DetectRig(typename Device::Config c)
      : kxtest::EngineRig<Device, TKxDetect>(c, 16, [](VZelCommunicationComponent* ch) { return new TKxDetect(nullptr, ch); })
  {
  }
  bool Found() const { return this->engine->GetConnState() == ConnStateIdle; }
};

TEST(KxDetect, ProtocolTwoDeviceAnsweringParameters)
{
  DetectRig<devsim::DeviceSim2> rig(devsim::Device2Config{});
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Found(); }, 5000));
  EXPECT_EQ(rig.engine->DetectResult, 2);
}

TEST(KxDetect, ProtocolFiveDeviceAndItsEndOfTurnCarriesCrc8)
{
  DetectRig<devsim::DeviceSim45> rig(devsim::Device45Config{});
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Found(); }, 5000));
  EXPECT_EQ(rig.engine->DetectResult, 5);
  EXPECT_NE(std::find(rig.sentFrames.begin(), rig.sentFrames.end(), kxframe::BuildFrameOf(0x0F, {}, 5)),
            rig.sentFrames.end());
}

TEST(KxDetect, ASearchWithoutAnAnswerEndsAfterItsPassesAndSaysSo)
{
  devsim::DeviceConfig c;
  DetectRig<devsim::DeviceSim> rig(c);
  rig.device.faults.wrongCheckFor = {0x07};  // the protocol answer never checks out
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil(
      [&] { return std::count(rig.connects.begin(), rig.connects.end(), ConnStateDisconnected) > 0; }, 60000));
  EXPECT_FALSE(rig.engine->ConnectRequest);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
  const size_t sent = rig.sentFrames.size();
  rig.Run(20000);
  EXPECT_EQ(rig.sentFrames.size(), sent);
  // Asked again, it searches again.
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.sentFrames.size() > sent; }, 5000));
}

// A bound on the search ends it at the first setting after the bound, as its last pass would.
TEST(KxDetect, ASearchEndsAtItsBound)
{
  devsim::DeviceConfig c;
  DetectRig<devsim::DeviceSim> rig(c);
  rig.device.faults.silent = true;
  rig.engine->SearchBound = 3000;
  const uint32_t start = rig.Now();
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil(
      [&] { return std::count(rig.connects.begin(), rig.connects.end(), ConnStateDisconnected) > 0; }, 60000));
  EXPECT_LT(rig.Now() - start, 3000u + 3000u) << "one setting's probes at most after the bound";
  EXPECT_FALSE(rig.engine->ConnectRequest);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
}

struct Memory3Case {
  uint16_t memory;
  bool tokens;
};

class KxDetectProtocol3 : public ::testing::TestWithParam<Memory3Case> {};

// 516 bytes make the parameters reply begin 04 02, as a protocol 2 device's does.
TEST_P(KxDetectProtocol3, IsNotMistakenForProtocolTwo)
{
  devsim::DeviceConfig c;
  c.memorySize = GetParam().memory;
  c.tokens = GetParam().tokens;
  DetectRig<devsim::DeviceSim> rig(c);
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Found(); }, 5000));
  EXPECT_EQ(rig.engine->DetectResult, 3);
  // Whether the device hands out tokens tells a cable from a call found already up.
  EXPECT_EQ(rig.engine->TokenHeard, GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(Sizes, KxDetectProtocol3,
                         ::testing::Values(Memory3Case{516, false}, Memory3Case{1028, false}, Memory3Case{8192, false},
                                           Memory3Case{516, true}));

// A cable device whose token came before the search began holds the turn and answers the probes
// without one; given the turn back, it hands out the next: a cable after all, not a call found up.
// The turn that token hands over goes back to the device.
TEST(KxDetect, ADeviceFoundInItsTurnIsToldByItsNextToken)
{
  DetectRig<devsim::DeviceSim> rig(devsim::DeviceConfig{});
  // The first token goes to a port not yet open.
  rig.device.tick(rig.Now());
  rig.clock.Advance(200);
  ASSERT_FALSE(rig.device.tick(rig.Now()).empty());
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Found(); }, 5000));
  EXPECT_EQ(rig.engine->DetectResult, 3);
  EXPECT_TRUE(rig.engine->TokenHeard);
  rig.Run(10);
  EXPECT_EQ(rig.SentCount(kxframe::CmdEndTurn), 2);
}

// A device that answers the first probes (protocol 2 with its first command, protocol 3 with an
// error reply and a parameters reply that could be protocol 2's) gets each next probe on its reply,
// not after the spacing a silent line needs.
template <class Device> void ProbesFollowReplies(typename Device::Config c, int result, std::vector<uint8_t> probes)
{
  DetectRig<Device> rig(c);
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Found(); }, 5000));
  EXPECT_EQ(rig.engine->DetectResult, result);
  for (size_t i = 1; i < probes.size(); ++i) {
    ASSERT_FALSE(rig.sentTimes[probes[i]].empty()) << int(probes[i]);
    EXPECT_LT(rig.sentTimes[probes[i]].front() - rig.sentTimes[probes[i - 1]].front(), 100u) << int(probes[i]);
  }
}

TEST(KxDetect, ProbesFollowEachOtherOnTheDevicesReplies)
{
  ProbesFollowReplies<devsim::DeviceSim2>(devsim::Device2Config{}, 2, {0x01, 0x03});
  devsim::DeviceConfig three;
  three.memorySize = 1028;
  three.tokens = false;
  ProbesFollowReplies<devsim::DeviceSim>(three, 3, {0x01, 0x03, 0x07});
}

TEST(KxDetect, NothingAnsweringEndsDisconnectedWithoutError)
{
  DetectRig<devsim::DeviceSim2> rig(devsim::Device2Config{});
  rig.device.faults.silent = true;
  std::vector<TConnState> states;
  rig.engine->OnConnStateChanged.Set(&rig, [&](TKXUniversal*, TConnState s) { states.push_back(s); });
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return std::count(states.begin(), states.end(), ConnStateDisconnected) > 0; }, 20000));
  EXPECT_TRUE(rig.errors.empty());
  rig.engine->Disconnect(true);
}

TEST(KxDetect, OverAModemProbesDevicesOnlyElevenTimes)
{
  DetectRig<devsim::DeviceSim2> rig(devsim::Device2Config{});
  rig.device.faults.silent = true;
  rig.engine->Activity = kxuniOverModem;
  std::vector<TConnState> states;
  rig.engine->OnConnStateChanged.Set(&rig, [&](TKXUniversal*, TConnState s) { states.push_back(s); });
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return std::count(states.begin(), states.end(), ConnStateDisconnected) > 0; }, 60000));
  rig.engine->Disconnect(true);
  EXPECT_EQ(std::count(rig.sentFrames.begin(), rig.sentFrames.end(), std::string("AT\r")), 0);
  EXPECT_EQ(rig.SentCount(0x03), 11);
  EXPECT_EQ(rig.SentCount(0x07), 11);
}

// kx-devsim (or kx-modemsim) on a pseudo-terminal, the detection engine on the serial channel at
// its other end.
class DetectOverPty : public ::testing::Test {
protected:
  // What the detection finds on the simulator's terminal; -1 when it finds nothing in time.
  int DetectOn(const kxtest::SimulatorPty& sim)
  {
    if (sim.path.empty()) return -1;
    int result = -1;
    {
      TVZSComm32 port;
      port.SetCommPort(sim.path);
      VZelTopDistributor root;
      root.SetComHandler(&port);
      auto* engine = new TKxDetect(nullptr, &port);
      engine->SetDistributor(&root);
      engine->Connect();
      QTimer tick;
      QObject::connect(&tick, &QTimer::timeout, [&] { root.TimerTick(); });
      tick.start(10);
      QEventLoop loop;
      QDeadlineTimer deadline(30000);
      engine->OnConnStateChanged.Set(this, [&](TKXUniversal*, TConnState s) {
        if (s == ConnStateIdle || s == ConnStateDisconnected) loop.quit();
      });
      QTimer guard;
      QObject::connect(&guard, &QTimer::timeout, [&] {
        if (deadline.hasExpired()) loop.quit();
      });
      guard.start(100);
      if (engine->GetConnState() != ConnStateIdle) loop.exec();
      if (engine->GetConnState() == ConnStateIdle) result = engine->DetectResult;
      engine->OnConnStateChanged.Clear();
      TKXUniversal::Release(engine);
      root.DeleteChannel(NilChannelKey);
      root.SetComHandler(nullptr);
      port.Close();
    }
    return result;
  }
  int Detect(const QStringList& devsimArgs) { return DetectOn(kxtest::DevsimPty(devsimArgs)); }
};

TEST_F(DetectOverPty, FindsProtocolThree) { EXPECT_EQ(Detect({}), 3); }
TEST_F(DetectOverPty, FindsProtocolFive) { EXPECT_EQ(Detect({"--protocol", "5", "--password", "secret"}), 5); }
TEST_F(DetectOverPty, FindsProtocolThreeWith516Bytes) { EXPECT_EQ(Detect({"--memory", "516", "--modem"}), 3); }
TEST_F(DetectOverPty, FindsTheSimulatedModem) { EXPECT_EQ(Detect({"--gsm-modem"}), kxModemGsm); }

} // namespace

namespace {

// Modems whose "ATI" names a listed maker, and modems of any other maker that list GSM among their
// capabilities ("AT+GCAP").
TEST_F(DetectOverPty, FindsGsmModemsByMakerOrByCapabilities)
{
  using kxtest::ModemsimPty;
  EXPECT_EQ(DetectOn(ModemsimPty({"--listed-identity"})), kxModemGsm);
  EXPECT_EQ(DetectOn(ModemsimPty({"--identity", "ACME LTE CAT-M1 MODULE REV 3"})), kxModemGsm);
  EXPECT_EQ(DetectOn(ModemsimPty({"--identity", "ACME LTE CAT-M1 MODULE REV 3", "--no-echo"})), kxModemGsm);
}

// A modem that takes "AT" but never says who it is ("ATI", "AT+GCAP" unanswered) is no reason to give
// the call up: answering other commands, it is found as a modem of no known kind, and its own set-up
// decides (one that answers nothing but "AT" is not found: the unattended failure table shows it).
TEST_F(DetectOverPty, AModemSilentOnWhoItIsIsFoundAsOneOfNoKnownKind)
{
  using kxtest::ModemsimPty;
  EXPECT_EQ(DetectOn(ModemsimPty({"--silent", "I"})), kxModemOther);
  EXPECT_EQ(DetectOn(ModemsimPty({"--silent", "+GCAP"})), kxModemOther);
}

} // namespace
