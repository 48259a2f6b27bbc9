/*
 * Draws a label's text in quarter turns: SetAngle stores the normalised angle, the size hints swap
 * width and height for sideways text, and paintEvent turns the painter about the middle of the
 * label.
 */
#include "platform/ui/RotatedLabel.h"

#include <QPainter>
#include <QStyle>

namespace platform {

RotatedLabel::RotatedLabel(QWidget* parent, int angle) : QLabel(parent) { SetAngle(angle); }

void RotatedLabel::SetAngle(int angle)
{
  // A C++ remainder keeps its sign, so -90 becomes 270 here. The next step rounds: 45 goes up to
  // 90, and 350 wraps round to 0.
  int a = ((angle % 360) + 360) % 360;
  a = ((a + 45) / 90 % 4) * 90;
  if (a == angle_) return;
  angle_ = a;
  updateGeometry();
  update();
}

QSize RotatedLabel::sizeHint() const
{
  const QSize s = QLabel::sizeHint();
  return Upright() ? s : s.transposed();
}

QSize RotatedLabel::minimumSizeHint() const
{
  const QSize s = QLabel::minimumSizeHint();
  return Upright() ? s : s.transposed();
}

void RotatedLabel::paintEvent(QPaintEvent* e)
{
  if (angle_ == 0) return QLabel::paintEvent(e);
  QPainter p(this);
  const QRect r = contentsRect();
  // The text's own box: the label's box with width and height swapped for a quarter turn.
  const QSize box = Upright() ? r.size() : r.size().transposed();
  p.translate(r.center() + QPointF(0.5, 0.5));
  // QPainter turns clockwise for positive angles, hence the minus.
  p.rotate(-angle_);
  const QRect textRect(-box.width() / 2, -box.height() / 2, box.width(), box.height());
  int flags = int(alignment());
  if (wordWrap()) flags |= Qt::TextWordWrap;
  style()->drawItemText(&p, textRect, flags, palette(), isEnabled(), text(), foregroundRole());
}

} // namespace platform

#include "moc_RotatedLabel.cpp"
