// The locks peripheral follows "+CLCK" typed by others and hands the status on.
#include "ModemRig.h"
#include "modem/VZelModemPerif_Locks.h"
#include "tools/modemsim/PhoneStore.h"

#include <gtest/gtest.h>

namespace {

using kxtest::ModemRig;

// Drives the peripheral inside a simulated modem and collects in `statuses` every string it fires
// through `changed`. Members are destroyed in reverse order, so `changed`, whose address the
// peripheral is given, is declared before `rig` to outlive it.
class LocksPerif : public ::testing::Test {
protected:
  void SetUp() override
  {
    changed.Set(this, [this](void*, const std::string& v) { statuses.push_back(v); });
    // The `unique_ptr` goes to the modem, so `perif` only borrows and must not be deleted here.
    perif = static_cast<VZelModemPerif_Locks*>(
        rig.modem.AddPerif(std::make_unique<VZelModemPerif_Locks>(&rig.modem, &changed, record)));
    ASSERT_TRUE(rig.ReachCommandMode());
  }
  // Types a line into the terminal as a user would.
  bool Type(const std::string& line)
  {
    rig.modem.SendLineNow(rig.Now(), line);
    // An empty `Pending()` alone is not enough: the peripheral must also have stopped waiting.
    // False means this did not happen within 20000 of the rig's time.
    return rig.RunUntil([&] { return rig.modem.Pending().empty() && perif->WaitState() == VZelModemPerif_Locks::Awaited::Nothing; }, 20000);
  }

  modemsim::PhoneStore store; // outlives the simulator that answers from it
  VZelModemPerifRecord_Locks record{&rig.modem};
  TNotifyStringEvent changed;
  std::vector<std::string> statuses;
  ModemRig rig;
  VZelModemPerif_Locks* perif = nullptr;
};

TEST_F(LocksPerif, QueryWithTwoStatusLinesFiresOnceForTheFirst)
{
  modemsim::Rule r;
  r.command = "+CLCK=*";
  r.lines = {"+CLCK: 1,1", "+CLCK: 0,2"};
  rig.sim.rules.push_back(r);
  ASSERT_TRUE(Type("AT+CLCK=\"SC\",2"));
  // The status is the first field, so "+CLCK: 1,1" gives "1"; the second line would have given
  // "0".
  EXPECT_EQ(std::vector<std::string>{"1"}, statuses);
  EXPECT_FALSE(perif->IsBusy());
  EXPECT_TRUE(perif->IsReady());
}

TEST_F(LocksPerif, SimulatedPhoneLocksWithItsPasswordAndTellsTheStatus)
{
  store.install(rig.sim);
  ASSERT_TRUE(Type("AT+CLCK=\"FD\",1,\"0000\""));
  EXPECT_EQ(0, store.locks["FD"]);
  rig.Run(50); // the next line goes in a pass of its own
  ASSERT_TRUE(Type("AT+CLCK=\"FD\",1,\"1234\""));
  EXPECT_EQ(1, store.locks["FD"]);
  rig.Run(50);
  ASSERT_TRUE(Type("AT+CLCK=\"FD\",2"));
  // Only the final query reports a status; neither the refused nor the accepted lock command adds
  // an entry.
  EXPECT_EQ(std::vector<std::string>{"1"}, statuses);
  EXPECT_TRUE(perif->IsReady());
}

TEST_F(LocksPerif, ErrorToAReadEndsTheWait)
{
  modemsim::Rule r;
  r.command = "+CLCK?";
  r.final = "ERROR";
  rig.sim.rules.push_back(r);
  // `Type` returns true only once the wait state is back to `Nothing`, so this line already checks
  // that the error ended the wait.
  ASSERT_TRUE(Type("AT+CLCK?"));
  EXPECT_FALSE(perif->IsBusy());
  EXPECT_TRUE(statuses.empty());
}

// Errors to the test and set forms are answers the peripheral expects; an error to a read is not.
TEST_F(LocksPerif, ErrorsToTestAndSetAreExpected)
{
  for (const char* command : {"+CLCK=?", "+CLCK=*", "+CLCK?"}) {
    modemsim::Rule r;
    r.command = command;
    r.final = "ERROR";
    rig.sim.rules.push_back(r);
  }
  const struct {
    const char* line;
    // The result the modem keeps afterwards: 4 is the numeric code of ERROR, 0 that of OK, so an
    // expected error is kept as 0.
    int32_t resultCopy;
  } kCases[] = {{"AT+CLCK=?", 0}, {"AT+CLCK=\"SC\",2", 0}, {"AT+CLCK?", 4}};
  for (const auto& c : kCases) {
    ASSERT_TRUE(Type(c.line)) << c.line;
    EXPECT_EQ(c.resultCopy, rig.modem.LastResultCopy()) << c.line;
    rig.Run(50);
  }
  EXPECT_TRUE(statuses.empty());
}

TEST_F(LocksPerif, StatusWithoutASetCommandFiresNothing)
{
  bool final = false, handled = false;
  const std::string line = "+CLCK: 1\r\n";
  // The line is handed over directly, with no command taken before it: it still ends as final but
  // fires no status.
  perif->LineReceived(rig.Now(), &line, final, handled);
  EXPECT_TRUE(final);
  EXPECT_TRUE(statuses.empty());
}

TEST_F(LocksPerif, PasswordIsNotKept)
{
  std::string cmd = "+CLCK=\"SC\",1,\"1234\"";
  perif->TakeCommand(rig.Now(), cmd);
  EXPECT_TRUE(cmd.empty());
  // The facility and mode stay, the third parameter is dropped.
  EXPECT_EQ("\"SC\",1", perif->Parameters());
}

struct TimeCase {
  const char* command;
  uint32_t extra;
};
class LocksTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LocksTime, FixedDiallingIsQuicker)
{
  VZelDECTModem modem;
  VZelModemPerifRecord_Locks record(&modem);
  VZelModemPerif_Locks perif(&modem, nullptr, record);
  // Starting from 0, the budget ends up as exactly what the peripheral added.
  uint32_t budget = 0;
  std::string cmd = GetParam().command;
  const std::string before = cmd;
  perif.AddResponseTime(budget, cmd);
  EXPECT_EQ(GetParam().extra, budget);
  EXPECT_EQ(before, cmd);
}

// FD adds 2000 with or without quotes and in either case; other facilities add 10000, also when
// another command is joined on. A read or a foreign command adds nothing.
INSTANTIATE_TEST_SUITE_P(Table, LocksTime,
                         ::testing::Values(TimeCase{"+CLCK=FD,2", 2000}, TimeCase{"+clck=\"fd\",2", 2000},
                                           TimeCase{"+CLCK=\"SC\",2", 10000}, TimeCase{"+CLCK=AO,2;+CSQ", 10000},
                                           TimeCase{"+CLCK?", 0}, TimeCase{"+CSQ", 0}));

} // namespace
