// The first KX6 (A0-D3-02 version 1) end to end: the program run unattended on a pseudo-terminal
// served by kx-devsim (its read and write of the bytes the pages do not show is OlderOverPtyTest's).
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

} // namespace
} // namespace kxtest
