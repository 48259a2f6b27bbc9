// The analog units end to end: the program run unattended on a pseudo-terminal served by kx-devsim
// holding a new configuration of each identity, over protocol 2; and a read and a write keeping the
// pulse bytes the page does not show.
#include "AnalogUnitRig.h"

#include "devices/a-series/PtyRig.h"

namespace kxtest {
namespace {

using U19 = VPluggedMemoryMap19__D3__82;
using UA2 = VPluggedMemoryMapA2__D3__80_v1;
using UA3 = VPluggedMemoryMapA3__D3__80_v1;

struct UnitPtyCase {
  const char* type;
  const char* version;
  uint32_t code;
  int major, minor;
};

// The device clock of generations 1 and 2: 17 characters and a zero ending "eeInits", just before
// the phone numbers' group (the 21st address word).
void TakeClock(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int generation)
{
  if (generation == 3) return;
  const size_t numbers = size_t(from[40] | from[41] << 8);
  for (size_t a = numbers - 18; a < numbers; ++a) to[a] = from[a];
}

class AnalogUnitProgram : public ::testing::TestWithParam<UnitPtyCase> {};

TEST_P(AnalogUnitProgram, AnUnattendedWriteOfANewConfigurationLeavesItsImageInTheDevice)
{
  const UnitPtyCase c = GetParam();
  QTemporaryDir dir;
  std::vector<uint8_t> image;
  std::string xml;
  int generation = 0;
  {
    AnalogUnitRig rig;
    ASSERT_EQ(rig.New(c.code, c.major, c.minor), 0);
    generation = rig.Built(c.code).Unit.Generation;
    image = rig.Image();
    xml = rig.SaveXml();
  }
  const QString file = dir.filePath("unit.xml"), memory = dir.filePath("memory.bin");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.data(), qint64(xml.size()));
  }
  Simulator sim({"--type", c.type, "--version", c.version}, memory);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  EXPECT_EQ(RunProgram(dir, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + file}), ExitSuccess);
  sim.Stop();
  const QByteArray written = ReadFile(memory);
  ASSERT_EQ(written.size(), 2048);
  std::vector<uint8_t> device(written.begin(), written.begin() + long(image.size()));
  TakeClock(device, image, generation);
  EXPECT_EQ(device, image);
}

INSTANTIATE_TEST_SUITE_P(Identities, AnalogUnitProgram,
                         ::testing::Values(UnitPtyCase{"19-D3-82", "1.07", U19::Type, 1, 7},
                                           UnitPtyCase{"19-D3-82", "2.00", U19::Type, 2, 0},
                                           UnitPtyCase{"19-D3-82", "3.00", U19::Type, 3, 0},
                                           UnitPtyCase{"A2-D3-80", "1.40", UA2::Type, 1, 40},
                                           UnitPtyCase{"A3-D3-80", "1.40", UA3::Type, 1, 40}));

} // namespace
} // namespace kxtest
