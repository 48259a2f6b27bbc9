#include "BindingTestSupport.h"

#include "model/BindingForms.h"
#include "model/VSettingByte.h"
#include "model/ui/VSB22PaintBox.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>

using namespace kxtest;

namespace {

class ZoneDiagramTest : public BindingTest {
protected:
  ZoneDiagramTest()
  {
    low = &root.Add(std::make_unique<VSettingByte>());
    high = &root.Add(std::make_unique<VSettingByte>());
    box = new QWidget(&window);
    box->resize(kW, kH);
  }
  int Row(int v, int min) const
  {
    const int hh = (QFontMetrics(box->font()).height() + 1) / 2;
    return ZoneRow(v, min, 125, kH, hh);
  }
  static constexpr int kW = 240, kH = 320;
  VSettingByte* low;
  VSettingByte* high;
  QWidget* box;
};

} // namespace

TEST_F(ZoneDiagramTest, BandsAndMarks)
{
  auto& diagram = low->MakeDependant<VSB22PaintBox>(box, *high, -55, 125, "PaintBoxTemps");
  low->LoadValue(0xEC);  // -20
  high->LoadValue(40);
  root.RequestAccept();
  root.RunLanguagePass();
  const QImage image = diagram.Render(kW, kH);
  KeepForReview(image, "zone-diagram.png");

  const int column = kW - 10;
  auto at = [&](int row) { return QColor(image.pixel(column, row)); };
  const int yMin = Row(-55, -55), yL = Row(-20, -55), yZero = Row(0, -55), yH = Row(40, -55), yMax = Row(125, -55);
  EXPECT_EQ(at((yMin + yL) / 2), QColor(0, 128, 255));
  EXPECT_EQ(at((yL + yZero) / 2), QColor(64, 192, 64));
  EXPECT_EQ(at((yH + yMax) / 2), QColor(255, 64, 0));
  EXPECT_EQ(at(yZero), QColor(128, 128, 128));  // the grey zero mark, inside the medium band
  EXPECT_EQ(at(yL), QColor(0, 0, 0));
  EXPECT_EQ(at(yH), QColor(0, 0, 0));
  EXPECT_GT(yZero, yH);
  EXPECT_LT(yZero, yL);  // L lies below zero

  // Texts in the left column: the L mark's text ends left of the marks.
  bool textLeftOfBands = false;
  for (int x = 0; x < kW / 3 && !textLeftOfBands; ++x)
    if (QColor(image.pixel(x, yL)) != Qt::white && x > 2) textLeftOfBands = true;
  EXPECT_TRUE(textLeftOfBands);
}

TEST_F(ZoneDiagramTest, UnsignedScaleHasNoZeroMark)
{
  auto& diagram = low->MakeDependant<VSB22PaintBox>(box, *high, 0, 125, "PaintBoxTemps");
  low->LoadValue(20);
  high->LoadValue(20);  // equal thresholds: no medium band
  root.RequestAccept();
  const QImage image = diagram.Render(kW, kH);
  const int y20 = Row(20, 0);
  EXPECT_EQ(QColor(image.pixel(kW - 10, y20 + 2)), QColor(0, 128, 255));
  EXPECT_EQ(QColor(image.pixel(kW - 10, y20 - 2)), QColor(255, 64, 0));
  for (int row = y20 - 1; row <= y20 + 1; ++row) EXPECT_NE(QColor(image.pixel(kW - 10, row)), QColor(64, 192, 64));
  // Before the first language pass only bands, lines and numbers appear; drawing on screen works too.
  window.show();
  box->repaint();
}

// Both thresholds at 0 °C: the H and L texts stand one above the other, not on top of each other,
// and the scale's own "0 °C" gives way to them.
TEST_F(ZoneDiagramTest, EqualThresholdsKeepTheirTextsApart)
{
  auto& diagram = low->MakeDependant<VSB22PaintBox>(box, *high, -55, 125, "PaintBoxTemps");
  low->LoadValue(0);
  high->LoadValue(0);
  root.RequestAccept();
  root.RunLanguagePass();
  const QImage image = diagram.Render(kW, kH);
  KeepForReview(image, "zone-diagram-equal.png");
  const int th = QFontMetrics(box->font()).height();
  const int yZero = Row(0, -55);
  // The rows of the texts left of the marks, near the zero mark.
  int first = kH, last = -1;
  for (int row = std::max(1, yZero - 2 * th); row < std::min(kH - 1, yZero + 2 * th); ++row)
    for (int x = 1; x < kW / 3; ++x)
      if (QColor(image.pixel(x, row)).lightness() < 100) {
        first = std::min(first, row);
        last = std::max(last, row);
      }
  ASSERT_GE(last, first);
  EXPECT_GT(last - first, th + th / 2);  // two lines of text, not one
}

// A zone's name wider than its band (a long translation in a narrow diagram) shrinks to fit whole
// instead of being clipped at both edges.
TEST_F(ZoneDiagramTest, ANameWiderThanItsBandShrinksToFit)
{
  auto& diagram = low->MakeDependant<VSB22PaintBox>(box, *high, -55, 125, "PaintBoxTemps");
  low->LoadValue(0);
  high->LoadValue(0);
  root.RequestAccept();
  root.RunLanguagePass();
  const QFontMetrics fm(box->font());
  const int x = std::max(fm.horizontalAdvance("H"), fm.horizontalAdvance("L")) + fm.horizontalAdvance(" ") +
                std::max(fm.horizontalAdvance("125"), fm.horizontalAdvance("-55")) + fm.horizontalAdvance(" °C");
  const int left = x + 18, textWidth = fm.horizontalAdvance("High");
  const int w = left + textWidth * 3 / 4 + 7;  // the band holds three quarters of the name
  const QImage image = diagram.Render(w, kH);
  int first = w, last = -1;
  for (int row = Row(125, -55) + 1; row < Row(0, -55) - 1; ++row)
    for (int col = left; col < w - 6; ++col)
      if (QColor(image.pixel(col, row)).lightness() > 200) {
        first = std::min(first, col);
        last = std::max(last, col);
      }
  ASSERT_GE(last, first) << "the name is drawn";
  EXPECT_GT(first, left);
  EXPECT_LT(last, w - 7);
}
