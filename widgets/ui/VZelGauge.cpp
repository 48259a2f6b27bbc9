/*
 * Paints a progress display as text, bar, pie or needle, with an optional caption whose colour
 * flips over dark areas. Setters report to Refresh, which counts and schedules a repaint only for
 * a real change. paintEvent shows the image built by Render: OnGetColors may adjust colours and
 * text, PaintKind draws the shapes, then draws them again as a mask, and the caption is combined
 * with that mask. Both passes must keep the same geometry, or the caption would flip at the wrong
 * pixels.
 */
#include "widgets/ui/VZelGauge.h"

#include "foundation/ZelColors.h"
#include "foundation/ZelFormatSettings.h"
#include "platform/UiText.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace {

// Red goes to the lowest byte: (0x12, 0x34, 0x56) becomes 0x563412.
TColor ToTColor(const QColor& c) { return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16; }

// In the default rounding mode halves go to the even neighbour: 24.5 gives 24, 25.5 gives 26.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

VZelGauge::VZelGauge(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::Base))
{
  resize(100, 100);
}

void VZelGauge::SetKind(VZelGaugeKind kind)
{
  if (kind == kind_) return;
  kind_ = kind;
  if (parentWidget()) parentWidget()->update();
  Refresh(true);
}

void VZelGauge::Refresh(bool changed)
{
  if (!changed) return;
  ++refreshes_;
  update();
}

std::string VZelGauge::FormatText() const { return values_.FormatText(ZelFormatSettings().DecimalSeparator); }

void VZelGauge::PaintKind(QPainter& p, const VZelGaugePaintColors& c, bool mask)
{
  const int W = width(), H = height();
  auto col = [mask](const QColor& colour) -> QColor {
    if (!mask) return colour;
    // An invalid colour has no brightness to test, so the mask takes it as light.
    return colour.isValid() && IsDarkColor(ToTColor(colour)) ? Qt::white : Qt::black;
  };
  p.setRenderHint(QPainter::Antialiasing, false);
  const double fraction = values_.Fraction();

  if (c.Color.isValid() && kind_ != vgkPie && kind_ != vgkNeedle) {
    p.setPen(col(c.FrameColor));
    p.setBrush(col(c.Color));
    p.drawRect(0, 0, W - 1, H - 1);
  }
  switch (kind_) {
  case vgkText:
    p.fillRect(0, 0, W, H, col(c.BackColor));
    break;
  case vgkHorizontalBar:
  case vgkVerticalBar: {
    const int inset = 1;
    p.setPen(col(c.FrameColor));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, W - 1, H - 1);
    if (kind_ == vgkHorizontalBar) {
      // With W = 100 and a fraction of 0.25, 98 * 0.25 = 24.5 rounds to 24 and x is 25: columns 1
      // to 24 are filled, 25 to 98 are left as background.
      const int x = inset + RoundEven(fraction * (W - 2 * inset));
      p.fillRect(QRect(QPoint(x, inset), QPoint(W - inset - 1, H - inset - 1)), col(c.BackColor));
      if (x > inset) p.fillRect(QRect(QPoint(inset, inset), QPoint(x - 1, H - inset - 1)), col(c.ForeColor));
    } else {
      // The bar grows upwards, so the filled height is taken off the bottom: H = 100 and 0.25 give
      // y = 75, with rows 75 to 98 filled.
      const int y = H - inset - RoundEven(fraction * (H - 2 * inset));
      p.fillRect(QRect(QPoint(inset, inset), QPoint(W - inset - 1, y - 1)), col(c.BackColor));
      if (y < H - inset) p.fillRect(QRect(QPoint(inset, y), QPoint(W - inset - 1, H - inset - 1)), col(c.ForeColor));
    }
    break;
  }
  case vgkPie: {
    if (c.Color.isValid()) p.fillRect(0, 0, W, H, col(c.Color));
    p.setPen(Qt::NoPen);
    const QRect r(0, 0, W, H);
    // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree; the filled
    // part runs clockwise from the top.
    const int filled = static_cast<int>(std::lround(fraction * 360 * 16));
    p.setBrush(col(c.BackColor));
    // At a fraction of 0.25 filled is 1440, so the rest starts at three o'clock (1440 - 1440 = 0)
    // and runs 4320 sixteenths clockwise. A full pie has no rest to draw.
    if (filled < 360 * 16) p.drawPie(r, 90 * 16 - filled, -(360 * 16 - filled));
    if (values_.GetPercentDone() > 0 || values_.MinValue() == values_.MaxValue()) {
      p.setBrush(col(c.ForeColor));
      p.drawPie(r, 90 * 16, -filled);
    }
    p.setPen(col(c.FrameColor));
    p.setBrush(Qt::NoBrush);
    const int grow = c.Color.isValid() && border_ == VZelGaugeBorderStyle::Single ? 1 : 0;
    p.drawEllipse(QRect(0, 0, W - 1 + grow, H - 1 + grow));
    break;
  }
  case vgkNeedle: {
    const int l = 0, t = 0, r = W, b = H;
    p.setPen(col(c.FrameColor));
    p.setBrush(col(c.BackColor));
    // The rectangle is about twice the height of the widget, which puts the centre on the bottom
    // row; only the upper half circle is drawn.
    p.drawPie(QRect(QPoint(l, t), QPoint(r - 1, 2 * b - 2)), 0, 180 * 16);
    const double g = fraction * std::numbers::pi;
    p.setPen(col(c.ForeColor));
    // The angle runs from left to right: fraction 0 points to the left end of the bottom row, 0.5
    // straight up and 1 to the right end.
    p.drawLine((l + r) / 2, b - 1, RoundEven((1 - std::cos(g)) * (r - 1) / 2 + l),
               RoundEven((1 - std::sin(g)) * (b - 1) + t));
    break;
  }
  }
}

QImage VZelGauge::Render()
{
  VZelGaugePaintColors c{foreColor_, backColor_, color_, QColor(0x50, 0x50, 0x50), fontColor_,
                         showText_ ? FormatText() : std::string()};
  // The handler runs before both passes, so picture and mask see the same changed colours.
  OnGetColors(this, c);
  QImage picture(size(), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  {
    QPainter p(&picture);
    PaintKind(p, c, false);
  }
  if (c.Text.empty() || !c.FontColor.isValid()) return picture;

  QImage mask(size(), QImage::Format_RGB32);
  mask.fill(Qt::black);
  {
    QPainter p(&mask);
    PaintKind(p, c, true);
  }
  QImage text(size(), QImage::Format_ARGB32);
  text.fill(Qt::transparent);
  {
    QPainter p(&text);
    QFont f = font();
    // The loop below writes an opaque pixel wherever alpha is above zero, so smoothed edges would
    // come out as fat letters.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::black);
    const QString s = platform::UiToQString(c.Text);
    const QFontMetrics m(f);
    const int x = (width() - 1 - m.horizontalAdvance(s)) / 2;
    const int y = (height() - 1 - m.height()) / 2;
    p.setClipRect(rect());
    p.drawText(x, y + m.ascent(), s);
  }
  // XOR with white inverts and XOR with black changes nothing: a black font becomes white over
  // dark areas and stays black over light ones.
  const QRgb font = c.FontColor.rgb() & 0xFFFFFF;
  for (int y = 0; y < picture.height(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* t = reinterpret_cast<const QRgb*>(text.constScanLine(y));
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(t[x]) > 0) out[x] = 0xFF000000 | (font ^ (m[x] & 0xFFFFFF));
  }
  return picture;
}

void VZelGauge::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.drawImage(0, 0, Render());
}

// What the gauge covered before a move or resize shows the parent again.
void VZelGauge::moveEvent(QMoveEvent*)
{
  if (parentWidget()) parentWidget()->update();
}

void VZelGauge::resizeEvent(QResizeEvent*)
{
  if (parentWidget()) parentWidget()->update();
}

#include "moc_VZelGauge.cpp"
