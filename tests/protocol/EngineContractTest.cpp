// What every protocol engine must do, whatever its protocol: one suite over the rigs of protocols
// 2, 3, 4 and 5, each a real engine talking to its simulated device through a simulated line.
#include "protocol/EngineRig.h"
#include "protocol/Kx6v2.h"
#include "protocol/Kx6v3.h"
#include "protocol/Kx7v4.h"
#include "support/TestPaths.h"
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/DeviceSim2.h"
#include "tools/devsim/DeviceSim45.h"
#include "tools/devsim/NewImageIndex.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 96; // several read blocks and two write windows on every protocol
constexpr uint32_t kType = 0xA4D380;

struct Protocol2 {
  using Device = devsim::DeviceSim2;
  using Engine = TKX6v2;
  static constexpr uint8_t kReadCmd = 0x04, kWriteCmd = 0x05;
  static constexpr int kReadSlots = 1;
  static constexpr int kReadBlock = 8; // the device's fixed block
  static constexpr bool kCommits = false;
  static constexpr const char* kDeadKey = "KXuni_DeviceDead";
  static constexpr const char* kShortKey = ""; // a device that answers short is not gone: its result tells
  static constexpr const char* kGoneKey = "Zarizeni prestalo odpovidat."; // a ready text: no language here
  static constexpr bool kRestartEndsTransfer = false; // the device keeps no session between requests
  static constexpr const char* kRestartKey = ""; // nothing is lost with the restart: the write goes on
  static constexpr const char* kRestartReadKey = "";
  static constexpr bool kWritesThroughRestart = true;
  static constexpr uint32_t kRestartToldWithinMs = 8000; // a block is asked again after a second
  static Device::Config Config()
  {
    devsim::Device2Config c;
    c.type = kType;
    c.memorySize = kSize;
    return c;
  }
  static Engine* Make(VZelCommunicationComponent* ch) { return new TKX6v2(nullptr, ch); }
  template <class Rig> static void Prepare(Rig& rig)
  {
    // Protocol 2 writes only bytes whose showing value is valid.
    auto mask = rig.engine->OnGetActionMask;
    rig.engine->OnGetActionMask = [mask](int a) { return uint8_t(mask(a) | kxMaskShowingValid); };
  }
  static int DeviceWrites(const Device& d) { return int(d.writes().size()); }
};

struct Protocol3 {
  using Device = devsim::DeviceSim;
  using Engine = TKX6v3;
  static constexpr uint8_t kReadCmd = 0x05, kWriteCmd = 0x04;
  static constexpr int kReadSlots = 2;
  static constexpr int kReadBlock = 28; // the engine's largest block
  static constexpr bool kCommits = true;
  static constexpr const char* kDeadKey = "KXuni_DeviceDead";
  static constexpr const char* kShortKey = kDeadKey;
  static constexpr const char* kGoneKey = kDeadKey;
  static constexpr bool kRestartEndsTransfer = false; // the device hands out its token again
  static constexpr const char* kRestartKey = "KXuni_DeviceRestarted";
  static constexpr const char* kRestartReadKey = "KXuni_DeviceRestartedRead";
  static constexpr bool kWritesThroughRestart = true; // write mode is asked again, the window filled again
  // The device's next token tells that it took the turn back.
  static constexpr uint32_t kRestartToldWithinMs = 2500;
  static Device::Config Config()
  {
    devsim::DeviceConfig c;
    c.type = kType;
    c.memorySize = kSize;
    c.bufferSize = 64;
    return c;
  }
  static Engine* Make(VZelCommunicationComponent* ch) { return new TKX6v3(nullptr, ch); }
  template <class Rig> static void Prepare(Rig& rig) { rig.engine->WantMonitoring = false; }
  static int DeviceWrites(const Device& d) { return d.commits(); }
};

template <int Major> struct Protocol45 {
  using Device = devsim::DeviceSim45;
  using Engine = TKX7v4;
  static constexpr uint8_t kReadCmd = 0x05, kWriteCmd = 0x04;
  static constexpr int kReadSlots = 2;
  static constexpr int kReadBlock = 28; // the engine's largest block
  static constexpr bool kCommits = true;
  static constexpr const char* kDeadKey = "KXuni_DeviceDead";
  static constexpr const char* kShortKey = kDeadKey;
  static constexpr const char* kGoneKey = kDeadKey;
  // A restarted device forgets the login and refuses every block until the next connection.
  static constexpr bool kRestartEndsTransfer = true;
  static constexpr const char* kRestartKey = "KXuni_DeviceRestarted";
  static constexpr const char* kRestartReadKey = "KXuni_DeviceRestartedRead";
  static constexpr bool kWritesThroughRestart = false; // unless it restarts before the write begins
  static constexpr uint32_t kRestartToldWithinMs = 8000; // a lost sum request is asked again after 5 s
  static Device::Config Config()
  {
    devsim::Device45Config c;
    c.protocol = Major;
    c.type = kType;
    c.memorySize = kSize;
    c.bufferSize = 64;
    c.options.clear();
    return c;
  }
  static Engine* Make(VZelCommunicationComponent* ch) { return new TKX7v4(nullptr, ch, Major); }
  template <class Rig> static void Prepare(Rig& rig)
  {
    rig.engine->WantMonitoring = false;
    rig.engine->OnGetPassword.Set(&rig, [](TKXUniversal*, int, std::string& pw, Tristate&) { pw = "1234"; });
  }
  static int DeviceWrites(const Device& d) { return d.commits(); }
};
using Protocol4 = Protocol45<4>;
using Protocol5 = Protocol45<5>;

template <class P> struct ContractRig : kxtest::EngineRig<typename P::Device, typename P::Engine> {
  using Base = kxtest::EngineRig<typename P::Device, typename P::Engine>;
  ContractRig() : Base(P::Config(), kSize, &P::Make)
  {
    for (size_t i = 0; i < this->device.memory.size(); ++i) this->device.memory[i] = uint8_t(i * 7 + 3);
    original = this->device.memory;
    P::Prepare(*this);
  }
  void StartRead()
  {
    this->engine->SetTransferLength(kSize);
    this->engine->Connect();
    this->engine->Read();
  }
  // The image as read, with a few bytes changed: two runs and the last byte.
  void StartWrite()
  {
    this->image.mirror = this->device.memory;
    this->image.showing = this->image.mirror;
    this->MarkImageRead();
    this->image.showing[5] ^= 0xFF;
    for (int a = 40; a < 52; ++a) this->image.showing[size_t(a)] = uint8_t(~a);
    this->image.showing[kSize - 1] ^= 0x11;
    this->engine->lengthWriting = kSize;
    this->engine->Connect();
    this->engine->Write();
  }
  // Every byte of the device holds what it held or what the user wanted there, never anything else.
  bool NoWrongByte() const
  {
    for (size_t a = 0; a < original.size(); ++a)
      if (this->device.memory[a] != original[a] && this->device.memory[a] != this->image.showing[a]) return false;
    return true;
  }
  std::vector<uint8_t> original;
};

template <class P> class EngineContract : public ::testing::Test {
protected:
  ContractRig<P> rig;
};

using Engines = ::testing::Types<Protocol2, Protocol3, Protocol4, Protocol5>;

class EngineNames {
public:
  template <class T> static std::string GetName(int)
  {
    if (std::is_same_v<T, Protocol2>) return "Protocol2";
    if (std::is_same_v<T, Protocol3>) return "Protocol3";
    if (std::is_same_v<T, Protocol4>) return "Protocol4";
    return "Protocol5";
  }
};

TYPED_TEST_SUITE(EngineContract, Engines, EngineNames);

TYPED_TEST(EngineContract, ConnectsAndReportsTheIdentityWithoutOptionText)
{
  auto& rig = this->rig;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 10000));
  EXPECT_EQ(rig.deviceType, kType);
  EXPECT_EQ(rig.options, std::string(1, '\0'));
  EXPECT_TRUE(rig.errors.empty());
}

TYPED_TEST(EngineContract, FullReadEqualsTheDevicesMemory)
{
  auto& rig = this->rig;
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 30000));
  EXPECT_EQ(rig.reads, (std::vector<TScriptState>{ScriptStateWorking, ScriptStateOk, ScriptStateIdle}));
  EXPECT_EQ(rig.image.mirror, rig.device.memory);
  EXPECT_TRUE(std::all_of(rig.image.stores.begin(), rig.image.stores.end(), [](int n) { return n >= 1; }));
  EXPECT_EQ(rig.device.memory, rig.original); // a read never writes
  EXPECT_TRUE(rig.errors.empty());
}

// The end of a read moves while it runs: the controller grows it to what the layout of the bytes read
// needs, and until the last ones are in, that measure reaches only one byte past the first unread
// byte. The read still goes in whole blocks to the layout's true end, the last one cut only by the
// end of the device's memory.
TYPED_TEST(EngineContract, ReadFollowsAGrowingEndInWholeBlocksWithinTheMemory)
{
  using P = TypeParam;
  auto& rig = this->rig;
  const int layoutEnd = kSize - 6;
  auto& e = *rig.engine;
  auto store = e.OnSetMirrorByte;
  e.OnSetMirrorByte = [&e, store, layoutEnd](int a, uint8_t v, uint8_t cmd) {
    store(a, v, cmd);
    if (e.lengthReading > 0) e.SetTransferLength(std::min(e.GetTransferPosition() + 1, layoutEnd));
  };
  rig.StartRead();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.ReadFinished(); }, 30000));
  EXPECT_EQ(rig.Outcome(rig.reads), ScriptStateOk);
  EXPECT_TRUE(rig.errors.empty());
  EXPECT_TRUE(std::equal(rig.device.memory.begin(), rig.device.memory.begin() + layoutEnd, rig.image.mirror.begin()));
  EXPECT_EQ(rig.SentCount(P::kReadCmd), (layoutEnd + P::kReadBlock - 1) / P::kReadBlock);
}

TYPED_TEST(EngineContract, WriteOfChangedBytesLeavesTheDeviceAsShown)
{
  auto& rig = this->rig;
  rig.StartWrite();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 30000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(rig.device.memory, rig.image.showing);
  EXPECT_TRUE(rig.errors.empty());
}

TYPED_TEST(EngineContract, NothingToWriteEndsOkWithoutTouchingTheDevice)
{
  auto& rig = this->rig;
  rig.image.mirror = rig.device.memory;
  rig.image.showing = rig.image.mirror;
  rig.MarkImageRead();
  rig.engine->lengthWriting = kSize;
  rig.engine->Connect();
  rig.engine->Write();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 30000));
  EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
  EXPECT_EQ(TypeParam::DeviceWrites(rig.device), 0);
  EXPECT_EQ(rig.device.memory, rig.original);
}

// A line fault, when it strikes, and how the transfer must end.
struct LineFault {
  const char* name;
  bool write;                                        // else a read
  std::function<void(devsim::Faults&)> atStart;      // before the transfer starts
  int strikeAfterFrames;                             // > 0: `midway` applies once the device got this many transfer frames
  std::function<void(devsim::Faults&)> midway;
  TScriptState outcome;
  const char* errorKey;                              // "" none, "*" any, "dead" the engine's dead-device key,
                                                     // "restarted" and "restartedRead" its restarted-device keys
  uint32_t withinMs;                                 // the transfer ends this soon after the fault strikes
};

// The bounds: five sends of a block and five ends of turn; a commit report waited for 30 s.
constexpr uint32_t kBlockBound = 10000;
constexpr uint32_t kCommitBound = 40000;

template <class P> std::vector<LineFault> LineFaults()
{
  const auto none = [](devsim::Faults&) {};
  const auto silent = [](devsim::Faults& f) { f.silent = true; };
  const auto restart = [](devsim::Faults& f) { f.restartOnNextFrame = true; };
  const TScriptState afterRestart = P::kRestartEndsTransfer ? ScriptStateFailed : ScriptStateOk;
  // A read and a write name the restart itself, within the time a request the restart lost is asked again.
  const char* restartKey = P::kRestartEndsTransfer ? "restartedRead" : "";
  const char* restartWriteKey = P::kRestartEndsTransfer ? "restarted" : "";
  const uint32_t restartReadBound = P::kRestartEndsTransfer ? P::kRestartToldWithinMs : kBlockBound;
  const auto dropEvery4 = [](devsim::Faults& f) { f.dropEvery = 4; };
  const auto garbage = [](devsim::Faults& f) { f.garbageBeforeReplies = "\x7Fzz\r"; };
  std::vector<LineFault> cases = {
      {"silent mid-read", false, none, 2, silent, ScriptStateFailed, "dead", kBlockBound},
      {"silent mid-write", true, none, 1, silent, ScriptStateFailed, "dead", kBlockBound},
      {"dropped replies", false, dropEvery4, 0, none, ScriptStateOk, "", kBlockBound},
      // A dropped commit report is waited for.
      {"dropped replies of a write", true, dropEvery4, 0, none, ScriptStateOk, "", kCommitBound},
      {"wrong check bytes", false, [](devsim::Faults& f) { f.wrongCheckReplies = {4, 7, 9}; }, 0, none, ScriptStateOk,
       "", kBlockBound},
      {"garbage between frames", false, garbage, 0, none, ScriptStateOk, "", kBlockBound},
      {"garbage between frames of a write", true, garbage, 0, none, ScriptStateOk, "", kBlockBound},
      {"short replies", false, [](devsim::Faults& f) { f.shortReads = true; }, 0, none, ScriptStateFailed, P::kShortKey,
       kBlockBound},
      // The restart loses the frame that reaches it, the device's turn or login and its write buffer.
      {"device restarts mid-read", false, none, 2, restart, afterRestart, restartKey, restartReadBound},
      {"device restarts mid-write", true, none, 2, restart, afterRestart, restartWriteKey, kBlockBound},
  };
  if (P::kCommits) {
    cases.push_back({"error reply to the commit", true, [](devsim::Faults& f) { f.errorFor[0x09] = 0x02; }, 0, none,
                     ScriptStateFailed, "*", kBlockBound});
    cases.push_back({"lost commit report", true, [](devsim::Faults& f) { f.lostCommitReports = 1; }, 0, none,
                     ScriptStateOk, "", kCommitBound});
    cases.push_back({"corrupt commit report", true, [](devsim::Faults& f) { f.corruptCommitReports = 1; }, 0, none,
                     ScriptStateOk, "", kCommitBound});
  }
  return cases;
}

TYPED_TEST(EngineContract, LineFaultsEndTheTransferBoundedAndNeverWriteAWrongByte)
{
  for (const LineFault& c : LineFaults<TypeParam>()) {
    SCOPED_TRACE(c.name);
    ContractRig<TypeParam> rig;
    c.atStart(rig.device.faults);
    if (c.write) rig.StartWrite();
    else rig.StartRead();
    const uint8_t cmd = c.write ? TypeParam::kWriteCmd : TypeParam::kReadCmd;
    int sentBefore = 0;
    if (c.strikeAfterFrames > 0) {
      ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(cmd) >= c.strikeAfterFrames; }, 30000));
      c.midway(rig.device.faults);
      sentBefore = rig.device.framesReceived(cmd);
    }
    const auto finished = [&] { return c.write ? rig.WriteFinished() : rig.ReadFinished(); };
    ASSERT_TRUE(rig.RunUntil(finished, c.withinMs));
    EXPECT_EQ(rig.Outcome(c.write ? rig.writes : rig.reads), c.outcome);
    const std::string given = c.errorKey;
    const std::string key = given == "dead"            ? TypeParam::kDeadKey
                            : given == "restarted"     ? TypeParam::kRestartKey
                            : given == "restartedRead" ? TypeParam::kRestartReadKey
                                                       : given;
    if (key == "*") {
      EXPECT_FALSE(rig.errors.empty());
    } else if (!key.empty()) {
      EXPECT_NE(std::find(rig.errors.begin(), rig.errors.end(), key), rig.errors.end());
    } else {
      EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
    }
    EXPECT_TRUE(rig.NoWrongByte());
    EXPECT_FALSE(rig.device.faults.restartOnNextFrame); // an armed restart did strike
    if (!c.write) {
      EXPECT_EQ(rig.device.memory, rig.original);
      // A device that never delivers a block is asked for it at most five times.
      if (c.outcome == ScriptStateFailed) {
        EXPECT_LE(rig.device.framesReceived(cmd) - sentBefore, TypeParam::kReadSlots * 5);
        // A fault from the start lets no byte through to the image.
        if (c.strikeAfterFrames == 0) {
          EXPECT_TRUE(std::all_of(rig.image.stores.begin(), rig.image.stores.end(), [](int n) { return n == 0; }));
        }
      } else {
        EXPECT_EQ(rig.image.mirror, rig.device.memory);
      }
    } else if (c.outcome == ScriptStateOk) {
      EXPECT_EQ(rig.device.memory, rig.image.showing);
    }
  }
}

// The device is unplugged while connected; the connection ends, at once or after a while idle.
TYPED_TEST(EngineContract, ADeviceGoneWhileConnectedIsReportedAsHavingStoppedAnswering)
{
  for (uint32_t idleMs : {0u, 30000u}) {
    SCOPED_TRACE(idleMs);
    ContractRig<TypeParam> rig;
    rig.engine->Connect();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 10000));
    rig.Run(500);
    rig.device.faults.silent = true;
    rig.Run(idleMs);
    rig.engine->Disconnect(true);
    rig.Run(60000);
    EXPECT_EQ(rig.engine->GetConnState(), ConnStateDisconnected);
    // Said at the end of the wait for a logout or reset, or earlier when the engine noticed itself.
    if (idleMs > 0 || !std::is_same_v<TypeParam, Protocol3>) {
      EXPECT_NE(std::find(rig.errors.begin(), rig.errors.end(), TypeParam::kGoneKey), rig.errors.end());
    }
    for (const std::string& e : rig.errors) {
      EXPECT_NE(e, "KXuni_CannotLogout");
      EXPECT_NE(e, "Zarizeni nelze vyresetovat.");
    }
  }
}

TYPED_TEST(EngineContract, SilenceFromTheStartNeverReportsAReadNorStoresAByte)
{
  auto& rig = this->rig;
  rig.device.faults.silent = true;
  rig.StartRead();
  rig.Run(60000);
  EXPECT_EQ(std::count(rig.reads.begin(), rig.reads.end(), ScriptStateOk), 0);
  EXPECT_NE(rig.engine->GetConnState(), ConnStateIdle);
  // The controller learns that nothing answers: an error, or the notice of a disconnected line.
  EXPECT_TRUE(!rig.errors.empty() ||
              std::find(rig.connects.begin(), rig.connects.end(), ConnStateDisconnected) != rig.connects.end());
  // Trying again is paced by the reply time-outs, not by the poll.
  EXPECT_LE(rig.sentFrames.size(), 60000u / 500 * 2);
  EXPECT_TRUE(std::all_of(rig.image.stores.begin(), rig.image.stores.end(), [](int n) { return n == 0; }));
}

// A device that restarts as one frame of a write reaches it, each frame in turn: it starts again
// from its memory, its buffer blank, its turn, write mode or login lost, silent for a while; a
// commit it cut off has erased its window. The write ends with the memory of a fault-free write, or
// failed naming the restart, soon after it.
constexpr uint32_t kRestartDeadMs = 300;

template <class Rig> bool WriteOver(const Rig& rig)
{
  return rig.WriteFinished() || (!rig.engine->WriteRequest && rig.engine->GetConnState() == ConnStateDisconnected);
}

template <class P, class Rig> void ExpectWrittenOrRestartTold(const Rig& rig, uint32_t withinMs = P::kRestartToldWithinMs)
{
  EXPECT_EQ(rig.device.faults.restarts, 1);
  EXPECT_LE(rig.Now() - rig.device.faults.startingSince, withinMs);
  if (rig.WriteFinished() && rig.Outcome(rig.writes) == ScriptStateOk) {
    EXPECT_EQ(rig.device.memory, rig.image.showing);
    EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
    return;
  }
  EXPECT_FALSE(P::kWritesThroughRestart) << "the write could have gone on";
  EXPECT_TRUE(kxtest::Has(rig.errors, P::kRestartKey)) << (rig.errors.empty() ? "no error" : rig.errors.front());
}

TYPED_TEST(EngineContract, ARestartAtAnyFrameOfAWriteEndsWrittenOrIsTold)
{
  using P = TypeParam;
  std::vector<uint8_t> commands;
  {
    ContractRig<P> rig;
    rig.StartWrite();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 30000));
    commands = rig.device.faults.frameLog;
  }
  ASSERT_GT(commands.size(), 5u);
  // A short power dip, and a start-up as long as a watchdog's.
  for (uint32_t deadMs : {kRestartDeadMs, 1500u})
    for (size_t n = 1; n <= commands.size(); ++n) {
      SCOPED_TRACE(::testing::Message() << "restart at frame " << n << ", command 0x" << std::hex << int(commands[n - 1])
                                        << std::dec << ", silent " << deadMs << " ms");
      ContractRig<P> rig;
      rig.device.faults.restartAtFrame = int(n);
      rig.device.faults.restartTime = deadMs;
      rig.StartWrite();
      ASSERT_TRUE(rig.RunUntil([&] { return WriteOver(rig); }, 60000));
      ExpectWrittenOrRestartTold<P>(rig);
    }
}

// The devices the fault was found on, written with the new configuration kx-devsim serves for them
// over one that differs in every byte: the A0-D3-02 3.00, whose configuration is one window, and
// the B5-12-F0 3.00 T, whose second window a restart at its commit left erased.
struct NamedDevice {
  const char* name;
  uint32_t type;
  uint16_t version;
  const char* variant;
  uint16_t memory;
  bool overModem; // no tokens, the longer times of a call
};

std::vector<uint8_t> ServedConfiguration(const NamedDevice& d)
{
  const std::string folder = QFileInfo(kxtest::DevsimPath()).absolutePath().toStdString();
  std::ifstream in(folder + "/" + devsim::NewImageFileName(d.type, d.version, d.variant), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct NamedDeviceRig : kxtest::EngineRig<devsim::DeviceSim, TKX6v3> {
  NamedDeviceRig(const NamedDevice& d, const std::vector<uint8_t>& config)
      : EngineRig(Config(d), d.memory, &Protocol3::Make)
  {
    engine->WantMonitoring = false;
    if (d.overModem) engine->Activity = kxuniOverModem;
    for (size_t a = 0; a < device.memory.size(); ++a) device.memory[a] = a < config.size() ? uint8_t(~config[a]) : 0xFF;
    image.mirror = device.memory;
    image.showing = image.mirror;
    std::copy(config.begin(), config.end(), image.showing.begin());
    MarkImageRead();
    engine->lengthWriting = int(config.size());
    engine->Connect();
    engine->Write();
  }
  static devsim::DeviceConfig Config(const NamedDevice& d)
  {
    devsim::DeviceConfig c;
    c.type = d.type;
    c.version = d.version;
    c.memorySize = d.memory;
    c.tokens = !d.overModem;
    return c;
  }
};

class RestartedNamedDevice : public ::testing::TestWithParam<NamedDevice> {};

TEST_P(RestartedNamedDevice, ARestartAtAnyFrameOfAWriteEndsWritten)
{
  const std::vector<uint8_t> config = ServedConfiguration(GetParam());
  ASSERT_GT(config.size(), 64u);
  std::vector<uint8_t> commands;
  {
    NamedDeviceRig rig(GetParam(), config);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.WriteFinished(); }, 60000));
    ASSERT_EQ(rig.device.memory, rig.image.showing);
    commands = rig.device.faults.frameLog;
  }
  for (uint32_t deadMs : {kRestartDeadMs, 1500u})
    for (size_t n = 1; n <= commands.size(); ++n) {
      SCOPED_TRACE(::testing::Message() << "restart at frame " << n << ", command 0x" << std::hex << int(commands[n - 1])
                                        << std::dec << ", silent " << deadMs << " ms");
      NamedDeviceRig rig(GetParam(), config);
      rig.device.faults.restartAtFrame = int(n);
      rig.device.faults.restartTime = deadMs;
      ASSERT_TRUE(rig.RunUntil([&] { return WriteOver(rig); }, 60000));
      EXPECT_EQ(rig.Outcome(rig.writes), ScriptStateOk);
      // Over a call no token tells of the restart: a lost sum request is asked again after 7 s.
      ExpectWrittenOrRestartTold<Protocol3>(rig, GetParam().overModem ? 10000 : Protocol3::kRestartToldWithinMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Protocol3, RestartedNamedDevice,
                         ::testing::Values(NamedDevice{"A0_D3_02_3_00", 0xA0D302, 0x0300, "", 2048, false},
                                           NamedDevice{"B5_12_F0_3_00_T", 0xB512F0, 0x0300, "T", 4096, false},
                                           NamedDevice{"A0_D3_02_3_00_OverModem", 0xA0D302, 0x0300, "", 2048, true},
                                           NamedDevice{"B5_12_F0_3_00_T_OverModem", 0xB512F0, 0x0300, "T", 4096, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
