/*
 * Checks the pure conversions between typed texts and device codes: BCD, phone numbers,
 * logarithmic times and key presses. The encoders return the code and report bad input through an
 * error flag, so the tables list both results. No services or setting tree are needed.
 */
#include "HexBytes.h"
#include "model/ValueCodings.h"

#include <gtest/gtest.h>

namespace {

using kxtest::Hex;
using kxtest::ToHex;

TEST(ValueCodingsTest, Bcd)
{
  EXPECT_EQ(ByteToBcd(37), 0x37);
  EXPECT_EQ(BcdToByte(0x37), 37);
  // The nibbles are not checked: 0x1A counts as 1 * 10 + 10.
  EXPECT_EQ(BcdToByte(0x1A), 20);
}

TEST(ValueCodingsTest, EncodePhone)
{
  // The first byte counts digits, not bytes, and the second is the number type: 91 after a plus,
  // 81 otherwise, or the value after a comma (145 = 0x91). Digits are stored in swapped pairs with
  // F filling an odd end, so "123" gives 21 F3. A stray letter ends the number there, with an
  // error. Twenty digits (0x14) are the most that fit.
  const struct {
    const char* text;
    const char* bytes;
    bool error;
  } cases[] = {
      {"+420123", "06 91 24 10 32", false}, {"123,145", "03 91 21 F3", false}, {"123,300", "03 81 21 F3", true},
      {"12a3", "02 81 21", true},          {"", "", false},                   {"p12", "03 81 1C F2", true},
      // What a person types around a number is left out; "00" is the international form.
      {" +420 12-3 ", "06 91 24 10 32", false}, {"+420 (1) 2.3/", "06 91 24 10 32", false},
      {"00420123", "06 91 24 10 32", false},  {"*100#", "05 81 1A 00 FB", true}, {"   ", "", false},
      // A number that cannot be coded whole is an error, never cut in silence.
      {"x12", "", true},
      {"1234567890123456789012345", "14 81 21 43 65 87 09 21 43 65 87 09", true},
      {"12345678901234567890", "14 81 21 43 65 87 09 21 43 65 87 09", false},
  };
  for (const auto& c : cases) {
    // Starts as true, so a good number has to clear it.
    bool error = true;
    EXPECT_EQ(ToHex(EncodePhonePdu(c.text, error)), c.bytes) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  bool error = false;
  // The same bytes with each bit flipped: 06 becomes F9, 91 becomes 6E.
  EXPECT_EQ(ToHex(EncodeInvertedPhonePdu("+420123", error)), "F9 6E DB EF CD");
}

TEST(ValueCodingsTest, DecodePhone)
{
  // Nibble C reads as "+" in front and as "p" further in. A type other than 81 and 91 is appended
  // in decimal (A1 = 161), and a count larger than the digits present shows as "?".
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"03 81 21 F3", "123"},   {"03 A1 21 F3", "123,161"}, {"05 81 21 F3", "123?"},
               {"02 81 2C", "+2"},       {"03 81 1C F2", "+12"},     {"03 81 C1 F2", "1p2"},
               {"06 91 24 10 32", "+420123"}, {"81", ""}};
  for (const auto& c : cases) EXPECT_EQ(DecodePhonePdu(Hex(c.bytes)), c.text) << c.bytes;
  EXPECT_EQ(DecodeInvertedPhonePdu(Hex("F9 6E DB EF CD")), "+420123");
}

TEST(ValueCodingsTest, EncodeLogTime)
{
  // The upper twelve bits count tenths of a second and the low four give the power of 4 to
  // multiply by. One hour is 36000 tenths; 36000 / 64 = 562.5 rounds to 0x233 with power 3, hence
  // 0x2333.
  const struct {
    const char *h, *m, *s;
    uint16_t code;
    bool error;
  } cases[] = {{"0", "1", "0", 0x2580, false},   {"0", "0", "12.3", 0x07B0, false}, {"1", "0", "0", 0x2333, false},
               {"240", "0", "0", 0x20F7, false}, {"240", "0", "0.1", 0, true},      {"-1", "0", "0", 0, true},
               {"x", "0", "0", 0, true},         {"0", "0", "abc", 0, true}};
  for (const auto& c : cases) {
    bool error = !c.error;
    EXPECT_EQ(EncodeLogTime(c.h, c.m, c.s, error), c.code) << c.h << " " << c.m << " " << c.s;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ValueCodingsTest, DecodeLogTime)
{
  // Parts below the first non-zero one are padded to two digits. Scaled codes are rounded for
  // display: 0x2333 is really 3603.2 seconds but shows as one hour.
  const struct {
    uint16_t code;
    const char *h, *m, *s;
  } cases[] = {{0x2580, "0", "1", "00.0"},
               {0x0010, "0", "0", "0.1"},
               {0x2333, "1", "00", "00.0"},
               {0x20F7, "240", "00", "00.0"},
               {0x0000, "0", "0", "0.0"}};
  for (const auto& c : cases) {
    const LogTimeTexts t = DecodeLogTime(c.code);
    EXPECT_EQ(t.hours, c.h) << c.code;
    EXPECT_EQ(t.minutes, c.m) << c.code;
    EXPECT_EQ(t.seconds, c.s) << c.code;
  }
  EXPECT_FALSE(DecodeLogTime(0xFFFF).hours.empty());  // beyond 32 bits: still shown
}

TEST(ValueCodingsTest, ApplyKey)
{
  EXPECT_EQ(ApplyKeyToText(8, ""), "");
  // 8 is the backspace key and removes the last character; a minus is ignored.
  EXPECT_EQ(ApplyKeyToText(8, "12"), "1");
  EXPECT_EQ(ApplyKeyToText('-', "12"), "12");
  EXPECT_EQ(ApplyKeyToText('a', "12"), "12a");
  EXPECT_EQ(ApplyKeyToText('_', ""), "_");
}

} // namespace
