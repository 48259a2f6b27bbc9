#include "model/BindingForms.h"

#include "foundation/DurationText.h"
#include "model/ModelServices.h"
#include "model/VSVBA_TelNum.h"
#include "FakeServices.h"

#include "platform/CodePage.h"
#include "foundation/Utf8Text.h"
#include "platform/UiText.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ByteCase {
  const char* text;
  uint8_t value;
  bool error;
};

void ExpectCases(const char* kind, const std::vector<ByteCase>& cases, uint8_t (*parse)(std::string_view, bool&))
{
  for (const ByteCase& c : cases) {
    bool error = !c.error;
    EXPECT_EQ(parse(c.text, error), c.value) << kind << " " << c.text;
    EXPECT_EQ(error, c.error) << kind << " " << c.text;
  }
}

} // namespace

TEST(BindingForms, Interval)
{
  // Min 0, Max 255, a unit; the current value is 7.
  ExpectCases("0..255", {{"12 s", 12, false}, {"abc", 7, true}, {"300", 255, true}, {"0", 0, false}},
              [](std::string_view t, bool& e) { return IntervalTextToByte(t, 0, 0, 255, 7, " s", e); });
  // Min 1: "0" is the sentinel Min - 1 and keeps the current value; -5 gives Min.
  ExpectCases("1..10", {{"0", 7, true}, {"-5", 1, true}, {"10", 10, false}},
              [](std::string_view t, bool& e) { return IntervalTextToByte(t, 0, 1, 10, 7, "", e); });
  // Decimals: "2.5" with one decimal is 25.
  ExpectCases("tenths", {{"2.5 V", 25, false}},
              [](std::string_view t, bool& e) { return IntervalTextToByte(t, 1, 0, 100, 7, " V", e); });
  EXPECT_EQ(IntervalByteToText(12, 0, " s"), "12 s");
}

TEST(BindingForms, Interval2Signed)
{
  ExpectCases("-50..50", {{"-5", 0xFB, false}, {"51", 7, true}, {"x", 7, true}},
              [](std::string_view t, bool& e) { return Interval2TextToByte(t, -50, 50, 7, e); });
  EXPECT_EQ(Interval2ByteToText(0xFB, -50), "-5");
  EXPECT_EQ(Interval2ByteToText(0xFB, 0), "251");
}

TEST(BindingForms, ValidityPeriod)
{
  const std::string english = "wYMDhms";
  const struct {
    const char* text;
    uint8_t code;
    bool error;
  } cases[] = {{"1", 167, false}, {"2", 168, false}, {"30", 196, false}, {"90m", 17, false},
               {"0", 169, true},  {"1m", 0, true},   {"70w", 255, true}};
  for (const auto& c : cases) {
    bool error = !c.error;
    EXPECT_EQ(ValidityPeriodTextToByte(c.text, english, error), c.code) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  EXPECT_EQ(ValidityPeriodByteToText(143, english), "12h");
  EXPECT_EQ(ValidityPeriodByteToText(167, english), "1");
  EXPECT_EQ(ValidityPeriodByteToText(197, english), "5w");
  EXPECT_EQ(ValidityPeriodByteToText(197, "tRMDhms"), "5t");
  // Every code reads back as itself.
  for (int code = 0; code < 256; ++code) {
    bool error = true;
    EXPECT_EQ(ValidityPeriodTypedToByte(ValidityPeriodByteToText(uint8_t(code), english), english, error), code);
    EXPECT_FALSE(error) << code;
  }
  // Typed, a duration between the code's steps is refused; a file's rounds up (above).
  for (const char* text : {"40", "7m", "1.5", "13h10m"}) {
    bool error = false;
    ValidityPeriodTypedToByte(text, english, error);
    EXPECT_TRUE(error) << text;
  }
}

TEST(BindingForms, AValidityPeriodFromAFileReadsInEveryLanguage)
{
  const struct {
    const char* text;
    uint8_t code;
    bool error;
  } cases[] = {{"5t", 197, false},  {"5w", 197, false}, {"5v", 197, false},  {"12h", 143, false},
               {"1D 6h", 168, true}, {"3", 169, false}, {"5x", 0, true},      {"0", 169, true}};
  for (const std::string letters : {"tRMDhms", "wYMDhms", "v\xC5MDhms"})
    for (const auto& c : cases) {
      bool error = !c.error;
      EXPECT_EQ(ValidityPeriodFileTextToByte(c.text, letters, error), c.code) << c.text << " " << letters;
      EXPECT_EQ(error, c.error) << c.text << " " << letters;
    }
  // Every code written under one language reads back as itself under each.
  for (const std::string_view written : kLanguagesTimeUnitNames)
    for (const std::string_view reading : kLanguagesTimeUnitNames)
      for (int code = 0; code < 256; ++code) {
        bool error = true;
        EXPECT_EQ(ValidityPeriodFileTextToByte(ValidityPeriodByteToText(uint8_t(code), written), reading, error), code);
        EXPECT_FALSE(error) << code;
      }
}

TEST(BindingForms, TenthsShrinkedBcd)
{
  ExpectCases("tenths", {{"2,5", 25, false}, {"2.5", 25, false}, {"30", 255, true}, {"-1", 0, true}, {"-0.1", 7, true}},
              [](std::string_view t, bool& e) { return TenthsTextToByte(t, 7, "", e); });
  const ByteIntervalScale scale{0, 255, 0, 100, 0, "%"};
  ExpectCases("shrinked", {{"50", 128, false}, {"101", 255, true}, {"x", 0, true}},
              [](std::string_view t, bool& e) {
                return ShrinkedTextToByte(ByteIntervalScale{0, 255, 0, 100, 0, "%"}, t, e);
              });
  EXPECT_EQ(ShrinkedByteToText(scale, 128), "50%");
  // A range without width maps to its minimum instead of dividing by zero.
  const ByteIntervalScale flat{7, 7, 5, 5, 0, ""};
  bool flatError = true;
  EXPECT_EQ(ShrinkedTextToByte(flat, "5", flatError), 7);
  EXPECT_EQ(ShrinkedByteToText(flat, 200), "5");
  ExpectCases("bcd", {{"45", 0x45, false}, {"x", 0x12, true}, {"75", 0x59, true}},
              [](std::string_view t, bool& e) { return BcdTextToByte(t, 0, 59, 0x12, e); });
  // Two digits at least, and every digit of a byte that is no BCD at all.
  for (auto [byte, text] : {std::pair<uint8_t, const char*>{0x07, "07"}, {0x99, "99"}, {0xA5, "105"}, {0xFF, "165"}})
    EXPECT_EQ(BcdByteToText(byte), text) << int(byte);
}

TEST(BindingForms, TrackBarAndPictureTables)
{
  const std::vector<uint8_t> table{0, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(TrackValueToPosition(5, 0x0F, table), 4);
  EXPECT_EQ(TrackValueToPosition(1, 0x0F, table), 0);  // no position: shown at 0
  EXPECT_EQ(TrackPositionToValue(1, 5, 0x0F, table), 2);
  EXPECT_EQ(TrackPositionToValue(1, 0xF5, 0x0F, table), 0xF2);  // bits outside the mask stay
  EXPECT_EQ(TrackPositionToValue(8, 5, 0x0F, table), 5);
  EXPECT_EQ(TrackPositionToValue(1, 5, 0x00, table), 5);
  EXPECT_EQ(ImageIndexOfValue(1, 0xFF, table), -1);
  EXPECT_EQ(ImageIndexOfValue(8, 0xFF, table), 7);
}

TEST(BindingForms, StringForms)
{
  bool error = false;
  EXPECT_EQ(SmsCentreTextToBytes("+4-5 6", error), "+456");
  EXPECT_FALSE(error);
  EXPECT_EQ(SmsCentreTextToBytes("+4 55 \"Operator\"", error), "+455");
  EXPECT_EQ(SmsCentreTextToBytes(" '420 603", error), "420603");
  SmsCentreTextToBytes("abc", error);
  EXPECT_TRUE(error);
  EXPECT_EQ(SmsCentreTextToBytes("", error), "");
  EXPECT_FALSE(error);
  // Only blanks or a quoted operator's name may follow the number.
  for (const char* text : {"+420 602 12a 345", "+420+602", "603 T-Mobile"}) {
    SmsCentreTextToBytes(text, error);
    EXPECT_TRUE(error) << text;
  }
  EXPECT_EQ(SmsCentreTextToBytes("\"+420 603\" ", error), "+420603");
  EXPECT_FALSE(error);

  // The SMS centre is cleaned as a user's phone is: what one field takes, the other takes alike.
  for (const char* text : {"+420 (602) 909 909", "+420 602/909.909", "00420-602-909-909", "603/1"}) {
    bool phoneError = false;
    const std::string phone = TelNumPduBytesToText(TelNumPduTextToBytes(text, phoneError));
    EXPECT_FALSE(phoneError) << text;
    EXPECT_EQ(SmsCentreTextToBytes(text, error), phone) << text;
    EXPECT_FALSE(error) << text;
  }

  EXPECT_EQ(DeviceLanguageTextToBytes("cze (\xC8" "e\x9Atina)", error), "cze");
  EXPECT_FALSE(error);
  DeviceLanguageTextToBytes("de", error);
  EXPECT_TRUE(error);
  DeviceLanguageTextToBytes("engl", error);
  EXPECT_TRUE(error);
  DeviceLanguageTextToBytes("cze x", error);
  EXPECT_TRUE(error);
  EXPECT_EQ(DeviceLanguageTextToBytes("swe ", error), "swe");
  EXPECT_FALSE(error);

  EXPECT_EQ(MemoTextToBytes("ab\r\ncd\r\n\r\nef"), "abcd");
  EXPECT_EQ(MemoTextToBytes("ab\r\ncd"), "abcd");

  EXPECT_EQ(StringListTextToBytes("ON\r\nOFF"), std::string("\x02ON\x03OFF\0", 8));
  EXPECT_EQ(StringListTextToBytes("ON\r\n\r\nOFF"), std::string("\x02ON\0", 4));
  EXPECT_EQ(StringListBytesToText(std::string("\x02ON\x03OFF\0", 8)), "ON\r\nOFF");
  EXPECT_EQ(StringListBytesToText("\x02ON"), "");           // no zero byte at the end
  EXPECT_EQ(StringListBytesToText(std::string("\x09ON\0", 4)), "ON");  // length past the end
  EXPECT_EQ(StringListFromItems({std::string(300, 'x')}).size(), 257u);
}

TEST(BindingForms, NavigationSteps)
{
  PageScrollBar bar{0, 100, 10, true};
  EXPECT_EQ(NavigationSteps(VK_NEXT, &bar), 10);
  EXPECT_EQ(ScrollBarAbsorb(bar, 10), 0);
  EXPECT_EQ(bar.position, 10);  // the bar moves, the focus stays

  PageScrollBar atEnd{91, 100, 10, true};
  EXPECT_EQ(ScrollBarAbsorb(atEnd, 1), 1);  // nothing left to scroll: the focus moves
  EXPECT_EQ(atEnd.position, 91);

  PageScrollBar hidden{0, 5, 10, false};
  EXPECT_EQ(NavigationSteps(VK_PRIOR, &hidden), -6);
  EXPECT_EQ(ScrollBarAbsorb(hidden, 3), 3);

  PageScrollBar up{4, 100, 10, true};
  EXPECT_EQ(ScrollBarAbsorb(up, -10), -6);
  EXPECT_EQ(up.position, 0);
  EXPECT_EQ(NavigationSteps(VK_NEXT, nullptr), 1);
  EXPECT_EQ(NavigationSteps(13, nullptr), 0);

  // A column at left 10, width 50; a control in another column and a disabled one are skipped.
  const std::vector<ControlBox> boxes{{10, 0, 50, true}, {10, 60, 50, false}, {10, 30, 50, true},
                                      {80, 10, 50, true}, {10, 90, 50, true}};
  EXPECT_EQ(NextInColumn(boxes, 0, 1, 200), 2);
  EXPECT_EQ(NextInColumn(boxes, 2, 1, 200), 4);
  EXPECT_EQ(NextInColumn(boxes, 4, 1, 200), -1);
  EXPECT_EQ(NextInColumn(boxes, 4, -1, 200), 2);
  EXPECT_EQ(NextInColumn(boxes, 4, 1, 50), -1);
}

TEST(BindingForms, ZoneScale)
{
  // y(Min) = H - hh - 6, y(Max) = hh + 6.
  EXPECT_EQ(ZoneRow(-55, -55, 125, 200, 7), 187);
  EXPECT_EQ(ZoneRow(125, -55, 125, 200, 7), 13);
  EXPECT_EQ(ZoneValue(0xEC, -55), -20);
  EXPECT_EQ(ZoneValue(0xEC, 0), 236);
}

// The threshold texts stand on their marks where there is room; marks closer than a text's height
// (equal thresholds, both at 0 °C) move their texts apart, H's above, and both stay in the box.
TEST(BindingForms, ZoneThresholdTextsNeverOverlap)
{
  struct Case {
    int yL, yH, topL, topH;
  } cases[] = {
      {150, 50, 143, 43},    // far apart: centred on the marks
      {100, 100, 100, 86},   // equal: H above, L below, meeting at the mark
      {100, 96, 98, 84},     // closer than a text's height
      {4, 4, 14, 0},         // at the top: pushed down into the box
      {198, 198, 186, 172},  // at the bottom: pushed up into the box
      {50, 100, 43, 93},     // H below L (a stored pair in the wrong order) keeps its own place
  };
  for (const Case& c : cases) {
    const auto [topL, topH] = ZoneTextTops(c.yL, c.yH, 14, 200);
    EXPECT_EQ(topL, c.topL) << c.yL << " " << c.yH;
    EXPECT_EQ(topH, c.topH) << c.yL << " " << c.yH;
    EXPECT_GE(std::abs(topL - topH), 14);
  }
}

// One rule for default texts: defaults in code are UTF-8; they reach the caller in the code page
// of the user-interface language, as a looked-up text does.
TEST(BindingForms, DefaultTextsAreConvertedLikeLookedUpTexts)
{
  kxtest::FakeServices svc;
  const std::string utf8 = "\xC4\x8D\xC5\x99";  // "čř"
  const std::string cp1250 = "\xE8\xF8";
  ASSERT_EQ(platform::UiCodePage(), 1250);
  EXPECT_EQ(modelsvc::SuffixedText("EEPROM", "Missing", utf8), cp1250);  // no language component
  svc.window.hasLanguage = true;
  EXPECT_EQ(modelsvc::SuffixedText("EEPROM", "Missing", utf8), cp1250);
  EXPECT_EQ(modelsvc::Text("EEPROM", "Missing", utf8), cp1250);
  svc.window.language.texts["EEPROM/Key_1"] = cp1250;
  EXPECT_EQ(modelsvc::SuffixedTextEx("EEPROM", "Key", "x", 1), cp1250);
  EXPECT_EQ(CodePageToWide(modelsvc::UiDefaultLossy(utf8), 1250), Utf8ToWide(utf8));
}
