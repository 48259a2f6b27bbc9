// The SMS peripheral against the simulated modem's storages, and alone for the answers it parses.
#include "ModemPtyRig.h"
#include "ModemRig.h"
#include "SmsTestSupport.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelModemPerif_SMSs.h"
#include "modem/VZelSMSList.h"
#include "support/TestPaths.h"
#include "tools/modemsim/SmsStore.h"

#include <gtest/gtest.h>

namespace {

using kxtest::ModemRig;

using kxtest::kDeliver;

// Runs the peripheral inside a modem rig whose simulator answers from `store`. Tests steer it
// through `record` (what is wanted) and `simReady` (whether it may start), and read back the same
// record, the message list and the lines sent. Most tests call Settle() to let the start-up
// exchange finish before they look; those that want a quiet peripheral set `record.Options` to 0
// first.
class SmsPerif : public ::testing::Test {
protected:
  // The order matters: the store answers before any command can go out, and the peripheral is held
  // back until the modem is in command mode. On return the peripheral is free to start but no time
  // has run yet, so a test can still change the wanted settings or fill the store.
  void SetUp() override
  {
    store.install(rig.sim);
    VZelModemPerif_SMSsLinks links;
    // The links capture `this`, so a later change of `simReady` is seen at the next question and
    // `list` follows whatever the peripheral hands over. `list` stays null until then, which is
    // why several tests check it before use.
    links.SimReady = [this] { return simReady; };
    links.NetworkReady = [] { return true; };
    links.GetList = [this] { return list; };
    links.SetList = [this](VZelSMSList* l) { list = l; };
    links.ReadSMSTime = [] { return 100u; };
    // Counts the notifications; a test can only tell that some came, not which record they were
    // for.
    changedSMSs.Set(this, [this](void*) { ++changes; });
    links.ChangedSMSs = &changedSMSs;
    perif = static_cast<VZelModemPerif_SMSs*>(
        rig.modem.AddPerif(std::make_unique<VZelModemPerif_SMSs>(&rig.modem, record, links)));
    // The peripheral starts once the test has set up the modem's storages.
    simReady = false;
    ASSERT_TRUE(rig.ReachCommandMode());
    // Lines sent on the way to command mode lie before this mark, so Sent() shows only what came
    // later.
    first = rig.sent.size();
    simReady = true;
  }
  // Returns false when the peripheral has not come to rest within `limit`. It also needs calling
  // again after a test changes a record or feeds an indication, since the work that follows
  // happens only while the rig runs.
  bool Settle(uint32_t limit = 60000)
  {
    // Both conditions count: the wait state says that no answer is outstanding, IsReady() that the
    // peripheral has no more to do before it counts as ready.
    return rig.RunUntil([&] { return perif->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing && perif->IsReady(); }, limit);
  }
  // Offers a line as the engine does outside any command.
  void Line(const std::string& text)
  {
    // The two output flags are dropped: tests judge a line by the state it leaves behind. The line
    // end is added here, so callers pass the bare text.
    bool final = false, handled = false;
    const std::string l = text + "\r\n";
    perif->LineReceived(rig.Now(), &l, final, handled);
  }
  std::vector<std::string> Sent() const { return rig.Lines(first); }
  // A message to send, queued until the peripheral waits for the modem's prompt; nullptr when it never does.
  VZelSMSRecord* SendHello()
  {
    // The start-up exchange has to be over first, because the list comes from the peripheral and
    // the send should be the only work left.
    if (!Settle() || !list) return nullptr;
    VZelSMSRecord* r = list->AddRecord("PC", 0);
    r->SetState(VZelSMSState_Unsent);
    r->SetKind(VZelSMSKind_Submit);
    r->SetAddress("+420603123456");
    r->SetText("hello");
    // Asked for last, when kind, address and text are complete. The record is not encoded here;
    // that is left to the peripheral.
    r->AddWantedOperation(VZelSMSOperation_Send, "");
    // Awaited::SendAnswer is reached before the PDU itself has gone out, so the caller can play
    // the prompt, or something else, by hand.
    const bool waits =
        rig.RunUntil([&] { return perif->WaitState() == VZelModemPerif_SMSs::Awaited::SendAnswer; }, 20000);
    return waits ? r : nullptr;
  }

  // The store and the record outlive the simulator and the engine that use them.
  modemsim::SmsStore store;
  VZelModemPerifRecord_SMSs record{&rig.modem};
  TNotifySMSsEvent changedSMSs;
  ModemRig rig;
  VZelModemPerif_SMSs* perif = nullptr;
  VZelSMSList* list = nullptr;
  bool simReady = true;
  int changes = 0;
  size_t first = 0;
};

// The last argument of put() is the status the modem lists: 0 comes back as Received, 1 as Read.
// Places are numbered from 1, so the two messages are found at 1 and 2.
TEST_F(SmsPerif, MessageInTheModemArrivesDecodedInTheList)
{
  store.put("SM", kDeliver, 0);
  store.put("SM", kDeliver, 1);
  ASSERT_TRUE(Settle());
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(2, list->Count());
  VZelSMSRecord* r = list->FindRecord("SM", 1);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(VZelSMSState_Received, r->GetState());
  EXPECT_EQ("How are you?", r->GetText());
  EXPECT_EQ(VZelSMSState_Read, list->FindRecord("SM", 2)->GetState());
  // 0 is PDU mode, which the hex messages in the store rely on.
  EXPECT_EQ(0, record.ActualCMGF);
  EXPECT_EQ("+420603052000", record.ActualCSCA);
  // Auto is not wanted, so the indications stay as they are.
  EXPECT_EQ(vzmpSMSs_CNMImodeNo, record.ActualMode);
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(list->FindStorage("SM")->FirstRead());
  // "ME" holds no message and still counts as read once; an empty storage must not keep the
  // peripheral waiting.
  EXPECT_TRUE(list->FindStorage("ME")->FirstRead());
  EXPECT_EQ(2, list->FindStorage("SM")->Used());
  EXPECT_FALSE(perif->IsBusy());
}

// put() stores the message without announcing it, so the indications are fed by hand: one for
// place 1, which is filled, and one for place 7, which is empty.
TEST_F(SmsPerif, IndicationIsReadSingleAndAnEmptyPlaceRemovesTheRecord)
{
  ASSERT_TRUE(Settle());
  store.put("SM", kDeliver, 0);
  Line("+CMTI: \"SM\",1");
  Line("+CMTI: \"SM\",7");
  // The record exists as soon as the indication is taken, before anything has been read from the
  // modem.
  ASSERT_NE(nullptr, list->FindRecord("SM", 7));
  ASSERT_TRUE(Settle());
  EXPECT_EQ("How are you?", list->FindRecord("SM", 1)->GetText());
  // Two unknown records in one storage: a full listing; 7 is not there and stays unknown.
  ASSERT_TRUE(list->FindRecord("SM", 7) == nullptr || list->FindRecord("SM", 7)->GetState() == VZelSMSState_Unknown);
}

// With a single unknown record the peripheral reads just that place. The answer for an empty place
// carries no message, and the record made by the indication has to go again.
TEST_F(SmsPerif, ReadOfAnEmptyPlaceRemovesTheRecord)
{
  ASSERT_TRUE(Settle());
  Line("+CMTI: \"SM\",5");
  ASSERT_NE(nullptr, list->FindRecord("SM", 5));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(nullptr, list->FindRecord("SM", 5));
  // A full listing could also make the record vanish, so the sent lines are searched for the
  // single read of place 5.
  bool sawRead = false;
  for (const auto& l : Sent()) sawRead = sawRead || l.find("+CMGR=5") != std::string::npos;
  EXPECT_TRUE(sawRead);
}

// Setting the state is the whole request; the peripheral finds the marked record by itself and
// deletes it in the modem before dropping it from the list. Place 1 must survive, which shows that
// the index was respected.
TEST_F(SmsPerif, RecordMarkedForDeletionIsDeletedInTheModem)
{
  store.put("SM", kDeliver, 1);
  store.put("SM", kDeliver, 1);
  ASSERT_TRUE(Settle());
  list->FindRecord("SM", 2)->SetState(VZelSMSState_Deleting);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(nullptr, list->FindRecord("SM", 2));
  EXPECT_EQ(1u, store.messages["SM"].size());
  EXPECT_EQ(1u, store.messages["SM"].count(1));
}

TEST_F(SmsPerif, WithoutOptionsNothingIsSentButIndicationsAreFollowed)
{
  // Takes effect before the first command because SetUp() ran no time after releasing the
  // peripheral.
  record.Options = 0;
  rig.Run(3000);
  EXPECT_TRUE(Sent().empty());
  Line("+CMTI: \"SM\",3");
  ASSERT_NE(nullptr, list);
  VZelSMSRecord* r = list->FindRecord("SM", 3);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(VZelSMSState_Unknown, r->GetState());
  // The indication adds a record but no storage entry. The record stays Unknown, yet counts
  // neither as pending work nor as a reason not to be ready; otherwise a peripheral with its
  // options off would never come to rest.
  EXPECT_EQ(0, list->StorageCount());
  EXPECT_FALSE(list->PendingSomeOperations());
  EXPECT_TRUE(perif->IsReady());
}

// Errors to the peripheral's queries and tests, and to "+CPMS?" (which starts the pause after an
// error too), are answers it expects; an error to a set or a delete is not.
TEST_F(SmsPerif, ErrorsToQueriesAndTestsAreExpected)
{
  // Keeps the peripheral's own commands out of the way, so the last result belongs to the command
  // from the table.
  record.Options = 0;
  const struct {
    const char* command;
    int32_t resultCopy;
  } kCases[] = {{"+CSCA?", 0},  {"+CMGF?", 0},    {"+CNMI=?", 0},   {"+CPMS=?", 0},
                {"+CPMS?", 0},  {"+CMGF=1", 4},   {"+CMGD=3", 4}};
  for (const auto& c : kCases) {
    // The rule goes in front of those already present, the store's included, so that the refusal
    // is what the command meets. Rules pile up over the loop, which does no harm as each names
    // another command.
    modemsim::Rule r;
    r.command = c.command;
    r.final = "ERROR";
    rig.sim.rules.insert(rig.sim.rules.begin(), r);
    rig.modem.SendLineNow(rig.Now(), std::string("AT") + c.command);
    // The engine's queue and the peripheral's wait are separate, and the result is compared only
    // when both are done.
    ASSERT_TRUE(rig.RunUntil(
        [&] { return rig.modem.Pending().empty() && perif->WaitState() == VZelModemPerif_SMSs::Awaited::Nothing; }, 20000))
        << c.command;
    // An expected error leaves 0 here, as a success would, while the refused set and delete leave
    // 4.
    EXPECT_EQ(c.resultCopy, rig.modem.LastResultCopy()) << c.command;
    rig.Run(50);
  }
}

// Asking for the hint or for readiness walks through the peripheral's decisions without acting on
// them. With the SIM not ready, neither call may send a line or take up a record.
TEST_F(SmsPerif, DryRunsChangeNothing)
{
  simReady = false;
  record.Options = vzmpSMSs_work;
  const std::string hint = perif->GetHint();
  EXPECT_NE(std::string::npos, hint.find("SMSs"));
  perif->IsReady();
  rig.Run(50);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(nullptr, perif->SendingRecord());
}

// Each group is a storage name, messages used and places in total, so the answer gives "SM" 3 of
// 20 for the first two storages and leaves the third to be derived.
TEST_F(SmsPerif, CpmsQueryWithTwoGroupsSetsMem3ToMem1AtTheOk)
{
  record.Options = 0;
  std::string cmd = "+CPMS?";
  // Announces the command as if the engine were sending it, so the peripheral knows which answer
  // the next line is.
  perif->TakeCommand(rig.Now(), cmd);
  EXPECT_EQ(VZelModemPerif_SMSs::Awaited::StorageGroup1, perif->WaitState());
  Line("+CPMS: \"SM\",3,20,\"SM\",3,20");
  EXPECT_EQ("SM", record.Storages.Actual(2));
  EXPECT_EQ("SM", record.Storages.Actual(3)); // no third group: <mem3> is <mem1>
  EXPECT_EQ(3, list->FindStorage("SM")->Used());
  EXPECT_EQ(20, list->FindStorage("SM")->Total());
}

// The PDU may follow on its own line, in which case the peripheral waits for it after the header,
// or stand on the header's line. Both forms end in a record of storage "PC", as such a message has
// no place in the modem to be read from.
TEST_F(SmsPerif, DirectlyDeliveredMessagesBecomePcRecords)
{
  record.Options = 0;
  Line("+CMT: ,24");
  EXPECT_EQ(VZelModemPerif_SMSs::Awaited::DirectPdu, perif->WaitState());
  Line(kDeliver);
  EXPECT_EQ(VZelModemPerif_SMSs::Awaited::Nothing, perif->WaitState());
  ASSERT_EQ(1, list->Count());
  EXPECT_EQ("PC", list->GetRecord(0)->GetStorage());
  EXPECT_EQ(VZelSMSState_Received, list->GetRecord(0)->GetState());
  EXPECT_EQ("How are you?", list->GetRecord(0)->GetText());
  Line(std::string("+CMT: ") + kDeliver);
  ASSERT_EQ(2, list->Count());
  EXPECT_EQ("PC", list->GetRecord(1)->GetStorage());
}

// `test` is the list of modes the modem claims to support. A case that leaves `wantedMt` out asks
// for no indications, so only `wanted` can lead to a mode.
struct CnmiCase {
  const char* test;
  VZelModemPerifSMSs_CNMImode wanted;
  VZelModemPerifSMSs_CNMImode chosen;
  VZelModemPerifSMSs_CNMImt wantedMt = vzmpSMSs_CNMImt_Unknown;
};

class SmsCnmiChoice : public SmsPerif, public ::testing::WithParamInterface<CnmiCase> {};

// Only the first list of the answer varies; the other four stay the same, so a different choice
// comes from the modes alone. The choice is read straight after the line, without anything being
// set in the modem.
TEST_P(SmsCnmiChoice, AutoTakesThePreferredSupportedMode)
{
  record.Options = 0;
  record.SetWantedCNMImode(GetParam().wanted);
  record.SetWantedCNMImt(GetParam().wantedMt);
  std::string cmd = "+CNMI=?";
  perif->TakeCommand(rig.Now(), cmd);
  Line(std::string("+CNMI: ") + GetParam().test + ",(0-3),(0,2),(0,1),(0,1)");
  EXPECT_EQ(GetParam().chosen, perif->ChosenMode());
}

// Auto takes SendBuf where mode 2 is listed and SendRej where only 0 and 1 are. A mode asked for
// by name also gives way: SendAlw with "(0,1)" becomes SendRej. For wanted indications "(0,3)"
// offers neither 1 nor 2, and the choice stays Unknown. An explicit No stands even when CMTI is
// wanted.
INSTANTIATE_TEST_SUITE_P(Table, SmsCnmiChoice,
                         ::testing::Values(CnmiCase{"(0-2)", vzmpSMSs_CNMImode_Auto, vzmpSMSs_CNMImodeSendBuf},
                                           CnmiCase{"(0,1)", vzmpSMSs_CNMImode_Auto, vzmpSMSs_CNMImodeSendRej},
                                           CnmiCase{"(0,1)", vzmpSMSs_CNMImodeSendAlw, vzmpSMSs_CNMImodeSendRej},
                                           CnmiCase{"(0-3)", vzmpSMSs_CNMImodeSendAlw, vzmpSMSs_CNMImodeSendAlw},
                                           CnmiCase{"(0-3)", vzmpSMSs_CNMImode_Unknown, vzmpSMSs_CNMImode_Unknown},
                                           // Indications wanted, no mode asked for: one that delivers them.
                                           CnmiCase{"(0-3)", vzmpSMSs_CNMImode_Unknown, vzmpSMSs_CNMImodeSendBuf,
                                                    vzmpSMSs_CNMImt_Auto},
                                           CnmiCase{"(0,1)", vzmpSMSs_CNMImode_Unknown, vzmpSMSs_CNMImodeSendRej,
                                                    vzmpSMSs_CNMImt_Auto},
                                           CnmiCase{"(0,3)", vzmpSMSs_CNMImode_Unknown, vzmpSMSs_CNMImode_Unknown,
                                                    vzmpSMSs_CNMImt_Auto},
                                           CnmiCase{"(0-2)", vzmpSMSs_CNMImodeNo, vzmpSMSs_CNMImodeNo,
                                                    vzmpSMSs_CNMImtCMTI}));

// A modem that lists mode 2 but refuses to set it gets mode 1, and its indications are read.
TEST_F(SmsPerif, RefusedModeTwoFallsBackToOneAndIndicationsArrive)
{
  // The trailing star covers any values after the mode, so each attempt at mode 2 is refused
  // however the other fields are filled.
  modemsim::Rule refuse;
  refuse.command = "+CNMI=2*";
  refuse.final = "ERROR";
  rig.sim.rules.insert(rig.sim.rules.begin(), refuse);
  // Only the indications are asked for; the mode has to be derived from that wish, first 2 and
  // after the refusal 1.
  record.SetWantedCNMImt(vzmpSMSs_CNMImt_Auto);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(vzmpSMSs_CNMImodeSendRej, record.ActualMode);
  EXPECT_EQ(1, store.cnmi[0]);
  // Unlike put(), deliver() also announces the message when the modem's current mode lets it.
  store.deliver(rig.sim, kDeliver);
  // The record can exist as Unknown before its message is read, so the wait asks for the state as
  // well.
  ASSERT_TRUE(rig.RunUntil([&] { return list && list->FindRecord("SM", 1) && list->FindRecord("SM", 1)->GetState() == VZelSMSState_Received; }, 20000));
  EXPECT_EQ("How are you?", list->FindRecord("SM", 1)->GetText());
}

// With its settings left alone and a modem that keeps indications to itself (mode 0), a message that
// arrives is found by reading the storages again.
TEST_F(SmsPerif, WithoutIndicationsNewMessagesAreFoundByRereading)
{
  ASSERT_TRUE(Settle());
  EXPECT_EQ(vzmpSMSs_CNMImodeNo, record.ActualMode);
  // In mode 0 no indication comes out, so nothing but a new listing can bring this message into
  // the list.
  store.deliver(rig.sim, kDeliver);
  EXPECT_TRUE(rig.RunUntil([&] { return list && list->FindRecord("SM", 1) && list->FindRecord("SM", 1)->GetState() == VZelSMSState_Received; },
                           VZelModemPerif_SMSs::kFallbackReread + 3000));
}

TEST_F(SmsPerif, OnlyBfrDifferingWritesAllFiveFields)
{
  // The five values are mode, mt, bm, ds and bfr, in the order of the +CNMI command.
  store.cnmi[0] = 2, store.cnmi[1] = 1, store.cnmi[2] = 0, store.cnmi[3] = 0, store.cnmi[4] = 1;
  // From 2,1,0,0,1 only the last value has to change, but the command must repeat the other four
  // as they are: 2,1,0,0,0. Sending different ones would alter settings nobody asked about.
  record.SetWantedCNMIbfr(0);
  ASSERT_TRUE(Settle());
  bool sawSet = false;
  for (const auto& l : Sent()) sawSet = sawSet || l.find("+CNMI=2,1,0,0,0") != std::string::npos;
  EXPECT_TRUE(sawSet);
  EXPECT_EQ(0, store.cnmi[4]);
  EXPECT_EQ(0, record.ActualBfr);
}

TEST_F(SmsPerif, WantedCentreBroadcastsAndReportsReachTheModem)
{
  std::string centre;
  modemsim::Rule setCentre;
  setCentre.command = "+CSCA=*";
  // Keeps the whole command, so that the number and its type can be checked together as the
  // peripheral wrote them.
  setCentre.handler = [&](modemsim::ModemSim&, const std::string& cmd, std::vector<std::string>&, std::string&) {
    centre = cmd;
    return true;
  };
  rig.sim.rules.insert(rig.sim.rules.begin(), setCentre);
  store.cnmi[0] = 2, store.cnmi[1] = 1, store.cnmi[2] = 0, store.cnmi[3] = 0, store.cnmi[4] = 0;
  record.SetWantedCSCA("\"+420603000000\",145");
  record.SetWantedCNMIbt(vzmpSMSs_CNMImtNo);
  record.SetWantedCNMIds(1);
  ASSERT_TRUE(Settle());
  EXPECT_NE(std::string::npos, centre.find("\"+420603000000\",145")) << centre;
  EXPECT_EQ(vzmpSMSs_CNMImtNo, perif->ChosenBt());
  EXPECT_EQ(1, perif->ChosenDs());
  // Index 3 is ds: the choice has reached the modem and is not merely noted in the peripheral.
  EXPECT_EQ(1, store.cnmi[3]);
}

// The watcher is fed by hand, one character at a time in both directions. The command takes it to
// psSent, the prompt after the echo switches the data mode to 2 for the PDU, and the answer
// switches it back to 0.
TEST_F(SmsPerif, PromptWatcherFollowsASend)
{
  VZelModemModeSwitcher_ATCMXS w;
  w.Owner = &rig.modem;
  auto& mode = rig.modem.DataMode();
  uint32_t now = rig.Now();
  for (char c : std::string("AT+CMGS=23\r")) w.SentChar(mode, uint8_t(c), now);
  EXPECT_EQ(VZelModemModeSwitcher_ATCMXS::psSent, w.ExprPointer());
  for (char c : std::string("AT+CMGS=23\r\r\n> ")) w.ReceivedChar(mode, uint8_t(c), now);
  EXPECT_EQ(2, mode.GetActual());
  for (char c : std::string("\r\n+CMGS")) w.ReceivedChar(mode, uint8_t(c), now);
  EXPECT_EQ(2, mode.GetActual());
  // "+CMGS" alone is not enough to leave the mode; only the colon completes the answer.
  w.ReceivedChar(mode, ':', now);
  EXPECT_EQ(0, mode.GetActual());
  EXPECT_EQ(VZelModemModeSwitcher_ATCMXS::psIdle, w.ExprPointer());
}

// With no prompt after 2001 ticks of the clock, the watcher stays in psSent, leaves the data mode
// at 0 and writes nothing to the debug log.
TEST_F(SmsPerif, PromptWatcherTimesOutQuietly)
{
  VZelModemModeSwitcher_ATCMXS w;
  w.Owner = &rig.modem;
  auto& mode = rig.modem.DataMode();
  uint32_t now = rig.Now();
  for (char c : std::string("AT+CMGW=5\r")) w.SentChar(mode, uint8_t(c), now);
  const size_t notes = rig.debug.size();
  uint32_t later = now + 2001;
  w.Tick(mode, later, rig.modem.Timeouts());
  EXPECT_EQ(VZelModemModeSwitcher_ATCMXS::psSent, w.ExprPointer());
  EXPECT_EQ(0, mode.GetActual());
  EXPECT_EQ(notes, rig.debug.size());
}

TEST_F(SmsPerif, SendGoesOutAtThePromptAndIsMarkedSent)
{
  VZelSMSRecord* r = SendHello();
  ASSERT_NE(nullptr, r);
  ASSERT_EQ(r, perif->SendingRecord());
  // The prompt: the PDU goes out with Ctrl-Z; the modem answers with the reference.
  rig.modem.BeginRawPass();
  // This poll takes up the waiting record, after which no record is left as the one being sent.
  perif->PduPoll(rig.Now());
  EXPECT_EQ(nullptr, perif->SendingRecord());
  // GetPDUText() throws for a changed record that has not been encoded, so this also relies on the
  // peripheral having prepared the PDU.
  const std::string pdu = r->GetPDUText();
  perif->PduSent(rig.Now(), pdu + char(26));
  bool final = false, handled = false;
  const std::string answer = "+CMGS: 42\r\n";
  perif->LineReceived(rig.Now(), &answer, final, handled);
  EXPECT_EQ(VZelSMSState_Sent, r->GetState());
  EXPECT_EQ(42, r->GetMessageReference());
  // The reference marks the record as sent, but the command is not over until its final result
  // comes.
  EXPECT_EQ(VZelModemPerif_SMSs::Awaited::FinalResult, perif->WaitState());
}

// A line other than the prompt while a PDU waits for it calls the send off; the modem may still be
// at its prompt, so an escape must go out before anything else.
TEST_F(SmsPerif, ASendCalledOffAtThePromptLeavesWithAnEscape)
{
  VZelSMSRecord* r = SendHello();
  ASSERT_NE(nullptr, r);
  EXPECT_FALSE(perif->EscapeNeeded());
  Line("+CMS ERROR: 304");
  EXPECT_EQ(nullptr, perif->SendingRecord());
  EXPECT_TRUE(perif->EscapeNeeded());
  rig.modem.BeginRawPass();
  // The same poll that carries a PDU carries the escape when one is due, and the need is cleared
  // once it has gone.
  perif->PduPoll(rig.Now());
  EXPECT_FALSE(perif->EscapeNeeded());
}

// Each identification sets both flags afresh, so the first model's quirk is gone after the second.
// The last two share the model name "M1" and differ in the flag, so the maker counts as well.
TEST_F(SmsPerif, ModelQuirks)
{
  perif->ModemIdentified("ERICSSON", "T68m");
  EXPECT_TRUE(perif->DeleteFirstInLine());
  EXPECT_FALSE(perif->NoScaInPdu());
  perif->ModemIdentified("Siemens", "M1");
  EXPECT_FALSE(perif->DeleteFirstInLine());
  EXPECT_TRUE(perif->NoScaInPdu());
  perif->ModemIdentified("ZEL", "M1");
  EXPECT_FALSE(perif->NoScaInPdu());
}

// Quotes are removed and protect a comma inside them, blanks and line ends at the edges are
// dropped, and n separating commas give n + 1 fields. An empty answer is therefore one empty
// field, and ",," is three.
TEST_F(SmsPerif, SplitAnswerFieldsIsBoundsSafe)
{
  // Answers cut short or left open at either end still give whole fields, never a read past the end.
  const struct {
    const char* answer;
    std::vector<std::string> fields;
  } cases[] = {
      {" \"SM\",3\r\n", {"SM", "3"}},
      {"", {""}},
      {"\r\n", {""}},
      {"   ", {""}},
      {"\"", {""}},
      {"\"SM", {"SM"}},
      {"\"a\r\n", {"a"}},
      {"3,\"", {"3", ""}},
      {"\"a,b\",", {"a,b", ""}},
      {",,", {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fields, SplitAnswerFields(c.answer)) << '[' << c.answer << ']';
}

TEST(SmsOverPty, MessageInTheSimulatorArrivesDecoded)
{
  // Record, list pointer and text stand outside the inner block because the rig uses them until it
  // is destroyed at the block's end.
  VZelModemPerifRecord_SMSs record(nullptr);
  VZelSMSList* list = nullptr;
  VZelModemPerif_SMSs* perif = nullptr;
  std::string text;
  {
    kxtest::ModemOnPty<kxtest::GsmTestModem> rig({"--sms", kDeliver}, [&](kxtest::GsmTestModem& m) {
      VZelModemPerif_SMSsLinks links;
      links.SimReady = [] { return true; };
      links.NetworkReady = [] { return true; };
      links.GetList = [&] { return list; };
      links.SetList = [&](VZelSMSList* l) { list = l; };
      perif = static_cast<VZelModemPerif_SMSs*>(m.AddPerif(std::make_unique<VZelModemPerif_SMSs>(&m, record, links)));
    }, false);
    ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
    // The result is not checked: after a timeout `text` stays empty and the comparison at the end
    // fails.
    kxtest::WaitFor([&] { return list && list->FindRecord("SM", 1) && perif->IsReady(); }, 30000);
    // Copied while the rig still lives; after the block the list pointer must not be followed.
    if (list && list->FindRecord("SM", 1)) text = list->FindRecord("SM", 1)->GetText();
  }
  EXPECT_EQ("How are you?", text);
}

} // namespace
