// The B5 module end to end: the program and the controller on a pseudo-terminal served by kx-devsim
// holding a new configuration of B5-12-F0 of versions 1.00 and 2.01.
#include "B5Rig.h"
#include "devices/a-series/PtyRig.h"

#include "analog/VOneAnaInput7.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"

namespace kxtest {
namespace {

using B5 = VPluggedMemoryMapB5__12__F0;

QStringList B5Simulator(int version)
{
  return {"--type", "B5-12-F0", "--version", QString("%1.%2").arg(version >> 8).arg(version & 0xFF)};
}

int Word(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A device of B5-12-80, read and saved, loads back equal too.
TEST(B5ProgramKX9D, AReadOfVersion100SavesAFileThatLoadsBackEqual)
{
  QTemporaryDir dir;
  Simulator sim({"--type", "B5-12-80", "--version", "1.0"});
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  const QString file = dir.filePath("read.xml");
  {
    PtyControllerBase pc(sim.path, {B5ModuleClassWithFakeFrame(std::make_shared<FakeFrameKXA9::Log>())});
    pc.controller->Read();
    ASSERT_TRUE(RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) << "no read result";
    EXPECT_EQ(pc.messages.Texts(), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ(pc.controller->GetImage().Identity().TypeCode(), B5::TypeD);
    ASSERT_TRUE(pc.controller->SaveXml(file.toStdString()));
  }
  B5Rig back;
  ASSERT_TRUE(back.LoadXml(ReadFile(file).toStdString()));
  EXPECT_EQ(back.controller->GetImage().Identity().TypeCode(), B5::TypeD);
  // The device names no options.
  EXPECT_NE(back.SaveXml().find("<DeviceName>KX9D</DeviceName>"), std::string::npos);
}

// A configuration of the version with a few settings that differ from a new one.
std::string ChangedConfiguration(int version, std::vector<uint8_t>& image)
{
  B5Rig rig;
  rig.NewB5WithOptions("-D + KX9BOA-2A", version >> 8, version & 0xFF);
  B5& m = rig.Module();
  m.Settings.StationName->SetValue("PUMP 9");
  m.Settings.PIN->SetValue("2468");
  m.DigitalInput(9)->Name->SetValue("DOOR");
  m.DigitalInput(11)->Flags->LoadValue(0x80);
  m.DigitalOutput(7)->Texts[0]->SetValue("SIREN");
  m.AnalogInput(5)->NameSetting.SetValue("TANK");
  m.Settings.ReservedInputs->LoadValue(4);
  if (m.Settings.AliveFlags) m.Settings.AliveFlags->LoadValue(1);
  rig.controller->SettingsRoot()->RequestAccept();
  image = rig.Image();
  return rig.SaveXml();
}

class B5Program : public ::testing::TestWithParam<int> {};

TEST_P(B5Program, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  const int version = GetParam();
  QTemporaryDir dir;
  std::vector<uint8_t> image;
  const std::string xml = ChangedConfiguration(version, image);
  const QString file = dir.filePath("b5.xml"), memory = dir.filePath("memory.bin");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.data(), qint64(xml.size()));
  }
  Simulator sim(B5Simulator(version), memory);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + file}), ExitSuccess);
  sim.Stop();
  const QByteArray written = ReadFile(memory);
  ASSERT_EQ(written.size(), 4096);
  std::vector<uint8_t> device(written.begin(), written.begin() + long(image.size()));
  // The device clock and the checksum over it differ by the time of writing.
  const size_t crc = size_t(Word(image, 0)) + 2, inits = size_t(Word(image, crc + 2 + 14));
  const size_t clock = inits + 1 + image[inits] + 1 + image[inits + 1 + image[inits]] + 1;
  EXPECT_EQ(Word(device, crc), Crc16Modbus(device.data() + crc + 2, int(device.size() - crc - 2)));
  for (size_t a : {crc, crc + 1}) device[a] = image[a];
  for (size_t a = clock; a < clock + 17; ++a) device[a] = image[a];
  EXPECT_EQ(device, image);
}

// The controller reads the simulator, saves its file, and the file loads back to the same document.
TEST_P(B5Program, AReadSavesAFileThatLoadsBackEqual)
{
  const int version = GetParam();
  QTemporaryDir dir;
  Simulator sim(B5Simulator(version));
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  const QString file = dir.filePath("read.xml");
  std::string saved;
  {
    PtyControllerBase pc(sim.path, {B5ModuleClassWithFakeFrame(std::make_shared<FakeFrameKXA9::Log>())});
    pc.controller->Read();
    ASSERT_TRUE(RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) << "no read result";
    EXPECT_EQ(pc.messages.Texts(), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ(pc.controller->GetImage().Identity().TypeCode(), B5::Type);
    EXPECT_EQ(static_cast<B5&>(*pc.controller->Module(0)).Major, version >> 8);
    ASSERT_TRUE(pc.controller->SaveXml(file.toStdString()));
    pc.controller->UpdateXml();
    saved = pc.controller->GetXml().SaveToString();
  }
  B5Rig back;
  ASSERT_TRUE(back.LoadXml(ReadFile(file).toStdString()));
  EXPECT_EQ(back.Module().Major, version >> 8);
  auto withoutTime = [](std::string s) {
    const size_t a = s.find("<WrittenOn>"), b = s.find("</WrittenOn>");
    return a == std::string::npos || b == std::string::npos ? s : s.erase(a, b - a);
  };
  EXPECT_EQ(withoutTime(back.SaveXml()), withoutTime(saved));
}

INSTANTIATE_TEST_SUITE_P(Versions, B5Program, ::testing::Values(0x0100, 0x0201));

} // namespace
} // namespace kxtest
