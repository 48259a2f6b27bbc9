/*
 * Exercises the KX6 module through its controller: how well it matches a device type and version,
 * what it builds for majors 2 and 3, and how its settings travel to the memory image and to XML
 * and back. The usual path is to make a configuration with New, change settings, let SettingsRoot
 * accept them, then take the image or the XML. Round trips hand that result to a second, separate
 * rig and compare, so nothing held by the first can hide a loss. Interpret reads into a
 * configuration that is already built, so New comes before it, while LoadXml builds from the
 * version in the file. The expected images of new configurations are kept in golden files.
 */
#include "KX6Rig.h"

#include "foundation/HexText.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"
#include "support/GoldenFile.h"
#include "support/TestPaths.h"

namespace kxtest {
namespace {

using KX6 = VPluggedMemoryMapA0__D3__02_v2;

// An image as hex text, 32 bytes a line.
std::string HexLines(const std::vector<uint8_t>& bytes)
{
  // The last line holds what is left, so 70 bytes give lines of 32, 32 and 6, and an empty image
  // gives an empty text.
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32) text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

std::string Golden(const std::string& name) { return kxtest::A4ImagesDir() + "/" + name; }

// Offsets of the static data and what follows it; the same in both versions.
constexpr size_t kStaticData = 50, kFlags = 50, kReservedCount = 58, kMarkerF1 = 75;

// ---------------------------------------------------------------------------------------------
// Identity and scoring

TEST(KX6Identity, TypesVersionsAndModelName)
{
  KX6Rig rig;
  KX6& m = rig.Module();
  EXPECT_EQ(m.DeviceType(0), 0xA0D302u);
  // Callers can walk the types by index: 0xFFFFFF marks the end of the list, as -1 does for the
  // versions below.
  EXPECT_EQ(m.DeviceType(1), 0xFFFFFFu);
  EXPECT_EQ(m.DeviceVersion(0xA0D302, 0), 0x0200);
  EXPECT_EQ(m.DeviceVersion(0xA0D302, 1), 0x0300);
  EXPECT_EQ(m.DeviceVersion(0xA0D302, 2), -1);
  EXPECT_EQ(m.DeviceVersion(0xA4D380, 0), -1);
  bool known = false;
  EXPECT_EQ(m.ModelName(0xA0D302, "", 0x0300, known), "KX6");
  EXPECT_TRUE(known);
  EXPECT_EQ(m.ModelName(0xA4D380, "", 0x0200, known), "");
  EXPECT_FALSE(known);
}

// One device offered to Match, with the score and the build expected for it.
struct KX6MatchCase {
  uint32_t type;
  int major, minor;
  int score;
  int built;  // major built, 0 for none
};

class KX6Match : public ::testing::TestWithParam<KX6MatchCase> {};

// Match with its last argument true also builds, so a known major leaves a frame that is bound
// once. A rejected device must leave no major, no frame and no bind.
TEST_P(KX6Match, ScoresAndBuildsOnlyTheKnownMajors)
{
  const KX6MatchCase& c = GetParam();
  KX6Rig rig;
  KX6& m = rig.Module();
  EXPECT_EQ(m.Match(c.type, std::string(), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  EXPECT_EQ(m.Major, c.built);
  EXPECT_EQ(m.Frame() != nullptr, c.built != 0);
  EXPECT_EQ(rig.frameLog->binds, c.built ? 1 : 0);
  if (c.built) {
    const std::vector<uint8_t> image = rig.Image();
    // Bytes 4 to 6 are the type 0xA0D302, low byte first, and byte 7 is the major. The two bytes
    // after it stay zero whatever minor was matched, here 5 and 17.
    EXPECT_EQ(Slice(image, 4, 6), (std::vector<uint8_t>{0x02, 0xD3, 0xA0, uint8_t(c.built), 0, 0}));
  }
  // Teardown runs after rejected cases too, so it must cope with a module that built nothing.
  m.Teardown();
  EXPECT_EQ(m.Frame(), nullptr);
  EXPECT_FALSE(rig.controller->GetImage().NewLayout);
}

INSTANTIATE_TEST_SUITE_P(Table, KX6Match,
                         ::testing::Values(KX6MatchCase{0xA0D302, 2, 5, 4000000, 2}, KX6MatchCase{0xA0D302, 3, 17, 4000000, 3},
                                           // A newer device is told as newer than 3.0, an older one as older than 2.0.
                                           KX6MatchCase{0xA0D302, 4, 0, 1003000, 0},
                                           KX6MatchCase{0xA0D302, 1, 0, 998000, 0}, KX6MatchCase{0xA4D380, 2, 0, 0, 0}));

TEST(KX6Identity, TheControllerNamesTheKnownVersionForOthers)
{
  // The distance from 1000000 is the nearest known version times 1000: 1003000 is 3000 above, so
  // the device is newer than 3.00, and 998000 is 2000 below, so it is older than 2.00.
  EXPECT_EQ(ScoreClassOf(1003000), TScoreClass::TooNew);
  EXPECT_EQ(ScoreVersionText(1003000), "3.00");
  EXPECT_EQ(ScoreClassOf(998000), TScoreClass::TooOld);
  EXPECT_EQ(ScoreVersionText(998000), "2.00");
}

TEST(KX6Identity, ActionTableRanges)
{
  // Two ranges of codes are packed into one table. Codes up to 0x10FF are their own index, and
  // 0xFF00 to 0xFFFF follow directly: 0xFF08 becomes 0x1100 + 0x08 = 0x1108. A code in the gap
  // between them throws rather than landing on another code's entry.
  EXPECT_EQ(KX6::ActionTableIndex(0x0000), 0);
  EXPECT_EQ(KX6::ActionTableIndex(0x10FF), 0x10FF);
  EXPECT_EQ(KX6::ActionTableIndex(0xFF00), 0x1100);
  EXPECT_EQ(KX6::ActionTableIndex(0xFFFF), 0x11FF);
  for (uint16_t bad : {0x1100, 0x8000, 0xFEFF}) EXPECT_THROW(KX6::ActionTableIndex(bad), std::out_of_range) << bad;
}

// ---------------------------------------------------------------------------------------------
// Builds

TEST(KX6Build, InputsOutputsAndEventsOfVersion2)
{
  KX6Rig rig;
  ASSERT_EQ(rig.New(KX6::Type, 2), CreateeepGoOn);
  KX6& m = rig.Module();
  EXPECT_EQ(rig.window.attached, std::vector<QObject*>{m.Frame()});
  for (int i = 0; i < 11; ++i) EXPECT_NE(m.DigitalInput(i), nullptr) << i;
  EXPECT_EQ(m.DigitalInput(11), nullptr);
  EXPECT_EQ(m.DigitalInput(-1), nullptr);
  EXPECT_EQ(m.DigitalInput(8)->Caption, "PW");
  EXPECT_EQ(m.DigitalInput(9)->Caption, "PWB");
  EXPECT_EQ(m.DigitalInput(10)->Caption, "BAT");
  EXPECT_EQ(m.DigitalInput(8)->ActionsLH, nullptr);
  EXPECT_EQ(m.DigitalInput(0)->Caption, "1");
  for (int i = 0; i < 8; ++i) EXPECT_NE(m.DigitalOutput(i), nullptr) << i;
  EXPECT_EQ(m.DigitalOutput(8), nullptr);
  // The high byte picks the edge and the low byte the input. Inputs 8 to 10 are the supply inputs
  // and have no lists, so 0x0108 finds nothing although input 8 exists.
  EXPECT_EQ(m.ActionList(0x0107), m.DigitalInput(7)->ActionsHL);
  EXPECT_EQ(m.ActionList(0x0108), nullptr);
  // Numbered event n is shown from 0 and stored with id n + 1.
  ASSERT_NE(m.ActionList(0x1000), nullptr);
  EXPECT_EQ(m.ActionList(0x1000)->EventCode(), 0x1000);
  EXPECT_EQ(m.ActionList(0x1000)->GetCaption().find("1"), std::string::npos);
  EXPECT_NE(rig.SaveXml().find("<Event id=\"1\""), std::string::npos);
  EXPECT_NE(m.ActionList(0x107F), nullptr);
  EXPECT_EQ(m.ActionList(0x1080), nullptr);
  EXPECT_NE(m.ActionList(0xFF08), nullptr);
  EXPECT_EQ(m.ActionList(0xFF09), nullptr);
  EXPECT_EQ(m.Settings.Users->Variant(), 0);
  EXPECT_EQ(m.Settings.CreditLimit, nullptr);
  EXPECT_EQ(m.Settings.CreditCode, nullptr);
  // The build itself reports the reserved count to the frame, once, and it starts at 0.
  EXPECT_EQ(rig.frameLog->reserved, std::vector<int>{0});
  EXPECT_NE(m.Report, nullptr);
}

TEST(KX6Build, Version3HasTheCallColumnAndTheCreditSettings)
{
  KX6Rig rig;
  ASSERT_EQ(rig.New(KX6::Type, 3), CreateeepGoOn);
  KX6& m = rig.Module();
  EXPECT_EQ(m.Settings.Users->Variant(), 3);
  ASSERT_NE(m.Settings.CreditLimit, nullptr);
  // The word counts tenths, so 3000 is a limit of 300.00.
  EXPECT_EQ(m.Settings.CreditLimit->GetValue(), 3000);
  EXPECT_EQ(m.Settings.ReadinessOutput->GetValue(), 7);
  EXPECT_EQ(m.Settings.DailyLimit->GetValue(), 30);
  EXPECT_EQ(m.Settings.GeneralFlags->GetValue(), 0x41);
  EXPECT_NE(m.Settings.CreditCode, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The image

class KX6NewImage : public ::testing::TestWithParam<int> {};

TEST_P(KX6NewImage, IsTheGoldenImage)
{
  const int major = GetParam();
  KX6Rig rig;
  rig.New(KX6::Type, major);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_TRUE(MatchesGolden(Golden("A0D302-" + std::to_string(major) + ".hex"), HexLines(image)));
  ASSERT_GT(image.size(), 100u);
  // Word 16 is the length of the whole image. The checksum in word 2 covers bytes 4 to 15 and the
  // one in word 18 everything from byte 20, so neither covers the length or itself.
  EXPECT_EQ(Word(image, 16), int(image.size()));
  EXPECT_EQ(Word(image, 2), Crc16Modbus(image.data() + 4, 12));
  EXPECT_EQ(Word(image, 18), Crc16Modbus(image.data() + 20, int(image.size()) - 20));
  EXPECT_EQ(Word(image, 20), int(kStaticData));
  EXPECT_EQ(Slice(image, kMarkerF1, 2), (std::vector<uint8_t>{0xFF, 0xF1}));
  // No input or output record, then the analog array's three zero bytes.
  const size_t din = size_t(Word(image, 22));
  // Words 22 to 30 are the offsets of consecutive sections, so the difference of two neighbours is
  // a section's length. With the marker at 75 the inputs start at 77, and a section without
  // records takes three bytes.
  EXPECT_EQ(din, kMarkerF1 + 2);
  EXPECT_EQ(Word(image, 24), int(din) + 3);
  EXPECT_EQ(Word(image, 28) - Word(image, 26), 3);
  // 8 + 8 + 128 + 9 action-list references, no bodies written, then four zero bytes.
  const size_t evt = size_t(Word(image, 28));
  EXPECT_EQ(Word(image, 30) - int(evt), 4);
}

INSTANTIATE_TEST_SUITE_P(Versions, KX6NewImage, ::testing::Values(2, 3));

TEST(KX6Image, AFullLayoutHoldsEveryInputAndOutputRecord)
{
  KX6Rig rig;
  rig.New(KX6::Type, 2);
  // A normal layout leaves out records that hold only defaults. This switch writes them all, which
  // makes the record sizes measurable: 8 bytes an input and 6 an output, plus the section's three
  // bytes.
  rig.controller->GetImage().FullLayout = true;
  const std::vector<uint8_t> image = rig.Image();
  rig.controller->GetImage().FullLayout = false;
  EXPECT_EQ(image[14], 0);  // PIN of length 0
  EXPECT_EQ(image[15], 0);  // no modem commands
  const size_t din = size_t(Word(image, 22)), dout = size_t(Word(image, 24)), ain = size_t(Word(image, 26));
  EXPECT_EQ(dout - din, 11 * 8 + 3u);
  EXPECT_EQ(ain - dout, 8 * 6 + 3u);
  EXPECT_EQ(size_t(Word(image, 28)) - ain, 3u);
  // Each record starts with the index of its input or output.
  for (size_t j = 0; j < 11; ++j) EXPECT_EQ(image[din + 8 * j], j);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(image[dout + 6 * i], i);
  EXPECT_EQ(Slice(image, ain, 3), std::vector<uint8_t>(3, 0));
}

TEST(KX6Image, TheGeneralFlagsKeepOnlyTheBitsOfTheVersion)
{
  // Loading 0xFF tries every bit. Accepting drops those the version lacks, from the setting as
  // well as from the image byte.
  for (auto [major, kept] : {std::pair{2, 0x40}, {3, 0x43}}) {
    KX6Rig rig;
    rig.New(KX6::Type, major);
    rig.Module().Settings.GeneralFlags->LoadValue(0xFF);
    rig.controller->SettingsRoot()->RequestAccept();
    EXPECT_EQ(rig.Module().Settings.GeneralFlags->GetValue(), kept) << major;
    EXPECT_EQ(rig.Image()[kFlags], kept) << major;
  }
}

TEST(KX6Image, Version3KeepsTheStaticDataAndReservedBytesTheSameLength)
{
  KX6Rig rig;
  rig.New(KX6::Type, 3);
  KX6& m = rig.Module();
  // -125 is stored as 0xFF83, so the image shows 0x83, 0xFF. The limit, the output and the daily
  // limit fill 4 of the 16 reserved bytes, and the other 12 stay zero, which keeps the marker at
  // 75 as in version 2.
  m.Settings.CreditLimit->SetValue(uint16_t(-125));
  m.Settings.ReadinessOutput->LoadValue(2);
  m.Settings.DailyLimit->LoadValue(200);
  rig.controller->SettingsRoot()->RequestAccept();
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_EQ(Slice(image, kReservedCount + 1, 4), (std::vector<uint8_t>{0x83, 0xFF, 2, 200}));
  EXPECT_EQ(Slice(image, kReservedCount + 5, 12), std::vector<uint8_t>(12, 0));
}

// What an absent record reads back as must be what the settings were: a record holding only a
// flag is written.
TEST(KX6Image, ReadBackGivesTheSameSettingsFlagsIncluded)
{
  for (int major : {2, 3}) {
    KX6Rig rig;
    rig.New(KX6::Type, major);
    KX6& m = rig.Module();
    // Taken before any change, to compare with what a default image reads back as.
    const std::string fresh = rig.SaveXml();
    m.DigitalInput(3)->Flags->LoadValue(0x80);  // negated, no texts, default delays
    m.DigitalInput(9)->Flags->LoadValue(0x20);  // box power mentioned
    m.DigitalOutput(5)->Flags->LoadValue(0xA0);
    m.DigitalInput(1)->Name->SetValue("DOOR");
    m.Settings.StationName->SetValue("WELL 7");
    rig.controller->SettingsRoot()->RequestAccept();
    const std::vector<uint8_t> image = rig.Image();
    const std::string saved = rig.SaveXml();
    ASSERT_EQ(m.DigitalInput(3)->Flags->GetValue(), 0x80);
    ASSERT_EQ(m.DigitalOutput(5)->Flags->GetValue(), 0xA0);

    KX6Rig back;
    back.New(KX6::Type, major);
    // Interpret returns the length it read, so equality means that the image was taken to its last
    // byte.
    ASSERT_EQ(back.Interpret(image), int(image.size())) << major;
    EXPECT_EQ(back.SaveXml(), saved) << major;
    EXPECT_EQ(back.Image(), image) << major;

    // A default image reads back as the default settings.
    KX6Rig plain;
    plain.New(KX6::Type, major);
    const std::vector<uint8_t> empty = plain.Image();
    KX6Rig again;
    again.New(KX6::Type, major);
    ASSERT_EQ(again.Interpret(empty), int(empty.size())) << major;
    EXPECT_EQ(again.SaveXml(), fresh) << major;
  }
}

// ---------------------------------------------------------------------------------------------
// XML

TEST(KX6Xml, SavedLoadedAndLaidOutAgainGivesTheSameBytes)
{
  for (int major : {2, 3}) {
    KX6Rig rig;
    rig.New(KX6::Type, major);
    KX6& m = rig.Module();
    m.Settings.StationName->SetValue("NORTH");
    m.Settings.PIN->SetValue("4321");
    // A length byte of 4, the four characters and a closing zero. The literal is split because the
    // A would otherwise be read as a digit of the hex escape.
    m.Settings.ModemInits->SetValue(std::string("\x04" "AT+X", 5) + '\0');
    m.Settings.ReservedInputs->LoadValue(3);
    m.DigitalInput(0)->DelayLH->SetValue(0x0A30);
    m.DigitalOutput(2)->Texts[3]->SetValue("PULSE");
    if (major == 3) {
      m.Settings.CreditLimit->SetValue(uint16_t(-5));
      m.Settings.CreditCode->SetValue("*101#");
      m.Settings.GeneralFlags->LoadValue(0x42);
    }
    rig.controller->SettingsRoot()->RequestAccept();
    const std::vector<uint8_t> image = rig.Image();
    const std::string xml = rig.SaveXml();
    EXPECT_NE(xml.find("<VDigInCfg>3</VDigInCfg>"), std::string::npos);
    EXPECT_NE(xml.find("<SpecialInput name=\"11\""), std::string::npos);
    EXPECT_EQ(xml.find("Remember"), std::string::npos);
    EXPECT_EQ(xml.find("Startup"), std::string::npos);
    // The credit limit belongs to version 3 alone, so a version 2 file must not mention it.
    EXPECT_EQ(xml.find("CreditLevel") != std::string::npos, major == 3);
    if (major == 3) {
      EXPECT_NE(xml.find("<CreditLevel>-0.50</CreditLevel>"), std::string::npos);
    }

    KX6Rig back;
    // No New here: the file has to bring back the major by itself.
    ASSERT_TRUE(back.LoadXml(xml)) << major;
    EXPECT_EQ(back.Module().Major, major);
    EXPECT_EQ(back.Image(), image) << major;
    EXPECT_EQ(back.SaveXml(), xml) << major;
  }
}

const char* const kFileV3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><information><Device>A0-D3-02</Device><Version>3.0</Version></information>
<configuration><General>%s</General></configuration></EEPROMmap>)";

// Puts the given elements in place of the two characters %s; the text is not used as a printf
// format.
std::string FileV3(const std::string& general)
{
  std::string text = kFileV3;
  return text.replace(text.find("%s"), 2, general);
}

TEST(KX6Xml, OnlyTheReservedCountsTheTrackBarOffersAreTaken)
{
  KX6Rig rig;
  ASSERT_TRUE(rig.LoadXml(FileV3("<VDigInCfg>2</VDigInCfg>")));
  EXPECT_EQ(rig.Module().Settings.ReservedInputs->GetValue(), 2);
  EXPECT_EQ(rig.Module().ReservedCount(), 2);
  // Reserved inputs are the first ones and carry a star, so with 2 reserved the input at index 1
  // is starred and index 2 is not.
  EXPECT_EQ(rig.Module().DigitalInput(1)->Caption, "2*");
  EXPECT_EQ(rig.Module().DigitalInput(2)->Caption, "3");
  KX6Rig one;
  one.LoadXml(FileV3("<VDigInCfg>1</VDigInCfg>"));
  // A count of 1 is not offered, so the setting stays at 0 instead of moving to a neighbouring
  // value.
  EXPECT_EQ(one.Module().Settings.ReservedInputs->GetValue(), 0);
}

// A credit limit as the file writes it, the signed word expected, and whether the load reports a
// problem.
struct CreditCase {
  std::string text;
  int word;
  bool flagged;
};

TEST(KX6Xml, TheCreditLimitIsClampedToItsRange)
{
  // Comma and point both separate decimals: 12,5 becomes 125 tenths. 4000,0 would be 40000, beyond
  // a signed word, and is held at 32000. Text that is no number leaves the default 3000, and only
  // the reported problem tells it from a real 300.00.
  const CreditCase cases[] = {{"4000,0", 32000, true}, {"-4000.0", -32000, true}, {"300.00", 3000, false},
                              {"12,5", 125, false},    {"abc", 3000, true},        {"-0.50", -5, false}};
  for (const CreditCase& c : cases) {
    KX6Rig rig;
    rig.LoadXml(FileV3("<CreditLevel>" + c.text + "</CreditLevel>"));
    EXPECT_EQ(int16_t(rig.Module().Settings.CreditLimit->GetValue()), c.word) << c.text;
    EXPECT_EQ(!rig.controller->LoadProblems().empty(), c.flagged) << c.text;
  }
}

TEST(KX6Text, TheStationNameAndTheCreditCodeKeepTheirCharacters)
{
  KX6Rig rig;
  rig.New(KX6::Type, 3);
  KX6& m = rig.Module();
  m.Settings.StationName->SetValue("\xC8" "erpadlo~1");  // windows-1250 capital C with caron
  m.Settings.CreditCode->SetValue("*1a0#~");
  rig.controller->SettingsRoot()->RequestAccept();
  // The accented letter is reduced to its plain one and the tilde is dropped. The credit code
  // loses the letter too, keeping its digits, star and hash.
  EXPECT_EQ(m.Settings.StationName->GetBytes(), "Cerpadlo1");
  EXPECT_EQ(m.Settings.CreditCode->GetBytes(), "*10#");
}

} // namespace
} // namespace kxtest
