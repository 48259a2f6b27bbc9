/*
 * Draws a line with its symbols from primitives that BuildLinePrimitives works out from the
 * properties and the current size. They are built anew for each paint, so a setter only has to
 * store its value and call update.
 */
#include "widgets/ui/VZelLine.h"

#include <QPainter>

VZelLine::VZelLine(QWidget* parent) : QWidget(parent) { resize(65, 65); }

void VZelLine::SetPen(const QPen& pen)
{
  if (pen == pen_) return;
  pen_ = pen;
  update();
}

void VZelLine::paintEvent(QPaintEvent*)
{
  QColor colour = pen_.color();
  // Only a pure black pen turns grey when disabled; other colours stay.
  if (colour == QColor(Qt::black) && !isEnabled()) colour = palette().color(QPalette::Dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPen thin(colour, 1);
  QPen thick(colour, pen_.width());
  // Flat caps keep a wide line from reaching past its end points.
  thick.setCapStyle(Qt::FlatCap);
  for (const LinePrimitive& prim : BuildLinePrimitives(props_, width(), height())) {
    const std::vector<int>& v = prim.pts;
    switch (prim.kind) {
    case LinePrimitive::Segment:
      p.setPen(thick);
      p.drawLine(v[0], v[1], v[2], v[3]);
      break;
    case LinePrimitive::Stroke:
      p.setPen(thin);
      p.drawLine(v[0], v[1], v[2], v[3]);
      break;
    case LinePrimitive::HollowEllipse:
    case LinePrimitive::FilledEllipse:
      p.setPen(thin);
      p.setBrush(prim.kind == LinePrimitive::FilledEllipse ? QBrush(colour) : QBrush(Qt::NoBrush));
      // The far corner is exclusive: 0 and 5 cover pixels 0 to 4.
      p.drawEllipse(QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1)).normalized());
      // The triangle sets no brush, so one left over would fill it.
      p.setBrush(Qt::NoBrush);
      break;
    case LinePrimitive::Triangle: {
      p.setPen(thin);
      const QPoint tri[3] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
      p.drawPolygon(tri, 3);
      break;
    }
    }
  }
}

#include "moc_VZelLine.cpp"
