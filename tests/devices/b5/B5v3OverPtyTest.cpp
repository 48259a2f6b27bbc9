// The B5 module of version 3 end to end: the program writes a new configuration of the T variant with
// the expansion board, in the language's battery texts, unattended into kx-devsim.
#include "B5v3Rig.h"
#include "devices/a-series/PtyRig.h"

#include "analog/AinPool.h"
#include "analog/VOneAnaInput7.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"
#include "support/DevsimPty.h"

#include <QProcess>

namespace kxtest {
namespace {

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
  const size_t crc = size_t(Word(image, 0)) + 2, inits = size_t(Word(image, crc + 2 + 14));
  const size_t clock = inits + 1 + image[inits] + 1 + image[inits + 1 + image[inits]] + 1;
  EXPECT_EQ(Word(device, crc), Crc16Modbus(device.data() + crc + 2, int(device.size() - crc - 2)));
  for (size_t a : {crc, crc + 1}) device[a] = image[a];
  for (size_t a = clock; a < clock + 17; ++a) device[a] = image[a];
  EXPECT_TRUE(device == image);
}

// Every variant alone is proven by the module contract suite.
INSTANTIATE_TEST_SUITE_P(Options, B5v3Program, ::testing::Values("-T + KX-EXP"));

// kx-devsim's B5 3.00 holds the battery input's Czech texts: a read in another language puts the
// language's in and tells it as a loaded file's change. The window lists it and marks the
// configuration changed; an unattended read notes it on one line of its output, its exit code that
// of the read.
TEST(B5v3Read, TheBatteryTextsPutInAreTold)
{
  const QStringList device{"--type", "B5-12-F0", "--version", "3.0"};
  {
    DevsimPty sim(device);
    ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
    PtyControllerBase pc(sim.path, {B5v3ModuleClass(std::make_shared<FakeFrameKXA9v3::Log>())});
    pc.window.language.texts["B5__12__F0_overrideTold"] = "told %1";
    const std::vector<std::string> results = pc.Transfer(false, 60000);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].rfind("LoadChanges", 0), 0u) << results[0];
    EXPECT_NE(results[0].find("BatNab"), std::string::npos) << results[0];
    EXPECT_EQ(results[1], "EepReadOK");
    EXPECT_EQ(pc.controller->LoadChanges().size(), 1u);
    ASSERT_FALSE(pc.window.saved.empty());
    EXPECT_FALSE(pc.window.saved.back());
  }
  QTemporaryDir home;
  DevsimPty sim(device);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  QProcess program;
  program.setProcessEnvironment(ProgramEnvironment(home, "en_US.UTF-8"));
  program.start(KxInitPath(), {"/PORT=" + QString::fromStdString(sim.path), "/READ="});
  ASSERT_TRUE(program.waitForFinished(120000));
  EXPECT_EQ(program.exitCode(), ExitSuccess) << program.readAllStandardError().toStdString();
  const QStringList lines = QString::fromLocal8Bit(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("\"BatNab\"")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains("Battery_Charge")) << lines[0].toStdString();
}

} // namespace
} // namespace kxtest
