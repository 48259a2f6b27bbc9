/*
 * Checks what an input's kind does to its calibration points, zone names, boundaries and decimals.
 * The tests fill a rigged input's tables by hand, load a kind, run the rules through
 * ApplyKindConstraints or the rig's Accept, and compare what is left. Kind and board together
 * choose the rules, so several kinds are tried on both boards. Further tests cover the rows of the
 * zone list and the kind combo, where TakeKindItem turns an item into a kind and ShowKindItem goes
 * the other way.
 */
#include "analog/AnalogKinds.h"
#include "analog/AnalogRig.h"

#include "model/FakeServices.h"
#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

#include <algorithm>

using kxtest::AinRig;
using Points = std::vector<TAinLinearPoint>;

namespace {

using kxtest::Word16;

struct PointsCase {
  const char* what;
  int kind;
  bool expansion;
  Points before;
  Points after;
  int decimals;  // -1: unchanged (the rig starts with 0)
};

class KindPointsTest : public ::testing::TestWithParam<PointsCase> {
protected:
  kxtest::FakeServices services;
};

TEST_P(KindPointsTest, PointsAndDecimals)
{
  const PointsCase& c = GetParam();
  AinRig rig({0}, c.expansion);
  rig.Inputs[0].Kind->LoadValue(uint8_t(c.kind));
  rig.Input(0).Linear.Items = c.before;
  rig.Input(0).ApplyKindConstraints();
  EXPECT_EQ(rig.Input(0).Linear.Items, c.after) << c.what;
  // The low three bits hold the number of decimals. Bit 3, value 8, is set from the start and must
  // survive when the rules rewrite them.
  EXPECT_EQ(rig.Inputs[0].ValueFormat->GetValue() & 7, c.decimals < 0 ? 0 : c.decimals) << c.what;
  EXPECT_EQ(rig.Inputs[0].ValueFormat->GetValue() & ~7, 8) << "the other bits stay";
}

// Where a kind pins its ends, only the first and last raw counts change: {100, 5} and {4000, 1000}
// become {0, 5} and {3392, 1000}, while {2000, 700} stays. A table too short to have two ends gets
// the kind's default, as the single {5, 5} of kind 1 does. Kind 255 replaces even three points
// with its own two. Word16(-500) is 65036.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindPointsTest,
    ::testing::Values(
        PointsCase{"base voltage pins its end counts", 0, false, {{100, 5}, {2000, 700}, {4000, 1000}},
                   {{0, 5}, {2000, 700}, {3392, 1000}}, -1},
        PointsCase{"base current with one point", 1, false, {{5, 5}}, {{0, 0}, {3277, 2000}}, -1},
        PointsCase{"expansion voltage", 0, true, {}, {{0, 0}, {21845, 10000}}, -1},
        PointsCase{"expansion current", 1, true, {}, {{0, 0}, {26214, 20000}}, -1},
        PointsCase{"base Ni 5000", 3, false, {}, AinStandardTable(3, false, 0), 1},
        PointsCase{"expansion Ni 5000 is not of that board", 3, true, {{9, 9}, {9, 9}},
                   {{Word16(-500), 9}, {2500, 9}}, 1},
        PointsCase{"expansion Pt100", 5, true, {{1, 1}}, AinStandardTable(5, true, 0), 1},
        PointsCase{"expansion Pt1000", 6, true, {}, AinStandardTable(6, true, 0), 1},
        PointsCase{"kind 7 ends", 7, false, {{0, 100}, {10, 200}, {20, 300}},
                   {{Word16(-500), 100}, {10, 200}, {1500, 300}}, -1},
        PointsCase{"kind 7 with no points", 7, false, {}, {{Word16(-500), Word16(-500)}, {1500, 1500}}, -1},
        PointsCase{"fixed divider", 255, false, {{1, 1}, {2, 2}, {3, 3}}, {{0, 0}, {3766, 300}}, 1},
        PointsCase{"logic input", 4, false, {}, {{0, 0}, {4095, 4095}}, 0},
        PointsCase{"unknown kind leaves all", 9, false, {{1, 2}}, {{1, 2}}, -1}));

class KindRulesTest : public ::testing::Test {
protected:
  kxtest::FakeServices services;
};

TEST_F(KindRulesTest, StandardTablesHoldTheirCounts)
{
  const Points pt100 = AinStandardTable(5, true, 0);
  ASSERT_EQ(pt100.size(), 11u);
  EXPECT_EQ(pt100.front(), (TAinLinearPoint{Word16(-27573), Word16(-2000)}));
  const Points kty = AinStandardTable(2, false, 0);
  ASSERT_EQ(kty.size(), 14u);
  EXPECT_EQ(kty[2], (TAinLinearPoint{TextToRaw("3392", 0, 2, false), 1000}));
  EXPECT_EQ(kty[13].Fixed, 64986);  // -55.0 degrees
  // On the expansion board the KTY 81-210 runs from low to high resistance.
  const Points ktyExpansion = AinStandardTable(2, true, 0);
  // The base table ends at -55.0 degrees and this one starts there: 65536 - 550 = 64986. The last
  // value, 1500, is 150.0.
  EXPECT_EQ(ktyExpansion.front(), (TAinLinearPoint{Word16(-4391), 64986}));
  EXPECT_EQ(ktyExpansion.back(), (TAinLinearPoint{17236, 1500}));
}

// With KtyVariant at -1, the variant has to be found by comparing the points with the standard
// tables. Falling back to variant 0 here would overwrite a valid table with that of another
// sensor.
TEST_F(KindRulesTest, AKtyTableRecognisedAsItsVariantKeepsIt)
{
  AinRig rig({0});
  VOneAnaInput7& in = rig.Input(0);
  rig.Inputs[0].Kind->LoadValue(2);
  in.Linear.Items = AinStandardTable(2, false, 2);
  in.KtyVariant = -1;  // as after every read
  EXPECT_EQ(in.GetKtyVariant(), 2);
  in.ApplyKindConstraints();
  EXPECT_EQ(in.KtyVariant, 2);
  EXPECT_EQ(in.Linear.Items, AinStandardTable(2, false, 2));
  EXPECT_EQ(rig.Inputs[0].ValueFormat->GetValue() & 7, 1);
}

// The cut table is not recognised as any variant, so variant 0 is taken, its full table replaces
// the points and one debug note is left.
TEST_F(KindRulesTest, ATwelvePointKtyTableBecomesTheKty81_210)
{
  AinRig rig({0});
  VOneAnaInput7& in = rig.Input(0);
  rig.Inputs[0].Kind->LoadValue(2);
  in.Linear.Items = AinStandardTable(2, false, 1);
  in.Linear.Items.resize(12);
  in.KtyVariant = -1;
  kxtest::DebugNoteCounter notes;
  in.ApplyKindConstraints();
  EXPECT_EQ(in.KtyVariant, 0);
  EXPECT_EQ(in.Linear.Items, AinStandardTable(2, false, 0));
  EXPECT_EQ(notes.notes, std::vector<std::string>{"jsi dvojpako"});
}

// The names decide: n zones have n - 1 boundaries, so three names cut five boundaries to two. An
// emptied list gets one empty name, which leaves no boundary.
TEST_F(KindRulesTest, ZoneCountsFitEachOther)
{
  AinRig rig({0});
  VOneAnaInput7& in = rig.Input(0);
  in.States.Items = {"a", "b", "c"};
  in.Levels.Items.resize(5);
  in.ApplyKindConstraints();
  EXPECT_EQ(in.Levels.Items.size(), 2u);
  EXPECT_EQ(in.States.Items.size(), 3u);
  in.States.Items.clear();
  in.ApplyKindConstraints();
  EXPECT_EQ(in.States.Items, std::vector<std::string>{""});
  EXPECT_TRUE(in.Levels.Items.empty());
}

// Fewer than two names are replaced by the default pair, so a lone "mine" is lost; names after the
// second are dropped. The one boundary always gets fixed values, with delays of 160, which is one
// second.
TEST_F(KindRulesTest, LogicInputKeepsTwoNamesForItsOneBoundary)
{
  struct Case {
    std::vector<std::string> before, after;
  };
  for (const Case& c : {Case{{}, {"Low", "High"}}, Case{{"mine"}, {"Low", "High"}}, Case{{"off", "on"}, {"off", "on"}},
                        Case{{"a", "b", "c", "d"}, {"a", "b"}}}) {
    AinRig rig({0});
    VOneAnaInput7& in = rig.Input(0);
    rig.Inputs[0].Kind->LoadValue(4);
    in.States.Items = c.before;
    in.Levels.Items.resize(3);
    in.ApplyKindConstraints();
    EXPECT_EQ(in.States.Items, c.after);
    ASSERT_EQ(in.Levels.Items.size(), 1u);
    const TAinLevel& l = in.Levels.Items[0];
    EXPECT_EQ(l.Level, 256);
    EXPECT_EQ(l.Hyst, 48);
    EXPECT_EQ(l.DelayUp, 160);
    EXPECT_EQ(l.DelayDown, 160);
  }
}

// The pool refuses to write when the boundary count and the names disagree, so Accept has to cut
// three names to two before Layout can succeed.
TEST_F(KindRulesTest, LogicInputWithManyNamesLaysOut)
{
  AinRig rig({0});
  services.controller.root = &rig.Root;
  rig.Inputs[0].Kind->LoadValue(4);
  rig.Input(0).States.Items = {"a", "b", "c"};
  rig.Accept();
  EXPECT_TRUE(rig.Layout());
  EXPECT_EQ(rig.Inputs[0].LevelCount->GetValue(), 1);
}

// Assigning the field is enough: the next Accept copies it over the kind and pins the ends for the
// new kind, moving the last count from 3277 to 1500.
TEST_F(KindRulesTest, AFixedKindTakesOverAtTheNextConstraintPass)
{
  AinRig rig({0});
  services.controller.root = &rig.Root;
  rig.Inputs[0].Kind->LoadValue(1);
  rig.Accept();
  EXPECT_EQ(rig.Input(0).Linear.Items.back().Orig, 3277);
  rig.Input(0).FixedKind = 7;
  rig.Accept();
  EXPECT_EQ(rig.Inputs[0].Kind->GetValue(), 7);
  EXPECT_EQ(rig.Input(0).Linear.Items.front().Orig, Word16(-500));
  EXPECT_EQ(rig.Input(0).Linear.Items.back().Orig, 1500);
}

// Places an image holds stay where the kind has its own, as a file's do; a kind changed after the read
// brings its own, and so does a fixed kind that replaces the kind the image held.
TEST_F(KindRulesTest, PlacesAnImageHoldsStayUntilTheKindChanges)
{
  // heldKind goes into the image, fixedKind is set before loading it and changedTo is loaded
  // afterwards; -1 means not used. The last field is the expected number of decimals.
  struct Case {
    const char* what;
    int heldKind, fixedKind, changedTo, places;
  };
  for (const Case& c : {Case{"kept", 3, -1, -1, 3}, Case{"kind changed after the read", 3, -1, 4, 0},
                        Case{"the supply kind kept", 255, 255, -1, 3}, Case{"a fixed kind over another", 3, 255, -1, 1}}) {
    AinRig rig({0});
    services.controller.root = &rig.Root;
    VOneAnaInput7& in = rig.Input(0);
    rig.Inputs[0].Kind->LoadValue(uint8_t(c.heldKind));
    rig.Accept();
    ASSERT_TRUE(rig.Layout());
    const std::vector<uint8_t> image = rig.Bytes();
    // The byte that bit 7 of the value format, which no rule touches, moves.
    in.ValueFormat.LoadValue(uint8_t(in.ValueFormat.GetValue() ^ 0x80));
    ASSERT_TRUE(rig.Layout());
    const std::vector<uint8_t> moved = rig.Bytes();
    ASSERT_EQ(moved.size(), image.size());
    // Both layouts differ in the value format, so the first differing byte gives its offset
    // without the test having to know the record's structure.
    const auto at = std::mismatch(image.begin(), image.end(), moved.begin()).first;
    ASSERT_NE(at, image.end());
    std::vector<uint8_t> bytes = image;
    uint8_t& format = bytes[size_t(at - image.begin())];
    ASSERT_EQ(format & 7, c.heldKind == 255 || c.heldKind == 3 ? 1 : 0);
    // None of these kinds brings three decimals, so a 3 at the end must come from the image, while
    // a 1 or 0 shows that a kind put in its own.
    format = uint8_t((format & ~7) | 3);
    // Must be set before the load, because the constraint pass that follows the read compares it
    // with the kind held in the image.
    in.FixedKind = c.fixedKind;
    ASSERT_GT(rig.LoadBytes(bytes), 0) << c.what;
    if (c.changedTo >= 0) {
      rig.Inputs[0].Kind->LoadValue(uint8_t(c.changedTo));
      rig.Accept();
    }
    EXPECT_EQ(in.ValueFormat.GetValue() & 7, c.places) << c.what;
  }
}

// A negative argument fixes no kind: FixedKind stays -1, while the kind itself becomes 255, the
// byte form of -1.
TEST_F(KindRulesTest, SetFixedKindBelowZeroGivesKind255)
{
  AinRig rig({0});
  rig.Input(0).SetFixedKind(-1);
  EXPECT_EQ(rig.Inputs[0].Kind->GetValue(), 255);
  EXPECT_EQ(rig.Input(0).FixedKind, -1);
}

// The first argument is a bit mask. Value 4 selects the second zone name, which a single-zone
// input lacks, so nothing is added; 1 | 2 selects the input's name and the first zone name.
TEST_F(KindRulesTest, OverrideTextsOnlyWhereTheNameExists)
{
  AinRig rig({0});
  VOneAnaInput7& in = rig.Input(0);
  in.States.Items = {"z"};
  in.OverrideTexts(4, "", "", "second");
  EXPECT_EQ(in.States.Items, std::vector<std::string>{"z"});
  in.OverrideTexts(1 | 2, "BAT", "low", "");
  EXPECT_EQ(rig.Inputs[0].Name->GetBytes(), "BAT");
  EXPECT_EQ(in.States.Items, std::vector<std::string>{"low"});
}

TEST(ZoneListRows, HeadZonesBoundariesFoot)
{
  // Three zones need 2 * 3 + 1 = 7 rows, but a single zone has no boundary to list and gives none.
  EXPECT_EQ(ZoneListRowCount(1), 0);
  EXPECT_EQ(ZoneListRowCount(3), 7);
  // Three zones: head, zone 2, boundary 1, zone 1, boundary 0, zone 0, foot.
  const int kinds[7] = {2, 0, 1, 0, 1, 0, 3};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(ZoneListRowKind(row, 7), kinds[row]) << row;
  EXPECT_EQ(ZoneListStateIndex(1, 7), 2);
  EXPECT_EQ(ZoneListStateIndex(5, 7), 0);
  EXPECT_EQ(ZoneListLevelIndex(2, 7), 1);
  EXPECT_EQ(ZoneListLevelIndex(4, 7), 0);
  kxtest::DebugNoteCounter notes;
  // Row 1 is a zone and has no boundary index, so the call returns 0 and leaves a note.
  EXPECT_EQ(ZoneListLevelIndex(1, 7), 0);
  EXPECT_EQ(notes.notes, std::vector<std::string>{"jsi debil"});
}

} // namespace

namespace {

// On the base board items 2, 3 and 4 are all kind 2 and differ only in KTY variant, so kinds 3 and
// 4 move to items 5 and 6. The expansion board has one KTY item, followed by kinds 5 and 6. With
// fixed kind 7, item 2 means kind 7.
TEST_F(KindRulesTest, KindComboItemsOfBothBoards)
{
  struct Case {
    bool expansion;
    int fixedKind;
    int item;
    int kind;        // what the item stands for, -1 outside the list
    int ktyVariant;  // after taking it, -2 when untouched
  };
  const Case cases[] = {{false, -1, 0, 0, -2}, {false, -1, 1, 1, -2}, {false, -1, 2, 2, 0}, {false, -1, 3, 2, 1},
                        {false, -1, 4, 2, 2},  {false, -1, 5, 3, -2}, {false, -1, 6, 4, -2}, {false, 7, 2, 7, 0},
                        {false, -1, 7, -1, -2}, {true, -1, 0, 0, 0},  {true, -1, 2, 2, 0},  {true, -1, 3, 5, 0},
                        {true, -1, 4, 6, 0},   {true, -1, 5, -1, -2}};
  for (const Case& c : cases) {
    AinRig rig({0}, c.expansion, {c.fixedKind});
    VOneAnaInput7& in = rig.Input(0);
    // No listed item gives -2 or 99, so these start values reveal whether a rejected item wrote to
    // the variant or the kind.
    in.KtyVariant = -2;
    uint8_t kind = 99;
    bool force = false;
    kxtest::DebugNoteCounter notes;
    EXPECT_EQ(in.TakeKindItem(c.item, kind, force), c.kind >= 0) << c.item;
    EXPECT_EQ(kind, c.kind >= 0 ? c.kind : 99) << c.item;
    EXPECT_EQ(in.KtyVariant, c.ktyVariant) << c.item;
    EXPECT_FALSE(force);
    if (c.kind < 0) {
      EXPECT_EQ(notes.notes, std::vector<std::string>{"to jsi vedle"});
      continue;
    }
    EXPECT_TRUE(notes.notes.empty());
    // Taking the item again with the kind unchanged is a forced change.
    EXPECT_TRUE(in.TakeKindItem(c.item, kind, force));
    EXPECT_TRUE(force);
  }
}

// Kind 2 alone cannot name its item on the base board, so the points are compared with the KTY
// tables: variant 1 shows as item 3. Item 2 then counts as different although it is also kind 2.
TEST_F(KindRulesTest, ShownKindItemFollowsTheKtyTable)
{
  AinRig rig({0});
  VOneAnaInput7& in = rig.Input(0);
  in.Linear.Items = AinStandardTable(2, false, 1);
  EXPECT_EQ(in.ShowKindItem(2), 3);
  EXPECT_FALSE(in.KindItemDiffers(2, 3));
  EXPECT_TRUE(in.KindItemDiffers(2, 2));
  EXPECT_TRUE(in.KindItemDiffers(0, 3));
  in.Linear.Items.clear();
  EXPECT_EQ(in.ShowKindItem(2), 2);  // no standard table: the first KTY item
  EXPECT_EQ(in.ShowKindItem(3), 5);
  EXPECT_EQ(in.ShowKindItem(7), 2);
  kxtest::DebugNoteCounter notes;
  EXPECT_EQ(in.ShowKindItem(255), 0);
  EXPECT_EQ(notes.notes, std::vector<std::string>{"jsi mimon"});

  AinRig expansion({0}, true);
  EXPECT_EQ(expansion.Input(0).ShowKindItem(5), 3);
  EXPECT_EQ(expansion.Input(0).ShowKindItem(6), 4);
  EXPECT_FALSE(expansion.Input(0).KindItemDiffers(2, 2));
}

} // namespace
