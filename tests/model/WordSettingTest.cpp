/*
 * Checks the two-byte setting in its image layout, its accepted and refresh states, and the codes
 * that turn a word into text and back. The text conversions take a fallback word, which most
 * tables set to 0x1234 so that a refused input is easy to tell from a computed code. Some
 * conversions return the nearest allowed word together with an error instead, so both results are
 * compared.
 */
#include "FakeServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingWord.h"
#include "model/WordCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(WordSettingTest, LayoutLowByteFirst)
{
  kxtest::FakeServices svc;
  VConfigByteArray image;
  VSettingTop root;
  auto& word = root.Add(std::make_unique<VSettingWord>());
  word.SetValue(0x5A3C);
  int position = 0;
  ASSERT_TRUE(word.GetEep()->Write(image, position, false));
  EXPECT_EQ(position, 2);
  EXPECT_EQ(image.GetShowingByte(0), 0x3C);
  EXPECT_EQ(image.GetShowingByte(1), 0x5A);

  // With just the first byte present, Measure still returns the full size of 2 and reports the gap
  // through the flag.
  VConfigByteArray half;
  half.setShowingByte(0, 1);
  bool missing = false;
  EXPECT_EQ(word.GetEep()->Measure(half, 0, eeSourceShowing, missing), 2);
  EXPECT_TRUE(missing);

  // Accepted first, so that the load below has an accepted state to leave. The position goes back
  // to 0 because Write moved it to the end of the word.
  root.RequestAccept();
  position = 0;
  EXPECT_FALSE(word.GetEep()->Read(image, position, 2));
  EXPECT_EQ(word.GetValue(), 0x5A3C);
  EXPECT_FALSE(word.IsAccepted());  // a load leaves the accepted state even with the same value
  EXPECT_TRUE(word.RefreshNeeded());
}

TEST(WordSettingTest, ChangeValueTouchesNothingElse)
{
  VSettingWord word;
  // Clears the pending refresh of a new setting; otherwise the check after ChangeValue would say
  // nothing.
  word.Refresh();
  // The result tells whether the value differed. The accepted value stays 0, which is what Revert
  // brings back.
  EXPECT_TRUE(word.ChangeValue(7));
  EXPECT_FALSE(word.ChangeValue(7));
  EXPECT_TRUE(word.IsAccepted());
  EXPECT_FALSE(word.RefreshNeeded());
  EXPECT_TRUE(word.Revert());
  EXPECT_EQ(word.GetValue(), 0);
}

TEST(WordSettingTest, PresetAcceptedValueBecomesTheValue)
{
  kxtest::FakeServices svc;
  VSettingTop root;
  auto& word = root.Add(std::make_unique<VSettingWord>());
  // Sets the accepted value alone; the value itself follows when the marked word is refreshed.
  word.SetAcceptedValue(LogTimeDHDefaultCode);
  word.MarkForRefresh();
  root.Refresh();  // the revert pass of an accepted word
  EXPECT_EQ(word.GetValue(), LogTimeDHDefaultCode);
  bool error = false;
  EXPECT_EQ(LogTimeDHTextToCode("1", "0", error, 0), LogTimeDHDefaultCode);
  EXPECT_EQ(LogTimeTextToCode("0", "0", "0.1", error, 0), LogTimeDefaultCode);
}

TEST(WordCodesTest, IntervalCreditLevel)
{
  // A word is a signed count of 0.10 steps: 0x8300 is -32000, shown as -3200.00. Text is stricter
  // than the word: 12.34 is between two steps and gives the lowest word, and 5000 is cut to 32000,
  // both with an error. The reverse direction shows 0x7FFF although text cannot reach it.
  const WordIntervalScale credit = CreditLevelScale();
  EXPECT_EQ(IntervalWordToText(credit, 0x8300), "-3200.00");
  EXPECT_EQ(IntervalWordToText(credit, 0x7FFF), "3276.70");
  const struct {
    const char* text;
    uint16_t word;
    bool error;
  } cases[] = {{"12.30", 123, false}, {"12.34", 0x8300, true}, {"5000", 32000, true}, {"abc", 0x8300, true}, {"-3200.00", 0x8300, false},
               {"0", 0, false}};
  for (const auto& c : cases) {
    // Starts opposite to the expected flag, so the conversion has to write it in either case.
    bool error = !c.error;
    EXPECT_EQ(IntervalTextToWord(credit, c.text, error), c.word) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(WordCodesTest, LogTimeTextToCode)
{
  // 204.8 seconds are 2048 tenths, the last value coded unscaled: 0x800 with power 0. From there
  // the count is divided by 4: 205.0 gives 2050 / 4 = 512.5, rounded to 0x201 with power 1. Hours
  // are accepted up to 2208.
  const struct {
    const char *h, *m, *s;
    uint16_t code;
    bool error;
  } cases[] = {{"0", "1", "0", 0x2580, false},    {"1", "0", "0", 0x2333, false}, {"0", "0", "204.8", 0x8000, false},
               {"0", "0", "204.9", 0x1234, true}, {"0", "0", "205.0", 0x2011, false}, {"2208", "0", "0", 0x4BD8, false}, {"2209", "0", "0", 0x1234, true},
               {"x", "0", "0", 0x1234, true},      {"24", "0", "0", 13509, false}};
  for (const auto& c : cases) {
    bool error = !c.error;
    EXPECT_EQ(LogTimeTextToCode(c.h, c.m, c.s, error, 0x1234), c.code) << c.h << " " << c.m << " " << c.s;
    EXPECT_EQ(error, c.error) << c.h;
  }
}

TEST(WordCodesTest, LogTimeDaysHours)
{
  // One day is 864000 tenths; divided by 4 to the power of 5 that is 843.75, rounded to 0x34C, so
  // the code is 0x34C5 = 13509. 94 days are accepted and 95 are not.
  const struct {
    const char *d, *h;
    uint16_t code;
    bool error;
  } cases[] = {{"1", "0", 13509, false}, {"94", "0", 0x4D78, false}, {"95", "0", 0x1234, true},
               {"0", "0", 0, false},     {"-1", "0", 0x1234, true}};
  for (const auto& c : cases) {
    bool error = !c.error;
    EXPECT_EQ(LogTimeDHTextToCode(c.d, c.h, error, 0x1234), c.code) << c.d << " " << c.h;
    EXPECT_EQ(error, c.error) << c.d;
  }
  bool error = false;
  // Hours beyond a day carry over when decoded, so 25 hours come back as 1 day and 1 hour.
  const DaysHoursTexts t = DecodeLogTimeDH(LogTimeDHTextToCode("0", "25", error, 0));
  EXPECT_EQ(t.days, "1");
  EXPECT_EQ(t.hours, "1");
  EXPECT_EQ(DecodeLogTimeDH(13509).days, "1");
  EXPECT_EQ(DecodeLogTimeDH(13509).hours, "0");
}

TEST(WordCodesTest, XmlForms)
{
  EXPECT_EQ(LogTimeToXmlText(0x2580), "0:1:00.0");
  EXPECT_EQ(LogTimeDHToXmlText(13509), "1 0");
  // The XML form wants its three parts and its separators, and it refuses 100 hours, although the
  // conversion from separate texts goes far beyond that.
  const struct {
    const char* text;
    bool daysHours;
    uint16_t code;
    bool error;
  } cases[] = {{"0:1:00.0", false, 0x2580, false}, {"100:0:0", false, 0x1234, true}, {"0:1", false, 0x1234, true},
               {"1 0", true, 13509, false},        {"1x0", true, 0x1234, true},     {"0 0", true, 0, false}};
  for (const auto& c : cases) {
    bool error = !c.error;
    const uint16_t code =
        c.daysHours ? LogTimeDHFromXmlText(c.text, error, 0x1234) : LogTimeFromXmlText(c.text, error, 0x1234);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(WordCodesTest, Baudrates)
{
  // The word is 65536 - 691200 / rate, so 9600 gives 65536 - 72 = 0xFFB8. Rates that are not
  // supported move to a supported one and are reported: 10000 to 9600, 200000 down to 115200, 11
  // up to 12. Zero and text that is no number give the fallback.
  const struct {
    const char* text;
    uint16_t word;
    bool error;
  } cases[] = {{"9600", 0xFFB8, false},
               {"115200", 0xFFFA, false},
               {"10000", 0xFFB8, true},
               {"100000", uint16_t(65536 - 691200 / 86400), true},
               {"56000", uint16_t(65536 - 691200 / 57600), true},
               {"12", 0x1F00, false},
               {"11", 0x1F00, true},
               {"200000", 0xFFFA, true},
               {"abc", 0x1234, true},
               {"0", 0x1234, true}};
  for (const auto& c : cases) {
    bool error = !c.error;
    EXPECT_EQ(BaudTextToWord(c.text, error, 0x1234), c.word) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  EXPECT_EQ(BaudWordToText(0xFFFA), "115200");
  // Word 0 means the full divisor: 691200 / 65536 = 10.5, cut to 10, which is lower than text
  // input allows.
  EXPECT_EQ(BaudWordToText(0), "10");
}

} // namespace
