/*
 * Runs a protocol 3 engine against a simulated device and checks how it polls live values: how
 * they are loaded, batched, decoded, set and shown. The fixture's Start gives the device a
 * description and connects. From then on the engine's OnChangeMonitoring notes drive two counters,
 * and NextCycle uses the cycle counter to step the simulation. Tests change a device value, run a
 * cycle, then look at the groups, the information cells or the frames sent. The later tests cover
 * code pages, translated captions and a transfer that interrupts a cycle.
 */
#include "protocol/Kx6v3Rig.h"
#include "foundation/ZelLanguage.h"
#include "protocol/KxFrame.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using kxtest::Kx6v3Rig;

namespace {

// Searches the engine's groups in order and gives null when none has this kind and index. The
// static_cast relies on the groups of a protocol 3 engine being TKX6v3_Monitoring.
TKX6v3_Monitoring* Group(TKXUniversal& e, uint8_t kind, int index)
{
  for (auto& g : e.MonitoringGroups) {
    auto* m = static_cast<TKX6v3_Monitoring*>(g.get());
    if (m->Kind == kind && m->Index == index) return m;
  }
  return nullptr;
}

// A connected engine whose device describes the given live values.
struct Monitoring : ::testing::Test {
  Kx6v3Rig rig;
  // Counts notes that the set of groups changed, as opposed to their values.
  int structureNotes = 0;
  int cyclesEnded = 0;

  // Description and listener are put in place before Connect, because the load at connection
  // already raises notes that the tests count.
  void Start(const std::vector<uint8_t>& description)
  {
    rig.device.setDescription(description);
    // A note with the structure flag counts as a structure change, one without flag or group as
    // the end of a cycle. A note naming a single group is ignored.
    rig.engine->OnChangeMonitoring.Set(this, [this](TKXUniversal*, bool structure, TKxUniversal_Monitoring* g) {
      if (structure) ++structureNotes;
      else if (!g) ++cyclesEnded;
    });
    rig.engine->Connect();
    // A failed ASSERT here leaves only Start; the calling test still goes on.
    ASSERT_TRUE(rig.RunUntil([&] { return cyclesEnded >= 1; }, 10000));
  }
  // Runs one whole further cycle and gives the frames sent during it.
  std::vector<std::string> NextCycle()
  {
    rig.sentFrames.clear();
    const int before = cyclesEnded;
    // EXPECT rather than ASSERT, since gtest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(rig.RunUntil([&] { return cyclesEnded > before; }, 10000));
    return rig.sentFrames;
  }
};

TEST_F(Monitoring, TwentyValuesOfOneKindNeedThreeRequests)
{
  // One record describes a run of values: kind 1, starting at index 0, 20 of them, hence 20
  // groups.
  Start(devsim::DescriptionBuilder().record(1, 0, 20, 0x1000).build());
  ASSERT_EQ(rig.engine->MonitoringGroups.size(), 20u);
  EXPECT_EQ(structureNotes, 2); // forgotten at connection, then built
  std::vector<int> counts;
  for (const std::string& f : NextCycle()) {
    if (uint8_t(f[0]) != kxframe::CmdReadValues) continue;
    // The fourth decoded byte is the number of values asked for: 8 + 8 + 4 covers the 20.
    counts.push_back(kxframe::DecodeHex(f)[3]);
  }
  EXPECT_EQ(counts, (std::vector<int>{8, 8, 4}));
  EXPECT_TRUE(std::any_of(rig.debug.begin(), rig.debug.end(),
                          [](const std::string& s) { return s.rfind("Operace Monitoring trvala ", 0) == 0; }));
}

TEST_F(Monitoring, ValuesFollowTheDeviceAndSetsGoFirst)
{
  Start(devsim::DescriptionBuilder()
            .record(1, 0, 4, 0x1000)
            .record(2, 0, 1, 0x2000, {}, "\"%.1d V\" 0 1 0")
            .record(3, 0, 1, 0x4000)
            .build());
  rig.device.setValue(1, 2, {1});
  // The low byte comes first, so 0x39, 0x30 is 0x3039; the format's ".1" then puts one decimal
  // into 12345, giving "1234.5 V".
  rig.device.setValue(2, 0, {0x39, 0x30}); // 12345
  rig.device.setValue(3, 0, {'G', 'S', 'M', 0});
  NextCycle();
  EXPECT_EQ(Group(*rig.engine, 1, 2)->Value->GetText(), "1");
  EXPECT_EQ(Group(*rig.engine, 1, 1)->Value->GetText(), "0");
  EXPECT_EQ(Group(*rig.engine, 2, 0)->Value->GetText(), "1234.5 V");
  EXPECT_EQ(Group(*rig.engine, 3, 0)->Value->GetText(), "GSM");
  EXPECT_GT(Group(*rig.engine, 1, 2)->Stamp, 0);

  auto* out = dynamic_cast<TKxUniversal_Monitoring_DOut*>(Group(*rig.engine, 1, 3)->Value.get());
  ASSERT_NE(out, nullptr);
  out->SetOutput(true);
  const std::vector<std::string> frames = NextCycle();
  ASSERT_FALSE(frames.empty());
  // frames.size() stands for "not found", so the comparison below fails if no set was sent.
  size_t firstSet = frames.size(), firstRead = frames.size();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (uint8_t(frames[i][0]) == kxframe::CmdSetValue && firstSet == frames.size()) firstSet = i;
    if (uint8_t(frames[i][0]) == kxframe::CmdReadValues && firstRead == frames.size()) firstRead = i;
  }
  EXPECT_LT(firstSet, firstRead);
  EXPECT_EQ(*rig.device.value(1, 3), std::vector<uint8_t>{1});
  EXPECT_FALSE(out->HasPendingSet());
  // The set has already gone out; this further cycle reads the value back, and only then is the
  // text checked.
  NextCycle();
  EXPECT_EQ(out->GetText(), "1");
}

TEST_F(Monitoring, SetRefusedByTheDeviceDoesNotHoldTheCycle)
{
  Start(devsim::DescriptionBuilder().record(1, 0, 2, 0x1000).build());
  auto* out = dynamic_cast<TKxUniversal_Monitoring_DOut*>(Group(*rig.engine, 1, 1)->Value.get());
  ASSERT_NE(out, nullptr);
  // The device answers the set with an error. After two cycles it has still received one set, so a
  // refused set is dropped rather than repeated, and the output shows the device's 0 again.
  rig.device.faults.errorFor[kxframe::CmdSetValue] = 0x05;
  out->SetOutput(true);
  NextCycle();
  NextCycle();
  EXPECT_EQ(rig.device.framesReceived(kxframe::CmdSetValue), 1);
  EXPECT_EQ(*rig.device.value(1, 1), std::vector<uint8_t>{0});
  EXPECT_EQ(out->GetText(), "0");
  // A read requested meanwhile still runs.
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
}

TEST_F(Monitoring, ReadWaitsForTheCycleAndThenRuns)
{
  Start(devsim::DescriptionBuilder().record(1, 0, 20, 0x0000).build());
  for (size_t i = 0; i < rig.device.memory.size(); ++i) rig.device.memory[i] = uint8_t(i);
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_EQ(rig.image.mirror, rig.device.memory);
  const int cycles = cyclesEnded;
  NextCycle();
  EXPECT_GT(cyclesEnded, cycles); // polling goes on afterwards
}

TEST_F(Monitoring, DescriptionWithWrongSumIsLoadedAgain)
{
  // Only the first sum is wrong, so a second sum request follows. Two groups, not four, show that
  // the repeated load adds no duplicates.
  rig.device.faults.wrongSums = 1;
  Start(devsim::DescriptionBuilder().record(1, 0, 2, 0x0000).build());
  EXPECT_EQ(rig.device.framesReceived(kxframe::CmdAreaSum), 2);
  EXPECT_EQ(rig.engine->MonitoringGroups.size(), 2u);
}

TEST_F(Monitoring, InformationTableFromSystemValuesAndStatus)
{
  Start(devsim::DescriptionBuilder()
            .record(0xF0, 0, 1, 0xFF00)
            .record(0xF0, 1, 1, 0xFF01)
            .record(0xF0, 2, 1, 0xFF02)
            .record(0xF0, 4, 1, 0xFF04)
            .record(0xF0, 9, 1, 0xFF09)
            .build());
  rig.device.setValue(0xF0, 0, {0x12});
  rig.device.setValue(0xF0, 1, {0x03});
  rig.device.setValue(0xF0, 2, {31});
  rig.device.setValue(0xF0, 4, {0x94, 0x26, 0, 0}); // 9876 tenths
  rig.device.setValue(0xF0, 9, {150, 0, 0, 0});
  NextCycle();
  TKXUniversal& e = *rig.engine;
  // GetInfoCell takes the column first, then the row: column 0 holds captions, column 4 the
  // readable text. A value's index need not be its row: index 2 shows in row 1, index 4 in row 5.
  // Cells can be asked for beyond the row count too, as with rows 9 and 12.
  EXPECT_EQ(e.GetInfoRowCount(), 6);
  EXPECT_EQ(e.GetInfoCell(0, 1), u"Síla signálu");
  EXPECT_EQ(e.GetInfoCell(0, 12), u"[???]");
  // Indexes 0 and 1 are joined as hexadecimal digits: 0x12 and 0x03 give "12.03".
  EXPECT_EQ(e.GetInfoCell(2, 0), u"12.03");
  EXPECT_EQ(e.GetInfoCell(4, 0), u"12.03");
  EXPECT_EQ(e.GetInfoCell(2, 1), u"31/31");
  EXPECT_EQ(e.GetInfoCell(4, 1), u"100 %");
  EXPECT_EQ(e.GetInfoCell(4, 2), u"OK"); // from the token status
  EXPECT_EQ(e.GetInfoCell(2, 5), u"987.6 s");
  // 987.6 s is 16 minutes and 27.6 seconds, rounded to 28.
  EXPECT_EQ(e.GetInfoCell(4, 5), u"0:16:28 s");
  EXPECT_EQ(e.GetInfoCell(4, 9), u"1.50");
  EXPECT_EQ(e.GetInfoCell(3, 9), u"");
  EXPECT_EQ(e.GetInfoCell(4, 4), u""); // no operator value: status rows beyond 3 are empty

  // This one value is shown as "unknown" instead of as a number of hundredths.
  rig.device.setValue(0xF0, 9, {0xC0, 0xBD, 0xF0, 0xFF}); // -1000000
  NextCycle();
  EXPECT_EQ(e.GetInfoCell(4, 9), u"unknown");
  rig.device.setValue(0xF0, 9, {0xCE, 0xFF, 0xFF, 0xFF}); // -50
  NextCycle();
  // The minus sign must survive although the whole part is zero.
  EXPECT_EQ(e.GetInfoCell(4, 9), u"-0.50");
}

TEST_F(Monitoring, OperatorTextIsWidenedThroughTheCodePage)
{
  Start(devsim::DescriptionBuilder().record(0xF0, 3, 1, 0xFF03).build());
  // Where char is signed, widening 0xF3 directly would extend its sign; the code page lookup gives
  // the accented letter instead.
  rig.device.setValue(0xF0, 3, {'T', 'e', 'l', 'e', 'f', 0xF3, 'n', 'i', 'c', 'a', 0});
  NextCycle();
  EXPECT_EQ(rig.engine->GetInfoCell(4, 4), u"Telef\u00F3nica"); // not U+FFF3
}

TEST(DeviceText, WidensInTheLanguagesCodePage)
{
  // 0xF3 is the same letter in both code pages, so 0xE8 is the byte that tells them apart.
  EXPECT_EQ(DeviceTextToWide("\xF3\xE8", 0x0405), u"\u00F3\u010D"); // windows-1250
  EXPECT_EQ(DeviceTextToWide("\xF3\xE8", 0x0409), u"\u00F3\u00E8"); // windows-1252
  EXPECT_EQ(DeviceTextToWide("", 0x0405), u"");
}

TEST(MonitoringTranslate, NarrowedSectionFindsTheEngineTexts)
{
  Kx6v3Rig rig;
  QTemporaryDir dir;
  VZelLanguage language;
  language.CfgDirectory = dir.path().toStdString();
  // Matches the LanguageId in the text below, so that English is the language in use after Start.
  language.SetUserDefaultLanguageId(0x0809);
  language.StartupLanguages = {"\xEF\xBB\xBF[General]\r\nLanguageId=\"0x0809\"\r\nLanguageName=\"English\"\r\n"
                               "[KXProtocol]\r\nAutoState=\"Automaton state\"\r\n"};
  language.StartupAnyLanguages = {};
  language.Start();
  rig.engine->Language = &language;
  rig.engine->LanguageSection = "KXProtocol";
  EXPECT_EQ(rig.engine->GetInfoCell(0, 0), u"Automaton state");
  EXPECT_EQ(rig.engine->GetInfoCell(0, 1), u"Síla signálu"); // no text: the default
  // Without a status every value cell but column 4 is empty.
  EXPECT_EQ(rig.engine->GetInfoCell(4, 0), u"?");
  EXPECT_EQ(rig.engine->GetInfoCell(2, 0), u"");
}

} // namespace

namespace {

// Monitoring already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MonitoringThenTransfer : public Monitoring, public ::testing::WithParamInterface<bool> {};

// A read or write asked for in the middle of a poll cycle takes over the turn the cycle holds: the
// turn is not given back first, so no further token is waited for.
TEST_P(MonitoringThenTransfer, TakesOverTheTurnOfTheCycle)
{
  const bool write = GetParam();
  // At eight values a request, 40 values take five requests, so the cycle still has some left when
  // the first is seen.
  Start(devsim::DescriptionBuilder().record(1, 0, 40, 0x1000).build());
  const int polls = rig.device.framesReceived(kxframe::CmdReadValues);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(kxframe::CmdReadValues) > polls; }, 10000));
  // Taken in mid-cycle as the baseline: the count must be unchanged once the transfer's first
  // block reaches the device.
  const int endTurns = rig.device.framesReceived(kxframe::CmdEndTurn);
  const uint8_t blockCmd = write ? kxframe::CmdWriteBuffer : kxframe::CmdRead; // the description came in reads too
  const int blocks = rig.device.framesReceived(blockCmd);
  if (write) {
    rig.MarkImageRead();
    rig.image.showing[3] = 0x42;
    rig.engine->lengthWriting = int(rig.image.mirror.size());
    rig.engine->Write();
  } else {
    // Called directly because the engine is already connected; the rig's StartRead would call
    // Connect again.
    rig.engine->SetTransferLength(int(rig.image.mirror.size()));
    rig.engine->Read();
  }
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(blockCmd) > blocks; }, 10000));
  EXPECT_EQ(rig.device.framesReceived(kxframe::CmdEndTurn), endTurns);
  ASSERT_TRUE(rig.RunUntil([&] { return write ? rig.WriteFinished() : rig.ReadFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(write ? rig.writes : rig.reads), ScriptStateOk);
  if (write) {
    EXPECT_EQ(rig.device.memory[3], 0x42);
  }
  else EXPECT_EQ(rig.image.mirror, rig.device.memory);
  EXPECT_TRUE(rig.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(ReadAndWrite, MonitoringThenTransfer, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Write" : "Read"); });

} // namespace
