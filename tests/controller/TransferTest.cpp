#include "ControllerRig.h"

#include "protocol/Kx6v3.h"
#include "protocol/KxDetect.h"

#include <algorithm>

namespace kxtest {
namespace {

TestModuleShape Shape(const std::string& name, uint32_t type, std::vector<int> versions, int reserved = 0)
{
  TestModuleShape s;
  s.name = name;
  s.types = {{type, std::move(versions), name}};
  s.reserved = reserved;
  s.memorySize = 600;
  return s;
}

// The older layout the test module lays out: A5 A6, the used length (high byte first), ten bytes,
// the station name with its zero, reserved zeros.
std::vector<uint8_t> Layout(const std::vector<uint8_t>& bytes, const std::string& station, int reserved)
{
  std::vector<uint8_t> m = {0xA5, 0xA6, 0, 0};
  m.insert(m.end(), bytes.begin(), bytes.end());
  m.insert(m.end(), station.begin(), station.end());
  m.push_back(0);
  m.insert(m.end(), size_t(reserved), 0);
  m[2] = uint8_t(m.size() >> 8);
  m[3] = uint8_t(m.size());
  return m;
}

void Place(std::vector<uint8_t>& memory, const std::vector<uint8_t>& layout)
{
  std::fill(memory.begin(), memory.end(), kUntouched);
  std::copy(layout.begin(), layout.end(), memory.begin());
}

TEST(ControllerRead, FromDisconnectedDetectsSwapsSelectsAndFillsTheSettings)
{
  Rig3 rig(Device3(), {TestModuleClass(Shape("B5", kB5, {0x0100})), TestModuleClass(Shape("Old", kA4, {0x0400})),
                       TestModuleClass(Shape("A4", kA4, {0x0300, 0x0305}))});
  const std::vector<uint8_t> layout = Layout(kBytes, "PUMP", 0);
  Place(rig.device.memory, layout);
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
  EXPECT_EQ(rig.EngineClass(), "TKxDetect");

  rig.controller->Read();
  EXPECT_EQ(rig.controller->GetMetaState(), StateConnecting_);
  EXPECT_TRUE(rig.channel.IsOpen());
  EXPECT_EQ(rig.window.serialSignals, 1);
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.messages.empty(); }, 60000));

  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepReadOK"});
  EXPECT_EQ(rig.EngineClass(), "TKX6v3");
  EXPECT_EQ(rig.controller->GetCurrentIndex(), 2);  // the exact module, not the earlier one for older devices
  TestModule& m = rig.Mod(2);
  for (size_t i = 0; i < kBytes.size(); ++i) EXPECT_EQ(m.Bytes[i]->GetValue(), kBytes[i]) << i;
  EXPECT_EQ(m.Station->GetBytes(), "PUMP");
  EXPECT_EQ(rig.controller->GetImage().GetUsedLength(), int(layout.size()));
  EXPECT_EQ(rig.controller->GetImage().Identity().TypeCode(), kA4);
  EXPECT_EQ(rig.window.deviceName, "Old");  // the first module that knows the type names it
  EXPECT_FALSE(rig.progress.shown);
  EXPECT_EQ(rig.progress.caption, "ProgressReading");
  // A read alone asks for no lasting connection: the engine winds down and the port is closed.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDiscon; }, 10000));
  EXPECT_FALSE(rig.channel.IsOpen());
  EXPECT_EQ(rig.messages.messages.size(), 1u);
}

TEST(ControllerRead, OlderLayoutStopsAtTheUsedLength)
{
  // 4 + 10 + 5 + 281 = 300 bytes used in a memory of 4 KiB.
  TestModuleShape s = Shape("A4", kA4, {0x0305}, 281);
  s.memorySize = 4096;
  Rig3 rig(Device3(kA4, 4096), {TestModuleClass(s)});
  const std::vector<uint8_t> layout = Layout(kBytes, "TANK", 281);
  ASSERT_EQ(layout.size(), 300u);
  Place(rig.device.memory, layout);
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.messages.empty(); }, 60000));
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepReadOK"});
  const VConfigByteArray& image = rig.controller->GetImage();
  EXPECT_EQ(image.GetMemorySize(), 4096);
  EXPECT_EQ(image.GetUsedLength(), 300);
  EXPECT_EQ(image.GetMirrorTag(299), eeTagValid);
  int lastRead = 0;
  for (int a = 0; a < 4096; ++a)
    if (image.GetMirrorTag(a) != eeTagInvalid) lastRead = a;
  EXPECT_LT(lastRead, 300 + 64);  // at most the block that held byte 299
}

class ControllerWrite : public ::testing::Test {
protected:
  ControllerWrite() : rig(Device3(), {TestModuleClass(Shape("A4", kA4, {0x0305}))})
  {
    Place(rig.device.memory, Layout(kBytes, "PUMP", 0));
    rig.controller->Read();
    EXPECT_TRUE(rig.RunUntil([&] { return !rig.messages.messages.empty(); }, 60000));
    rig.messages.messages.clear();
    rig.Run(500);
  }
  Rig3 rig;
};

TEST_F(ControllerWrite, WritesTheLayoutAndTheDeviceThenEqualsTheImage)
{
  TestModule& m = rig.Mod(0);
  m.Bytes[2]->LoadValue(0x01);
  m.Station->SetValue("WATER TANK");  // longer: the used length in the header changes too
  rig.controller->SettingsRoot()->RequestAccept();
  rig.controller->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.messages.empty(); }, 60000));
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepWriteOK"});
  EXPECT_FALSE(rig.controller->IsSecondPassPending());

  std::vector<uint8_t> bytes = kBytes;
  bytes[2] = 0x01;
  const std::vector<uint8_t> expected = Layout(bytes, "WATER TANK", 0);
  const VConfigByteArray& image = rig.controller->GetImage();
  ASSERT_EQ(image.GetUsedLength(), int(expected.size()));
  for (size_t a = 0; a < expected.size(); ++a) {
    EXPECT_EQ(rig.device.memory[a], expected[a]) << "address " << a;
    EXPECT_EQ(image.GetShowingByte(int(a)), expected[a]) << "address " << a;
  }
  for (size_t a = expected.size(); a < rig.device.memory.size(); ++a)
    ASSERT_EQ(rig.device.memory[a], kUntouched) << "address " << a;
  // The older layout's second pass runs the gauge past the first pass's 100.
  const bool beyond = std::any_of(rig.progress.gauge.begin(), rig.progress.gauge.end(),
                                  [](const auto& g) { return g.first > 100 && g.second > 100; });
  EXPECT_TRUE(beyond);
}

struct ExitCase {
  const char* name;
  uint32_t deviceType;
  int silentAfter;  // device replies before it goes silent; -1 never
  bool cancel;
  int exitCode;
};

class UnattendedWrite : public ::testing::TestWithParam<ExitCase> {};

TEST_P(UnattendedWrite, SetsItsExitCodeAndCloses)
{
  const ExitCase& c = GetParam();
  Rig3 rig(Device3(c.deviceType), {TestModuleClass(Shape("A4", kA4, {0x0305})), TestModuleClass(Shape("B5", kB5, {0x0305}))});
  std::fill(rig.device.memory.begin(), rig.device.memory.end(), kUntouched);
  ASSERT_EQ(rig.controller->Createeep(kA4, std::string(1, '\0'), 3, 5, CreateeepNew, nullptr), CreateeepGoOn);
  rig.window.unattended = true;
  rig.controller->Write();
  if (c.cancel) {
    ASSERT_TRUE(rig.RunUntil([&] { return rig.progress.shown; }, 60000));
    rig.controller->CancelTransfer();
  }
  if (c.silentAfter >= 0) {
    ASSERT_TRUE(rig.RunUntil([&] { return rig.progress.shown; }, 60000));
    rig.device.faults.silentAfterReplies = rig.device.repliesSent() + c.silentAfter;
  }
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.window.exitCodes.empty(); }, 120000));
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{c.exitCode});
  EXPECT_EQ(rig.window.closes, 1);
  EXPECT_TRUE(rig.messages.questions.empty());
  rig.Run(3000);
  EXPECT_EQ(rig.window.exitCodes.size(), 1u);
  if (c.exitCode == ExitSuccess) {
    EXPECT_EQ(rig.device.memory[0], 0xA5);
  } else if (c.deviceType != kA4) {
    EXPECT_EQ(rig.device.memory[0], kUntouched);  // a refused device is not written
  }
}

INSTANTIATE_TEST_SUITE_P(Results, UnattendedWrite,
                         ::testing::Values(ExitCase{"Success", kA4, -1, false, ExitSuccess},
                                           ExitCase{"RefusedDevice", kB5, -1, false, ExitFailure},
                                           ExitCase{"DeviceDies", kA4, 2, false, ExitFailure},
                                           ExitCase{"Interrupted", kA4, -1, true, ExitInterrupted}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerConnect, UnsupportedProtocolEndsTheAttemptWithItsMessage)
{
  devsim::DeviceConfig cfg = Device3();
  cfg.protocol = 6;
  Rig3 rig(cfg, {TestModuleClass(Shape("A4", kA4, {0x0305}))});
  rig.controller->ConnectButton();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.messages.empty(); }, 60000));
  ASSERT_EQ(rig.messages.messages.size(), 1u);
  EXPECT_EQ(rig.messages.messages[0].text, "UnsupportedProtocol");
  EXPECT_EQ(rig.messages.messages[0].icon, 48);
  rig.Run(5000);
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
  EXPECT_EQ(rig.messages.messages.size(), 1u);
}

TEST(ControllerConnect, UnsupportedProtocolEndsAnUnattendedWriteWithTwoAndItsLine)
{
  devsim::DeviceConfig cfg = Device3();
  cfg.protocol = 6;
  Rig3 rig(cfg, {TestModuleClass(Shape("A4", kA4, {0x0305}))});
  ASSERT_EQ(rig.controller->Createeep(kA4, std::string(1, '\0'), 3, 5, CreateeepNew, nullptr), CreateeepGoOn);
  rig.window.unattended = true;
  rig.controller->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.window.exitCodes.empty(); }, 60000));
  EXPECT_EQ(rig.window.exitCodes, std::vector<int>{ExitFailure});
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"UnsupportedProtocol. WriteNothing"});
}

TEST(ControllerConnect, AnEngineErrorThatKeepsRequestsIsShownOnceNotInALoop)
{
  Rig3 rig(Device3(), {TestModuleClass(Shape("A4", kA4, {0x0305}))});
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.EngineClass() == "TKX6v3"; }, 60000));
  rig.device.config.protocol = 4;  // the engine now hears a protocol it does not speak
  rig.Run(30000);
  int errors = 0;
  for (const auto& t : rig.messages.Texts()) errors += t == "KXuni_ProtNot3";
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
  EXPECT_FALSE(rig.controller->GetEngine()->ReadRequest);
}

TEST(ControllerShutdown, FromDisconnectedAndFromConnected)
{
  Rig3 rig(Device3(), {TestModuleClass(Shape("A4", kA4, {0x0305}))});
  rig.controller->ConnectButton();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateNormal; }, 60000));
  EXPECT_FALSE(rig.controller->ConnectionPending());
  bool done = rig.controller->Shutdown();
  EXPECT_FALSE(done);
  ASSERT_TRUE(rig.RunUntil([&] { return done = done || rig.controller->Shutdown(); }, 60000));
  EXPECT_EQ(rig.controller->GetMetaState(), StateDeleted);
  EXPECT_FALSE(rig.channel.IsOpen());
}

TEST(ControllerStatus, WorkingStateCyclesItsImages)
{
  Rig3 rig(Device3(), {TestModuleClass(Shape("A4", kA4, {0x0305}))});
  rig.controller->Read();
  // A block reply lost: the read works on past its time-out, long enough to show every image.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateWork; }, 60000));
  rig.device.faults.dropReplies = {rig.device.repliesSent() + 1};
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.messages.empty(); }, 60000));
  std::vector<int> working;
  for (int i : rig.window.statusImages)
    if (i >= 18 && i <= 25 && std::find(working.begin(), working.end(), i) == working.end()) working.push_back(i);
  EXPECT_EQ(working.size(), 8u);
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

TEST(ControllerConnect, AProtocol45ConnectErrorIsShownOnce)
{
  devsim::Device45Config cfg;
  cfg.memorySize = 600;
  ControllerRig<devsim::DeviceSim45> rig(cfg, {TestModuleClass(Shape("A4", cfg.type, {0x0501}))});
  rig.options.password = cfg.password;
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.EngineClass() == "TKX7v4"; }, 60000));
  rig.device.config.protocol = 3;  // the engine no longer understands the device
  rig.Run(60000);
  // The error of the failed connection reaches the user once: it is neither lost with the engine
  // replaced after it, nor repeated by reconnecting.
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"KXuni_NoProtocol"});
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
}

// A protocol 5 device tells its memory size in 32 bits; the image takes no more than the module lays
// out, while the fit check still knows the device's own figure.
TEST(ControllerConnect, AProtocol5MemorySizeIsHeldToTheModulesLayout)
{
  devsim::Device45Config cfg;
  cfg.memorySize = 1 << 20;
  ControllerRig<devsim::DeviceSim45> rig(cfg, {TestModuleClass(Shape("A4", cfg.type, {0x0501}))});
  rig.options.password = cfg.password;
  // The module is the device's already, so the read keeps it and the size the device told.
  rig.controller->NewConfigurationClick(cfg.type, cfg.version);
  rig.controller->Read();
  const auto reading = [&] {
    auto* engine = qobject_cast<TKXImageEngine*>(rig.controller->GetEngine());
    return engine && engine->DeviceMemorySize == 1 << 20 && engine->GetTransferPosition() > 0;
  };
  ASSERT_TRUE(rig.RunUntil(reading, 60000));
  EXPECT_EQ(rig.controller->GetImage().GetMemorySize(), 600);
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// The used-length rule on its own: the engine's read range follows the word once both its bytes
// are in, and a word beyond the memory is not trusted.
class UsedLengthRule : public ::testing::Test, public ControllerFixtureBase {
protected:
  UsedLengthRule()
  {
    controller = std::make_unique<TKXADCdect>(&channel, Services(), std::vector<ModuleClass>{});
    VConfigByteArray& image = controller->GetImage();
    image.NewLayout = true;
    image.SetMemorySize(1024);
    engine = new TKX6v3(nullptr, &channel);
    controller->SetEngine(engine);
    engine->ReadRequest = true;
    engine->lengthReading = 1024;
    engine->LengthKnown = false;
  }
  void Feed(int adr, uint8_t value) { controller->SetMirrorByte(adr, value, kxMirrorVerified); }

  FakeCommChannel channel;
  std::unique_ptr<TKXADCdect> controller;
  TKX6v3* engine = nullptr;
};

TEST_F(UsedLengthRule, NewerLayoutFindsTheWordThroughItsAddress)
{
  Feed(0, 0x10);  // the used length stands at 16, low byte first
  Feed(1, 0x00);
  for (int a = 2; a < 16; ++a) Feed(a, 0);
  EXPECT_FALSE(engine->LengthKnown);
  Feed(16, 0x2C);
  EXPECT_FALSE(engine->LengthKnown);
  Feed(17, 0x01);
  EXPECT_TRUE(engine->LengthKnown);
  EXPECT_EQ(engine->lengthReading, 300);
}

TEST_F(UsedLengthRule, AWordBeyondTheMemoryIsNotTrusted)
{
  Feed(0, 0x02);
  Feed(1, 0x00);
  Feed(2, 0xFF);
  Feed(3, 0xFF);
  EXPECT_TRUE(engine->LengthKnown);
  EXPECT_NE(engine->lengthReading, 0xFFFF);
  EXPECT_LE(engine->lengthReading, 1024);
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// A protocol 3 device falls silent on a connection, idle or in the middle of a read: the user hears
// of it once, and the program does not go on reconnecting.
class FallsSilent : public ::testing::TestWithParam<bool> {};

TEST_P(FallsSilent, IsReportedOnceAndTheConnectionEnds)
{
  const bool reading = GetParam();
  devsim::DeviceConfig c = Device3();
  c.memorySize = 8192; // a read long enough to be cut off
  Rig3 rig(c, {TestModuleClass(Shape("A4", kA4, {0x0305}))});
  rig.controller->ConnectButton();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateNormal; }, 60000));
  ASSERT_EQ(rig.EngineClass(), "TKX6v3");
  if (reading) {
    rig.controller->Read();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(0x05) > 4; }, 10000));
  }
  rig.device.faults.silent = true;
  ASSERT_TRUE(rig.RunUntil([&] { return rig.controller->GetMetaState() == StateDiscon; }, 120000));
  rig.Run(90000);
  const std::vector<std::string> texts = rig.messages.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "KXuni_DeviceDead"), 1);
  EXPECT_EQ(rig.controller->GetMetaState(), StateDiscon);
}

INSTANTIATE_TEST_SUITE_P(Connection, FallsSilent, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WhileReading" : "WhileIdle"; });

} // namespace
} // namespace kxtest
