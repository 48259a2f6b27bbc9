// The B5 module end to end: the program writes a changed configuration of options with a board
// unattended into kx-devsim holding a B5-12-F0 of version 2.01.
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
  std::vector<uint8_t> image;
  const UnattendedWrite w = WriteUnattended(B5Simulator(version), ChangedConfiguration(version, image), "b5.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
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

// The other versions (and reads of all) are proven by the module contract suite.
INSTANTIATE_TEST_SUITE_P(Versions, B5Program, ::testing::Values(0x0201));

} // namespace
} // namespace kxtest
