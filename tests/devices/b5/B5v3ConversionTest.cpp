// A configuration of the earlier B5 versions taken into version 3, by importing its file and by
// transferring it to a connected device of version 3: the battery and capacitor inputs swap their
// numbers between the versions, and each setting stays with the input of its meaning.
#include "B5Rig.h"
#include "B5v3Rig.h"
#include "devices/a-series/A4Rig.h"

#include "analog/VOneAnaInput7.h"
#include "model/VSettingVarByteArray.h"

#include <QBuffer>

namespace kxtest {
namespace {

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;

// A version 2.01 file whose battery input (number 1 there) is named BATT with the value postfix V,
// and whose capacitor input (number 2) is named CAPX.
std::string Version2File()
{
  B5Rig rig;
  EXPECT_EQ(rig.NewB5WithOptions("-A", 2, 1), CreateeepGoOn);
  VPluggedMemoryMapB5__12__F0& m = rig.Module();
  EXPECT_EQ(m.AnalogInput(1)->Caption, "BAT");
  m.AnalogInput(1)->NameSetting.SetValue("BATT");
  m.AnalogInput(1)->PostfixSetting.SetValue("V");
  m.AnalogInput(2)->NameSetting.SetValue("CAPX");
  m.AnalogInput(3)->NameSetting.SetValue("LEVEL");
  rig.controller->SettingsRoot()->RequestAccept();
  return rig.SaveXml();
}

class BothB5Rig : public B5FrameLogHolder, public B5v3FrameLogHolder, public DeviceRig {
public:
  BothB5Rig()
      : DeviceRig({B5ModuleClassWithFakeFrame(B5FrameLogHolder::frameLog), B5v3ModuleClass(B5v3FrameLogHolder::frameLog)})
  {
  }
  B5v3& V3() { return static_cast<B5v3&>(*controller->CurrentModule()); }
};

void ExpectSettingsOnTheirInputs(B5v3& m)
{
  EXPECT_EQ(m.AnalogInput(1)->Caption, "CAP");
  EXPECT_EQ(m.AnalogInput(1)->NameSetting.GetBytes(), "CAPX");
  EXPECT_EQ(m.AnalogInput(2)->Caption, "BAT");
  EXPECT_EQ(m.AnalogInput(2)->PostfixSetting.GetBytes(), "V");
  // The battery input's name is the language's whatever the file held.
  EXPECT_EQ(m.AnalogInput(2)->NameSetting.GetBytes(), "B5__12__F0_overrideA2");
  EXPECT_EQ(m.AnalogInput(3)->NameSetting.GetBytes(), "LEVEL");
}

TEST(B5v3Conversion, AnImportedVersion2FileKeepsEachSettingOnItsInput)
{
  const std::string file = Version2File();
  BothB5Rig rig;
  ASSERT_EQ(rig.controller->Createeep(B5v3::Type, "-A", 3, 0, CreateeepNew, nullptr), CreateeepGoOn);
  QBuffer stream;
  stream.setData(file.data(), qsizetype(file.size()));
  stream.open(QIODevice::ReadOnly);
  rig.messages.answers = {1};  // import into the configuration held
  EXPECT_EQ(rig.controller->Createeep(B5v3::Type, "-A", 2, 1, CreateeepLoad, &stream), CreateeepImport);
  ASSERT_EQ(rig.controller->CurrentModule(), rig.controller->Module(1));
  ExpectSettingsOnTheirInputs(rig.V3());
}

TEST(B5v3Conversion, AVersion3FileIsTakenAsItStands)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-A"), CreateeepGoOn);
  rig.Module().AnalogInput(1)->NameSetting.SetValue("CAPX");
  rig.controller->SettingsRoot()->RequestAccept();
  const std::string file = rig.SaveXml();
  B5v3Rig back;
  ASSERT_TRUE(back.LoadXml(file));
  EXPECT_EQ(back.Module().AnalogInput(1)->NameSetting.GetBytes(), "CAPX");
}

// An A4 file's analog inputs move onto the version 3 inputs they match, as into the earlier
// versions: the supply input onto PWR, input 1 onto A1 in variant A only.
TEST(B5v3Conversion, A4AnalogInputsFillTheMatchingOnes)
{
  A4Rig a4;
  ASSERT_EQ(a4.New(0xA4D380), CreateeepGoOn);
  a4.Module().AnalogInput(0)->NameSetting.SetValue("TEMP");
  a4.Module().AnalogInput(12)->NameSetting.SetValue("SUPPLY");
  a4.controller->SettingsRoot()->RequestAccept();
  const std::string xml = a4.SaveXml();

  for (const char* options : {"-D", "-A", "-T"}) {
    B5v3Rig rig({}, {A4ModuleClass()});
    ASSERT_EQ(rig.NewV3(options), CreateeepGoOn);
    B5v3& m = rig.Module();
    QBuffer stream;
    stream.setData(xml.data(), qsizetype(xml.size()));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    ASSERT_TRUE(m.ImportXml(rig.controller->GetXml(), stream, 0xA4D380, 2, 0));
    rig.controller->SettingsRoot()->DoPass(spLoadFromXml);
    for (int k = 0; k < m.AnalogInputCount(); ++k) {
      const int code = B5v3::AnalogInputCode(k);
      const std::string expected = code == 0 ? "SUPPLY" : code == 3 && options[1] == 'A' ? "TEMP" : "";
      EXPECT_EQ(m.AnalogInput(k)->NameSetting.GetBytes(), expected) << options << " code " << code;
    }
  }
}

} // namespace
} // namespace kxtest
