// The GSM modem component against kx-modemsim on a pseudo-terminal with a PIN-locked SIM: with the
// right stored PIN it unlocks, registers, becomes ready and dials; with a wrong one it sends the
// code once, also across a restart, and never becomes ready.
#include "ModemPtyRig.h"
#include "comm/TVZSComm32.h"
#include "comm/VZelTopDistributor.h"
#include "modem/VZelModem.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using kxtest::WaitFor;

// What the component reports, line by line.
struct Reports {
  int CountSent(const std::string& prefix) const
  {
    return int(std::count_if(sent.begin(), sent.end(), [&](const std::string& l) { return l.find(prefix) != std::string::npos; }));
  }
  // The index in `order` of the first command sent after the answer starting with `answer` to the
  // first command holding `asked` sent from `from` on; -1 while there is none. An answer to a
  // command sent before `from` may still be on its way on a slow line.
  int CommandAfterAnswer(size_t from, const std::string& asked, const std::string& answer) const
  {
    size_t i = from;
    while (i < order.size() && !(order[i].first && order[i].second.find(asked) != std::string::npos)) ++i;
    for (++i; i < order.size(); ++i)
      if (!order[i].first && order[i].second.rfind(answer, 0) == 0)
        for (size_t j = i + 1; j < order.size(); ++j)
          if (order[j].first) return int(j);
    return -1;
  }
  std::vector<std::string> sent, received;
  std::vector<std::pair<bool, std::string>> order;  // both directions as they came; true: sent
  std::string in;  // received bytes not yet a whole line
  std::vector<VZelModemPerifCPINState> states;
};

// The component on the simulator's pseudo-terminal; the reports come first, as the modem reports
// into them while the rig starts.
class PinModemOnPty : public Reports, public kxtest::ModemOnPty<> {
public:
  PinModemOnPty(const std::string& storedPin, unsigned pace)
      : kxtest::ModemOnPty<>(QStringList{"--guard", "200", "--dial-delay", "300"} + kxtest::PaceOptions(pace), [this, storedPin](VZelModem& m) {
          m.Timeouts().AfterBoot = 400; // above the simulator's guard time
          m.CommandCPIN().PIN = storedPin;
          // The operation options of the main window's modem.
          m.Operation().detectFixed = true;
          m.Operation().workCCLK = m.Operation().workCALA = m.Operation().workBatt = false;
          m.OnComTransferData.Set(this, [this](void*, uint32_t, std::string_view d, bool, VZelTerminal_LineType t) {
            if (t == VZelTerminal_ltOutLine) {
              sent.emplace_back(d);
              order.emplace_back(true, std::string(d));
            } else if (t == VZelTerminal_ltInLine) {
              // Shown as the bytes come: the lines are what they add up to.
              in.append(d);
              for (size_t end; (end = in.find('\n')) != std::string::npos; in.erase(0, end + 1)) {
                received.push_back(in.substr(0, end + 1));
                order.emplace_back(false, received.back());
              }
            }
          });
          m.ChangedCPIN.Set(this, [this](void*, VZelModemPerifCPINState s) { states.push_back(s); });
        })
  {
  }
};

// The modem's answers as fast as the simulator gives them and as real lines hand them over.
class ModemReadyOverPty : public ::testing::TestWithParam<unsigned> {};

TEST_P(ModemReadyOverPty, RightStoredPinUnlocksRegistersAndDials)
{
  PinModemOnPty rig("1234", GetParam());
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  ASSERT_TRUE(WaitFor([&] { return rig.modem.IsReadyToGo(); }, 30000));
  EXPECT_EQ(rig.CountSent("+CPIN=\"1234\""), 1);
  EXPECT_EQ(rig.modem.CommandCPIN().State(), vzmpCPINReady);
  EXPECT_EQ(rig.modem.Identity().ICCID().Text, "8942000000000000001");
  EXPECT_EQ(rig.modem.Network().Signal, 20);

  const uint64_t serial = rig.DialData("420123456");
  ASSERT_TRUE(WaitFor([&] { return rig.InDataCall(serial); }, 30000));
  EXPECT_EQ(rig.CountSent("ATD420123456\r"), 1);
  rig.modem.Calls().CallBySerial(serial)->RequestCallHangup();
  EXPECT_TRUE(WaitFor([&] { return rig.modem.Calls().CallCount() == 0 && rig.modem.DataMode().GetActual() == 0; }, 30000));
}

TEST_P(ModemReadyOverPty, WrongStoredPinIsSentOnceAndTheModemNeverGetsReady)
{
  PinModemOnPty rig("9999", GetParam());
  ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
  const auto entries = [&] { return rig.CountSent("+CPIN=\""); };
  ASSERT_TRUE(WaitFor([&] { return entries() == 1; }, 30000));
  // The refusal is followed by further state reads, still without a second entry.
  const int queries = rig.CountSent("+CPIN?");
  ASSERT_TRUE(WaitFor([&] { return rig.CountSent("+CPIN?") > queries; }, 15000));
  const size_t restart = rig.order.size();
  rig.modem.Restart();
  // A wrongly repeated entry would be the first command after the restart's state read is
  // answered, so the check waits for that exchange, not for a time.
  ASSERT_TRUE(WaitFor([&] { return rig.CommandAfterAnswer(restart, "+CPIN?", "+CPIN:") >= 0; }, 15000));
  EXPECT_EQ(entries(), 1);
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  EXPECT_EQ(rig.modem.CommandCPIN().State(), vzmpCPINWantPIN);
  EXPECT_EQ(std::count(rig.received.begin(), rig.received.end(), "ERROR\r\n"), 1); // the one refusal
  EXPECT_EQ(std::count(rig.states.begin(), rig.states.end(), vzmpCPINReady), 0);
  EXPECT_EQ(rig.CountSent("ATD"), 0);
}

INSTANTIATE_TEST_SUITE_P(Pace, ModemReadyOverPty, ::testing::ValuesIn(kxtest::kPaces),
                         [](const auto& info) { return kxtest::PaceName(info.param); });

} // namespace
