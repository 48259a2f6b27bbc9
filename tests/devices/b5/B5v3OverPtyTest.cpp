// The B5 module of version 3 end to end: the program writes a new configuration of the T variant with
// the expansion board, in the language's battery texts, unattended into kx-devsim.
#include "B5v3Rig.h"
#include "devices/a-series/PtyRig.h"

#include "analog/AinPool.h"
#include "analog/VOneAnaInput7.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"

namespace kxtest {
namespace {

int V3PtyWord(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

class B5v3Program : public ::testing::TestWithParam<const char*> {};

TEST_P(B5v3Program, AnUnattendedWriteOfANewConfigurationLeavesItsImageInTheDevice)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3(GetParam()), CreateeepGoOn);
  // The program gives the battery input the texts of its language, English by the locale below.
  rig.Module().AnalogInput(2)->OverrideTexts(3, "Battery_Charge", "Discharged", "");
  rig.controller->SettingsRoot()->RequestAccept();
  const std::vector<uint8_t> image = rig.Image();
  const UnattendedWrite w =
      WriteUnattended({"--type", "B5-12-F0", "--version", "3.0"}, rig.SaveXml(), "b5.xml", "en_US.UTF-8");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_EQ(written.size(), 4096);
  std::vector<uint8_t> device(written.begin(), written.begin() + long(image.size()));
  // The device clock and the checksum over it differ by the time of writing.
  const size_t crc = size_t(V3PtyWord(image, 0)) + 2, inits = size_t(V3PtyWord(image, crc + 2 + 14));
  const size_t clock = inits + 1 + image[inits] + 1 + image[inits + 1 + image[inits]] + 1;
  EXPECT_EQ(V3PtyWord(device, crc), Crc16Modbus(device.data() + crc + 2, int(device.size() - crc - 2)));
  for (size_t a : {crc, crc + 1}) device[a] = image[a];
  for (size_t a = clock; a < clock + 17; ++a) device[a] = image[a];
  EXPECT_TRUE(device == image);
}

// Every variant alone is proven by the module contract suite.
INSTANTIATE_TEST_SUITE_P(Options, B5v3Program, ::testing::Values("-T + KX-EXP"));

} // namespace
} // namespace kxtest
