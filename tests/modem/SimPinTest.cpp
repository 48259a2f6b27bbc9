/*
 * Runs the modem engine with its identity, SIM PIN, network and operation peripherals against a
 * simulated modem, and checks which commands go out and what the records then hold. A test builds
 * a SimPinRig, adjusts the card, the network, a record or the simulator's rules, and lets time
 * pass with Run or RunUntil, whose arguments are milliseconds. It then compares the records, the
 * codes collected in card->entries and the lines counted by CountSent. The card starts locked, so
 * tests that are not about the PIN unlock it before the first run.
 */
#include "ModemRig.h"
#include "modem/VZelModemPerif_CPIN.h"
#include "modem/VZelModemPerif_Identity.h"
#include "modem/VZelModemPerif_Network.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerif_Operation.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kxtest::ModemRig;

// The engine with the identity, SIM PIN and network peripherals, against a simulated modem with a
// SIM card in a network.
class SimPinRig : public ModemRig {
public:
  SimPinRig()
  {
    modemsim::InstallGsmSimCard(sim, card);
    modemsim::InstallGsmNetwork(sim, net, card);
    // The engine takes ownership of each peripheral; the raw pointers kept here only give the
    // tests access. Identity and CPIN each get the other's record as well, because a PIN from the
    // database is chosen by the ICCID.
    identity = static_cast<VZelModemPerif_Identity*>(
        modem.AddPerif(std::make_unique<VZelModemPerif_Identity>(&modem, identityRecord, changedIdentity, cpinRecord)));
    cpin = static_cast<VZelModemPerif_CPIN*>(
        modem.AddPerif(std::make_unique<VZelModemPerif_CPIN>(&modem, cpinRecord, changedCPIN, identityRecord)));
    network = static_cast<VZelModemPerif_Network*>(
        modem.AddPerif(std::make_unique<VZelModemPerif_Network>(&modem, networkRecord)));
    operation = static_cast<VZelModemPerif_Operation*>(
        modem.AddPerif(std::make_unique<VZelModemPerif_Operation>(&modem, operationRecord)));
    operationRecord.detectFixed = true; // as the main window's modem
    // The lambda reads the operation pointer when it is called, so the network peripheral follows
    // the current verdict and not the one at construction.
    network->FixedLine = [this] { return operation->FixedLine(); };
    // One identification has to reach three peripherals, identity itself included. Behaviour that
    // depends on the maker, such as the swapped Ericsson cell ID, is tested through this path.
    identity->OnIdentified = [this](const std::string& maker, const std::string& model) {
      identity->ModemIdentified(maker, model);
      network->ModemIdentified(maker, model);
      operation->ModemIdentified(maker, model);
    };
    // States are kept in the order reported, so front() is the first one seen and back() the
    // latest.
    changedCPIN.Set(this, [this](void*, VZelModemPerifCPINState s) { states.push_back(s); });
    changedIdentity.Set(this, [this](void*) { ++identityChanges; });
  }
  // The records go before the engine, which restarts its peripherals as it goes.
  ~SimPinRig()
  {
    // Members of this class are destroyed before the ModemRig base that holds the engine. Without
    // detaching, the engine would still reach peripherals whose records are already gone.
    identity->Detach();
    cpin->Detach();
    network->Detach();
    operation->Detach();
  }
  // Command lines the simulator took that contain `text`.
  int CountSent(const std::string& text) const
  {
    // Counts lines, not occurrences: a joined line that holds the text twice adds one. The match
    // is a case-sensitive substring, so "REG" covers both +CREG and +CGREG.
    return int(std::count_if(sim.commandLines().begin(), sim.commandLines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // Both are needed, since an unlocked SIM alone does not mean that the identity has been read.
  // The result is false when the limit passes first, hence the ASSERT_TRUE around the calls.
  bool RunUntilReady(uint32_t limit) { return RunUntil([this] { return cpin->IsReady() && identity->IsReady(); }, limit); }

  // Shared with the simulator, so a test can change the card or the network between two runs and
  // the next answers follow it.
  std::shared_ptr<modemsim::GsmSimCard> card = std::make_shared<modemsim::GsmSimCard>();
  std::shared_ptr<modemsim::GsmNetwork> net = std::make_shared<modemsim::GsmNetwork>();
  VZelModemPerifRecord_Network networkRecord{&modem};
  VZelModemPerif_Network* network = nullptr;
  VZelModemPerifRecord_Operation operationRecord{&modem};
  VZelModemPerif_Operation* operation = nullptr;
  VZelModemPerifRecord_Identity identityRecord{&modem};
  VZelModemPerifRecord_CPIN cpinRecord{&modem};
  TNotifyEvent changedIdentity;
  TNotifyPINEvent changedCPIN;
  VZelModemPerif_Identity* identity = nullptr;
  VZelModemPerif_CPIN* cpin = nullptr;
  std::vector<VZelModemPerifCPINState> states;
  int identityChanges = 0;
};

// Follows a locked card from the first +CPIN? to the stored identity, with the code taken from the
// database alone.
TEST(SimPin, DatabaseLineForTheIccidUnlocksTheSim)
{
  SimPinRig rig;
  // The first line belongs to another card, so 1111 must not be sent. From the second only the PIN
  // field 1234 is used; 5555 and 12345678 are the PIN2 and PUK fields, and the card does not ask
  // for them.
  rig.cpinRecord.SetDatabase({"8942000000000000009=1111,,,", "8942000000000000001=1234,5555,12345678,"});
  ASSERT_TRUE(rig.RunUntilReady(30000));
  // An entry holds the argument as it was sent, quotes included. Comparing the whole vector also
  // proves that there was just one attempt.
  EXPECT_EQ(rig.card->entries, std::vector<std::string>{"\"1234\""});
  EXPECT_EQ(rig.states.front(), vzmpCPINWantPIN);
  EXPECT_EQ(rig.states.back(), vzmpCPINReady);
  // The IMSI waits for the unlocked SIM; the ICCID is stored without its quotes.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.identityRecord.IMSI().Valid; }, 10000));
  EXPECT_EQ(rig.identityRecord.IMSI().Text, "230010000000001");
  EXPECT_EQ(rig.identityRecord.ICCID().Text, "8942000000000000001");
  EXPECT_EQ(rig.identityRecord.Manufacturer().Text, "ZEL");
  EXPECT_EQ(rig.identityRecord.IMEI().Text, "356000000000001");
  // The three answers are logged together in one line, and only once.
  EXPECT_EQ(std::count(rig.debug.begin(), rig.debug.end(), "GMI=ZEL, GMM=KX GSM 1, GMR=1.00"), 1);
}

// A refused code costs one of the card's few attempts, so the peripheral has to remember the
// refusal, even across a restart of the engine.
TEST(SimPin, RefusedPinIsNeverSentAgainAlsoAfterRestarts)
{
  SimPinRig rig;
  rig.cpinRecord.PIN = "9999";
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.card->entries.empty(); }, 30000));
  rig.Run(60000);
  EXPECT_EQ(rig.card->entries.size(), 1u);
  EXPECT_FALSE(rig.cpin->IsReady());
  // The state is still followed, every 10 s.
  const int queries = rig.CountSent("+CPIN?");
  rig.Run(30000);
  // At one query every 10 s, 30 s give 3; one more or less is allowed for where the window starts.
  EXPECT_GE(rig.CountSent("+CPIN?") - queries, 2);
  EXPECT_LE(rig.CountSent("+CPIN?") - queries, 4);

  // The card began with 3 attempts and has 2 left. Had each restart sent the code again, the two
  // rounds would have brought it to 0 and the card would ask for its PUK.
  for (int i = 0; i < 2; ++i) {
    rig.modem.Restart();
    rig.Run(40000);
  }
  EXPECT_EQ(rig.card->entries.size(), 1u);
  EXPECT_EQ(rig.card->pinAttempts, 2);
  // The PIN must not show up in the debug log in any form.
  for (const std::string& line : rig.debug) EXPECT_EQ(line.find("9999"), std::string::npos) << line;
  EXPECT_FALSE(rig.modem.IsReadyToGo());

  // A new code is tried at once.
  rig.cpinRecord.PIN = "1234";
  ASSERT_TRUE(rig.RunUntilReady(20000));
  EXPECT_EQ(rig.card->entries.back(), "\"1234\"");
}

// A refusal is tied to the card that gave it, not to the code alone: 1234 is wrong for the first
// card and right for the second.
TEST(SimPin, AnotherSimGetsTheCodeThatAnotherSimRefused)
{
  SimPinRig rig;
  rig.cpinRecord.PIN = "1234";
  rig.card->pin = "0000";
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.card->entries.empty(); }, 30000));
  rig.Run(5000);
  EXPECT_TRUE(rig.cpin->Refused(VZelModemPerif_CPIN::kPIN, "1234"));
  // A different card goes in; once its number is read, the code is offered to it.
  rig.card->iccid = "8942000000000000002";
  rig.card->pin = "1234";
  rig.card->pinAttempts = 3;
  // The restart makes the engine read the ICCID again, which is how it learns that the card has
  // changed. The second entry is then the same code, now accepted.
  rig.modem.Restart();
  ASSERT_TRUE(rig.RunUntilReady(40000));
  EXPECT_EQ(rig.card->entries.size(), 2u);
}

TEST(SimPin, PukWithoutNewPinSendsNothing)
{
  SimPinRig rig;
  // With no attempts left the card asks for its PUK instead of the PIN.
  rig.card->pinAttempts = 0;
  rig.cpinRecord.PUK = "12345678";
  rig.Run(40000);
  EXPECT_TRUE(rig.card->entries.empty());
  EXPECT_EQ(rig.cpinRecord.State(), vzmpCPINWantPUK);

  // Unlocking with a PUK also sets a new PIN, so both codes must be known before anything is sent.
  // The PIN field now serves as that new PIN and goes out as the second argument of the same
  // command.
  rig.cpinRecord.PIN = "4321";
  ASSERT_TRUE(rig.RunUntilReady(20000));
  EXPECT_EQ(rig.card->entries, std::vector<std::string>{"\"12345678\",\"4321\""});
}

TEST(SimPin, MissingCardIsReadAgainEvery5s)
{
  SimPinRig rig;
  rig.card->inserted = false;
  rig.Run(20000);
  EXPECT_EQ(rig.cpinRecord.State(), vzmpCPINNoCard);
  const int queries = rig.CountSent("+CPIN?");
  rig.Run(20000);
  // At one query every 5 s, 20 s give 4, again with one more or less allowed. The card's numbers
  // must not be asked for while there is no card.
  EXPECT_GE(rig.CountSent("+CPIN?") - queries, 3);
  EXPECT_LE(rig.CountSent("+CPIN?") - queries, 5);
  EXPECT_EQ(rig.CountSent("+CCID"), 0);
  EXPECT_EQ(rig.CountSent("+CIMI"), 0);
}

TEST(SimPin, FixedLineModemNeedsNoPin)
{
  SimPinRig rig;
  // False reports a modem without a SIM. The peripheral is ready at once, with no run of the
  // engine and no answer from the modem.
  rig.cpin->ModemKindKnown(rig.Now(), false);
  EXPECT_TRUE(rig.cpin->IsReady());
}

TEST(SimPin, DatabaseGetsItsFormatComments)
{
  // The record works without an engine here, as only its database text is used.
  VZelModemPerifRecord_CPIN r(nullptr);
  r.SetDatabase({"8942=1,2,3,4"});
  // One line went in and three come out, because the two format comments are put in front of it. A
  // list that already has its own comments is left at its three lines below.
  ASSERT_EQ(r.Database().size(), 3u);
  EXPECT_EQ(r.Database()[0], "; Line format 1: ICCID=pin,pin2,puk,puk2");
  EXPECT_EQ(r.Database()[1], "; Line format 2: IMEI=ph-pin");
  r.SetDatabase({"; mine", "; also mine", "x=1"});
  EXPECT_EQ(r.Database().size(), 3u);
}

using CpinAwaited = VZelModemPerif_CPIN::Awaited;

// One command line as sent, the answer the peripheral should then wait for, and what must be left
// of the line.
struct CodeCase {
  const char* sent;
  VZelModemPerif_CPIN::Awaited waiting;
  const char* rest;
};

class CpinTakeCommand : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CpinTakeCommand, CutsTheCommandAndItsCodes)
{
  SimPinRig rig;
  std::string line = GetParam().sent;
  // TakeCommand cuts its own part off the front of the line in place, so the rest can go on to the
  // next peripheral.
  rig.cpin->TakeCommand(0, line);
  EXPECT_EQ(rig.cpin->Waiting(), GetParam().waiting);
  EXPECT_EQ(line, GetParam().rest);
}

// The forms cover lower case, a code without quotes and both ends of a code: a semicolon or a
// space stops it, while the comma inside "1,2" does not. +CPINX merely begins like a known
// command, so it stays whole and nothing is awaited.
INSTANTIATE_TEST_SUITE_P(Forms, CpinTakeCommand,
                         ::testing::Values(CodeCase{"+CPIN?;+CSQ", CpinAwaited::StateRead, ";+CSQ"},
                                           CodeCase{"+cpin2?", CpinAwaited::State2Read, ""},
                                           CodeCase{"+CPIN=?", CpinAwaited::Test, ""},
                                           CodeCase{"+CPIN2=?", CpinAwaited::Test2, ""},
                                           CodeCase{"+CPIN=\"1234\";+CSQ", CpinAwaited::CodeResult, ";+CSQ"},
                                           CodeCase{"+CPIN=\"1,2\",\"99\" +CSQ", CpinAwaited::CodeResult, " +CSQ"},
                                           CodeCase{"+CPIN2=5678", CpinAwaited::Code2Result, ""},
                                           CodeCase{"+CPINX", CpinAwaited::Nothing, "+CPINX"}));

TEST(Identity, RefusedBasicFormFallsBackToTheExtendedOne)
{
  SimPinRig rig;
  // The rule goes in front of the stock ones so that it answers first; the longer +CGMI keeps its
  // normal answer.
  rig.sim.rules.insert(rig.sim.rules.begin(), modemsim::Rule{"+GMI", {}, "ERROR", {}});
  rig.card->locked = false;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.identityRecord.Manufacturer().Valid; }, 30000));
  EXPECT_EQ(rig.identityRecord.Manufacturer().Text, "ZEL");
  // Here 2 stands for a refused form and 1 for one that worked.
  EXPECT_EQ(rig.identity->Support(VZelModemPerif_Identity::Awaited::GMI), 2);
  EXPECT_EQ(rig.identity->Support(VZelModemPerif_Identity::Awaited::CGMI), 1);
  // A joined line that failed is retried one command a line; the lone "+GMI" fails for good.
  const auto& lines = rig.sim.commandLines();
  // The vector behind lines keeps growing, which lets the last count see later commands. The
  // iterator may not survive that growth, so it is used only before the next Run.
  const auto lone = std::find(lines.begin(), lines.end(), "+GMI");
  ASSERT_NE(lone, lines.end());
  ASSERT_NE(lone + 1, lines.end());
  EXPECT_EQ(lone[1], "+CGMI");
  rig.Run(20000);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "+GMI"), 1);
}

TEST(Identity, IccidWithoutItsPrefixIsAskedAgain)
{
  SimPinRig rig;
  rig.card->locked = false;
  int asked = 0;
  rig.sim.rules.insert(rig.sim.rules.begin(),
                       modemsim::Rule{"+CCID", {}, "OK", [&](modemsim::ModemSim&, const std::string&,
                                                             std::vector<std::string>& lines, std::string&) {
                                        // The first two answers are bare numbers and are not
                                        // accepted; the third has the prefix and ends the asking,
                                        // so asked stops at 3.
                                        lines.push_back(++asked < 3 ? "8942000000000000001" : "+CCID: 8942000000000000001");
                                        return true;
                                      }});
  ASSERT_TRUE(rig.RunUntil([&] { return rig.identityRecord.ICCID().Valid; }, 30000));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(rig.identityRecord.ICCID().Text, "8942000000000000001");
}

TEST(Identity, DisabledSendsNothingAndIsReady)
{
  SimPinRig rig;
  rig.identityRecord.Enabled = false;
  rig.card->locked = false;
  rig.Run(20000);
  EXPECT_TRUE(rig.identity->IsReady());
  // "GM" matches the basic forms such as +GMI as well as the extended ones such as +CGMI.
  EXPECT_EQ(rig.CountSent("GM"), 0);
}

TEST(Identity, PrefixedAnswersStoreOnlyTheValue)
{
  SimPinRig rig;
  rig.card->locked = false;
  // The simulated modem repeats the command name in its answer, once in the extended and once in
  // the basic form. The prefix and the trailing space must both be gone from the record.
  rig.card->model = "+CGMM: KX 35i";
  rig.card->revision = "+GMR: 2.0 ";
  ASSERT_TRUE(rig.RunUntil([&] { return rig.identityRecord.Revision().Valid; }, 30000));
  EXPECT_EQ(rig.identityRecord.Model().Text, "KX 35i");
  EXPECT_EQ(rig.identityRecord.Revision().Text, "2.0");
  EXPECT_TRUE(rig.identity->MakerFirst());
}

// The whole chain in one run: the ICCID selects the PIN, the PIN unlocks the SIM, and only then do
// signal, registration and operator name get read.
TEST(Network, LockedSimWithItsStoredPinEndsReadyToGo)
{
  SimPinRig rig;
  rig.cpinRecord.SetDatabase({"8942000000000000001=1234,,,"});
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 60000));
  const VZelModemPerifRecord_Network& r = rig.networkRecord;
  EXPECT_EQ(r.Signal, 20);
  EXPECT_EQ(r.Value, vzmpNetwork_CREGValueRegist);
  EXPECT_EQ(r.Solic, vzmpNetwork_CREGSolicFull);
  EXPECT_EQ(rig.network->Registration(), VZelModemPerif_Network::kCGREG);
  // Area and cell arrive as hexadecimal text and are stored as numbers.
  EXPECT_EQ(r.LocArea, 0x0A1B);
  EXPECT_EQ(r.CellID, 0x1234);
  ASSERT_EQ(r.Operators.size(), 1u);
  // The same operator in its three formats: long name, short name and numeric code. The modem
  // reports one format at a time, hence the +COPS=3 switches.
  EXPECT_EQ(r.Operators[0].Name[0], "ZEL Mobile");
  EXPECT_EQ(r.Operators[0].Name[1], "ZEL");
  EXPECT_EQ(r.Operators[0].Name[2], "23001");
  // All names known: no more format switches, only re-reads.
  const int switches = rig.CountSent("+COPS=3");
  rig.Run(30000);
  EXPECT_EQ(rig.CountSent("+COPS=3"), switches);
  EXPECT_TRUE(rig.modem.IsReadyToGo());
}

TEST(Network, NoSignalStaysUnreadyAndIsReadEvery2s)
{
  SimPinRig rig;
  rig.card->locked = false;
  // In a +CSQ answer 99 means that the strength is not known or not detectable, so it must not
  // pass for a strong signal.
  rig.net->signal = 99;
  rig.Run(30000);
  EXPECT_FALSE(rig.network->IsReady());
  const int reads = rig.CountSent("+CSQ");
  rig.Run(10000);
  // At one read every 2 s, 10 s give 5, with one more or less allowed.
  EXPECT_GE(rig.CountSent("+CSQ") - reads, 4);
  EXPECT_LE(rig.CountSent("+CSQ") - reads, 6);
  rig.net->signal = 15;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.network->IsReady(); }, 5000));
}

TEST(Network, UnsolicitedReportsWithOneOrThreeItems)
{
  SimPinRig rig;
  rig.card->locked = false;
  // Without packet attachment the peripheral settles on +CREG instead of +CGREG, so the reports
  // below use that name.
  rig.net->attached = 0;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.network->IsReady(); }, 60000));
  EXPECT_EQ(rig.network->Registration(), VZelModemPerif_Network::kCREG);
  rig.Run(3000);
  // An unsolicited report has no leading mode number, unlike the answer to +CREG?, so its first
  // item is already the state. 5 is roaming and 1 the home network; area and cell may be left out.
  rig.channel.Receive("\r\n+CREG: 5\r\n");
  rig.Run(100);
  EXPECT_EQ(rig.networkRecord.Value, vzmpNetwork_CREGValueRoaming);
  rig.channel.Receive("\r\n+CREG: 1,\"0B2C\",\"00FF\"\r\n");
  rig.Run(100);
  EXPECT_EQ(rig.networkRecord.Value, vzmpNetwork_CREGValueRegist);
  EXPECT_EQ(rig.networkRecord.LocArea, 0x0B2C);
  EXPECT_EQ(rig.networkRecord.CellID, 0x00FF);
}

TEST(Network, EricssonCellIdIsByteSwapped)
{
  SimPinRig rig;
  rig.card->locked = false;
  rig.card->maker = "ERICSSON";
  rig.net->cellId = "0A1B";
  ASSERT_TRUE(rig.RunUntil([&] { return rig.network->IsReady(); }, 60000));
  // This maker's two bytes come in reverse order: 0A 1B is read as 0x1B0A.
  EXPECT_EQ(rig.networkRecord.CellID, 0x1B0A);
}

TEST(Network, NothingBeforeTheSimIsReady)
{
  SimPinRig rig;
  // The card is locked and no code is stored, so the SIM never becomes ready and the network
  // peripheral has to stay silent.
  rig.Run(30000);
  EXPECT_EQ(rig.CountSent("+CSQ"), 0);
  EXPECT_EQ(rig.CountSent("REG"), 0);
  EXPECT_FALSE(rig.modem.IsReadyToGo());
}

// The text the modem lists for +CMEE=? and the mode that should be chosen from it.
struct CmeeCase {
  const char* range;
  VZelModemPerifOperation_CMEEValue set;
};

class OperationCmee : public ::testing::TestWithParam<CmeeCase> {};

TEST_P(OperationCmee, AutoSetsTheFullestConfirmedMode)
{
  SimPinRig rig;
  rig.card->locked = false;
  rig.net->cmeeRange = GetParam().range;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.operationRecord.CMEE == GetParam().set; }, 30000));
  // Compares the modem's own setting as well as the record, and the count shows that the mode was
  // set once and not repeated.
  EXPECT_EQ(rig.net->cmee, int(GetParam().set));
  EXPECT_EQ(rig.CountSent("+CMEE=" + std::to_string(int(GetParam().set))), 1);
  EXPECT_EQ(rig.operationRecord.ModemKind, 2);
}

// Both notations are parsed: the range (0-2) gives 2 and the list (0,1) gives 1.
INSTANTIATE_TEST_SUITE_P(Ranges, OperationCmee,
                         ::testing::Values(CmeeCase{"(0-2)", vzmpOperation_CMEEValue2},
                                           CmeeCase{"(0,1)", vzmpOperation_CMEEValue1},
                                           CmeeCase{"", vzmpOperation_CMEEValue1}));

// The modem does not offer the wanted sleep state, so the peripheral switches it fully on instead:
// cfun goes from 0 to 1.
TEST(Operation, SleepNotListedGivesOn)
{
  SimPinRig rig;
  rig.card->locked = false;
  rig.net->cfun = 0;
  rig.operationRecord.WantedCFUNState = vzmpOperation_CFUNStateSleep;
  // The wanted state changed after the peripheral was built, so its plan has to be worked out
  // again.
  rig.operation->Recompute();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.operation->IsReady(); }, 30000));
  EXPECT_EQ(rig.net->cfun, 1);
  EXPECT_EQ(rig.CountSent("+CFUN=5"), 0);
}

TEST(Operation, RefusedCmeeTestMeansFixedLineWithoutPin)
{
  SimPinRig rig;
  // The modem now refuses the +CMEE=? test, which is taken as the sign of a fixed-line modem. The
  // PIN and network peripherals then count as ready although the card is still locked.
  rig.net->cmeeRange = "ERROR";
  ASSERT_TRUE(rig.RunUntil([&] { return rig.operation->FixedLine(); }, 30000));
  EXPECT_TRUE(rig.cpin->IsReady());
  EXPECT_TRUE(rig.network->IsReady());
  EXPECT_TRUE(rig.card->entries.empty());
}

TEST(Operation, MainWindowOptionsSendOnlyErrorModeAndFunctionalityCommands)
{
  SimPinRig rig;
  // This second engine never runs; it only supplies the main window's options, which must be set
  // before Assign takes them over.
  VZelModem mainWindowModem;
  mainWindowModem.UseMainWindowSettings();
  rig.operationRecord.Assign(mainWindowModem.Operation());
  rig.card->locked = false;
  rig.Run(60000);
  // Clock, alarm and battery commands, including makers' own variants, must not appear in a full
  // minute of running.
  for (const char* c : {"+CCLK", "+CALA", "+CBC", "^SBC", "*EBCA"}) EXPECT_EQ(rig.CountSent(c), 0) << c;
}

} // namespace
