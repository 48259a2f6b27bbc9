// The KX6 module of version 3 end to end: the program writes a changed configuration unattended into
// kx-devsim, and the device holds its image but for the clock and the checksum over it.
#include "KX6Rig.h"
#include "PtyRig.h"

#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"

namespace kxtest {
namespace {

using KX6 = VPluggedMemoryMapA0__D3__02_v2;

QStringList KX6Simulator(int major) { return {"--type", "A0-D3-02", "--version", QString::number(major) + ".00"}; }

// A configuration of the version with a few settings that differ from a new one.
std::string ChangedConfiguration(int major, std::vector<uint8_t>& image)
{
  KX6Rig rig;
  rig.New(KX6::Type, major);
  KX6& m = rig.Module();
  m.Settings.StationName->SetValue("PUMP 6");
  m.Settings.PIN->SetValue("2468");
  m.DigitalInput(2)->Name->SetValue("DOOR");
  m.DigitalInput(4)->Flags->LoadValue(0x80);
  m.DigitalOutput(7)->Texts[0]->SetValue("SIREN");
  m.Settings.ReservedInputs->LoadValue(4);
  if (major == 3) m.Settings.CreditLimit->SetValue(1500);
  rig.controller->SettingsRoot()->RequestAccept();
  image = rig.Image();
  return rig.SaveXml();
}

class KX6Program : public ::testing::TestWithParam<int> {};

TEST_P(KX6Program, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  const int major = GetParam();
  std::vector<uint8_t> image;
  const UnattendedWrite w = WriteUnattended(KX6Simulator(major), ChangedConfiguration(major, image), "kx6.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_EQ(written.size(), 2048);
  std::vector<uint8_t> device(written.begin(), written.begin() + long(image.size()));
  // The device clock and the checksum over it differ by the time of writing.
  const size_t crc = size_t(Word(image, 0)) + 2, inits = size_t(Word(image, crc + 2 + 12));
  const size_t clock = inits + 1 + image[inits] + 1 + image[inits + 1 + image[inits]] + 1;
  EXPECT_EQ(Word(device, crc), Crc16Modbus(device.data() + crc + 2, int(device.size() - crc - 2)));
  for (size_t a : {crc, crc + 1}) device[a] = image[a];
  for (size_t a = clock; a < clock + 17; ++a) device[a] = image[a];
  EXPECT_EQ(device, image);
}

// Version 2 (and reads of both) are proven by the module contract suite.
INSTANTIATE_TEST_SUITE_P(Versions, KX6Program, ::testing::Values(3));

} // namespace
} // namespace kxtest
