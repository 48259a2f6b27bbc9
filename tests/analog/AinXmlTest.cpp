/*
 * Checks how an input's settings and tables are loaded from configuration XML and saved to it.
 * Loading pins end points by kind, fits names and boundaries to each other and cuts tables to the
 * device limits. Unreadable values are collected by a LoadProblemScope, while cut tables raise a
 * message box. Saving writes the stored numbers together with x- attributes that hold formatted
 * text for readers, which is why the fixture fixes the number separators.
 */
#include "analog/AnalogRig.h"

#include "foundation/ZelFormatSettings.h"
#include "model/FakeServices.h"
#include "model/ValueCodings.h"

#include <gtest/gtest.h>

using kxtest::AinRig;
using Points = std::vector<TAinLinearPoint>;

namespace {

class AinXmlTest : public ::testing::Test {
protected:
  // The call returns the settings it replaces. They are kept so that TearDown can restore them and
  // the decimal comma does not reach other tests.
  void SetUp() override { previous = SetZelFormatSettings({',', '.', ':'}); }
  void TearDown() override { SetZelFormatSettings(previous); }
  kxtest::FakeServices services;
  TZelFormatSettings previous;
};

std::string Input0(const std::string& inner) { return AinRig::WrapConfiguration("<AnalogInput0>" + inner + "</AnalogInput0>"); }

TEST_F(AinXmlTest, WordsKeepTheirLow16Bits)
{
  AinRig rig({0});
  std::vector<TLoadProblem> problems;
  {
    // The problems vector is declared outside this block, so it can still be read after the scope
    // has ended.
    LoadProblemScope scope(problems);
    ASSERT_TRUE(rig.LoadXml(Input0("<TypeAndLin><Jumpers>7</Jumpers><Transformation>"
                                   "<trans orig=\"64986\" fixed=\"-550\"/><TRANS orig=\"-550\" fixed=\"64986\"/>"
                                   "<trans orig=\"x\" fixed=\"70000\"/>"
                                   "</Transformation></TypeAndLin>")));
  }
  // The rig merges into a tree without the defaults' texts, so its absent elements count too.
  ASSERT_GE(problems.size(), 2u);
  // The third point causes both problems, in the order of its attributes. 70000 is above 65535,
  // the largest 16-bit word.
  EXPECT_EQ(problems[0].where, "configuration/AnalogInput0/TypeAndLin/Transformation/trans/@orig");
  EXPECT_EQ(problems[1].text, "70000");
  const Points& p = rig.Input(0).Linear.Items;
  ASSERT_EQ(p.size(), 3u);
  // Both spellings give the same word, as 65536 - 550 = 64986. This point also shows that the tag
  // is accepted in capitals.
  EXPECT_EQ(p[1], (TAinLinearPoint{64986, 64986}));
  EXPECT_EQ(p[0].Fixed, 64986);
  // Kind 7 pins nothing at load; 70000 is no word and, like an unreadable text, gives 0.
  EXPECT_EQ(p[2], (TAinLinearPoint{4095, 0}));
  EXPECT_EQ(p[0].Orig, 0);
}

// End points go by position, not by size: 22 is the last although 33 is larger. With no kind in
// the file the ends become 0 and 4095, with kind 5 -1000 and 3000, and with kind 2 they stay 11
// and 22. A fixed kind overrules the file, so 3 with fixed 6 gets the ends of kind 6.
TEST_F(AinXmlTest, EndPointsFollowTheKindInTheFile)
{
  struct Case {
    const char* jumpers;  // nullptr: absent
    int fixedKind;
    uint16_t first, last;
  };
  for (const Case& c : {Case{nullptr, -1, 0, 4095}, Case{"5", -1, uint16_t(-1000 & 0xFFFF), 3000},
                        Case{"2", -1, 11, 22}, Case{"3", 6, uint16_t(-1000 & 0xFFFF), 3000}, Case{"0", 2, 11, 22}}) {
    AinRig rig({0}, false, {c.fixedKind});
    const std::string jumpers = c.jumpers ? std::string("<Jumpers>") + c.jumpers + "</Jumpers>" : "";
    ASSERT_TRUE(rig.LoadXml(Input0("<TypeAndLin>" + jumpers +
                                   "<Transformation><trans orig=\"11\" fixed=\"1\"/><trans orig=\"33\" fixed=\"2\"/>"
                                   "<trans orig=\"22\" fixed=\"3\"/></Transformation></TypeAndLin>")));
    const Points& p = rig.Input(0).Linear.Items;
    EXPECT_EQ(p.front().Orig, c.first) << (c.jumpers ? c.jumpers : "none") << " fixed " << c.fixedKind;
    EXPECT_EQ(p.back().Orig, c.last) << (c.jumpers ? c.jumpers : "none") << " fixed " << c.fixedKind;
    EXPECT_EQ(p[1].Orig, 33);
  }
}

TEST_F(AinXmlTest, NamesAndBoundariesFitEachOther)
{
  AinRig rig({0});
  const std::string transition = "<Transition level=\"10\" hyst=\"2\"><DelayLH H=\"0\" M=\"0\" S=\"1.0\"/>"
                                 "<DelayHL H=\"0\" M=\"1\" S=\"0\"/></Transition>";
  // The unknown element between the names must be passed over without ending the list.
  std::string inner = "<StatesEvents><State Name=\"a\"/><State Name=\"b\"/><Other/><State Name=\"c\"/>";
  for (int i = 0; i < 5; ++i) inner += transition;
  // Six boundaries meet three names, so only the first two are kept.
  ASSERT_TRUE(rig.LoadXml(Input0(inner + "<Transition level=\"5\"/></StatesEvents>")));
  VOneAnaInput7& in = rig.Input(0);
  EXPECT_EQ(in.States.Items, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(in.Levels.Items.size(), 2u);
  EXPECT_EQ(in.Levels.Items[0].Level, 10);
  EXPECT_EQ(in.Levels.Items[0].Hyst, 2);
  EXPECT_EQ(in.Levels.Items[0].DelayUp, 160);   // 1 s
  bool error = false;
  // The expected minute comes from EncodeLogTime, so the test does not depend on its coded value.
  EXPECT_EQ(in.Levels.Items[0].DelayDown, EncodeLogTime("0", "1", "0", error));
  EXPECT_EQ(rig.Inputs[0].LevelCount->GetValue(), 2);

  AinRig bare({0});
  // With no names there is nothing to divide: one empty name is put in and the boundary is
  // dropped.
  ASSERT_TRUE(bare.LoadXml(Input0("<StatesEvents><Transition level=\"5\"/></StatesEvents>")));
  EXPECT_EQ(bare.Input(0).States.Items, std::vector<std::string>{""});
  EXPECT_TRUE(bare.Input(0).Levels.Items.empty());

  AinRig noDelay({0});
  ASSERT_TRUE(noDelay.LoadXml(Input0("<StatesEvents><State Name=\"a\"/><State Name=\"b\"/>"
                                     "<Transition level=\"5\"><DelayHL H=\"x\"/></Transition></StatesEvents>")));
  ASSERT_EQ(noDelay.Input(0).Levels.Items.size(), 1u);
  // An absent DelayLH and a DelayHL with an unreadable hour both give 0, and the boundary itself
  // is kept.
  EXPECT_EQ(noDelay.Input(0).Levels.Items[0].DelayUp, 0);
  EXPECT_EQ(noDelay.Input(0).Levels.Items[0].DelayDown, 0);
}

TEST_F(AinXmlTest, TablesBeyondTheDeviceLimitsAreCutWithAMessage)
{
  AinRig rig({3});
  std::string inner = "<TypeAndLin><Transformation>";
  for (int i = 0; i < 300; ++i) inner += "<trans orig=\"" + std::to_string(i) + "\" fixed=\"0\"/>";
  inner += "</Transformation></TypeAndLin><StatesEvents><State Name=\"" + std::string(300, 'n') + "\"/><State/>";
  inner += "<Transition level=\"1\"/></StatesEvents>";
  ASSERT_TRUE(rig.LoadXml(AinRig::WrapConfiguration("<AnalogInput3>" + inner + "</AnalogInput3>")));
  VOneAnaInput7& in = rig.Input(0);
  // 255 is the most that the table's one-byte count can hold.
  EXPECT_EQ(in.Linear.Items.size(), 255u);
  EXPECT_EQ(in.States.Items.at(0), std::string(254, 'n'));
  // Both the points and the name are cut here, yet only one message is shown for the input.
  ASSERT_EQ(services.window.boxes.size(), 1u);
  EXPECT_NE(services.window.boxes[0].text.find("4"), std::string::npos) << "names input 4";
  // Within the limits there is no message.
  services.window.boxes.clear();
  AinRig fine({0});
  ASSERT_TRUE(fine.LoadXml(Input0("<StatesEvents><State Name=\"" + std::string(254, 'n') + "\"/></StatesEvents>")));
  EXPECT_TRUE(services.window.boxes.empty());
}

TEST_F(AinXmlTest, SavedTablesCarryReadersTexts)
{
  AinRig rig({0});
  services.controller.root = &rig.Root;
  VOneAnaInput7& in = rig.Input(0);
  rig.Inputs[0].Kind->LoadValue(2);
  rig.Inputs[0].Prefix->SetValue("T");
  rig.Inputs[0].Postfix->SetValue("C");
  in.SetCaption("Boiler");
  in.States.Items = {"cold", "hot"};
  TAinLevel boundary;
  boundary.Level = 500;
  boundary.Hyst = 20;
  boundary.DelayUp = 160;
  boundary.DelayDown = 16;
  in.Levels.Items = {boundary};
  // Accept fills in the KTY table and the single decimal of kind 2, on which the trans and
  // PointOfs texts below depend.
  rig.Accept();
  const std::string xml = rig.SaveXml();
  EXPECT_NE(xml.find("<AnalogInput0 x-name=\"Boiler\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Transformation x-hidden=\"0\">"), std::string::npos) << xml;
  const std::string orig = std::to_string(AinStandardTable(2, false, 0)[2].Orig);
  // x-fixed joins prefix, value and postfix: 1000 with one decimal and a decimal comma reads
  // 100,0. x-orig shows the raw count as a resistance, 3391, one below the 3392 used to derive
  // this point in the kind tests. The two escaped bytes are the UTF-8 omega.
  EXPECT_NE(xml.find("<trans orig=\"" + orig + "\" fixed=\"1000\" x-orig=\"3391 \xCE\xA9\" x-fixed=\"T 100,0 C\"/>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<StatesEvents x-Count=\"2\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<State Name=\"cold\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Transition level=\"500\" hyst=\"20\">"), std::string::npos) << xml;
  // Seconds are written with a point although the display uses a comma, so the file does not
  // follow the display separators.
  EXPECT_NE(xml.find("<DelayLH H=\"0\" M=\"0\" S=\"1.0\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Jumpers>2</Jumpers>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<PointOfs>1</PointOfs>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Remember>True</Remember>"), std::string::npos) << xml;
}

TEST_F(AinXmlTest, PlainSettingsFromXml)
{
  struct Case {
    const char* pointOfs;
    const char* sendState;
    const char* jumpers;
    int valueFormat;  // from 0x08 and kind 0
    int kind;
  };
  // PointOfs fills the low three bits and SendState is 0x20: 0x08 | 0x20 | 3 = 0x2B. A 9 does not
  // fit 0 to 7, 300 and -1 do not fit a byte, and "x" and "yes" are unreadable, so the start
  // values stay. "TRUE" and "1" both switch SendState on.
  for (const Case& c : {Case{"3", "TRUE", "2", 0x2B, 2}, Case{"9", "false", "300", 0x08, 0},
                        Case{"x", "yes", "-1", 0x08, 0}, Case{"0", "1", "255", 0x28, 255}}) {
    AinRig rig({0});
    ASSERT_TRUE(rig.LoadXml(Input0(std::string("<Name>Tank_1</Name><ValueFormat><PointOfs>") + c.pointOfs +
                                   "</PointOfs></ValueFormat><SendState>" + c.sendState +
                                   "</SendState><TypeAndLin><Jumpers>" + c.jumpers + "</Jumpers></TypeAndLin>")));
    // The kind rules would give kinds 2 and 255 one decimal, but after a load the PointOfs from
    // the file stands.
    EXPECT_EQ(rig.Inputs[0].ValueFormat->GetValue(), c.valueFormat) << c.pointOfs << " " << c.sendState;
    EXPECT_EQ(rig.Inputs[0].Kind->GetValue(), c.kind) << c.jumpers;
    EXPECT_EQ(rig.Inputs[0].Name->GetBytes(), "Tank_1");
  }
}

// A fixed-kind input names its kind in the file for its readers (the report among them); loading
// leaves the kind fixed whatever the file says.
TEST_F(AinXmlTest, FixedKindWritesItsJumpersAndLoadingIgnoresThem)
{
  AinRig rig({0}, false, {7});
  services.controller.root = &rig.Root;
  rig.Accept();
  EXPECT_NE(rig.SaveXml().find("<Jumpers>7</Jumpers>"), std::string::npos);
  ASSERT_TRUE(rig.LoadXml(Input0("<TypeAndLin><Jumpers>0</Jumpers></TypeAndLin>")));
  EXPECT_EQ(rig.Inputs[0].Kind->GetValue(), 7);
  EXPECT_NE(rig.SaveXml().find("<Jumpers>7</Jumpers>"), std::string::npos);
}

} // namespace
