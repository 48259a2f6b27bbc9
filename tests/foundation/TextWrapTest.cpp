#include "foundation/ZelTextWrap.h"

#include <gtest/gtest.h>

namespace {

struct WrapCase {
  const char* text;
  int width; // in characters of a fixed-width font
  std::vector<std::string> lines;
};

class WrapTextToLinesTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextToLinesTest, BreaksIntoLines)
{
  std::vector<std::string> lines{"stale"};
  WrapTextToLines(GetParam().text, lines, [](const std::string& s) { return static_cast<int>(s.size()) * 7; },
                  GetParam().width * 7);
  EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Wrap, WrapTextToLinesTest,
    ::testing::Values(WrapCase{"abc", 1, {"a", "b", "c"}}, WrapCase{"", 10, {}}, WrapCase{" \r\n ", 10, {}},
                      WrapCase{"one two three", 7, {"one two", "three"}},
                      WrapCase{"a\r\nb  c", 10, {"a b c"}}, // line breaks do not force a new line
                      WrapCase{"ab abcdefg x", 4, {"ab", "abcd", "efg", "x"}},
                      WrapCase{"ab", 0, {"a", "b"}})); // a character that never fits stands alone

} // namespace
