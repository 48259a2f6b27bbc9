// The 19-D3-82 module and its A2-D3-80 / A3-D3-80 variants without frames: scores, the menu, the
// three layouts, the default scales, the event table of generation 3, XML round trips and what
// only the image keeps.
#include "AnalogUnitRig.h"
#include "model/ModelServices.h"

#include "controller/VUniModule.h"
#include "foundation/HexText.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSettingVarByteArray.h"
#include "model/VSettingWord.h"
#include "support/GoldenFile.h"
#include "support/TestPaths.h"

#include <numeric>

namespace kxtest {
namespace {

using U19 = VPluggedMemoryMap19__D3__82;
using UA2 = VPluggedMemoryMapA2__D3__80_v1;
using UA3 = VPluggedMemoryMapA3__D3__80_v1;

// Cuts the image into rows of 32 bytes, so a golden mismatch shows up near the offset that
// changed. The last row is shorter when the size is no multiple of 32, and an empty image gives
// empty text.
std::string UnitHexLines(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32)
    text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

// Low byte first, the order of the address words in the header. There is no bounds check, so the
// caller must know that at + 1 lies inside the image.
int UnitWordLH(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// The sum starts at 1, not 0, and keeps its low eight bits. The caller passes as count the offset
// of the check byte itself, so the sum covers the bytes before it.
uint8_t UnitCheckByte(const std::vector<uint8_t>& b, size_t count)
{
  return uint8_t(std::accumulate(b.begin(), b.begin() + long(count), 1));
}

// ---------------------------------------------------------------------------------------------
// Identity and scores

struct UnitScoreCase {
  // The last field is the generation expected after a building match. A case may have a nonzero
  // score and still build nothing, so the score alone does not tell whether the module is usable.
  uint32_t type;
  int major, minor;
  int score;
  int generation;  // 0: nothing built
};

class UnitScore : public ::testing::TestWithParam<UnitScoreCase> {};

// Runs the same match twice, first as a mere question and then as a request to build. Both must
// give the same score, but the first must leave the generation at 0.
TEST_P(UnitScore, PicksTheGenerationByMajorVersion)
{
  const UnitScoreCase c = GetParam();
  AnalogUnitRig rig;
  VAnalogUnitMap& module = rig.Built(c.type);
  EXPECT_EQ(module.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), false), c.score);
  EXPECT_EQ(module.Unit.Generation, 0);
  EXPECT_EQ(module.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  EXPECT_EQ(module.Unit.Generation, c.generation);
  if (c.generation) {
    // The output count follows the type, not the generation: 4 for the 19-D3-82 and 8 for both
    // variants.
    EXPECT_EQ(module.OutputCount(), c.type == U19::Type ? 4 : 8);
    EXPECT_EQ(module.Unit.Variant, c.type != U19::Type);
    module.Teardown();
    // The counts are added so that one check covers the five kinds of element; a list that
    // Teardown forgot makes the sum nonzero.
    EXPECT_EQ(module.InputCount() + module.OutputCount() + module.AnalogCount() + module.PhoneCount() +
                  module.CounterCount(),
              0);
    EXPECT_EQ(module.Frame(), nullptr);
    // The frame must be hidden exactly once on the way down, and the module must no longer hand it
    // out afterwards.
    EXPECT_EQ(rig.frameLog->hides, 1);
  }
}

// A served version scores 4000000. A version that is too new scores 1000000 plus the newest one
// served, so 4.0 gives 1000000 + 3 * 1000 + 0 = 1003000. One that is too old scores 1000000 minus
// the oldest, so 0.50 gives 1000000 - 1007 = 998993. Too new still builds something, and for the
// 19-D3-82 that is generation 2 although the score names 3.00; too old builds nothing.
INSTANTIATE_TEST_SUITE_P(Table, UnitScore,
                         ::testing::Values(UnitScoreCase{U19::Type, 1, 9, 4000000, 1},
                                           UnitScoreCase{U19::Type, 2, 0, 4000000, 2},
                                           UnitScoreCase{U19::Type, 3, 5, 4000000, 3},
                                           UnitScoreCase{U19::Type, 4, 0, 1003000, 2},
                                           UnitScoreCase{U19::Type, 9, 0, 1003000, 2},
                                           UnitScoreCase{U19::Type, 0, 50, 998993, 0},
                                           UnitScoreCase{UA2::Type, 1, 40, 4000000, 1},
                                           UnitScoreCase{UA2::Type, 2, 10, 1001040, 1},
                                           UnitScoreCase{UA2::Type, 0, 40, 998960, 0},
                                           UnitScoreCase{UA3::Type, 1, 40, 4000000, 1},
                                           UnitScoreCase{UA3::Type, 3, 0, 1001040, 1},
                                           UnitScoreCase{0x23D382, 1, 7, 0, 0}));

// A file or device too new or too old is told the newest or oldest version the module serves.
TEST(UnitScore, ARefusedVersionNamesTheVersionsServed)
{
  // The version is read back out of the score: 9.0 scores 1003000, which reads 3.00, and 0.50
  // scores 998993, which reads 1.07.
  AnalogUnitRig rig;
  EXPECT_EQ(ScoreVersionText(rig.Unit19().Match(U19::Type, std::string(1, '\0'), 9, 0, false)), "3.00");
  EXPECT_EQ(ScoreVersionText(rig.Unit19().Match(U19::Type, std::string(1, '\0'), 0, 50, false)), "1.07");
}

TEST(UnitScore, ForeignTypesScoreNothingInAnyModule)
{
  // The build flag is set here, so a module that ignored the type would leave a nonzero generation
  // behind. The sum at the end shows that none of the three built anything.
  AnalogUnitRig rig;
  EXPECT_EQ(rig.Unit19().Match(UA2::Type, std::string(1, '\0'), 1, 40, true), 0);
  EXPECT_EQ(rig.A2().Match(U19::Type, std::string(1, '\0'), 1, 7, true), 0);
  EXPECT_EQ(rig.A3().Match(UA2::Type, std::string(1, '\0'), 1, 40, true), 0);
  EXPECT_EQ(rig.Unit19().Unit.Generation + rig.A2().Unit.Generation + rig.A3().Unit.Generation, 0);
}

// Walks the modules the way a menu would: types until kNoMoreTypes, then the versions of each type
// until kNoMoreVersions. Version 3.00 can be created and loaded but is not among the entries
// offered.
TEST(UnitIdentity, TheMenuOffersKXADC3TwiceAndEachVariantOnce)
{
  AnalogUnitRig rig;
  std::vector<std::string> menu;
  for (int m = 0; m < 3; ++m) {
    VPluggedMemoryMap& module = *rig.controller->Module(m);
    for (int t = 0; module.DeviceType(t) != kNoMoreTypes; ++t) {
      const uint32_t type = module.DeviceType(t);
      for (int v = 0; module.DeviceVersion(type, v) != kNoMoreVersions; ++v) {
        // Reset for every entry, so that a flag left true by the entry before cannot hide a name
        // the module does not know.
        bool known = false;
        const int version = module.DeviceVersion(type, v);
        const std::string name = module.ModelName(type, {}, uint16_t(version), known);
        EXPECT_TRUE(known);
        // A version carries the major number in its high byte and the minor number in its low
        // byte, so 0x0128 is 1.40 and 0x0200 is 2.00.
        menu.push_back(name + " V" + DeviceVersionText(version >> 8, version & 0xFF));
      }
    }
  }
  EXPECT_EQ(menu, (std::vector<std::string>{"KXADC3 V1.07", "KXADC3 V2.00", "KXA37 V1.40", "KXA37K V1.40"}));
  // Starts as true, so the check for false proves that ModelName clears the flag and does not
  // merely leave it alone.
  bool known = true;
  EXPECT_EQ(rig.A2().ModelName(UA2::Type, {}, 0x0200, known), "");
  EXPECT_FALSE(known);
  EXPECT_EQ(rig.A3().ModelName(UA3::Type, {}, 0x0210, known), "");
  EXPECT_FALSE(known);
  EXPECT_EQ(rig.A3().ModelName(UA2::Type, {}, 0x0128, known), "");
  // The 19-D3-82 names a major version above those it serves, in line with the match that still
  // builds generation 2 for 4.0. The variants give an empty name for 2.x although their match
  // scores it.
  EXPECT_EQ(rig.Unit19().ModelName(U19::Type, {}, 0x0400, known), "KXADC3");
  EXPECT_TRUE(known);
}

// One rig creates a variant and then the plain unit, so flags, file name and output count must
// come from the module itself and not be left over from the configuration before.
TEST(UnitIdentity, TheVariantFlagBelongsToTheVariantInstancesOnly)
{
  AnalogUnitRig rig;
  ASSERT_EQ(rig.New(UA3::Type, 1, 40), 0);
  EXPECT_TRUE(rig.A3().VariantFlag());
  EXPECT_EQ(rig.A3().A3Flag(), 1);
  EXPECT_EQ(rig.A3().DefaultFileName(), "KXA37K");
  ASSERT_EQ(rig.New(U19::Type, 1, 7), 0);
  EXPECT_FALSE(rig.Unit19().VariantFlag());
  EXPECT_EQ(rig.Unit19().DefaultFileName(), "KXADC3");
  EXPECT_EQ(rig.Unit19().OutputCount(), 4);
}

// ---------------------------------------------------------------------------------------------
// New images

struct UnitImageCase {
  // The expected header layout of one identity. The test derives the offsets of the fixed bytes
  // and the check byte from the number of address words, so a wrong count shifts every header
  // check after it.
  const char* golden;
  uint32_t type;
  int major, minor;
  int words;         // address words in "pointers"
  int fixed;         // the first fixed byte
  int optionsLength; // of "eeOptions"
};

class UnitNewImage : public ::testing::TestWithParam<UnitImageCase> {};

// The golden comparison finds any change in the image; the checks after it say which rule of the
// header was broken.
TEST_P(UnitNewImage, HeaderOptionsAndTheGoldenImage)
{
  const UnitImageCase c = GetParam();
  AnalogUnitRig rig;
  ASSERT_EQ(rig.New(c.type, c.major, c.minor), 0);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_TRUE(MatchesGolden(AnalogUnitFixturesDir() + "/" + c.golden, UnitHexLines(image)));
  // "pointers": the words, (2 reserved bytes in generations 1 and 2,) the fixed bytes, the check byte;
  // reserved bytes fill the header to the used-length word at 62.
  const size_t fixedAt = size_t(2 * c.words + (c.words == 22 ? 2 : 0));
  // Checks the table row itself: 22 words end at 44, two reserved bytes follow, and the check byte
  // at 48 closes the block at 49. With 26 words and no reserved bytes the block ends at 55.
  EXPECT_EQ(fixedAt + 3, c.words == 22 ? 49u : 55u);
  EXPECT_EQ(image[fixedAt], c.fixed);
  EXPECT_EQ(image[fixedAt + 1], 37);
  // The check byte covers everything from offset 0 up to itself, so it has to be computed after
  // the address words and both fixed bytes are in place.
  EXPECT_EQ(image[fixedAt + 2], UnitCheckByte(image, fixedAt + 2));
  for (size_t a = fixedAt + 3; a < 62; ++a) EXPECT_EQ(image[a], 0) << a;
  // This length word has its high byte first, unlike the address words, so UnitWordLH would read
  // it the wrong way round.
  EXPECT_EQ(size_t(image[62] << 8 | image[63]), image.size());
  // "eeOptions" at 64, its length up to the two reserved runs before the first string group.
  EXPECT_EQ(UnitWordLH(image, 2 * 21), 64);
  // The first address word points at the first string group. Taking off the options' start at 64
  // and the 60 reserved bytes leaves the options' length; a length of 123 therefore needs the
  // address 247.
  EXPECT_EQ(UnitWordLH(image, 0) - 64 - 60, c.optionsLength);
  // The validity period's default, at offset 66 within the options.
  EXPECT_EQ(image[130], 169);
}

// Generation 2 differs from generation 1 in its first fixed byte and in options that are 32 bytes
// longer; generation 3 keeps generation 1's options but has 26 address words. The golden names
// give the version in hex, so 0128 is 1.40.
INSTANTIATE_TEST_SUITE_P(Identities, UnitNewImage,
                         ::testing::Values(UnitImageCase{"19D382-0107-new.hex", U19::Type, 1, 7, 22, 130, 123},
                                           UnitImageCase{"19D382-0200-new.hex", U19::Type, 2, 0, 22, 140, 155},
                                           UnitImageCase{"19D382-0300-new.hex", U19::Type, 3, 0, 26, 130, 123},
                                           UnitImageCase{"A2D380-0128-new.hex", UA2::Type, 1, 40, 22, 130, 127},
                                           UnitImageCase{"A3D380-0128-new.hex", UA3::Type, 1, 40, 22, 130, 127}));

// A new image holds what the final accept gives the thresholds: byte levels move their middle-high
// level to 1, word levels their low-middle level to -1; everything else but the validity period is 0.
TEST(UnitNewImage, OptionBytesAfterTheThresholdRule)
{
  // Compares the options from their offset 64 to their end, so index b in the expected bytes
  // stands for option offset b + 64. For a length of 123 that is 59 bytes.
  for (const auto& [major, length] : {std::pair{1, 123}, std::pair{2, 155}, std::pair{3, 123}}) {
    AnalogUnitRig rig;
    ASSERT_EQ(rig.New(U19::Type, major, 0), 0);
    const std::vector<uint8_t> image = rig.Image();
    std::vector<uint8_t> expected(size_t(length - 64), 0);
    // Index 2 is option offset 66, image offset 130: the validity period.
    expected[2] = 169;
    // Offsets 86 to 101 hold eight words of -1, which are sixteen 0xFF bytes, one word for each
    // analog input. In the other generations offsets 94 to 101 hold eight single bytes of 1.
    if (major == 2)
      for (size_t b = 86 - 64; b < 102 - 64; ++b) expected[b] = 0xFF;
    else
      for (size_t b = 94 - 64; b < 102 - 64; ++b) expected[b] = 1;
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 128, image.begin() + 64 + length), expected) << "major " << major;
  }
}

// ---------------------------------------------------------------------------------------------
// Scales

TEST(UnitScales, WithoutADescriptorFileTheBuiltInTablesHold)
{
  struct Row {
    const char* unit;
    int shownMin, shownMax;
  };
  // Creates a new configuration and turns each analog input's scale into one line of text, so that
  // a whole table can be compared at once. The shown ends are whole numbers without the decimal
  // point: 0..1000/1 means 0.0 to 100.0.
  const auto scales = [](AnalogUnitRig& rig, uint32_t type, int major) {
    std::vector<std::string> rows;
    EXPECT_EQ(rig.New(type, major, 0), 0);
    for (const TAnalogUnitAnalog& a : rig.Built(type).Unit.Analogs)
      rows.push_back(a.Scale.UnitUtf8 + " " + std::to_string(a.Scale.ShownMin()) + ".." +
                     std::to_string(a.Scale.ShownMax()) + "/" + std::to_string(a.Scale.Decimals));
    return rows;
  };
  AnalogUnitRig rig;
  // The blank before each unit is part of the unit text and separates it from the number.
  const std::vector<std::string> gen1{" V 0..1000/1",   " V 0..1000/1",   " V 0..1000/1",   " mA 0..2000/1",
                                      " mA 0..2000/1",  " °C 0..100/0", " °C 0..100/0", " V 0..2750/1"};
  EXPECT_EQ(scales(rig, U19::Type, 1), gen1);
  EXPECT_EQ(scales(rig, U19::Type, 3), gen1);
  EXPECT_EQ(scales(rig, UA2::Type, 1), gen1);
  // The A3 variant has a table of its own, while the A2 variant shares that of generation 1.
  EXPECT_EQ(scales(rig, UA3::Type, 1),
            (std::vector<std::string>{" °C 0..100/0", " °C 0..100/0", " °C 0..100/0", " °C 0..100/0",
                                      " V 0..1000/1", " V 0..1000/1", " V 0..1000/1", " V 0..2750/1"}));
  // Called for its side effect: it leaves the rig with a generation 2 configuration for the checks
  // that follow.
  scales(rig, U19::Type, 2);
  const TAnalogUnitAnalog& first = rig.Unit19().Unit.Analogs[0];
  EXPECT_EQ(first.Scale.RawLow, -32768);
  EXPECT_EQ(first.Scale.RawHigh, 32767);
  // The raw ends belong to the single input, not to the generation: input 1 spans the whole word,
  // while input 2 starts at -4000.
  EXPECT_EQ(rig.Unit19().Unit.Analogs[1].Scale.RawLow, -4000);
  // An analog input has either word levels or byte levels, and the pointers of the other kind are
  // null. Code that handles both must test the pointer first.
  EXPECT_NE(first.WordLevelLM, nullptr);
  EXPECT_EQ(first.ByteLevelLM, nullptr);
}

// A generation-2 line with the unit and three numbers: the raw ends are the word's whole range, and
// the file's levels read in that unit.
template <class Base> class PressureScales : public Base {
public:
  using Base::Base;

protected:
  // Replaces the descriptor file with text in memory, so the test does not depend on files in the
  // program's directory. Key 0 is the first analog input; its values are the unit, the number of
  // decimals and the two shown ends.
  TAnalogScales ReadScales(TAnalogDescriptorFile file) override
  {
    return AnalogScalesFromIni(file, VZelIniFile::FromBytes("[Analog Inputs]\n0=\" bar\", 2, 0, 10\n"));
  }
};

TEST(UnitScales, AGeneration2LineWithThreeNumbersSpansTheWholeWord)
{
  // A rig with this one module in place of the usual set. The inner factory supplies a fake frame,
  // and the cast of module 0 further down relies on this being the module registered here.
  DeviceRig rig({{"19__D3__82", [](VUniModule& owner, int enabled, int brand) {
                    return std::make_unique<PressureScales<U19>>(owner, enabled, brand, [](VOlderLayoutMap&) {
                      return std::make_unique<FakeOlderFrame>(std::make_shared<FakeOlderFrame::Log>());
                    });
                  }}});
  ASSERT_EQ(rig.New(U19::Type, 2, 0), 0);
  auto& unit = static_cast<U19&>(*rig.controller->Module(0)).Unit;
  const TAnalogScale& first = unit.Analogs[0].Scale;
  EXPECT_EQ(first.UnitUtf8, " bar");
  EXPECT_EQ(first.RawLow, -32768);
  EXPECT_EQ(first.RawHigh, 32767);
  // The end 10 with two decimals is held as 1000.
  EXPECT_EQ(first.ShownMax(), 1000);
  EXPECT_EQ(first.Origin, TAnalogScale::TOrigin::File);
  // Input 2 has no key: its built-in line.
  EXPECT_EQ(unit.Analogs[1].Scale.RawLow, -4000);
  // Puts the levels on the two raw ends, so the texts must be exactly the scale's ends, 10.00 and
  // 0.00 bar. The setting takes an unsigned word, so -32768 is passed as its bit pattern 0x8000.
  unit.Analogs[0].WordLevelMH->SetValue(32767);
  unit.Analogs[0].WordHystMH->SetValue(0);
  unit.Analogs[0].WordLevelLM->SetValue(uint16_t(-32768));
  // The values are accepted before saving, as saving is meant to show the accepted state.
  rig.controller->SettingsRoot()->RequestAccept();
  const std::string xml = rig.SaveXml();
  EXPECT_NE(xml.find("<Level2>10.00 bar</Level2>"), std::string::npos);
  EXPECT_NE(xml.find("<Level1>0.00 bar</Level1>"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Generation 3: users and events

TEST(UnitEvents, CodesNamesAndElementsFollowTheInputs)
{
  AnalogUnitRig rig;
  ASSERT_EQ(rig.New(U19::Type, 3, 0), 0);
  const TAnalogUnitSettings& u = rig.Unit19().Unit;
  ASSERT_NE(u.Users, nullptr);
  // A list's number is the index of its input, counted from 0, and not the event code.
  EXPECT_EQ(u.Inputs[2].UsersLH->Number(), 2);
  EXPECT_EQ(u.Analogs[7].UsersML->Number(), 7);
  // A user in the lists of input 3 (L->H) and analog input 2 (M->H) puts both events in the table.
  ASSERT_TRUE(u.Users->AddUser());
  u.Users->SetUserText(0, guName, "Jan");
  u.Users->SetUserText(0, guPhone, "+420602123456");
  // Members are added by the user's index in the global list, so the user must exist first.
  // Digital input n, counted from 0, has the codes 2n for low to high and 2n + 1 for high to low,
  // so this is event 4.
  ASSERT_TRUE(u.Inputs[2].UsersLH->AddMember(0));
  // Analog input n has four codes from 64 + 4n on, in the order low to middle, middle to high,
  // high to middle, middle to low. For n = 1 middle to high is 69.
  ASSERT_TRUE(u.Analogs[1].UsersMH->AddMember(0));
  // The four message events start at 130, so index 3 is event 133.
  ASSERT_TRUE(u.MessageUsers[3]->AddMember(0));
  rig.Accept();
  const std::string xml = rig.SaveXml();
  // The file lists events whether or not they have users: 5, 68 and 95 have none here and must
  // still appear.
  for (const char* id : {"4", "5", "68", "69", "70", "71", "95", "130", "133"})
    EXPECT_NE(xml.find(std::string("<Event id=\"") + id + "\">"), std::string::npos) << id;
  // Generation 3 replaces the phone numbers with user accounts, so the elements that belong to the
  // phone numbers must be missing from its file.
  EXPECT_EQ(xml.find("PhoneNumbers"), std::string::npos);
  EXPECT_EQ(xml.find("AllPhonesInternational"), std::string::npos);
  EXPECT_EQ(xml.find("StateX"), std::string::npos);
  // The event records of the image: code, reserved byte, list address; events without users are left out.
  const std::vector<uint8_t> image = rig.Image();
  // The address word at index 19 points at the event table. Its records are four bytes long, so
  // the three events with users stand at 0, 4 and 8, in rising order of code, and 0xFF at 12 ends
  // the table.
  const int events = UnitWordLH(image, 2 * 19);
  EXPECT_EQ(image[size_t(events)], 4);
  EXPECT_EQ(image[size_t(events + 4)], 69);
  EXPECT_EQ(image[size_t(events + 8)], 133);
  EXPECT_EQ(image[size_t(events + 12)], 0xFF);
}

TEST(UnitEvents, GroupNamesCarryTheCodeInHex)
{
  AnalogUnitRig rig;
  ASSERT_EQ(rig.New(U19::Type, 3, 0), 0);
  std::vector<std::string> names;
  // A std::function, because the walk has to call itself by name. It visits a node before its
  // children, so the names come out in the order of the tree.
  std::function<void(VEepSetting*)> walk = [&](VEepSetting* n) {
    if (auto* event = dynamic_cast<VOneEvent*>(n)) names.push_back(event->Name());
    if (auto* group = dynamic_cast<VEepSettingGroup*>(n))
      for (VEepSetting* child : group->Children()) walk(child);
  };
  walk(&rig.controller->GetImage().Root());
  // Eight digital inputs with two events, eight analog inputs with four, and four messages. The
  // codes have gaps between these blocks, so an index equals its code only in the first 16.
  ASSERT_EQ(names.size(), 16u + 32u + 4u);
  EXPECT_EQ(names[4], "caEventLH04");
  EXPECT_EQ(names[5], "caEventHL05");
  // The last event of the last analog input: code 64 + 4 * 7 + 3 = 95, which is 0x5F.
  EXPECT_EQ(names[16 + 4 * 7 + 3], "caEvent5F");
  EXPECT_EQ(names.back(), "caEvent85");
}

// ---------------------------------------------------------------------------------------------
// XML

TEST(UnitXml, TheVariantLacksTwoGeneralElementsAndHasEightOutputs)
{
  AnalogUnitRig rig;
  ASSERT_EQ(rig.New(UA2::Type, 1, 40), 0);
  const std::string a2 = rig.SaveXml();
  ASSERT_EQ(rig.New(U19::Type, 1, 7), 0);
  const std::string u19 = rig.SaveXml();
  // Counts matches by searching again one character after the last hit. The blank at the end of
  // the output element's name keeps the enclosing list element from being counted too.
  const auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const char* name : {"<SendNotAuthToT0>", "<PowerSaveMode>"}) {
    EXPECT_EQ(count(a2, name), 0) << name;
    EXPECT_EQ(count(u19, name), 1) << name;
  }
  EXPECT_EQ(count(a2, "<DigitalOutput "), 8);
  EXPECT_EQ(count(u19, "<DigitalOutput "), 4);
  // Four outputs but one pulse length, since the file keeps that of output 1 only.
  EXPECT_EQ(count(u19, "<PulseLength>"), 1);
  EXPECT_EQ(count(u19, "<User name=\"T"), 8);
  EXPECT_EQ(count(u19, "<StateX"), 8);
  EXPECT_EQ(count(u19, "<InStateMessageState>"), 8);
}

// Changes at least one value of each kind, then accepts. The rig must already hold a configuration
// of this type. The function returns void because ASSERT_TRUE needs that; a failed assertion
// leaves this function but not the calling test.
void ChangeUnit(AnalogUnitRig& rig, uint32_t type)
{
  TAnalogUnitSettings& u = rig.Built(type).Unit;
  u.StationName->SetValue("Boiler");
  u.PIN->SetValue("1234");
  u.OptionsA.Byte->LoadValue(0x0C);
  u.OptionsB.Byte->LoadValue(0x80);
  u.ValidityPeriod->LoadValue(167);
  u.Messages[2]->SetValue("Switched on");
  u.Inputs[2].Name->SetValue("Door");
  u.Inputs[2].MessLH->SetValue("Door open");
  u.DinLH[0].Byte->LoadValue(0x04);
  u.Outputs[0].Name->SetValue("Pump");
  // Output 1 is chosen because the file drops the pulse lengths of the others, and a change there
  // would break the image comparison.
  u.Outputs[0].PulseLength->LoadValue(25);
  u.DoutNegate.Byte->LoadValue(0x01);
  TAnalogUnitAnalog& a = u.Analogs[1];
  a.Name->SetValue("Tank");
  a.StateM->SetValue("Half");
  // Levels the file's unit texts carry exactly (20 and 80 of the unit, 50.0 and 95.0 V).
  if (a.ByteLevelLM) {
    // 51 and 204 are exactly 20 and 80 percent of 255, so they become 20.0 and 80.0 V and come
    // back without a rounding error.
    a.ByteLevelLM->LoadValue(51);
    a.ByteLevelMH->LoadValue(204);
    a.ByteHystLM->LoadValue(3);
  } else {
    // With -4000 as 0 V and 0 as 50.0 V, one volt is 80 steps: 3600 is (3600 + 4000) / 80 = 95.0
    // V, and the hysteresis of 80 is 1.0 V.
    a.WordLevelLM->SetValue(0);
    a.WordLevelMH->SetValue(3600);
    a.WordHystMH->SetValue(80);
  }
  u.AinMH.Byte->LoadValue(0x02);
  u.CounterName->SetValue("Litres");
  // Generations 1 and 2 keep phone numbers and third-state texts; generation 3 has users and lists
  // of members instead, so each branch touches the settings its generation has.
  if (u.Generation != 3) {
    bool error = false;
    u.Phones[0].Number->SetValue(TelNumOpenTextToBytes("+420602123456", error));
    u.Accept.Byte->LoadValue(0x01);
    u.AlwaysInternational->LoadValue(false);
    u.Inputs[0].StateX->SetValue("Third");
  } else {
    ASSERT_TRUE(u.Users->AddUser());
    u.Users->SetUserText(0, guName, "Jan");
    ASSERT_TRUE(u.Analogs[1].UsersLM->AddMember(0));
  }
  rig.Accept();
}

class UnitXmlRoundTrip : public ::testing::TestWithParam<std::pair<uint32_t, int>> {};

TEST_P(UnitXmlRoundTrip, GivesTheSameDocumentAndImage)
{
  const auto [type, major] = GetParam();
  AnalogUnitRig first;
  // Minor 40 suits every identity of major 1: the variants are served at exactly 1.40, and the
  // 19-D3-82 accepts it as generation 1.
  ASSERT_EQ(first.New(type, major, major == 1 ? 40 : 0), 0);
  ChangeUnit(first, type);
  const std::string xml = first.SaveXml();
  const std::vector<uint8_t> image = first.Image();
  // No configuration is created here, so the type and the generation must come from the document
  // alone.
  AnalogUnitRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  EXPECT_EQ(second.SaveXml(), xml);
  EXPECT_EQ(second.Image(), image);
  const TAnalogUnitAnalog& a = second.Built(type).Unit.Analogs[1];
  // Equal documents could both lack the changes, so a few values are checked directly against what
  // ChangeUnit set.
  EXPECT_EQ(a.Name->GetBytes(), "Tank");
  EXPECT_EQ(a.ByteLevelMH ? a.ByteLevelMH->GetValue() : a.WordLevelMH->GetValue(), a.ByteLevelMH ? 204 : 3600);
  EXPECT_EQ(second.Built(type).Unit.Generation, first.Built(type).Unit.Generation);
}

INSTANTIATE_TEST_SUITE_P(Identities, UnitXmlRoundTrip,
                         ::testing::Values(std::pair{U19::Type, 1}, std::pair{U19::Type, 2}, std::pair{U19::Type, 3},
                                           std::pair{UA2::Type, 1}, std::pair{UA3::Type, 1}));

// ---------------------------------------------------------------------------------------------
// What only the image keeps

TEST(UnitKept, PulseBytesOfOutputsTwoToFourSurviveAReadAndAWrite)
{
  std::vector<uint8_t> device;
  {
    AnalogUnitRig rig;
    ASSERT_EQ(rig.New(U19::Type, 1, 7), 0);
    // Each output gets a different value, so bytes that are swapped or copied from output 1 show
    // up.
    for (size_t o = 0; o < 4; ++o) rig.Unit19().Unit.Outputs[o].PulseLength->LoadValue(uint8_t(10 + o));
    rig.Accept();
    device = rig.Image();
  }
  // The pulse bytes are the last four of the 123 option bytes, at offsets 119 to 122.
  EXPECT_EQ(std::vector<uint8_t>(device.begin() + 64 + 119, device.begin() + 64 + 123),
            (std::vector<uint8_t>{10, 11, 12, 13}));
  AnalogUnitRig rig;
  ASSERT_EQ(rig.New(U19::Type, 1, 7), 0);
  // Loads the image into a fresh configuration, whose own pulse bytes would otherwise take the
  // place of the device's. Accepting afterwards must not reset them.
  ASSERT_TRUE(rig.Interpret(device));
  rig.Accept();
  EXPECT_EQ(rig.Image(), device);
  // The file keeps output 1's only.
  const std::string xml = rig.SaveXml();
  // The file gives tenths of a second: the byte 10 reads 1.0, and the 11 of output 2 would read
  // 1.1.
  EXPECT_NE(xml.find("<PulseLength>1.0</PulseLength>"), std::string::npos);
  EXPECT_EQ(xml.find("<PulseLength>1.1</PulseLength>"), std::string::npos);
}

} // namespace
} // namespace kxtest
