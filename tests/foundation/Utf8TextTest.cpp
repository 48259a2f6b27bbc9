#include "foundation/Utf8Text.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

struct Utf8ToWideCase {
  std::string utf8;
  std::u16string wide;
};

class Utf8ToWideTest : public ::testing::TestWithParam<Utf8ToWideCase> {};

TEST_P(Utf8ToWideTest, DecodesWhatReadsAndReplacesTheRest)
{
  EXPECT_EQ(Utf8ToWide(GetParam().utf8), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, Utf8ToWideTest,
    ::testing::Values(Utf8ToWideCase{"\xc3\xa9" "A", u"éA"},
                      Utf8ToWideCase{"\xe2\x82\xac", u"€"},
                      Utf8ToWideCase{"\xf0\x9f\x98\x80", u"\U0001F600"},        // as a surrogate pair
                      Utf8ToWideCase{"\xed\xa0\xbd\xed\xb8\x80", u"\U0001F600"}, // a pair written unit by unit
                      Utf8ToWideCase{"\0x"s, u"\0x"s},
                      // Overlong forms never stand for the character they spell.
                      Utf8ToWideCase{"\xc0\xaf", u"\xFFFD\xFFFD"},
                      Utf8ToWideCase{"\xc0\xae.", u"\xFFFD\xFFFD."},
                      Utf8ToWideCase{"\xc0\x80", u"\xFFFD\xFFFD"},
                      Utf8ToWideCase{"\xe0\x80\xaf", u"\xFFFD\xFFFD\xFFFD"},
                      Utf8ToWideCase{"\xf0\x80\x80\xaf", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
                      // Lone surrogate halves, codes past U+10FFFF, five-byte forms.
                      Utf8ToWideCase{"\xed\xa0\x80" "a", u"\xFFFD" u"a"},
                      Utf8ToWideCase{"\xed\xb8\x80", u"\xFFFD"},
                      Utf8ToWideCase{"\xf4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
                      Utf8ToWideCase{"\xf8\x88\x80\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
                      // Stray continuations and cut sequences.
                      Utf8ToWideCase{"a\x80\xaf" "b", u"a\xFFFD\xFFFD" u"b"},
                      Utf8ToWideCase{"\xc3\xa9\xc3", u"é\xFFFD"},
                      Utf8ToWideCase{"\xe2\x82" "A", u"\xFFFD" u"A"}));

TEST(WideToUtf8, EncodesEachUnit)
{
  EXPECT_EQ(WideToUtf8(u"Aé€"), "A\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(WideToUtf8(u"\U0001F600"), "\xed\xa0\xbd\xed\xb8\x80");
  EXPECT_EQ(WideToUtf8(u""), "");
  const std::u16string all = [] {
    std::u16string s;
    for (char32_t c = 1; c < 0xD800; c += 7) s += static_cast<char16_t>(c);
    return s;
  }();
  EXPECT_EQ(Utf8ToWide(WideToUtf8(all)), all);
}

TEST(NextUtf8Char, ReadsAndStops)
{
  const struct {
    std::string s;
    int startPos, code, endPos;
  } cases[] = {
      {"\xe2\x82\xac", 1, 0x20AC, 4},
      {"\xe2\x41", 1, -1, 2},      // left on the 41
      {"x\xc3\xa9", 2, 0xE9, 4},
      {"A", 1, 'A', 2},
      {"A", 2, -1, 2},             // at the end
      {"\xfe" "A", 1, -1, 2},      // skipped
      {"\xc3", 1, -1, 2},          // ends inside the sequence
      {"\xf0\x9f\x98\x80", 1, 0x1F600, 5},
      {"\xc0\xaf", 1, 0xFFFD, 3},          // overlong "/"
      {"\x80\xaf", 1, 0xFFFD, 3},          // a stray byte as a lead spells "/" too
      {"\xed\xa0\x80", 1, 0xFFFD, 4},     // surrogate half
      {"\xf4\x90\x80\x80", 1, 0xFFFD, 5}, // past U+10FFFF
  };
  for (const auto& c : cases) {
    int pos = c.startPos;
    EXPECT_EQ(NextUtf8Char(pos, c.s), c.code) << testing::PrintToString(c.s);
    EXPECT_EQ(pos, c.endPos) << testing::PrintToString(c.s);
  }
}

TEST(AppendByte, GrowsByATenthPlusNine)
{
  std::string s;
  int len = 0;
  AppendByte(len, s, 'a');
  EXPECT_EQ(len, 1);
  EXPECT_EQ(s.size(), 9u);
  s.assign(100, 'x');
  len = 100;
  AppendByte(len, s, 'b');
  EXPECT_EQ(s.size(), 119u);
  EXPECT_EQ(s[100], 'b');
}

TEST(AppendUtf8Char, WritesOneToFourBytes)
{
  std::string s = "ab";
  int len = 1; // overwrites after the first byte
  AppendUtf8Char(len, s, 'Z');
  AppendUtf8Char(len, s, 0xE9);
  AppendUtf8Char(len, s, 0x20AC);
  AppendUtf8Char(len, s, 0x1F600);
  AppendUtf8Char(len, s, 0x110000); // past Unicode: the replacement character
  s.resize(size_t(len));
  EXPECT_EQ(s, "aZ\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd");
  // The reader keeps the four-byte character as its surrogate pair.
  EXPECT_EQ(Utf8ToWide(s.substr(7, 4)), u"\U0001F600");
}

} // namespace
