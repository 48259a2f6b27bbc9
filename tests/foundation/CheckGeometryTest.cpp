/*
 * Checks the layout arithmetic of the check control and its circle painters with plain numbers,
 * without a widget or a font. The layout tests fill in a VZelCheckLayout and compare the positions
 * it derives from text extents, alignment, style and angle. The circle tests let a painter draw
 * one Target region per Paint call into a RecordingCanvas and compare the runs with what Region
 * says about single pixels. Paint also works out the limits Region compares with, so it has to run
 * before Region is asked.
 */
#include "foundation/ZelCheckGeometry.h"
#include "foundation/ZelCircleShape.h"
#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <utility>

namespace {

// The text extent is given directly, so results do not depend on a font. Width and Height keep
// their defaults until a test sets them.
VZelCheckLayout OneLine(int w, int h)
{
  VZelCheckLayout l;
  l.Lines = {{w, h}};
  return l;
}

TEST(CheckGeometry, WinStyleAutoSizeLeftField)
{
  VZelCheckLayout l = OneLine(40, 13);
  // The block is one pixel larger than the text each way. The preferred width is mark 13 + gap 5 +
  // block 41, plus 1 for the Win style, which makes 60; the height is 14 plus 2.
  EXPECT_EQ(l.TextBlockSize(), (VZelPoint{41, 14}));
  EXPECT_EQ(l.PreferredSize(), (VZelPoint{60, 16}));
  l.Width = 60, l.Height = 16; // after the control took its preferred size
  EXPECT_EQ(l.CheckFieldPos(), (VZelPoint{0, 1}));
  EXPECT_EQ(l.TextOrigin(), (VZelPoint{18, 1}));
  EXPECT_EQ(l.TextRegion(), (std::vector<VZelPoint>{{17, 0}, {59, 0}, {59, 16}, {17, 17}}));
}

TEST(CheckGeometry, RightFieldOfTheProgramsForms)
{
  VZelCheckLayout l = OneLine(40, 13);
  l.FieldHAlign = iaccthaRight;
  l.AutoSize = false;
  l.Width = 177, l.Height = 17;
  // The field ends at the right edge, 177 - 13 = 164, and sits (17 - 13) / 2 = 2 down. The gap of
  // 5 puts the end of the text block at 159.
  EXPECT_EQ(l.CheckFieldPos(), (VZelPoint{164, 2}));
  // The text block ends where the gap before the field begins.
  EXPECT_EQ(l.TextOrigin(), (VZelPoint{159 - 41, 1}));
}

TEST(CheckGeometry, CentredFieldAndText)
{
  kxtest::DebugNoteCounter notes;
  VZelCheckLayout l = OneLine(40, 13);
  l.FieldHAlign = iaccthaCenter;
  l.FieldVAlign = iacctvaCenter;
  l.Width = 100, l.Height = 20;
  // With both alignments centred, the field adds no width and the text adds no height. What
  // remains is the block of 41 plus the Win style's 1 and 2 pixels, which Style 1 below does
  // without.
  EXPECT_EQ(l.PreferredSize(), (VZelPoint{42, 2}));
  EXPECT_EQ(l.CheckFieldPos(), (VZelPoint{0, 2}));
  EXPECT_EQ(l.TextOrigin(), (VZelPoint{(100 - 41) / 2, -7 + 1}));
  l.Style = iaccsStyle1;
  EXPECT_EQ(l.PreferredSize(), (VZelPoint{41, 0}));
}

TEST(CheckGeometry, BottomFieldOfWinStyleAddsHalfTheFreeHeight)
{
  VZelCheckLayout l;
  l.Lines = {{40, 13}, {30, 13}}; // block 41 x 27
  l.FieldVAlign = iacctvaBottom;
  l.Height = 29;
  // The two terms are 14 and 8, so the field starts at y 22.
  EXPECT_EQ(l.CheckFieldPos(), (VZelPoint{0, (27 - 13) + (29 - 13) / 2}));
}

TEST(CheckGeometry, LinesAlignInsideTheBlockAndFollowTheAngle)
{
  VZelCheckLayout l;
  l.Lines = {{40, 13}, {20, 13}};
  l.TextAlign = iaccthaRight;
  // The second line is 20 wide in a block of 41, so right alignment shifts it by 21 and centring
  // by 10, half of 21 cut down. Its y is the height of the line before it.
  EXPECT_EQ(l.LineOffset(1), (VZelPoint{21, 13}));
  l.TextAlign = iaccthaCenter;
  EXPECT_EQ(l.LineOffset(1), (VZelPoint{10, 13}));
  l.TextAngle = 900; // the next line lies to the right, the line runs upwards
  EXPECT_EQ(l.LineOffset(1), (VZelPoint{13, -10}));
  EXPECT_EQ(l.LineOffset(2), (VZelPoint{0, 0}));
}

TEST(CheckGeometry, RotatedTextStandsOnTheFieldsRight)
{
  VZelCheckLayout l = OneLine(40, 13);
  l.Style = iaccsStyle1; // no Win-like pixel shifts
  l.TextAngle = 900;
  // The text starts at the bottom, y 41, and runs up to 0. Its x is mark 13 + gap 5 = 18, and the
  // block's height of 14 becomes its width, up to 32.
  EXPECT_EQ(l.TextOrigin(), (VZelPoint{18, 41}));
  EXPECT_EQ(l.TextRegion(), (std::vector<VZelPoint>{{18, 41}, {18, 0}, {32, 0}, {32, 41}}));
  EXPECT_EQ(l.PreferredSize(), (VZelPoint{5 + 13 + 14, 41}));
}

TEST(CheckGeometry, NoTextLeavesTheFieldAlone)
{
  VZelCheckLayout l;
  // Without lines the block is 0 by 0; the extra pixel is added only when there is text.
  EXPECT_EQ(l.TextBlockSize(), (VZelPoint{0, 0}));
  EXPECT_TRUE(l.TextRegion().empty());
}

TEST(CheckGeometry, TextAngleIsKeptInOneTurn)
{
  EXPECT_EQ(NormalizeTextAngle(3700), 100);
  // The two ends of the range are the same direction, and only 1800 is kept: -1800 turns into
  // 1800, while -1799 stays as it is.
  EXPECT_EQ(NormalizeTextAngle(-1800), 1800);
  EXPECT_EQ(NormalizeTextAngle(1800), 1800);
  EXPECT_EQ(NormalizeTextAngle(-1799), -1799);
  EXPECT_EQ(NormalizeTextAngle(-5500), -1900 + 3600);
}

TEST(CheckGeometry, ClassicCheckMarkOfThirteenPixels)
{
  const VZelWinCheckBox b = WinCheckBoxShape(13, 13);
  EXPECT_EQ(b.tx, 1);
  EXPECT_EQ(b.ty, 1);
  EXPECT_EQ(b.tt, 2);
  EXPECT_EQ(b.Bevel[2], (std::vector<VZelPoint>{{2, 2}, {2, 10}, {10, 10}, {10, 2}}));
  // These six corners are the ones the pixel test of the control expects to be black, there
  // shifted down by the field's position.
  EXPECT_EQ(b.Mark, (std::vector<VZelPoint>{{3, 7}, {5, 9}, {9, 5}, {9, 3}, {5, 7}, {3, 5}}));
}

// Records the runs a painter draws.
class RecordingCanvas : public VZelLineCanvas {
public:
  std::vector<std::pair<VZelPoint, VZelPoint>> runs;
  void MoveTo(int x, int y) override { at = {x, y}; }
  void LineTo(int x, int y) override
  {
    // A run is stored with its end as given, and that end becomes the next start. Readers of the
    // runs treat the end column as not drawn.
    runs.push_back({at, {x, y}});
    at = {x, y};
  }
  VZelPoint at;
};

TEST(CircleShape, RadioThresholds)
{
  VZelPaintCircularShapeInfo_Radio r;
  RecordingCanvas canvas;
  r.Canvas = &canvas;
  // No region has the number 6, so Paint computes the limits without drawing anything.
  r.Target = 6;
  r.Left = 0, r.Top = 0, r.Right = 12, r.Bottom = 12;
  r.Size = 13;
  r.Paint();
  EXPECT_EQ(r.OuterLimit, 146);
  EXPECT_EQ(r.Ring2Limit, 106);
  EXPECT_EQ(r.InnerLimit, 74);
  EXPECT_EQ(r.DotLimit, 18);
  EXPECT_TRUE(canvas.runs.empty()); // no region 6
  r.DX = 5, r.DY = 3; // lower-right half
  // Region takes Dist as it is set and does not derive it from DX and DY, so each limit can be
  // tested at its exact value. The outer limit is inclusive, while the dot's limit of 18 is
  // exclusive.
  r.Dist = 146;
  EXPECT_EQ(r.Region(), 4);
  r.Dist = 147;
  EXPECT_EQ(r.Region(), -1);
  r.Dot = true;
  r.Dist = 18;
  EXPECT_EQ(r.Region(), 2);
  r.Dist = 17;
  EXPECT_EQ(r.Region(), 5);
  // The sign of DX + DY picks the half: -5 + 4 is below zero and means upper left, while a sum of
  // 0 already counts as lower right.
  r.DX = -5, r.DY = 4, r.Dist = 100;
  EXPECT_EQ(r.Region(), 1);
  r.DX = -4, r.DY = 4; // the diagonal belongs to the lower-right half
  EXPECT_EQ(r.Region(), 3);

  r.Size = 20;
  r.Paint();
  EXPECT_EQ(r.OuterLimit, 377);
  EXPECT_EQ(r.Ring2Limit, 274);
  EXPECT_EQ(r.InnerLimit, 189);
  EXPECT_EQ(r.DotLimit, 57);
}

// The right and bottom edges are inclusive, and size is independent of the box: 0 to 13 is 14
// columns for a size of 13, and 0 to 11 only 12.
struct CircleCase {
  int size, left, top, right, bottom;
  bool dot;
};

class CircleRuns : public ::testing::TestWithParam<CircleCase> {};

// The runs of every region cover exactly the pixels a direct classification gives that region.
TEST_P(CircleRuns, RunsCoverEachRegionExactly)
{
  const CircleCase c = GetParam();
  VZelPaintCircularShapeInfo_Radio r;
  r.Left = c.left, r.Top = c.top, r.Right = c.right, r.Bottom = c.bottom;
  r.Size = c.size;
  r.Dot = c.dot;
  std::map<std::pair<int, int>, int> drawn;
  // Region 6 is included although it does not exist; anything drawn for it would fail the
  // comparison below.
  for (int region = 0; region <= 6; ++region) {
    RecordingCanvas canvas;
    r.Canvas = &canvas;
    r.Target = region;
    r.Paint();
    for (const auto& [from, to] : canvas.runs) {
      ASSERT_EQ(from.y, to.y);
      for (int x = from.x; x < to.x; ++x) {
        // emplace refuses a key that is already present, so this catches overlaps within a region
        // as well as between regions.
        ASSERT_TRUE(drawn.emplace(std::pair{x, from.y}, region).second) << "pixel drawn twice " << x << "," << from.y;
      }
    }
  }
  int shown = 0;
  for (int y = c.top; y <= c.bottom; ++y) {
    for (int x = c.left; x <= c.right; ++x) {
      // Doubling the coordinates keeps a centre between two pixels whole. In the first case pixel
      // (6, 6) has dx = 12 - 13 = -1 and dy = 12 - 11 = 1, so Dist is 3 and the pixel belongs to
      // the dot.
      const int dx = 2 * x - (c.left + c.right), dy = 2 * y - (c.top + c.bottom);
      r.DX = dx, r.DY = dy, r.Dist = dx * dx + dy * dy + 1;
      const int region = r.Region();
      const auto it = drawn.find({x, y});
      if (region < 0) {
        EXPECT_EQ(it, drawn.end()) << x << "," << y;
      } else {
        ++shown;
        ASSERT_NE(it, drawn.end()) << x << "," << y;
        EXPECT_EQ(it->second, region) << x << "," << y;
      }
    }
  }
  // The loops visit only the box, so comparing the totals also finds pixels drawn outside it.
  EXPECT_EQ(size_t(shown), drawn.size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, CircleRuns,
                         ::testing::Values(CircleCase{13, 0, -1, 13, 12, true}, CircleCase{13, 0, -1, 13, 12, false},
                                           CircleCase{20, 5, 5, 24, 24, true}, CircleCase{13, 0, 0, 11, 11, true},
                                           // the right edge cuts through the shape
                                           CircleCase{30, 0, 0, 17, 29, true}));

TEST(CircleShape, LampHasRingAndDisc)
{
  VZelPaintCircularShapeInfo_Lamp lamp;
  RecordingCanvas canvas;
  lamp.Canvas = &canvas;
  lamp.Left = 0, lamp.Top = -1, lamp.Right = 13, lamp.Bottom = 12;
  lamp.Size = 13;
  // Target 1 is the disc, whose limit of 106 equals the radio's second ring limit at the same
  // size.
  lamp.Target = 1;
  lamp.Paint();
  EXPECT_EQ(lamp.OuterLimit, 146);
  EXPECT_EQ(lamp.DiscLimit, 106);
  ASSERT_FALSE(canvas.runs.empty());
  // The disc's middle row spans the columns inside the ring.
  std::set<int> rows;
  for (const auto& [from, to] : canvas.runs) rows.insert(from.y);
  EXPECT_EQ(rows.size(), canvas.runs.size()); // one run per row for a disc
}

} // namespace
