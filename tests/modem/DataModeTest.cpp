// Mode switchers and the data-mode peripheral: escapes, probes, replies, "O", Bypass, channel settings.
#include "ModemRig.h"
#include "modem/VZelDECTModemModeSwitcher.h"

#include <gtest/gtest.h>

namespace {

using kxtest::ModemRig;

// True when the node at index has both directions open and every other node has both closed. An
// index no node has gives true only when all nodes are closed.
bool OnlyEnabled(VZelDECTModem& m, int index)
{
  for (int i = 0; i < m.ChildNodeCount(); ++i)
    if (m.ChildNode(i)->GetDirectionEnabled(0) != (i == index) || m.ChildNode(i)->GetDirectionEnabled(1) != (i == index))
      return false;
  return true;
}

TEST(DataMode, EscapeAfterQuietTimeAnsweredOkGoesToCommandMode)
{
  ModemRig rig;
  ASSERT_TRUE(rig.ReachCommandMode());
  // A call is up and the device protocol talks through it.
  rig.sim.startCall(rig.Now());
  // SetActual writes the mode into the record directly, with nothing sent, so the test starts in
  // data mode without a dial.
  rig.modem.DataMode().SetActual(1);
  ASSERT_TRUE(OnlyEnabled(rig.modem, 1));
  rig.modes.clear();
  // Lines(from) and sentAt[from + 1] count from here, which leaves out what ReachCommandMode sent.
  const size_t from = rig.sent.size();
  uint32_t t = rig.Now();
  rig.root.SendComData(t, "device bytes");
  const uint32_t lastData = rig.Now();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Mode() == 0; }, 10000));
  ASSERT_EQ(rig.Lines(from), (std::vector<std::string>{"device bytes", "+++"}));
  // The escape has to wait 2000 ms after the last device byte. The further 20 ms leave room for
  // the pass that notices the time is up.
  EXPECT_GE(rig.sentAt[from + 1] - lastData, 2000u);
  EXPECT_LE(rig.sentAt[from + 1] - lastData, 2020u);
  EXPECT_EQ(rig.modes, std::vector<int32_t>{0});
  EXPECT_TRUE(OnlyEnabled(rig.modem, 0));
  EXPECT_EQ(rig.sim.escapes(), 1);
}

TEST(DataMode, TrafficIsReportedAsLinesInCommandModeAndAsDataInACall)
{
  ModemRig rig;
  ASSERT_TRUE(rig.ReachCommandMode());
  std::vector<std::string> seen;
  rig.modem.OnComTransferData.Set(&seen, [&](void*, uint32_t, std::string_view d, bool brk, VZelTerminal_LineType t) {
    // Indexed by the line type's value, so the order here must follow the enum: 0 in, 1 out, 2
    // inbin, 3 outbin.
    static const char* const kTypes[] = {"in", "out", "inbin", "outbin"};
    seen.push_back(std::string(kTypes[t]) + (brk ? "|" : " ") + std::string(d));
  });
  uint32_t t = rig.Now();
  rig.root.SendComData(t, "AT\r");
  rig.channel.Receive("OK\r\n");
  rig.modem.DataMode().SetActual(1);
  rig.root.SendComData(t, "12345678");
  rig.channel.Receive("abcdefgh");
  // The bar stands for a set break flag: lines in command mode carry it, chunks of call data do
  // not.
  EXPECT_EQ(seen, (std::vector<std::string>{"out|AT\r", "in|OK\r\n", "outbin|12345678", "inbin|abcdefgh"}));
}

TEST(DataMode, UnansweredEscapeSendsNulEscThenProbes)
{
  ModemRig rig;
  rig.sim.echo = false;
  rig.sim.silent = true;
  // The engine starts by itself with the mode unknown, so its first three sends come without any
  // request.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.sent.size() >= 3; }, 10000));
  // The length 2 is needed because the text begins with NUL, which would otherwise end the string
  // at once.
  ASSERT_EQ(rig.Lines(0), (std::vector<std::string>{"+++", std::string("\0\x1B", 2), "AT\r"}));
  // Two waits follow each other: 1500 ms for an answer to "+++", then 300 ms between NUL ESC and
  // the first probe.
  EXPECT_GE(rig.sentAt[1] - rig.sentAt[0], 1500u);
  EXPECT_LE(rig.sentAt[1] - rig.sentAt[0], 1520u);
  EXPECT_GE(rig.sentAt[2] - rig.sentAt[1], 300u);
  EXPECT_LE(rig.sentAt[2] - rig.sentAt[1], 320u);
}

TEST(DataMode, SilentModemTurnsPresenceFalseAfterThreeProbes)
{
  ModemRig rig;
  rig.sim.silent = true;
  rig.channel.SetConfigAsString("\"P\",9600");
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.Present().GetActual() == TristateFalse; }, 60000));
  // The list took the channel's settings, the only ones it has.
  EXPECT_EQ(rig.modem.DataMode().CommConfigs, std::vector<std::string>{"\"P\",9600"});
  // Two escapes, then bare probes.
  EXPECT_EQ(std::count(rig.sent.begin(), rig.sent.end(), "+++"), 2);
  // Silence settles presence but says nothing about the mode, which stays undetermined.
  EXPECT_EQ(rig.modem.DataMode().GetActual(), VZelRecordIRO::kUndetermined);
}

TEST(DataMode, SilentModemMovesTheChannelToTheNextSettings)
{
  ModemRig rig;
  rig.sim.silent = true;
  rig.channel.SetConfigAsString("\"P\",9600,8");
  // The channel's "P",9600,8 matches the second entry, as the star takes any port and the entry
  // names no third field. That is the end of the list, so the next settings are the first entry,
  // 19200.
  rig.modem.DataMode().CommConfigs = {"\"P\",19200", "*,9600"};
  rig.modem.Restart();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.channel.GetConfigAsString() == "\"P\",19200"; }, 60000));
  EXPECT_EQ(rig.modem.Present().GetActual(), TristateFalse); // the last entry had been tried
}

// The entry is the pattern and current is what the channel reports; the two are not
// interchangeable.
struct MatchCase {
  const char* entry;
  const char* current;
  bool match;
};

class ConfigMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ConfigMatching, ComparesFieldByField)
{
  EXPECT_EQ(CommConfigMatches(GetParam().entry, GetParam().current), GetParam().match);
}

// A star or an empty field matches anything, and fields beyond the entry's last are not compared:
// "P",,8 accepts "P",19200,8, and the empty entry accepts any of them, here "P".
INSTANTIATE_TEST_SUITE_P(Cases, ConfigMatching,
                         ::testing::Values(MatchCase{"\"P\",9600", "\"P\",9600,8", true},
                                           MatchCase{"*,9600", "\"Q\",9600", true},
                                           MatchCase{"\"P\",,8", "\"P\",19200,8", true},
                                           MatchCase{"\"P\",19200", "\"P\",9600", false},
                                           MatchCase{"", "\"P\"", true}));

TEST(DataMode, BypassEnablesOnlyTheDataNodeAndSendsNothing)
{
  ModemRig rig;
  ASSERT_TRUE(rig.ReachCommandMode());
  rig.modes.clear();
  rig.presence.clear();
  const size_t from = rig.sent.size();
  rig.modem.DataMode().SetBypass(true);
  // Checked before the clock runs: the switch to data mode is announced within SetBypass itself.
  EXPECT_EQ(rig.modes, std::vector<int32_t>{1});
  EXPECT_TRUE(OnlyEnabled(rig.modem, 1));
  // A waiting command gives the engine something to send, so the unchanged count below shows that
  // bypass holds it back.
  rig.modem.script->queue.push_back({"+CSQ"});
  // Five times the 2000 ms quiet time, long enough for an escape to show if one were still made.
  rig.Run(10000);
  EXPECT_EQ(rig.sent.size(), from);
  EXPECT_TRUE(rig.presence.empty());
  rig.modem.Restart();
  EXPECT_FALSE(rig.modem.DataMode().GetBypass());
}

TEST(DataMode, OReturnsAnEstablishedCallToDataMode)
{
  ModemRig rig;
  rig.sim.startCall(rig.Now()); // the modem carries a call; the engine escapes first
  ASSERT_TRUE(rig.ReachCommandMode());
  // The call is still held while commands are taken, the state from which "O" can resume it.
  ASSERT_EQ(rig.sim.mode(), modemsim::ModemSim::Mode::OnlineCommand);
  // WantedValue is only a request: the engine has to send "O" and see its result before the actual
  // mode changes.
  rig.modem.DataMode().WantedValue = 1;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Mode() == 1; }, 10000));
  EXPECT_EQ(rig.sim.mode(), modemsim::ModemSim::Mode::Data);
  EXPECT_TRUE(OnlyEnabled(rig.modem, 1));
  // And back to command mode when that is wanted again.
  rig.modem.DataMode().WantedValue = 0;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Mode() == 0; }, 10000));
  // One escape at the start to reach command mode and one to leave the resumed call.
  EXPECT_EQ(rig.sim.escapes(), 2);
}

TEST(DataMode, FourRefusedOsGiveUpTheDataMode)
{
  ModemRig rig;
  modemsim::Rule refuse;
  refuse.command = "O";
  refuse.final = "ERROR";
  rig.sim.rules.push_back(refuse);
  ASSERT_TRUE(rig.ReachCommandMode());
  rig.modem.DataMode().WantedValue = 1;
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 60000));
  EXPECT_EQ(rig.errors, std::vector<int>{VZelDECTModemError_FailedSwitchToDatamode});
  EXPECT_EQ(std::count(rig.sim.commandLines().begin(), rig.sim.commandLines().end(), "O"), 4);
  // After giving up, the mode counts as unknown again, although the modem was last answering
  // commands.
  EXPECT_EQ(rig.Mode(), VZelRecordIRO::kUndetermined);
}

// The recognisers fed by hand: what they accept as a reply of a modem in command mode.
struct ReplyCase {
  int switcher; // 0 Plus3OKrn (after "+++"), 1 UATXrOKrn (after "AT\r")
  std::string reply;
  bool commandMode;
  bool quietAfter = false; // the modem then stays quiet a while
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, SetCommandModeOnlyForAReply)
{
  kxtest::FakeClock clock;
  kxtest::TestModem m;
  auto& rec = m.DataMode();
  if (GetParam().switcher == 0) rec.SetActual(1);
  // If the record already stood at 0, the final check would pass without any reply being
  // recognised.
  ASSERT_TRUE(rec.GetActual() != 0);
  VZelDECTModemModeSwitcher& s = *m.Switcher(GetParam().switcher);
  uint32_t now = platform::TickCount();
  if (GetParam().switcher == 0) {
    now += 2500; // after the quiet time an escape may start
    // This tick notices that the quiet time has passed; without it the pluses would count as
    // ordinary data.
    s.Tick(rec, now, m.Timeouts());
    for (char c : std::string("+++")) s.SentChar(rec, uint8_t(c), now);
  } else {
    for (char c : std::string("AT\r")) s.SentChar(rec, uint8_t(c), now);
  }
  for (char c : GetParam().reply) s.ReceivedChar(rec, uint8_t(c), now);
  if (GetParam().quietAfter) {
    // A CR alone may be the first half of CR LF, so such a result counts only once the line stays
    // quiet.
    now += 150;
    s.Tick(rec, now, m.Timeouts());
  }
  EXPECT_EQ(rec.GetActual() == 0, GetParam().commandMode) << GetParam().reply;
}

// The pairs show the limits: "AT\r0\r" counts only with quiet after it, while "\rOK\rAT" needs
// none because the next character is no LF. "+CSQ: 1,0" ends in 0 but is no numeric result.
INSTANTIATE_TEST_SUITE_P(
    Cases, Replies,
    ::testing::Values(ReplyCase{0, "\r\nOK\r\n", true}, ReplyCase{0, "0\r\n", true}, ReplyCase{0, "4\r\n", true},
                      ReplyCase{0, "\r\nERROR\r\n", true}, ReplyCase{0, "004\r\n", true}, ReplyCase{0, "X00\r\n", true},
                      ReplyCase{0, "\r\nOK\r", false}, ReplyCase{0, "\r\nNO CARRIER\r\n", false},
                      ReplyCase{1, "\r\nOK\r\n", true}, ReplyCase{1, "\r\nERROR\r\n", true},
                      ReplyCase{1, "\r\n+CME ERROR: 10\r\n", true}, ReplyCase{1, "\r\n+CMS ERROR: 3\r\n", true},
                      ReplyCase{1, "\r\nCOMMAND NOT SUPPORT\r\n", true}, ReplyCase{1, "\n0\r\n", true},
                      ReplyCase{1, "\r\n+CSQ: 1\r\n", false}, ReplyCase{1, "\r\n+CSQ: 1,0\r\n", false},
                      // numeric results (V0) end in CR alone, with the echo before them or without
                      ReplyCase{1, "AT\r0\r", true, true}, ReplyCase{1, "0\r", true, true},
                      ReplyCase{1, "AT\r0\r", false},
                      // lines ended by CR alone or CR CR LF
                      ReplyCase{1, "\rOK\r", true, true}, ReplyCase{0, "\rOK\r", true, true},
                      ReplyCase{1, "\r\r\nOK\r\r\n", true}, ReplyCase{0, "\r\r\nOK\r\r\n", true},
                      // and by LF alone, at once
                      ReplyCase{1, "\nOK\n", true}, ReplyCase{0, "\nOK\n", true}, ReplyCase{1, "\nERROR\n", true},
                      ReplyCase{1, "\rOK\rAT", true}));

TEST(DataMode, EarlyPlusesAreNoEscape)
{
  kxtest::FakeClock clock;
  kxtest::TestModem m;
  auto& rec = m.DataMode();
  rec.SetActual(1);
  VZelDECTModemModeSwitcher& s = *m.Switcher(0);
  uint32_t now = platform::TickCount() + 1000;
  s.SentChar(rec, 'x', now);
  // One millisecond short of the 2000 counted from the 'x'.
  now += 1999;
  s.Tick(rec, now, m.Timeouts());
  for (char c : std::string("+++")) s.SentChar(rec, uint8_t(c), now);
  EXPECT_EQ(s.ExprPointer(), VZelDECTModemModeSwitcher_Plus3OKrn::psQuiet);
  EXPECT_TRUE(s.IsIdle());
}

// The channel cycling resets the switchers with the live tick while the pass goes on with the Now
// it began with, a few milliseconds earlier: the quiet time before an escape still runs in full.
TEST(DataMode, ResetAheadOfThePassWaitsTheWholeQuietTime)
{
  kxtest::FakeClock clock;
  kxtest::TestModem m;
  auto& rec = m.DataMode();
  rec.SetActual(1);
  VZelDECTModemModeSwitcher& s = *m.Switcher(0);
  // The reset lies 3 ms ahead of the clock, as a live tick would be ahead of the pass's own time.
  uint32_t stamp = platform::TickCount() + 3;
  s.Reset(stamp);
  // At stamp - 2 the unsigned difference to the reset is 4294967294, which a plain comparison
  // would take for a long quiet time. At stamp + 2000 the wait is still on, since the time must be
  // exceeded.
  for (uint32_t at : {stamp - 2, stamp - 1, stamp, stamp + 2000}) {
    uint32_t now = at;
    s.Tick(rec, now, m.Timeouts());
    EXPECT_EQ(s.ExprPointer(), VZelDECTModemModeSwitcher_Plus3OKrn::psQuiet) << int(at - stamp);
  }
  // The first tick past the limit, 2001 ms after the reset, allows the escape.
  uint32_t now = stamp + 2001;
  s.Tick(rec, now, m.Timeouts());
  EXPECT_EQ(s.ExprPointer(), VZelDECTModemModeSwitcher_Plus3OKrn::psEscapeMay);
}

} // namespace
