/*
 * Tests whole-text wildcard matching, a comparison that also reports order and consumed positions,
 * and the cutting of a matched prefix. Fixed cases pin the results, then two slow recursive
 * references, written directly from the rules, judge the library functions on random short inputs.
 * Further tests cover the cost of many stars and a list of patterns separated by zero bytes.
 */
#include "foundation/ZelWildcard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Straight from the rules, exponential on many stars: the reference for the fast forms.
bool ReferenceMatch(std::string_view p, std::string_view t)
{
  if (p.empty()) return t.empty();
  if (p[0] == '*') {
    // The star is tried against every length, the empty one included: k runs up to t.size(), where
    // nothing is left for the rest of the pattern.
    for (size_t k = 0; k <= t.size(); ++k)
      if (ReferenceMatch(p.substr(1), t.substr(k))) return true;
    return false;
  }
  if (t.empty()) return false;
  return (p[0] == '?' || p[0] == t[0]) && ReferenceMatch(p.substr(1), t.substr(1));
}

// Returns 0 for a match, otherwise a sign for the order of text and pattern, with size 2 when no
// wildcard has yet taken a character and 1 after one has. On a match i and j tell how far text and
// pattern were used; on a mismatch they may have moved, so callers must not read them then.
int ReferenceCompare(std::string_view t, size_t& i, std::string_view p, size_t& j, std::string_view terms)
{
  auto atEnd = [&](size_t k) { return k >= p.size() || terms.find(p[k]) != std::string_view::npos; };
  int m = 2;
  for (;;) {
    if (i >= t.size()) {
      if (atEnd(j)) return 0;
      if (p[j] == '*') {
        ++j;
        continue;
      }
      return -m;
    }
    if (atEnd(j)) return m;
    if (p[j] == '?') {
      ++i, ++j, m = 1;
      continue;
    }
    if (p[j] == '*') {
      // The copies keep i and j in place in case the rest of the pattern fails from here and the
      // star has to take one more character.
      size_t a = i, b = j + 1;
      if (ReferenceCompare(t, a, p, b, terms) == 0) {
        i = a, j = b;
        return 0;
      }
      // A star that ends the pattern matches without consuming: "COM*" on "COM10" stops at 3 in
      // both, while on an empty text the branch above steps over the star.
      if (atEnd(j + 1)) return 0;
      ++i, m = 1;
      continue;
    }
    // Bytes compare as unsigned, so 0xE9 ranks above "a" even where char is signed.
    if (t[i] != p[j]) return static_cast<unsigned char>(t[i]) < static_cast<unsigned char>(p[j]) ? -m : m;
    ++i, ++j;
  }
}

struct MatchCase {
  const char* pattern;
  const char* text;
  bool match;
};

class MatchWildcardTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchWildcardTest, MatchesWholeText)
{
  EXPECT_EQ(MatchWildcard(GetParam().pattern, GetParam().text), GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(Wildcards, MatchWildcardTest,
                         ::testing::Values(MatchCase{"*", "", true}, MatchCase{"COM?", "COM1", true},
                                           MatchCase{"COM?", "COM10", false}, MatchCase{"a*b", "ab", true},
                                           MatchCase{"a*b", "axxb", true}, MatchCase{"a*b", "axxbc", false},
                                           MatchCase{"*?", "", false}, MatchCase{"a?c", "a?c", true},
                                           MatchCase{"", "", true}, MatchCase{"", "a", false},
                                           MatchCase{"**", "x", true}, MatchCase{"a*", "a", true},
                                           MatchCase{"a", "A", false}, MatchCase{"*.lng", "Czech.lng", true}));

struct CompareCase {
  const char* text;
  int pos;
  const char* pattern;
  const char* terminators;
  int result;
  int posAfter;
  int patternUsed;
};

class CompareWildcardTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareWildcardTest, OrdersAndMatches)
{
  const CompareCase& c = GetParam();
  int pos = c.pos;
  const char* pattern = c.pattern;
  EXPECT_EQ(CompareWildcard(pos, c.text, pattern, c.terminators), c.result);
  // A failed comparison is expected to leave both positions at their start.
  EXPECT_EQ(pos, c.posAfter);
  EXPECT_EQ(pattern - c.pattern, c.patternUsed);
}

INSTANTIATE_TEST_SUITE_P(
    Wildcards, CompareWildcardTest,
    ::testing::Values(CompareCase{"COM10", 0, "COM2", "", -2, 0, 0}, CompareCase{"COM10", 0, "COM*", "", 0, 3, 3},
                      CompareCase{"COM", 0, "COM1", "", -2, 0, 0}, CompareCase{"COM1", 0, "COM", "", 2, 0, 0},
                      CompareCase{"COM10", 0, "COM?", "", 1, 0, 0}, CompareCase{"ab", 0, "a*c", "", -1, 0, 0},
                      CompareCase{"abc", 0, "a*c", "", 0, 3, 3}, CompareCase{"abc", 0, "a*c|d", "|", 0, 3, 3},
                      CompareCase{"", 0, "*", "", 0, 0, 1}, CompareCase{"b", 0, "a*", "", 2, 0, 0},
                      CompareCase{"xCOM1", 1, "COM?", "", 0, 5, 4}, CompareCase{"\xe9", 0, "a", "", 2, 0, 0}));

TEST(CompareWildcardTest, AgreesWithTheRulesOnRandomInput)
{
  // A fixed seed makes a failure repeatable, and texts up to 6 and patterns up to 7 characters
  // keep the exponential references quick.
  std::mt19937 random(11);
  for (int n = 0; n < 20000; ++n) {
    std::string text(random() % 7, 'a'), pattern(random() % 8, 'a');
    for (char& c : text) c = "ab"[random() % 2];
    for (char& c : pattern) c = "ab*?|"[random() % 5];
    const std::string terms = random() % 2 ? "|" : "";
    size_t i = 0, j = 0;
    const int expected = ReferenceCompare(text, i, pattern, j, terms);
    int pos = 0;
    const char* p = pattern.c_str();
    ASSERT_EQ(CompareWildcard(pos, text, p, terms), expected) << text << " / " << pattern;
    if (expected == 0) {
      ASSERT_EQ(pos, static_cast<int>(i)) << text << " / " << pattern;
      ASSERT_EQ(p - pattern.c_str(), static_cast<long>(j)) << text << " / " << pattern;
    }
    if (terms.empty()) {
      ASSERT_EQ(MatchWildcard(pattern, text), ReferenceMatch(pattern, text)) << text << " / " << pattern;
    }
  }
}

TEST(CompareWildcardTest, ManyStarsStayCheap)
{
  std::string pattern;
  // Trying each star against each length would not finish for 60 stars on 200 characters. The
  // closing "b" is missing from the text, so the search has to give up by itself.
  for (int k = 0; k < 60; ++k) pattern += "*a";
  pattern += "b";
  const std::string text(200, 'a');
  int pos = 0;
  const char* p = pattern.c_str();
  EXPECT_EQ(CompareWildcard(pos, text, p), -1);
  EXPECT_FALSE(MatchWildcard(pattern, text));
}

TEST(CutWildcardPrefixTest, RemovesWhatThePatternConsumed)
{
  std::string s = "abcdef";
  // The closing star consumes nothing, so just "abc" is cut.
  EXPECT_EQ(CutWildcardPrefix(s, "abc*"), 0);
  EXPECT_EQ(s, "def");
  EXPECT_EQ(CutWildcardPrefix(s, "x"), -2);
  EXPECT_EQ(s, "def");
  EXPECT_EQ(CutWildcardPrefix(s, "d?f"), 0);
  EXPECT_EQ(s, "");
}

TEST(CompareWildcardTest, WalksZeroSeparatedPatterns)
{
  // The written zero and the literal's own one end the list with an empty pattern.
  const char patterns[] = "COM*\0LPT?\0";
  const char* p = patterns;
  int pos = 0;
  EXPECT_NE(CompareWildcard(pos, "LPT1", p), 0);
  p = patterns + std::strlen(patterns) + 1;
  EXPECT_EQ(CompareWildcard(pos, "LPT1", p), 0);
  EXPECT_EQ(*p, '\0');
}

} // namespace
