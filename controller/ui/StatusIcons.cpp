/*
 * Draws the status icons in code and returns them in one list whose order is the numbering the
 * callers index by. Spinner makes the animation frames and Lamp the still states, both starting
 * from the same transparent square; Crossed draws over a finished lamp. Adding or moving an entry
 * shifts the numbers of those after it.
 */
#include "controller/ui/StatusIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 32;

// A new QImage has undefined pixels, so it is cleared before anything is painted on it.
QImage Blank()
{
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A ring of eight dots with the one at `frame` lit: an animation frame.
QImage Spinner(int frame, QColor lit, QColor dim)
{
  QImage image = Blank();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(kSize / 2.0, kSize / 2.0);
  for (int i = 0; i < 8; ++i) {
    // Adding 8 keeps the remainder from going negative: frame 0 and dot 7 give (0 - 7 + 8) % 8 =
    // 1, the dot just behind the lit one.
    const int age = (frame - i + 8) % 8;  // the lit dot leaves a fading tail
    QColor c = age == 0 ? lit : dim;
    // The share of `lit` shrinks with age: a half at age 1, a third at age 2. Older dots are plain
    // `dim`.
    if (age == 1 || age == 2) c = QColor::fromRgbF(
        (lit.redF() + dim.redF() * age) / (age + 1), (lit.greenF() + dim.greenF() * age) / (age + 1),
        (lit.blueF() + dim.blueF() * age) / (age + 1));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.save();
    // The origin is the image's centre, so each dot is drawn 11 above it and turned into place;
    // dot 2, at 90 degrees, stands on the right. Restoring afterwards keeps the turns from adding
    // up.
    p.rotate(i * 45.0);
    p.drawEllipse(QPointF(0, -11), 3.2, 3.2);
    p.restore();
  }
  return image;
}

// A round lamp with a darker rim and a highlight.
QImage Lamp(QColor colour)
{
  QImage image = Blank();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(12, 11), 16);
  g.setColorAt(0, colour.lighter(170));
  g.setColorAt(1, colour);
  p.setBrush(g);
  p.setPen(QPen(colour.darker(160), 1.5));
  p.drawEllipse(QRectF(4, 4, 24, 24));
  return image;
}

QImage Crossed(QImage image)
{
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(10, 10, 22, 22);
  p.drawLine(22, 10, 10, 22);
  return image;
}

} // namespace

std::vector<QImage> StatusIcons()
{
  std::vector<QImage> icons;
  const QColor dim(200, 200, 200);
  for (int f = 0; f < 8; ++f)
    icons.push_back(f == 0 ? Lamp(QColor(40, 170, 60)) : Spinner(f, QColor(30, 110, 220), dim));
  // The first loop filled 0 to 7, with a lamp in place of the spinner's frame 0; this one fills 8
  // to 15 with all eight frames.
  for (int f = 0; f < 8; ++f) icons.push_back(Spinner(f, QColor(230, 140, 20), dim));
  icons.push_back(Crossed(Lamp(QColor(215, 215, 215))));
  icons.push_back(Lamp(QColor(170, 170, 170)));
  for (int f = 0; f < 8; ++f) icons.push_back(Spinner(f, QColor(40, 170, 60), dim));
  return icons;
}
