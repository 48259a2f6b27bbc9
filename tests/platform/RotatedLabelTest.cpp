/*
 * Renders the label to an image and judges its turn by the shape of the dark pixels, so no
 * reference picture is needed. Paint sets the black on white that Ink's threshold relies on, and
 * size hints are compared with a plain QLabel's.
 */
#include "platform/ui/RotatedLabel.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The box around the pixels darker than the background.
QRect Ink(const QImage& image)
{
  // Starts null, and uniting with a null rectangle gives the other one, so an image without dark
  // pixels returns an invalid box.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

QImage Paint(platform::RotatedLabel& label)
{
  label.setAutoFillBackground(true);
  QPalette pal = label.palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  label.setPalette(pal);
  return label.grab().toImage();
}

TEST(RotatedLabel, AQuarterTurnStandsTheTextUpright)
{
  platform::RotatedLabel label(nullptr, 90);
  label.setText("Negovat vstup");
  label.setAlignment(Qt::AlignCenter);
  const QSize flat = QLabel(label.text()).sizeHint();
  EXPECT_EQ(label.sizeHint(), flat.transposed());
  label.resize(label.sizeHint() + QSize(4, 4));
  const QRect ink = Ink(Paint(label));
  ASSERT_TRUE(ink.isValid());
  EXPECT_GT(ink.height(), 2 * ink.width()) << "the text runs up the label";
  EXPECT_TRUE(label.rect().contains(ink));
}

TEST(RotatedLabel, UprightAnglesPaintAsAPlainLabel)
{
  platform::RotatedLabel label(nullptr, 0);
  label.setText("Negovat vstup");
  EXPECT_EQ(label.sizeHint(), QLabel(label.text()).sizeHint());
  label.resize(label.sizeHint());
  const QRect ink = Ink(Paint(label));
  EXPECT_GT(ink.width(), 2 * ink.height());
}

TEST(RotatedLabel, AnglesRoundToQuarterTurns)
{
  platform::RotatedLabel label;
  struct Case {
    int given;
    int kept;
  };
  // Angles go to the nearest quarter turn within one circle: 359 rounds to 360, kept as 0.
  for (const Case c : {Case{90, 90}, Case{-90, 270}, Case{80, 90}, Case{30, 0}, Case{181, 180}, Case{450, 90},
                       Case{359, 0}})
  {
    label.SetAngle(c.given);
    EXPECT_EQ(label.Angle(), c.kept) << c.given;
  }
  // Relies on the last case above having left the angle at 0.
  EXPECT_TRUE(label.Upright());
  label.SetAngle(270);
  EXPECT_FALSE(label.Upright());
}

} // namespace
