// The first KX6 (A0-D3-02 version 1) end to end: the program run unattended on a pseudo-terminal
// served by kx-devsim, and the controller reading and writing a device whose unbound bytes must
// survive.
#include "KX6v1Rig.h"

#include "devices/a-series/PtyRig.h"

namespace kxtest {
namespace {

using KX6v1 = VPluggedMemoryMapA0__D3__02;

TEST(Kx6v1Program, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  std::vector<uint8_t> image;
  std::string xml;
  {
    KX6v1Rig rig;
    ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
    TOlderSettings& s = rig.S();
    s.StationName->SetValue("PUMP 6");
    s.PIN->SetValue("2468");
    s.Inputs[2].Name->SetValue("DOOR");
    s.Outputs[7].Name->SetValue("SIREN");
    s.Outputs[7].Pulse->SetValue("HOOT");
    s.DinNegate.Byte->LoadValue(0x81);
    s.PulseLength->LoadValue(30);
    rig.Accept();
    image = rig.Image();
    xml = rig.SaveXml();
  }
  // Without --protocol the simulator speaks the older units' protocol 2 for this version.
  const UnattendedWrite w = WriteUnattended({"--type", "A0-D3-02", "--version", "1.00"}, xml, "kx6.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_EQ(written.size(), 2048);
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + long(image.size())), image);
}

// Option byte 3 and the spare init text, set by other means, survive a read and a write.
TEST(Kx6v1Program, AReadAndAWriteKeepWhatThePagesDoNotShow)
{
  QTemporaryDir dir;
  std::vector<uint8_t> device;
  {
    KX6v1Rig rig;
    ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
    rig.KX6().KeptByte->LoadValue(0x3C);
    rig.KX6().KeptText->SetValue("AT&F");
    rig.Accept();
    device = rig.Image();
  }
  const QString imageFile = dir.filePath("device.img"), memory = dir.filePath("memory.bin");
  {
    QFile out(imageFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(device.data()), qint64(device.size()));
  }
  Simulator sim({"--type", "A0-D3-02", "--version", "1.00", "--image", imageFile, "--memory", "2048"}, memory);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  {
    PtyControllerBase pc(sim.path, {KX6v1ModuleClass([](VOlderLayoutMap&) {
                           return std::make_unique<FakeOlderFrame>(std::make_shared<FakeOlderFrame::Log>());
                         })});
    pc.controller->Read();
    ASSERT_TRUE(RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) << "no read result";
    ASSERT_EQ(pc.messages.Texts(), std::vector<std::string>{"EepReadOK"});
    auto& kx6 = static_cast<KX6v1&>(*pc.controller->Module(0));
    EXPECT_EQ(kx6.KeptByte->GetValue(), 0x3C);
    EXPECT_EQ(kx6.KeptText->GetBytes(), "AT&F");
    kx6.Settings.StationName->SetValue("NEW NAME");
    pc.controller->SettingsRoot()->RequestAccept();
    pc.messages.messages.clear();
    ASSERT_TRUE(RunUntil([&] {
      const TMetaState state = pc.controller->GetMetaState();
      return state == StateNormal || state == StateDiscon;
    }, 30000));
    pc.controller->Write();
    ASSERT_TRUE(RunUntil([&] { return !pc.messages.messages.empty(); }, 60000)) << "no write result";
    EXPECT_EQ(pc.messages.Texts(), std::vector<std::string>{"EepWriteOK"});
  }
  sim.Stop();
  const QByteArray written = ReadFile(memory);
  KX6v1Rig back;
  ASSERT_EQ(back.New(KX6v1::Type, 1, 0), 0);
  const std::vector<uint8_t> bytes(written.begin(), written.end());
  ASSERT_TRUE(back.Interpret(std::vector<uint8_t>(bytes.begin(), bytes.begin() + (bytes[30] << 8 | bytes[31]))));
  EXPECT_EQ(back.KX6().KeptByte->GetValue(), 0x3C);
  EXPECT_EQ(back.KX6().KeptText->GetBytes(), "AT&F");
  EXPECT_EQ(back.S().StationName->GetBytes(), "NEW NAME");
}

} // namespace
} // namespace kxtest
