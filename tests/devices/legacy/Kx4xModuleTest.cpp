// The 07/08-D3-02 module without a frame: scores, the two variants, the new image, the constraints
// the unit puts on its settings, what only the image keeps, XML round trips.
#include "Kx4xRig.h"

#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "lists/VPhoneList.h"
#include "model/TimeValues.h"
#include "model/VConfigByteArray.h"
#include "model/VSVBA_TelNum.h"
#include "support/GoldenFile.h"
#include "support/TestPaths.h"

#include <numeric>

namespace kxtest {
namespace {

using KX4X = VPluggedMemoryMap08__D3__02;
constexpr uint32_t kEight = KX4X::Type08 | KX4X::EightInputs;
// The offset is the sum of the header: 29 address words (58 bytes), 2 signature bytes, the check
// byte and 3 reserved bytes. A change to any of these moves every option offset used below.
constexpr size_t kOptions = 64;  // where "eeOptions" starts

// Gives the image as text with 32 bytes to a line, so a difference from the golden file shows near
// its address. The last line may be shorter; the min keeps BufferToHex within the vector.
std::string Kx4xHexLines(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32)
    text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

// Reads a 16-bit word stored low byte first: 0x40 0x00 gives 64. The caller must make sure that at
// + 1 is inside the vector.
int Kx4xWord(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A week time as the service's bytes: seconds, minutes, hours (BCD), day.
std::string Week(uint8_t day, uint8_t hour, uint8_t minute = 0)
{
  // The brace list keeps the zero bytes, which a string built from a C literal would end at. Hours
  // and minutes are passed already in BCD: Week(5, 0x18) gives 00 00 18 05, day 5 at 18:00:00.
  return std::string{char(0), char(minute), char(hour), char(day)};
}

// The search resumes one character after each hit. Callers pass a tag with its trailing space, so
// a longer element name that begins the same way is not counted.
size_t Count(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Identity and scores

struct Kx4xScoreCase {
  uint32_t type;
  int major, minor;
  int score;
  int variant;  // -1: builds nothing
};

class Kx4xScore : public ::testing::TestWithParam<Kx4xScoreCase> {};

TEST_P(Kx4xScore, ScoresAndBuildsOnlyVersionSevenAndNewer)
{
  // The first Match, with false, must give the score and leave Variant at -1; the second, with
  // true, gives the same score and builds. The order matters, because after the build Variant
  // could no longer show that scoring alone changes nothing.
  const Kx4xScoreCase c = GetParam();
  Kx4xRig rig;
  KX4X& m = rig.KX4X();
  EXPECT_EQ(m.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), false), c.score);
  EXPECT_EQ(m.Variant, -1);
  EXPECT_EQ(m.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  EXPECT_EQ(m.Variant, c.variant);
  // A Clock setting that exists is taken as the sign that the settings were built.
  EXPECT_EQ(m.Kx4x.Clock != nullptr, c.variant >= 0);
  // The test asked for the build directly, so it also takes it down. With variant -1 there is
  // nothing to tear down.
  if (c.variant >= 0) m.Teardown();
}

INSTANTIATE_TEST_SUITE_P(Table, Kx4xScore,
                         ::testing::Values(Kx4xScoreCase{KX4X::Type08, 7, 0, 4000000, 0},
                                           Kx4xScoreCase{KX4X::Type08, 7, 10, 4000000, 0},
                                           Kx4xScoreCase{KX4X::Type08, 8, 0, 1007000, 0},
                                           Kx4xScoreCase{KX4X::Type08, 6, 90, 993000, -1},
                                           Kx4xScoreCase{KX4X::Type07, 7, 0, 4000000, 0},
                                           Kx4xScoreCase{kEight, 7, 0, 4000000, 1},
                                           Kx4xScoreCase{KX4X::Type07 | KX4X::EightInputs, 7, 0, 4000000, 1},
                                           Kx4xScoreCase{0x03D302, 7, 0, 0, -1},
                                           Kx4xScoreCase{0x208D302, 7, 0, 0, -1}));

TEST(Kx4xIdentity, TypesVersionsAndModelNames)
{
  Kx4xRig rig;
  KX4X& m = rig.KX4X();
  // The types are listed by index until kNoMoreTypes comes back. The 07 type is not in this list
  // and has no version to offer, although Match accepts it and ModelName knows it.
  EXPECT_EQ(m.DeviceType(0), KX4X::Type08);
  EXPECT_EQ(m.DeviceType(1), kEight);
  EXPECT_EQ(m.DeviceType(2), kNoMoreTypes);
  EXPECT_EQ(m.DeviceVersion(KX4X::Type08, 0), 0x0700);
  EXPECT_EQ(m.DeviceVersion(kEight, 0), 0x0700);
  EXPECT_EQ(m.DeviceVersion(KX4X::Type08, 1), kNoMoreVersions);
  EXPECT_EQ(m.DeviceVersion(KX4X::Type07, 0), kNoMoreVersions);
  bool known = false;
  // Version 0x0100 is not one that DeviceVersion offers, yet the name is found: a known type is
  // enough here.
  EXPECT_EQ(m.ModelName(KX4X::Type07, {}, 0x0100, known), "TR5500/5510 (24)");
  EXPECT_TRUE(known);
  EXPECT_EQ(m.ModelName(kEight, {}, 0x0700, known), "TR5500/5510 (8)");
  EXPECT_TRUE(known);
  // An unknown type gives an empty name and must also set the flag back, since the calls before
  // left it true.
  EXPECT_EQ(m.ModelName(0x03D302, {}, 0x0700, known), "");
  EXPECT_FALSE(known);
}

// ---------------------------------------------------------------------------------------------
// New images

TEST(Kx4xNewImage, IsTheGoldenOneWithTheClockAndTheZoneOfTheMachine)
{
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/08D302-new.hex", Kx4xHexLines(image)));
  // 29 address words, the signature, the check byte, 3 reserved bytes: no used-length word.
  EXPECT_EQ(Kx4xWord(image, 56), int(kOptions));
  // The two signature bytes follow the address words, which end at byte 57.
  EXPECT_EQ(image[58], 0x31);
  EXPECT_EQ(image[59], 0x17);
  // The check byte is the sum of the 60 bytes before it, started at 1 and cut to 8 bits. The
  // options lie outside that range, so a changed option does not alter it.
  EXPECT_EQ(image[60], uint8_t(std::accumulate(image.begin(), image.begin() + 60, 1)));
  for (size_t a = 61; a < 64; ++a) EXPECT_EQ(image[a], 0) << a;
  // The 75 option bytes are checked in four runs: 17 of general settings, 7 of clock, 33 of
  // services and 18 of zone rule.
  const std::vector<uint8_t> options(image.begin() + long(kOptions), image.begin() + long(kOptions) + 75);
  // The values that are not 0 here include the validity period 169 at offset 1, the pulse length 1
  // at offset 9 and the 3 send attempts at offset 10.
  const std::vector<uint8_t> head{0x02, 169, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(options.begin(), options.begin() + 17), head);
  // Saturday 2025-12-20 13:05:50 and 10 s.
  const std::vector<uint8_t> clock{0x00, 0x06, 0x13, 6, 0x20, 0x12, 0x25};
  // Ten seconds after 13:05:50 is 13:06:00, hence 00 06 13 in BCD with the seconds first. The
  // weekday, day, month and two-digit year follow.
  EXPECT_EQ(std::vector<uint8_t>(options.begin() + 17, options.begin() + 24), clock);
  // Starts Monday 0:00:00, stops Monday 0:30:00, destination 1; the quiet mode after the credit byte.
  const std::vector<uint8_t> services{0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01, 0x00, 0x30, 0x00, 0x01, 0, 1,
                                      0x00, 0x00, 0x00, 0x01, 0x00, 0x30, 0x00, 0x01, 0, 1, 0,
                                      0x00, 0x00, 0x00, 0x01, 0x00, 0x30, 0x00, 0x01};
  // Starts and stops take 4 bytes each. The first two services add a source and a destination,
  // which fills offsets 28 to 37 and 38 to 47. The credit byte is at 48, and the third window, at
  // 49 to 56, has no source or destination.
  EXPECT_EQ(std::vector<uint8_t>(options.begin() + 24, options.begin() + 57), services);
  EXPECT_EQ(std::vector<uint8_t>(options.begin() + 57, options.end()),
            std::vector<uint8_t>(image.begin() + long(kOptions) + 57, image.begin() + long(kOptions) + 75));
  // The expected rule is computed when the test runs, so this comparison follows the time zone of
  // the machine.
  const std::string zone = TimeZoneRuleBytes(CurrentTimeZoneInformation());
  EXPECT_EQ(std::string(options.begin() + 57, options.end()), zone);
  // An empty phone list still takes its closing 0 at the address in its word.
  for (size_t list = 0; list < 24; ++list) {
    // The list addresses are the words at bytes 4 to 51, one for each of the 24 lists.
    const int at = Kx4xWord(image, 4 + 2 * list);
    // Stops the test before the address is used as an index.
    ASSERT_LT(size_t(at), image.size());
    EXPECT_EQ(image[size_t(at)], 0) << "list " << list;
    if (list > 0) {
      // An empty list is one byte long, so each address is one more than the word before it. A
      // larger step would mean that an empty list takes extra bytes.
      EXPECT_EQ(at, Kx4xWord(image, 2 + 2 * list) + 1) << "list " << list;
    }
  }
}

TEST(Kx4xNewImage, TheEightInputUnitAndThe07HaveTheSameImage)
{
  Kx4xRig eight, seven, full;
  ASSERT_EQ(full.New(KX4X::Type08, 7, 0), 0);
  ASSERT_EQ(eight.New(kEight, 7, 0), 0);
  ASSERT_EQ(seven.New(KX4X::Type07, 7, 0), 0);
  EXPECT_EQ(eight.KX4X().Variant, 1);
  EXPECT_EQ(seven.KX4X().Variant, 0);
  // The number of inputs is not visible in the memory: the image of the 8-input unit has the same
  // bytes as that of the full unit. The difference shows in the variant and in the saved file.
  EXPECT_EQ(eight.Image(), full.Image());
  EXPECT_EQ(seven.Image(), full.Image());
  // The 8-input unit's file holds inputs 1 to 8 only.
  const std::string xml = eight.SaveXml();
  EXPECT_EQ(Count(xml, "<DigitalInput "), 8u);
  // The count alone would also be right for another eight inputs; the name shows that input 8 is
  // among them.
  EXPECT_NE(xml.find("<DigitalInput name=\"8\">"), std::string::npos);
  EXPECT_EQ(Count(full.SaveXml(), "<DigitalInput "), 24u);
}

TEST(Kx4xNewImage, ANewConfigurationIsValidAsItStands)
{
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  EXPECT_EQ(rig.S().PulseLength->GetValue(), 1);
  EXPECT_EQ(rig.S().SmsAttempts->GetValue(), 3);
  // The defaults must pass the layout's own checks without a message box, so that a new
  // configuration can be written before anything is edited.
  EXPECT_TRUE(rig.controller->GetImage().LayoutSettings(true, false));
  EXPECT_TRUE(rig.window.appBoxes.empty());
}

TEST(Kx4xClear, ClearingTheConfigurationKeepsTheEightInputUnit)
{
  Kx4xRig rig;
  ASSERT_EQ(rig.New(kEight, 7, 0), 0);
  // Gives one setting a value that clearing has to remove, so the test can tell a cleared
  // configuration from an untouched one.
  rig.S().Inputs[0].MessLH->SetValue("Door");
  rig.Accept();
  rig.controller->ClearConfiguration();
  // Clearing resets the values but must not fall back to variant 0, which would bring the other
  // inputs into the file: 24 elements instead of 8.
  EXPECT_EQ(rig.KX4X().Variant, 1);
  EXPECT_EQ(rig.S().Inputs[0].MessLH->GetBytes(), "");
  EXPECT_EQ(Count(rig.SaveXml(), "<DigitalInput "), 8u);
  EXPECT_EQ(rig.controller->GetImage().OptionsByte, 1);
}

// ---------------------------------------------------------------------------------------------
// Constraints

TEST(Kx4xTemperature, TheBoundsStayInOrderComparedSigned)
{
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  TKx4xSettings& s = rig.S();
  s.TempHigh->LoadValue(20);
  rig.Accept();
  // The bound changed last wins and the other follows it: a low of 30 above a high of 20 raises
  // the high to 30.
  s.TempLow->LoadValue(30);
  rig.Accept();
  EXPECT_EQ(s.TempHigh->GetValue(), 30);
  // As a byte, -10 is 246. Compared unsigned it would be above 30 and the low bound would stay;
  // compared signed it is below, so the low bound comes down to -10 as well.
  s.TempHigh->LoadValue(uint8_t(-10));
  rig.Accept();
  EXPECT_EQ(s.TempLow->GetValue(), uint8_t(-10));
  const std::string xml = rig.SaveXml();
  EXPECT_NE(xml.find("<BoundLow>-10</BoundLow>"), std::string::npos);
  EXPECT_NE(xml.find("<BoundHigh>-10</BoundHigh>"), std::string::npos);
}

struct WeekCase {
  int service;
  // Days count from 1 for Monday, and the hours are BCD, so 0x18 is 18:00.
  uint8_t startDay, startHour, stopDay, stopHour;
  bool overWeek;
};

class Kx4xOverWeek : public ::testing::TestWithParam<WeekCase> {};

TEST_P(Kx4xOverWeek, AWindowOverTheEndOfTheWeekSetsItsBit)
{
  const WeekCase c = GetParam();
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  TKx4xSettings::Service& service = rig.S().Services[size_t(c.service)];
  service.Start->SetValue(Week(c.startDay, c.startHour));
  service.Stop->SetValue(Week(c.stopDay, c.stopHour));
  rig.Accept();
  // Part 3 is the day, the last of the four bytes. This shows that the view by parts follows a
  // value set as a whole.
  EXPECT_EQ(service.StopParts->GetPart(3)->GetValue(), c.stopDay);
  // Each service has two bits in the flags, and the upper one marks a window over the week's end:
  // 0x02, 0x08 and 0x20 for services 0, 1 and 2.
  const uint8_t bit = uint8_t(2u << (2 * c.service));
  EXPECT_EQ((rig.S().ServiceFlags.Byte->GetValue() & bit) != 0, c.overWeek);
  // Setting the mark must leave the other bits alone, including the lower bit of the same pair.
  EXPECT_EQ(rig.S().ServiceFlags.Byte->GetValue() & ~bit, 0);
}

// Friday 18:00 to Monday 06:00 and Sunday 22:00 to Monday 06:00 stop earlier in the week than they
// start, so they set the bit. In the last row both days are Monday and the hour decides: 06:00
// comes before 22:00, so the bit stays clear.
INSTANTIATE_TEST_SUITE_P(Table, Kx4xOverWeek,
                         ::testing::Values(WeekCase{0, 5, 0x18, 1, 0x06, true}, WeekCase{0, 1, 0x06, 5, 0x18, false},
                                           WeekCase{1, 5, 0x18, 1, 0x06, true}, WeekCase{2, 7, 0x22, 1, 0x06, true},
                                           WeekCase{2, 1, 0x06, 1, 0x22, false}));

TEST(Kx4xServices, SourceAndDestinationStayApart)
{
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  TKx4xSettings::Service& service = rig.S().Services[0];
  // The value chosen stays; the one it met moves on, cyclically over 0 to 31.
  service.Source->LoadValue(1);
  rig.Accept();
  EXPECT_EQ(service.Source->GetValue(), 1);
  EXPECT_EQ(service.Destination->GetValue(), 2);
  // Source 31 does not meet destination 2, so this accept moves nothing. The next one sets the
  // destination to 31 as well, and the source steps from 31 round to 0.
  service.Source->LoadValue(31);
  rig.Accept();
  service.Destination->LoadValue(31);
  rig.Accept();
  EXPECT_EQ(service.Destination->GetValue(), 31);
  EXPECT_EQ(service.Source->GetValue(), 0);
}

// Equal times are kept as they are, and no build, load or accept warns about them.
TEST(Kx4xServices, EqualTimesStayAndNoBuildLoadOrAcceptWarns)
{
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  TKx4xSettings::Service& service = rig.S().Services[1];
  const std::string monday = service.Start->GetBytes();
  // The start is taken as the module built it, so the two times are equal byte for byte.
  service.Stop->SetValue(monday);
  rig.Accept();
  EXPECT_TRUE(rig.window.appBoxes.empty());
  EXPECT_EQ(service.Stop->GetBytes(), monday);
  const std::string xml = rig.SaveXml();
  // Loading a document is a separate way into the settings, so the equal times are checked there
  // too, in a fresh rig.
  Kx4xRig loaded;
  ASSERT_TRUE(loaded.LoadXml(xml));
  EXPECT_TRUE(loaded.window.appBoxes.empty());
  EXPECT_EQ(loaded.S().Services[1].Stop->GetBytes(), monday);
}

TEST(Kx4xInits, AnEmptyDeviceCodeSwitchesTheCodeOnAndAnOffCodeTakesNoBytes)
{
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  TKx4xSettings& s = rig.S();
  // The size with an empty code, which still includes its end mark. The two characters of "77"
  // therefore add exactly 2.
  const size_t empty = rig.Image().size();
  s.DeviceCode->SetValue("77");
  rig.Accept();
  EXPECT_EQ(rig.Image().size(), empty + 2);
  s.DeviceCodeFlag.Byte->LoadValue(0);
  rig.Accept();
  // Off, the code leaves only its end mark, so the texts after it stay where the unit looks.
  EXPECT_EQ(rig.Image().size(), empty);
  EXPECT_NE(rig.SaveXml().find("<DeviceCodeEnable>False</DeviceCodeEnable>"), std::string::npos);
  // The flag was switched off above, and accepting an empty code switches it on again. An empty
  // code that is off is thus not a state that lasts past an accept.
  s.DeviceCode->SetValue("");
  rig.Accept();
  EXPECT_EQ(s.DeviceCodeFlag.Byte->GetValue(), 1);
  // Characters that are not digits are dropped and the rest keeps its order, rather than the whole
  // PIN being refused.
  s.PIN->SetValue("12a34");
  rig.Accept();
  EXPECT_EQ(s.PIN->GetBytes(), "1234");
}

// ---------------------------------------------------------------------------------------------
// What only the image keeps

TEST(Kx4xKept, AReadClockAndZoneRuleReachTheSettingsAndAWriteSetsTheMachinesOnes)
{
  // Declared outside the block so that the image outlives the rig that made it; the reading starts
  // from a separate rig.
  std::vector<uint8_t> device;
  {
    Kx4xRig rig;
    ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
    device = rig.Image();
  }
  const std::vector<uint8_t> oldClock{0x59, 0x59, 0x23, 3, 0x31, 0x12, 0x24};
  // The clock and the zone rule lie behind the 60 bytes that the check byte covers, so the image
  // can be changed here without a new check byte.
  std::copy(oldClock.begin(), oldClock.end(), device.begin() + long(kOptions) + 17);
  // Eighteen different bytes, 0x40 to 0x51, so that a rule read from a shifted position would not
  // compare equal.
  for (size_t i = 0; i < 18; ++i) device[kOptions + 57 + i] = uint8_t(0x40 + i);
  Kx4xRig rig;
  ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
  ASSERT_TRUE(rig.Interpret(device));
  // The settings are compared before Image() is called, because laying out the image puts the
  // machine's clock and zone rule in place of those read.
  EXPECT_EQ(rig.S().Clock->GetBytes(), std::string(oldClock.begin(), oldClock.end()));
  // The end of the range works out to the start of the image plus kOptions + 75, which is 18 bytes
  // after the beginning of the rule.
  EXPECT_EQ(rig.S().TimeZone->GetBytes(), std::string(device.begin() + long(kOptions) + 57, device.end() - (long(device.size()) - long(kOptions) - 75)));
  // Writing sets the device clock and the zone rule from the machine; every other byte is as read.
  std::vector<uint8_t> written = rig.Image();
  // The loop below indexes both images with the same address, so their sizes must agree first.
  ASSERT_EQ(written.size(), device.size());
  const std::vector<uint8_t> clock{0x00, 0x06, 0x13, 6, 0x20, 0x12, 0x25};
  EXPECT_EQ(std::vector<uint8_t>(written.begin() + long(kOptions) + 17, written.begin() + long(kOptions) + 24), clock);
  EXPECT_EQ(std::string(written.begin() + long(kOptions) + 57, written.begin() + long(kOptions) + 75),
            TimeZoneRuleBytes(CurrentTimeZoneInformation()));
  // Leaves out addresses 81 to 87, the clock, and 121 to 138, the zone rule.
  for (size_t a = 0; a < written.size(); ++a)
    if ((a < kOptions + 17 || a >= kOptions + 24) && (a < kOptions + 57 || a >= kOptions + 75)) {
      EXPECT_EQ(written[a], device[a]) << a;
    }
}

// ---------------------------------------------------------------------------------------------
// XML

std::string ChangedKx4xXml(Kx4xRig& rig, uint32_t type)
{
  // EXPECT rather than ASSERT, because the fatal assertions of GoogleTest return without a value
  // and cannot stand in a function that returns a string.
  EXPECT_EQ(rig.New(type, 7, 0), 0);
  TKx4xSettings& s = rig.S();
  s.Options.Byte->LoadValue(0xFF);
  s.ValidityPeriod->LoadValue(167);
  s.DinLH[0].Byte->LoadValue(0x81);
  s.DinFax[0].Byte->LoadValue(0x02);
  s.DinDisplay[0].Byte->LoadValue(0x80);  // inputs 1 to 8: the 8-input unit's file holds no others
  s.DoutNegate.Byte->LoadValue(0x10);
  s.PulseLength->LoadValue(25);
  s.SmsAttempts->LoadValue(0);
  // Stored as the byte 236; the document must show it as -20 again.
  s.TempLow->LoadValue(uint8_t(-20));
  s.TempHigh->LoadValue(45);
  s.TempFlags.Byte->LoadValue(0x85);
  s.TempFax.Byte->LoadValue(0x0A);
  // The start set below is Friday 18:00 while the stop stays on Monday 0:30, so accepting adds the
  // over-the-week bit 0x02 and these flags become 0x13.
  s.ServiceFlags.Byte->LoadValue(0x11);
  s.Services[0].Start->SetValue(Week(5, 0x18));
  // The value counts from 0 and the document's label from 1: source 4 is written as G5 and
  // destination 7 as G8.
  s.Services[0].Source->LoadValue(4);
  s.Services[0].Destination->LoadValue(7);
  s.CreditAfter->LoadValue(5);
  // The angle brackets make the document escape the text, so the round trip also covers escaping.
  s.Inputs[0].MessLH->SetValue("Door <open>");
  // Uses input 8, the last one that the 8-input unit's file holds, so the same changes serve both
  // variants.
  s.Inputs[7].Phones->SetItem(0, "+420602000001");
  s.Inputs[7].Phones->SetItem(1, "+420602000002");
  s.Outputs[3].Pulse->SetValue("GATE_1");
  s.TempMessages[1]->SetValue("Hot");
  s.PIN->SetValue("2468");
  s.SCA->SetValue("+420602909909");
  bool error = false;
  s.FaxGateway->SetValue(TelNumPduTextToBytes("+420602111222", error));
  s.DeviceCode->SetValue("XK");
  s.CreditQuestion->SetValue("*101#");
  s.CreditDestination->SetValue(TelNumPduTextToBytes("+420602333444", error));
  EXPECT_FALSE(error);
  rig.Accept();
  return rig.SaveXml();
}

class Kx4xXml : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Kx4xXml, RoundTripGivesTheSameDocumentAndImage)
{
  Kx4xRig first;
  const std::string xml = ChangedKx4xXml(first, GetParam());
  const std::vector<uint8_t> image = first.Image();
  Kx4xRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  // The variant is not given to the second rig; it has to come from the document.
  EXPECT_EQ(second.KX4X().Variant, first.KX4X().Variant);
  EXPECT_EQ(second.SaveXml(), xml);
  // The document is compared first and then the image, since a setting missing from both documents
  // would not show in the text.
  EXPECT_EQ(second.Image(), image);
  EXPECT_TRUE(second.window.appBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(BothVariants, Kx4xXml, ::testing::Values(KX4X::Type08, kEight));

TEST(Kx4xXml, ElementsHoldThePagesForms)
{
  Kx4xRig rig;
  const std::string xml = ChangedKx4xXml(rig, KX4X::Type08);
  for (const char* part :
       {"<InMessageSendTime>True</InMessageSendTime>", "<ValidityPeriod>1</ValidityPeriod>",
        "<SmsSendAttempts>0</SmsSendAttempts>", "<BoundLow>-20</BoundLow>", "<PulseLength>25</PulseLength>",
        "<Start>5 18:00:00</Start>", "<Source>G5</Source>", "<Destination>G8</Destination>",
        "<Bypass name=\"quiet1\">", "<TestAfter>5</TestAfter>", "<FaxGateway>+420602111222</FaxGateway>",
        "<Phone>+420602000002</Phone>", "<MessageLH>Door &lt;open&gt;</MessageLH>",
        "<ImpulseCommand>GATE_1</ImpulseCommand>"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  // The clock and the zone rule have no element.
  EXPECT_EQ(xml.find("daylight"), std::string::npos);
}

TEST(Kx4xXml, OutOfRangeValuesKeepTheSettingAndLoadTheRest)
{
  Kx4xRig rig;
  std::string xml = ChangedKx4xXml(rig, KX4X::Type08);
  // Each replacement just misses what its field can take: 256 does not fit a byte, -129 does not
  // fit a signed byte, and X is no input.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"<PulseLength>25</PulseLength>", "<PulseLength>256</PulseLength>"},
           {"<BoundLow>-20</BoundLow>", "<BoundLow>-129</BoundLow>"},
           {"<Source>G5</Source>", "<Source>X</Source>"}})
    xml.replace(xml.find(from), from.size(), to);
  Kx4xRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  // The three refused values stay at the defaults of a new configuration: 1, 0 and 0. The high
  // bound 45 and the credit value 5 show that loading went on past them.
  EXPECT_EQ(second.S().PulseLength->GetValue(), 1);
  EXPECT_EQ(second.S().TempLow->GetValue(), 0);
  EXPECT_EQ(second.S().Services[0].Source->GetValue(), 0);
  EXPECT_EQ(second.S().TempHigh->GetValue(), 45);
  EXPECT_EQ(second.S().CreditAfter->GetValue(), 5);
}

// The pulse length a new unit holds, 0, is taken from a file as from the unit or its .eep, so a file
// saved after a read writes the unit back as it was.
TEST(Kx4xXml, APulseLengthOfZeroLoadsAsTheUnitHoldsIt)
{
  Kx4xRig rig;
  std::string xml = ChangedKx4xXml(rig, KX4X::Type08);
  const std::string from = "<PulseLength>25</PulseLength>";
  ASSERT_NE(xml.find(from), std::string::npos);
  xml.replace(xml.find(from), from.size(), "<PulseLength>0</PulseLength>");
  Kx4xRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  // The default is 1, so a 0 here shows that the value was taken from the file and not skipped.
  EXPECT_EQ(second.S().PulseLength->GetValue(), 0);
  EXPECT_TRUE(second.controller->LoadProblems().empty());
}

// Every value a unit's option byte may hold, read from the unit, saved as a document and loaded
// again, is the byte the unit held, without a load problem: the page's limits are for what is typed.
struct Kx4xHeldByteCase {
  const char* name;
  size_t offset;  // within "eeOptions"
};

class Kx4xHeldByte : public ::testing::TestWithParam<Kx4xHeldByteCase> {};

TEST_P(Kx4xHeldByte, EveryValueComesBackThroughADocument)
{
  std::vector<uint8_t> device;
  {
    Kx4xRig rig;
    ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
    device = rig.Image();
  }
  const size_t at = kOptions + GetParam().offset;
  // Both rigs serve all 256 rounds, so each load also has to replace what the round before left
  // behind.
  Kx4xRig read, loaded;
  ASSERT_EQ(read.New(KX4X::Type08, 7, 0), 0);
  std::vector<int> refused, changed;
  for (int v = 0; v < 256; ++v) {
    device[at] = uint8_t(v);
    ASSERT_TRUE(read.Interpret(device));
    // Checks the reading on its own first, so that a later difference must come from the document.
    // Values that an accept would adjust have to survive as well, such as source 1 beside
    // destination 1, or a low bound of 30 above a high bound of 0.
    ASSERT_EQ(read.Image()[at], v);
    ASSERT_TRUE(loaded.LoadXml(read.SaveXml()));
    // Failures are collected instead of ending the loop, so one run reports how many values fail
    // and which comes first.
    if (!loaded.controller->LoadProblems().empty()) refused.push_back(v);
    else if (loaded.Image()[at] != v) changed.push_back(v);
  }
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(refused.empty()) << refused.size() << " values refused, the first " << refused.front();
  EXPECT_TRUE(changed.empty()) << changed.size() << " values changed, the first " << changed.front();
}

// Source1 follows the 4 start and 4 stop bytes that begin at offset 28, so it is at 36. The second
// service lies 10 bytes further on, with its source at 46. The last argument names each test after
// its field.
INSTANTIATE_TEST_SUITE_P(
    Options, Kx4xHeldByte,
    ::testing::Values(Kx4xHeldByteCase{"ValidityPeriod", 1}, Kx4xHeldByteCase{"PulseLength", 9},
                      Kx4xHeldByteCase{"SmsSendAttempts", 10}, Kx4xHeldByteCase{"BoundLow", 11},
                      Kx4xHeldByteCase{"BoundHigh", 13}, Kx4xHeldByteCase{"Source1", 36},
                      Kx4xHeldByteCase{"Destination1", 37}, Kx4xHeldByteCase{"Source2", 46},
                      Kx4xHeldByteCase{"Destination2", 47}, Kx4xHeldByteCase{"TestAfter", 48}),
    [](const auto& info) { return std::string(info.param.name); });

// Forms of a value that another installation's file may hold: a redirection's input as its number,
// a validity period with the unit letters of any of the program's languages.
struct Kx4xFormCase {
  const char* from;
  const char* to;
  int source, validity;  // what loads; -1 where the value does not read and the default stays
};

class Kx4xOtherForms : public ::testing::TestWithParam<Kx4xFormCase> {};

TEST_P(Kx4xOtherForms, LoadOrAreReported)
{
  Kx4xRig rig;
  std::string xml = ChangedKx4xXml(rig, KX4X::Type08);
  const Kx4xFormCase& c = GetParam();
  ASSERT_NE(xml.find(c.from), std::string::npos);
  xml.replace(xml.find(c.from), std::string(c.from).size(), c.to);
  Kx4xRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  // A row changes one element, so a value that does not read gives exactly one load problem and
  // the other value still loads.
  const bool reads = c.source >= 0 && c.validity >= 0;
  EXPECT_EQ(second.S().Services[0].Source->GetValue(), c.source >= 0 ? c.source : 0);
  EXPECT_EQ(second.S().ValidityPeriod->GetValue(), c.validity >= 0 ? c.validity : 169);
  EXPECT_EQ(second.controller->LoadProblems().size(), reads ? 0u : 1u);
}

// With a G, in either case, the number counts from 1, so g32 is 31 and G0 does not read; a bare
// number is the value itself. The periods use a scale that coarsens: 143 is 144 steps of 5
// minutes, 12 hours; 168 is 168 - 166 = 2 days; 197 is 197 - 192 = 5 weeks. 36 hours falls between
// 24 hours and 2 days, so "1D 12h" has no byte.
INSTANTIATE_TEST_SUITE_P(
    Table, Kx4xOtherForms,
    ::testing::Values(Kx4xFormCase{"<Source>G5</Source>", "<Source>4</Source>", 4, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source> 0 </Source>", 0, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source>g32</Source>", 31, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source>G256</Source>", 255, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source>200</Source>", 200, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source>G257</Source>", -1, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source>256</Source>", -1, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source>-1</Source>", -1, 167},
                      Kx4xFormCase{"<Source>G5</Source>", "<Source>G0</Source>", -1, 167},
                      Kx4xFormCase{"<ValidityPeriod>1</ValidityPeriod>", "<ValidityPeriod>5t</ValidityPeriod>", 4, 197},
                      Kx4xFormCase{"<ValidityPeriod>1</ValidityPeriod>", "<ValidityPeriod>5w</ValidityPeriod>", 4, 197},
                      Kx4xFormCase{"<ValidityPeriod>1</ValidityPeriod>", "<ValidityPeriod>5v</ValidityPeriod>", 4, 197},
                      Kx4xFormCase{"<ValidityPeriod>1</ValidityPeriod>", "<ValidityPeriod>12h</ValidityPeriod>", 4, 143},
                      Kx4xFormCase{"<ValidityPeriod>1</ValidityPeriod>", "<ValidityPeriod>1D 24h</ValidityPeriod>", 4, 168},
                      Kx4xFormCase{"<ValidityPeriod>1</ValidityPeriod>", "<ValidityPeriod>1D 12h</ValidityPeriod>", 4, -1},
                      Kx4xFormCase{"<ValidityPeriod>1</ValidityPeriod>", "<ValidityPeriod>5x</ValidityPeriod>", 4, -1}));

TEST(Kx4xXml, TheValidityPeriodIsWrittenWithTheInterfaceLanguagesLetters)
{
  // The first letter of each set is the one for weeks, and 197 is 5 weeks, so the texts differ in
  // that letter alone.
  for (const auto& [letters, text] : std::vector<std::pair<std::string, std::string>>{
           {"tRMDhms", "<ValidityPeriod>5t</ValidityPeriod>"}, {"wYMDhms", "<ValidityPeriod>5w</ValidityPeriod>"},
           {"v\xC5MDhms", "<ValidityPeriod>5v</ValidityPeriod>"}}) {
    Kx4xRig rig;
    rig.window.language.texts["TimeUnitNames"] = letters;
    ASSERT_EQ(rig.New(KX4X::Type08, 7, 0), 0);
    rig.S().ValidityPeriod->LoadValue(197);
    rig.Accept();
    const std::string xml = rig.SaveXml();
    EXPECT_NE(xml.find(text), std::string::npos) << letters;
    // Read back under another language, it is the same period.
    Kx4xRig other;
    // Picks a set whose week letter differs from the one the file was written with, so the load
    // cannot succeed merely because both languages agree.
    other.window.language.texts["TimeUnitNames"] = letters == "wYMDhms" ? "tRMDhms" : "wYMDhms";
    ASSERT_TRUE(other.LoadXml(xml));
    EXPECT_EQ(other.S().ValidityPeriod->GetValue(), 197) << letters;
    EXPECT_TRUE(other.controller->LoadProblems().empty()) << letters;
  }
}

} // namespace
} // namespace kxtest
