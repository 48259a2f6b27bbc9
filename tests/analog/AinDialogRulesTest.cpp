/*
 * Pins the rules for editing the boundaries, zone names and linearization points of analog inputs,
 * mostly on plain vectors and at the end on a whole input held by a rig. A boundary edit takes two
 * steps: AinSetPendingBoundary corrects the typed numbers against the neighbours and parks them in
 * the pending fields, and AinCommitBoundary moves them to the stored ones. Boundaries and names
 * change together, n boundaries going with n + 1 names. The table-driven cases carry a label that
 * is printed when one of them fails.
 */
#include "analog/AinDialogRules.h"
#include "analog/AnalogRig.h"
#include "analog/VOneAnaInput7.h"
#include "model/FakeServices.h"

#include <gtest/gtest.h>

using Points = std::vector<TAinLinearPoint>;

namespace {

using kxtest::Word16;

// Sets only the stored level and hysteresis; the pending fields and EditMark keep the defaults of
// TAinLevel, which the commit test relies on to start without a pending edit.
TAinLevel Boundary(int level, int hyst)
{
  TAinLevel l;
  l.Level = Word16(level);
  l.Hyst = Word16(hyst);
  return l;
}

TEST(AinBoundaryBounds, EndsOfTheRangeAndNeighbours)
{
  const std::vector<TAinLevel> one{Boundary(0, 1)};
  // A lone boundary is held to -32766 .. 32762, a lower top than the 32768 expected below for the
  // highest of three.
  EXPECT_EQ(AinBoundaryBounds(one, 0).Lower, -32766);
  EXPECT_EQ(AinBoundaryBounds(one, 0).Upper, 32762);

  const std::vector<TAinLevel> three{Boundary(-100, 5), Boundary(100, 10), Boundary(300, 20)};
  EXPECT_EQ(AinBoundaryBounds(three, 1).Lower, -95) << "previous level + hysteresis";
  EXPECT_EQ(AinBoundaryBounds(three, 1).Upper, 280) << "next level - hysteresis";
  EXPECT_EQ(AinBoundaryBounds(three, 2).Upper, 32768) << "the highest boundary reaches the top";

  // A previous boundary at the very top squeezes the lower bound below the top.
  const std::vector<TAinLevel> squeezed{Boundary(32760, 10), Boundary(32765, 1)};
  // The previous boundary would give 32760 + 10 = 32770, more than a signed 16-bit level can hold,
  // so the bound is expected at 32761.
  EXPECT_EQ(AinBoundaryBounds(squeezed, 1).Lower, 32765 - 4);
}

// One typed level and hysteresis, the pair expected after correction, and which of the two had to
// be changed.
struct FixCase {
  const char* what;
  int level, hyst;
  int wantLevel, wantHyst;
  bool levelFixed, hystFixed;
};

class AinFixBoundaryTest : public ::testing::TestWithParam<FixCase> {};

// Boundary 1 between (100 ± 5) and (300 ± 20): it must lie within 105 .. 280.
TEST_P(AinFixBoundaryTest, CorrectsWithinNeighbours)
{
  const FixCase& c = GetParam();
  // The neighbours give the bounds 100 + 5 = 105 and 300 - 20 = 280. The middle boundary's own 200
  // and 3 differ from every typed pair, so a result taken from the stored values would show.
  std::vector<TAinLevel> levels{Boundary(100, 5), Boundary(200, 3), Boundary(300, 20)};
  const TAinBoundaryFix f = AinSetPendingBoundary(levels, 1, c.level, c.hyst);
  EXPECT_EQ(f.Level, c.wantLevel) << c.what;
  EXPECT_EQ(f.Hyst, c.wantHyst) << c.what;
  EXPECT_EQ(f.LevelFixed, c.levelFixed) << c.what;
  EXPECT_EQ(f.HystFixed, c.hystFixed) << c.what;
  EXPECT_EQ(levels[1].PendingLevel, Word16(c.wantLevel)) << c.what;
  EXPECT_EQ(levels[1].PendingHyst, Word16(c.wantHyst)) << c.what;
  // The mark tells the two kinds of pending edit apart: 1 when a number was corrected, 2 when both
  // were taken as typed.
  EXPECT_EQ(levels[1].EditMark, (c.levelFixed || c.hystFixed) ? 1 : 2) << c.what;
  EXPECT_EQ(levels[1].Level, 200) << "the stored value waits for the commit";
  // The call fills the pending fields of the whole list, not just of the edited boundary, so the
  // neighbours can be read from their pending values too.
  EXPECT_EQ(levels[0].PendingLevel, 100) << "the others pend as stored";
}

// The level is settled first, at least 2 inside the bounds: 107 .. 278. The hysteresis then has to
// stay 1 short of the nearer bound: at 270 that is 280 - 270 - 1 = 9, at 110 it is 110 - 105 - 1 =
// 4. In the last case 280 becomes 278, which leaves 280 - 278 - 1 = 1 of the typed 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, AinFixBoundaryTest,
    ::testing::Values(FixCase{"inside", 150, 10, 150, 10, false, false},
                      FixCase{"level at next level - hysteresis", 280, 0, 278, 0, true, false},
                      FixCase{"level above the next", 400, 0, 278, 0, true, false},
                      FixCase{"level at previous level + hysteresis", 105, 0, 107, 0, true, false},
                      FixCase{"hysteresis reaches the next", 270, 15, 270, 9, false, true},
                      FixCase{"hysteresis reaches the previous", 110, 4, 110, 4, false, false},
                      FixCase{"hysteresis below the previous", 110, 8, 110, 4, false, true},
                      FixCase{"negative hysteresis", 150, -3, 150, 0, false, true},
                      FixCase{"both give way", 280, 50, 278, 1, true, true}));

// At level 0 the bounds alone would leave room for 32500, so only the fixed limit of 32000 can
// cause the correction here.
TEST(AinFixBoundary, HysteresisAtMost32000)
{
  const TAinBoundaryFix f = AinFixBoundary({-32766, 32762}, 0, 32500);
  EXPECT_TRUE(f.HystFixed);
  EXPECT_LE(f.Hyst, 32000);
}

TEST(AinCommitBoundary, TakesOnlyAPendingEdit)
{
  std::vector<TAinLevel> levels{Boundary(100, 5)};
  // Without an edit mark the commit reports false; after a successful one the mark is back at 0,
  // so the same edit is not taken twice.
  EXPECT_FALSE(AinCommitBoundary(levels[0]));
  AinSetPendingBoundary(levels, 0, 120, 7);
  EXPECT_TRUE(AinCommitBoundary(levels[0]));
  EXPECT_EQ(levels[0].Level, 120);
  EXPECT_EQ(levels[0].Hyst, 7);
  EXPECT_EQ(levels[0].EditMark, 0);
}

// Adding a boundary keeps the existing zone names and appends an empty one for the new zone above.
// A single name means there are no zones to list, hence 0 rows, while two names give 5.
TEST(AinAddBoundary, FirstAndFollowing)
{
  std::vector<TAinLevel> levels;
  std::vector<std::string> names{"only"};
  EXPECT_EQ(ZoneListRowCount(int(names.size())), 0);
  AinAddBoundary(levels, names);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].Level, 0);
  EXPECT_EQ(levels[0].Hyst, 1);
  EXPECT_EQ(levels[0].DelayUp, 160);
  EXPECT_EQ(levels[0].DelayDown, 160);
  EXPECT_EQ(names, (std::vector<std::string>{"only", ""}));
  EXPECT_EQ(ZoneListRowCount(int(names.size())), 5);

  // A negative level checks the signed arithmetic: -50 + 10 + 2 = -38. Read as an unsigned word,
  // -50 would be 65486.
  levels[0].Level = Word16(-50);
  levels[0].Hyst = 10;
  AinAddBoundary(levels, names);
  EXPECT_EQ(levels[1].Level, Word16(-38)) << "previous level + hysteresis + 2";

  // With no names at all, one appended name would not be enough, so the list is filled up to two.
  std::vector<TAinLevel> bare;
  std::vector<std::string> none;
  AinAddBoundary(bare, none);
  EXPECT_EQ(none.size(), 2u) << "a zone name on each side of the boundary";
}

// The highest boundary goes together with the name of the zone above it. When the last boundary
// goes, the one name left is emptied as well: "low", "mid" becomes a single empty name, not "low".
TEST(AinRemoveBoundary, HighestGoesLastNameEmptied)
{
  std::vector<TAinLevel> levels;
  std::vector<std::string> names{"a"};
  EXPECT_FALSE(AinRemoveBoundary(levels, names));
  EXPECT_EQ(names, std::vector<std::string>{"a"}) << "nothing changes without a boundary";

  levels = {Boundary(10, 1), Boundary(20, 1)};
  names = {"low", "mid", "high"};
  ASSERT_TRUE(AinRemoveBoundary(levels, names));
  EXPECT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].Level, 10);
  EXPECT_EQ(names, (std::vector<std::string>{"low", "mid"}));
  ASSERT_TRUE(AinRemoveBoundary(levels, names));
  EXPECT_EQ(names, std::vector<std::string>{""});
}

// The values of a table before and after a change of decimals; from and to are whole format bytes,
// not bare decimal counts.
struct RescaleCase {
  const char* what;
  uint8_t from, to;
  std::vector<int> before, after;
};

class AinRescaleTest : public ::testing::TestWithParam<RescaleCase> {};

TEST_P(AinRescaleTest, KeepsTheShownValue)
{
  const RescaleCase& c = GetParam();
  Points points;
  for (int v : c.before) points.push_back({0, Word16(v)});
  // The new format comes before the old one in this call, the reverse of the order in RescaleCase.
  AinRescaleFixed(points, c.to, c.from);
  Points want;
  for (int v : c.after) want.push_back({0, Word16(v)});
  EXPECT_EQ(points, want) << c.what;
}

// Each added decimal multiplies by 10 and each dropped one divides, cutting towards zero: 2559
// becomes 255 and -2559 becomes -255. Results are clamped to -32767 .. 32767, so 400 with two more
// decimals, 40000, stops at 32767. Only the low three bits count: 0x48 | 1 to 0x20 | 2 is 1 to 2.
// The cases 0 to 4 and 3 to 0 expect the values unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, AinRescaleTest,
    ::testing::Values(RescaleCase{"1 -> 2", 1, 2, {255, -3, 0}, {2550, -30, 0}},
                      RescaleCase{"0 -> 2", 0, 2, {12, 400}, {1200, 32767}},
                      RescaleCase{"clamped below", 0, 1, {-4000}, {-32767}},
                      RescaleCase{"2 -> 1 towards zero", 2, 1, {2559, -2559}, {255, -255}},
                      RescaleCase{"3 -> 1", 3, 1, {12345}, {123}},
                      RescaleCase{"0 -> 4 untouched", 0, 4, {255, -3}, {255, -3}},
                      RescaleCase{"3 -> 0 untouched", 3, 0, {1234}, {1234}},
                      RescaleCase{"other bits ignored", 0x48 | 1, 0x20 | 2, {7}, {70}}));

// Each point gets its own pair of values, (0, 0), (100, 1), (200, 2) and so on, so a copy or
// removal at the wrong index cannot pass unnoticed.
Points Numbered(int n)
{
  Points p;
  for (int i = 0; i < n; ++i) p.push_back({Word16(i * 100), Word16(i)});
  return p;
}

// Shared by the add and remove tests; focused is the index of the selected point, or -1 for none.
struct PointCase {
  const char* what;
  int points, focused;
  int expected;  // index of the new or removed point; -1 when refused
};

class AinAddPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(AinAddPointTest, DuplicatesInPlace)
{
  const PointCase& c = GetParam();
  Points p = Numbered(c.points);
  const int added = AinAddPoint(p, c.focused);
  EXPECT_EQ(added, c.expected) << c.what;
  ASSERT_EQ(int(p.size()), c.points + 1);
  if (c.points == 0) {
    // An empty table has nothing to duplicate, so the first point is made from fixed values.
    EXPECT_EQ(p[0], (TAinLinearPoint{4095, 32767}));
  } else {
    EXPECT_EQ(p[size_t(added)], p[size_t(added - 1)]) << c.what;
  }
}

// The copy goes right behind its source. With the first point focused the source is point 1, so
// the copy lands at 2 and the table's start stays as it is; with a single point there is no point
// 1, and point 0 is copied to 1. Without a focus the last point is the source.
INSTANTIATE_TEST_SUITE_P(Cases, AinAddPointTest,
                         ::testing::Values(PointCase{"first focused copies point 1", 4, 0, 2},
                                           PointCase{"inner focused", 4, 2, 3},
                                           PointCase{"last focused", 4, 3, 4},
                                           PointCase{"none focused", 4, -1, 4},
                                           PointCase{"one point, first focused", 1, 0, 1},
                                           PointCase{"empty table", 0, -1, 0}));

class AinRemovePointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(AinRemovePointTest, RemovesInnerPoints)
{
  const PointCase& c = GetParam();
  Points p = Numbered(c.points);
  int removed = -1;
  const bool done = AinRemovePoint(p, c.focused, &removed);
  EXPECT_EQ(done, c.expected >= 0) << c.what;
  if (!done) {
    // A refusal has to leave the table exactly as it was.
    EXPECT_EQ(p, Numbered(c.points)) << c.what;
    return;
  }
  EXPECT_EQ(removed, c.expected) << c.what;
  Points want = Numbered(c.points);
  want.erase(want.begin() + c.expected);
  EXPECT_EQ(p, want) << c.what;
}

// The first and last points are never removed; a focus on either moves to the inner point next to
// it. Without a focus the last inner point goes, index 2 of 4. Two points or fewer have no inner
// point, so the call is refused.
INSTANTIATE_TEST_SUITE_P(Cases, AinRemovePointTest,
                         ::testing::Values(PointCase{"first focused removes point 1", 4, 0, 1},
                                           PointCase{"inner focused", 4, 2, 2},
                                           PointCase{"last focused removes the one before", 4, 3, 2},
                                           PointCase{"none focused", 4, -1, 2},
                                           PointCase{"two points refused", 2, 1, -1},
                                           PointCase{"one point refused", 1, 0, -1}));

// Unlike the first point of an input's table, whose count is 4095, the point appended here has
// 32767 in both fields.
TEST(AoutAddPoint, TopOfBothRanges)
{
  Points p{{0, 0}};
  AoutAddPoint(p);
  EXPECT_EQ(p.back(), (TAinLinearPoint{32767, 32767}));
}

}  // namespace

namespace {

// The flag changes the answer both ways: kinds 3 and 255 are editable only with it set, kind 5
// only with it clear, and kinds 2 and 4 in neither case.
TEST(AinLinearEditable, ByKindAndBoard)
{
  for (int kind : {0, 1, 5, 7, 100, 254}) EXPECT_TRUE(AinLinearEditable(kind, false)) << kind;
  for (int kind : {2, 3, 4, 255}) EXPECT_FALSE(AinLinearEditable(kind, false)) << kind;
  for (int kind : {0, 1, 3, 7, 255}) EXPECT_TRUE(AinLinearEditable(kind, true)) << kind;
  for (int kind : {2, 4, 5, 6}) EXPECT_FALSE(AinLinearEditable(kind, true)) << kind;
}

// The arguments are row, column and number of points. In column 0 the first and last rows are
// locked, while column 3 is open in the end rows too; the other columns tried are closed even in
// an inner row.
TEST(AinLinearCellEditable, EndCountsStay)
{
  EXPECT_FALSE(AinLinearCellEditable(0, 0, 4));
  EXPECT_FALSE(AinLinearCellEditable(3, 0, 4));
  EXPECT_TRUE(AinLinearCellEditable(1, 0, 4));
  EXPECT_TRUE(AinLinearCellEditable(0, 3, 4));
  EXPECT_TRUE(AinLinearCellEditable(3, 3, 4));
  for (int column : {1, 2, 4}) EXPECT_FALSE(AinLinearCellEditable(1, column, 4)) << column;
}

// Two results mean "leave as it is": Decimals of -1 and SetUnits of false. Kind 4 differs from
// kind 255 in that it does set the units, to an empty text, which clears an old one.
TEST(AinKindFormat, DecimalsAndUnits)
{
  EXPECT_EQ(AinKindFormat(0, true).Decimals, 3);
  EXPECT_EQ(AinKindFormat(0, false).Decimals, 2);
  EXPECT_EQ(AinKindFormat(1, false).Units, "mA");
  EXPECT_EQ(AinKindFormat(2, false).Decimals, -1) << "a base-board KTY keeps the decimals";
  EXPECT_EQ(AinKindFormat(2, true).Decimals, 1);
  EXPECT_EQ(AinKindFormat(3, false).Units, "'C");
  EXPECT_TRUE(AinKindFormat(4, false).SetUnits);
  EXPECT_EQ(AinKindFormat(4, false).Units, "");
  EXPECT_EQ(AinKindFormat(6, false).Decimals, 1);
  EXPECT_FALSE(AinKindFormat(255, false).SetUnits);
  EXPECT_EQ(AinKindFormat(255, false).Decimals, -1);
}

TEST(AinBoundaryText, StoredPendingAndLogic)
{
  TAinLevel l = Boundary(255, 5);
  // The bytes C2 B1 are the plus-minus sign in UTF-8. With one decimal 255 shows as 25,5 and the
  // hysteresis 5 as 0,5; an empty unit leaves no trailing space.
  EXPECT_EQ(AinBoundaryText(l, 0, 1, "V", ','), "25,5 \xC2\xB1 0,5 V");
  EXPECT_EQ(AinBoundaryText(l, 0, 0, "", ','), "255 \xC2\xB1 5");
  l.PendingLevel = 300;
  l.PendingHyst = 7;
  l.EditMark = 1;
  EXPECT_EQ(AinBoundaryText(l, 0, 0, "", ','), "300 \xC2\xB1 7") << "a pending edit shows";
  // Kind 4 has its own text, although the pending values are 300 and 7 and the unit passed is "x".
  EXPECT_EQ(AinBoundaryText(l, 4, 0, "x", ','), "6 \xC2\xB1 2 V");
}

}  // namespace

namespace {

struct ResetCase {
  const char* what;
  bool expansion;
  int kind;
  int decimals;
  std::string units;
};

// The services are a fixture member, so they exist before the test body builds its rigs and
// outlive them.
class AinResetForKindTest : public ::testing::TestWithParam<ResetCase> {
protected:
  kxtest::FakeServices services;
};

TEST_P(AinResetForKindTest, DefaultsOfTheNewKind)
{
  const ResetCase& c = GetParam();
  kxtest::AinRig rig({0}, c.expansion);
  VOneAnaInput7& in = rig.Input(0);
  // Starts with 4 decimals in the low three bits and 0x48 in the others, so the checks below can
  // tell the replaced part from the part that must survive.
  rig.Inputs[0].ValueFormat->LoadValue(uint8_t(0x48 | 4));
  rig.Inputs[0].Postfix->SetValue("old");
  in.Levels.Items = {Boundary(10, 1), Boundary(20, 1)};
  in.States.Items = {"a", "b", "c"};
  in.LevelCount.LoadValue(2);
  in.Linear.Items = {{1, 1}, {2, 2}, {3, 3}};
  rig.Inputs[0].Kind->LoadValue(uint8_t(c.kind));

  AinResetForKind(in);

  Points defaults;
  {
    // The expected points are not written out: a second input of the same kind with emptied lists
    // gets them from ApplyKindConstraints, so this test follows the kind rules when they change.
    kxtest::AinRig fresh({0}, c.expansion);
    fresh.Inputs[0].Kind->LoadValue(uint8_t(c.kind));
    fresh.Input(0).Levels.Items.clear();
    fresh.Input(0).States.Items.clear();
    fresh.Input(0).Linear.Items.clear();
    fresh.Input(0).ApplyKindConstraints();
    defaults = fresh.Input(0).Linear.Items;
  }
  EXPECT_EQ(in.Linear.Items, defaults) << c.what;
  // The count is stored apart from the list, so a reset that replaces the levels has to update it
  // as well.
  EXPECT_EQ(in.LevelCount.GetValue(), in.Levels.Items.size()) << c.what;
  EXPECT_EQ(rig.Inputs[0].ValueFormat->GetValue() & 7, c.decimals) << c.what;
  EXPECT_EQ(rig.Inputs[0].ValueFormat->GetValue() & ~7, 0x48) << "the other bits stay";
  EXPECT_EQ(rig.Inputs[0].Postfix->GetBytes(), c.units) << c.what;
}

// Base kind 2 ends with 1 decimal although AinKindFormat returns -1 for it, so the reset cannot
// rely on that function alone.
INSTANTIATE_TEST_SUITE_P(Cases, AinResetForKindTest,
                         ::testing::Values(ResetCase{"base voltage", false, 0, 2, "V"},
                                           ResetCase{"expansion current", true, 1, 3, "mA"},
                                           ResetCase{"base KTY: decimals of the kind rules", false, 2, 1, "'C"},
                                           ResetCase{"expansion KTY", true, 2, 1, "'C"},
                                           ResetCase{"base logic: decimals of the kind rules", false, 4, 0, ""}));

// The call is given an input, but the change has to appear on the setting of the pool.
TEST(AinMarkPoolChanged, MarksTheImageBinding)
{
  kxtest::FakeServices services;
  kxtest::AinRig rig({0});
  rig.Accept();
  AinMarkPoolChanged(rig.Input(0));
  EXPECT_TRUE(rig.Pool->GetEepSetting()->IsChanged());
}

}  // namespace
