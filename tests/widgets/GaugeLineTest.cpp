/*
 * Checks a gauge and a line at two levels. The arithmetic, VZelGaugeValues and
 * BuildLinePrimitives, is compared as text, numbers and coordinates without a widget. The widgets
 * built on it are then drawn into images, and single pixels or counts of a colour show whether the
 * result reached the screen form. Like other QWidgets they need a QApplication before they are
 * made. The last test only saves a picture for the eye and is skipped unless a folder is named.
 */
#include "foundation/ZelFormatSettings.h"
#include "widgets/ZelGaugeValues.h"
#include "widgets/ZelLineShape.h"
#include "widgets/ui/VZelGauge.h"
#include "widgets/ui/VZelLine.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(GaugeValues, TextOfTheShownValue)
{
  struct Case {
    int progress, max, showMax, digits;
    bool autoShow;
    std::string units, expected;
  } cases[] = {
      {1, 3, 100, 2, false, "%", "33,33%"},
      {125, 250, 100, 0, false, "%", "50%"},
      {250, 250, 250, 0, true, "%", "250%"},
      {99, 200, 100, 0, false, " ", "50"},   // 49.5 rounds half up
      {1, 2, 100, 0, false, "", "50"},
      {2, 3, 1, 3, false, " V", "0,667 V"},
  };
  for (const Case& c : cases) {
    VZelGaugeValues g;
    g.AutoShowVals = c.autoShow;
    g.SetMaxValue(c.max);
    // With AutoShowVals on, the shown maximum follows SetMaxValue by itself, which is why the
    // third case reads 250% and not 100%.
    if (!c.autoShow) g.SetShowMaxValue(c.showMax);
    // Progress is clamped to the bounds in force when it is set, so the maximum has to go in
    // first.
    g.SetProgress(c.progress);
    g.SetDigitsAfterPoint(c.digits);
    g.SetUnits(c.units);
    EXPECT_EQ(g.FormatText(','), c.expected) << c.progress << "/" << c.max;
  }
}

TEST(GaugeValues, ShownRangeMayStartAboveZero)
{
  VZelGaugeValues g;
  g.AutoShowVals = false;
  g.SetMaxValue(10);
  EXPECT_TRUE(g.SetShowMinValue(100));
  // The setters return whether anything changed, so a repeated value gives false.
  EXPECT_FALSE(g.SetShowMinValue(100));
  g.SetShowMaxValue(200);
  g.SetProgress(5);
  // 5 is half of 0 to 10, and half of the way from 100 to 200 is 150.
  EXPECT_EQ(g.FormatText(','), "150%");
}

TEST(GaugeValues, BoundsCoupleAndProgressIsClamped)
{
  VZelGaugeValues g;
  g.SetProgress(80);
  EXPECT_TRUE(g.SetMaxValue(50));
  EXPECT_EQ(g.Progress(), 50);
  EXPECT_EQ(g.ShowMaxValue(), 50);
  EXPECT_TRUE(g.SetMaxValue(-10)); // below the minimum: the minimum follows first
  EXPECT_EQ(g.MinValue(), -10);
  EXPECT_EQ(g.MaxValue(), -10);
  EXPECT_EQ(g.Progress(), -10);
  EXPECT_TRUE(g.SetMinValue(20)); // above the maximum: the maximum follows first
  EXPECT_EQ(g.MaxValue(), 20);
  EXPECT_EQ(g.Progress(), 20);
  // The range is 20 to 20 here, so 25 is clamped to the 20 already held and nothing changes. Once
  // the maximum is 30, the 35 below is clamped too, but it moves the value and so returns true.
  EXPECT_FALSE(g.SetProgress(25));
  EXPECT_TRUE(g.SetMaxValue(30));
  EXPECT_TRUE(g.SetProgress(35));
  EXPECT_EQ(g.Progress(), 30);
  EXPECT_TRUE(g.SetProgress(-5));
  EXPECT_EQ(g.Progress(), 20);
  EXPECT_TRUE(g.SetDigitsAfterPoint(12));
  EXPECT_EQ(g.DigitsAfterPoint(), 9);
}

TEST(GaugeValues, EmptyRangeStandsAtHalf)
{
  VZelGaugeValues g;
  // This must come before SetMaxValue: otherwise the shown maximum would follow down to 0, and
  // half of an empty shown range would read 0%.
  g.AutoShowVals = false;
  g.SetMaxValue(0);
  EXPECT_DOUBLE_EQ(g.Fraction(), 0.5);
  EXPECT_DOUBLE_EQ(g.GetPercentDone(), 0);
  EXPECT_EQ(g.FormatText('.'), "50%");
}

TEST(GaugeControl, SettingTheSameValueDoesNotRepaint)
{
  VZelGauge gauge;
  gauge.SetProgress(150);
  EXPECT_EQ(gauge.Progress(), 100);
  const int before = gauge.RefreshCount();
  gauge.SetProgress(100);
  // 120 is clamped to the 100 already held, so the comparison has to be made after clamping to
  // save the repaint.
  gauge.SetProgress(120);
  EXPECT_EQ(gauge.RefreshCount(), before);
}

// The text is drawn in the font colour over light parts and in its inverse over dark parts.
TEST(GaugeControl, TextTakesTheContrastingColourOverTheFilledPart)
{
  VZelGauge gauge;
  gauge.resize(200, 30);
  gauge.SetForeColor(Qt::black);
  gauge.SetBackColor(Qt::white);
  gauge.SetFontColor(Qt::black);
  // Counts the pixels of one colour in columns x0 up to, but not including, x1. The two rows at
  // the top and bottom are left out, so an edge drawn there cannot pass for text, and the mask
  // drops the alpha byte.
  auto count = [](const QImage& img, QRgb colour, int x0, int x1) {
    int n = 0;
    for (int y = 2; y < img.height() - 2; ++y)
      for (int x = x0; x < x1; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  };
  gauge.SetProgress(100);
  QImage full = gauge.Render();
  EXPECT_GT(count(full, qRgb(255, 255, 255), 60, 140), 10); // white text on the black bar
  gauge.SetProgress(0);
  QImage empty = gauge.Render();
  EXPECT_GT(count(empty, qRgb(0, 0, 0), 60, 140), 10); // black text on the white part
  // Columns away from the middle hold no black at progress 0, so the black counted above is the
  // text and not a part of the bar.
  EXPECT_EQ(count(empty, qRgb(0, 0, 0), 2, 40), 0);

  int hidden = 0;
  // The handler gets the colours by reference while Render runs and may change them. An invalid
  // QColor as the font colour leaves the text out.
  gauge.OnGetColors.Set(this, [&hidden](VZelGauge*, VZelGaugePaintColors& c) {
    ++hidden;
    c.FontColor = QColor();
  });
  EXPECT_EQ(count(gauge.Render(), qRgb(0, 0, 0), 60, 140), 0);
  EXPECT_EQ(hidden, 1);
}

TEST(GaugeControl, PieAndNeedleWithAnEmptyRangeDrawHalf)
{
  for (VZelGaugeKind kind : {vgkPie, vgkNeedle, vgkVerticalBar, vgkText}) {
    VZelGauge gauge;
    gauge.SetKind(kind);
    gauge.SetMaxValue(0);
    gauge.resize(60, 60);
    const QImage img = gauge.Render();
    EXPECT_EQ(img.size(), QSize(60, 60));
  }
  VZelGauge pie;
  pie.SetKind(vgkPie);
  // The text would lie in the middle of the pie and could cover the pixels sampled below. An empty
  // range counts as half done, and half a pie starting at the top and going clockwise is its right
  // side.
  pie.SetShowText(false);
  pie.SetMaxValue(0);
  pie.resize(61, 61);
  const QImage img = pie.Render();
  EXPECT_EQ(img.pixel(45, 30) & 0xFFFFFF, 0u);        // right half filled
  EXPECT_EQ(img.pixel(15, 30) & 0xFFFFFF, 0xFFFFFFu); // left half empty
}

// ----- line

std::vector<LinePrimitive> Segments(const std::vector<LinePrimitive>& all)
{
  // Keeps the line pieces in their order and drops arrows, bubbles and endings, so a test can
  // compare the line alone.
  std::vector<LinePrimitive> out;
  for (const LinePrimitive& p : all)
    if (p.kind == LinePrimitive::Segment) out.push_back(p);
  return out;
}

TEST(LineShape, DefaultIsAVerticalLineThroughTheMiddle)
{
  const auto prims = BuildLinePrimitives(VZelLineProps{}, 65, 65);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].kind, LinePrimitive::Segment);
  // Points are x and y of the start, then of the end. The middle of 65 is 32 in whole numbers, and
  // the end, 65, lies one past the last row, 64.
  EXPECT_EQ(prims[0].pts, (std::vector<int>{32, 0, 32, 65}));

  VZelLine line;
  QImage img(65, 65, QImage::Format_RGB32);
  img.fill(Qt::white);
  // DrawChildren without DrawWindowBackground keeps Qt from painting the widget's background over
  // the white fill.
  line.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  for (int y = 0; y < 65; ++y) {
    EXPECT_EQ(img.pixel(32, y) & 0xFFFFFF, 0u) << y;
    EXPECT_EQ(img.pixel(31, y) & 0xFFFFFF, 0xFFFFFFu) << y;
  }
}

TEST(LineShape, AnglesAreStoredModulo3600AndReducedBeforeUse)
{
  VZelLine line;
  // Angles are in tenths of a degree, 3600 to the full turn. The remainder keeps its sign, as with
  // % in C++: 4500 gives 900 and -4500 gives -900.
  line.SetOrientationAngle(4500);
  EXPECT_EQ(line.Props().OrientationAngle, 900);
  line.SetOrientationAngle(-4500);
  EXPECT_EQ(line.Props().OrientationAngle, -900);

  // Positive angles turn counter-clockwise: 450 runs from the bottom left to the top right, -450
  // from the top left to the bottom right. At -899 the line leans by a tenth of a degree, about
  // 0.03 pixels over half the height of 40, which rounds away.
  struct Case {
    int angle, w, h;
    std::vector<int> pts;
  } cases[] = {
      {0, 64, 40, {0, 20, 64, 20}},
      {1800, 64, 40, {0, 20, 64, 20}}, // a half-turn is the same line
      {450, 50, 50, {0, 50, 50, 0}},
      {900, 64, 40, {32, 0, 32, 40}},
      {-900, 64, 40, {32, 0, 32, 40}},
      {2700, 64, 40, {32, 0, 32, 40}},
      {-450, 50, 50, {0, 0, 50, 50}},
      {-899, 64, 40, {32, 0, 32, 40}},
  };
  for (const Case& c : cases) {
    VZelLineProps p;
    p.Orientation = vzloFree;
    p.OrientationAngle = c.angle;
    const auto segs = Segments(BuildLinePrimitives(p, c.w, c.h));
    ASSERT_EQ(segs.size(), 1u) << c.angle;
    EXPECT_EQ(segs[0].pts, c.pts) << c.angle;
  }
}

TEST(LineShape, InverterMarkCountedBackFromTheEnd)
{
  VZelLineProps p;
  p.Orientation = vzloHorizontal;
  // A negative position counts from the right end: 100 - 20 puts the base of the triangle at 80.
  // Its tip is at 70 and the bubble takes 63 to 70, so the line stops at 63 and goes on at 80.
  p.NegationPos = -20;
  const auto prims = BuildLinePrimitives(p, 100, 20);
  const auto segs = Segments(prims);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].pts, (std::vector<int>{0, 10, 63, 10}));
  EXPECT_EQ(segs[1].pts, (std::vector<int>{80, 10, 100, 10}));
  bool triangle = false, bubble = false;
  for (const LinePrimitive& q : prims) {
    if (q.kind == LinePrimitive::Triangle) {
      triangle = true;
      EXPECT_EQ(q.pts, (std::vector<int>{80, 3, 80, 17, 70, 10}));
    }
    if (q.kind == LinePrimitive::HollowEllipse) {
      bubble = true;
      EXPECT_EQ(q.pts, (std::vector<int>{63, 7, 70, 14}));
    }
  }
  EXPECT_TRUE(triangle && bubble);

  p.DoLine = false;
  EXPECT_TRUE(Segments(BuildLinePrimitives(p, 100, 20)).empty());
  EXPECT_EQ(BuildLinePrimitives(p, 100, 20).size(), 2u);
}

TEST(LineShape, FullEndingsShortenTheLine)
{
  VZelLineProps p;
  p.Orientation = vzloHorizontal;
  p.EndingLeftTopKind = p.EndingRightBottomKind = vzlekFull;
  const auto prims = BuildLinePrimitives(p, 65, 20);
  ASSERT_EQ(prims.size(), 3u);
  EXPECT_EQ(prims[0].kind, LinePrimitive::FilledEllipse);
  EXPECT_EQ(prims[0].pts, (std::vector<int>{0, 7, 7, 14}));
  EXPECT_EQ(prims[1].pts, (std::vector<int>{58, 7, 65, 14}));
  EXPECT_EQ(prims[2].pts, (std::vector<int>{7, 10, 58, 10}));
}

TEST(LineControl, DisabledBlackPenTurnsShadowButOtherColoursStay)
{
  QWidget parent;
  auto* line = new VZelLine(&parent);
  line->setEnabled(false);
  // Read after the widget is disabled, because Qt then takes the colour from the palette's
  // disabled group.
  const QRgb shadow = line->palette().color(QPalette::Dark).rgb() & 0xFFFFFF;
  QImage img(65, 65, QImage::Format_RGB32);
  img.fill(Qt::white);
  line->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(img.pixel(32, 30) & 0xFFFFFF, shadow);
  line->SetPen(QPen(Qt::red, 1));
  img.fill(Qt::white);
  line->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(img.pixel(32, 30) & 0xFFFFFF, 0xFF0000u);
}

} // namespace

namespace {

// Review picture of gauges and lines: set KX_SCREENSHOT_DIR and run under xvfb-run.
TEST(GaugeLineScreenshots, EveryKind)
{
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  QWidget panel;
  panel.resize(420, 200);
  panel.setStyleSheet("background: #f0f0f0");
  auto* bar = new VZelGauge(&panel);
  bar->setGeometry(10, 10, 300, 24);
  bar->SetColor(Qt::white);
  bar->SetForeColor(QColor(0, 120, 215));
  // Keeps the shown maximum apart from the real one; otherwise a maximum of 3 would be shown as 3
  // and not as 100.
  bar->SetAutoShowVals(false);
  bar->SetMaxValue(3);
  bar->SetProgress(1);
  bar->SetDigitsAfterPoint(2);
  auto* vbar = new VZelGauge(&panel);
  vbar->setGeometry(320, 10, 30, 100);
  vbar->SetKind(vgkVerticalBar);
  vbar->SetProgress(70);
  auto* pie = new VZelGauge(&panel);
  pie->setGeometry(10, 50, 90, 90);
  pie->SetKind(vgkPie);
  pie->SetForeColor(QColor(0, 128, 0));
  pie->SetProgress(40);
  auto* needle = new VZelGauge(&panel);
  needle->setGeometry(110, 50, 120, 70);
  needle->SetKind(vgkNeedle);
  needle->SetProgress(75);
  auto* line = new VZelLine(&panel);
  line->setGeometry(240, 120, 100, 20);
  line->SetOrientation(vzloHorizontal);
  line->SetNegationPos(-20);
  line->SetEndingLeftTopKind(vzlekFull);
  auto* line2 = new VZelLine(&panel);
  line2->setGeometry(360, 120, 50, 50);
  line2->SetOrientation(vzloFree);
  line2->SetOrientationAngle(300);
  line2->SetArrowPos(5);
  panel.show();
  // Saving does not create the folder, so the test fails if it does not exist.
  EXPECT_TRUE(panel.grab().save(QDir(dir).filePath("gauge.png")));
}

} // namespace
