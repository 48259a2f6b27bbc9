// The B5 module: identity, scores, options, version differences, reserved inputs, constraints, the
// event array's order and the import of older files.
#include "B5Rig.h"
#include "devices/a-series/A4Rig.h"

#include "analog/VOneAnaInput7.h"
#include "lists/VActionList.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"

namespace kxtest {
namespace {

using B5 = VPluggedMemoryMapB5__12__F0;

// The address words of the main part: 0 static data, 1..5 the arrays, 6 user table, 7 inits.
size_t TableWord(const std::vector<uint8_t>& image, int k) { return size_t(Word(image, size_t(Word(image, 0)) + 4 + 2 * size_t(k))); }

// One row is one call of Match. The options "-A" and the zero after the major stay the same in
// each call, so a difference in score comes from the type or the major.
struct ScoreCase {
  uint32_t type;
  int major;
  int score;
};

TEST(B5Module, ScoresByTypeAndMajor)
{
  B5Rig rig;
  // Majors 1 and 2 match fully for both types. With a known type a foreign major still scores: 0
  // gives 999000, while 3 and 9 give 1001000, so a too new version ranks above a too old one. The
  // two foreign types score 0 even with a major that would fit.
  const ScoreCase cases[] = {{B5::Type, 1, 4000000},  {B5::Type, 2, 4000000},  {B5::TypeD, 1, 4000000},
                             {B5::TypeD, 2, 4000000}, {B5::Type, 0, 999000},   {B5::Type, 3, 1001000},
                             {B5::Type, 9, 1001000},  {0xA4D380, 2, 0},        {0xB512F1, 1, 0}};
  for (const ScoreCase& c : cases)
    EXPECT_EQ(rig.Module().Match(c.type, "-A", uint8_t(c.major), 0, false), c.score) << std::hex << c.type << " " << c.major;
}

// Version 2.0 is not among the versions the module lists (1.00, 1.50 and 2.01), yet it must build
// the layout of major 2. AliveFlags is null in version 1, so a non-null pointer shows that the
// settings followed the major.
TEST(B5Module, AVersionOutsideTheListStillBuildsItsMajor)
{
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(2, 0), CreateeepGoOn);
  EXPECT_EQ(rig.Module().Major, 2);
  EXPECT_NE(rig.Module().Settings.AliveFlags, nullptr);
}

TEST(B5Module, TypesVersionsAndModelNames)
{
  B5Rig rig;
  B5& m = rig.Module();
  EXPECT_EQ(m.DeviceType(0), B5::Type);
  EXPECT_EQ(m.DeviceType(1), kNoMoreTypes);
  // The high byte is the major and the low byte the minor: 0x0132 is 1.50, since 0x32 is 50. The
  // index counts up until the sentinel comes back.
  EXPECT_EQ(m.DeviceVersion(B5::Type, 0), 0x0100);
  EXPECT_EQ(m.DeviceVersion(B5::Type, 1), 0x0132);
  EXPECT_EQ(m.DeviceVersion(B5::Type, 2), 0x0201);
  EXPECT_EQ(m.DeviceVersion(B5::Type, 3), kNoMoreVersions);
  // The B5-12-80 is a row the simulator serves; File > New does not offer it.
  EXPECT_EQ(m.DeviceVersion(B5::TypeD, 0), kNoMoreVersions);
  ASSERT_EQ(m.TypeRows().size(), 7u);
  EXPECT_EQ(m.TypeRows().back().type, B5::TypeD);
  EXPECT_EQ(m.TypeRows().back().version, 0x0100);
  EXPECT_FALSE(m.TypeRows().back().offered);
  bool known = false;
  EXPECT_EQ(m.ModelName(B5::Type, "-A", 0x0201, known), "KX9-A");
  EXPECT_TRUE(known);
  EXPECT_EQ(m.ModelName(B5::TypeD, "-D + KX9BOA-2A", 0x0100, known), "KX9D-D + KX9BOA-2A");
  // This is a string of one NUL character, not an empty one. It must give the bare model name with
  // no stray byte after it.
  EXPECT_EQ(m.ModelName(B5::Type, std::string(1, '\0'), 0x0100, known), "KX9");
  // The flag is still true from the calls above, so the check below holds only if ModelName clears
  // it for a foreign type.
  EXPECT_EQ(m.ModelName(0xA4D380, "-A", 0x0200, known), "");
  EXPECT_FALSE(known);
}

// The pages of both types take their texts from the section of B5-12-F0.
TEST(B5Module, BothTypesUseOneLanguageSection)
{
  for (uint32_t type : {B5::Type, B5::TypeD}) {
    B5Rig rig;
    ASSERT_EQ(rig.NewB5(1, 0, type), CreateeepGoOn);
    ASSERT_FALSE(rig.window.brand.empty());
    EXPECT_EQ(rig.window.brand.back(), "B512F0");
  }
}

TEST(B5Module, ActionKindsFromVersion150)
{
  const std::pair<int, int> cases[] = {{0x0100, 2}, {0x0132, 3}, {0x0201, 3}};
  for (auto [version, kinds] : cases) {
    B5Rig rig;
    ASSERT_EQ(rig.NewB5(version >> 8, version & 0xFF), CreateeepGoOn);
    EXPECT_EQ(rig.Module().ActionKindCount(), kinds) << std::hex << version;
  }
}

TEST(B5Module, ANewConfigurationAsksForTheOptions)
{
  std::vector<std::tuple<bool, char, std::string>> asked;
  // NewB5 passes empty options, which makes the module ask this chooser. The answer sets just the
  // variant, so the board and the expansion keep the defaults of the result.
  B5Rig rig([&](bool allowT, char variant, const std::string& expansion, b5::TB5OptsResult& r) {
    asked.emplace_back(allowT, variant, expansion);
    r.VariantLetter = 'D';
    return b5::kModalOk;
  });
  ASSERT_EQ(rig.NewB5(2, 1), CreateeepGoOn);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_tuple(false, 'A', std::string()));
  // The answer has to reach three places: the stored identity text, the module's parsed options
  // and the frame.
  EXPECT_EQ(rig.controller->GetImage().Identity().OptionText, "-D");
  EXPECT_EQ(rig.Module().Options.Variant, 'D');
  EXPECT_GE(rig.frameLog->optionsApplied, 1);
}

TEST(B5Module, CancellingTheOptionsAbandonsTheConfiguration)
{
  B5Rig rig([](bool, char, const std::string&, b5::TB5OptsResult&) { return b5::kModalCancel; });
  EXPECT_EQ(rig.NewB5(2, 1), CreateeepCancel);
  EXPECT_EQ(rig.controller->CurrentModule(), nullptr);
}

TEST(B5Module, DefaultsOfVersion2)
{
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(2, 1), CreateeepGoOn);
  B5& m = rig.Module();
  const TB5Settings& s = m.Settings;
  EXPECT_EQ(s.StationFlags->GetValue(), 0x70);
  EXPECT_EQ(s.SmsAttempts->GetValue(), 0);
  EXPECT_EQ(s.CallAttempts->GetValue(), 0);
  EXPECT_EQ(s.ReservedInputs->GetValue(), 0);
  EXPECT_EQ(s.Port.speed->GetValue(), 65500);
  EXPECT_EQ(s.Port.format->GetValue(), 2);
  EXPECT_EQ(s.Port.flow->GetValue(), 0);
  EXPECT_EQ(s.AliveFlags->GetValue(), 0);
  EXPECT_EQ(s.AlivePeriods[0]->GetValue(), 13509);
  EXPECT_EQ(s.AlivePeriods[1]->GetValue(), 13509);
  // Indices 0 to 10 are the X inputs and 11 is the power input, so 12 is the first index past the
  // end and must give null.
  for (int j = 0; j < 12; ++j) {
    ASSERT_NE(m.DigitalInput(j), nullptr) << j;
    EXPECT_EQ(m.DigitalInput(j)->Flags->GetValue(), 8) << j;
    EXPECT_EQ(m.DigitalInput(j)->DelayLH->GetValue(), 16) << j;
    EXPECT_EQ(m.DigitalInput(j)->DelayHL->GetValue(), 16) << j;
  }
  EXPECT_EQ(m.DigitalInput(12), nullptr);
  EXPECT_EQ(m.DigitalInput(11)->Caption, "PWW");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.DigitalOutput(i)->Flags->GetValue(), 2) << i;
    EXPECT_EQ(m.DigitalOutput(i)->Pulse->GetValue(), 16) << i;
    EXPECT_EQ(m.DigitalOutput(i)->Caption, "Y" + std::to_string(i + 1));
  }
  EXPECT_NE(m.ActionList(B5::AliveA), nullptr);
  EXPECT_NE(m.ActionList(B5::AliveB), nullptr);
  // The power input's transitions are its own events.
  EXPECT_EQ(m.ActionList(11), m.DigitalInput(11)->ActionsLH);
  // An input's HL list has the code 256 plus its index, here 256 + 11 = 267.
  EXPECT_EQ(m.ActionList(267), m.DigitalInput(11)->ActionsHL);
  EXPECT_EQ(m.ActionList(0xFF00), nullptr);
  // The analog inputs by list index carry their codes and captions.
  EXPECT_EQ(m.AnalogInput(0)->Caption, "PWR");
  EXPECT_EQ(m.AnalogInput(0)->CaptionKey, "CaptionPWR");
  // List index and code part after index 3: index 4 already has code 32.
  EXPECT_EQ(m.AnalogInput(4)->Number, 32);
  EXPECT_EQ(m.AnalogInput(19)->Caption, "A212");
  EXPECT_FALSE(m.AnalogInput(4)->KindByJumpers);
}

TEST(B5Module, Version1HasNoAliveSettingsAndIsFiveBytesShorter)
{
  B5Rig one, two;
  ASSERT_EQ(one.NewB5(1, 0), CreateeepGoOn);
  ASSERT_EQ(two.NewB5(2, 1), CreateeepGoOn);
  EXPECT_EQ(one.Module().Settings.StationFlags->GetValue(), 0x40);
  EXPECT_EQ(one.Module().Settings.AliveFlags, nullptr);
  EXPECT_EQ(one.Module().ActionList(B5::AliveA), nullptr);
  const std::vector<uint8_t> a = one.Image(), b = two.Image();
  EXPECT_EQ(a.size() + 5, b.size());
  EXPECT_EQ(TableWord(a, 0), TableWord(b, 0));
  // Word 0 is equal in both images and words 1 to 7 each move by five. The extra bytes of version
  // 2 therefore lie in the static data, ahead of the first array; an array that changed its length
  // would break the words after it.
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(TableWord(a, k) + 5, TableWord(b, k)) << k;
  const std::string xml = one.SaveXml();
  EXPECT_EQ(xml.find("AliveEnable0"), std::string::npos);
  EXPECT_EQ(xml.find("MentionGSM"), std::string::npos);
  EXPECT_NE(two.SaveXml().find("<MentionGSM>True</MentionGSM>"), std::string::npos);
}

TEST(B5Module, BothTypesWriteTheSameSignature)
{
  for (uint32_t type : {B5::Type, B5::TypeD}) {
    B5Rig rig;
    ASSERT_EQ(rig.NewB5(1, 0, type), CreateeepGoOn);
    const std::vector<uint8_t> image = rig.Image();
    // The first three bytes are the type, low byte first: 0xB512F0, even when the configuration
    // was created as TypeD. These six bytes cannot tell the two types apart.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 10),
              (std::vector<uint8_t>{0xF0, 0x12, 0xB5, 0x01, 0x00, 0x00}));
  }
}

// The event array's references in ascending code order.
TEST(B5Module, EventArrayInCodeOrder)
{
  for (int major : {1, 2}) {
    B5Rig rig;
    ASSERT_EQ(rig.NewB5(major, major == 2 ? 1 : 0), CreateeepGoOn);
    // A list's reference is written with its body: disabled, every list has one.
    for (int code = 0; code <= 0xFFFF; ++code)
      if (VActionList* list = code <= 0x01FF || (code >= 0x1000 && code <= 0x10FF) || (code >= 0x8000 && code <= 0x85FF) ||
                                      code >= 0xFF00
                                  ? rig.Module().ActionList(uint16_t(code))
                                  : nullptr)
        list->Flags = 0;
    const std::vector<uint8_t> image = rig.Image();
    std::vector<int> codes;
    // Entries are six bytes long. Code 0 is a real code, the LH list of the first digital input,
    // so a zero code alone cannot end the array; the word after it must be zero too.
    for (size_t at = TableWord(image, 5); Word(image, at) != 0 || Word(image, at + 2) != 0; at += 6)
      codes.push_back(Word(image, at));
    std::vector<int> expected;
    for (int i = 0; i <= 11; ++i) expected.push_back(i);
    for (int i = 0; i <= 11; ++i) expected.push_back(256 + i);
    for (int n = 0; n < 128; ++n) expected.push_back(0x1000 + n);
    // The block k is the outer loop because its step of 0x100 is larger than the highest input
    // code, 75. For k = 5 and the last input the code is 0x8000 + 0x500 + 0x4B = 0x854B.
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < b5::kAnalogInputCount; ++i) expected.push_back(0x8000 + 0x100 * k + b5::AnalogInputCode(i));
    for (int s : {0xFF02, 0xFF03, 0xFF04}) expected.push_back(s);
    // Version 1 ends at 0xFF04 with 275 codes; version 2 has 277.
    if (major == 2) expected.insert(expected.end(), {0xFF10, 0xFF11});
    EXPECT_EQ(codes, expected) << major;
  }
}

TEST(B5Module, ReservedEightBlocksTheInputsWhileTheOptionIsOn)
{
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(2, 1), CreateeepGoOn);
  B5& m = rig.Module();
  m.Settings.ReservedInputs->LoadValue(8);
  EXPECT_EQ(rig.frameLog->reserved.back(), std::make_pair(8, 8));
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(m.DigitalInput(i)->Caption, "X" + std::to_string(i + 1) + (i < 8 ? "*" : "")) << i;

  // Changing the fake's option notifies nobody, so the test calls ReservedInputsChanged itself
  // with the same count. The blocked inputs then drop to 0 and lose their stars, while the events
  // stay reserved at 8.
  rig.frameLog->block = false;
  m.ReservedInputsChanged(m.ReservedCount);
  EXPECT_EQ(rig.frameLog->reserved.back(), std::make_pair(0, 8));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(m.DigitalInput(i)->Caption, "X" + std::to_string(i + 1)) << i;
}

TEST(B5Module, TheReservedCountLoadsOnlyFromItsTable)
{
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(2, 1), CreateeepGoOn);
  std::string xml = rig.SaveXml();
  // Finding this text also shows that a new configuration saves a count of 0. It is 24 characters
  // long, the length replaced below, and the position holds for both rounds because each edits its
  // own copy.
  const size_t at = xml.find("<VDigInCfg>0</VDigInCfg>");
  ASSERT_NE(at, std::string::npos);
  for (auto [text, value] : {std::pair{"5", 5}, {"1", 0}}) {
    std::string changed = xml;
    changed.replace(at, 24, std::string("<VDigInCfg>") + text + "</VDigInCfg>");
    B5Rig back;
    ASSERT_TRUE(back.LoadXml(changed));
    EXPECT_EQ(back.Module().Settings.ReservedInputs->GetValue(), value) << text;
  }
}

TEST(B5Module, ChangedOptionsKeepTheReservedCount)
{
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(2, 1), CreateeepGoOn);
  B5& m = rig.Module();
  // The count is set before the options change, so that the change has something to lose. Index 3
  // is X4, the last of the four reserved inputs.
  m.Settings.ReservedInputs->LoadValue(4);
  m.ApplyOptions("-D + KX9BOA-2A");
  EXPECT_EQ(m.ReservedCount, 4);
  EXPECT_EQ(m.DigitalInput(3)->Caption, "X4*");
  EXPECT_TRUE(m.DigitalInputAvailable(9));
  EXPECT_FALSE(m.AnalogInput(3)->Enabled);  // A1 is the variant A's
  EXPECT_FALSE(m.AnalogInput(1)->Enabled);
  // Going back to variant A must withdraw X10 and X11 (indices 9 and 10) but leave X9.
  m.ApplyOptions("-A");
  EXPECT_FALSE(m.DigitalInputAvailable(9));
  EXPECT_FALSE(m.DigitalInputAvailable(10));
  EXPECT_TRUE(m.DigitalInputAvailable(8));
  EXPECT_TRUE(m.AnalogInput(3)->Enabled);
}

TEST(B5Module, TextConstraints)
{
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(2, 1), CreateeepGoOn);
  B5& m = rig.Module();
  m.DigitalOutput(0)->Texts[0]->SetValue("=Pump 1");
  // The literal is split because a hex escape takes in the hex digits that follow it: the "e"
  // would otherwise become part of \xC8.
  m.Settings.StationName->SetValue("\xC8" "erpadlo");  // windows-1250 C with caron
  m.Settings.PIN->SetValue("12a4");
  // The raw texts are cut to what each setting permits by the time this returns, so the values are
  // read after it: the PIN loses its letter and the output text its "=" and its space.
  rig.controller->SettingsRoot()->RequestAccept();
  EXPECT_EQ(m.DigitalOutput(0)->Texts[0]->GetBytes(), "Pump1");
  EXPECT_EQ(m.Settings.StationName->GetBytes(), "Cerpadlo");
  EXPECT_EQ(m.Settings.PIN->GetBytes(), "124");
  m.Settings.StationName->SetValue("WELL/7:<x>.");
  rig.controller->SettingsRoot()->RequestAccept();
  EXPECT_EQ(m.DefaultFileName(), "WELL7x");
}

// An A4 configuration imported into a B5 of variant D without boards: only the supply input has a
// place, and it goes to PWR.
TEST(B5Import, A4AnalogInputsFillTheInstalledOnes)
{
  A4Rig a4;
  ASSERT_EQ(a4.New(0xA4D380), CreateeepGoOn);
  VPluggedMemoryMapA4__D3__80& old = a4.Module();
  old.AnalogInput(0)->NameSetting.SetValue("TEMP");
  old.AnalogInput(12)->NameSetting.SetValue("SUPPLY");
  old.DigitalInput(2)->Name->SetValue("DOOR");
  a4.controller->SettingsRoot()->RequestAccept();
  const std::string xml = a4.SaveXml();

  // Both variants get the same old file. SUPPLY, the old input 12, goes to PWR each time; TEMP,
  // the old input 0, finds a place only in A1, which variant A has and D lacks.
  for (const char* options : {"-D", "-A"}) {
    B5Rig rig({}, {A4ModuleClass()});
    ASSERT_EQ(rig.NewB5WithOptions(options), CreateeepGoOn);
    B5& m = rig.Module();
    QBuffer stream;
    stream.setData(xml.data(), qsizetype(xml.size()));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    ASSERT_TRUE(m.ImportXml(rig.controller->GetXml(), stream, 0xA4D380, 2, 0));
    // The import works on the XML document. This pass carries the document into the settings,
    // which the checks below read.
    rig.controller->SettingsRoot()->DoPass(spLoadFromXml);
    EXPECT_EQ(m.AnalogInput(0)->NameSetting.GetBytes(), "SUPPLY") << options;
    EXPECT_EQ(m.AnalogInput(3)->NameSetting.GetBytes(), options[1] == 'A' ? "TEMP" : "") << options;
    for (int k = 4; k < b5::kAnalogInputCount; ++k) EXPECT_EQ(m.AnalogInput(k)->NameSetting.GetBytes(), "") << k;
    EXPECT_EQ(m.DigitalInput(2)->Name->GetBytes(), "DOOR");
  }
}

TEST(B5Import, AnOldFileThatDoesNotParseIsHandedOnUnchanged)
{
  B5Rig rig;
  ASSERT_EQ(rig.NewB5(2, 1), CreateeepGoOn);
  QBuffer stream;
  // 26 is the exact length of this text. Both elements are left open, so the parser fails at its
  // end.
  stream.setData("<EEPROMmap><configuration>", 26);
  ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
  rig.Module().DigitalInput(0)->Name->SetValue("KEPT");
  rig.Module().ImportXml(rig.controller->GetXml(), stream, 0xA4D380, 2, 0);
  EXPECT_EQ(rig.Module().DigitalInput(0)->Name->GetBytes(), "KEPT");
  // Besides the setting, the document itself must survive the failed import with its full list of
  // analog inputs.
  EXPECT_EQ(rig.controller->GetXml().FindPath("configuration/AnalogInputs", false)->GetChildCount(), 20);
}

} // namespace
} // namespace kxtest
