#include "protocol/EngineRig.h"
#include "protocol/Kx6v2.h"
#include "support/MessageBoxResponder.h"
#include "foundation/ZelLanguage.h"
#include "tools/devsim/DeviceSim2.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <ostream>
#include <set>
#include <gtest/gtest.h>

namespace {

using Rig = kxtest::EngineRig<devsim::DeviceSim2, TKX6v2>;

struct Rig2 : Rig {
  explicit Rig2(devsim::Device2Config c = {}, int imageSize = 64, unsigned baud = 0)
      : Rig(c, imageSize, [](VZelCommunicationComponent* ch) { return new TKX6v2(nullptr, ch); }, baud)
  {
    for (size_t i = 0; i < device.memory.size(); ++i) device.memory[i] = uint8_t(i * 5 + 1);
    // Showing values are valid below validLimit.
    auto mask = engine->OnGetActionMask;
    engine->OnGetActionMask = [this, mask](int a) -> uint8_t {
      return uint8_t(mask(a) | (a >= 0 && a < validLimit ? kxMaskShowingValid : 0));
    };
  }
  void StartRead(int length)
  {
    engine->SetTransferLength(length);
    engine->Connect();
    engine->Read();
  }
  void StartWrite(int length)
  {
    engine->lengthWriting = length;
    engine->Connect();
    engine->Write();
  }
  int validLimit = 1 << 20;
};

TEST(Kx6v2, FullReadEqualsDeviceAndEndsWithTheResetFrame)
{
  Rig2 rig;
  rig.StartRead(64);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_EQ(rig.image.mirror, std::vector<uint8_t>(rig.device.memory.begin(), rig.device.memory.begin() + 64));
  EXPECT_EQ(rig.SentCount(0x04), 8);
  EXPECT_EQ(rig.deviceType, 0x0180A2u);
  EXPECT_EQ(rig.version, 0x0201);
  rig.engine->Disconnect(true);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateDisconnected; }, 5000));
  EXPECT_EQ(rig.device.framesReceived(0x06), 1);
  const std::string reset = kxframe::Kx2ResetFrame();
  EXPECT_EQ(reset.substr(0, 3), std::string("\x06\x5A\xA5"));
  EXPECT_EQ(reset.size(), 5u);
  EXPECT_EQ(uint8_t(reset[3]), uint8_t(1 + 0x06 + 0x5A + 0xA5));
  EXPECT_EQ(rig.sentFrames.back(), reset);
}

TEST(Kx6v2, ReadNeverWritesWhateverTheStatusSays)
{
  Rig2 rig;
  rig.image.showing[3] = 0x77; // differs from the mirror: "needs writing"
  rig.image.showing[8] = 0x78; // a block that starts with a byte needing writing
  rig.StartRead(16);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_EQ(rig.SentCount(0x05), 0);
  EXPECT_TRUE(rig.device.writes().empty());
}

// The end of a read moves while it runs: the controller grows it to what the layout of the bytes
// read needs, and until the last ones are in, that measure reaches only one byte past the first
// unread byte. The read goes on to the layout's true end, keeping the whole blocks the device sends.
TEST(Kx6v2, ReadFollowsAnEndThatGrowsWhileBytesAreStored)
{
  const int layoutEnd = 20;
  Rig2 rig;
  TKX6v2& e = *rig.engine;
  auto store = e.OnSetMirrorByte;
  e.OnSetMirrorByte = [&e, store, layoutEnd](int a, uint8_t v, uint8_t cmd) {
    store(a, v, cmd);
    if (e.lengthReading > 0 && e.GetTransferPosition() >= e.lengthReading)
      e.SetTransferLength(std::min(e.GetTransferPosition() + 1, layoutEnd));
  };
  rig.StartRead(2);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  // Three whole blocks, each asked for once.
  EXPECT_EQ(rig.SentCount(0x04), 3);
  EXPECT_TRUE(std::equal(rig.image.mirror.begin(), rig.image.mirror.begin() + 24, rig.device.memory.begin()));
  EXPECT_EQ(rig.image.stores[23], 1);
  EXPECT_EQ(rig.image.stores[24], 0);
}

// The program stands still longer than a block's timeout while the device's answer waits: the
// block is asked again and then answered twice. The second answer is no answer to the next block,
// though protocol 2's answers carry no address.
TEST(Kx6v2, ARepeatedBlocksSecondAnswerIsNotTakenForTheNextBlock)
{
  Rig2 rig;
  rig.stalled = [&rig](uint32_t now) {
    const auto sent = rig.sentTimes.find(0x04);
    return sent != rig.sentTimes.end() && sent->second.size() == 1 && now < sent->second[0] + 1500;
  };
  rig.StartRead(64);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 30000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_EQ(rig.SentCount(0x04), 9) << "the first block twice, the others once";
  EXPECT_EQ(rig.image.mirror, std::vector<uint8_t>(rig.device.memory.begin(), rig.device.memory.begin() + 64));
}

struct Kx6v2Write : ::testing::Test {
  Rig2 rig;
  void SetUp() override
  {
    std::copy(rig.device.memory.begin(), rig.device.memory.begin() + 64, rig.image.mirror.begin());
    rig.image.showing = rig.image.mirror;
    rig.MarkImageRead();
  }
};

TEST_F(Kx6v2Write, ShortLastBlockGrowsBackwards)
{
  for (int a : {0, 2, 17, 19}) rig.image.showing[size_t(a)] ^= 0xFF;
  rig.StartWrite(20);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.device.writes(), (std::vector<unsigned>{0, 12}));
  EXPECT_TRUE(std::equal(rig.image.showing.begin(), rig.image.showing.begin() + 20, rig.device.memory.begin()));
}

TEST_F(Kx6v2Write, BlockThatCannotGrowFailsTheWrite)
{
  rig.image.showing[19] ^= 0xFF;
  rig.validLimit = 15; // bytes below 15 have valid showing values: 18 can grow only to 15
  rig.StartWrite(20);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_TRUE(rig.device.writes().empty());
}

// The image asks for a written byte to be read back before it counts as confirmed.
struct Kx6v2Verify : Kx6v2Write {
  void SetUp() override
  {
    Kx6v2Write::SetUp();
    auto set = rig.engine->OnSetMirrorByte;
    rig.engine->OnSetMirrorByte = [this, set](int a, uint8_t v, uint8_t cmd) {
      set(a, v, cmd);
      if (a >= 0 && a < 64) unverified[size_t(a)] = cmd == kxMirrorWritten;
    };
    auto mask = rig.engine->OnGetActionMask;
    rig.engine->OnGetActionMask = [this, mask](int a) -> uint8_t {
      return uint8_t(mask(a) | (a >= 0 && a < 64 && unverified[size_t(a)] ? kxMaskNeedsRead : 0));
    };
  }
  std::vector<bool> unverified = std::vector<bool>(64, false);
};

TEST_F(Kx6v2Verify, WrittenBlockIsReadBack)
{
  rig.image.showing[3] ^= 0xFF;
  rig.StartWrite(16);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.SentCount(0x05), 1);
  EXPECT_EQ(rig.SentCount(0x04), 1);
  EXPECT_EQ(rig.device.memory[3], rig.image.showing[3]);
  EXPECT_EQ(rig.image.mirror[3], rig.image.showing[3]);
}

TEST_F(Kx6v2Verify, BlockThatDoesNotReadBackAsWrittenFailsTheWrite)
{
  rig.device.config.ignoreWrites = true;
  rig.image.showing[3] ^= 0xFF;
  rig.StartWrite(16);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_LE(rig.SentCount(0x05), 4);
}

// A line that brings one answer twice (the copy follows the next request: ahead of its answer, or in
// its place when the line loses that request). Replies and requests count from the connection's
// first; the blocks' begin with the fourth. A read asks each block once, or twice with "Verify reads";
// a write writes a block, then reads it back. Each row ends one way: with the device's memory, or
// failed naming the line once an answer came that nothing asked for.
struct TwiceCase {
  const char* name;
  bool write;
  bool verify;
  unsigned baud;
  std::set<int> repeated, lost;
  TScriptState outcome;
};

void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

class Kx6v2AnswerTwice : public ::testing::TestWithParam<TwiceCase> {};

TEST_P(Kx6v2AnswerTwice, EndsWithTheDevicesMemoryOrFailsNamingTheLine)
{
  const TwiceCase& c = GetParam();
  Rig2 rig({}, 64, c.baud);
  rig.image.verifyReads = c.verify;
  rig.device.faults.repeatReplies = c.repeated;
  rig.device.faults.lostRequests = c.lost;
  const std::vector<uint8_t> before(rig.device.memory.begin(), rig.device.memory.begin() + 64);
  if (c.write) {
    rig.image.mirror = before;
    rig.MarkImageRead();
    rig.image.showing = before;
    for (size_t a = 0; a < 64; a += 3) rig.image.showing[a] ^= 0x5A; // every block changes
    rig.StartWrite(64);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  } else {
    rig.StartRead(64);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  }
  const TScriptState outcome = rig.Outcome(c.write ? rig.writes : rig.reads);
  const std::vector<uint8_t> device(rig.device.memory.begin(), rig.device.memory.begin() + 64);
  ASSERT_EQ(outcome, c.outcome);
  if (outcome == ScriptStateOk) {
    EXPECT_EQ(c.write ? device : rig.image.mirror, c.write ? rig.image.showing : before);
    EXPECT_TRUE(rig.errors.empty());
  } else {
    // The engine's words (its Czech without a language), never the bare key.
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_TRUE(rig.errors[0].starts_with("Po lince p")) << rig.errors[0];
  }
}

constexpr TScriptState kOk = ScriptStateOk, kFailed = ScriptStateFailed;

INSTANTIATE_TEST_SUITE_P(
    Lines, Kx6v2AnswerTwice,
    ::testing::Values(
        // Block 1's answer twice, ahead of block 2's: the answers lag one behind; the one left over
        // at the end is an answer nothing asked for.
        TwiceCase{"Read", false, false, 0, {5}, {}, kFailed},
        TwiceCase{"ReadVerify9600", false, true, 9600, {5}, {}, kFailed},
        // Block 1's answer in place of block 2's lost request: asked once more (it is like the block
        // before's), or compared with the block's second read.
        TwiceCase{"ReadInPlaceOfLost", false, false, 0, {5}, {6}, kOk},
        TwiceCase{"ReadInPlaceOfLost9600", false, false, 9600, {5}, {6}, kOk},
        TwiceCase{"ReadVerifyInPlaceOfLost", false, true, 0, {5}, {6}, kOk},
        TwiceCase{"ReadVerifyInPlaceOfLost9600", false, true, 9600, {5}, {6}, kOk},
        // A block's first answer in place of its lost second read: the same bytes.
        TwiceCase{"ReadVerifySecondReadLost", false, true, 0, {6}, {7}, kOk},
        // A write's answers alternate in kind: a copy of the other kind answers nothing.
        TwiceCase{"Write9600", true, false, 9600, {5}, {}, kOk},
        TwiceCase{"WriteThenLost", true, false, 0, {5}, {6}, kOk},
        TwiceCase{"WriteVerifyThenLost9600", true, true, 9600, {5}, {6}, kOk},
        TwiceCase{"WriteReadBackThenLost9600", true, false, 9600, {4}, {5}, kOk}),
    [](const ::testing::TestParamInfo<TwiceCase>& i) { return std::string(i.param.name); });

// Requests per block on a clean line: one, two with "Verify reads". A block that reads like the block
// before (erased memory) is asked once more without verify: its answer may be the one before's,
// brought twice while its own request was lost.
struct CountCase {
  const char* name;
  bool verify;
  bool erased;
  int reads;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class Kx6v2RequestsPerBlock : public ::testing::TestWithParam<CountCase> {};

TEST_P(Kx6v2RequestsPerBlock, ReadAsksEachBlockAsOftenAsItCanTellSomething)
{
  const CountCase& c = GetParam();
  Rig2 rig;
  if (c.erased) std::fill(rig.device.memory.begin(), rig.device.memory.end(), 0xFF);
  rig.image.verifyReads = c.verify;
  rig.StartRead(64);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_EQ(rig.image.mirror, std::vector<uint8_t>(rig.device.memory.begin(), rig.device.memory.begin() + 64));
  EXPECT_EQ(rig.SentCount(0x04), c.reads);
}

INSTANTIATE_TEST_SUITE_P(Reads, Kx6v2RequestsPerBlock,
                         ::testing::Values(CountCase{"Once", false, false, 8}, CountCase{"Verify", true, false, 16},
                                           CountCase{"ErasedOnce", false, true, 1 + 7 * 2},
                                           CountCase{"ErasedVerify", true, true, 16}),
                         [](const ::testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

// The line that stops a transfer on a repeated answer is in the words of the language in use.
TEST(Kx6v2StrayAnswer, IsToldInTheWordsOfEachLanguage)
{
  QTemporaryDir dir;
  VZelLanguage language;
  language.CfgDirectory = dir.path().toStdString();
  language.Start();
  for (const auto& [name, start] : {std::pair{"\xC4\x8C" "e\xC5\xA1tina", "Po lince p"},
                                    {"English", "An answer came over the line that the program had not asked for"},
                                    {"Svenska", "Ett svar kom "}}) {
    language.SelectLanguageByName(name);
    Rig2 rig({}, 64, 0);
    rig.engine->Language = &language;
    rig.engine->LanguageSection = "KXProtocol";
    rig.device.faults.repeatReplies = {5};
    rig.StartRead(64);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
    ASSERT_EQ(rig.errors.size(), 1u) << name;
    EXPECT_TRUE(rig.errors[0].starts_with(start)) << name << ": " << rig.errors[0];
  }
}

TEST(Kx6v2, ShortReadRepliesFailTheReadInsteadOfAskingForEver)
{
  devsim::Device2Config c;
  c.memorySize = 20; // the last block asked for lies past the device's memory: its replies are short
  Rig2 rig(c);
  rig.StartRead(24);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateFailed);
  EXPECT_LE(rig.SentCount(0x04), 3 + 4);
  EXPECT_TRUE(std::equal(rig.image.mirror.begin(), rig.image.mirror.begin() + 16, rig.device.memory.begin()));
}

TEST(Kx6v2, DeviceAnsweringOnlyTheFirstRequestEndsWithTheVersionError)
{
  devsim::Device2Config c;
  c.onlyFirstRequest = true;
  Rig2 rig(c);
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 60000));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"Zarizeni neodpovida na prikaz pro zjisteni verze."});
  EXPECT_FALSE(rig.engine->ConnectRequest);
  EXPECT_EQ(rig.SentCount(0x02), TKX6v2Internal::kConnectBudget);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
}

TEST(Kx6v2, ErrorNoHandlerTookIsShownInABoxAfterTheStep)
{
  devsim::Device2Config c;
  c.onlyFirstRequest = true;
  Rig2 rig(c);
  rig.engine->OnError.Clear();
  kxtest::MessageBoxResponder boxes;
  rig.engine->Connect();
  rig.Run(20000);
  EXPECT_TRUE(boxes.shown.empty()); // never from inside a step
  boxes.Expect("Zarizeni neodpovida na prikaz pro zjisteni verze.", platform::IDOK);
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Chyba");
  EXPECT_EQ(boxes.shown[0].flags, uint32_t(platform::MB_OK | platform::MB_ICONERROR));
}

TEST(Kx6v2, SilentDeviceIsAskedElevenTimesThenTheAttemptEndsWithItsReason)
{
  Rig2 rig;
  rig.device.faults.silent = true;
  rig.engine->Connect();
  rig.Run(11 * 500 + 200);
  EXPECT_EQ(rig.SentCount(0x01), 11);
  EXPECT_EQ(std::count(rig.connects.begin(), rig.connects.end(), ConnStateDisconnected), 1);
  rig.Run(10000);
  EXPECT_EQ(rig.SentCount(0x01), 11);  // not asked for ever
  EXPECT_EQ(rig.errors, std::vector<std::string>{"Zarizeni prestalo odpovidat."});
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
}

} // namespace
