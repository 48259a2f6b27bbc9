// The phonebook mirror: reading by itself against the simulated phone, and following typed commands.
#include "ModemRig.h"
#include "modem/VZelModemPerif_Phonebook.h"
#include "tools/modemsim/PhoneStore.h"

#include <gtest/gtest.h>

namespace {

using kxtest::Answer;
using kxtest::ModemRig;

// Take and Line feed the peripheral by hand, past the simulator, while SendLineNow and Run go
// through it. The record and the events are declared before the rig and so outlive the peripheral
// that uses them.
class PhonebookPerif : public ::testing::Test {
protected:
  void SetUp() override
  {
    changed.Set(this, [this](void*) { ++changes; });
    // An event is kept as text, "operation:index", and not as a pointer, because a removed entry
    // is freed after its announcement.
    changedRecord.Set(this, [this](void*, VZelItemOperation op, VZelModemPhonebookRecord* e) {
      events.push_back(std::to_string(int(op)) + ":" + std::to_string(e->Index));
    });
    // The last argument asks simReady each time, so a test can let the peripheral start its own
    // reading in the middle of a run.
    perif = static_cast<VZelModemPerif_Phonebook*>(rig.modem.AddPerif(std::make_unique<VZelModemPerif_Phonebook>(
        &rig.modem, &changed, &changedRecord, record, [this] { return simReady; })));
    ASSERT_TRUE(rig.ReachCommandMode());
    // Lines sent while reaching command mode are skipped by starting from this index.
    first = rig.sent.size();
  }
  void Line(const std::string& text)
  {
    bool final = false, handled = false;
    const std::string l = text + "\r\n";
    perif->LineReceived(rig.Now(), &l, final, handled);
  }
  void Take(std::string cmd) { perif->TakeCommand(rig.Now(), cmd); }
  // Both conditions are needed: the engine has no command pending and the peripheral expects no
  // further answer.
  bool Quiet(uint32_t ms = 30000)
  {
    return rig.RunUntil([&] { return rig.modem.Pending().empty() && perif->WaitState() == VZelModemPerif_Phonebook::Awaited::Nothing; }, ms);
  }

  modemsim::PhoneStore store; // outlives the simulator that answers from it
  VZelModemPerifRecord_Phonebook record{&rig.modem};
  TNotifyPhonebookEvent changed;
  TNotifyPhonebookRecordEvent changedRecord;
  int changes = 0;
  std::vector<std::string> events;
  bool simReady = false;
  ModemRig rig;
  VZelModemPerif_Phonebook* perif = nullptr;
  size_t first = 0;
};

TEST_F(PhonebookPerif, StorageListGivesThreeStoragesAndOneChange)
{
  // Take announces the command so that the line after it is read as its answer.
  Take("+CPBS=?");
  Line("+CPBS: (\"SM\",\"FD\",\"ON\")");
  ASSERT_EQ(3, record.StorageCount());
  EXPECT_EQ("SM", record.Storage(0)->Name);
  EXPECT_EQ("FD", record.Storage(1)->Name);
  EXPECT_EQ("ON", record.Storage(2)->Name);
  // Three new storages are reported as a single change, not one for each.
  EXPECT_EQ(1, changes);
  Take("+CPBS?");
  Line("+CPBS: \"SM\",12,250");
  // The selected storage is the listed object itself, not a second one of the same name.
  EXPECT_EQ(record.Storage(0), record.Current());
}

TEST_F(PhonebookPerif, ReadTestAndEntriesInIndexOrder)
{
  // The storage has to be known first, because the answers to "+CPBR" are filed under the current
  // one.
  Take("+CPBS?");
  Line("+CPBS: \"SM\"");
  Take("+CPBR=?");
  Line("+CPBR: (1-250),40,18");
  VZelModemPhonebookStorage* sm = record.Current();
  EXPECT_EQ("1-250", sm->IndexList);
  EXPECT_EQ(40, sm->MaxNumber);
  EXPECT_EQ(18, sm->MaxText);
  uint32_t budget = 0;
  std::string cmd = "+CPBR=1,250";
  perif->AddResponseTime(budget, cmd);
  // 250 entries add 75000, which is 300 for each; reading a single entry below adds nothing.
  EXPECT_EQ(75000u, budget);
  budget = 0;
  cmd = "+CPBR=7";
  perif->AddResponseTime(budget, cmd);
  EXPECT_EQ(0u, budget);
  Take("+CPBR=1,10");
  // Type 145 is an international number and is shown with a leading "+"; type 161 below is kept
  // behind the number as "1234,161".
  Line("+CPBR: 5,\"420603123456\",145,\"Eva\"");
  // Index 3 comes after 5 and comes twice: the entries are kept in index order, and a repeated
  // index does not add another.
  Line("+CPBR: 3,\"1234\",161,\"Ota\"");
  Line("+CPBR: 3,\"1234\",161,\"Ota\"");
  ASSERT_EQ(2, sm->Count());
  EXPECT_EQ(3, sm->Entry(0)->Index);
  EXPECT_EQ("+420603123456", sm->Entry(1)->GetNumber());
  EXPECT_EQ("1234,161", sm->Entry(0)->GetNumber());
  EXPECT_EQ("Ota", sm->Entry(0)->GetText());
  EXPECT_EQ("1:5", events.front());
}

TEST_F(PhonebookPerif, ReadsEverythingByItselfThenRestoresTheSelection)
{
  rig.sim.rules.push_back(Answer("+CPBS=?", {"+CPBS: (\"SM\",\"ON\")"}));
  rig.sim.rules.push_back(Answer("+CPBS?", {"+CPBS: \"SM\",1,10"}));
  // This rule stands before the wildcard "+CPBS=*", which would fit the same command and accept
  // it.
  rig.sim.rules.push_back(Answer("+CPBS=\"ON\"", {}, "ERROR"));
  rig.sim.rules.push_back(Answer("+CPBS=*", {}));
  rig.sim.rules.push_back(Answer("+CPBR=?", {"+CPBR: (1-10),20,14"}));
  rig.sim.rules.push_back(Answer("+CPBW=?", {"+CPBW: (1-10),20,(129,145),14"}));
  rig.sim.rules.push_back(Answer("+CPBR=1,10", {"+CPBR: 2,\"123\",129,\"Jan\""}));
  // The peripheral reads by itself only when this option is set and the SIM is ready.
  record.Options = VZelModemPerifRecord_Phonebook::vzmpPh_work;
  simReady = true;
  rig.Run(60000);
  std::vector<std::string> lines = rig.Lines(first);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("AT+CPBS=?;+CPBS?\r", lines[0]);
  int onTries = 0;
  for (const auto& l : lines) onTries += l.find("+CPBS=\"ON\"") != std::string::npos;
  // A storage that refuses to be selected is tried three times and then given up, without keeping
  // the others from being read.
  EXPECT_EQ(3, onTries);
  VZelModemPhonebookStorage* sm = record.FindStorage("SM");
  ASSERT_NE(nullptr, sm);
  // The range that was read is remembered, which is what lets the peripheral stay silent in the
  // second run below.
  EXPECT_EQ("1-10", sm->ReadList);
  ASSERT_EQ(1, sm->Count());
  EXPECT_EQ("Jan", sm->Entry(0)->GetText());
  // Nothing more once all is read.
  const size_t n = rig.sent.size();
  rig.Run(20000);
  EXPECT_EQ(n, rig.sent.size());
}

TEST_F(PhonebookPerif, DeletionAnnouncesTheRemovalBeforeFreeing)
{
  rig.sim.rules.push_back(Answer("+CPBW=*", {}));
  Take("+CPBS?");
  Line("+CPBS: \"SM\"");
  Take("+CPBR=4");
  Line("+CPBR: 4,\"1\",129,\"x\"");
  std::string seenText;
  // Replaces the handler from SetUp. The text is read inside the call, so the entry must still be
  // intact when its removal is announced.
  changedRecord.Set(this, [&](void*, VZelItemOperation op, VZelModemPhonebookRecord* e) {
    if (op == vzioRemove) seenText = e->GetText();
  });
  // The answer to "+CPBR=4" was fed by hand and no final OK followed it, so the peripheral is
  // stopped before a real command goes through the engine.
  perif->Stop(rig.Now());
  rig.modem.SendLineNow(rig.Now(), "AT+CPBW=4");
  ASSERT_TRUE(Quiet());
  EXPECT_EQ("x", seenText);
  EXPECT_EQ(0, record.Current()->Count());
}

// A refused write test after a good read test counts as tested, an answer the peripheral expects;
// before the read test it is an error of the modem.
TEST_F(PhonebookPerif, RefusedWriteTestCountsAsTestedOnlyAfterTheReadTest)
{
  rig.sim.rules.push_back(Answer("+CPBW=?", {}, "ERROR"));
  Take("+CPBS?");
  Line("+CPBS: \"SM\"");
  perif->Stop(rig.Now());
  // The untested case runs first, as the same storage is used for both passes.
  for (bool readTested : {false, true}) {
    record.Current()->ReadTested = readTested;
    rig.modem.SendLineNow(rig.Now(), "AT+CPBW=?");
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(readTested, record.Current()->WriteTested) << readTested;
    // An expected refusal leaves the result at 0, while an unexpected one shows as 4, an error.
    EXPECT_EQ(readTested ? 0 : 4, rig.modem.LastResultCopy()) << readTested;
    rig.Run(50);
  }
}

TEST_F(PhonebookPerif, WithoutTheOptionNothingIsSent)
{
  // Only the option is missing here; the SIM is ready.
  simReady = true;
  rig.Run(10000);
  EXPECT_TRUE(rig.Lines(first).empty());
}

TEST_F(PhonebookPerif, MirrorsTheSimulatedPhonebookAndFollowsATypedWrite)
{
  store.install(rig.sim);
  record.Options = VZelModemPerifRecord_Phonebook::vzmpPh_work;
  simReady = true;
  rig.Run(60000);
  ASSERT_EQ(3, record.StorageCount());
  VZelModemPhonebookStorage* sm = record.FindStorage("SM");
  ASSERT_NE(nullptr, sm);
  ASSERT_EQ(1, sm->Count());
  EXPECT_EQ("Jan", sm->Entry(0)->GetText());
  EXPECT_EQ("+420603123456", sm->Entry(0)->GetNumber());
  // Reading went through all three storages, so the phone's own selection had to be put back at
  // the end.
  EXPECT_EQ("SM", store.current);
  // A write typed in the terminal reaches the phone and the mirror.
  rig.modem.SendLineNow(rig.Now(), "AT+CPBW=3,\"1234\",161,\"Ota\"");
  ASSERT_TRUE(Quiet());
  // Checked in the phone first and then in the mirror, which must have taken the entry over from
  // the typed command alone.
  ASSERT_EQ(1u, store.books["SM"].entries.count(3));
  EXPECT_EQ(161, store.books["SM"].entries[3].type);
  ASSERT_EQ(2, sm->Count());
  EXPECT_EQ("1234,161", sm->Entry(1)->GetNumber());
}

} // namespace
