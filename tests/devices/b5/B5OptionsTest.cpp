// The B5 options text, the analog inputs' codes and captions, the transfer of old analog inputs and
// the options dialog's mapping, without a window.
#include "devices/b5/B5Options.h"

#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

namespace b5 {
namespace {

// A row gives the text to parse and the options expected afterwards. An empty board or expansion
// means that the parser must clear it, because the test fills both in beforehand.
struct OptionsCase {
  const char* text;
  char before;  // the variant held before
  char variant;
  const char* board;
  const char* expansion;
  int analogCount;
};

// Where the variant before differs from the one expected, a match shows that the text set it;
// where they agree, it was kept. The count is 1 for the base, plus 2 or 4 for the board, plus 7
// for the expansion: "4A" with "7A" makes 1 + 4 + 7 = 12.
const OptionsCase kOptionsCases[] = {
    {"-A", 'D', 'A', "", "", 1},
    {"-D", 'A', 'D', "", "", 1},
    {"-d", 'A', 'D', "", "", 1},
    {"-D + KX9BOA-4A + KX9EXP-7A", 'A', 'D', "4A", "7A", 12},
    {"-A-B-M + kx9boa-2a", 'D', 'A', "2A", "", 3},
    {"-D+KX9BOA-2A+KX9EXP-7A", 'A', 'D', "2A", "7A", 10},
    // No leading "-": nothing read, the variant kept.
    {"A + KX9BOA-2A", 'D', 'D', "", "", 1},
    {"", 'D', 'D', "", "", 1},
    // A letter that is no variant makes A and is not passed; the rest still reads.
    {"-T + KX9BOA-2A", 'D', 'A', "", "", 1},
    {"-X", 'D', 'A', "", "", 1},
    // A repeated board counts once; the last board named wins.
    {"-A + KX9BOA-2A + KX9BOA-2A", 'D', 'A', "2A", "", 3},
    {"-A + KX9BOA-2A + KX9BOA-4A", 'D', 'A', "4A", "", 5},
    {"-A + KX9EXP-7A + KX9EXP-7A", 'D', 'A', "", "7A", 8},
    // An unknown token ends the reading; what was read stays.
    {"-D + KX9BOA-2A + FOO + KX9EXP-7A", 'A', 'D', "2A", "", 3},
    {"-D + KX9BOA-9A", 'A', 'D', "", "", 1},
};

class OptionsText : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsText, Reads)
{
  const OptionsCase& c = GetParam();
  TB5Options o;
  o.Variant = c.before;
  // Old values are put in first, so a parser that only adds what it finds would fail the rows that
  // name no board.
  o.BoardText = "4A";
  o.ExpansionText = "7A";
  ParseOptions(c.text, o);
  EXPECT_EQ(o.Variant, c.variant);
  EXPECT_EQ(o.BoardText, c.board);
  EXPECT_EQ(o.ExpansionText, c.expansion);
  EXPECT_EQ(o.AnalogCount(), c.analogCount);
}

INSTANTIATE_TEST_SUITE_P(Table, OptionsText, ::testing::ValuesIn(kOptionsCases));

TEST(OptionsText, TheVariantsAcceptedAreTheCallers)
{
  TB5Options o;
  // The third argument replaces the default set of variant letters. Without it "-T" falls back to
  // A, as in the table above.
  ParseOptions("-T", o, "ADT");
  EXPECT_EQ(o.Variant, 'T');
}

TEST(OptionsText, ComposesWhatItReads)
{
  EXPECT_EQ(ComposeOptions('D', "2A", "7A"), "-D + KX9BOA-2A + KX9EXP-7A");
  EXPECT_EQ(ComposeOptions('A', "", ""), "-A");
  TB5Options o;
  ParseOptions(ComposeOptions('D', "4A", "7A"), o);
  EXPECT_EQ(ComposeOptions(o.Variant, o.BoardText, o.ExpansionText), "-D + KX9BOA-4A + KX9EXP-7A");
}

TEST(AnalogInputs, CodesAndCaptions)
{
  // The codes have gaps: indices 0 to 3 are their own codes, 4 to 7 start at 32 and 8 to 19 at 64.
  // Captions restart with each block, so 32 is A101 and 64 is A201.
  const std::pair<int, const char*> expected[20] = {
      {0, "PWR"},   {1, "BAT"},   {2, "CAP"},   {3, "A1"},    {32, "A101"}, {33, "A102"}, {34, "A103"},
      {35, "A104"}, {64, "A201"}, {65, "A202"}, {66, "A203"}, {67, "A204"}, {68, "A205"}, {69, "A206"},
      {70, "A207"}, {71, "A208"}, {72, "A209"}, {73, "A210"}, {74, "A211"}, {75, "A212"}};
  for (int k = 0; k < kAnalogInputCount; ++k) {
    EXPECT_EQ(AnalogInputCode(k), expected[k].first) << k;
    EXPECT_EQ(AnalogCaption(AnalogInputCode(k)), expected[k].second) << k;
  }
  // An index past the end gives -1, while a code outside the blocks still gets a caption, "A" and
  // the bare number.
  EXPECT_EQ(AnalogInputCode(20), -1);
  EXPECT_EQ(AnalogCaption(100), "A100");
}

TEST(AnalogInputs, InstalledByTheOptions)
{
  TB5Options base, two, four;
  two.BoardText = "2A";
  four.BoardText = "4A";
  four.ExpansionText = "7A";
  auto installed = [](const TB5Options& o) {
    std::vector<int> codes;
    for (int k = 0; k < kAnalogInputCount; ++k)
      if (AnalogInstalled(AnalogInputCode(k), o)) codes.push_back(AnalogInputCode(k));
    return codes;
  };
  // PWR, BAT and CAP have codes but do not count as installed, which leaves code 3 for the base.
  // The expansion adds seven of the twelve codes from 64 on, 64 to 70.
  EXPECT_EQ(installed(base), std::vector<int>{3});
  EXPECT_EQ(installed(two), (std::vector<int>{3, 32, 33}));
  EXPECT_EQ(installed(four), (std::vector<int>{3, 32, 33, 34, 35, 64, 65, 66, 67, 68, 69, 70}));
  EXPECT_EQ(int(installed(four).size()), four.AnalogCount());
}

TEST(OptionsDialog, WithoutTTheVariantTSelectsA)
{
  const TB5OptsDialogState s = OptsDialogInit(false, 'T', "");
  EXPECT_EQ(s.VariantItems, (std::vector<std::string>{"KX9-A", "KX9-D"}));
  // A variant that the list does not offer selects the first item, so pressing OK without touching
  // anything turns T into A.
  EXPECT_EQ(s.VariantIndex, 0);
  EXPECT_FALSE(s.ExpansionEnabled);
  EXPECT_EQ(OptsDialogOk(s.VariantIndex, s.ExpansionIndex).VariantLetter, 'A');
}

TEST(OptionsDialog, WithTThreeItemsAndTSelected)
{
  const TB5OptsDialogState s = OptsDialogInit(true, 'T', "EXP");
  EXPECT_EQ(s.VariantItems.size(), 3u);
  EXPECT_EQ(s.VariantIndex, 2);
  EXPECT_TRUE(s.ExpansionEnabled);
  EXPECT_EQ(s.ExpansionIndex, 1);
  const TB5OptsResult r = OptsDialogOk(s.VariantIndex, s.ExpansionIndex);
  EXPECT_EQ(r.VariantLetter, 'T');
  EXPECT_EQ(r.ExpansionText, "EXP");
  // The dialog's answer is built from two indices, variant and expansion, and leaves the board
  // empty.
  EXPECT_TRUE(r.BoardText.empty());
}

TEST(OptionsDialog, TheExpansion7AShowsNotPresent)
{
  EXPECT_EQ(OptsDialogInit(false, 'D', "7A").ExpansionIndex, 0);
  EXPECT_EQ(OptsDialogInit(false, 'd', "").VariantIndex, 0);  // lower case is no variant
  EXPECT_EQ(OptsDialogInit(false, 'D', "").VariantIndex, 1);
  // An index of -1, as for a list with nothing selected, is answered with variant A.
  EXPECT_EQ(OptsDialogOk(-1, -1).VariantLetter, 'A');
  EXPECT_TRUE(OptsDialogOk(1, 0).ExpansionText.empty());
}

TEST(OptionsDialog, TheAnswerMakesTheOptionsText)
{
  TB5OptsResult r;
  // A lower case letter is accepted here, unlike in OptsDialogInit, where "d" selects A. T is not
  // accepted and becomes A.
  r.VariantLetter = 'd';
  EXPECT_EQ(OptionsFromDialog(kModalOk, r), "-D");
  r.VariantLetter = 'T';
  EXPECT_EQ(OptionsFromDialog(kModalOk, r), "-A");
  EXPECT_EQ(OptionsFromDialog(kModalCancel, r), "");
  // The counter is created just before the call with an unknown result code, so it holds that
  // call's note alone. Cancel gives the same empty text.
  kxtest::DebugNoteCounter notes;
  EXPECT_EQ(OptionsFromDialog(7, r), "");
  EXPECT_EQ(notes.notes, std::vector<std::string>{"co's to zmaknul?"});
}

} // namespace
} // namespace b5
