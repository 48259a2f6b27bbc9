/*
 * Checks the conversions between Unicode, the GSM 7-bit alphabet and code page 1250. A GSM
 * character is held in one integer: the low byte is its first code, and after the escape 0x1B the
 * next byte is the second. The encoder fills the unused high bytes with 0xFF, while the decoder
 * takes them as zero, so the round trip has to add the filler before it compares. The later tests
 * cover the lossy routes, where a letter becomes a similar one or '?'.
 */
#include "foundation/GsmAlphabet.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(WideCharToGsm, PacksLowByteFirst)
{
  // The euro gives 0xFFFF651B: 0x1B, then 0x65, then two filler bytes. What has no GSM form gives
  // 0xBF in the low byte, for -5 and 0x10000 alike.
  const struct {
    int code;
    uint32_t gsm;
  } cases[] = {
      {0x20AC, 0xFFFF651Bu}, // euro: escape, 0x65
      {0x00E9, 0xFFFFFF05u},
      {0x0060, 0xFFFFFFBFu}, // grave accent: not in the tables
      {'@', 0xFFFFFF00u},    {'[', 0xFFFF3C1Bu},  {'~', 0xFFFF3D1Bu}, {'\\', 0xFFFF2F1Bu},
      {0x0394, 0xFFFFFF10u}, // Greek capital delta
      {'\n', 0xFFFFFF0Au},   {0x000C, 0xFFFFFFBFu}, // form feed is not produced
      {0x001B, 0xFFFFFFBFu}, {-5, 0xFFFFFFBFu},    {0x10000, 0xFFFFFFBFu},
  };
  for (const auto& c : cases) EXPECT_EQ(WideCharToGsm(c.code), c.gsm) << std::hex << c.code;
}

TEST(GsmToWideChar, BasicAndExtension)
{
  const struct {
    int gsm, code;
  } cases[] = {
      {0x1B + 0x65 * 256, 0x20AC}, {0x1B, -1},     {0x1B + 0x0A * 256, '\n'}, {0x00, '@'},
      {0x7F, 0x00E0},              {0x24, 0x00A4}, {0x1B + 0x11 * 256, -1},   {128, -1},
      {-1, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(GsmToWideChar(c.gsm), c.code) << std::hex << c.gsm;
}

TEST(GsmAlphabet, EveryCharacterRoundTrips)
{
  for (int code = 0; code < 128; ++code) {
    // The escape alone decodes to -1, so there is no character to encode back.
    if (code == 0x1B) continue;
    EXPECT_EQ(WideCharToGsm(GsmToWideChar(code)), 0xFFFFFF00u | code) << code;
  }
  // Second code 0x0A is not in this list because escape plus 0x0A decodes to '\n', which encodes
  // as the single code 0x0A and would not return the same value.
  for (int second : {0x14, 0x28, 0x29, 0x2F, 0x3C, 0x3D, 0x3E, 0x40, 0x65}) {
    const int gsm = 0x1B + second * 256;
    EXPECT_EQ(WideCharToGsm(GsmToWideChar(gsm)), 0xFFFF0000u | static_cast<uint32_t>(gsm)) << second;
  }
}

TEST(AnsiCharToGsm, FoldsCodePage1250)
{
  const struct {
    unsigned char ch;
    int gsm;
  } cases[] = {
      {'A', 'A'},  {'@', 0x00}, {'$', 0x02}, {'_', 0x11}, {'\n', 0x0A}, {'\r', 0x0D}, {0xC9, 0x1F},
      {0xE9, 0x05}, {0xDF, 0x1E}, {0x9E, 0x1E}, {0xED, 0x0B}, {0xF9, 0x06}, {0xA3, 0x01}, {0x85, 0x5F},
      {'`', 0x60}, {0xE8, 'c'}, {0xC4, 'A'},  {0xA7, 'S'},  {0xA4, '*'},  {0xB5, 'u'},  {0x99, '"'},
      {0xA0, ' '}, {0x96, '-'}, {0xD7, 'x'},  {0xA9, 'C'},  {0x80, 'E'},
  };
  // The table holds unsigned bytes; as a char, those from 0x80 up can be negative.
  for (const auto& c : cases) EXPECT_EQ(AnsiCharToGsm(static_cast<char>(c.ch)), c.gsm) << int(c.ch);

  // Exactly these have no GSM form: controls but LF and CR, the extension characters, DEL, the unassigned
  // bytes, and ° ± ˛ ¶.
  std::set<int> expected{'[', '\\', ']', '^', '{', '|', '}', '~', 0x7F, 0x81, 0x83, 0x88, 0x90, 0x98,
                         0xB0, 0xB1, 0xB2, 0xB6};
  for (int b = 0; b < 32; ++b) {
    if (b != '\n' && b != '\r') expected.insert(b);
  }
  std::set<int> none;
  // Comparing the whole sets catches a byte that loses its GSM form as well as one that gains it.
  for (int b = 0; b < 256; ++b) {
    if (AnsiCharToGsm(static_cast<char>(b)) < 0) none.insert(b);
  }
  EXPECT_EQ(none, expected);
}

TEST(WideCharToCp1250, GsmCodesAndUnicode)
{
  // One int carries either kind of code: 0x05 is taken as the GSM code of é and gives 0xE9, while
  // 0x010D is taken as the Unicode č and gives 0xE8.
  const struct {
    int code;
    unsigned char ch;
  } cases[] = {
      {0x24, '?'},  {0x5B, '?'},  {0x7E, '?'},  {0x1E, 0x9E}, {0x01, 0xA3}, {0x06, 0xF9}, {0x0B, 0xED},
      {0x60, '`'},  {0x10, '?'},  {0x05, 0xE9}, {0x1F, 0xC9}, {0x09, 0xC7}, {0x00, '@'},  {0x02, '$'},
      {0x11, '_'},  {0x1B, '?'},  {0x7D, '?'},  {0x010D, 0xE8}, {0x00F1, 0xF1}, {0x02D9, 0xFF},
      {0x00B0, 0xB0}, {0x20AC, '?'}, {0x00D1, '?'}, {0x013E, '?'}, {-1, '?'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(WideCharToCp1250(c.code)), c.ch) << std::hex << c.code;
  }
}

TEST(WideCharToCp1250, AnsiThroughGsmKeepsWhatGsmHolds)
{
  // 0xDF and 0x9E share the GSM code 0x1E, which decodes to 0x9E, so 0xDF comes back changed.
  const struct {
    unsigned char in, out;
  } cases[] = {{0xE9, 0xE9}, {0xC9, 0xC9}, {0xED, 0xED}, {0xF9, 0xF9}, {0x9E, 0x9E}, {0xA3, 0xA3},
               {'`', '`'},   {0xE8, 'c'},  {0xDF, 0x9E}, {'a', 'a'},   {'@', '@'}};
  for (const auto& c : cases) {
    const int gsm = AnsiCharToGsm(static_cast<char>(c.in));
    EXPECT_EQ(static_cast<unsigned char>(WideCharToCp1250(gsm)), c.out) << int(c.in);
  }
}

TEST(WideCharToAscii, LatinLetters)
{
  // Even 0x41, a plain 'A', gives '?', so ordinary ASCII text does not pass through unchanged.
  const struct {
    int code;
    char ch;
  } cases[] = {{0xC1, 'A'}, {0x159, 'r'}, {0x1F4, '?'}, {0x110, 'D'}, {0xD7, 'x'}, {0xC6, '?'},
               {0xDF, '?'}, {0x141, 'L'}, {0x1C3, '!'}, {0x41, '?'}, {0x200, '?'}, {0x17F, '?'},
               {0x1BC, '5'}, {0x1FF, 'o'}, {0x80, '?'}};
  for (const auto& c : cases) EXPECT_EQ(WideCharToAscii(c.code), c.ch) << std::hex << c.code;
}

} // namespace
