// What the A4 and A8 modules share, for each of their four types: the image of a new configuration
// (golden files, the clock injected), the XML round trip and the read-back of an image.
#include "A4Rig.h"
#include "support/GoldenFile.h"

#include "analog/VOneAnaInput7.h"
#include "model/VSettingVarByteArray.h"
#include "support/TestPaths.h"

#include <cstdio>

namespace kxtest {
namespace {

struct TypeCase {
  const char* name;
  uint32_t type;
  int digitalOutputs;
  int analogInputs;
};

const TypeCase kTypes[] = {{"A4D380", 0xA4D380, 4, 3},
                           {"A4D381", 0xA4D381, 8, 13},
                           {"A8D380", 0xA8D380, 4, 3},
                           {"A8D381", 0xA8D381, 4, 3}};

class NewImage : public ::testing::TestWithParam<TypeCase> {
protected:
  bool IsA8() const { return GetParam().type >> 16 == 0xA8; }
};

TEST_P(NewImage, IsTheGoldenImage)
{
  A4Rig rig(IsA8());
  ASSERT_EQ(rig.New(GetParam().type), CreateeepGoOn);
  const std::vector<uint8_t> image = rig.Image();
  ASSERT_GE(image.size(), 10u);
  const uint32_t t = GetParam().type;
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 10),
            (std::vector<uint8_t>{uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), 0x02, 0x00, 0x00}));
  EXPECT_TRUE(MatchesGolden(kxtest::A4ImagesDir() + "/" + GetParam().name + "-new.hex", AddressedHexLines(image)));
}

// Saved, loaded into a fresh configuration and laid out again: the same bytes.
TEST_P(NewImage, XmlSavedLoadedAndLaidOutGivesTheSameBytes)
{
  A4Rig rig(IsA8());
  ASSERT_EQ(rig.New(GetParam().type), CreateeepGoOn);
  VPluggedMemoryMapA4__D3__80& m = rig.Module();
  m.Settings.StationName->SetValue("WELL 7");
  m.DigitalInput(3)->Name->SetValue("DOOR");
  m.DigitalInput(1)->Flags->LoadValue(0xA0);
  m.DigitalOutput(GetParam().digitalOutputs - 1)->Texts[0]->SetValue("PUMP");
  m.AnalogInput(1)->NameSetting.SetValue("LEVEL");
  rig.controller->SettingsRoot()->RequestAccept();
  const std::vector<uint8_t> image = rig.Image();
  const std::string xml = rig.SaveXml();

  A4Rig back(IsA8());
  ASSERT_TRUE(back.LoadXml(xml));
  EXPECT_EQ(back.controller->GetImage().Identity().TypeCode(), GetParam().type);
  EXPECT_EQ(back.Image(), image);
  EXPECT_EQ(back.SaveXml(), xml);
}

// A default image read back gives the same settings, flags included; an input and an output
// that read back the same without their records are left out.
TEST_P(NewImage, ReadBackGivesTheSameSettings)
{
  A4Rig rig(IsA8());
  ASSERT_EQ(rig.New(GetParam().type), CreateeepGoOn);
  const std::vector<uint8_t> image = rig.Image();
  const std::string xml = rig.SaveXml();

  A4Rig back(IsA8());
  ASSERT_EQ(back.New(GetParam().type), CreateeepGoOn);
  // Another value everywhere the read must set.
  VPluggedMemoryMapA4__D3__80& b = back.Module();
  for (int j = 0; j < 11; ++j) b.DigitalInput(j)->Flags->LoadValue(0x20);
  for (int i = 0; i < GetParam().digitalOutputs; ++i) b.DigitalOutput(i)->Flags->LoadValue(0x01);
  ASSERT_EQ(back.Interpret(image), int(image.size()));
  EXPECT_EQ(b.DigitalInput(0)->Flags->GetValue(), 8);
  EXPECT_EQ(b.DigitalOutput(0)->Flags->GetValue(), 2);
  EXPECT_EQ(back.SaveXml(), xml);

  // Flags 0 with empty texts and default delays: no record, and still the same settings.
  VPluggedMemoryMapA4__D3__80& m = rig.Module();
  m.DigitalInput(4)->Flags->LoadValue(0);
  m.DigitalOutput(2)->Flags->LoadValue(0);
  rig.controller->SettingsRoot()->RequestAccept();
  const std::vector<uint8_t> fewer = rig.Image();
  EXPECT_EQ(fewer.size(), image.size() - 8 - 6 - 3 - 4);  // two records, two text groups of empty texts
  ASSERT_EQ(back.Interpret(fewer), int(fewer.size()));
  EXPECT_EQ(back.SaveXml(), rig.SaveXml());
}

INSTANTIATE_TEST_SUITE_P(Types, NewImage, ::testing::ValuesIn(kTypes), [](const auto& info) { return info.param.name; });

// The A4-D3-81's expansion board carries inputs 3 to 12 only; their kinds and tables are its own.
TEST(NewImageA4D381, OnlyInputs3To12SitOnTheExpansionBoard)
{
  A4Rig rig;
  ASSERT_EQ(rig.New(0xA4D381), CreateeepGoOn);
  A4Rig base;
  ASSERT_EQ(base.New(0xA4D380), CreateeepGoOn);
  for (int n = 0; n <= 12; ++n) {
    VOneAnaInput7* in = rig.Module().AnalogInput(n);
    ASSERT_NE(in, nullptr) << n;
    EXPECT_EQ(in->OnExpansion, n >= 2 && n <= 11) << n;
  }
  // Inputs 1, 2 and the supply input convert as on the base unit.
  for (int n : {0, 1, 12}) {
    const VAinLinear& ours = rig.Module().AnalogInput(n)->Linear;
    const VAinLinear& theirs = base.Module().AnalogInput(n)->Linear;
    EXPECT_FALSE(ours.Items.empty()) << n;
    EXPECT_EQ(ours.Items, theirs.Items) << n;
  }
}

} // namespace
} // namespace kxtest
