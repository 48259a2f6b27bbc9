/*
 * Exercises the time settings (week time, clock bytes, clock text and time zone rule) in their
 * byte form and their XML form. The clock settings take the time when their layout node writes
 * them into an image, so a test sets the fake clock, calls Write and then reads GetBytes. The zone
 * rule is filled by Write or Revert from a zone source, which a test replaces or steers through
 * TZ. That source and TZ both outlive a test, so they are put back at its end.
 */
#include "FakeServices.h"
#include "FakeXmlElement.h"
#include "HexBytes.h"
#include "foundation/DateText.h"
#include "model/TimeValues.h"
#include "model/VConfigByteArray.h"
#include "model/XmlElement.h"
#include "support/FakeClock.h"
#include "support/TimeZoneScope.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using kxtest::FakeElement;
using kxtest::Hex;
using kxtest::ToHex;

// Gives a day number with the time of day as its fraction: noon adds 43200 / 86400.0 = 0.5. The
// divisor has to be a double, as an integer division would cut the time of day to 0.
platform::TDateTime At(int y, int mo, int d, int h, int mi, int s)
{
  return MakeDate(y, mo, d) + (h * 3600 + mi * 60 + s) / 86400.0;
}

class TimeValuesTest : public ::testing::Test {
protected:
  // The faked controller has to know the tree the settings hang in. Members are destroyed in
  // reverse order, so root and its settings go while the fakes still exist.
  TimeValuesTest() { svc.controller.root = &root; }
  kxtest::FakeServices svc;
  kxtest::FakeClock clock;
  VSettingTop root;
};

TEST_F(TimeValuesTest, WeekTimeAndItsParts)
{
  // The number is stored low byte first, so 0x13000 reads 00 30 01 00.
  auto& value = root.Add(std::make_unique<VSVBA_4>(nullptr, 0x13000));
  EXPECT_EQ(ToHex(value.GetBytes()), "00 30 01 00");
  auto& view = value.MakeDependant<VSVBA_42BypassTime>();
  FakeElement element;
  view.SetXmlNode(&element);
  // The text runs from day to seconds and the bytes from seconds to day, in BCD for the time: "2
  // 7:05:09" becomes 09 05 07 02.
  element.text = "2 7:05:09";
  EXPECT_TRUE(view.LoadFromXml());
  EXPECT_EQ(ToHex(value.GetBytes()), "09 05 07 02");
  root.RequestAccept();
  EXPECT_EQ(view.GetPart(2)->GetValue(), 0x07);
  EXPECT_EQ(view.GetPart(4), nullptr);
  // Parts are numbered like the bytes, 0 to 3, so part 3 is the day. ChildChanged carries it into
  // the whole value and leaves the time bytes as they were.
  view.GetPart(3)->LoadValue(1);
  view.ChildChanged(view.GetPart(3), false);
  EXPECT_EQ(ToHex(value.GetBytes()), "09 05 07 01");
  EXPECT_TRUE(view.SaveToXml());
  EXPECT_EQ(element.text, "1 7:05:09");
  element.text = "3 7";  // the ":" is missing
  EXPECT_FALSE(view.LoadFromXml());
  element.text = "300 120:5:9";  // beyond a byte: clamped, never a failure
  EXPECT_TRUE(view.LoadFromXml());
  // Hour 120 ends at 99, the highest two-digit BCD value, and day 300 at FF, the highest byte.
  EXPECT_EQ(ToHex(view.GetValue()), "09 05 99 FF");
}

TEST_F(TimeValuesTest, BypassOverSunday)
{
  VSVBA_4 start(nullptr, 0), stop(nullptr, 0);
  auto& flags = root.Add(std::make_unique<VSettingByte>());
  auto& v = flags.MakeDependant<VSettingBitValidatorBypassOverSunday>(0x04, start, stop);
  // From day 6, 08:00, to day 0, 06:00: the stop lies earlier in the week than the start, so the
  // span crosses the end of the week and bit 0x04 is set.
  start.SetValue(Hex("00 00 08 06"));
  stop.SetValue(Hex("00 00 06 00"));
  EXPECT_TRUE(v.ApplyConstraint());
  EXPECT_EQ(flags.GetValue(), 0x04);
  // Equal start and stop count as no crossing, so the bit is cleared again.
  stop.SetValue(Hex("00 00 08 06"));
  EXPECT_TRUE(v.ApplyConstraint());
  EXPECT_EQ(flags.GetValue(), 0x00);
}

TEST_F(TimeValuesTest, ClockBytesAtWrite)
{
  // The write adds ten seconds to the clock. From five seconds before midnight this rolls over the
  // minute, hour, date and weekday together: Sunday the 4th becomes Monday the 5th, 00:00:05.
  clock.SetNow(At(2012, 3, 4, 23, 59, 55));  // Sunday
  VSVBA_7 rtc(nullptr, true);
  VConfigByteArray image;
  int position = 0;
  rtc.GetEep()->Write(image, position, false);
  EXPECT_EQ(position, 7);
  // Seconds, minutes, hours, weekday, day, month and two-digit year, in BCD. Monday is 01; Sunday
  // is 07, not 0.
  EXPECT_EQ(ToHex(rtc.GetBytes()), "05 00 00 01 05 03 12");
  FakeElement element;
  rtc.SetXmlNode(&element);
  rtc.SaveToXml();
  EXPECT_EQ(element.text, "2012-03-05 1 0:00:05");
  // Fields out of range are pulled to their limit: month 13 to 12, weekday 9 to 7, hour 25 to 23,
  // minute 61 to 59.
  element.text = "2013-13-01 9 25:61:00";
  EXPECT_TRUE(rtc.LoadFromXml());
  EXPECT_EQ(ToHex(rtc.GetBytes()), "00 59 23 07 01 12 13");
  // The year is not clamped: 1999 makes the whole load fail.
  element.text = "1999-01-01 1 0:00:00";
  EXPECT_FALSE(rtc.LoadFromXml());
}

// A hold gives the refills of the images it is lent to one time, whatever the clock does meanwhile;
// an image it is not lent to, or lent no longer, takes the clock.
TEST_F(TimeValuesTest, AHoldLentToAnImageGivesItsRefillsOneTimeAndNoOtherImage)
{
  clock.SetNow(At(2012, 3, 4, 10, 0, 0));  // Sunday
  VSVBA_7 rtc(nullptr, true);
  VSVBA_TimeATCCLK text(nullptr, ClockTextOptions{true, false});
  // Lays both clock settings one after the other into the image and returns what they now hold.
  // Since each write refills the settings, the result tells which time that image was given.
  const auto layOut = [&](VConfigByteArray& image) {
    int position = 0;
    rtc.GetEep()->Write(image, position, false);
    text.GetEep()->Write(image, position, false);
    return ToHex(rtc.GetBytes()) + " " + text.GetBytes();
  };
  // Both forms carry the ten seconds added at the write, so 10:00:00 is expected as 10:00:10.
  const std::string atTen = std::string("10 00 10 07 04 03 12 ") + "12/03/04,10:00:10" + '\0';
  const std::string atSeventeen = std::string("17 00 10 07 04 03 12 ") + "12/03/04,10:00:17" + '\0';
  VConfigByteArray held, other;
  {
    WriteClockHold hold;
    // Declared after the hold, so it ends first and takes the hold back from the image before the
    // hold itself is gone.
    const WriteClockHold::Lent lent(hold, held);
    EXPECT_EQ(layOut(held), atTen);
    clock.SetNow(At(2012, 3, 4, 10, 0, 7));
    EXPECT_EQ(layOut(held), atTen);
    EXPECT_EQ(layOut(other), atSeventeen);
  }
  EXPECT_EQ(held.ClockHold, nullptr);
  EXPECT_EQ(layOut(held), atSeventeen);
}

TEST_F(TimeValuesTest, EachTimeSettingHasItsLayoutNodeClass)
{
  // GetEep returns a base pointer, so the casts check the class of the node that was really made.
  VSVBA_4 week(nullptr, 0);
  VSVBA_7 rtc(nullptr, true);
  VSVBA_TimeATCCLK modemClock(nullptr, ClockTextOptions{});
  VSVBA_TZIbrask zone;
  EXPECT_NE(dynamic_cast<VSVBA_42Eep*>(week.GetEep()), nullptr);
  EXPECT_NE(dynamic_cast<VSVBA_72Eep*>(rtc.GetEep()), nullptr);
  EXPECT_NE(dynamic_cast<VSVBA_TimeATCCLK2Eep*>(modemClock.GetEep()), nullptr);
  EXPECT_NE(dynamic_cast<VSVBA_TZIbrask2Eep*>(zone.GetEep()), nullptr);
}

TEST_F(TimeValuesTest, ClockText)
{
  clock.SetNow(At(2012, 3, 5, 14, 30, 0));
  // The text has 17 characters. One form ends it with a zero byte, the other puts the length 0x11
  // in front, so both take 18 bytes. Before the first write either form holds a single zero byte.
  for (bool zero : {true, false}) {
    VSVBA_TimeATCCLK text(nullptr, ClockTextOptions{zero, false});
    EXPECT_EQ(text.GetBytes(), std::string(1, '\0'));
    VConfigByteArray image;
    int position = 0;
    text.GetEep()->Write(image, position, false);
    EXPECT_EQ(position, 18);
    // The literal is split after \x11 because the digits that follow would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(text.GetBytes(), zero ? std::string("12/03/05,14:30:10") + '\0' : "\x11" "12/03/05,14:30:10");
  }
  VSVBA_TimeATCCLK text(nullptr, ClockTextOptions{true, true});
  EXPECT_TRUE(text.LoadFromXml());
  FakeElement element;
  text.SetXmlNode(&element);
  EXPECT_FALSE(text.LoadFromXml());
}

TEST_F(TimeValuesTest, TimeZoneRuleFromPosixTz)
{
  TimeZoneInformation info;
  ASSERT_TRUE(ParsePosixTimeZone("CET-1CEST,M3.5.0,M10.5.0/3", info));
  // The bias is what is added to local time to get UTC, in minutes, so a zone east of Greenwich
  // has a negative one.
  EXPECT_EQ(info.bias, -60);
  EXPECT_EQ(info.daylightBias, -60);
  EXPECT_EQ(info.daylightDate.month, 3);
  EXPECT_EQ(info.standardDate.hour, 3);
  // Seven bytes for the change to daylight time, seven for the change back, then the two offsets
  // from UTC, low byte first. A change begins with second, minute, hour, occurrence, weekday and
  // month, where occurrence 5 means the last one. The offsets have the opposite sign of the bias:
  // 3C 00 is +60 and 78 00 is +120.
  EXPECT_EQ(ToHex(TimeZoneRuleBytes(info)), "00 00 02 05 00 03 00 00 00 03 05 00 10 00 3C 00 78 00");
  EXPECT_FALSE(ParsePosixTimeZone("nonsense", info));
  ASSERT_TRUE(ParsePosixTimeZone("UTC0", info));
  // Month 0 marks a zone without change-overs.
  EXPECT_EQ(info.daylightDate.month, 0);
}

TEST_F(TimeValuesTest, TimeZoneXmlRoundTripsUnchanged)
{
  const TimeZoneSource previous = SetTimeZoneSource([] {
    TimeZoneInformation info;
    ParsePosixTimeZone("CET-1CEST,M3.5.0,M10.5.0/3", info);
    return info;
  });
  VSVBA_TZIbrask rule;
  VConfigByteArray image;
  int position = 0;
  rule.GetEep()->Write(image, position, false);
  FakeElement element;
  rule.SetXmlNode(&element);
  rule.SaveToXml();
  // Month-occurrence, weekday, time and total offset from UTC; +120 is the 60 of the zone plus the
  // 60 of daylight time.
  EXPECT_EQ(element.children["daylight"]->text, "3-05 0 2:00:00 +120");
  EXPECT_EQ(element.children["standard"]->text, "10-05 0 3:00:00 +60");
  const std::string bytes = rule.GetBytes();

  VSVBA_TZIbrask loaded;
  loaded.SetXmlNode(&element);
  ASSERT_TRUE(loaded.LoadFromXml());
  EXPECT_EQ(loaded.GetBytes(), bytes);  // Sunday stays Sunday
  FakeElement again;
  loaded.SetXmlNode(&again);
  loaded.SaveToXml();
  EXPECT_EQ(again.children["daylight"]->text, "3-05 0 2:00:00 +120");
  SetTimeZoneSource(previous);
}

TEST_F(TimeValuesTest, TimeZoneFromEnvironment)
{
  const char* old = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  VSVBA_TZIbrask rule;
  // Revert fetches the rule from the zone source too, without an image or a write.
  EXPECT_TRUE(rule.Revert());
  EXPECT_EQ(ToHex(rule.GetBytes()), "00 00 02 05 00 03 00 00 00 03 05 00 10 00 3C 00 78 00");
  FakeElement element;
  rule.SetXmlNode(&element);
  rule.SaveToXml();
  VSVBA_TZIbrask loaded;
  loaded.SetXmlNode(&element);
  ASSERT_TRUE(loaded.LoadFromXml());
  EXPECT_EQ(loaded.GetBytes(), rule.GetBytes());
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
}

// The rule comes from the zone local time follows, however TZ gives it, in the year of the write:
// in 2026 the last Sunday of October is also its fourth.
TEST_F(TimeValuesTest, TimeZoneRuleFromTheLocalZone)
{
  // The October change in Prague has to come out as occurrence 05, though a count within 2026
  // would also fit 04. Tokyo has no change-overs and so the same offset twice, 0x021C = 540. New
  // York gives negative offsets, FED4 = -300 and FF10 = -240. Sydney starts daylight time in
  // October and ends it in April.
  const struct {
    const char* tz;
    const char* bytes;
  } cases[] = {
      {"Europe/Prague", "00 00 02 05 00 03 00 00 00 03 05 00 10 00 3C 00 78 00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "00 00 02 05 00 03 00 00 00 03 05 00 10 00 3C 00 78 00"},
      {"UTC", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"Asia/Tokyo", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 1C 02 1C 02"},
      {"America/New_York", "00 00 02 02 00 03 00 00 00 02 01 00 11 00 D4 FE 10 FF"},
      {"Australia/Sydney", "00 00 02 01 00 10 00 00 00 03 01 00 04 00 58 02 94 02"},
  };
  clock.SetNow(At(2026, 7, 1, 12, 0, 0));
  for (const auto& c : cases) {
    kxtest::TimeZoneScope zone(c.tz);
    VSVBA_TZIbrask rule;
    VConfigByteArray image;
    int position = 0;
    rule.GetEep()->Write(image, position, false);
    EXPECT_EQ(ToHex(rule.GetBytes()), c.bytes) << c.tz;
  }
}

// The change-overs are those of the local year of the write: New York moved them in 2007, and
// 03:00 UTC on 1 January 2007 is still 2006 there.
TEST_F(TimeValuesTest, TimeZoneRuleOfTheLocalYear)
{
  kxtest::TimeZoneScope zone("America/New_York");
  const struct {
    platform::TDateTime utc;
    int daylightMonth, daylightOccurrence, standardMonth, standardOccurrence;
  } cases[] = {{At(2006, 7, 1, 12, 0, 0), 4, 1, 10, 5},
               {At(2007, 1, 1, 3, 0, 0), 4, 1, 10, 5},
               {At(2007, 1, 1, 12, 0, 0), 3, 2, 11, 1}};
  for (const auto& c : cases) {
    // 25569 is the day number of 1 January 1970, so this gives Unix seconds. Rounding removes the
    // small error of the day fraction, which a plain cast could turn into a second too few.
    const TimeZoneInformation info = LocalTimeZoneInformation(std::llround((c.utc - 25569.0) * 86400.0));
    EXPECT_EQ(info.bias, 300);
    EXPECT_EQ(info.daylightBias, -60);
    EXPECT_EQ(info.daylightDate.month, c.daylightMonth) << c.utc;
    EXPECT_EQ(info.daylightDate.occurrence, c.daylightOccurrence) << c.utc;
    EXPECT_EQ(info.standardDate.month, c.standardMonth) << c.utc;
    EXPECT_EQ(info.standardDate.occurrence, c.standardOccurrence) << c.utc;
  }
}

TEST_F(TimeValuesTest, TimeZoneXmlOffsets)
{
  VSVBA_TZIbrask rule;
  FakeElement element;
  rule.SetXmlNode(&element);
  element.AddChild("standard")->SetText("10-05 0 3:00:00 +60");
  EXPECT_FALSE(rule.LoadFromXml());  // both children are needed
  element.AddChild("daylight")->SetText("3-05 0 2:00:00 -300");
  ASSERT_TRUE(rule.LoadFromXml());
  // The last two bytes are the daylight offset: -300 is 0xFED4, low byte first.
  EXPECT_EQ(ToHex(rule.GetBytes().substr(16)), "D4 FE");
  // One minute beyond twelve hours is refused, and so is an offset without its sign.
  element.children["daylight"]->SetText("3-05 0 2:00:00 +721");
  EXPECT_FALSE(rule.LoadFromXml());
  element.children["daylight"]->SetText("3-05 0 2:00:00 120");
  EXPECT_FALSE(rule.LoadFromXml());
}

} // namespace
