// The operation peripheral's clock, alarms and battery in the modem component against the
// simulated modem, and its answers that must be left alone.
#include "ModemRig.h"
#include "foundation/DateText.h"
#include "modem/VZelModem.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The component with every operation group worked on; a scripted peripheral in the locks slot
// sends what a user would type.
struct OpRig : kxtest::GsmNetworkRig<VZelModem> {
  OpRig()
  {
    // The raw pointer is taken before the move, because the slot owns the script from then on.
    auto s = std::make_unique<kxtest::ScriptPerif>(&modem);
    script = s.get();
    modem.SetSlotPerif(VZelModem::SlotLocks, std::move(s));
    modem.ChangedOperationCCLK.Set(this, [this](void*) { ++clockChanges; });
    modem.ChangedOperationCALA.Set(this, [this](void*) { ++alarmChanges; });
    modem.ChangedOperationBatt.Set(this, [this](void*) { ++batteryChanges; });
  }
  // Looked up in its slot on each use, so no pointer to the peripheral is stored in the rig.
  VZelModemPerif_Operation& Perif() { return *modem.SlotAs<VZelModemPerif_Operation>(VZelModem::SlotOperation); }
  // Counts command lines that contain the text; a line holding it twice counts once. A longer text
  // narrows the match: "+CCLK=\"" finds settings of the clock but not "+CCLK?".
  int CountSent(const std::string& text) const
  {
    return int(std::count_if(sim.commandLines().begin(), sim.commandLines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  void Type(const char* command)
  {
    // The count is taken before queueing, so typing the same command a second time waits for the
    // new line and is not satisfied by the old one.
    const int sent = CountSent(command);
    script->queue.push_back({command, true, true});
    RunUntil([&] { return CountSent(command) > sent; }, 10000);
    // The wait above ends when the command has been sent; this run leaves time for its answer to
    // arrive and be read.
    Run(300);
    script->outstanding.clear();
  }
  kxtest::ScriptPerif* script = nullptr;
  int clockChanges = 0, alarmChanges = 0, batteryChanges = 0;
};

// Dates and clock offsets are counted in days, so a second is 1/86400.
constexpr double kSecond = 1.0 / 86400;

TEST(OperationClock, ReadAndSetToTheWantedOffset)
{
  OpRig rig;
  VZelModemPerifRecord_Operation& r = rig.modem.Operation();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Perif().Support(VZelModemPerif_Operation::CCLK) == 1; }, 30000));
  // The simulated clock stands at noon, half a day past the date.
  const double modemTime = MakeDate(2026, 12, 14) + 0.5;
  // The offset is modem time minus the computer's time. Two seconds of slack cover the steps of a
  // clock read in whole seconds and the time since the reading.
  EXPECT_NEAR(r.CCLKofs, modemTime - platform::Now(), 2 * kSecond);
  EXPECT_GT(rig.clockChanges, 0);

  r.WantedCCLKofs = 1.0 / 24; // an hour ahead
  ASSERT_TRUE(rig.RunUntil([&] { return std::fabs(r.CCLKofs - r.WantedCCLKofs) <= kSecond; }, 10000));
  // The opening quote tells a setting from the queries. One setting must be enough.
  EXPECT_EQ(rig.CountSent("+CCLK=\""), 1);
  // "yy/MM/dd,hh:mm:ss" takes 17 characters, so the zone starts at position 17. The clock is
  // compared in two halves because the wanted text is checked without its zone.
  EXPECT_EQ(rig.net->clock.substr(17), "+04"); // the modem's time zone is kept
  EXPECT_EQ(rig.net->clock.substr(0, 17), VZelModemPerif_Operation::ClockText(platform::Now() + 1.0 / 24).substr(0, 17));
  // Once the offset is within a second of the wanted one, the clock must not be set over and over.
  rig.Run(20000);
  EXPECT_EQ(rig.CountSent("+CCLK=\""), 1);

  // A restart drops what was wanted.
  rig.modem.Restart();
  EXPECT_EQ(r.WantedCCLKofs, VZelModemPerifRecord_Operation::kNoClock);
  // 0.75 of a day is 18:00, and seven seconds are added.
  EXPECT_EQ(VZelModemPerif_Operation::ClockText(MakeDate(2026, 3, 5) + 0.75 + 7 * kSecond), "26/03/05,18:00:07");
}

TEST(OperationClock, ReadAgainAfterItsPeriod)
{
  OpRig rig;
  // A period this short is raised, so the 20 seconds below hold about 20 / 5 = 4 reads; the bounds
  // of 3 and 5 allow for where in a period the window starts.
  rig.modem.Operation().RepeatCCLK = 1000; // used as 5 s
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Perif().Support(VZelModemPerif_Operation::CCLK) == 1; }, 30000));
  const int reads = rig.CountSent("+CCLK?");
  rig.Run(20000);
  EXPECT_GE(rig.CountSent("+CCLK?") - reads, 3);
  EXPECT_LE(rig.CountSent("+CCLK?") - reads, 5);
}

TEST(OperationAlarms, ListReadFromTheModem)
{
  OpRig rig;
  // Set before the modem is run, so the first list read already holds it.
  rig.net->alarms[2] = "\"26/12/24,07:30:00\",0,\"Wake up\",\"1,2,3,4,5\"";
  const auto& alarms = rig.modem.Operation().Alarms;
  // Alarms are indexed by their own number, so three alarms make a list of four, and entry 0 is
  // left out of the check.
  ASSERT_TRUE(rig.RunUntil([&] {
    return alarms.size() == 4 && std::all_of(alarms.begin() + 1, alarms.end(), [](const auto& a) { return a.Known; });
  }, 30000));
  EXPECT_EQ(alarms[2].Kind, 2);
  EXPECT_EQ(alarms[2].Text, "Wake up");
  EXPECT_DOUBLE_EQ(alarms[2].Time, MakeDate(2026, 12, 24) + 7.5 / 24);
  // Days named in the modem's list, 1 to 5, are stored as 1 and the two others as 2.
  EXPECT_EQ(alarms[2].Days, (std::array<uint8_t, 7>{1, 1, 1, 1, 1, 2, 2}));
  EXPECT_EQ(alarms[2].TextMax, 20);
  // -10000 marks a place without an alarm; Known tells that the modem has been asked about it.
  EXPECT_EQ(alarms[1].Time, -10000); // listed by the test, not set
  EXPECT_TRUE(alarms[1].Known);
  EXPECT_GT(rig.alarmChanges, 0);

  // Typed by the script and not by the peripheral: the list has to follow commands that others
  // send.
  rig.Type("+CALD=2");
  EXPECT_EQ(alarms[2].Time, -10000); // a deleted alarm is no alarm
  EXPECT_TRUE(rig.net->alarms.empty());
  rig.Type("+CALA=\"26/12/31,23:59:00\",3,0,\"Year\"");
  // An alarm without a list of days is of kind 1, the one with days above of kind 2.
  EXPECT_EQ(alarms[3].Kind, 1);
  EXPECT_EQ(alarms[3].Text, "Year");
  EXPECT_DOUBLE_EQ(alarms[3].Time, MakeDate(2026, 12, 31) + (23 * 60 + 59) / 1440.0);
}

TEST(OperationBattery, StateAndLevelAreFollowed)
{
  OpRig rig;
  const auto& b = rig.modem.Operation().Battery;
  // Status 0 means that nothing has been read yet.
  ASSERT_TRUE(rig.RunUntil([&] { return b.Status != 0; }, 30000));
  EXPECT_EQ(b.Status, 1); // on battery
  EXPECT_EQ(b.Level, 75);
  EXPECT_EQ(b.Maximum, 100);
  const int changes = rig.batteryChanges;
  EXPECT_GT(changes, 0);
  // The modem's 1 is stored as 2, one higher, which leaves 0 free for the unknown state. The
  // longer wait covers the two-minute period with ten seconds to spare.
  rig.net->batteryStatus = 1;
  ASSERT_TRUE(rig.RunUntil([&] { return b.Status == 2; }, 130000)); // read again every two minutes
  EXPECT_GT(rig.batteryChanges, changes);
  // The modem is no Siemens and no Ericsson: their battery commands are never sent.
  EXPECT_EQ(rig.CountSent("^SBC"), 0);
  EXPECT_LE(rig.CountSent("*EBCA"), 1);
}

// The last field is the value expected of the peripheral's final flag after the line.
struct IgnoredCase {
  const char* name;
  const char* command; // taken first; "" none
  const char* line;
  bool final;
};

class OperationAnswer : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(OperationAnswer, LeavesTheValuesAlone)
{
  const IgnoredCase& c = GetParam();
  VZelModem modem;
  auto& perif = *modem.SlotAs<VZelModemPerif_Operation>(VZelModem::SlotOperation);
  int changes = 0;
  // Changes of the level and of the battery share one counter, which must stay at 0.
  modem.ChangedOperationCFUN.Set(&changes, [&](void*) { ++changes; });
  modem.ChangedOperationBatt.Set(&changes, [&](void*) { ++changes; });
  // TakeCommand works on a string it may change, hence the copy. An empty one leaves the
  // peripheral expecting no answer.
  std::string commands = c.command;
  perif.TakeCommand(0, commands);
  bool final = false, handled = false;
  const std::string line = c.line;
  perif.LineReceived(0, &line, final, handled);
  EXPECT_EQ(final, c.final);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(modem.Operation().CFUN, vzmpOperation_CFUNState_Unknown);
  EXPECT_EQ(modem.Operation().Battery.Report, -1);
}

// The rows with a question get a bad value for it and are not final. The others come unasked or
// too short and are reported as final.
INSTANTIATE_TEST_SUITE_P(
    Operation, OperationAnswer,
    ::testing::Values(IgnoredCase{"LevelNotListed", "+CFUN?", "+CFUN: 7\r\n", false},
                      IgnoredCase{"ShortBatteryReport", "", "*EBCA: 1,2\r\n", true},
                      IgnoredCase{"UnaskedLevel", "", "+CFUN: 1\r\n", true},
                      IgnoredCase{"UnreadableClock", "+CCLK?", "+CCLK: \"garbage\"\r\n", false}),
    [](const ::testing::TestParamInfo<IgnoredCase>& i) { return std::string(i.param.name); });

TEST(Operation, LongBatteryReportCountsAsAReport)
{
  VZelModem modem;
  auto& perif = *modem.SlotAs<VZelModemPerif_Operation>(VZelModem::SlotOperation);
  bool final = false, handled = false;
  // Seven values make a full report, unlike the two in the table above. It is accepted without a
  // command before it, and it also proves that the modem supports the command.
  const std::string line = "*EBCA: 0,0,0,1,0,75,0\r\n";
  perif.LineReceived(0, &line, final, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(modem.Operation().Battery.Report, 0);
  EXPECT_EQ(perif.Support(VZelModemPerif_Operation::EBCA), 1);
}

TEST(Operation, FormsStoredBeforeTheVersionMarkDetectFixedLines)
{
  VZelModem modem;
  modem.Operation().detectFixed = false;
  // An empty version stands for a form without the mark, and Loaded then turns the detection on
  // although it was off.
  modem.Version = "";
  modem.Loaded();
  EXPECT_TRUE(modem.Operation().detectFixed);
  // Versions from 1 up keep the stored choice. Each gets a fresh modem, so no result carries over
  // to the next.
  for (const char* version : {"1.1", "1", "2.0"}) {
    VZelModem current;
    current.Operation().detectFixed = false;
    current.Version = version;
    current.Loaded();
    EXPECT_FALSE(current.Operation().detectFixed) << version;
  }
  VZelModem older;
  // A mark that is present but below 1 is treated like a missing one.
  older.Version = "0.9";
  older.Loaded();
  EXPECT_TRUE(older.Operation().detectFixed);
}

} // namespace
