#include "protocol/Kx6v3Rig.h"
#include "platform/MessageBox.h"
#include "support/MessageBoxResponder.h"
#include "protocol/KxFrame.h"
#include "support/DebugNoteCounter.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using kxtest::Kx6v3Rig;

namespace {

devsim::DeviceConfig SmallDevice()
{
  devsim::DeviceConfig c;
  c.memorySize = 600;
  c.bufferSize = 64;
  return c;
}

void FillPattern(std::vector<uint8_t>& mem)
{
  for (size_t i = 0; i < mem.size(); ++i) mem[i] = uint8_t(i * 7 + 3);
}

using kxtest::Has;

class Kx6v3Read : public ::testing::TestWithParam<TKxUniversalActivity> {};

TEST_P(Kx6v3Read, FullReadEqualsDeviceAndStoresEveryByteTwice)
{
  devsim::DeviceConfig cfg = SmallDevice();
  cfg.tokens = GetParam() == kxuniActive;
  cfg.type = 0x0280A4;
  cfg.version = 0x0306;
  Kx6v3Rig rig(cfg);
  rig.engine->Activity = GetParam();
  rig.engine->WantMonitoring = false;
  FillPattern(rig.device.memory);
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  EXPECT_EQ(rig.reads, (std::vector<TScriptState>{ScriptStateWorking, ScriptStateOk, ScriptStateIdle}));
  EXPECT_EQ(rig.image.mirror, rig.device.memory);
  for (size_t a = 0; a < rig.image.stores.size(); ++a) ASSERT_EQ(rig.image.stores[a], 2) << "address " << a;
  EXPECT_EQ(rig.deviceType, 0x0280A4u);
  EXPECT_EQ(rig.version, 0x0306);
  // As the protocol 2 and 4/5 engines report a device without option text: the byte 0.
  EXPECT_EQ(rig.options, std::string(1, '\0'));
  EXPECT_EQ(rig.engine->DevOptions, std::string(1, '\0'));
  EXPECT_EQ(rig.engine->MemorySize, 600);
  EXPECT_EQ(rig.engine->BufferSize, 64);
  EXPECT_TRUE(rig.errors.empty());
  rig.Run(100); // the turn ends
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateIdle);
}

INSTANTIATE_TEST_SUITE_P(Lines, Kx6v3Read, ::testing::Values(kxuniActive, kxuniOverModem));

// A port whose device hands out no tokens (it sits behind a call found already up) is served as a
// call: nothing waits for a token, no turn is given back. A token after all makes it a cable again.
// Reads the pattern-filled memory whole: no line, the read ends well and the image is the device's.
void ExpectWholeReadWithoutAWord(Kx6v3Rig& rig)
{
  FillPattern(rig.device.memory);
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_EQ(rig.image.mirror, rig.device.memory);
}

class Kx6v3TokenFreePort : public ::testing::TestWithParam<bool> {};

TEST_P(Kx6v3TokenFreePort, ReadsWhateverTheDeviceDoesWithTokens)
{
  devsim::DeviceConfig cfg = SmallDevice();
  cfg.tokens = GetParam();
  Kx6v3Rig rig(cfg);
  rig.engine->WantMonitoring = false;
  rig.engine->TokenFree = true;
  ExpectWholeReadWithoutAWord(rig);
  EXPECT_EQ(rig.engine->TokenFree, !GetParam());
  if (!GetParam()) {
    rig.Run(3000); // idle
    EXPECT_EQ(rig.SentCount(kxframe::CmdEndTurn), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, Kx6v3TokenFreePort, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HandingOutTokens" : "WithoutTokens"; });

struct ReadThenWrite : ::testing::Test {
  Kx6v3Rig rig{SmallDevice()};
  void SetUp() override { ReadFirst(); }
  void ReadFirst()
  {
    rig.engine->WantMonitoring = false;
    FillPattern(rig.device.memory);
    rig.StartRead();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
    rig.image.ShowMirror();
    rig.reads.clear();
  }
};

TEST_F(ReadThenWrite, ChangedBytesAreWrittenCommittedAndConfirmed)
{
  // Two separate changes far apart, and one run longer than a window.
  rig.image.showing[5] ^= 0xFF;
  for (int a = 100; a < 190; ++a) rig.image.showing[size_t(a)] = uint8_t(a);
  rig.image.showing[599] = 0x42;
  // The device's write buffer holds stale bytes that must never reach its memory.
  std::fill(rig.device.buffer.begin(), rig.device.buffer.end(), 0xEE);
  std::vector<int> progress;
  rig.engine->OnChangeProgress.Set(&rig, [&](TKXUniversal* e) { progress.push_back(e->Progress); });
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.writes, (std::vector<TScriptState>{ScriptStateWorking, ScriptStateOk, ScriptStateIdle}));
  EXPECT_EQ(rig.device.memory, rig.image.showing);
  EXPECT_EQ(rig.image.mirror, rig.image.showing);
  EXPECT_TRUE(rig.image.confirmed[5]);
  EXPECT_TRUE(rig.image.confirmed[599]);
  EXPECT_GE(rig.device.commits(), 3);
  // Progress only moves on, and stays a percentage.
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.front(), 0);
  EXPECT_LE(progress.back(), 100);
}

struct ReadThenWriteOverModem : ReadThenWrite {
  ReadThenWriteOverModem() : ReadThenWrite()
  {
    rig.device.config.tokens = false;
    rig.engine->Activity = kxuniOverModem;
  }
};

TEST_F(ReadThenWriteOverModem, ChangedBytesAreWrittenWithoutTokens)
{
  for (int a = 30; a < 140; a += 3) rig.image.showing[size_t(a)] = uint8_t(~a);
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 120000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.device.memory, rig.image.showing);
}

struct CommitReportCase {
  const char* name;
  bool lost; // else it arrives with a wrong check byte
  TKxUniversalActivity activity;
};

class Kx6v3CommitReport : public ::testing::TestWithParam<CommitReportCase> {};

TEST_P(Kx6v3CommitReport, MissingReportIsConfirmedByTheWindowsSum)
{
  devsim::DeviceConfig cfg = SmallDevice();
  cfg.tokens = GetParam().activity == kxuniActive;
  Kx6v3Rig rig(cfg);
  rig.engine->Activity = GetParam().activity;
  rig.engine->WantMonitoring = false;
  FillPattern(rig.device.memory);
  rig.image.mirror = rig.device.memory;
  rig.image.showing = rig.image.mirror;
  rig.MarkImageRead();
  for (int a = 10; a < 20; ++a) rig.image.showing[size_t(a)] ^= 0x5A;
  (GetParam().lost ? rig.device.faults.lostCommitReports : rig.device.faults.corruptCommitReports) = 1;
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.device.memory, rig.image.showing);
  EXPECT_EQ(rig.image.mirror, rig.image.showing);
  EXPECT_TRUE(rig.image.confirmed[10] && rig.image.confirmed[19]);
  EXPECT_EQ(rig.device.commits(), 1); // the sum showed it landed: no second commit
  EXPECT_TRUE(rig.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Kx6v3CommitReport,
    ::testing::Values(CommitReportCase{"LostDirect", true, kxuniActive},
                      CommitReportCase{"CorruptDirect", false, kxuniActive},
                      CommitReportCase{"LostOverModem", true, kxuniOverModem}),
    [](const ::testing::TestParamInfo<CommitReportCase>& info) { return std::string(info.param.name); });

TEST_F(ReadThenWrite, NothingChangedWritesNothing)
{
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 20000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.device.commits(), 0);
}

TEST_F(ReadThenWrite, BufferSumWrongThreeTimesFailsTheWrite)
{
  rig.image.showing[10] ^= 1;
  rig.device.faults.wrongSums = -1;
  const std::vector<uint8_t> before = rig.device.memory;
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_EQ(rig.device.framesReceived(kxframe::CmdAreaSum), 1 + 3); // the read check, then three windows
  EXPECT_EQ(rig.device.commits(), 0);
  EXPECT_EQ(rig.device.memory, before);
}

TEST(Kx6v3Write, DeviceWithoutWriteBufferFailsTheWriteInsteadOfLooping)
{
  devsim::DeviceConfig cfg = SmallDevice();
  cfg.bufferSize = 0;
  Kx6v3Rig rig(cfg);
  rig.engine->WantMonitoring = false;
  FillPattern(rig.device.memory);
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  rig.image.ShowMirror();
  rig.image.showing[10] ^= 1;
  const std::vector<uint8_t> before = rig.device.memory;
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_EQ(rig.device.framesReceived(kxframe::CmdCommit), 0);
  EXPECT_EQ(rig.device.memory, before);
  EXPECT_FALSE(rig.image.confirmed[10]);
  EXPECT_TRUE(Has(rig.errors, "KX7v4_NoWriteBuffer"));
}

TEST(Kx6v3Write, CancelWhileWaitingForTheTokenEndsAlsoWhenTheDeviceDied)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  rig.image.showing[10] ^= 1;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 10000));
  // Asked for right after connecting, the write waits for the device's next token.
  rig.engine->lengthWriting = 600;
  rig.engine->Write();
  ASSERT_EQ(rig.engine->GetConnState(), ConnStateWorking);
  rig.device.faults.silent = true;
  rig.engine->CancelTransfer();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 30000));
  EXPECT_NE(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.device.commits(), 0);
}

TEST_F(ReadThenWrite, ErrorReplyToCommitFailsWithItsText)
{
  rig.image.showing[10] ^= 1;
  rig.device.faults.errorFor[kxframe::CmdCommit] = 0x33;
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_EQ(rig.errors[0].rfind("Neznama chyba ", 0), 0u);
}

TEST_F(ReadThenWrite, CommitRefusedForAnAddressNamesItInTheError)
{
  rig.image.showing[595] ^= 1;
  rig.device.memory.resize(590); // the device's memory ends before the changed byte
  rig.StartWrite(600);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateFailed);
  EXPECT_EQ(rig.errors, std::vector<std::string>{"Nelze zapisovat na adresu 0253 v paměti EEPROM"});
  EXPECT_FALSE(rig.image.confirmed[595]);
}

TEST(Kx6v3Connect, NoTokenForFiveWaitsGivesDeviceDead)
{
  Kx6v3Rig rig(SmallDevice());
  rig.device.faults.silent = true;
  std::vector<TConnState> notes;
  rig.engine->OnScriptNotifyConnect.Set(&rig, [&](TKXUniversal*, TConnState s) { notes.push_back(s); });
  rig.engine->Connect();
  rig.Run(5 * 5000 - 200);
  EXPECT_TRUE(rig.errors.empty());
  rig.Run(400);
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_DeviceDead"});
  EXPECT_EQ(notes, std::vector<TConnState>{ConnStateDisconnected});
}

TEST(Kx6v3Connect, ASilenceIsReportedOnceWhileTheRequestGoesOnTrying)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  rig.device.faults.silent = true;
  rig.engine->Connect();
  rig.Run(5 * 5000 + 200);
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_DeviceDead"});
  rig.Run(3 * 5 * 5000);
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_DeviceDead"});
  EXPECT_TRUE(rig.engine->ConnectRequest); // still asked for, still trying
  // Heard again, then silent again: that is news.
  rig.device.faults.silent = false;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 30000));
  rig.device.faults.silent = true;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.errors.size() == 2; }, 5000 + 6 * 5000));
  EXPECT_EQ(rig.errors[1], "KXuni_DeviceDead");
}

TEST(Kx6v3Connect, DeviceSilentRightAfterConnectingEndsDead)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 5000));
  rig.device.faults.silent = true; // before the first token of the idle connection
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 5000 + 6 * 5000 + 1000));
  EXPECT_EQ(rig.errors[0], "KXuni_DeviceDead");
  EXPECT_TRUE(std::any_of(rig.debug.begin(), rig.debug.end(),
                          [](const std::string& s) { return s == "KX6v3 neposlala token po dobu 5s"; }));
}

// A device that answered and then hands out no token is dead after one token wait since it was
// heard, however often the identity or parameter request is made again meanwhile.
class Kx6v3SilentWhileConnecting : public ::testing::TestWithParam<uint8_t> {};

TEST_P(Kx6v3SilentWhileConnecting, EndsDeadWithinOneTokenWait)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(GetParam()) > 0; }, 5000));
  rig.device.faults.silent = true;
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 5000 + 1000));
  EXPECT_EQ(rig.errors, std::vector<std::string>{"KXuni_DeviceDead"});
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
  EXPECT_TRUE(std::find(rig.connects.begin(), rig.connects.end(), ConnStateIdle) == rig.connects.end());
}

INSTANTIATE_TEST_SUITE_P(AfterTheRequest, Kx6v3SilentWhileConnecting, ::testing::Values(0x07, 0x02),
                         [](const auto& info) { return info.param == 0x07 ? "GetProtocol" : "GetVersion"; });

// A busy machine: the program stands still longer than the reply time after every request of one
// connect step, while the device's answer, sent at once, waits on the line. The answer is the
// device's all the same: the connection goes on with it, each request asked once.
class Kx6v3BusyWhileConnecting : public ::testing::TestWithParam<uint8_t> {};

TEST_P(Kx6v3BusyWhileConnecting, TakesTheAnswerThatWaitedAndAsksOnce)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  const uint8_t cmd = GetParam();
  rig.stalled = [&rig, cmd](uint32_t now) {
    const auto sent = rig.sentTimes.find(cmd);
    return sent != rig.sentTimes.end() && now < sent->second.back() + 700;
  };
  ExpectWholeReadWithoutAWord(rig);
  EXPECT_EQ(rig.SentCount(cmd), 1);
}

INSTANTIATE_TEST_SUITE_P(AfterEachRequest, Kx6v3BusyWhileConnecting, ::testing::Values(0x07, 0x02, 0x03),
                         [](const auto& info) {
                           return info.param == 0x07 ? "GetProtocol" : info.param == 0x02 ? "GetVersion" : "GetParameters";
                         });

TEST(Kx6v3Connect, ProtocolOtherThan3)
{
  devsim::DeviceConfig cfg = SmallDevice();
  cfg.protocol = 4;
  Kx6v3Rig rig(cfg);
  rig.engine->Connect();
  rig.Run(2000);
  ASSERT_FALSE(rig.errors.empty());
  EXPECT_EQ(rig.errors[0], "KXuni_ProtNot3");
  EXPECT_TRUE(rig.engine->ConnectRequest); // requests stay
}

// An error a handler took does not silence the errors of the next connection.
TEST(Kx6v3Connect, NextConnectionReportsItsOwnError)
{
  devsim::DeviceConfig cfg = SmallDevice();
  cfg.protocol = 4;
  Kx6v3Rig rig(cfg);
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 5000));
  EXPECT_EQ(rig.errors[0], "KXuni_ProtNot3");
  rig.engine->Disconnect(true);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateDisconnected; }, 5000));
  rig.device.faults.wrongCheckFor = {kxframe::CmdGetProtocol}; // no protocol reply checks out now
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.errors.size() >= 2; }, 30000));
  EXPECT_EQ(rig.errors[1], "KXuni_NoProtocol");
}

TEST(Kx6v3Connect, ErrorNoHandlerTookIsShownOnceInABoxAfterTheStep)
{
  devsim::DeviceConfig cfg = SmallDevice();
  cfg.protocol = 2;
  Kx6v3Rig rig(cfg);
  kxtest::MessageBoxResponder boxes;
  rig.engine->OnError.Set(&rig, [&](TKXUniversal*, int&, const std::string& key, const KxErrorParams&) {
    rig.errors.push_back(key); // leaves the severity as it is
  });
  rig.engine->Connect();
  rig.Run(1000);
  EXPECT_TRUE(boxes.shown.empty()); // never from inside a step
  // Each attempt at connecting fails anew; each failure is reported once and shown once.
  ASSERT_FALSE(rig.errors.empty());
  for (const std::string& key : rig.errors) {
    EXPECT_EQ(key, "KXuni_ProtNot3");
    boxes.Expect(key, platform::IDOK);
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.shown.size(), rig.errors.size());
  for (const auto& box : boxes.shown) {
    EXPECT_EQ(box.text, "KXuni_ProtNot3");
    EXPECT_EQ(box.caption, "Chyba");
    EXPECT_EQ(box.flags, 16u);
  }
}

TEST(Kx6v3Connect, ActivityOffIgnoresTheLine)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->Activity = kxuniOff;
  rig.engine->Connect();
  rig.Run(3000);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateConnecting); // timer steps run, frames do not arrive
  EXPECT_EQ(rig.device.framesReceived(kxframe::CmdGetProtocol), 0);
}

TEST(Kx6v3Connect, PortThatCannotOpenIsReportedWithItsName)
{
  Kx6v3Rig rig(SmallDevice());
  std::vector<KxErrorParams> params;
  rig.engine->OnError.Set(&rig, [&](TKXUniversal*, int&, const std::string& key, const KxErrorParams& p) {
    rig.errors.push_back(key);
    params.push_back(p);
  });
  rig.channel.SetConfigAsString("\"/dev/ttyUSB7\",19200");
  rig.channel.SetOpenFailure(5);
  rig.engine->Connect();
  rig.engine->Read();
  EXPECT_EQ(rig.errors, (std::vector<std::string>{"CommPortCannotOpenErr5", "CommPortCannotOpen"}));
  EXPECT_EQ(FormatArgs("%1", params[0]), "/dev/ttyUSB7");
  EXPECT_TRUE(rig.engine->ReadRequest);
}

// A port another program holds is told as in use, by a connect and by a read alike.
TEST(Kx6v3Connect, PortHeldByAnotherProgramIsToldInUse)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->OnError.Set(&rig, [&](TKXUniversal*, int&, const std::string& key, const KxErrorParams&) {
    rig.errors.push_back(key);
  });
  rig.channel.SetConfigAsString("\"/dev/ttyUSB7\",19200");
  rig.channel.SetOpenFailure(32);
  rig.engine->Connect();
  rig.engine->Read();
  EXPECT_EQ(rig.errors, (std::vector<std::string>{"CommPortInUse", "CommPortInUse"}));
}

// A channel given no port: the error says none is chosen rather than naming an empty port.
TEST(Kx6v3Connect, ChannelWithoutAPortSaysNoneIsChosen)
{
  Kx6v3Rig rig(SmallDevice());
  rig.channel.SetConfigAsString("\"\",19200");
  rig.channel.SetOpenFailure(2);
  rig.engine->Connect();
  EXPECT_EQ(rig.errors, std::vector<std::string>{"CommPortNotChosen"});
}

TEST(Kx6v3Faults, WrongCheckByteCountsAsNoReplyAndNeverReachesImage)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  FillPattern(rig.device.memory);
  // Corrupt the check byte of two turn-mode replies (7, 8) and of a block reply (12).
  rig.device.faults.wrongCheckReplies = {7, 8, 12};
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 60000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  // The faulty block replies were not taken: their blocks were asked for again.
  EXPECT_GT(rig.device.framesReceived(kxframe::CmdRead), (600 + 27) / 28);
  EXPECT_EQ(rig.image.mirror, rig.device.memory);
  for (size_t a = 0; a < rig.image.stores.size(); ++a) ASSERT_EQ(rig.image.stores[a], 2) << "address " << a;
}

TEST(Kx6v3Idle, WithoutMonitoringEveryTokenIsAnsweredWithEndOfTurn)
{
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 5000));
  const int before = rig.device.framesReceived(kxframe::CmdEndTurn);
  rig.Run(2000);
  EXPECT_GE(rig.device.framesReceived(kxframe::CmdEndTurn) - before, 5);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateIdle);
  EXPECT_TRUE(rig.errors.empty());
  // Dropping the request winds the connection down.
  rig.engine->Disconnect(true);
  rig.Run(50);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
}

// A transfer asked for while connected on a direct line: which way the request came, and whether
// it is a write.
struct StartCase {
  const char* name;
  bool write;
  bool viaField; // set where no step could take it at once (a request carried over, or set in a handler)
};

class Kx6v3Start : public ::testing::TestWithParam<StartCase> {};

// Frames are handed to the engine directly, without a tick between them, so what the engine sends
// in answer is what it sent within that one step.
TEST_P(Kx6v3Start, TakesTheRequestAtOnceTheNextTokenAndThenSendsBlocksWithTheTurnModeReply)
{
  const StartCase& c = GetParam();
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  if (c.write) rig.engine->lengthWriting = int(rig.image.mirror.size());
  else rig.engine->SetTransferLength(int(rig.image.mirror.size()));
  rig.image.showing[0] = 0x5A;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 20000));
  rig.Run(50);
  const auto sent = [&](uint8_t cmd) {
    const auto& blocks = rig.channel.SentBlocks();
    return std::count_if(blocks.begin(), blocks.end(), [&](const std::string& b) { return Kx6v3Rig::CommandOf(b) == cmd; });
  };
  std::vector<TScriptState>& notes = c.write ? rig.writes : rig.reads;
  if (c.viaField) {
    (c.write ? rig.engine->WriteRequest : rig.engine->ReadRequest) = true;
  } else {
    c.write ? rig.engine->Write() : rig.engine->Read();
    EXPECT_EQ(notes, std::vector<TScriptState>{ScriptStateWorking}); // taken in the same step
  }
  rig.channel.Receive(kxframe::BuildFrame(kxframe::Reply(kxframe::CmdToken), {}));
  EXPECT_EQ(notes, std::vector<TScriptState>{ScriptStateWorking});
  ASSERT_EQ(sent(kxframe::CmdTurnMode), 1); // the token in hand is used, not left to the idle state
  EXPECT_EQ(rig.channel.SentBlocks().back(), kxframe::BuildFrame(kxframe::CmdTurnMode, {uint8_t(c.write ? 1 : 0)}));
  rig.channel.ClearSent();
  rig.channel.Receive(kxframe::BuildFrame(kxframe::Reply(kxframe::CmdTurnMode), {}));
  if (c.write) {
    ASSERT_GE(sent(kxframe::CmdWriteBuffer), 1);
    EXPECT_EQ(rig.channel.SentBlocks().front().substr(0, 7), kxframe::BuildFrame(kxframe::CmdWriteBuffer, {0, 0, 0}).substr(0, 7));
  } else {
    ASSERT_EQ(sent(kxframe::CmdRead), 2); // both slots at once
    EXPECT_EQ(rig.channel.SentBlocks().front(), kxframe::BuildFrame(kxframe::CmdRead, {kxframe::AreaConfig, 0, 0, 28}));
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, Kx6v3Start,
                         ::testing::Values(StartCase{"Read", false, false}, StartCase{"Write", true, false},
                                           StartCase{"ReadSetAside", false, true},
                                           StartCase{"WriteSetAside", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A transfer called off between its turn-mode request and the reply: it ends as cancelled (a
// listener that showed its progress learns that it is over), and the turn goes back to the device.
class Kx6v3CalledOff : public ::testing::TestWithParam<bool> {};

TEST_P(Kx6v3CalledOff, BeforeTheTurnModeReplyEndsCancelledAndHandsTheTurnBack)
{
  const bool write = GetParam();
  Kx6v3Rig rig(SmallDevice());
  rig.engine->WantMonitoring = false;
  rig.image.showing[0] = 0x5A;
  rig.engine->lengthWriting = int(rig.image.mirror.size());
  rig.engine->SetTransferLength(int(rig.image.mirror.size()));
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 20000));
  rig.Run(50);
  write ? rig.engine->Write() : rig.engine->Read();
  rig.channel.Receive(kxframe::BuildFrame(kxframe::Reply(kxframe::CmdToken), {}));
  ASSERT_EQ(rig.channel.SentBlocks().back(), kxframe::BuildFrame(kxframe::CmdTurnMode, {uint8_t(write ? 1 : 0)}));
  rig.channel.ClearSent();
  const size_t before = rig.sentFrames.size();
  rig.engine->CancelTransfer();
  rig.channel.Receive(kxframe::BuildFrame(kxframe::Reply(kxframe::CmdTurnMode), {}));
  std::vector<TScriptState>& notes = write ? rig.writes : rig.reads;
  ASSERT_TRUE(rig.RunUntil([&] { return !notes.empty() && notes.back() == ScriptStateIdle; }, 5000));
  EXPECT_EQ(rig.Outcome(notes), ScriptStateCancelled);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 5000));
  const std::vector<std::string> after(rig.sentFrames.begin() + long(before), rig.sentFrames.end());
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front(), kxframe::BuildFrame(kxframe::CmdEndTurn, {})); // nothing of the transfer went out
}

INSTANTIATE_TEST_SUITE_P(Transfers, Kx6v3CalledOff, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Write" : "Read"); });

// A transfer asked for before the connection is made: what the engine sends after asking for the
// parameters, and whether the transfer still stands when the reply comes.
struct KeptTurnCase {
  const char* name;
  bool write;
  bool dropped; // the transfer is called off while the parameters are asked for
};

class Kx6v3KeptTurn : public ::testing::TestWithParam<KeptTurnCase> {};

TEST_P(Kx6v3KeptTurn, ATransferAskedForWhileConnectingStartsWithoutWaitingForAToken)
{
  const KeptTurnCase& c = GetParam();
  Kx6v3Rig rig(SmallDevice(), 19200); // the parameter reply takes a few milliseconds on the line
  rig.engine->WantMonitoring = false;
  FillPattern(rig.device.memory);
  if (c.write) {
    rig.MarkImageRead();
    rig.image.showing[7] = 0x5A;
  }
  c.write ? rig.StartWrite(600) : rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(kxframe::CmdGetParameters) > 0; }, 20000));
  if (c.dropped) rig.engine->CancelTransfer();
  ASSERT_EQ(rig.sentTimes[kxframe::CmdGetParameters].size(), 1u);
  const uint32_t askedAt = rig.sentTimes[kxframe::CmdGetParameters][0];
  const size_t asked = rig.sentFrames.size();
  ASSERT_EQ(Kx6v3Rig::CommandOf(rig.sentFrames[asked - 1]), kxframe::CmdGetParameters);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.sentFrames.size() > asked; }, 5000));
  const uint8_t next = Kx6v3Rig::CommandOf(rig.sentFrames[asked]);
  // Well within the device's token period: no token was waited for.
  EXPECT_LT(rig.Now() - askedAt, 30u);
  if (c.dropped) {
    // Nothing to do with the turn: it goes back at once.
    EXPECT_EQ(next, kxframe::CmdEndTurn);
    rig.Run(50);
    EXPECT_FALSE(rig.device.inTurn());
    EXPECT_EQ(rig.engine->GetConnState(), ConnStateIdle);
    return;
  }
  EXPECT_EQ(next, kxframe::CmdTurnMode);
  EXPECT_EQ(rig.SentCount(kxframe::CmdEndTurn), 2); // after the protocol and version requests only
  auto& notes = c.write ? rig.writes : rig.reads;
  ASSERT_TRUE(rig.RunUntil([&] { return !notes.empty() && notes.back() == ScriptStateIdle; }, 20000));
  EXPECT_EQ(rig.Outcome(notes), ScriptStateOk);
  if (c.write) {
    EXPECT_EQ(rig.device.memory[7], 0x5A);
  }
  else EXPECT_EQ(rig.image.mirror, rig.device.memory);
  EXPECT_EQ(rig.device.badFramesReceived(), 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, Kx6v3KeptTurn,
                         ::testing::Values(KeptTurnCase{"Read", false, false}, KeptTurnCase{"Write", true, false},
                                           KeptTurnCase{"ReadCalledOff", false, true},
                                           KeptTurnCase{"WriteCalledOff", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Kx6v3Engine, ReleaseInsideErrorHandlerWaitsForTheStep)
{
  Kx6v3Rig rig(SmallDevice());
  rig.device.faults.silent = true;
  bool released = false;
  QObject::connect(rig.engine, &QObject::destroyed, [&] { released = true; });
  TKX6v3* engine = rig.engine;
  rig.engine->OnError.Set(&rig, [&](TKXUniversal* e, int& severity, const std::string&, const KxErrorParams&) {
    severity = 0;
    TKXUniversal::Release(e);
    EXPECT_FALSE(released);
  });
  engine->Connect();
  rig.Run(5 * 5000 + 200);
  EXPECT_TRUE(released);
  rig.engine = nullptr;
}

TEST(Kx6v3Engine, ReleaseWhileAReceivedFrameIsHandled)
{
  Kx6v3Rig rig(SmallDevice());
  bool released = false;
  QObject::connect(rig.engine, &QObject::destroyed, [&] { released = true; });
  // The token that starts the connection arrives as a frame; the handler releases the engine.
  rig.engine->OnScriptNotifyConnect.Set(&rig, [&](TKXUniversal* e, TConnState s) {
    if (s == ConnStateConnecting) TKXUniversal::Release(e);
    EXPECT_FALSE(released);
  });
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return released; }, 2000));
  rig.engine = nullptr;
  rig.Run(500); // the tree goes on without the engine's node
  EXPECT_TRUE(rig.root.Children().empty());
}

TEST(Kx6v3Engine, RequestsAndTransferFields)
{
  Kx6v3Rig rig(SmallDevice());
  TKXUniversal& e = *rig.engine;
  e.Reconnect();
  EXPECT_FALSE(e.ReconnectPending);
  e.TransferPosition = 10;
  e.RewindTransfer(10);
  e.RewindTransfer(-1);
  EXPECT_EQ(e.TransferPosition, 10);
  e.RewindTransfer(4);
  EXPECT_EQ(e.TransferPosition, 4);
  QObject notEngine;
  e.ConnectRequest = true;
  e.Assign(&notEngine);
  EXPECT_TRUE(e.ConnectRequest);
  TKX6v3 other(nullptr, nullptr);
  e.Assign(&other);
  EXPECT_FALSE(e.ConnectRequest);
  EXPECT_EQ(e.PrivateNode()->objectName(), QStringLiteral("KXUni_Distributor_TKX6v3"));
  EXPECT_EQ(e.GetDistributor(), &rig.root);
}

} // namespace
