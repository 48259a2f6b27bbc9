/*
 * Checks the module shared by the A4 and the A8 from recognising a device to the bytes and XML it
 * produces. A rig first builds a configuration, through New with a device type, through Match or
 * by loading XML; only then do the module's items exist to be read or changed. Values entered with
 * SetValue are accepted through RequestAccept on the settings root before the image or the XML is
 * taken. The image tests follow a table of offsets near its start, and the frame log records how
 * often a frame was bound and which reserved counts it was told.
 */
#include "A4Rig.h"

#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "foundation/HexText.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"

namespace kxtest {
namespace {

using A4 = VPluggedMemoryMapA4__D3__80;

// ---------------------------------------------------------------------------------------------
// Identity and scoring

// The identity of each module of the shared builder.
struct IdentityCase {
  // The position in types is the index DeviceType is asked with, and models runs parallel to it.
  const char* name;
  bool a8;
  uint32_t types[2];
  const char* models[2];
  uint32_t foreign;  // the other module's type
};

class ModuleIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(ModuleIdentity, TypesVersionsAndModelNames)
{
  const IdentityCase& c = GetParam();
  A4Rig rig(c.a8);
  A4& m = rig.Module();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.DeviceType(i), c.types[i]);
    // Versions are listed by index with the major number in the high byte, and -1 ends the list. A
    // type of the other module gets -1 at index 0 already.
    EXPECT_EQ(m.DeviceVersion(c.types[i], 0), 0x0200);
    EXPECT_EQ(m.DeviceVersion(c.types[i], 1), -1);
    bool known = false;
    // The second type is asked for with version 0x0300, which the version list does not hold, and
    // must still give its name.
    EXPECT_EQ(m.ModelName(c.types[i], "", uint16_t(0x0200 + 0x100 * i), known), c.models[i]);
    EXPECT_TRUE(known);
  }
  // Past the last type the list answers 0xFFFFFF instead of failing, so a caller can walk it to
  // that value.
  EXPECT_EQ(m.DeviceType(2), 0xFFFFFFu);
  EXPECT_EQ(m.DeviceVersion(c.foreign, 0), -1);
  // Set to the opposite of the expected answer, so the check fails if the call leaves it
  // untouched. The same holds for the false above.
  bool known = true;
  EXPECT_EQ(m.ModelName(c.foreign, "", 0x0200, known), "");
  EXPECT_FALSE(known);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleIdentity,
                         ::testing::Values(IdentityCase{"A4", false, {0xA4D380, 0xA4D381}, {"KXA7", "KXA7 + KXA7 EXP"}, 0xA8D381},
                                           IdentityCase{"A8", true, {0xA8D380, 0xA8D381}, {"KX8", "KXA8"}, 0xA4D380}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device's answer, the score the module must give it, and whether that score comes with a built
// configuration.
struct MatchCase {
  bool a8;
  uint32_t type;
  int major, minor;
  int score;
  bool builds;
};

class ModuleMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ModuleMatch, ScoresAndBuildsOnlyTheKnownMajor)
{
  const MatchCase& c = GetParam();
  A4Rig rig(c.a8);
  A4& m = rig.Module();
  EXPECT_EQ(m.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  // Match does more than score: for a known major it also builds the configuration and binds its
  // frame once. With any other result in the table it must leave no frame behind.
  EXPECT_EQ(m.Frame() != nullptr, c.builds);
  EXPECT_EQ(rig.frameLog->binds, c.builds ? 1 : 0);
  if (c.builds) {
    // The A8 has no expansion board; its own flag tells its two types apart.
    EXPECT_EQ(m.HasExpansion, c.type == A4::TypeExpansion);
    if (c.a8) {
      EXPECT_EQ(rig.A8().IsA8D381, c.type == VPluggedMemoryMapA8__D3__81::TypeKXA8);
    }
  }
  // Runs for the rows that built nothing too, so Teardown has to cope with there being no frame.
  m.Teardown();
  EXPECT_EQ(m.Frame(), nullptr);
}

// The minor number does not change the score: 2.5 and 2.0 both give 4000000. Another major scores
// 1002000 when newer and 998000 when older, and a type of the other module scores 0.
INSTANTIATE_TEST_SUITE_P(Table, ModuleMatch,
                         ::testing::Values(MatchCase{false, 0xA4D381, 2, 5, 4000000, true},
                                           MatchCase{false, 0xA4D380, 2, 0, 4000000, true},
                                           // Newer devices are told as newer (version 2.0 is the newest known).
                                           MatchCase{false, 0xA4D380, 3, 0, 1002000, false},
                                           MatchCase{false, 0xA4D380, 1, 9, 998000, false},
                                           MatchCase{false, 0xA8D381, 2, 0, 0, false},
                                           MatchCase{true, 0xA8D381, 2, 3, 4000000, true},
                                           MatchCase{true, 0xA8D380, 2, 0, 4000000, true},
                                           MatchCase{true, 0xA8D380, 3, 0, 1002000, false},
                                           MatchCase{true, 0xA8D380, 1, 9, 998000, false},
                                           MatchCase{true, 0xA4D381, 2, 0, 0, false}));

// The score is all these functions are given, so newer and older need distinct numbers even though
// both name version 2.00.
TEST(A4Identity, TheControllerNamesVersion2ForANewerDevice)
{
  EXPECT_EQ(ScoreClassOf(A4::ScoreOtherMajorNewer), TScoreClass::TooNew);
  EXPECT_EQ(ScoreVersionText(A4::ScoreOtherMajorNewer), "2.00");
  EXPECT_EQ(ScoreClassOf(A4::ScoreOtherMajorOlder), TScoreClass::TooOld);
  EXPECT_EQ(ScoreVersionText(A4::ScoreOtherMajorOlder), "2.00");
}

// Four separate code ranges are packed into one gapless table of 2560 places: 512 codes from
// 0x0000, 256 from 0x1000, 1536 from 0x8000 and 256 from 0xFF00. For example, 0x85FF is 1535 past
// 0x8000, and 768 + 1535 = 2303.
TEST(A4Identity, ActionTableRangesAndFaults)
{
  EXPECT_EQ(A4::ActionTableIndex(0x0000), 0);
  EXPECT_EQ(A4::ActionTableIndex(0x01FF), 511);
  EXPECT_EQ(A4::ActionTableIndex(0x1000), 512);
  EXPECT_EQ(A4::ActionTableIndex(0x10FF), 767);
  EXPECT_EQ(A4::ActionTableIndex(0x8000), 768);
  EXPECT_EQ(A4::ActionTableIndex(0x85FF), 2303);
  EXPECT_EQ(A4::ActionTableIndex(0xFF00), 2304);
  EXPECT_EQ(A4::ActionTableIndex(0xFFFF), 2559);
  // These are the codes on both sides of the three gaps. They throw rather than give an index that
  // belongs to another range.
  for (uint16_t bad : {0x0200, 0x0FFF, 0x1100, 0x7FFF, 0x8600, 0xFEFF})
    EXPECT_THROW(A4::ActionTableIndex(bad), std::out_of_range) << bad;
}

// ---------------------------------------------------------------------------------------------
// Builds

TEST(A4Build, TheBaseUnitLacksTheExpansionItems)
{
  A4Rig rig;
  ASSERT_EQ(rig.New(0xA4D380), CreateeepGoOn);
  A4& m = rig.Module();
  EXPECT_EQ(rig.window.attached, std::vector<QObject*>{m.Frame()});
  for (int i = 0; i < 11; ++i) EXPECT_NE(m.DigitalInput(i), nullptr) << i;
  EXPECT_EQ(m.DigitalInput(11), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_NE(m.DigitalOutput(i), nullptr) << i;
  EXPECT_EQ(m.DigitalOutput(5), nullptr);
  // Items keep their numbers when others are absent: the base unit has analog input 12 but neither
  // 2 nor 11. An index below the highest can therefore give null, and callers have to check for
  // it.
  EXPECT_EQ(m.AnalogInput(2), nullptr);
  EXPECT_EQ(m.AnalogInput(11), nullptr);
  EXPECT_EQ(m.AnalogOutput(0), nullptr);
  ASSERT_NE(m.AnalogInput(12), nullptr);
  EXPECT_EQ(m.AnalogInput(12)->Number, 12);
  EXPECT_EQ(m.AnalogInput(12)->Caption, "PWR");
  EXPECT_EQ(m.AnalogInput(12)->CaptionKey, "CaptionPWR");
  EXPECT_EQ(m.AnalogInput(12)->Kind.GetValue(), 255);
  // Its action lists show PWR and use the codes of input 12.
  for (int k = 0; k < 6; ++k) {
    // The low byte is the input's number and the high byte steps through its six lists, so input
    // 12 uses 0x800C, 0x810C and so on to 0x850C.
    VActionList* list = m.ActionList(uint16_t(0x800C + 0x100 * k));
    ASSERT_NE(list, nullptr) << k;
    EXPECT_EQ(list->CaptionText, "PWR");
  }
  // An absent input has no action lists either: 0x8002 would belong to analog input 2.
  EXPECT_EQ(m.ActionList(0x8002), nullptr);
  EXPECT_EQ(m.DigitalInput(8)->Caption, "PWW");
  EXPECT_EQ(m.DigitalInput(8)->ActionsLH, nullptr);
  EXPECT_NE(m.ActionList(0x1000 + 127), nullptr);
  EXPECT_NE(m.ActionList(0xFF08), nullptr);
  EXPECT_EQ(m.ActionList(0xFF09), nullptr);
  EXPECT_EQ(m.Settings.Users->Variant(), 1);
  EXPECT_EQ(rig.frameLog->reserved, std::vector<int>{0});
}

TEST(A4Build, TheExpansionAfterATeardownHasEveryItem)
{
  A4Rig rig;
  rig.New(0xA4D380);
  // The second New has to clear the base unit's items first, as the same module object is built
  // again; the bind count of 2 shows that a frame was bound for each build.
  ASSERT_EQ(rig.New(0xA4D381), CreateeepGoOn);
  A4& m = rig.Module();
  EXPECT_TRUE(m.HasExpansion);
  EXPECT_EQ(rig.frameLog->binds, 2);
  for (int i = 0; i < 8; ++i) EXPECT_NE(m.DigitalOutput(i), nullptr) << i;
  for (int n = 0; n < 13; ++n) EXPECT_NE(m.AnalogInput(n), nullptr) << n;
  EXPECT_NE(m.AnalogOutput(0), nullptr);
  EXPECT_NE(m.AnalogOutput(1), nullptr);
  EXPECT_EQ(m.Settings.Users->Variant(), 2);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_EQ(image[4], 0x81);
  // The analog-output array holds the two records, then its three zero bytes.
  const int aout = Word(image, 28), evt = Word(image, 30);
  EXPECT_EQ(evt - aout, 2 * VOneAnaOutput7::RecordSize + 3);
  // A record begins with the number of its item, here 0 and then 1.
  EXPECT_EQ(image[size_t(aout)], 0);
  EXPECT_EQ(image[size_t(aout) + VOneAnaOutput7::RecordSize], 1);
}

// ---------------------------------------------------------------------------------------------
// The image

// The whole image is a golden file (NewImagesTest); here its parts.
TEST(A4Image, ANewBaseUnitConfigurationHasItsParts)
{
  A4Rig rig;
  rig.New(0xA4D380);
  const std::vector<uint8_t> image = rig.Image();
  ASSERT_GE(image.size(), 300u);

  EXPECT_EQ(Word(image, 0), 16);  // the used-length word
  // The type is stored low byte first, so 0xA4D380 becomes 80 D3 A4; the version follows with its
  // major number first.
  EXPECT_EQ(Slice(image, 4, 6), (std::vector<uint8_t>{0x80, 0xD3, 0xA4, 0x02, 0x00, 0x00}));
  EXPECT_EQ(Word(image, 16), int(image.size()));
  // Both checksums cover what follows them to their group's end.
  EXPECT_EQ(Word(image, 2), Crc16Modbus(image.data() + 4, 12));
  // The first group takes 16 bytes, with its checksum at 2 covering bytes 4 to 15. The second
  // starts at 16 with the full image length, and its checksum at 18 covers everything from 20 on,
  // so that checksum has to be computed after the rest is laid out.
  EXPECT_EQ(Word(image, 18), Crc16Modbus(image.data() + 20, int(image.size()) - 20));
  // Static data: flags, FF, attempts, two subset addresses, reserved count, 19200 baud, 8N1, no flow control.
  const int staticData = Word(image, 20);
  const int users = Word(image, 32);
  const std::vector<uint8_t> s = Slice(image, size_t(staticData), 13);
  EXPECT_EQ(Slice(s, 0, 4), (std::vector<uint8_t>{0x40, 0xFF, 0x00, 0x00}));
  EXPECT_GT(Word(s, 4), users);
  EXPECT_GT(Word(s, 6), users);
  // DC FF read low byte first is 0xFFDC = 65500, which is 65536 - 691200 / 19200.
  EXPECT_EQ(Slice(s, 8, 5), (std::vector<uint8_t>{0x00, 0xDC, 0xFF, 0x02, 0x00}));
  // Every digital input and output has its record, as their default flags differ from what an
  // absent record reads as; the analog inputs 1, 2 and 13 are there.
  const int din = Word(image, 22), dout = Word(image, 24);
  // Eleven records of 8 bytes and three closing zero bytes make 91. The closing bytes are there
  // even when an array has no records, as the analog outputs show below.
  EXPECT_EQ(dout - din, 11 * 8 + 3);
  EXPECT_EQ(Word(image, 26) - dout, 4 * 6 + 3);
  for (int j = 0; j < 11; ++j) {
    const size_t at = size_t(din + 8 * j);
    EXPECT_EQ(image[at], j);
    EXPECT_EQ(Slice(image, at + 3, 5), (std::vector<uint8_t>{0x08, 0x10, 0x00, 0x10, 0x00})) << j;
  }
  EXPECT_EQ(Slice(image, size_t(din + 88), 3), std::vector<uint8_t>(3, 0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Slice(image, size_t(dout + 6 * i + 3), 3), (std::vector<uint8_t>{0x02, 0x10, 0x00})) << i;
  EXPECT_EQ(Word(image, 28) - Word(image, 26), 3 * VOneAnaInput7::RecordSize + 3);
  EXPECT_EQ(Word(image, 30) - Word(image, 28), 3);
  EXPECT_EQ(Slice(image, size_t(Word(image, 30)), 4), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(Word(image, 32) - Word(image, 30), 4);
  const int ain = Word(image, 26);
  // Analog records are 13 bytes long and start with the input's number. That number is needed
  // because the third record belongs to input 12, not to input 2.
  EXPECT_EQ(image[size_t(ain)], 0);
  EXPECT_EQ(image[size_t(ain) + 13], 1);
  EXPECT_EQ(image[size_t(ain) + 26], 12);
  // The device clock is the injected time plus 10 seconds.
  const int inits = Word(image, 34);
  // Two length-prefixed texts stand before the clock. With both empty they take one byte each, so
  // the clock's own length, 17, is at offset 2 and its text runs from 3 to 19.
  EXPECT_EQ(std::string(image.begin() + inits + 3, image.begin() + inits + 20), "25/12/20,13:06:00");
  EXPECT_EQ(image[size_t(inits) + 2], 17);
}

TEST(A4Image, TheEventArrayListsReferencesByAscendingCode)
{
  A4Rig rig;
  rig.New(0xA4D380);
  // The file gives PowerOff before the numbered event, but the image must order them by code.
  // Event ids count from 1, so id 6 has the code 0x1000 + 5 = 0x1005, which comes before
  // PowerOff's 0xFF01.
  ASSERT_TRUE(rig.LoadXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><information><Device>A4-D3-80</Device><Version>2.0</Version></information>
<configuration>
  <UserList><User id="0" name="Ann" phone="123" prefix="" code="5555"/></UserList>
  <SpecialEvents><PowerOff Enabled="1"><SMS><User id="0"/><Text>off</Text></SMS></PowerOff></SpecialEvents>
  <NumberedEvents><Event id="6" Enabled="1"><SMS><User id="0"/><Text>six</Text></SMS></Event></NumberedEvents>
</configuration></EEPROMmap>)"));
  A4& m = rig.Module();
  EXPECT_EQ(m.ActionList(0x1005)->ActionCount(), 1);
  const std::vector<uint8_t> image = rig.Image();
  const int evt = Word(image, 30);
  // Two entries of 6 bytes and four closing zero bytes make 16; without events only the four zeros
  // remain.
  EXPECT_EQ(Word(image, 32) - evt, 2 * 6 + 4);
  EXPECT_EQ(Word(image, size_t(evt)), 0x1005);
  EXPECT_EQ(Word(image, size_t(evt) + 6), 0xFF01);
  EXPECT_EQ(Slice(image, size_t(evt) + 12, 4), std::vector<uint8_t>(4, 0));
}

TEST(A4Image, ReadBackGivesTheSameSettings)
{
  A4Rig rig;
  rig.New(0xA4D381);
  A4& m = rig.Module();
  m.Settings.StationName->SetValue("WELL 7");
  m.Settings.PIN->SetValue("1234");
  m.DigitalInput(2)->Name->SetValue("DOOR");
  m.DigitalOutput(6)->Texts[0]->SetValue("PUMP");
  // 691200 / 9600 is 72, so the setting holds 65464, which differs from the default and proves
  // that the value travelled.
  m.Settings.PortSpeed->SetValue(65536 - 691200 / 9600);
  rig.controller->SettingsRoot()->RequestAccept();
  const std::vector<uint8_t> image = rig.Image();

  A4Rig back;
  back.New(0xA4D381);
  // Interpret returns how many bytes it took, and it must use up the whole image.
  ASSERT_EQ(back.Interpret(image), int(image.size()));
  A4& b = back.Module();
  EXPECT_EQ(b.Settings.StationName->GetBytes(), "WELL 7");
  EXPECT_EQ(b.DigitalInput(2)->Name->GetBytes(), "DOOR");
  EXPECT_EQ(b.DigitalOutput(6)->Texts[0]->GetBytes(), "PUMP");
  EXPECT_EQ(b.Settings.PortSpeed->GetValue(), 65536 - 691200 / 9600);
  // Inputs and outputs keep their flags: a record whose flags an absent one would lose is written.
  EXPECT_EQ(b.DigitalInput(0)->Flags->GetValue(), 8);
  EXPECT_EQ(b.DigitalOutput(0)->Flags->GetValue(), 2);
  EXPECT_EQ(b.DigitalInput(2)->Flags->GetValue(), 8);
  EXPECT_EQ(b.DigitalOutput(7)->Flags->GetValue(), 2);
  // Laying the read settings out again must give the same bytes. This also covers values without a
  // check of their own, such as the PIN.
  EXPECT_EQ(back.Image(), image);
}

TEST(A4Image, AnOutputNameLosesBlanksEqualSignsAndAtSigns)
{
  A4Rig rig;
  rig.New(0xA4D380);
  VSettingVarByteArray* name = rig.Module().DigitalOutput(0)->Texts[0];
  name->SetValue("A B=C@D");
  // The name is compared after the accept, when blanks, equal signs and at signs have been dropped
  // and the other characters have closed up.
  rig.controller->SettingsRoot()->RequestAccept();
  EXPECT_EQ(name->GetBytes(), "ABCD");
}

// ---------------------------------------------------------------------------------------------
// XML

TEST(A4Xml, SavedSettingsLoadBackEqual)
{
  A4Rig rig;
  rig.New(0xA4D380);
  A4& m = rig.Module();
  m.Settings.StationName->SetValue("NORTH");
  // The explicit lengths count the length byte along with the text, 1 + 4 and 1 + 3. The last zero
  // byte closes the list.
  m.Settings.ModemInits->SetValue(std::string("\x04" "AT+X", 5) + std::string("\x03" "ATZ", 4) + '\0');
  m.DigitalInput(0)->DelayLH->SetValue(0x0A30);
  m.Settings.ReservedInputs->LoadValue(3);
  rig.controller->SettingsRoot()->RequestAccept();
  const std::string xml = rig.SaveXml();
  EXPECT_NE(xml.find("<VDigInCfg>3</VDigInCfg>"), std::string::npos);
  // In the XML the length bytes give way to CR LF between the commands, with none after the last
  // one. Loading must turn this back into the same bytes.
  EXPECT_NE(xml.find("<ModemInits>AT+X&#013;&#010;ATZ</ModemInits>"), std::string::npos);
  EXPECT_NE(xml.find("<Event id=\"1\""), std::string::npos);

  A4Rig back;
  ASSERT_TRUE(back.LoadXml(xml));
  A4& b = back.Module();
  EXPECT_EQ(b.Settings.StationName->GetBytes(), "NORTH");
  EXPECT_EQ(b.Settings.ModemInits->GetBytes(), m.Settings.ModemInits->GetBytes());
  EXPECT_EQ(b.DigitalInput(0)->DelayLH->GetValue(), 0x0A30);
  EXPECT_EQ(b.Settings.ReservedInputs->GetValue(), 3);
  // Saving again after the load gives the same text, so repeated saving and loading does not
  // drift.
  EXPECT_EQ(back.SaveXml(), rig.SaveXml());
}

// ---------------------------------------------------------------------------------------------
// Reserved inputs

struct ReservedCase {
  int count;
  std::vector<bool> inputEnabled;  // inputs 0..7
  std::vector<bool> transitions;   // inputs 0..7
  int events;                      // numbered events available
};

class A4Reserved : public ::testing::TestWithParam<ReservedCase> {};

TEST_P(A4Reserved, InputsTransitionsAndEvents)
{
  const ReservedCase& c = GetParam();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a4reserved::InputEnabled(i, c.count), c.inputEnabled[size_t(i)]) << i;
    EXPECT_EQ(a4reserved::TransitionsEnabled(i, c.count), c.transitions[size_t(i)]) << i;
  }
  int events = 0;
  // Adds up the true answers over the 128 event numbers, so it checks how many are available, not
  // which ones.
  for (int n = 0; n < 128; ++n) events += a4reserved::NumberedEventEnabled(n, c.count);
  EXPECT_EQ(events, c.events);
}

// With 3 reserved, inputs 0 and 1 are disabled, while input 2 stays enabled but loses its
// transitions. The events number two to the power of the count less one, 4 for a count of 3 and
// 128 for 8; a count of 0 gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, A4Reserved,
    ::testing::Values(ReservedCase{0, std::vector<bool>(8, true), std::vector<bool>(8, true), 0},
                      ReservedCase{3, {false, false, true, true, true, true, true, true},
                                   {false, false, false, true, true, true, true, true}, 4},
                      ReservedCase{8, {false, false, false, false, false, false, false, true},
                                   std::vector<bool>(8, false), 128}));

TEST(A4ReservedCount, OneIsRefusedAndTheInputsAreRenamed)
{
  A4Rig rig;
  rig.New(0xA4D380);
  A4& m = rig.Module();
  VSettingByte& count = *m.Settings.ReservedInputs;
  count.LoadValue(3);
  EXPECT_EQ(count.GetValue(), 3);
  // The star marks the last reserved input, index 2 for a count of 3; index 3 keeps its plain
  // name.
  EXPECT_EQ(m.DigitalInput(2)->Caption, "DIn3*");
  EXPECT_EQ(m.DigitalInput(3)->Caption, "DIn4");
  count.LoadValue(1);
  // A refused count leaves the one held, here 3, and does not fall back to 0. The same goes for 9,
  // which is above the highest count of 8.
  EXPECT_EQ(count.GetValue(), 3);
  count.LoadValue(9);
  EXPECT_EQ(count.GetValue(), 3);
  count.LoadValue(0);
  EXPECT_EQ(m.DigitalInput(0)->Caption, "DIn1");
  // The first 0 comes from the build. The refused 1 and 9 left no entry, so the frame hears of
  // accepted counts only.
  EXPECT_EQ(rig.frameLog->reserved, (std::vector<int>{0, 3, 0}));
}

TEST(A4ReservedCount, AFileTakesOnlyTheCountsTheTrackBarOffers)
{
  for (const auto& [text, expected] : std::vector<std::pair<std::string, int>>{{"2", 2}, {"8", 8}, {"1", 5}, {"9", 5}, {"x", 5}}) {
    A4Rig rig;
    rig.New(0xA4D380);
    // Starts from 5, which is neither the default nor a count in the list, so a refused text can
    // be told apart from one that reset the setting to 0.
    rig.Module().Settings.ReservedInputs->LoadValue(5);
    VZelXmlNode* node = rig.controller->GetXml().FindPath("configuration/General/VDigInCfg", false);
    ASSERT_NE(node, nullptr);
    node->SetText(text);
    // Only the node's text has changed so far; this pass is what carries it into the setting.
    rig.controller->SettingsRoot()->DoPass(spLoadFromXml);
    EXPECT_EQ(rig.Module().Settings.ReservedInputs->GetValue(), expected) << text;
  }
}

} // namespace
} // namespace kxtest
