// The older-layout modules and the first KX6 end to end: the program run unattended on a
// pseudo-terminal served by kx-devsim holding a new configuration of the type, over protocol 2; and the
// controller reading a device whose unbound settings must survive a write.
#include "KX6v1Rig.h"
#include "OlderRig.h"

#include "devices/a-series/PtyRig.h"
#include "model/ModelServices.h"
#include "model/VSVBA_TelNum.h"

namespace kxtest {
namespace {

using KX2 = VPluggedMemoryMap01DA0_123_01;
using KX4 = VPluggedMemoryMap03__D3__02;
using KX6v1 = VPluggedMemoryMapA0__D3__02;

struct PtyCase {
  const char* type;
  uint32_t code;
  int major, minor;
};

// A configuration with a few settings that differ from a new one.
std::string ChangedPtyConfiguration(const PtyCase& c, std::vector<uint8_t>& image)
{
  OlderRig rig;
  EXPECT_EQ(rig.New(c.code, c.major, c.minor), 0);
  VOlderLayoutMap& m = c.code == KX4::Type ? static_cast<VOlderLayoutMap&>(rig.KX4()) : rig.KX2();
  m.Settings.StationName->SetValue("PUMP 2");
  m.Settings.PIN->SetValue("2468");
  m.Settings.Inputs[2].Name->SetValue("DOOR");
  m.Settings.Outputs[7].Name->SetValue("SIREN");
  m.Settings.DinNegate.Byte->LoadValue(0x81);
  rig.Accept();
  image = rig.Image();
  return rig.SaveXml();
}

class OlderProgram : public ::testing::TestWithParam<PtyCase> {};

TEST_P(OlderProgram, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  const PtyCase c = GetParam();
  std::vector<uint8_t> image;
  const UnattendedWrite w = WriteUnattended({"--type", c.type}, ChangedPtyConfiguration(c, image), "older.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_EQ(written.size(), 2048);
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + long(image.size())), image);
}

// Every type is written and read back by the module contract suite; one changed configuration goes
// through the program.
INSTANTIATE_TEST_SUITE_P(Types, OlderProgram, ::testing::Values(PtyCase{"03-D3-02", KX4::Type, 1, 5}));

// A device whose option byte 3 and spare init text were set by other means keeps both through a read
// and a write of the program.
struct KeptCase {
  const char* name;
  const char* type;
  const char* version;
  uint32_t code;
  int major, minor;
  uint8_t byte;
};

class OlderProgramKept : public ::testing::TestWithParam<KeptCase> {
protected:
  // The module class of the case's type; its two settings the pages do not show.
  static ModuleClass Class(OlderFrameFactory frames)
  {
    return GetParam().code == KX4::Type ? KX4ModuleClass(std::move(frames)) : KX6v1ModuleClass(std::move(frames));
  }
  static std::pair<VSettingByte*, VSVBA_DakString*> Kept(VPluggedMemoryMap& module)
  {
    if (auto* kx4 = dynamic_cast<KX4*>(&module)) return {kx4->KeptByte, kx4->KeptText};
    auto& kx6 = dynamic_cast<KX6v1&>(module);
    return {kx6.KeptByte, kx6.KeptText};
  }
};

TEST_P(OlderProgramKept, AReadAndAWriteKeepWhatThePagesDoNotShow)
{
  const KeptCase c = GetParam();
  const auto frames = [](VOlderLayoutMap&) {
    return std::make_unique<FakeOlderFrame>(std::make_shared<FakeOlderFrame::Log>());
  };
  std::vector<uint8_t> device;
  {
    DeviceRig rig({Class(frames)});
    ASSERT_EQ(rig.New(c.code, c.major, c.minor), 0);
    const auto [byte, text] = Kept(*rig.controller->CurrentModule());
    byte->LoadValue(c.byte);
    text->SetValue("AT&F");
    rig.controller->SettingsRoot()->RequestAccept();
    device = rig.Image();
  }
  const KeptCycle cycle{{"--type", c.type, "--version", c.version},
                        {Class(frames)},
                        30,
                        [&c](VPluggedMemoryMap& m) {
                          const auto [byte, text] = Kept(m);
                          EXPECT_EQ(byte->GetValue(), c.byte);
                          EXPECT_EQ(text->GetBytes(), "AT&F");
                        },
                        [](VPluggedMemoryMap& m) { return dynamic_cast<VOlderLayoutMap&>(m).Settings.StationName; },
                        [&] {
                          auto rig = std::make_shared<DeviceRig>(std::vector<ModuleClass>{Class(frames)});
                          return rig->New(c.code, c.major, c.minor) == 0 ? rig : nullptr;
                        }};
  ExpectKeptThroughReadAndWrite(cycle, device);
}

INSTANTIATE_TEST_SUITE_P(Types, OlderProgramKept,
                         ::testing::Values(KeptCase{"Kx4", "03-D3-02", "1.05", KX4::Type, 1, 5, 0xC3},
                                           KeptCase{"Kx6v1", "A0-D3-02", "1.00", KX6v1::Type, 1, 0, 0x3C}),
                         [](const auto& info) { return std::string(info.param.name); });

// A national number the device holds stays as it is through a read, an unrelated edit and a write of a
// fresh program, although its "always international" choice starts ticked: that choice is for what a
// user types or a file gives.
struct NationalCase {
  const char* type;
  const char* version;
  uint32_t code;
  int major, minor;
  bool pdu;
};

class OlderNationalKept : public ::testing::TestWithParam<NationalCase> {};


TEST_P(OlderNationalKept, AReadNumberIsWrittenBackAsTheDeviceHeldIt)
{
  const NationalCase c = GetParam();
  const auto module = [&](OlderRig& rig) -> VOlderLayoutMap& {
    return c.code == KX4::Type ? static_cast<VOlderLayoutMap&>(rig.KX4()) : rig.KX2();
  };
  QTemporaryDir dir;
  std::vector<uint8_t> device;
  std::string national, station;
  {
    // Made with the choice off at the expert level, as another tool or an older file would leave it.
    OlderRig rig;
    LevelOptions expert;  // the expert level shown: the choice is the user's, not forced on
    expert.index = 2;
    expert.readCheck = true;
    ModelServices services = GetModelServices();
    services.options = &expert;
    // The services point at the level only while it lives.
    struct Restore {
      ModelServices before;
      ~Restore() { SetModelServices(before); }
    } restore{SetModelServices(services)};
    ASSERT_EQ(rig.New(c.code, c.major, c.minor), 0);
    module(rig).Settings.AlwaysInternational->LoadValue(false);
    bool error = false;
    national = c.pdu ? TelNumPduTextToBytes("777222333", error) : TelNumOpenTextToBytes("777222333", error);
    module(rig).Settings.Phones[0].Number->SetValue(national);
    rig.Accept();
    ASSERT_EQ(module(rig).Settings.Phones[0].Number->GetBytes(), national);
    device = rig.Image();
  }
  const QString imageFile = dir.filePath("device.img"), memory = dir.filePath("memory.bin");
  {
    QFile out(imageFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(device.data()), qint64(device.size()));
  }
  Simulator sim({"--type", c.type, "--version", c.version, "--image", imageFile, "--memory", "2048"}, memory);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  {
    const auto frames = [](VOlderLayoutMap&) {
      return std::make_unique<FakeOlderFrame>(std::make_shared<FakeOlderFrame::Log>());
    };
    PtyControllerBase pc(sim.path, {KX2ModuleClass(frames), KX4ModuleClass(frames)});
    ASSERT_EQ(pc.Transfer(false, 60000), std::vector<std::string>{"EepReadOK"});
    auto& m = dynamic_cast<VOlderLayoutMap&>(*pc.controller->Module(c.code == KX4::Type ? 1 : 0));
    ASSERT_TRUE(m.Settings.AlwaysInternational->GetValue());
    EXPECT_EQ(m.Settings.Phones[0].Number->GetBytes(), national) << "shown otherwise than the device holds it";
    m.Settings.StationName->SetValue("NEW NAME");
    pc.controller->SettingsRoot()->RequestAccept();
    EXPECT_EQ(m.Settings.Phones[0].Number->GetBytes(), national);
    station = m.Settings.StationName->GetBytes();
    ASSERT_FALSE(station.empty());
    ASSERT_EQ(pc.Transfer(true, 60000), std::vector<std::string>{"EepWriteOK"});
  }
  sim.Stop();
  const QByteArray written = ReadFile(memory);
  ASSERT_FALSE(written.isEmpty());
  // The longer station name may move the numbers, so their bytes are looked for in the whole memory.
  const std::string bytes(written.constData(), size_t(written.size()));
  EXPECT_NE(bytes.find(station), std::string::npos) << "the unrelated edit was not written";
  EXPECT_NE(bytes.find(national), std::string::npos) << "the device's number bytes changed";
  bool error = false;
  const std::string international =
      c.pdu ? TelNumPduTextToBytes("+420777222333", error) : TelNumOpenTextToBytes("+420777222333", error);
  EXPECT_EQ(bytes.find(international), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Types, OlderNationalKept,
                         ::testing::Values(NationalCase{"03-D3-02", "1.05", KX4::Type, 1, 5, false},
                                           NationalCase{"01-DA-02", "2.00", KX2::Type02, 2, 0, true}),
                         [](const auto& info) { return info.param.pdu ? std::string("Pdu") : std::string("Open"); });

} // namespace
} // namespace kxtest
