// The 07/08-D3-02 end to end: the program run unattended on a pseudo-terminal served by kx-devsim
// holding a new configuration of the 08-D3-02 7.00, writing a configuration of either variant; and
// a device of either type code read back over protocol 2.
#include "Kx4xRig.h"

#include "devices/a-series/PtyRig.h"
#include "lists/VPhoneList.h"

namespace kxtest {
namespace {

using KX4X = VPluggedMemoryMap08__D3__02;

class Kx4xProgram : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Kx4xProgram, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  std::vector<uint8_t> image;
  std::string xml;
  {
    Kx4xRig rig;
    ASSERT_EQ(rig.New(GetParam(), 7, 0), 0);
    rig.S().PIN->SetValue("2468");
    rig.S().Inputs[2].MessLH->SetValue("DOOR");
    rig.S().Inputs[2].Phones->SetItem(0, "+420602000001");
    rig.S().Outputs[7].Pulse->SetValue("SIREN");
    rig.S().DinLH[0].Byte->LoadValue(0x81);
    rig.Accept();
    image = rig.Image();
    xml = rig.SaveXml();
  }
  // The unit tells only its three type bytes on the line; the 8-input unit is an 08-D3-02 there.
  const UnattendedWrite w = WriteUnattended({"--type", "08-D3-02"}, xml, "kx4x.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_EQ(written.size(), 2048);
  // The program sets the device clock and the zone rule from its own machine's; everything else is
  // the image laid out here.
  const auto machines = [](size_t a) { return (a >= 64 + 17 && a < 64 + 24) || (a >= 64 + 57 && a < 64 + 75); };
  for (size_t a = 0; a < image.size(); ++a)
    if (!machines(a)) {
      EXPECT_EQ(uint8_t(written[qsizetype(a)]), image[a]) << "byte " << a;
    }
}

// Both variants are written and read back by the module contract suite; a changed configuration of
// the 8-input one goes through the program.
INSTANTIATE_TEST_SUITE_P(Variants, Kx4xProgram, ::testing::Values(KX4X::Type08 | KX4X::EightInputs));

struct Kx4xReadCase {
  const char* type;
  uint32_t code;
};

class Kx4xReadBack : public ::testing::TestWithParam<Kx4xReadCase> {};

TEST_P(Kx4xReadBack, AProtocol2ReadEndsWithOneAndGivesTheSameSettings)
{
  std::vector<uint8_t> image;
  std::string xml;
  {
    Kx4xRig rig;
    ASSERT_EQ(rig.New(GetParam().code, 7, 0), 0);
    rig.S().PIN->SetValue("2468");
    rig.S().Inputs[23].MessLH->SetValue("DOOR");
    rig.S().Outputs[7].Pulse->SetValue("SIREN");
    rig.Accept();
    image = rig.Image();
    xml = rig.SaveXml();
  }
  FixedTimeZone zone;
  OlderFrameLogHolder frames;
  const ReadBack back = ReadBackOverPty(image, {"--type", GetParam().type, "--version", "7.0", "--protocol", "2"},
                                        {KX4XModuleClass(frames.Fake())});
  EXPECT_EQ(back.exitCode, ExitSuccess);
  EXPECT_EQ(back.results, std::vector<std::string>{"EepReadOK"});
  EXPECT_EQ(SettingsOf(back.xml), SettingsOf(xml));
}

INSTANTIATE_TEST_SUITE_P(Types, Kx4xReadBack,
                         ::testing::Values(Kx4xReadCase{"07-D3-02", KX4X::Type07}, Kx4xReadCase{"08-D3-02", KX4X::Type08}),
                         [](const auto& info) { return std::string("Type0") + char('0' + (info.param.code >> 16 & 0xF)); });

} // namespace
} // namespace kxtest
