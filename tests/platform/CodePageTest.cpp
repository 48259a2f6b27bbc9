#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(CodePage, ConvertsBothWays)
{
  const struct {
    int codePage;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {1250, "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2", u"Příliš žluťoučký kůň"},
      {1252, "K\xf6ttbullar \x80 5", u"Köttbullar € 5"},
      {0, "\xe5\xe4\xf6", u"åäö"},
      {65001, "\xc5\x99", u"ř"},
      {1250, "", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageToWide(c.bytes, c.codePage), c.wide) << c.codePage;
    EXPECT_EQ(WideToCodePage(c.wide, c.codePage), c.bytes) << c.codePage;
  }
}

// A text of ASCII codes alone is taken as it stands on the pages that hold ASCII below 128: it must
// read as the converter reads it, before and after the page is known, and with a letter beside it.
TEST(CodePage, AsciiCodesReadAsTheConverterReadsThem)
{
  std::string ascii;
  std::u16string wide;
  for (int c = 0; c < 128; ++c) {
    ascii += char(c);
    wide += char16_t(c);
  }
  for (int page : {0, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 28591, 28592, 28595, 28599, 28603,
                   28605, 65001, 20127}) {
    if (!IsCodePageAvailable(page)) continue;
    const std::u16string mixed = CodePageToWide(ascii + "À", page);
    ASSERT_GE(mixed.size(), wide.size()) << page;
    EXPECT_EQ(mixed.substr(0, wide.size()), wide) << page;
    for (int round = 0; round < 2; ++round) {
      bool lost = true;
      EXPECT_EQ(CodePageToWide(ascii, page), wide) << page;
      EXPECT_EQ(WideToCodePage(wide, page, lost), ascii) << page;
      EXPECT_FALSE(lost) << page;
    }
  }
}

TEST(CodePage, UndefinedBytesKeepTheirValue)
{
  EXPECT_EQ(CodePageToWide("a\x81" "b\x98", 1250), u"a\u0081b\u0098");
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks)
{
  EXPECT_EQ(WideToCodePage(u"ř€\U0001F600x", 1252), "?\x80?x");
  EXPECT_EQ(WideToCodePage(u"a\xD800" u"b", 1250), "a?b"); // lone surrogate
}

// Every thread converts on descriptors of its own: threads converting at once never mix their texts.
// A device's text keeps a letter its code page lacks as the plain letter; only what has none is "?".
struct FoldCase {
  const char16_t* text;
  int codePage;
  const char* bytes;
  const char16_t* folded;
  bool lost;
};

class CodePageFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(CodePageFold, PutsThePlainLetter)
{
  const FoldCase& c = GetParam();
  std::u16string folded;
  bool lost = false;
  EXPECT_EQ(WideToCodePageFolded(c.text, c.codePage, folded, lost), c.bytes);
  EXPECT_EQ(folded, c.folded);
  EXPECT_EQ(lost, c.lost);
}

INSTANTIATE_TEST_SUITE_P(Texts, CodePageFold,
                         ::testing::Values(FoldCase{u"Håkan", 1250, "Hakan", u"å", false},
                                           FoldCase{u"Åsa på gården", 1250, "Asa pa garden", u"Åå", false},
                                           FoldCase{u"Jiří Dvořák", 1250, "Ji\xF8\xED Dvo\xF8\xE1k", u"", false},
                                           FoldCase{u"Jørgen ✓", 1250, "Jorgen ?", u"ø", true},
                                           FoldCase{u"Åsa", 1252, "\xC5sa", u"", false},
                                           FoldCase{u"Dvořák", 1252, "Dvor\xE1k", u"ř", false},
                                           // composed first: the code page holds "á" and "ř"
                                           FoldCase{u"Bra\u0301na otevr\u030Cena", 1250, "Br\xE1na otev\xF8" "ena", u"", false},
                                           FoldCase{u"Bra\u0301na", 20127, "Brana", u"á", false},
                                           // a letter's own plain form, never another letter
                                           FoldCase{u"Straße A€B", 20127, "Strasse AEURB", u"ß€", false},
                                           FoldCase{u"a\u0301\u0301", 20127, "a?", u"á", true}));

TEST(CodePage, ThreadsConvertingAtOnceKeepTheirTexts)
{
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&wrong, t] {
      const std::u16string wide = t % 2 ? u"Příliš žluťoučký kůň" : u"Köttbullar € 5";
      const int codePage = t % 2 ? 1250 : 1252;
      for (int i = 0; i < 2000; ++i)
        if (CodePageToWide(WideToCodePage(wide, codePage), codePage) != wide) ++wrong;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

TEST(CodePage, UnknownCodePage)
{
  EXPECT_TRUE(IsCodePageAvailable(1250));
  EXPECT_TRUE(IsCodePageAvailable(0));
  EXPECT_FALSE(IsCodePageAvailable(99999));
  EXPECT_THROW(CodePageToWide("x", 99999), std::invalid_argument);
  EXPECT_THROW(WideToCodePage(u"x", 99999), std::invalid_argument);
}

// Constructed before any test, so destroyed after every function-local static the tests made: a text
// converted here meets whatever the code page helpers keep at exit.
struct ConvertsAtExit {
  bool armed = false;
  ~ConvertsAtExit()
  {
    if (!armed) return;
    const bool ok = WideToCodePage(u"Čerpadlo", 1250) == "\xc8" "erpadlo" &&
                    CodePageToWide("\xe5", 1252) == u"å" && UpperCaseTable(1250)[0xe8] == '\xc8';
    if (!ok) std::_Exit(3);
  }
} convertsAtExit;

TEST(CodePage, ConvertsFromAStaticsDestructorAtExit)
{
  // Makes the helpers' own statics first, as any earlier conversion would.
  EXPECT_EQ(WideToCodePage(u"ř", 1250), "\xf8");
  EXPECT_EQ(UpperCaseTable(1250)[0xe8], '\xc8');
  convertsAtExit.armed = true;
}

} // namespace
