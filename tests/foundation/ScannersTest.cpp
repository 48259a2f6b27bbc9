/*
 * Checks the low-level text scanners: numbers, prefixes and suffixes, single characters, trimming,
 * and zero-terminated or length-prefixed strings in received data. Two styles are covered: some
 * functions take a position by reference and move it on, others cut what they read from the string
 * itself. Where no number can be read, the number scanners return the caller's fallback and leave
 * the position or text as it was. Matching without regard to case goes through the active code
 * page.
 */
#include "foundation/ZelScanners.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct IntegerCase {
  const char* text;
  int pos;
  int base; // -1: NextInteger with Advance
  int value;
  int posAfter;
};

class NumberScanTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(NumberScanTest, ReadsValueAndPosition)
{
  const IntegerCase& c = GetParam();
  int pos = c.pos;
  const int value = c.base < 0 ? NextInteger(pos, c.text, -99, true) : NextIntegerBase(pos, c.text, -99, c.base);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(pos, c.posAfter);
}

// Both limits leave the digit that hit them unread although it was counted. In 76543210 the 1 at
// index 6 completes 7654321, and the next read starts at that 1 and gives 10. Decimal must exceed
// its limit, so 1000000 is read to its end, but hexadecimal stops on reaching its own: $10000000
// ends at index 8, on its last digit. Base 0 takes $ or 0x as hexadecimal, while a leading 0 alone
// does not mean octal, so 0123 is 123.
INSTANTIATE_TEST_SUITE_P(
    Scanners, NumberScanTest,
    ::testing::Values(
        // The seventh digit crosses 1,000,000: it counts, but stays to be read again.
        IntegerCase{"76543210", 0, -1, 7654321, 6}, IntegerCase{"76543210", 6, -1, 10, 8},
        IntegerCase{"1000000", 0, -1, 1000000, 7}, IntegerCase{"-", 0, -1, -99, 0}, IntegerCase{"-5x", 0, -1, -5, 2},
        IntegerCase{"ab12", 2, -1, 12, 4}, IntegerCase{"x", 0, -1, -99, 0}, IntegerCase{"12", 5, -1, -99, 5},
        IntegerCase{"0x1F", 0, 0, 31, 4}, IntegerCase{"$ff", 0, 0, 255, 3}, IntegerCase{"0123", 0, 0, 123, 4},
        IntegerCase{"-$10", 0, 0, -16, 4}, IntegerCase{"789", 0, 8, 7, 1}, IntegerCase{"$", 0, 0, -99, 0}, IntegerCase{"0xg", 0, 0, -99, 0},
        IntegerCase{"1f", 0, 10, 1, 1}, IntegerCase{"1f", 0, 16, 31, 2},
        // Hexadecimal stops once the value reaches 0x10000000; the result is the low 32 bits.
        IntegerCase{"$FFFFFFFFF", 0, 0, -1, 8}, IntegerCase{"$10000000", 0, 0, 0x10000000, 8},
        IntegerCase{"99999999", 0, 10, 9999999, 6}));

TEST(NumberScanTest, WithoutAdvanceKeepsPosition)
{
  int pos = 0;
  EXPECT_EQ(NextInteger(pos, "42", 0, false), 42);
  EXPECT_EQ(pos, 0);
}

TEST(NumberScanTest, NegativePositionIsACallerFault)
{
  int pos = -1;
  // A position past the end just gives the fallback, as the table shows for 12 read at 5, but a
  // negative one throws.
  EXPECT_THROW(NextInteger(pos, "42", 0, true), std::invalid_argument);
}

struct NumberCutCase {
  const char* text;
  int base; // -1: CutInt
  int value;
  const char* rest;
};

class CutNumberTest : public ::testing::TestWithParam<NumberCutCase> {};

TEST_P(CutNumberTest, RemovesWhatWasRead)
{
  const NumberCutCase& c = GetParam();
  std::string s = c.text;
  EXPECT_EQ(c.base < 0 ? CutInt(s, -99) : CutIntegerBase(s, -99, c.base), c.value);
  EXPECT_EQ(s, c.rest);
}

// With base 0 the cutting form also skips leading zeros and takes a bare x, so x1F and 00$1f both
// give 31. With base 10 only the 0 of 0x1F is taken. A digit counted but unread stays here too:
// 76543210 gives 7654321 and leaves 10.
INSTANTIATE_TEST_SUITE_P(Scanners, CutNumberTest,
                         ::testing::Values(NumberCutCase{"12 ab", -1, 12, " ab"}, NumberCutCase{"-", -1, -99, "-"},
                                           NumberCutCase{"76543210", -1, 7654321, "10"}, NumberCutCase{"ab", -1, -99, "ab"},
                                           NumberCutCase{"x1F rest", 0, 31, " rest"}, NumberCutCase{"0x1F", 10, 0, "x1F"},
                                           NumberCutCase{"00$1f;", 0, 31, ";"}, NumberCutCase{"0097x", 0, 97, "x"},
                                           NumberCutCase{"-x10", 0, -16, ""}, NumberCutCase{"$", 0, -99, "$"},
                                           NumberCutCase{"1F", 16, 31, ""}, NumberCutCase{"-", 0, -99, "-"}));

TEST(CutNumberTest, KeepsTextWithoutCut)
{
  std::string s = "15s";
  EXPECT_EQ(CutInteger(s, 0, false), 15);
  EXPECT_EQ(s, "15s");
  // Base 8 is refused here although NextIntegerBase reads it.
  EXPECT_THROW(CutIntegerBase(s, 0, 8), std::invalid_argument);
}

struct StripCase {
  const char* text;
  const char* prefix;
  const char* suffix;
  bool match;
  const char* middle;
};

class StripPrefixSuffixTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripPrefixSuffixTest, CutsTheMiddle)
{
  const StripCase& c = GetParam();
  // The old text in the output shows that a failed match clears it.
  std::string middle = "old";
  bool noMatch = false;
  EXPECT_EQ(StripPrefixSuffixEx(c.text, c.prefix, c.suffix, middle, noMatch), c.match);
  EXPECT_EQ(noMatch, !c.match);
  EXPECT_EQ(middle, c.middle);
}

INSTANTIATE_TEST_SUITE_P(Scanners, StripPrefixSuffixTest,
                         ::testing::Values(StripCase{"+CPBS: SM\r\n", "+CPBS: ", "\r\n", true, "SM"},
                                           StripCase{"ab", "ab", "b", false, ""}, // suffix may not overlap
                                           StripCase{"ab", "a", "b", true, ""}, StripCase{"abc", "", "", true, "abc"},
                                           StripCase{"xab", "a", "b", false, ""}, StripCase{"a", "ab", "", false, ""}));

TEST(StripPrefixSuffixTest, AtPositionMovesPastPrefix)
{
  int from = 2;
  std::string middle;
  bool noMatch = true;
  StripPrefixSuffixAt(from, "xxOK:5;", "OK:", middle, noMatch, ";");
  EXPECT_FALSE(noMatch);
  EXPECT_EQ(middle, "5");
  // The position moves past the prefix only, from 2 to 5, and so stands at the start of the
  // middle.
  EXPECT_EQ(from, 5);
  StripPrefixSuffixAt(from, "xxOK:5;", "OK:", middle, noMatch, ";");
  EXPECT_TRUE(noMatch);
  EXPECT_EQ(from, 5);
}

TEST(StripPrefixSuffixTest, CaseForms)
{
  std::string middle;
  bool noMatch = false;
  EXPECT_TRUE(StripPrefixSuffixText("+cpbs: Sm\r\n", "+CPBS: ", "\r\n", middle));
  EXPECT_EQ(middle, "Sm");
  EXPECT_FALSE(StripPrefixSuffixTextEx("+cpbs: x", "+cpbs: ", "", middle, noMatch)); // prefix must be upper case
  EXPECT_TRUE(noMatch);
  // This form folds both sides, so neither the prefix nor the suffix has to be in upper case.
  EXPECT_TRUE(StripPrefixSuffixIgnoreCase("Ab-Cd", "aB", "cD", middle, noMatch));
  EXPECT_EQ(middle, "-");
}

TEST(PrefixTest, CaseIsIgnoredThroughTheCodePage)
{
  // No language active: the machine's code page, windows-1252 ("\xE1" is "á", "\xC1" is "Á").
  int pos = 0;
  // The literals are split because the hexadecimal escape would otherwise swallow the b and c as
  // further digits.
  EXPECT_TRUE(MatchTextAt(pos, "\xE1" "bc", "\xC1" "BC", true));
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(ZelUpperChar('\xE1'), '\xC1');
  EXPECT_EQ(ZelUpperChar('\xC1'), '\xC1');
  EXPECT_EQ(ZelUpperChar('\xDF'), '\xDF'); // "ß" has no one-byte upper case
  EXPECT_EQ(ZelUpperChar('1'), '1');
}

TEST(CodePageUpperCase, FollowsTheCodePage)
{
  EXPECT_EQ(UpperCaseTable(1250)[0xE8], '\xC8'); // "č" -> "Č"
  EXPECT_EQ(UpperCaseTable(1252)[0xE8], '\xC8'); // "è" -> "È"
  EXPECT_EQ(UpperCaseTable(1250)[0x9A], '\x8A'); // "š" -> "Š"
  EXPECT_EQ(UpperCaseTable(65001)[0xE1], '\xE1'); // a lone byte of UTF-8 is no letter
  EXPECT_EQ(UpperCaseTable(1252)['q'], 'Q');
}

TEST(PrefixTest, MatchAndCut)
{
  int pos = 0;
  EXPECT_TRUE(MatchTextAt(pos, "/write=x", "/WRITE=", true));
  EXPECT_EQ(pos, 7);
  pos = 0;
  EXPECT_FALSE(MatchStrAt(pos, "/write=x", "/WRITE=", true));
  EXPECT_TRUE(MatchStrAt(pos, "/write=x", "/wr", false));
  EXPECT_EQ(pos, 0);
  // Position 8 is the end of the text, where an empty prefix still matches and a longer one fails.
  pos = 8;
  EXPECT_TRUE(MatchStrAt(pos, "/write=x", "", true));
  EXPECT_FALSE(MatchStrAt(pos, "/write=x", "x", true));

  std::string s = "/WRITE=3";
  EXPECT_FALSE(CutPrefixIf(s, "/READ", true));
  // With false the prefix is only tested, so the text is still whole on the next line.
  EXPECT_TRUE(CutPrefixIf(s, "/WRITE=", false));
  EXPECT_EQ(s, "/WRITE=3");
  EXPECT_TRUE(CutPrefix(s, "/WRITE="));
  EXPECT_EQ(s, "3");
  s = "/PORT=/dev/ttyS0";
  EXPECT_FALSE(CutPrefixStr(s, std::string("/PORT=/dev/ttyS0x")));
  EXPECT_TRUE(CutPrefixStr(s, std::string("/PORT=")));
  EXPECT_EQ(s, "/dev/ttyS0");
  EXPECT_FALSE(StartsWith("ab", "abc"));
}

TEST(CharTest, CharactersAndSets)
{
  EXPECT_TRUE(CharInStr(',', " ,\t"));
  EXPECT_FALSE(CharInStr('\0', std::string_view("a\0b", 3)));
  EXPECT_FALSE(CharInStr('b', std::string_view("a\0b", 3))); // the set ends at its zero byte
  // LastCharPos counts from 1, which leaves 0 to mean not found, unlike the zero-based positions
  // below.
  EXPECT_EQ(LastCharPos('a', "banana"), 6);
  EXPECT_EQ(LastCharPos('x', "banana"), 0);

  int pos = 1;
  EXPECT_EQ(NextChar(pos, "ab"), 'b');
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(NextChar(pos, "ab"), '\0');
  EXPECT_EQ(pos, 2);

  pos = 1;
  SkipChars(pos, "a  \tb", " \t");
  EXPECT_EQ(pos, 4);

  std::string s;
  // An empty string yields "!" here, not the zero character that NextChar gives at the end.
  EXPECT_EQ(TakeFirstChar(s, true), '!');
  s = "xy";
  EXPECT_EQ(TakeFirstChar(s, false), 'x');
  EXPECT_EQ(TakeFirstChar(s, true), 'x');
  EXPECT_EQ(s, "y");
}

TEST(TrimTest, SpacesBlanksAndControls)
{
  std::string s = " \t x y ";
  CutBlanks(s);
  EXPECT_EQ(s, "x y ");
  s = "--+x";
  CutSpaces(s, "-");
  EXPECT_EQ(s, "+x");
  // Trimming stops at the first character above a blank, so \x7f ends it at the back and shields
  // the \x01 before it.
  EXPECT_EQ(TrimControls("\r\n a b\x01\x7f\t"), "a b\x01\x7f");
  EXPECT_EQ(TrimControls("    "), "");
}

TEST(ReceivedDataTest, ZeroTerminatedAndShortStrings)
{
  const std::string data("ab\0cd", 5);
  int pos = 0;
  std::string s;
  NextZString(pos, data, s);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(pos, 3);
  // The rest, cd, has no closing zero, so nothing is taken and the position stays.
  NextZString(pos, data, s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(pos, 3);

  const std::string shortStr("\x03xyz\x05" "abc", 8);
  pos = 0;
  NextShortStr(pos, shortStr, s);
  EXPECT_EQ(s, "xyz");
  EXPECT_EQ(pos, 4);
  NextShortStr(pos, shortStr, s); // length 5, only three bytes follow
  EXPECT_EQ(s, "");
  // A length that runs past the data gives an empty string and moves to the end, unlike the
  // unterminated text above, which leaves the position alone.
  EXPECT_EQ(pos, 8);
  NextShortStr(pos, shortStr, s);
  EXPECT_EQ(pos, 8);
}

TEST(ReceivedDataTest, ReadStreamedByteStopsAtTheEnd)
{
  int pos = 0;
  // The byte comes back unsigned: 0xFF is 255, not -1.
  EXPECT_EQ(ReadStreamedByte(pos, "\xff"), 0xFF);
  EXPECT_EQ(pos, 1);
  try {
    ReadStreamedByte(pos, "\xff");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ReadStreamedByte: reading after end of stream");
  }
}

} // namespace
