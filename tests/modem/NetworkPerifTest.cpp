// The network peripheral in the modem component against the simulated modem: bearer service,
// wanted operator selection, operator lists, packet attach, credit, and the component's events.
#include "ModemRig.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemResponseTimes.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/GsmSimFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The component with an unlocked SIM in the simulated network; a scripted peripheral in the locks
// slot sends what a user would type in the terminal.
struct NetRig : kxtest::GsmNetworkRig<VZelModem> {
  // The base class has already made the card and the simulator when this body runs, so the files
  // can be tied to the same card as the network.
  NetRig()
  {
    modemsim::InstallGsmSimFiles(sim, files, card);
    // The raw pointer is taken before the move, as the slot owns the peripheral from then on; it
    // stays valid only while the peripheral remains in that slot.
    auto s = std::make_unique<kxtest::ScriptPerif>(&modem);
    script = s.get();
    modem.SetSlotPerif(VZelModem::SlotLocks, std::move(s));
  }
  VZelModemPerif_Network& Perif() { return *modem.SlotAs<VZelModemPerif_Network>(VZelModem::SlotNetwork); }
  // Counts lines, not occurrences, and matches anywhere in a line, so a command joined with others
  // is found too. A short text also catches longer commands: "+CBST=7" matches "+CBST=71,0,1".
  int CountSent(const std::string& text) const
  {
    return int(std::count_if(sim.commandLines().begin(), sim.commandLines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  bool Ready() { return RunUntil([this] { return modem.IsReadyToGo(); }, 60000); }
  // Sends commands as typed and waits until the modem answered the last one.
  void Type(std::initializer_list<const char*> commands)
  {
    for (const char* c : commands) {
      // Counted before the command is queued, so the wait ends on a new sending and not on an
      // earlier one of the same text.
      const int sent = CountSent(c);
      script->queue.push_back({c, true, true});
      RunUntil([&] { return CountSent(c) > sent; }, 10000);
      // The wait above ends when the simulator has the command; these 300 simulated ms leave time
      // for its answer to come back.
      Run(300);
      // The script sends nothing while a command is outstanding, so without this the next one
      // would stay in the queue.
      script->outstanding.clear(); // the peripheral that knows the command took it
    }
  }

  std::shared_ptr<modemsim::GsmSimFiles> files = std::make_shared<modemsim::GsmSimFiles>();
  kxtest::ScriptPerif* script = nullptr;
};

struct BearerCase {
  const char* name;
  const char* range;
  // A wanted speed of -1 leaves the modem's own setting alone.
  int wanted;
  const char* set; // the set command expected, "" none
};

class Bearer : public ::testing::TestWithParam<BearerCase> {};

TEST_P(Bearer, WantedSpeedStepsDownToASupportedOne)
{
  const BearerCase& c = GetParam();
  NetRig rig;
  // Set before the clock first runs, so the modem's first question about the range already gets
  // this answer.
  rig.net->cbstRange = c.range;
  std::vector<int> speeds;
  rig.modem.ChangedNetworkCBST.Set(&speeds, [&](void*, int speed, int, int) { speeds.push_back(speed); });
  rig.modem.Network().SetWantedCBSTspeed(c.wanted);
  ASSERT_TRUE(rig.Ready());
  rig.Run(3000);
  // An empty text has the terminator as its first character, which selects the branch where no set
  // command may go out.
  if (*c.set) {
    EXPECT_EQ(rig.CountSent(c.set), 1);
    EXPECT_EQ(rig.modem.Network().CBSTspeed, rig.net->cbst[0]);
    EXPECT_EQ(speeds.back(), rig.net->cbst[0]);
  } else {
    // The prefix covers 7, 70 and 71 at once; the question "+CBST=?" matches neither text and may
    // be sent.
    EXPECT_EQ(rig.CountSent("+CBST=7"), 0);
    EXPECT_EQ(rig.CountSent("+CBST=0"), 0);
  }
  // The bearer service goes first on its line while the model is not known.
  const auto& lines = rig.sim.commandLines();
  const auto test = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("+CBST=?") != std::string::npos; });
  ASSERT_NE(test, lines.end());
  EXPECT_EQ(test->rfind("+CBST=?", 0), 0u) << *test;
}

// Speed 75 is in neither of the first two lists: the one ending at 71 gives 71, while (0,4,6)
// gives 0. Speed 9 against (3,5) gives 3, the first listed.
INSTANTIATE_TEST_SUITE_P(
    Network, Bearer,
    ::testing::Values(BearerCase{"ListEndsAt71", "(0-7,12,14,65,66,68,70,71),(0,1),(0-3)", 75, "+CBST=71,0,1"},
                      BearerCase{"DownToAuto", "(0,4,6),(0,1),(0-3)", 75, "+CBST=0,0,1"},
                      BearerCase{"OtherTakesTheFirstListed", "(3,5),(0,1),(0-3)", 9, "+CBST=3,0,1"},
                      BearerCase{"ModemsOwnStays", "(0-7,71),(0,1),(0-3)", -1, ""}),
    [](const ::testing::TestParamInfo<BearerCase>& i) { return std::string(i.param.name); });

TEST(Network, RefusedBearerIsNotSetAgainBeforeARestart)
{
  NetRig rig;
  // The refusal goes in front of the rules the rig has installed; its star lets it cover the whole
  // "+CBST=7,0,0".
  rig.sim.rules.insert(rig.sim.rules.begin(), modemsim::Rule{"+CBST=7*", {}, "ERROR", {}});
  rig.modem.Network().SetWantedCBSTspeed(7);
  rig.modem.Network().SetWantedCBSTce(0);
  ASSERT_TRUE(rig.Ready());
  rig.Run(3000);
  const int sets = rig.CountSent("+CBST=7,0,0"); // a joined line that failed is retried alone
  EXPECT_GE(sets, 1);
  EXPECT_LE(sets, 2);
  rig.Run(10000);
  EXPECT_EQ(rig.CountSent("+CBST=7,0,0"), sets);
  // The refusal does not change the effective bearer, which still holds the wanted values.
  EXPECT_EQ(rig.Perif().EffectiveBearer(), (std::array<int, 3>{7, 0, 0}));
}

TEST(Network, EventsTellSignalRegistrationAndOperator)
{
  NetRig rig;
  std::vector<int> readings;
  std::vector<int32_t> cells;
  std::vector<std::string> operators;
  rig.modem.ChangedNetworkCSQ.Set(&readings, [&](void*, int s, int) { readings.push_back(s); });
  rig.modem.ChangedNetworkCREG.Set(&cells, [&](void*, VZelModemPerifNetwork_CREGSolic, VZelModemPerifNetwork_CREGValue v,
                                               int32_t, int32_t cell) {
    // Reports without registration are left out, so the last entry is the cell of a registered
    // state.
    if (v == vzmpNetwork_CREGValueRegist) cells.push_back(cell);
  });
  rig.modem.ChangedNetworkCOPS.Set(&operators, [&](void*, VZelModemPerifNetwork_COPSMode, VZelModemPerifNetwork_COPSFormat,
                                                   VZelModemPerif_Network_Operator* o) {
    // The handler must allow for a null operator, noted here as "-".
    operators.push_back(o ? o->Name[0] : "-");
  });
  ASSERT_TRUE(rig.Ready());
  ASSERT_FALSE(readings.empty());
  EXPECT_EQ(readings.back(), 20);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.back(), 0x1234);
  EXPECT_NE(std::find(operators.begin(), operators.end(), "ZEL Mobile"), operators.end());
}

TEST(Network, OperatorListFromTheModem)
{
  NetRig rig;
  int listChanges = 0;
  rig.modem.ChangedNetworkCOPSList.Set(&listChanges, [&](void*) { ++listChanges; });
  ASSERT_TRUE(rig.Ready());
  // Taken once the modem is ready, so list changes during the start do not count for the search.
  const int before = listChanges;
  rig.Type({"+COPS=?"});
  const auto& ops = rig.modem.Network().Operators;
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].Status, 2);
  // Names are indexed by format: 0 the long name, 1 the short one, 2 the numeric code.
  EXPECT_EQ(ops[0].Name[2], "23001");
  EXPECT_EQ(ops[1].Name[0], "Other Net");
  EXPECT_EQ(ops[1].Status, 1);
  EXPECT_EQ(ops[2].Name[1], "CLSD");
  EXPECT_EQ(ops[2].Status, 3);
  EXPECT_GT(listChanges, before);
  EXPECT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 5000));

  // A list search may take minutes: its time replaces the usual one.
  EXPECT_EQ(ModemResponseTime("+COPS=?;+CSQ"), 180000u);
  // Reading the current operator is no search, so it keeps the usual five seconds, in lower case
  // too.
  EXPECT_EQ(ModemResponseTime("+cops?"), 5000u);
}

TEST(Network, WantedFormatAndModeAreSetAndFollowed)
{
  NetRig rig;
  ASSERT_TRUE(rig.Ready());
  VZelModemPerifRecord_Network& r = rig.modem.Network();
  // Writing the field sends nothing by itself; the peripheral picks the wish up while the clock
  // runs, hence the wait for the value read back.
  r.WantedCOPSFormat = vzmpNetwork_COPSFormatShort;
  ASSERT_TRUE(rig.RunUntil([&] { return r.COPSFormat == vzmpNetwork_COPSFormatShort && rig.modem.IsReadyToGo(); }, 10000));
  EXPECT_EQ(rig.net->copsFormat, 1);

  r.WantedCOPSMode = vzmpNetwork_COPSModeManual;
  ASSERT_TRUE(rig.RunUntil([&] { return r.COPSMode == vzmpNetwork_COPSModeManual; }, 20000));
  // Manual mode selects the operator by its numeric code, format 2, which moves the modem away
  // from the short format wanted above.
  EXPECT_EQ(rig.CountSent("+COPS=1,2,\"23001\""), 1);
  EXPECT_EQ(rig.net->copsMode, 1);
  // The format goes back to the wanted one once the operator is read again.
  ASSERT_TRUE(rig.RunUntil([&] { return r.COPSFormat == vzmpNetwork_COPSFormatShort && rig.modem.IsReadyToGo(); }, 20000));

  r.WantedCOPSMode = vzmpNetwork_COPSModeAuto;
  ASSERT_TRUE(rig.RunUntil([&] { return r.COPSMode == vzmpNetwork_COPSModeAuto && rig.modem.IsReadyToGo(); }, 20000));
  EXPECT_EQ(rig.CountSent("+COPS=0"), 1);
  const size_t lines = rig.sim.commandLines().size();
  rig.Run(5000);
  EXPECT_EQ(rig.CountSent("+COPS=0"), 1);
  EXPECT_GE(rig.sim.commandLines().size(), lines);

  // A restart forgets what was wanted.
  rig.modem.Restart();
  EXPECT_EQ(r.WantedCOPSMode, vzmpNetwork_COPSMode_Unknown);
  EXPECT_EQ(r.WantedCOPSFormat, vzmpNetwork_COPSFormat_Unknown);
}

TEST(Network, RefusedFormatIsNotWaitedFor)
{
  NetRig rig;
  rig.sim.rules.insert(rig.sim.rules.begin(), modemsim::Rule{"+COPS=3,1", {}, "ERROR", {}});
  ASSERT_TRUE(rig.Ready());
  rig.modem.Network().WantedCOPSFormat = vzmpNetwork_COPSFormatShort;
  rig.Run(3000);
  // The number of tries is left open; what matters is that it no longer grows in the ten seconds
  // that follow.
  const int sets = rig.CountSent("+COPS=3,1");
  rig.Run(10000);
  EXPECT_EQ(rig.CountSent("+COPS=3,1"), sets);
  EXPECT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 5000));
  // The short name stays unknown, since the modem never gave the operator in that format.
  EXPECT_FALSE(rig.modem.Network().CurrentOperator()->Known[1]);
}

TEST(Network, PacketAttachSetChoosesTheRegistrationCommand)
{
  NetRig rig;
  ASSERT_TRUE(rig.Ready());
  EXPECT_EQ(rig.Perif().Registration(), VZelModemPerif_Network::kCGREG);
  rig.Type({"+CGATT=0"});
  // Shows that the simulator took the detach, so the change of registration command below rests on
  // an accepted set.
  EXPECT_EQ(rig.net->attached, 0);
  EXPECT_EQ(rig.Perif().Registration(), VZelModemPerif_Network::kCREG);
  rig.Type({"+CGATT=1"});
  EXPECT_EQ(rig.Perif().Registration(), VZelModemPerif_Network::kCGREG);
}

TEST(Network, CreditFromAServiceCode)
{
  NetRig rig;
  std::vector<std::string> credits;
  rig.modem.ChangedNetworkCredit.Set(&credits, [&](void*, const std::string& t) { credits.push_back(t); });
  ASSERT_TRUE(rig.Ready());
  rig.Type({"D*101#;"});
  EXPECT_EQ(credits, std::vector<std::string>{"Credit 123.40 CZK"});
  EXPECT_TRUE(rig.Perif().PendingCredit().empty());
  // The marker "C" stands only while a credit request is pending.
  EXPECT_EQ(rig.modem.Markers().find('C'), std::string::npos);
  EXPECT_FALSE(rig.sim.inCall()); // taken as a request, not as a call
}

TEST(Network, CreditFromAnUnstructuredRequest)
{
  NetRig rig;
  rig.net->names[2] = "23003";
  std::vector<std::string> credits;
  rig.modem.ChangedNetworkCredit.Set(&credits, [&](void*, const std::string& t) { credits.push_back(t); });
  ASSERT_TRUE(rig.Ready());
  rig.Type({"+CUSD=1,\"*22#\",15"});
  EXPECT_EQ(rig.Perif().PendingCredit(), "*22#");
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  EXPECT_NE(rig.modem.Markers().find('C'), std::string::npos);
  // Put straight into the channel, past the simulated line, so the test decides when the answer
  // comes.
  rig.channel.Receive("\r\n+CUSD: 0,\"Credit 99 CZK\",15\r\n");
  rig.Run(100);
  EXPECT_EQ(credits, std::vector<std::string>{"Credit 99 CZK"});
  EXPECT_TRUE(rig.Perif().PendingCredit().empty());

  // Without an answer the request holds the modem for a minute.
  rig.Type({"+CUSD=1,\"*22#\",15"});
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  // With the wait below this brackets the hold: still there after 50 seconds, gone within 15 more.
  rig.Run(50000);
  EXPECT_FALSE(rig.modem.IsReadyToGo());
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 15000));
  EXPECT_TRUE(rig.Perif().PendingCredit().empty());
  // Running out of time reports no credit, so only the first answer is in the list.
  EXPECT_EQ(credits.size(), 1u);
}

TEST(Network, CreditFromTheCallMeters)
{
  NetRig rig;
  std::vector<std::string> credits;
  rig.modem.ChangedNetworkCredit.Set(&credits, [&](void*, const std::string& t) { credits.push_back(t); });
  ASSERT_TRUE(rig.Ready());
  rig.Type({"+CPUC?", "+CACM?", "+CAMM?"});
  ASSERT_FALSE(credits.empty());
  EXPECT_EQ(credits.back(), "600 CZK"); // (0x100 - 0x10) * 2.50
  // Meters from the SIM's files count too.
  rig.Type({"+CRSM=242,28473", "+CRSM=178,28473,1,4,3", "+CRSM=176,28471,0,0,3"});
  EXPECT_EQ(rig.modem.Network().ACM, 0x2A);
  EXPECT_EQ(rig.modem.Network().ACMmax, 0x100);
  // The price of 2.50 read before still holds: (0x100 - 0x2A) * 2.50 = 214 * 2.50 = 535.
  EXPECT_EQ(credits.back(), "535 CZK");
}

TEST(Network, ChangeGroupsWaitForTheOutermostUpdate)
{
  // No rig is needed, as the change groups are marked and fired by direct calls on the record.
  VZelModem modem;
  std::vector<std::string> fired;
  modem.ChangedNetworkCSQ.Set(&fired, [&](void*, int, int) { fired.push_back("CSQ"); });
  modem.ChangedNetworkCredit.Set(&fired, [&](void*, const std::string&) { fired.push_back("Credit"); });
  VZelModemPerifRecord_Network& r = modem.Network();
  r.BeginUpdate();
  r.BeginUpdate();
  // Credit is marked first but fires last, and the signal marked twice fires once: the groups have
  // a fixed order and are merged until the depth goes from 2 through 1 to 0.
  r.Changed(VZelModemPerifRecord_Network::GroupCredit);
  r.Changed(VZelModemPerifRecord_Network::GroupSignal);
  r.Changed(VZelModemPerifRecord_Network::GroupSignal);
  r.EndUpdate();
  EXPECT_TRUE(fired.empty());
  r.EndUpdate();
  EXPECT_EQ(fired, (std::vector<std::string>{"CSQ", "Credit"}));
  r.EndUpdate(); // unbalanced: nothing
  EXPECT_EQ(fired.size(), 2u);
}

} // namespace
