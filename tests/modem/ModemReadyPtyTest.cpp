// The GSM modem component against kx-modemsim on a pseudo-terminal with a PIN-locked SIM: with the
// right stored PIN it unlocks, registers, becomes ready and dials; with a wrong one it sends the
// code once, also across a restart, and never becomes ready.
#include "comm/TVZSComm32.h"
#include "comm/VZelTopDistributor.h"
#include "modem/VZelModem.h"
#include "support/TestPaths.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
  QEventLoop loop;
  QDeadlineTimer deadline(ms);
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (deadline.hasExpired() || done()) loop.quit();
  });
  guard.start(20);
  loop.exec();
  return done();
}

// The component on the simulator's pseudo-terminal; the traffic it reports is kept line by line.
class ModemOnPty {
public:
  explicit ModemOnPty(const std::string& storedPin)
  {
    sim.start(kxtest::ModemsimPath(), {"--guard", "200", "--dial-delay", "300"});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) return;
    port.SetCommPort(sim.readLine().trimmed().toStdString());
    root.SetComHandler(&port);
    if (!port.Open()) return;
    modem.setObjectName("VZelModem1");
    modem.Timeouts().AfterBoot = 400; // above the simulator's guard time
    modem.CommandCPIN().PIN = storedPin;
    // The operation options of the main window's modem.
    modem.Operation().detectFixed = true;
    modem.Operation().workCCLK = modem.Operation().workCALA = modem.Operation().workBatt = false;
    modem.OnComTransferData.Set(this, [this](void*, uint32_t, std::string_view d, bool, VZelTerminal_LineType t) {
      if (t == VZelTerminal_ltOutLine) sent.emplace_back(d);
      else if (t == VZelTerminal_ltInLine) received.emplace_back(d);
    });
    modem.ChangedCPIN.Set(this, [this](void*, VZelModemPerifCPINState s) { states.push_back(s); });
    modem.SetDistributor(&root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    QObject::connect(&tick, &QTimer::timeout, [this] { root.TimerTick(); });
    tick.start(10);
    modem.Restart();
    started = true;
  }
  ~ModemOnPty()
  {
    tick.stop();
    modem.SetDistributor(nullptr);
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    port.Close();
    sim.terminate();
    sim.waitForFinished(5000);
  }
  int CountSent(const std::string& prefix) const
  {
    return int(std::count_if(sent.begin(), sent.end(), [&](const std::string& l) { return l.find(prefix) != std::string::npos; }));
  }

  QProcess sim;
  TVZSComm32 port;
  VZelTopDistributor root;
  VZelModem modem;
  QTimer tick;
  bool started = false;
  std::vector<std::string> sent, received;
  std::vector<VZelModemPerifCPINState> states;
};

TEST(ModemReadyOverPty, RightStoredPinUnlocksRegistersAndDials)
{
  ModemOnPty rig("1234");
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  ASSERT_TRUE(WaitFor([&] { return rig.modem.IsReadyToGo(); }, 30000));
  EXPECT_EQ(rig.CountSent("+CPIN=\"1234\""), 1);
  EXPECT_EQ(rig.modem.CommandCPIN().State(), vzmpCPINReady);
  EXPECT_EQ(rig.modem.Identity().ICCID().Text, "8942000000000000001");
  EXPECT_EQ(rig.modem.Network().Signal, 20);

  VZelModemPerifRecord_Call* call = rig.modem.Calls().AddCall();
  const uint64_t serial = call->Serial();
  call->WantedPhone = "420123456";
  call->WantedType = vzmctData;
  call->RequestCallConnect();
  ASSERT_TRUE(WaitFor([&] {
    auto* c = rig.modem.Calls().CallBySerial(serial);
    return c && c->State() == vzmcsActive && rig.modem.DataMode().GetActual() == 1;
  }, 30000));
  EXPECT_EQ(rig.CountSent("ATD420123456\r"), 1);
  rig.modem.Calls().CallBySerial(serial)->RequestCallHangup();
  EXPECT_TRUE(WaitFor([&] { return rig.modem.Calls().CallCount() == 0 && rig.modem.DataMode().GetActual() == 0; }, 30000));
}

TEST(ModemReadyOverPty, WrongStoredPinIsSentOnceAndTheModemNeverGetsReady)
{
  ModemOnPty rig("9999");
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  const auto entries = [&] { return rig.CountSent("+CPIN=\""); };
  ASSERT_TRUE(WaitFor([&] { return entries() == 1; }, 30000));
  // The refusal is followed by further state reads, still without a second entry.
  const int queries = rig.CountSent("+CPIN?");
  ASSERT_TRUE(WaitFor([&] { return rig.CountSent("+CPIN?") > queries; }, 15000));
  rig.modem.Restart();
  const int afterRestart = rig.CountSent("+CPIN?");
  ASSERT_TRUE(WaitFor([&] { return rig.CountSent("+CPIN?") > afterRestart; }, 15000));
  WaitFor([] { return false; }, 1500); // time for a wrongly repeated entry to show
  EXPECT_EQ(entries(), 1);
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  EXPECT_EQ(rig.modem.CommandCPIN().State(), vzmpCPINWantPIN);
  EXPECT_EQ(std::count(rig.received.begin(), rig.received.end(), "ERROR\r\n"), 1); // the one refusal
  EXPECT_EQ(std::count(rig.states.begin(), rig.states.end(), vzmpCPINReady), 0);
  EXPECT_EQ(rig.CountSent("ATD"), 0);
}

} // namespace
