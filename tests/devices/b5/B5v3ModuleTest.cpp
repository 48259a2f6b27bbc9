// The B5 module of version 3: identity, scores, options, the input slots, variants and the battery
// input's texts.
#include "B5v3Rig.h"

#include "analog/AinPool.h"
#include "analog/VOneAnaInput7.h"
#include "lists/VActionList.h"
#include "model/VSettingVarByteArray.h"

namespace kxtest {
namespace {

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;

TEST(B5v3Module, TypesVersionsAndModelNames)
{
  B5v3Rig rig;
  B5v3& m = rig.Module();
  // Types and versions are read by counting an index up from 0 until the sentinel comes. For a
  // type the module does not serve, such as 0xB51280, the sentinel already comes at index 0.
  EXPECT_EQ(m.DeviceType(0), B5v3::Type);
  EXPECT_EQ(m.DeviceType(1), kNoMoreTypes);
  EXPECT_EQ(m.DeviceVersion(B5v3::Type, 0), 0x0300);
  EXPECT_EQ(m.DeviceVersion(B5v3::Type, 1), kNoMoreVersions);
  EXPECT_EQ(m.DeviceVersion(0xB51280, 0), kNoMoreVersions);
  bool known = false;
  EXPECT_EQ(m.ModelName(B5v3::Type, "-T + KX-EXP", 0x0300, known), "KX9-T + KX-EXP");
  EXPECT_TRUE(known);
  // The option text here is one NUL byte, which a plain literal could not pass, since it would
  // convert to an empty string. It adds no suffix to the name.
  EXPECT_EQ(m.ModelName(B5v3::Type, std::string(1, '\0'), 0x0300, known), "KX9");
  EXPECT_EQ(m.ModelName(0xB51280, "-A", 0x0300, known), "");
  // The flag was still true from the calls above, so this shows that an unknown type clears it.
  EXPECT_FALSE(known);
}

TEST(B5v3Module, ScoresAndBuildsOnlyItsMajor)
{
  struct Case {
    uint32_t type;
    int major, minor;
    int score;
    bool built;
  };
  // The minor costs nothing: 3.7 gets the full score. Another major of the same type still scores,
  // at about a quarter of that, but builds nothing; another type scores 0.
  const Case cases[] = {{B5v3::Type, 3, 7, 4000000, true},
                        {B5v3::Type, 2, 1, 997000, false},
                        {B5v3::Type, 4, 0, 1003000, false},
                        {0xB51280, 3, 0, 0, false},
                        {0xA4D380, 3, 0, 0, false}};
  for (const Case& c : cases) {
    // A rig for each case, because Built is state that Match leaves in the module.
    B5v3Rig rig;
    EXPECT_EQ(rig.Module().Match(c.type, "-A", uint8_t(c.major), uint8_t(c.minor), true), c.score) << c.major;
    EXPECT_EQ(rig.Module().Built, c.built) << c.major;
    rig.Module().Teardown();
  }
}

TEST(B5v3Module, OptionsText)
{
  struct Case {
    const char* text;
    char variant;
    const char* board;
    const char* expansion;
    int digital, analog;
  };
  // The counts add up by board: -A has 1 analog input, 2A adds 2 and 7A adds 7, which makes 10.
  // EXP brings the digital inputs from 11 to 20, while 7A leaves them at 11. Case does not matter,
  // and an unknown letter falls back to A.
  const Case cases[] = {
      {"-d", 'D', "", "", 11, 1},
      {"-T + KX9BOA-4A + KX-EXP", 'T', "4A", "EXP", 20, 12},
      {"-T + kx9-exp", 'T', "", "EXP", 20, 8},
      {"-x", 'A', "", "", 11, 1},
      {"-A + KX9BOA-2A + KX9EXP-7A", 'A', "2A", "7A", 11, 10},
      // Repeated tokens name the same board once: the rows never outnumber the inputs.
      {"-T + KX-EXP + KX-EXP + KX9BOA-4A + KX9BOA-4A", 'T', "4A", "EXP", 20, 12},
      {"T + KX-EXP", 'Q', "", "", 11, 1},
  };
  for (const Case& c : cases) {
    b5::TB5Options o;
    // A letter that no text here asks for: it tells a variant left alone, as in the last case
    // without the leading dash, from one that fell back to A.
    o.Variant = 'Q';
    // The last two arguments admit the letter T and the expansion board; the call further down
    // omits them, and there T falls back to A like any unknown letter.
    b5::ParseOptions(c.text, o, "ADT", true);
    EXPECT_EQ(o.Variant, c.variant) << c.text;
    EXPECT_EQ(o.BoardText, c.board) << c.text;
    EXPECT_EQ(o.ExpansionText, c.expansion) << c.text;
    EXPECT_EQ(o.DigitalCount(), c.digital) << c.text;
    EXPECT_EQ(o.AnalogCount(), c.analog) << c.text;
  }
  // The earlier versions know neither T nor the expansion board.
  b5::TB5Options v2;
  b5::ParseOptions("-T + KX-EXP", v2);
  EXPECT_EQ(v2.Variant, 'A');
  EXPECT_EQ(v2.ExpansionText, "");
}

TEST(B5v3Module, ANewConfigurationTakesTheDialogsChoice)
{
  struct Case {
    char letter;
    const char* expansion;
    int modal;
    const char* options;
  };
  // The letter X is no variant, so an accepted dialog that returns it still yields -A.
  const Case cases[] = {{'T', "EXP", b5::kModalOk, "-T + KX-EXP"}, {'D', "", b5::kModalOk, "-D"}, {'X', "", b5::kModalOk, "-A"}};
  for (const Case& c : cases) {
    bool offeredT = false;
    // The chooser writes to a local by reference, so the flag is declared before the rig. It
    // starts false and turns true only if the dialog was really asked and T was allowed.
    B5v3Rig rig([&](bool allowT, char, const std::string&, b5::TB5OptsResult& r) {
      offeredT = allowT;
      r.VariantLetter = c.letter;
      r.ExpansionText = c.expansion;
      return c.modal;
    });
    // No option text is passed, which leaves the choice to the chooser.
    ASSERT_EQ(rig.NewV3(), CreateeepGoOn);
    EXPECT_TRUE(offeredT);
    EXPECT_EQ(rig.controller->GetImage().Identity().OptionText, c.options);
  }
  B5v3Rig cancelled([](bool, char, const std::string&, b5::TB5OptsResult&) { return b5::kModalCancel; });
  EXPECT_EQ(cancelled.NewV3(), CreateeepCancel);
  EXPECT_EQ(b5::OptionsFromDialogV3(7, {}), "");
}

TEST(B5v3Module, InputSlotsAndTheirSecondNumbering)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-T + KX-EXP"), CreateeepGoOn);
  B5v3& m = rig.Module();
  // Needed before the comparison below, which two null pointers would also pass.
  ASSERT_NE(m.DigitalInput(12), nullptr);
  // The same object under two numbers: 64 is slot 12, and by the same offset of 52 the 73 below is
  // slot 21.
  EXPECT_EQ(m.DigitalInput(64), m.DigitalInput(12));
  EXPECT_EQ(m.DigitalInput(12)->Caption, "X201");
  EXPECT_EQ(m.DigitalInput(20)->Caption, "X209");
  EXPECT_EQ(m.DigitalInput(73)->Caption, "COMM STATE");
  EXPECT_EQ(m.DigitalInput(11)->Caption, "PWW");
  EXPECT_EQ(m.DigitalInput(22), nullptr);
  EXPECT_EQ(m.DigitalInput(-1), nullptr);
  ASSERT_NE(m.AnalogInput(64), nullptr);
  EXPECT_EQ(m.AnalogInput(64)->Index, 8);
  EXPECT_EQ(m.AnalogInput(64)->Caption, "A201");
  // The analog second numbering starts at 64 for slot 8 but ends before 72, although the slots
  // themselves run on to 19 (A212).
  EXPECT_EQ(m.AnalogInput(72), nullptr);
  EXPECT_EQ(m.AnalogInput(20), nullptr);
  const std::pair<int, const char*> captions[] = {{0, "PWR"}, {1, "CAP"}, {2, "BAT"}, {3, "A1"},
                                                  {4, "VBAT"}, {5, "A102"}, {7, "A104"}, {19, "A212"}};
  for (auto [index, caption] : captions) EXPECT_EQ(m.AnalogInput(index)->Caption, caption);
  // The transitions of X201 are the events of its code.
  EXPECT_EQ(m.DigitalInput(12)->ActionsLH, m.ActionList(64));
  EXPECT_EQ(m.DigitalInput(21)->ActionsHL, m.ActionList(506));
  EXPECT_EQ(m.ActionKindCount(), 3);
}

TEST(B5v3Module, OptionsAloneChangeTheVariant)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-D"), CreateeepGoOn);
  B5v3& m = rig.Module();
  EXPECT_TRUE(m.DigitalInputAvailable(9));
  EXPECT_FALSE(m.DigitalInputAvailable(B5v3::kCommState));
  EXPECT_FALSE(m.AnalogInput(3)->Enabled);
  // Creating the configuration may already have told the frame, so the test compares with the
  // count so far instead of a fixed number.
  const int applied = rig.frameLog->optionsApplied;
  m.ApplyOptions("-T");
  EXPECT_EQ(rig.frameLog->optionsApplied, applied + 1);
  EXPECT_FALSE(m.DigitalInputAvailable(9));
  EXPECT_TRUE(m.DigitalInputAvailable(B5v3::kCommState));
  EXPECT_TRUE(m.AnalogInput(3)->Enabled);
  // The variant sets the kind of A1 as well as its availability: 7 under T, and 1 again once -A is
  // applied below.
  EXPECT_EQ(m.AnalogInput(3)->Kind.GetValue(), 7);
  // T turns off slots 1 and 2 (CAP and BAT), while D turned off slot 3 (A1).
  EXPECT_FALSE(m.AnalogInput(1)->Enabled);
  EXPECT_FALSE(m.AnalogInput(2)->Enabled);
  m.ApplyOptions("-A");
  EXPECT_EQ(m.AnalogInput(3)->Kind.GetValue(), 1);
}

TEST(B5v3Module, TheBatteryInputCarriesTheLanguagesTexts)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-A"), CreateeepGoOn);
  VOneAnaInput7& battery = *rig.Module().AnalogInput(2);
  // A new configuration has them as a loaded one (the rig's language answers with its keys).
  EXPECT_EQ(battery.NameSetting.GetBytes(), "B5__12__F0_overrideA2");
  // One zone by default: only its name is given.
  ASSERT_EQ(battery.States.Items.size(), 1u);
  // The item is read by index, which is why the size check above is an ASSERT that ends the test.
  EXPECT_EQ(battery.States.Items[0], "B5__12__F0_overrideA2l");
  // A file with the language's texts loads without a word.
  B5v3Rig same;
  ASSERT_TRUE(same.LoadXml(rig.SaveXml()));
  EXPECT_TRUE(same.controller->LoadChanges().empty()) << (same.controller->LoadChanges().empty() ? "" : same.controller->LoadChanges()[0]);

  battery.NameSetting.SetValue("Other");
  rig.controller->SettingsRoot()->RequestAccept();
  const std::string xml = rig.SaveXml();
  // Makes sure the foreign name really reached the file; otherwise the load below would have
  // nothing to replace and would prove nothing.
  ASSERT_NE(xml.find("Other"), std::string::npos);

  B5v3Rig back;
  ASSERT_TRUE(back.LoadXml(xml));
  EXPECT_EQ(back.Module().AnalogInput(2)->NameSetting.GetBytes(), "B5__12__F0_overrideA2");
  // The load tells the replaced name, once; it is no load problem, which would stop a write.
  ASSERT_EQ(back.controller->LoadChanges().size(), 1u);
  // A search from position 0 only is a test for the prefix. The line begins with the key itself
  // because the rig's language has no text for it.
  EXPECT_EQ(back.controller->LoadChanges()[0].rfind("B5__12__F0_overrideTold", 0), 0u) << back.controller->LoadChanges()[0];
  EXPECT_TRUE(back.controller->LoadProblems().empty());
}

} // namespace
} // namespace kxtest
