/*
 * Exercises the conversions between bytes and hexadecimal text, and the escaping of control
 * characters. The two decoders follow different rules: HexToBytes takes the text strictly in pairs
 * and its Ex form reports bad ones, while HexTextToBytes lets separators and other characters
 * stand between the digits.
 */
#include "foundation/HexText.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

TEST(HexDigits, ValueAndChar)
{
  const struct {
    char ch;
    int value;
  } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'f', 15}, {'F', 15}, {'G', -7}, {'/', -7}, {' ', -7}};
  // The second argument is what a character that is no digit returns; '/' is the one just before
  // '0'.
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.ch, -7), c.value) << c.ch;
  EXPECT_EQ(HexDigitChar(0), '0');
  EXPECT_EQ(HexDigitChar(11), 'B');
  EXPECT_EQ(HexDigitChar(16), '?');
  EXPECT_EQ(HexDigitChar(-1), '?');
}

TEST(HexForms, BytesToHex)
{
  // The s suffix keeps the zero byte, which would end a plain C string.
  EXPECT_EQ(BytesToHex("\x0a\xff\x00"s), "0AFF00");
  EXPECT_EQ(BytesToHex(""), "");
  EXPECT_EQ(BytesToHexSpaced("\x0a\xff"), "0A FF ");
  EXPECT_EQ(BytesToHexSpaced(""), "");
}

struct HexToBytesCase {
  std::string hex;
  std::string bytes;
  bool bad;
};

class HexToBytesTest : public ::testing::TestWithParam<HexToBytesCase> {};

TEST_P(HexToBytesTest, DecodesPairs)
{
  const auto& c = GetParam();
  // Both outputs start out wrong, so the call has to write each of them to pass.
  bool bad = !c.bad;
  std::string bytes = "junk";
  HexToBytesEx(c.hex, bad, bytes);
  EXPECT_EQ(bytes, c.bytes);
  EXPECT_EQ(bad, c.bad);
  EXPECT_EQ(HexToBytes(c.hex), c.bytes);
}

// A bad pair becomes one zero byte and decoding goes on: "41zz42" gives 0x41, 0x00, 0x42.
INSTANTIATE_TEST_SUITE_P(Hex, HexToBytesTest,
                         ::testing::Values(HexToBytesCase{"0G", "\0"s, true},
                                           HexToBytesCase{"3G", "\0"s, true},
                                           HexToBytesCase{"414", "A", false},   // odd last digit ignored
                                           HexToBytesCase{"41zz42", "A\0B"s, true},
                                           HexToBytesCase{"00ff7F", "\0\xff\x7f"s, false},
                                           HexToBytesCase{"", "", false}));

TEST(HexTextToBytes, TerminalInput)
{
  const struct {
    std::string text, bytes;
  } cases[] = {
      {"41 4 x", "\x41\x04x"},
      {"414", "\x41\x04"},        // a digit left over makes its own byte
      {"4x1", "\x04x\x01"},       // a non-digit closes the pending digit
      {"\t0d\r\n0A", "\x0d\x0a"}, // control characters only separate
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << c.text;
}

TEST(HexText, EscapeControlCharsTable)
{
  // A backslash is doubled, which keeps a typed "\t" distinct from an escaped tab.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\tb", "a\\tb"},          {"\r\n", "\\r\\n"},      {"c:\\x", "c:\\\\x"},
      {std::string("\0", 1), "\\x00"}, {"\x1A\x1B", "\\x1A\\x1B"}, {"\x7F\xE9 ", "\x7F\xE9 "},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControlChars(c.in), c.out) << c.in;
}

} // namespace
