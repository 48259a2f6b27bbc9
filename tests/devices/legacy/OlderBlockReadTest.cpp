// A protocol 3 read of an older-layout device asks for whole blocks up to the layout's end: also the
// 07/08-D3-02, whose layout has no used-length word, so its end is known only once its last bytes
// are in.
#include "Kx4xRig.h"
#include "OlderRig.h"

#include "controller/ControllerRig.h"
#include "tools/devsim/DeviceSim.h"

#include <functional>

namespace kxtest {
namespace {

struct BlockReadCase {
  const char* name;
  uint32_t type;
  uint16_t version;
  std::vector<uint8_t> (*image)();  // a new configuration laid out by the module
  ModuleClass (*module)(OlderFrameFactory frames);
};

void PrintTo(const BlockReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> Kx4xImage()
{
  Kx4xRig rig;
  EXPECT_EQ(rig.New(VPluggedMemoryMap08__D3__02::Type08, 7, 0), 0);
  rig.S().Inputs[23].MessLH->SetValue("DOOR");
  rig.Accept();
  return rig.Image();
}

std::vector<uint8_t> Kx4Image()
{
  OlderRig rig;
  EXPECT_EQ(rig.New(VPluggedMemoryMap03__D3__02::Type, 1, 5), 0);
  return rig.Image();
}

ModuleClass Kx4xModule(OlderFrameFactory frames) { return KX4XModuleClass(std::move(frames)); }
ModuleClass Kx4Module(OlderFrameFactory frames) { return KX4ModuleClass(std::move(frames)); }

class OlderBlockRead : public ::testing::TestWithParam<BlockReadCase> {};

TEST_P(OlderBlockRead, AProtocol3ReadAsksForWholeBlocksToTheLayoutsEnd)
{
  FixedTimeZone zone;
  OlderFrameLogHolder frames;
  const std::vector<uint8_t> image = GetParam().image();
  ASSERT_GT(image.size(), 3u * 28u);
  devsim::DeviceConfig device;
  device.type = GetParam().type;
  device.version = GetParam().version;
  device.memorySize = 2048;
  ControllerRig<devsim::DeviceSim> rig(device, {GetParam().module(frames.Fake())});
  std::fill(rig.device.memory.begin(), rig.device.memory.end(), uint8_t(0xFF));
  std::copy(image.begin(), image.end(), rig.device.memory.begin());
  rig.controller->Read();
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.messages.messages.empty(); }, 120000));
  EXPECT_EQ(rig.messages.Texts(), std::vector<std::string>{"EepReadOK"});
  EXPECT_EQ(rig.controller->GetImage().GetUsedLength(), int(image.size()));
  // Whole blocks of 28 bytes, each asked for once.
  EXPECT_EQ(rig.device.framesReceived(0x05), int(image.size() + 27) / 28);
}

INSTANTIATE_TEST_SUITE_P(
    Types, OlderBlockRead,
    ::testing::Values(BlockReadCase{"Type08", VPluggedMemoryMap08__D3__02::Type08, 0x0700, &Kx4xImage, &Kx4xModule},
                      BlockReadCase{"Type03", VPluggedMemoryMap03__D3__02::Type, 0x0105, &Kx4Image, &Kx4Module}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
