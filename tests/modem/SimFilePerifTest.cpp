// The SIM file peripheral: the file tree, answers to "+CRSM" sent from elsewhere, reads it makes
// itself, and a modem without restricted SIM access.
#include "ModemRig.h"
#include "foundation/HexText.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerif_SIM.h"
#include "tools/modemsim/GsmNetwork.h"
#include "tools/modemsim/GsmSimCard.h"
#include "tools/modemsim/GsmSimFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The predicate gets a plain pointer, so callers can test the kind of a file with dynamic_cast.
int CountKind(const VZelModemPerifRecord_SIM& r, auto pred)
{
  return int(std::count_if(r.Files().begin(), r.Files().end(), [&](const auto& f) { return pred(f.get()); }));
}

TEST(SimFiles, TreeFromTheCatalogue)
{
  VZelModem modem;
  const VZelModemPerifRecord_SIM& r = modem.SIM();
  ASSERT_EQ(r.Files().size(), 60u);
  EXPECT_EQ(CountKind(r, [](VZelSIMfile* f) { return dynamic_cast<VZelSIMfileM*>(f) != nullptr; }), 1);
  // The master file counts as a directory too, so 10 directories and 50 elementary files make up
  // the 60.
  EXPECT_EQ(CountKind(r, [](VZelSIMfile* f) { return dynamic_cast<VZelSIMfileD*>(f) != nullptr; }), 10); // with MF
  EXPECT_EQ(CountKind(r, [](VZelSIMfile* f) { return dynamic_cast<VZelSIMfileE*>(f) != nullptr; }), 50);
  // The children add up as well: 6 + 15 + 38 = 59, plus the master file itself, which has no
  // parent.
  EXPECT_EQ(r.FindFile(0x3F00)->Children.size(), 6u);
  EXPECT_EQ(r.FindFile(0x7F10)->Children.size(), 15u);
  EXPECT_EQ(r.FindFile(0x7F20)->Children.size(), 38u);
  EXPECT_EQ(r.FindFile(0x6F39)->Parent, r.FindFile(0x7F20));
  EXPECT_EQ(r.FindFile(0x6F39)->Description, "Accumulated call meter");
  EXPECT_EQ(static_cast<VZelSIMfileE*>(r.FindFile(0x6F3A))->Template, "A,b,x,pppppppppp,x,x");
  EXPECT_EQ(r.FindFile(0x3F00)->Parent, nullptr);
  // A restart must neither lose the tree nor add the catalogue to it a second time.
  modem.Restart();
  EXPECT_EQ(modem.SIM().Files().size(), 60u);
}

TEST(SimFiles, FindOrCreateKeepsDirectoryIdsApart)
{
  VZelModem modem;
  VZelModemPerifRecord_SIM& r = modem.SIM();
  EXPECT_EQ(r.FindOrCreateEF(0x7F10), nullptr); // a dedicated file
  EXPECT_EQ(r.FindOrCreateEF(0x5F99), nullptr); // a directory id
  // One more than a 16-bit file id can hold.
  EXPECT_EQ(r.FindOrCreateEF(0x10000), nullptr);
  VZelSIMfileE* e = r.FindOrCreateEF(0x4F20);
  ASSERT_NE(e, nullptr);
  // A second request finds the file made by the first, so the list has grown by exactly one.
  EXPECT_EQ(r.FindOrCreateEF(0x4F20), e);
  EXPECT_EQ(r.Files().size(), 61u);
}

TEST(SimFiles, DescriptionsFromTheStatus)
{
  VZelModem modem;
  VZelModemPerifRecord_SIM& r = modem.SIM();
  VZelSIMfile* df = r.FindFile(0x7F20);
  EXPECT_EQ(df->Describe(), "DF, status unknown");
  // Free 0x0120, id 7F20, 2 DFs, 33 EFs, two codes: PIN1 3 tries, PUK1 blocked, PIN2 not set up.
  df->SetStatus("000001207F2002000000000000090221020083800380");
  // In the last four bytes 83 has its top bit set, meaning the code is set up, and 3 tries left.
  // 80 is set up with no tries left and shows as X, while 03 lacks the top bit and shows as "-".
  EXPECT_EQ(df->Describe(), "Free=288, fileid=7F20, DFs=2, EFs=33, Attempts: [P1=3 U1=X P2=- U2=X]");
  auto* ef = static_cast<VZelSIMfileE*>(r.FindFile(0x6F39));
  EXPECT_EQ(ef->Describe(), "EF, status unknown");
  // 000F is the size and 6F39 the id; 1F1FF0 holds the access conditions, one digit each, where 1
  // is PIN1, F never and 0 always. The last two bytes are the structure, 03 for cyclic, and the
  // record length.
  ef->SetStatus("0000000F6F3904001F1FF001020303");
  EXPECT_EQ(ef->Describe(), "size: 15, fileid=6F39, access=[R=1 W=N I=1 U=N D=A], cyclic, recLen=3");
  // Two bytes differ from the status above: 01 became 00, which marks the file invalid, and the
  // structure 03 became 01, linear.
  ef->SetStatus("0000000F6F3904001F1FF000020103");
  EXPECT_EQ(ef->Describe(), "size: 15, fileid=6F39, access=[R=1 W=N I=1 U=N D=A], INVALID, linear, recLen=3");
  // The status has 15 bytes; a position past its end reads as 0.
  EXPECT_EQ(r.FindFile(0x6F39)->StatusWord(40), 0); // beyond the status
}

// Offers the SIM peripheral one "+CRSM" command and its answer line, as the engine does.
struct AnswerCase {
  const char* name;
  const char* command;
  const char* answer;
  uint16_t file;
  bool invalid;
  const char* contents; // hexadecimal of what is stored
};

class CrsmAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CrsmAnswer, StoresOrRefuses)
{
  const AnswerCase& c = GetParam();
  VZelModem modem;
  auto* sim = modem.SlotAs<VZelModemPerif_SIM>(VZelModem::SlotSIM);
  std::string commands = c.command;
  sim->TakeCommand(0, commands);
  // The answer line counts only if the command before it was recognised, so this is checked before
  // the line is offered.
  EXPECT_EQ(sim->Waiting(), VZelModemPerif_SIM::Awaited::CRSMAccess);
  bool final = false, handled = false;
  const std::string line = std::string(c.answer) + "\r\n";
  sim->LineReceived(0, &line, final, handled);
  EXPECT_TRUE(handled);
  // Looked up after the answer, because the row with an unknown id has its file created by that
  // answer.
  VZelSIMfile* f = modem.SIM().FindFile(c.file);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Invalid, c.invalid);
  if (auto* e = dynamic_cast<VZelSIMfileE*>(f)) {
    EXPECT_EQ(BytesToHex(e->Contents), c.contents);
  }
  // A refusal by the card still shows that the modem passes SIM commands on, so access counts as
  // working in every row.
  EXPECT_EQ(modem.SIM().AccessState(), 1);
}

// File ids are decimal in the command: 28473 is 0x6F39. The two status values may be decimal
// (144,0) or hexadecimal as written (90,00), and 148,4 and 94,04 are the same refusal. With offset
// 5 and nothing known before it, the bytes would leave a gap and are not stored.
INSTANTIATE_TEST_SUITE_P(
    SimFiles, CrsmAnswer,
    ::testing::Values(AnswerCase{"ReadDecimal", "+CRSM=176,28473,0,0,3", "+CRSM: 144,0,\"000102\"", 0x6F39, false, "000102"},
                      AnswerCase{"ReadAsWritten", "+CRSM=176,28471,0,0,2", "+CRSM: 90,00,\"0A0B\"", 0x6F37, false, "0A0B"},
                      AnswerCase{"FileNotFound", "+CRSM=176,28473,0,0,3", "+CRSM: 148,4", 0x6F39, true, ""},
                      AnswerCase{"FileNotFoundAsWritten", "+CRSM=176,28473,0,0,3", "+CRSM: 94,04", 0x6F39, true, ""},
                      AnswerCase{"SecurityRefused", "+CRSM=178,28474,1,4,30", "+CRSM: 152,8", 0x6F3A, true, ""},
                      AnswerCase{"Invalidated", "+CRSM=176,28473,0,0,3", "+CRSM: 144,64", 0x6F39, true, ""},
                      AnswerCase{"WarningKeepsNothing", "+CRSM=176,28473,0,0,3", "+CRSM: 145,0,\"01\"", 0x6F39, false, ""},
                      AnswerCase{"OffsetBeyondKnown", "+CRSM=176,28473,0,5,3", "+CRSM: 144,0,\"010203\"", 0x6F39, false, ""},
                      AnswerCase{"StatusOfAnUnknownId", "+CRSM=242,20256", "+CRSM: 144,0,\"0000000A4F2004000000000100\"", 0x4F20,
                                 false, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& i) { return std::string(i.param.name); });

TEST(SimFiles, StatusOfAnUnknownIdCreatesANamedFile)
{
  VZelModem modem;
  auto* sim = modem.SlotAs<VZelModemPerif_SIM>(VZelModem::SlotSIM);
  // 20224 is 0x4F00, an id that the catalogue does not hold.
  std::string commands = "+CRSM=242,20224";
  sim->TakeCommand(0, commands);
  bool final = false, handled = false;
  const std::string line = "+CRSM: 144,0,\"0000000A4F0004000000000100\"\r\n";
  sim->LineReceived(0, &line, final, handled);
  VZelSIMfile* f = modem.SIM().FindFile(0x4F00);
  ASSERT_NE(f, nullptr);
  // The name is made from an "F" and the four hexadecimal digits of the id.
  EXPECT_EQ(f->Name, "F4F00");
  EXPECT_NE(dynamic_cast<VZelSIMfileE*>(f), nullptr);
  // The status does not tell which directory the file lies in, so it stays without a parent.
  EXPECT_EQ(f->Parent, nullptr);
  EXPECT_EQ(f->Status.size(), 13u);
}

TEST(SimFiles, UnaskedAnswerEndsTheCommandOfAnother)
{
  VZelModem modem;
  auto* sim = modem.SlotAs<VZelModemPerif_SIM>(VZelModem::SlotSIM);
  bool final = false, handled = false;
  // No command was taken first, so the peripheral does not claim the line but still reports it as
  // final.
  const std::string line = "+CRSM: 144,0,\"00\"\r\n";
  sim->LineReceived(0, &line, final, handled);
  EXPECT_TRUE(final);
  EXPECT_FALSE(handled);
}

// The component against the simulated modem with its SIM image; a scripted peripheral in the
// locks slot stands for the terminal window that sends "+CRSM" commands.
struct SimFileRig : kxtest::GsmNetworkRig<VZelModem> {
  SimFileRig()
  {
    // Uses the same card object as the rest of the simulated modem.
    modemsim::InstallGsmSimFiles(sim, files, card);
    auto s = std::make_unique<kxtest::ScriptPerif>(&modem);
    script = s.get();
    modem.SetSlotPerif(VZelModem::SlotLocks, std::move(s));
    // Keeps each reported file in order, repeats included, so tests look for a file in the list
    // and do not compare the whole of it.
    modem.ChangedSIM.Set(this, [this](void*, VZelSIMfile* f) { changed.push_back(f); });
  }
  int CountSent(const std::string& text) const
  {
    return int(std::count_if(sim.commandLines().begin(), sim.commandLines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  std::shared_ptr<modemsim::GsmSimFiles> files = std::make_shared<modemsim::GsmSimFiles>();
  kxtest::ScriptPerif* script = nullptr;
  std::vector<VZelSIMfile*> changed;
};

TEST(SimFilesSim, ReadOfTheCallMeterStoresItsBytesAndTellsTheObservers)
{
  SimFileRig rig;
  // Put in front so that it is matched before the rules answering from the SIM image, which would
  // give other bytes.
  rig.sim.rules.insert(rig.sim.rules.begin(), modemsim::Rule{"+CRSM=176,28473,0,0,3", {"+CRSM: 144,0,\"000102\""}, "OK", {}});
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 60000));
  auto* acm = static_cast<VZelSIMfileE*>(rig.modem.SIM().FindFile(0x6F39));
  std::vector<uint32_t> seen;
  acm->AddObserver(&seen, [&](VZelSIMfileE* f) { seen.push_back(f->ContentValue(0)); });
  // The address of seen is the key of both observers. Had the second been added or replaced the
  // first, 0xFFFFFF would show up in the list.
  acm->AddObserver(&seen, [&](VZelSIMfileE* f) { seen.push_back(0xFFFFFF); }); // not added twice
  rig.script->queue.push_back({"+CRSM=176,28473,0,0,3"});
  ASSERT_TRUE(rig.RunUntil([&] { return !seen.empty(); }, 10000));
  EXPECT_EQ(seen, std::vector<uint32_t>{0x000102});
  // The length is given because the first byte is zero and would end a plain C string.
  EXPECT_EQ(acm->Contents, std::string("\x00\x01\x02", 3));
  EXPECT_EQ(acm->Known, 3u);
  EXPECT_EQ(rig.modem.SIM().AccessState(), 1);
  EXPECT_NE(std::find(rig.changed.begin(), rig.changed.end(), acm), rig.changed.end());
}

TEST(SimFilesSim, WantedContentsAreReadStatusFirst)
{
  SimFileRig rig;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 60000));
  // Counted before the requests, so the reads below are known to come from them.
  EXPECT_EQ(rig.CountSent("+CRSM"), 0); // nothing is wanted by itself
  auto* acm = static_cast<VZelSIMfileE*>(rig.modem.SIM().FindFile(0x6F39));
  auto* max = static_cast<VZelSIMfileE*>(rig.modem.SIM().FindFile(0x6F37));
  // Two files are wanted at once; each has to be completed although a single command is answered
  // at a time.
  acm->RequestContents();
  max->RequestContents();
  ASSERT_TRUE(rig.RunUntil([&] { return acm->Complete() && max->Complete(); }, 20000));
  EXPECT_EQ(acm->ContentValue(0), 0x2Au);
  EXPECT_EQ(max->ContentValue(0), 0x100u);
  EXPECT_EQ(acm->GetStructure(), VZelSIMfileE::Cyclic);
  // The status has to come first because it gives the size and structure that decide how the file
  // is read.
  EXPECT_EQ(rig.CountSent("+CRSM=242,28473"), 1);
  // A cyclic file is read by record: 178, record 1, mode 4, 3 bytes. The other file is read with
  // 176 from offset 0.
  EXPECT_EQ(rig.CountSent("+CRSM=178,28473,1,4,3"), 1);
  EXPECT_EQ(rig.CountSent("+CRSM=176,28471,0,0,3"), 1);
  const int reads = rig.CountSent("+CRSM");
  rig.Run(5000);
  EXPECT_EQ(rig.CountSent("+CRSM"), reads); // read once
}

TEST(SimFilesSim, RefusedFileIsNotReadAgain)
{
  SimFileRig rig;
  // The card answers "file not found" to whatever is asked of it.
  rig.files->forced = "148,4";
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 60000));
  auto* acm = static_cast<VZelSIMfileE*>(rig.modem.SIM().FindFile(0x6F39));
  acm->RequestContents();
  ASSERT_TRUE(rig.RunUntil([&] { return acm->Invalid; }, 10000));
  rig.Run(5000);
  // The one command is the status request; after its refusal no read of the contents follows,
  // although they are still wanted.
  EXPECT_EQ(rig.CountSent("+CRSM"), 1);
  EXPECT_EQ(rig.modem.SIM().AccessState(), 1);
}

TEST(SimFilesSim, ModemWithoutSimAccessIsLeftAlone)
{
  SimFileRig rig;
  // The modem itself answers ERROR, unlike the test above, where the command works and the card
  // refuses the file.
  rig.sim.rules.insert(rig.sim.rules.begin(), modemsim::Rule{"+CRSM*", {}, "ERROR", {}});
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.IsReadyToGo(); }, 60000));
  rig.script->queue.push_back({"+CRSM=242"});
  // The peripheral learns this from a command that the script sent, without having tried one
  // itself.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.modem.SIM().AccessState() == 2; }, 10000));
  static_cast<VZelSIMfileE*>(rig.modem.SIM().FindFile(0x6F39))->RequestContents();
  rig.Run(10000);
  // The one command counted is the script's; the request for contents must not add another.
  EXPECT_EQ(rig.CountSent("+CRSM"), 1);
  // A restart forgets it.
  rig.modem.Restart();
  // Back to 0, unknown, so that a different modem on the line can be tried afresh.
  EXPECT_EQ(rig.modem.SIM().AccessState(), 0);
}

} // namespace
