// The A8 module: what each of its two types builds (its identity and scores: A4ModuleTest).
#include "A4Rig.h"

#include "analog/VOneAnaInput7.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VSettingVarByteArray.h"

namespace kxtest {
namespace {

using A8 = VPluggedMemoryMapA8__D3__81;

// What both types have: four outputs, inputs 0, 1 and the supply input 8, no analog outputs.
class A8Build : public ::testing::TestWithParam<uint32_t> {};

TEST_P(A8Build, InputsAndOutputsOfBothTypes)
{
  A4Rig rig(true);
  ASSERT_EQ(rig.New(GetParam()), CreateeepGoOn);
  A8& m = rig.A8();
  for (int i = 0; i < 11; ++i) EXPECT_NE(m.DigitalInput(i), nullptr) << i;
  EXPECT_EQ(m.DigitalInput(10)->Caption, "BAT");
  EXPECT_EQ(m.DigitalInput(11), nullptr);
  EXPECT_NE(m.DigitalOutput(3), nullptr);
  EXPECT_EQ(m.DigitalOutput(4), nullptr);
  EXPECT_EQ(m.DigitalOutputCount(), 4);
  EXPECT_EQ(m.AnalogInputCount(), 3);
  EXPECT_EQ(m.AnalogOutputCount(), 0);
  ASSERT_NE(m.AnalogInput(1), nullptr);
  EXPECT_EQ(m.AnalogInput(1)->Number, 1);
  for (int n = 2; n <= 7; ++n) EXPECT_EQ(m.AnalogInput(n), nullptr) << n;
  EXPECT_EQ(m.AnalogInput(9), nullptr);
  EXPECT_EQ(m.AnalogInput(12), nullptr);
  EXPECT_EQ(m.AnalogOutput(0), nullptr);
  VOneAnaInput7* pwr = m.AnalogInput(8);
  ASSERT_NE(pwr, nullptr);
  EXPECT_EQ(pwr->Caption, "PWR");
  EXPECT_EQ(pwr->CaptionKey, "CaptionPWR");
  EXPECT_EQ(pwr->Kind.GetValue(), 255);
  EXPECT_EQ(pwr->Filter.GetValue(), 7);
  EXPECT_EQ(pwr->XmlNode->GetAttribute("name"), "9");
  for (int k = 0; k < 6; ++k) {
    VActionList* list = m.ActionList(uint16_t(0x8008 + 0x100 * k));
    ASSERT_NE(list, nullptr) << k;
    EXPECT_EQ(list->CaptionText, "PWR");
  }
  // Every input is on the base board; the analog outputs keep their element without children.
  for (int n : {0, 1, 8}) EXPECT_FALSE(m.AnalogInput(n)->OnExpansion) << n;
  VZelXmlNode* outputs = rig.controller->GetXml().FindPath("configuration/AnalogOutputs", false);
  ASSERT_NE(outputs, nullptr);
  EXPECT_EQ(outputs->GetChildCount(), 0);
  // The model names the file when the station name leaves nothing.
  m.Settings.StationName->SetValue("a.b<c>");
  EXPECT_EQ(m.DefaultFileName(), "abc");
  m.Settings.StationName->SetValue("...");
  EXPECT_EQ(m.DefaultFileName(), GetParam() == A8::TypeKXA8 ? "KXA8" : "KX8");
}

INSTANTIATE_TEST_SUITE_P(Types, A8Build, ::testing::Values(0xA8D380u, 0xA8D381u),
                         [](const auto& info) { return info.param == 0xA8D380u ? "KX8" : "KXA8"; });

TEST(A8Build, TheKX8HasTwoLogicInputsWithoutActions)
{
  A4Rig rig(true);
  ASSERT_EQ(rig.New(A8::TypeKX8), CreateeepGoOn);
  A8& m = rig.A8();
  EXPECT_FALSE(m.IsA8D381);
  EXPECT_EQ(m.Settings.Users->Variant(), 1);
  EXPECT_EQ(m.Model().MacroKey, std::string("KX8"));
  for (int n : {0, 1}) {
    VOneAnaInput7& in = *m.AnalogInput(n);
    EXPECT_EQ(in.Kind.GetValue(), 4) << n;
    EXPECT_EQ(in.FixedKind, 4) << n;
    EXPECT_FALSE(in.Enabled) << n;
    EXPECT_EQ(in.PostfixSetting.GetBytes(), "") << n;
    EXPECT_EQ(in.Filter.GetValue(), 1) << n;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m.ActionList(uint16_t(0x8000 + 0x100 * k + n)), nullptr) << n << k;
  }
  // No action lists reach the XML of AIn1 and AIn2; their fixed kind shows for readers of the file.
  const std::string xml = rig.SaveXml();
  const size_t ain = xml.find("<AnalogInputs"), pwr = xml.find("<AnalogInput name=\"9\"");
  ASSERT_NE(ain, std::string::npos);
  ASSERT_NE(pwr, std::string::npos);
  const std::string firstTwo = xml.substr(ain, pwr - ain);
  EXPECT_NE(firstTwo.find("<AnalogInput name=\"2\""), std::string::npos);
  for (const char* absent : {"<ActionsLH0", "<ActionsHL2"})
    EXPECT_EQ(firstTwo.find(absent), std::string::npos) << absent;
  EXPECT_NE(firstTwo.find("<Jumpers>4</Jumpers>"), std::string::npos);
  EXPECT_NE(xml.find("<ActionsHL2", pwr), std::string::npos);
  // The fixed kind holds whatever a file or a value says.
  std::string changed = xml;
  for (size_t at = changed.find("<Jumpers>4</Jumpers>"); at != std::string::npos && at < pwr;
       at = changed.find("<Jumpers>4</Jumpers>", at))
    changed.replace(at, 20, "<Jumpers>0</Jumpers>");
  ASSERT_TRUE(rig.LoadXml(changed));
  EXPECT_EQ(m.AnalogInput(0)->Kind.GetValue(), 4);
  EXPECT_EQ(m.AnalogInput(1)->Kind.GetValue(), 4);
  m.AnalogInput(0)->Kind.LoadValue(0);
  rig.controller->SettingsRoot()->RequestAccept();
  EXPECT_EQ(m.AnalogInput(0)->Kind.GetValue(), 4);
}

TEST(A8Build, TheKXA8HasTwoFreeInputsWithActions)
{
  A4Rig rig(true);
  ASSERT_EQ(rig.New(A8::TypeKXA8), CreateeepGoOn);
  A8& m = rig.A8();
  EXPECT_TRUE(m.IsA8D381);
  EXPECT_EQ(m.Settings.Users->Variant(), 2);
  EXPECT_EQ(m.Model().MacroKey, std::string("KXA8"));
  VOneAnaInput7& in1 = *m.AnalogInput(0);
  VOneAnaInput7& in2 = *m.AnalogInput(1);
  EXPECT_EQ(in1.Kind.GetValue(), 2);
  EXPECT_EQ(in1.PostfixSetting.GetBytes(), "'C");
  EXPECT_EQ(in2.Kind.GetValue(), 0);
  EXPECT_EQ(in2.PostfixSetting.GetBytes(), "");
  for (VOneAnaInput7* in : {&in1, &in2}) {
    EXPECT_EQ(in->FixedKind, -1);
    EXPECT_TRUE(in->Enabled);
    for (int k = 0; k < 6; ++k) EXPECT_NE(m.ActionList(uint16_t(0x8000 + 0x100 * k + in->Number)), nullptr) << k;
  }
  // The user picks the kind.
  in2.Kind.LoadValue(1);
  rig.controller->SettingsRoot()->RequestAccept();
  EXPECT_EQ(in2.Kind.GetValue(), 1);
  EXPECT_NE(rig.SaveXml().find("<Jumpers>"), std::string::npos);
}

// Switching between the A8's two types and the A4 leaves each build its own items.
TEST(A8Build, ATeardownLeavesNothingOfTheOtherType)
{
  A4Rig rig(true);
  ASSERT_EQ(rig.New(A8::TypeKXA8), CreateeepGoOn);
  ASSERT_EQ(rig.New(A8::TypeKX8), CreateeepGoOn);
  A8& m = rig.A8();
  EXPECT_FALSE(m.IsA8D381);
  EXPECT_EQ(m.ActionList(0x8000), nullptr);
  EXPECT_EQ(m.AnalogInput(0)->Kind.GetValue(), 4);
  EXPECT_EQ(rig.frameLog->binds, 2);
  m.Teardown();
  EXPECT_EQ(m.Frame(), nullptr);
  EXPECT_EQ(m.AnalogInput(8), nullptr);
  EXPECT_EQ(m.DigitalInput(0), nullptr);
}

} // namespace
} // namespace kxtest
