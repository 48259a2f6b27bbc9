// Unattended runs end, whatever the device does: silence at any point of the connection, answers
// that never check out, a memory too small for the configuration. The fake clock runs the minutes.
#include "ControllerRig.h"

#include "platform/Win32Error.h"
#include "protocol/Kx6v3.h"
#include "tools/devsim/DeviceSim2.h"

#include <algorithm>

namespace kxtest {
namespace {

constexpr uint32_t kThreeMinutes = 180000;

TestModuleShape UnitShape(uint32_t type, int version, int memorySize = 4096, int reserved = 0)
{
  TestModuleShape s;
  s.name = "Unit";
  s.types = {{type, {version}, "Unit"}};
  s.memorySize = memorySize;
  s.reserved = reserved;
  return s;
}

template <class Device> struct UnattendedRig : ControllerRig<Device> {
  UnattendedRig(typename Device::Config config, TestModuleShape shape)
      : ControllerRig<Device>(config, {TestModuleClass(shape)})
  {
    std::fill(this->device.memory.begin(), this->device.memory.end(), kUntouched);
    this->options.password = "1234";
    const int version = shape.types[0].versions[0];
    EXPECT_EQ(this->controller->Createeep(shape.types[0].code, std::string(1, '\0'), version >> 8, version & 0xFF,
                                          CreateeepNew, nullptr),
              CreateeepGoOn);
    this->window.unattended = true;
  }
  // Runs until the exit code is set; the time it took, or above the limit when it never came.
  uint32_t RunToExit(uint32_t limitMs) { return RunTo([&] { return !this->window.exitCodes.empty(); }, limitMs); }
  // Runs until the transfer's progress shows; the time it took.
  uint32_t RunToProgress(uint32_t limitMs) { return RunTo([&] { return this->progress.shown; }, limitMs); }
  uint32_t RunTo(const std::function<bool()>& done, uint32_t limitMs)
  {
    const uint32_t start = platform::TickCount();
    this->RunUntil(done, limitMs);
    return platform::TickCount() - start;
  }
  bool Untouched() const
  {
    return std::all_of(this->device.memory.begin(), this->device.memory.end(), [](uint8_t b) { return b == kUntouched; });
  }
};

devsim::DeviceConfig BigDevice3(uint16_t memory = 4096) { return Device3(kA4, memory); }

// Where a protocol 3 device falls silent during the connection, and the time the run may take then.
struct SilenceCase {
  const char* name;
  std::function<bool(const ControllerRig<devsim::DeviceSim>&)> strikes;
  uint32_t withinMs = kThreeMinutes;
};

class SilentProtocol3 : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilentProtocol3, UnattendedWriteEndsWithTwoAndWritesNothing)
{
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.controller->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return GetParam().strikes(rig); }, 60000));
  rig.device.faults.silent = true;
  EXPECT_LE(rig.RunToExit(kThreeMinutes), GetParam().withinMs);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_EQ(rig.window.closes, 1);
  EXPECT_FALSE(rig.messages.messages.empty());  // the reason
  // Told as the write's failure, whether it struck before the write began or during it.
  for (const std::string& text : rig.messages.Texts()) EXPECT_EQ(text.rfind("EepWriteFail: ", 0), 0u) << text;
  EXPECT_TRUE(rig.Untouched());
  rig.Run(10000);
  EXPECT_EQ(rig.window.exitCodes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Points, SilentProtocol3,
    ::testing::Values(SilenceCase{"RightAfterDetection", [](const auto& r) { return r.EngineClass() == "TKX6v3"; }},
                      // Past the version's reply the device owes a token: one token wait (5 s) and a
                      // margin, not a wait per request made again.
                      SilenceCase{"AfterGetVersion", [](const auto& r) { return r.device.framesReceived(0x02) > 0; },
                                  6000},
                      SilenceCase{"WhenConnected", [](const auto& r) { return r.controller->GetMetaState() == StateWork; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A protocol 3 device on a cable that falls silent in the middle of a write is told within the
// cable's times (five sends of a block, five ends of turn), also when its first token went to the
// port before it was open: the device then holds the turn and answers the search without one, and
// is a cable all the same.
class SilentMidWrite : public ::testing::TestWithParam<bool> {};

TEST_P(SilentMidWrite, IsToldWithinTheCablesTimes)
{
  devsim::DeviceConfig c = BigDevice3();
  c.turnTimeout = 5000;  // a turn not handed back stays the program's a while
  UnattendedRig<devsim::DeviceSim> rig(c, UnitShape(kA4, 0x0305));
  if (GetParam()) rig.Run(250);  // the token goes to a closed port
  rig.controller->Write();
  EXPECT_LE(rig.RunToProgress(60000), 2000u);
  ASSERT_TRUE(rig.progress.shown);
  EXPECT_FALSE(static_cast<TKX6v3*>(rig.controller->GetEngine())->TokenFree);
  // Silent after the write mode's reply and the first block's.
  rig.device.faults.silentAfterReplies = rig.device.repliesSent() + 2;
  EXPECT_LE(rig.RunToExit(kThreeMinutes), 10000u);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepWriteFail: KXuni_DeviceDead. WriteNothing"});
}

INSTANTIATE_TEST_SUITE_P(FirstToken, SilentMidWrite, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BeforeThePortOpened" : "Heard"; });

TEST(SilentProtocol2, AfterThreeAnswersTheUnattendedWriteEndsWithTwo)
{
  devsim::Device2Config c;
  c.type = kA4;
  c.version = 0x0201;
  c.memorySize = 1024;
  UnattendedRig<devsim::DeviceSim2> rig(c, UnitShape(kA4, 0x0201, 1024));
  // Two answers go to the detection, the third to the engine's first request.
  rig.device.faults.silentAfterReplies = 3;
  rig.controller->Write();
  EXPECT_LE(rig.RunToExit(kThreeMinutes), kThreeMinutes);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_TRUE(rig.device.writes().empty());
  // The first request is not repeated for ever.
  const int firsts = rig.device.framesReceived(0x01);
  rig.Run(30000);
  EXPECT_EQ(rig.device.framesReceived(0x01), firsts);
}

TEST(Detection, AProtocolAnswerThatNeverChecksOutEndsTheRunWithTwoAndItsReason)
{
  devsim::DeviceConfig c = BigDevice3();
  c.tokens = true;
  UnattendedRig<devsim::DeviceSim> rig(c, UnitShape(kA4, 0x0305));
  rig.device.faults.wrongCheckFor = {0x07};
  rig.controller->Read();
  EXPECT_LE(rig.RunToExit(60000), 60000u);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_TRUE(rig.HasMessage("CommPortNoDevice. ReadNothing"));  // and that nothing was read
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
  const int asked = rig.device.framesReceived(0x07);
  rig.Run(20000);
  EXPECT_EQ(rig.device.framesReceived(0x07), asked);  // the search is over
}

TEST(Detection, ASilentPortEndsAnUnattendedReadWithinAMinute)
{
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.device.faults.silent = true;
  rig.controller->Read();
  EXPECT_LE(rig.RunToExit(60000), 60000u);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_TRUE(rig.HasMessage("CommPortNoDevice. ReadNothing"));  // and that nothing was read
}

TEST(Detection, AnInteractiveSearchAlsoEndsAndCanBeStartedAgain)
{
  ControllerRig<devsim::DeviceSim> rig(BigDevice3(), {TestModuleClass(UnitShape(kA4, 0x0305))});
  rig.device.faults.silent = true;
  rig.controller->ConnectButton();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDiscon; }, 60000));
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"CommPortNoDevice"});
  rig.device.faults.silent = false;
  rig.messages.messages.clear();
  rig.controller->ConnectButton();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateNormal; }, 60000));
  EXPECT_TRUE(rig.messages.messages.empty());
}

TEST(RunBound, NoResultWithinTheBoundEndsTheRunWithTwoAndItsReason)
{
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.device.faults.silent = true;
  rig.controller->Write();
  rig.controller->WatchRun(3000);
  EXPECT_LE(rig.RunToExit(10000), 3100u);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_TRUE(rig.HasMessage("RunNoResult. WriteNothing"));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDiscon; }, 10000));
}

TEST(RunBound, AWriteThatStaysOpenEndsItsAttemptWithTheReasonAndKeepsTheExitCode)
{
  // As "/WRITE2=": not unattended, the program stays open.
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.window.unattended = false;
  rig.device.faults.silent = true;
  rig.controller->Write();
  rig.controller->WatchRun(3000);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.HasMessage("RunNoResult"); }, 3100));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDiscon; }, 10000));
  EXPECT_TRUE(rig.window.exitCodes.empty());
  EXPECT_EQ(rig.window.closes, 0);
}

// Another program holds the port when the run opens it, and may let it go at once after: the run
// ends with 2 and says the port is in use, once, and does not open the port again for a run that
// has failed. The fake window tells the controller of the port's state at once, as the main window
// does.
struct PortHeldCase {
  const char* name;
  bool read;
  int failedOpens;  // -1: the port stays held
};

class PortHeldByAnother : public ::testing::TestWithParam<PortHeldCase> {};

TEST_P(PortHeldByAnother, TheRunEndsWithTwoAndSaysThePortIsInUse)
{
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.window.onChannelShown = [&rig] {
    const TCommState state = rig.channel.GetState();
    if (state == CommStateConnected) rig.controller->PortOpened();
    else rig.controller->PortClosed();
  };
  rig.channel.SetOpenFailure(platform::ERROR_SHARING_VIOLATION, GetParam().failedOpens);
  if (GetParam().read) rig.controller->Read();
  else rig.controller->Write();
  rig.Run(10000);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_EQ(rig.messages.Texts(),
            std::vector<std::string>{std::string("CommPortInUse. ") + (GetParam().read ? "ReadNothing" : "WriteNothing")});
  EXPECT_EQ(rig.channel.OpenCount(), 1);
  EXPECT_TRUE(rig.Untouched());
}

INSTANTIATE_TEST_SUITE_P(Runs, PortHeldByAnother,
                         ::testing::Values(PortHeldCase{"WriteFreedAtOnce", false, 1}, PortHeldCase{"WriteHeld", false, -1},
                                           PortHeldCase{"ReadFreedAtOnce", true, 1}, PortHeldCase{"ReadHeld", true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunBound, EndsWithTheRunsResult)
{
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.window.unattended = false;
  rig.controller->Write();
  rig.controller->WatchRun(20000);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.HasMessage("EepWriteOK"); }, 20000));
  rig.Run(30000);  // connected and idle past the bound
  EXPECT_FALSE(rig.HasMessage("RunNoResult"));
}

TEST(RunBound, ATransferThatMovesOnIsNotCut)
{
  devsim::DeviceConfig c = BigDevice3();
  UnattendedRig<devsim::DeviceSim> rig(c, UnitShape(kA4, 0x0305, 4096, 2000));
  rig.controller->Write();
  // Shorter than the whole write, longer than any pause between its steps.
  rig.controller->WatchRun(1500);
  rig.RunToExit(120000);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitSuccess});
  EXPECT_FALSE(rig.HasMessage("RunNoResult"));
}

// A transfer that fails on its own, without an error of the engine: the run still says why.
class FailedTransfer : public ::testing::TestWithParam<bool> {};

TEST_P(FailedTransfer, EndsTheRunWithTwoAndItsResultText)
{
  const bool write = GetParam();
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.device.faults.wrongSums = -1;  // no sum ever checks out
  write ? rig.controller->Write() : rig.controller->Read();
  EXPECT_LE(rig.RunToExit(kThreeMinutes), kThreeMinutes);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  // A write whose sums never checked out committed nothing, and says so.
  EXPECT_TRUE(rig.HasMessage(write ? "EepWriteFail. " + VUniModule::Text("WriteNothing", "Do zařízení nebylo nic zapsáno.")
                                   : "EepReadFail. " + VUniModule::Text("ReadNothing", "Konfigurace nebyla ze zařízení načtena.")));
}

INSTANTIATE_TEST_SUITE_P(Transfers, FailedTransfer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Write" : "Read"; });

// A read whose device falls silent says on its one line why and that nothing was read, whatever the
// protocol.
template <class Rig> void ExpectSilentReadTold(Rig& rig)
{
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.progress.shown; }, 60000));
  rig.device.faults.silent = true;
  EXPECT_LE(rig.RunToExit(kThreeMinutes), kThreeMinutes);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepReadFail: KXuni_DeviceDead. ReadNothing"});
}

class SilentMidRead : public ::testing::TestWithParam<int> {};

TEST_P(SilentMidRead, SaysTheConfigurationWasNotRead)
{
  const int protocol = GetParam();
  if (protocol == 2) {
    devsim::Device2Config c;
    c.type = kA4;
    c.version = 0x0201;
    c.memorySize = 1024;
    UnattendedRig<devsim::DeviceSim2> rig(c, UnitShape(kA4, 0x0201, 1024));
    ExpectSilentReadTold(rig);
  } else if (protocol == 3) {
    UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
    ExpectSilentReadTold(rig);
  } else {
    devsim::Device45Config c;
    c.protocol = uint8_t(protocol);
    c.type = kA4;
    c.version = 0x0501;
    c.memorySize = 4096;
    UnattendedRig<devsim::DeviceSim45> rig(c, UnitShape(kA4, 0x0501));
    ExpectSilentReadTold(rig);
  }
}

INSTANTIATE_TEST_SUITE_P(Protocols, SilentMidRead, ::testing::Values(2, 3, 4, 5));

// A device that restarts as one request of an unattended write reaches it (from its memory, its
// buffer blank, write mode or login lost): the run ends within seconds, with the memory a fault-free
// write leaves, or with one line naming the restart and telling what was written.
struct RestartCase {
  const char* name;
  int protocol;
  uint8_t atCommand;  // the first request of the write with this command
  int exitCode;
  const char* line;   // none: no message
};

class RestartMidWrite : public ::testing::TestWithParam<RestartCase> {};

template <class Device> void ExpectRestartTold(const typename Device::Config& c, const TestModuleShape& shape)
{
  const RestartCase& rc = RestartMidWrite::GetParam();
  size_t at = 0;
  std::vector<uint8_t> written;
  {
    UnattendedRig<Device> rig(c, shape);
    rig.controller->Write();
    ASSERT_LE(rig.RunToExit(kThreeMinutes), kThreeMinutes);
    ASSERT_EQ(rig.window.exitCodes, std::vector<int>{ExitSuccess});
    const std::vector<uint8_t>& log = rig.device.faults.frameLog;
    at = size_t(std::find(log.begin(), log.end(), rc.atCommand) - log.begin()) + 1;
    ASSERT_LE(at, log.size());
    written = rig.device.memory;
  }
  UnattendedRig<Device> rig(c, shape);
  rig.device.faults.restartAtFrame = int(at);
  rig.device.faults.restartTime = 300;
  rig.controller->Write();
  EXPECT_LE(rig.RunToExit(kThreeMinutes), 15000u);
  EXPECT_EQ(rig.device.faults.restarts, 1);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{rc.exitCode});
  if (rc.line) {
    EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{rc.line});
  } else {
    EXPECT_TRUE(rig.messages.Texts().empty());
  }
  if (rc.exitCode == ExitSuccess) {
    EXPECT_EQ(rig.device.memory, written);
  }
}

TEST_P(RestartMidWrite, EndsWrittenOrNamesTheRestart)
{
  const RestartCase& rc = GetParam();
  if (rc.protocol == 3) {
    ExpectRestartTold<devsim::DeviceSim>(BigDevice3(), UnitShape(kA4, 0x0305));
  } else {
    devsim::Device45Config c;
    c.protocol = uint8_t(rc.protocol);
    c.type = kA4;
    c.version = 0x0501;
    c.memorySize = 4096;
    ExpectRestartTold<devsim::DeviceSim45>(c, UnitShape(kA4, 0x0501));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RestartMidWrite,
    ::testing::Values(RestartCase{"Protocol3AtTheFirstBlock", 3, 0x04, ExitSuccess, nullptr},
                      RestartCase{"Protocol3AtTheFirstCommit", 3, 0x09, ExitSuccess, nullptr},
                      RestartCase{"Protocol5AtTheFirstBlock", 5, 0x04, ExitFailure,
                                  "EepWriteFail: KXuni_DeviceRestarted. WriteNothing"},
                      // The commit cut off erased its window.
                      RestartCase{"Protocol5AtTheFirstCommit", 5, 0x09, ExitFailure,
                                  "EepWriteFail: KXuni_DeviceRestarted. WritePartial"}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that restarts as one request of an unattended read reaches it (its turn or login lost, the
// request with it): within seconds the run ends with the memory read, or with one line naming the
// restart and that nothing was read.
struct RestartReadCase {
  const char* name;
  int protocol;
  uint8_t atCommand;  // the first request of the read with this command
  int exitCode;
  const char* line;   // none: no message
};

class RestartMidRead : public ::testing::TestWithParam<RestartReadCase> {};

// The older layout the test module reads: A5 A6, the used length, ten bytes, "PUMP".
template <class Rig> std::vector<uint8_t> PlaceReadableLayout(Rig& rig)
{
  const std::vector<uint8_t> layout = {0xA5, 0xA6, 0, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 'P', 'U', 'M', 'P', 0};
  std::copy(layout.begin(), layout.end(), rig.device.memory.begin());
  return rig.device.memory;
}

template <class Device> void ExpectReadRestartTold(const typename Device::Config& c, const TestModuleShape& shape)
{
  const RestartReadCase& rc = RestartMidRead::GetParam();
  size_t at = 0;
  {
    UnattendedRig<Device> rig(c, shape);
    PlaceReadableLayout(rig);
    rig.controller->Read();
    ASSERT_LE(rig.RunToExit(kThreeMinutes), kThreeMinutes);
    ASSERT_EQ(rig.window.exitCodes, std::vector<int>{ExitSuccess}) << ::testing::PrintToString(rig.messages.Texts());
    const std::vector<uint8_t>& log = rig.device.faults.frameLog;
    at = size_t(std::find(log.begin(), log.end(), rc.atCommand) - log.begin()) + 1;
    ASSERT_LE(at, log.size());
  }
  UnattendedRig<Device> rig(c, shape);
  const std::vector<uint8_t> held = PlaceReadableLayout(rig);
  rig.device.faults.restartAtFrame = int(at);
  rig.device.faults.restartTime = 300;
  rig.controller->Read();
  // A request the restart swallowed is asked again after its own wait (a sum's is 5 s).
  EXPECT_LE(rig.RunToExit(kThreeMinutes), 8000u);
  EXPECT_EQ(rig.device.faults.restarts, 1);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{rc.exitCode});
  EXPECT_EQ(rig.messages.Texts(), rc.line ? std::vector<std::string>{rc.line} : std::vector<std::string>{});
  EXPECT_EQ(rig.device.memory, held);
}

TEST_P(RestartMidRead, EndsReadOrNamesTheRestart)
{
  const RestartReadCase& rc = GetParam();
  if (rc.protocol == 2) {
    devsim::Device2Config c;
    c.type = kA4;
    c.version = 0x0201;
    c.memorySize = 1024;
    ExpectReadRestartTold<devsim::DeviceSim2>(c, UnitShape(kA4, 0x0201, 1024));
  } else if (rc.protocol == 3) {
    ExpectReadRestartTold<devsim::DeviceSim>(BigDevice3(), UnitShape(kA4, 0x0305));
  } else {
    devsim::Device45Config c;
    c.protocol = uint8_t(rc.protocol);
    c.type = kA4;
    c.version = 0x0501;
    c.memorySize = 4096;
    ExpectReadRestartTold<devsim::DeviceSim45>(c, UnitShape(kA4, 0x0501));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RestartMidRead,
    ::testing::Values(RestartReadCase{"Protocol2AtTheFirstBlock", 2, 0x04, ExitSuccess, nullptr},
                      RestartReadCase{"Protocol3AtTheFirstBlock", 3, 0x05, ExitSuccess, nullptr},
                      RestartReadCase{"Protocol3AtTheSum", 3, 0x08, ExitSuccess, nullptr},
                      RestartReadCase{"Protocol4AtTheFirstBlock", 4, 0x05, ExitFailure,
                                      "EepReadFail: KXuni_DeviceRestartedRead. ReadNothing"},
                      RestartReadCase{"Protocol5AtTheFirstBlock", 5, 0x05, ExitFailure,
                                      "EepReadFail: KXuni_DeviceRestartedRead. ReadNothing"},
                      RestartReadCase{"Protocol5AtTheSum", 5, 0x08, ExitFailure,
                                      "EepReadFail: KXuni_DeviceRestartedRead. ReadNothing"}),
    [](const auto& info) { return std::string(info.param.name); });

// A configuration the device cannot hold is refused before the first byte goes out.
struct FitCase {
  const char* name;
  int protocol;
  uint32_t deviceMemory;
  int moduleMemory;
  const char* reason;  // a message, or an application box of the layout
};

class TooLarge : public ::testing::TestWithParam<FitCase> {};

TEST_P(TooLarge, UnattendedWriteIsRefusedWithTwoAndTheDeviceUntouched)
{
  const FitCase& f = GetParam();
  // 4 + 10 + 5 + 355 = 374 bytes.
  const TestModuleShape shape = UnitShape(kA4, f.protocol == 3 ? 0x0305 : 0x0501, f.moduleMemory, 355);
  const auto check = [&](auto& rig) {
    rig.controller->Write();
    EXPECT_LE(rig.RunToExit(60000), 60000u);
    EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
    EXPECT_TRUE(rig.Untouched());
    const bool boxed = std::find(rig.window.appBoxes.begin(), rig.window.appBoxes.end(), f.reason) !=
                       rig.window.appBoxes.end();
    EXPECT_TRUE(rig.HasMessage(f.reason) || boxed) << f.reason;
  };
  if (f.protocol == 3) {
    UnattendedRig<devsim::DeviceSim> rig(BigDevice3(uint16_t(f.deviceMemory)), shape);
    check(rig);
    EXPECT_EQ(rig.device.framesReceived(0x04), 0);
  } else {
    devsim::Device45Config c;
    c.protocol = uint8_t(f.protocol);
    c.type = kA4;
    c.version = 0x0501;
    c.memorySize = f.deviceMemory;
    c.bufferSize = 256;
    UnattendedRig<devsim::DeviceSim45> rig(c, shape);
    check(rig);
    EXPECT_EQ(rig.device.framesReceived(0x04), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TooLarge,
                         ::testing::Values(FitCase{"Protocol3Device256", 3, 256, 4096, "EepWriteFail: ConfigLongForDevice. WriteNothing"},
                                           FitCase{"Protocol3Layout", 3, 4096, 256, "ConfigLong"},
                                           FitCase{"Protocol4Device256", 4, 256, 4096, "ConfigLong"},
                                           FitCase{"Protocol5Device256", 5, 256, 4096, "ConfigLong"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's connect button pressed during an unattended run, before its result: the run ends
// as interrupted (3), its one line saying so and what the device was left with, at any point of the
// attempt.
struct PressCase {
  const char* name;
  bool write;
  // Whether the attempt has reached the point of the press; it may move the attempt there.
  std::function<bool(UnattendedRig<devsim::DeviceSim>&)> reached;
  const char* said;
};

class ConnectButtonInARun : public ::testing::TestWithParam<PressCase> {};

TEST_P(ConnectButtonInARun, EndsItInterruptedAndSaysSo)
{
  const PressCase& c = GetParam();
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305, 4096, 2000));
  c.write ? rig.controller->Write() : rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return c.reached(rig); }, 60000));
  rig.controller->ConnectButton();
  EXPECT_LE(rig.RunToExit(kThreeMinutes), 10000u);
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitInterrupted});
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{c.said});
  EXPECT_TRUE(rig.Untouched());
}

INSTANTIATE_TEST_SUITE_P(
    Points, ConnectButtonInARun,
    ::testing::Values(
        PressCase{"WriteWhileSearching", true,
                  [](auto& r) { return r.controller->GetMetaState() == StateConnecting_; }, "EepWriteBreak. WriteNothing"},
        PressCase{"ReadWhileSearching", false,
                  [](auto& r) { return r.controller->GetMetaState() == StateConnecting_; }, "EepReadBreak. ReadNothing"},
        PressCase{"WriteRightAfterDetection", true, [](auto& r) { return r.EngineClass() == "TKX6v3"; },
                  "EepWriteBreak. WriteNothing"},
        PressCase{"WriteWhileTheModemIsSetUp", true,
                  [](auto& r) {
                    r.modem.ready = false;
                    r.controller->SetMetaState(StateConnectingModem);
                    return true;
                  },
                  "EepWriteBreak. WriteNothing"},
        // The engine's own cancelled transfer.
        PressCase{"WriteUnderWay", true, [](auto& r) { return r.progress.shown; }, "EepWriteBreak. WriteNothing"}),
    [](const auto& info) { return std::string(info.param.name); });

// The window closing during an unattended run, before its result: the controller does not end the
// run as failed; the window keeps the code it gave the run and says why.
TEST(Shutdown, BeforeTheRunsResultLeavesTheRunToTheWindow)
{
  UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateConnecting_; }, 60000));
  bool done = rig.controller->Shutdown();
  ASSERT_TRUE(rig.RunUntil([&] { return done = done || rig.controller->Shutdown(); }, 60000));
  EXPECT_TRUE(rig.window.exitCodes.empty());
  EXPECT_TRUE(rig.messages.messages.empty());
}

// What came back from the modem while it was woken: its echo of the program's own bytes is no
// noise, bytes the program did not send (or sent long before) are.
struct EchoCase {
  const char* name;
  std::string sent;
  uint32_t waitMs;
  std::string heard;
  const char* said;  // when the modem is then given up
};

class ModemWakeUpEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(ModemWakeUpEcho, OnlyBytesTheProgramDidNotSendAreNoise)
{
  const EchoCase& c = GetParam();
  ControllerRig<devsim::DeviceSim> rig(BigDevice3(), {TestModuleClass(UnitShape(kA4, 0x0305))});
  rig.controller->SetMetaState(StateConnectingModem);
  rig.controller->ModemSent(c.sent);
  rig.clock.Advance(c.waitMs);
  rig.controller->ModemSpoke(c.heard);
  rig.controller->ModemAbsent();
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{c.said});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemWakeUpEcho,
    ::testing::Values(EchoCase{"EchoOfTheProbe", std::string("\0\x1B", 2), 50, std::string("\0\x1B\r\nOK\r\n", 8),
                               "CommPortCannotModem"},
                      EchoCase{"EchoInTwoPieces", std::string("\0\x1B\0\x1B", 4), 50, std::string("\0\x1B\0", 3),
                               "CommPortCannotModem"},
                      EchoCase{"TextSent", "AT\r", 0, "AT\r\r\nOK\r\n", "CommPortCannotModem"},
                      EchoCase{"NothingSent", "", 0, "\x1B\r\n", "ModemGarbled"},
                      EchoCase{"MoreThanWasSent", std::string("\0", 1), 0, std::string("\0\0", 2), "ModemGarbled"},
                      EchoCase{"OtherThanWasSent", std::string("\x1B", 1), 0, "\xC3", "ModemGarbled"},
                      EchoCase{"LongAfterTheSend", std::string("\0\x1B", 2), 10000, std::string("\0\x1B", 2),
                               "ModemGarbled"}),
    [](const auto& info) { return std::string(info.param.name); });

// A modem that never got ready is named by the state it reported; answers that could not be read
// name it only where it reported none.
TEST(ModemNotReady, TheStateTheModemToldComesBeforeUnreadableAnswers)
{
  for (const auto& [reason, said] : {std::pair{"ModemNoNetwork", "ModemNoNetwork. WriteNothing"},
                                     {"ModemNetworkDenied", "ModemNetworkDenied. WriteNothing"},
                                     {"ModemNotReady", "ModemGarbled. WriteNothing"}}) {
    UnattendedRig<devsim::DeviceSim> rig(BigDevice3(), UnitShape(kA4, 0x0305));
    rig.modem.ready = false;
    rig.modem.notReadyReason = reason;
    rig.controller->SetMetaState(StateConnectingModem);
    rig.controller->ModemSpoke("\xC3 noise");
    EXPECT_LE(rig.RunToExit(kThreeMinutes), VUniModule::kModemReadyBound + 100) << reason;
    EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure}) << reason;
    EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{said}) << reason;
  }
}

} // namespace
} // namespace kxtest
