/*
 * Checks that analog settings come back unchanged from the byte image and from XML, and pins the
 * exact bytes and texts of some tables. The main test fills one rig, feeds its image to a second
 * and its XML to a third, and compares the results. A test makes its rig's Root the fake
 * controller's root before working with that rig, and moves this pointer when it turns to another.
 * Accept comes before saving or laying out edited values, because it may trim or complete the
 * tables.
 */
#include "analog/AnalogRig.h"

#include "foundation/ZelFormatSettings.h"
#include "model/FakeServices.h"

#include <gtest/gtest.h>

using kxtest::AinRig;

namespace {

// The level may be negative and is stored in two's complement, so -100 becomes 65436. The delays
// are encoded time words, not milliseconds: 160 is one second and 16 a tenth.
TAinLevel FullBoundary(int level, int hyst, int up, int down)
{
  TAinLevel l;
  l.Level = uint16_t(level & 0xFFFF);
  l.Hyst = uint16_t(hyst);
  l.DelayUp = uint16_t(up);
  l.DelayDown = uint16_t(down);
  return l;
}

class AnalogRoundTripTest : public ::testing::Test {
protected:
  // The separators are global state, so the replaced settings are kept for TearDown to put back.
  // The comma matters here because the saved XML contains texts such as "5,00 V".
  void SetUp() override { previous = SetZelFormatSettings({',', '.', ':'}); }
  void TearDown() override { SetZelFormatSettings(previous); }

  // Eight inputs (the last with a kind the module fixes) and two outputs.
  std::unique_ptr<AinRig> MakeRig() { return std::make_unique<AinRig>(std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}, false,
                                                                       std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 7}, 2); }

  void Fill(AinRig& rig)
  {
    // Seven kinds for eight inputs: the last one has its kind fixed when the rig is built.
    const int kinds[7] = {0, 1, 2, 3, 4, 255, 0};
    for (size_t i = 0; i < 7; ++i) rig.Inputs[i].Kind->LoadValue(uint8_t(kinds[i]));
    for (size_t i = 0; i < 8; ++i) {
      rig.Inputs[i].Name->SetValue("Ain" + std::to_string(i));
      rig.Inputs[i].Filter->LoadValue(uint8_t(i));
      // Cycles the decimals through 0, 1 and 2 in the low bits and sets a higher bit, so that the
      // round trip covers both parts of the byte. Input 4 gets 0x21.
      rig.Inputs[i].ValueFormat->LoadValue(uint8_t(0x20 | (i % 3)));
    }
    rig.Inputs[0].Prefix->SetValue("U");
    rig.Inputs[0].Postfix->SetValue("V");
    VOneAnaInput7& voltage = rig.Input(0);
    voltage.States.Items = {"low", "mid", "high"};
    // Boundaries separate zones, so two of them go with three state names; input 1, with a single
    // name, gets none.
    voltage.Levels.Items = {FullBoundary(200, 10, 160, 16), FullBoundary(800, 20, 9617, 160)};
    voltage.Linear.Items = {{0, 0}, {1000, 300}, {3392, 1000}};
    rig.Input(1).States.Items = {"none"};
    rig.Input(2).KtyVariant = 1;
    rig.Input(2).States.Items = {"cold", "warm"};
    rig.Input(2).Levels.Items = {FullBoundary(-100, 5, 16, 16)};
    rig.Input(6).States.Items = {"low", "mid", "high"};  // equal to input 0's names: shared
    // These boundaries differ from input 0's, which leaves the names as the table the two have in
    // common.
    rig.Input(6).Levels.Items = {FullBoundary(1, 1, 16, 16), FullBoundary(2, 1, 16, 16)};
    rig.Outputs[0].Name->SetValue("Valve");
    rig.Output(0).States.Items = {{"shut", 0}, {"half", 2048}, {"open", 4095}};
    rig.Outputs[1].Kind->LoadValue(1);
    rig.Outputs[1].ValueFormat->LoadValue(0x40);
  }

  kxtest::FakeServices services;
  TZelFormatSettings previous;
};

TEST_F(AnalogRoundTripTest, EightInputsAndTwoOutputsThroughTheImageAndXml)
{
  auto a = MakeRig();
  services.controller.root = &a->Root;
  Fill(*a);
  a->Accept();
  ASSERT_TRUE(a->Layout());
  const std::vector<uint8_t> image = a->Bytes();
  const std::string xml = a->SaveXml();
  // Makes sure Accept kept the variant; otherwise the later check on the second rig would prove
  // nothing.
  ASSERT_EQ(a->Input(2).KtyVariant, 1);
  // Equal name tables share a copy.
  EXPECT_EQ(a->Input(0).States.Address, a->Input(6).States.Address);

  auto b = MakeRig();
  services.controller.root = &b->Root;
  ASSERT_EQ(b->LoadBytes(image), int(image.size()));
  // Accept is not called on this rig, so equal bytes show that interpreting the image restores the
  // settings by itself.
  ASSERT_TRUE(b->Layout());
  EXPECT_EQ(b->Bytes(), image);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(b->Inputs[i].Name->GetBytes(), a->Inputs[i].Name->GetBytes()) << i;
    EXPECT_EQ(b->Input(i).States.Items, a->Input(i).States.Items) << i;
    EXPECT_EQ(b->Input(i).Levels.Items, a->Input(i).Levels.Items) << i;
    EXPECT_EQ(b->Input(i).Linear.Items, a->Input(i).Linear.Items) << i;
    EXPECT_EQ(b->Inputs[i].ValueFormat->GetValue(), a->Inputs[i].ValueFormat->GetValue()) << i;
  }
  EXPECT_EQ(b->Input(2).KtyVariant, 1) << "the variant comes back with its table";
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(b->Output(i).States.Items, a->Output(i).States.Items) << i;
    EXPECT_EQ(b->Output(i).Linear.Items, a->Output(i).Linear.Items) << i;
  }
  EXPECT_EQ(b->SaveXml(), xml);

  auto c = MakeRig();
  services.controller.root = &c->Root;
  ASSERT_TRUE(c->LoadXml(xml));
  c->Accept();
  EXPECT_EQ(c->SaveXml(), xml);
  ASSERT_TRUE(c->Layout());
  // The XML path has to end in the same bytes as the first rig, not just in the same XML.
  EXPECT_EQ(c->Bytes(), image);
}

TEST_F(AnalogRoundTripTest, TwoDefaultOutputsShareTheirTables)
{
  AinRig rig({}, false, {}, 2);
  services.controller.root = &rig.Root;
  rig.Accept();
  ASSERT_TRUE(rig.Layout());
  EXPECT_EQ(rig.Output(0).States.Address, rig.Output(1).States.Address);
  EXPECT_EQ(rig.Output(0).Linear.Address, rig.Output(1).Linear.Address);
  // Kind 0 keeps the two default states and pins the default points' ends.
  EXPECT_EQ(rig.Output(0).States.Items, (std::vector<TAoutState>{{"L1", 0}, {"L2", 4095}}));
  // The point values are signed words: 0x8000 is -32768, the lowest, and 32767 the highest.
  EXPECT_EQ(rig.Output(0).Linear.Items, (std::vector<TAinLinearPoint>{{0, 0x8000}, {4095, 32767}}));
  const std::vector<uint8_t> b = rig.Bytes();
  const int block = rig.Output(0).States.Address;
  // A state is its level, low byte first, then the name's length and letters: 4095 gives FF 0F.
  // That makes 5 bytes per state with no count in front, while the points start with their count,
  // 2. Two states take 10 bytes, which is where the points begin.
  const std::vector<uint8_t> expected = {0, 0, 2, 'L', '1', 0xFF, 0x0F, 2, 'L', '2',  // states
                                         2, 0, 0, 0, 0x80, 0xFF, 0x0F, 0xFF, 0x7F};   // points
  // Guards the comparison below from running past the end of the image.
  ASSERT_GE(b.size(), size_t(block) + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b.begin() + block));
  EXPECT_EQ(rig.Output(0).Linear.Address, block + 10);
}

TEST_F(AnalogRoundTripTest, OutputTablesFromXml)
{
  const auto load = [&](const std::string& inner, int kind) {
    auto rig = std::make_unique<AinRig>(std::vector<int>{}, false, std::vector<int>{}, 1);
    // The controller root moves to the newest rig, so a rig must be accepted before the next one
    // is loaded.
    services.controller.root = &rig->Root;
    rig->Outputs[0].Kind->LoadValue(uint8_t(kind));
    EXPECT_TRUE(rig->LoadXml(AinRig::WrapConfiguration("<AnalogOutput0>" + inner + "</AnalogOutput0>")));
    return rig;
  };
  // One point does not make a line, so loading replaces it with a line over the full signed range.
  auto single = load("<TypeAndLin><Transformation><trans orig=\"100\" fixed=\"5\"/></Transformation></TypeAndLin>", 2);
  EXPECT_EQ(single->Output(0).Linear.Items, (std::vector<TAinLinearPoint>{{0x8000, 0x8000}, {32767, 32767}}));

  // The jumper element overrides the kind loaded before, and names match in any letter case. All
  // three states are present after loading; Accept then cuts them to the first two for kind 1.
  auto three = load("<TypeAndLin><Jumpers>1</Jumpers></TypeAndLin><StatesEvents><State Name=\"a\" level=\"1\"/>"
                    "<state name=\"b\" LEVEL=\"2\"/><State Name=\"c\" level=\"3\"/></StatesEvents>",
                    0);
  EXPECT_EQ(three->Outputs[0].Kind->GetValue(), 1);
  EXPECT_EQ(three->Output(0).States.Items.size(), 3u);
  three->Accept();
  EXPECT_EQ(three->Output(0).States.Items, (std::vector<TAoutState>{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(three->Outputs[0].StateCount->GetValue(), 2);
  EXPECT_EQ(three->Output(0).Linear.Items, (std::vector<TAinLinearPoint>{{0, 0}, {4095, 100}}));

  auto none = load("<TypeAndLin><Jumpers>1</Jumpers></TypeAndLin><StatesEvents/>", 0);
  none->Accept();
  EXPECT_EQ(none->Output(0).States.Items, (std::vector<TAoutState>{{"Low", 0}, {"High", 4095}}));
}

TEST_F(AnalogRoundTripTest, SavedOutputCarriesReadersTexts)
{
  AinRig rig({}, false, {}, 1);
  services.controller.root = &rig.Root;
  // The last point sits at 2048 on purpose: Accept moves it to 4095 and keeps its value 250, as
  // the expected XML shows.
  rig.Output(0).Linear.Items = {{0, 0}, {2048, 250}};
  rig.Outputs[0].ValueFormat->LoadValue(2);
  rig.Accept();
  const std::string xml = rig.SaveXml();
  EXPECT_NE(xml.find("<trans orig=\"4095\" fixed=\"250\" x-orig=\"5,00 V\" x-fixed=\"250\"/>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<State name=\"L2\" level=\"4095\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<StatesEvents x-Count=\"2\">"), std::string::npos) << xml;
}

TEST(OutStateListRows, HeadStatesFoot)
{
  // Three states give five rows, with one for the head and one for the foot. States are listed
  // from the highest down, so row 1 is state 2 and row 3 is state 0.
  EXPECT_EQ(OutStateListRowCount(3), 5);
  EXPECT_EQ(OutStateListRowKind(0, 5), 1);
  EXPECT_EQ(OutStateListRowKind(4, 5), 2);
  EXPECT_EQ(OutStateListRowKind(2, 5), 0);
  EXPECT_EQ(OutStateListStateIndex(1, 5), 2);
  EXPECT_EQ(OutStateListStateIndex(3, 5), 0);
}

} // namespace
