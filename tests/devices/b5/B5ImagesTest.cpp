// New B5 images of versions 1.00 and 2.01 (golden files, the clock injected), the XML round trip and
// the read-back of a default image.
#include "B5Rig.h"
#include "support/GoldenFile.h"

#include "analog/VOneAnaInput7.h"
#include "model/VSettingVarByteArray.h"
#include "support/TestPaths.h"

#include <cstdio>

namespace kxtest {
namespace {

using B5 = VPluggedMemoryMapB5__12__F0;

// The name becomes part of the test's name; type, major and minor go to the rig.
struct VersionCase {
  const char* name;
  uint32_t type;
  int major, minor;
};

// The minor is a plain number, so 0x32 is 50, version 1.50. The last entry is the second type, at
// version 1.00.
const VersionCase kVersions[] = {{"B512F0_0100", B5::Type, 1, 0},
                                 {"B512F0_0132", B5::Type, 1, 0x32},
                                 {"B512F0_0201", B5::Type, 2, 1},
                                 {"B51280_0100", B5::TypeD, 1, 0}};

class B5NewImage : public ::testing::TestWithParam<VersionCase> {};

TEST_P(B5NewImage, IsTheGoldenImage)
{
  const VersionCase& v = GetParam();
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(v.major, v.minor, v.type), CreateeepGoOn);
  // Versions 1.00 and 1.50 and both types of version 1 lay out alike.
  const std::string golden = v.major == 1 ? "B512F0-0100-new.hex" : "B512F0-0201-new.hex";
  // The image is turned into hex lines with their addresses, so a mismatch can be traced to its
  // place.
  EXPECT_TRUE(MatchesGolden(kxtest::A4ImagesDir() + "/" + golden, AddressedHexLines(rig.Image())));
}

// Saved, loaded into a fresh configuration and laid out again: the same bytes and the same document.
TEST_P(B5NewImage, XmlSavedLoadedAndLaidOutGivesTheSameBytes)
{
  const VersionCase& v = GetParam();
  B5Rig rig;
  // The type is not passed on here; with each version the loaded document is expected to give
  // B5::Type.
  ASSERT_EQ(rig.NewB5WithOptions("-D + KX9BOA-4A + KX9EXP-7A", v.major, v.minor), CreateeepGoOn);
  B5& m = rig.Module();
  m.Settings.StationName->SetValue("WELL 7");
  m.Settings.ReservedInputs->LoadValue(3);
  m.DigitalInput(10)->Name->SetValue("DOOR");
  m.DigitalInput(11)->Flags->LoadValue(0xA0);
  m.DigitalOutput(7)->Texts[0]->SetValue("PUMP");
  m.AnalogInput(14)->NameSetting.SetValue("LEVEL");
  // Not every version has these settings; the pointer is null where they are missing.
  if (m.Settings.AliveFlags) {
    m.Settings.AliveFlags->LoadValue(2);
    m.Settings.AlivePeriods[1]->SetValue(16 * 600);
  }
  // The changes are accepted before image and document are taken, so that both describe the same
  // state.
  rig.controller->SettingsRoot()->RequestAccept();
  const std::vector<uint8_t> image = rig.Image();
  const std::string xml = rig.SaveXml();

  B5Rig back;
  // No configuration is created in this rig first: type, options and reserved inputs have to come
  // from the document alone.
  ASSERT_TRUE(back.LoadXml(xml));
  EXPECT_EQ(back.controller->GetImage().Identity().TypeCode(), B5::Type);
  EXPECT_EQ(back.controller->GetImage().Identity().OptionText, "-D + KX9BOA-4A + KX9EXP-7A");
  EXPECT_EQ(back.Module().Options.BoardText, "4A");
  EXPECT_EQ(back.Module().ReservedCount, 3);
  EXPECT_EQ(back.Image(), image);
  EXPECT_EQ(back.SaveXml(), xml);
}

// A default image read back gives the same settings.
TEST_P(B5NewImage, ReadBackGivesTheSameSettings)
{
  const VersionCase& v = GetParam();
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(v.major, v.minor), CreateeepGoOn);
  const std::vector<uint8_t> image = rig.Image();
  const std::string xml = rig.SaveXml();

  B5Rig back;
  ASSERT_EQ(back.NewB5(v.major, v.minor), CreateeepGoOn);
  B5& b = back.Module();
  // Flags are set to values other than the defaults first. Otherwise a read-back that did nothing
  // would pass as well.
  for (int j = 0; j < 12; ++j) b.DigitalInput(j)->Flags->LoadValue(0x20);
  for (int i = 0; i < 8; ++i) b.DigitalOutput(i)->Flags->LoadValue(0x01);
  b.Settings.StationFlags->LoadValue(0);
  // The whole image has to be consumed.
  ASSERT_EQ(back.Interpret(image), int(image.size()));
  // The defaults have replaced the 0x20 and 0x01 loaded above.
  EXPECT_EQ(b.DigitalInput(11)->Flags->GetValue(), 8);
  EXPECT_EQ(b.DigitalOutput(0)->Flags->GetValue(), 2);
  EXPECT_EQ(back.SaveXml(), xml);
}

// Names the tests after the table entries instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Versions, B5NewImage, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
