// The 23-D3-82 end to end over protocol 2 on a pseudo-terminal served by kx-devsim: the program
// writing a changed configuration unattended, and a read and a write keeping what the page leaves
// out.
#include "OstrelRig.h"

#include "devices/a-series/PtyRig.h"

#include <regex>

namespace kxtest {
namespace {

using U23 = VPluggedMemoryMap23__D3__82;

struct OstrelPtyCase {
  const char* version;
  int major, minor;
};

class OstrelProgram : public ::testing::TestWithParam<OstrelPtyCase> {};

TEST_P(OstrelProgram, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  const OstrelPtyCase c = GetParam();
  std::vector<uint8_t> image;
  std::string xml;
  {
    OstrelRig rig;
    ASSERT_EQ(rig.New(U23::Type, c.major, c.minor), 0);
    ChangeOstrel(rig);
    image = rig.Image();
    xml = rig.SaveXml();
  }
  const UnattendedWrite w = WriteUnattended({"--type", "23-D3-82", "--version", c.version}, xml, "ostrel.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_EQ(written.size(), 2048);
  std::vector<uint8_t> device(written.begin(), written.begin() + long(image.size()));
  if (c.major != 3) {
    // The program sets the device clock (17 characters and a zero ending "eeInits", just before the
    // phone numbers' group) from its own clock.
    const size_t numbers = size_t(image[40] | image[41] << 8);
    const std::string clock(device.begin() + long(numbers - 18), device.begin() + long(numbers - 1));
    EXPECT_TRUE(std::regex_match(clock, std::regex(R"(\d\d/\d\d/\d\d,\d\d:\d\d:\d\d)"))) << clock;
    std::copy(device.begin() + long(numbers - 18), device.begin() + long(numbers), image.begin() + long(numbers - 18));
  }
  EXPECT_EQ(device, image);
}

// Every generation is written and read back by the module contract suite; a changed configuration of
// the first goes through the program, which sets the device clock.
INSTANTIATE_TEST_SUITE_P(Generations, OstrelProgram, ::testing::Values(OstrelPtyCase{"1.07", 1, 7}));

class OstrelProgramKept : public ::testing::TestWithParam<OstrelPtyCase> {};

// A device whose validity period, option bytes and message texts were set by other means keeps them
// through a read and a write of the controller.
TEST_P(OstrelProgramKept, AReadAndAWriteKeepWhatThePageLeavesOut)
{
  const OstrelPtyCase c = GetParam();
  std::vector<uint8_t> device;
  {
    OstrelRig rig;
    ASSERT_EQ(rig.New(U23::Type, c.major, c.minor), 0);
    TAnalogUnitSettings& u = rig.Ostrel().Unit;
    u.ValidityPeriod->LoadValue(11);
    u.OptionsA.Byte->LoadValue(0x7E);
    u.OptionsB.Byte->LoadValue(0x8A);
    for (size_t m = 0; m < 4; ++m) u.Messages[m]->SetValue("Message " + std::to_string(m));
    rig.Accept();
    device = rig.Image();
  }
  const KeptCycle cycle{{"--type", "23-D3-82", "--version", c.version},
                        {OstrelModuleClass([](VOlderLayoutMap&) {
                          return std::make_unique<FakeOlderFrame>(std::make_shared<FakeOlderFrame::Log>());
                        })},
                        62,
                        [](VPluggedMemoryMap& m) {
                          const TAnalogUnitSettings& u = dynamic_cast<U23&>(m).Unit;
                          EXPECT_EQ(u.ValidityPeriod->GetValue(), 11);
                          EXPECT_EQ(u.OptionsA.Byte->GetValue(), 0x7E);
                          EXPECT_EQ(u.OptionsB.Byte->GetValue(), 0x8A);
                          EXPECT_EQ(u.Messages[0]->GetBytes(), "Message 0");
                          EXPECT_EQ(u.Messages[3]->GetBytes(), "Message 3");
                        },
                        [](VPluggedMemoryMap& m) { return dynamic_cast<U23&>(m).Unit.StationName; },
                        [&c]() -> std::shared_ptr<DeviceRig> {
                          auto rig = std::make_shared<OstrelRig>();
                          if (rig->New(U23::Type, c.major, c.minor) != 0) return nullptr;
                          return rig;
                        }};
  ExpectKeptThroughReadAndWrite(cycle, device);
}

INSTANTIATE_TEST_SUITE_P(Generations, OstrelProgramKept,
                         ::testing::Values(OstrelPtyCase{"1.07", 1, 7}, OstrelPtyCase{"3.00", 3, 0}));

} // namespace
} // namespace kxtest
