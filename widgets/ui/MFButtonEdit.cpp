/*
 * Draws small line pictures with QPainter and puts one on a square tool button inside the right
 * end of a text editor. Size changes drive the rest: a resize places the button, reserves a text
 * margin as wide as it, then redraws the picture, whose size comes from the button's height. A
 * click runs the attached handler while a flag is up, and DropDownOpen returns that flag.
 */
#include "widgets/ui/MFButtonEdit.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

QPixmap MFGlyph(TGlyphStyle style, int size, const QColor& color)
{
  // A style without a picture, or a size under 4, gives a null pixmap, which SetGlyphStyle turns
  // into an empty icon.
  if (style == gsCustom || style == gsDefault || size < 4) return {};
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke is a tenth of the size but at least one pixel: size 8 gives 1.0 instead of 0.8,
  // size 20 gives 2.0.
  p.setPen(QPen(color, std::max(1.0, size / 10.0)));
  const double s = size;
  const QRectF box(s * 0.15, s * 0.15, s * 0.7, s * 0.7);
  switch (style) {
  case gsCheck: p.drawPolyline(QPolygonF({{s * 0.2, s * 0.5}, {s * 0.42, s * 0.75}, {s * 0.8, s * 0.25}})); break;
  case gsDate:
    p.drawRect(box);
    p.drawLine(QPointF(box.left(), s * 0.35), QPointF(box.right(), s * 0.35));
    for (int i = 0; i < 3; ++i) p.drawPoint(QPointF(s * (0.3 + 0.2 * i), s * 0.6));
    break;
  case gsDirectory:
  case gsOpen: {
    QPainterPath path;
    path.moveTo(s * 0.1, s * 0.3);
    path.lineTo(s * 0.4, s * 0.3);
    path.lineTo(s * 0.5, s * 0.4);
    path.lineTo(s * 0.9, s * 0.4);
    path.lineTo(s * 0.9, s * 0.8);
    path.lineTo(s * 0.1, s * 0.8);
    path.closeSubpath();
    p.drawPath(path);
    if (style == gsOpen) p.drawLine(QPointF(s * 0.25, s * 0.55), QPointF(s * 0.95, s * 0.55));
    break;
  }
  case gsDropDown:
    p.setBrush(color);
    p.drawPolygon(QPolygonF({{s * 0.25, s * 0.4}, {s * 0.75, s * 0.4}, {s * 0.5, s * 0.65}}));
    break;
  case gsEllipsis:
    p.setBrush(color);
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(s * (0.25 + 0.25 * i), s * 0.7), s * 0.05, s * 0.05);
    break;
  case gsFile:
    p.drawPolygon(QPolygonF({{s * 0.25, s * 0.1}, {s * 0.6, s * 0.1}, {s * 0.8, s * 0.3}, {s * 0.8, s * 0.9}, {s * 0.25, s * 0.9}}));
    break;
  case gsHelp: p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, "?"); break;
  case gsHome:
    p.drawPolyline(QPolygonF({{s * 0.1, s * 0.5}, {s * 0.5, s * 0.15}, {s * 0.9, s * 0.5}}));
    p.drawRect(QRectF(s * 0.25, s * 0.45, s * 0.5, s * 0.4));
    break;
  case gsMail:
    p.drawRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.5));
    p.drawPolyline(QPolygonF({{s * 0.1, s * 0.25}, {s * 0.5, s * 0.55}, {s * 0.9, s * 0.25}}));
    break;
  case gsSave:
    p.drawRect(box);
    p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.25));
    break;
  case gsSearch:
    p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.45, s * 0.45));
    p.drawLine(QPointF(s * 0.55, s * 0.55), QPointF(s * 0.85, s * 0.85));
    break;
  case gsTime:
    p.drawEllipse(box);
    p.drawPolyline(QPolygonF({{s * 0.5, s * 0.28}, {s * 0.5, s * 0.5}, {s * 0.68, s * 0.6}}));
    break;
  default: break;
  }
  return pm;
}

TMFCustomButtonEdit::TMFCustomButtonEdit(QWidget* parent) : TMFCustomEdit(parent), button_(new QToolButton(this))
{
  button_->setCursor(Qt::ArrowCursor);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setAutoRaise(EditStyle() != esCtl3D);
  connect(button_, &QToolButton::clicked, this, [this] { Clicked(); });
  // The button is named after the editor: "Edit1" gives "Edit1_SpeedButton".
  connect(this, &QObject::objectNameChanged, this,
          [this](const QString& name) { button_->setObjectName(name + "_SpeedButton"); });
  SetGlyphStyle(gsDefault);
  // The base constructor has already set a size, so the button can be placed now instead of
  // waiting for the first resize event.
  Layout();
}

TMFCustomButtonEdit::~TMFCustomButtonEdit() = default;

void TMFCustomButtonEdit::SetGlyphStyle(TGlyphStyle style)
{
  glyphStyle_ = style;
  const int size = std::max(8, button_->height() - 6);
  // The palette colour is painted into the pixmap here, so the picture keeps it until the next
  // call.
  const QPixmap glyph = style == gsCustom ? custom_ : MFGlyph(style, size, palette().color(QPalette::ButtonText));
  button_->setIcon(glyph.isNull() ? QIcon() : QIcon(glyph));
  button_->setIconSize(QSize(size, size));
}

void TMFCustomButtonEdit::SetEditStyle(TEditStyle style)
{
  TMFCustomEdit::SetEditStyle(style);
  button_->setAutoRaise(style != esCtl3D);
}

void TMFCustomButtonEdit::Clicked()
{
  if (!OnButtonClick) return;
  // The click may open a dialog: the cell edit must not end while it runs.
  inClick_ = true;
  const auto handler = OnButtonClick;
  handler(button_);
  inClick_ = false;
}

void TMFCustomButtonEdit::Layout()
{
  const int h = height();
  // At the default 101 x 21 the button is 20 wide and starts at x = 81, and the text keeps a right
  // margin of 20.
  const int w = std::max(0, h - 1); // square
  button_->setGeometry(width() - w, 0, w, h);
  setTextMargins(0, 0, w, 0);
}

void TMFCustomButtonEdit::resizeEvent(QResizeEvent* e)
{
  TMFCustomEdit::resizeEvent(e);
  Layout();
  // Must follow Layout: the picture is sized from the button's new height, for example 21 - 6 = 15
  // pixels.
  SetGlyphStyle(glyphStyle_);
}

void TMFCustomButtonEdit::changeEvent(QEvent* e)
{
  TMFCustomEdit::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) button_->setEnabled(isEnabled());
}

#include "moc_MFButtonEdit.cpp"
