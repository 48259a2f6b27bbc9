/*
 * Covers the text readers and writers for separated tokens, name=value items, quoted literals and
 * INI lines. Most tests are tables: each row gives the input and the state expected afterwards, so
 * positions and leftovers are checked along with the token. The reading functions either move a
 * position through an unchanged text or cut the consumed part off the front of the string. The
 * literal writer is checked against both readers with random bytes, since text written by one side
 * must come back unchanged from the other.
 */
#include "foundation/ZelTokens.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct TokenCase {
  std::string text;
  int pos;
  // Asks for the separator behind the token to be passed as well. Reading "a" with true in "a, b"
  // ends at 2, behind the comma; with false in "a,b" it ends at 1, on the comma.
  bool skipIn;
  const char* separators; // nullptr: the standard ones
  std::string token;
  int posAfter;
  bool skipOut;
};

class NextTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTest, ReadsOneToken)
{
  const TokenCase& c = GetParam();
  int pos = c.pos;
  bool skip = c.skipIn;
  // A leftover value, so that rows expecting an empty token prove it was really cleared.
  std::string token = "old";
  NextTokenEx(pos, c.text, c.separators ? c.separators : kStandardSeparators, token, skip);
  EXPECT_EQ(token, c.token);
  EXPECT_EQ(pos, c.posAfter);
  EXPECT_EQ(skip, c.skipOut);
}

// Positions count from 0. When a token ends at the end of the text or at a character that is no
// separator, as in "(a)b", pos stays there and skip comes back false. A code above 255 keeps its
// low byte: 300 - 256 = 44, the comma, which here is token content and not a separator. An
// unclosed quote gives an empty token, whereas an unclosed group still gives its text.
INSTANTIATE_TEST_SUITE_P(
    Tokens, NextTokenTest,
    ::testing::Values(
        // "a, b": "a", then the blank after the comma gives an empty token, then "b" ends the text.
        TokenCase{"a, b", 0, true, nullptr, "a", 2, true}, TokenCase{"a, b", 2, true, nullptr, "", 3, true},
        TokenCase{"a, b", 3, true, nullptr, "b", 4, false}, TokenCase{"a,b", 0, false, nullptr, "a", 1, false},
        TokenCase{"a, b", 4, true, nullptr, "", 4, true},
        // Groups.
        TokenCase{"(1-5,7) x", 0, true, nullptr, "1-5,7", 8, true},
        TokenCase{"(a)b", 0, true, nullptr, "a", 3, false}, TokenCase{"(abc", 0, true, nullptr, "abc", 4, true},
        // Literals, decoded while read.
        TokenCase{"#13#10,x", 0, true, nullptr, "\r\n", 7, true}, TokenCase{"#13#10,x", 7, true, nullptr, "x", 8, false},
        TokenCase{"\"abc", 0, true, nullptr, "", 4, false}, TokenCase{"\"a\"\"b\",c", 0, true, nullptr, "a\"b", 7, true},
        TokenCase{"\"ab\"x", 0, true, nullptr, "ab", 4, false}, TokenCase{"#65x", 0, true, nullptr, "A", 3, false},
        TokenCase{"#x", 0, true, nullptr, "", 1, false}, TokenCase{"#300", 0, true, nullptr, ",", 4, false},
        TokenCase{"\"a\"#9\"b\" c", 0, true, nullptr, "a\tb", 9, true},
        TokenCase{"\"a\" c", 0, false, nullptr, "a", 3, false}, TokenCase{"#", 0, true, nullptr, "", 1, false},
        TokenCase{"a/b", 0, true, "/", "a", 2, true}));

TEST(CutTokenTest, CutsFromTheFront)
{
  std::string s = "COM1";
  std::string token;
  CutToken(s, token);
  EXPECT_EQ(token, "COM1");
  EXPECT_EQ(s, "");

  s = "a/b\\c";
  CutTokenBy(s, true, "/\\", token);
  EXPECT_EQ(token, "a");
  EXPECT_EQ(s, "b\\c");

  s = "name[@a=1]";
  // With skip false the bracket is not consumed, so it stays at the front of the remainder.
  bool skip = false;
  CutTokenEx(s, skip, "[", token);
  EXPECT_EQ(token, "name");
  EXPECT_EQ(s, "[@a=1]");
}

TEST(CutWordTest, SkipsLeadingSeparators)
{
  std::string s = "  ab  cd";
  std::string token;
  // With false the word is only looked at and the string stays whole; with true the leading
  // blanks, the word and one separator go, which leaves the second blank in front of "cd".
  CutWord(s, " ", false, token);
  EXPECT_EQ(token, "ab");
  EXPECT_EQ(s, "  ab  cd");
  CutWord(s, " ", true, token);
  EXPECT_EQ(s, " cd");
  CutWord(s, " ", true, token);
  EXPECT_EQ(token, "cd");
  EXPECT_EQ(s, "");
}

struct NameValueCase {
  std::string text;
  std::string token;
  // Counts from 1 within the token: in "name=value" the value starts at 6. A bare name gives -1 at
  // the end of the text, but 5 for "bare" before a comma, one past its last character.
  int valuePos;
  std::string rest;
};

class CutNameValueTest : public ::testing::TestWithParam<NameValueCase> {};

TEST_P(CutNameValueTest, CutsOneItem)
{
  const NameValueCase& c = GetParam();
  std::string s = c.text;
  std::string token = "old";
  int valuePos = 99;
  CutNameValue(s, valuePos, token);
  EXPECT_EQ(token, c.token);
  EXPECT_EQ(valuePos, c.valuePos);
  EXPECT_EQ(s, c.rest);
}

// Unlike the tokens of NextTokenEx, these keep their quotes, brackets and codes undecoded. One
// separator behind the item is removed with it, so "bare, x" leaves " x". A rejected item leaves
// the string as it was, with an empty token and valuePos 1.
INSTANTIATE_TEST_SUITE_P(
    Tokens, CutNameValueTest,
    ::testing::Values(NameValueCase{"name=value rest", "name=value", 6, "rest"},
                      NameValueCase{"  bare", "bare", -1, ""}, NameValueCase{"bare, x", "bare", 5, " x"},
                      NameValueCase{"@a=\"x y\" b", "@a=\"x y\"", 4, "b"},
                      NameValueCase{"k=\"x\"\"y\",z", "k=\"x\"\"y\"", 3, "z"},
                      NameValueCase{"k=(1 2) z", "k=(1 2)", 3, "z"}, NameValueCase{"k=#13#10 z", "k=#13#10", 3, "z"},
                      NameValueCase{"k= z", "k=", 3, "z"}, NameValueCase{"k=", "k=", 3, ""},
                      // Malformed items cut nothing.
                      NameValueCase{"k=(1 2", "", 1, "k=(1 2"}, NameValueCase{"k=\"open", "", 1, "k=\"open"},
                      NameValueCase{"k=#x", "", 1, "k=#x"}, NameValueCase{"k=\"a\"b", "", 1, "k=\"a\"b"},
                      NameValueCase{"   ", "", 1, "   "}, NameValueCase{"=x", "", 1, "=x"},
                      NameValueCase{"k!x", "", 1, "k!x"}));

struct LiteralCase {
  std::string literal;
  std::string text;
};

class LiteralToTextTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralToTextTest, Decodes) { EXPECT_EQ(LiteralToText(GetParam().literal), GetParam().text); }

// A decimal code takes up to three digits and a $ code up to two, so "#$414" is 0x41 followed by a
// plain 4. Letters count as digits even in a decimal code: "#1A" is 1 * 10 + 10 = 20, or 0x14. An
// unclosed quote still yields its text here, unlike in NextTokenEx.
INSTANTIATE_TEST_SUITE_P(Literals, LiteralToTextTest,
                         ::testing::Values(LiteralCase{"abc", "abc"}, LiteralCase{"#65#$42", "AB"},
                                           LiteralCase{"\"x\"y", "x"}, LiteralCase{"#$4", "\x04"},
                                           LiteralCase{"\"a\"\"b\"", "a\"b"}, LiteralCase{"#065x", "Ax"},
                                           LiteralCase{"#65x", "A"}, LiteralCase{"#$414", "A4"},
                                           LiteralCase{"#1A", "\x14"}, LiteralCase{"\"ab\"#13#10\"cd\"", "ab\r\ncd"},
                                           LiteralCase{"#", ""}, LiteralCase{"\"unclosed", "unclosed"},
                                           LiteralCase{"", ""}, LiteralCase{"#321", "A"}));

TEST(TextToLiteralTest, WritesQuotedPartsAndCodes)
{
  EXPECT_EQ(TextToLiteral("ab\r\ncd"), "\"ab\"#13#10\"cd\"");
  // The plain form drops the tab but keeps CR and LF as codes; only the extended form writes other
  // control characters.
  EXPECT_EQ(TextToLiteral("a\tb"), "\"ab\"");
  EXPECT_EQ(TextToLiteralEx("a\tb", true), "\"a\"#9\"b\"");
  EXPECT_EQ(TextToLiteral(""), "");
  EXPECT_EQ(TextToLiteral("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(TextToLiteral("\r"), "#13");
}

TEST(TextToLiteralTest, RoundTripsThroughBothReaders)
{
  std::mt19937 random(7);
  for (int n = 0; n < 2000; ++n) {
    std::string text(random() % 12, '\0');
    // About a quarter of the characters come from 0 to 39, which makes control characters, quotes
    // and # frequent enough to mix with plain parts.
    for (char& c : text) c = static_cast<char>(random() % 4 == 0 ? random() % 40 : random() % 256);
    // The extended form is required, because the plain one loses control characters and could not
    // round-trip.
    const std::string literal = TextToLiteralEx(text, true);
    ASSERT_EQ(LiteralToText(literal), text) << literal;
    int pos = 0;
    std::string token;
    NextToken(pos, literal + ",rest", token);
    ASSERT_EQ(token, text) << literal;
    if (!text.empty()) {
      // The reader must stop behind the comma, even when the text itself contains commas.
      ASSERT_EQ(pos, static_cast<int>(literal.size()) + 1) << literal;
    }
  }
}

struct MergeCase {
  std::vector<std::string> target;
  std::vector<std::string> source;
  bool replace;
  std::vector<std::string> excluded;
  std::vector<std::string> expected;
  bool changed;
};

class MergeIniLinesTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeIniLinesTest, Merges)
{
  // A copy, because the merge changes the target in place.
  MergeCase c = GetParam();
  EXPECT_EQ(MergeIniLines(c.target, c.source, c.replace, c.excluded), c.changed);
  EXPECT_EQ(c.target, c.expected);
}

const std::vector<std::string> kTarget{"[A]", "k=1", "", "[C]", "z=0"};

// Headers and keys match without regard to surrounding blanks, but a replacing line is stored as
// written, blanks included. An excluded section is skipped with its keys until the next header.
// Lines with an empty name, such as "==", are not treated as duplicates of each other. A new
// section gets an empty line before it if the target already has lines. Replacing a line with the
// same text does not count as a change.
INSTANTIATE_TEST_SUITE_P(
    Ini, MergeIniLinesTest,
    ::testing::Values(
        // Into an empty target: no leading empty line; keys before any header are ignored.
        MergeCase{{}, {"lost=1", "[A]", "k=1", "", "[B]", "x=2"}, false, {}, {"[A]", "k=1", "", "[B]", "x=2"}, true},
        // New keys follow the section's last line in order; existing keys stay.
        MergeCase{kTarget, {"[A]", "k=9", "m=2", "n=3"}, false, {}, {"[A]", "k=1", "m=2", "n=3", "", "[C]", "z=0"}, true},
        // With Replace, existing keys are replaced and new ones go under the header (reverse order).
        MergeCase{kTarget, {"[A]", "k=9", "m=2", "n=3"}, true, {}, {"[A]", "n=3", "m=2", "k=9", "", "[C]", "z=0"}, true},
        MergeCase{kTarget, {" [C] ", "z=0"}, true, {}, kTarget, false},
        MergeCase{kTarget, {"[Language]", "x=1", "[C]", "y=1"}, false, {"Lang*"},
                  {"[A]", "k=1", "", "[C]", "z=0", "y=1"}, true},
        MergeCase{{"[A]"}, {"[A]", "==", "=="}, false, {}, {"[A]", "==", "=="}, true},
        MergeCase{{"[A]", "k=1"}, {"[A]", "  k=2  "}, true, {}, {"[A]", "  k=2  "}, true},
        MergeCase{{"x"}, {"[]", "k"}, false, {}, {"x", "", "[]", "k"}, true},
        MergeCase{kTarget, {}, true, {}, kTarget, false}));

} // namespace
