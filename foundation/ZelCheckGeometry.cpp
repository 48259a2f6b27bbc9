/*
 * Computes, in whole pixels, where a check control's box, text lines, text region and focus frame
 * lie when the text is turned by an angle. The methods start from the size of the unturned text
 * block, turn it with the cosine and sine of TextAngle and place it relative to the box.
 * TextRegion and FocusFrame build their corners on TextOrigin, so a change there moves both.
 * Results are computed afresh from the layout's fields, so the calls need no order.
 * WinCheckBoxShape stands apart and scales the box drawing from a width and height alone.
 */
#include "foundation/ZelCheckGeometry.h"

#include "foundation/ZelUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Trig {
  double c, s;
};
Trig AngleOf(int textAngle)
{
  // A half turn is 1800 tenths of a degree, so 900 gives pi / 2.
  const double a = textAngle * std::numbers::pi / 1800.0;
  return {std::cos(a), std::sin(a)};
}

VZelPoint Rotated(const Trig& t, VZelPoint size)
{
  // Absolute values give the upright rectangle around the turned one in any quadrant: 40 x 10 at
  // angle 900 becomes 10 x 40.
  return {RoundEven(std::abs(t.c * size.x) + std::abs(t.s * size.y)),
          RoundEven(std::abs(t.s * size.x) + std::abs(t.c * size.y))};
}

} // namespace

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// A half turn has one form only: -1800 becomes 1800, while 1800 stays.
int NormalizeTextAngle(int angle)
{
  while (angle > 1800) angle -= 3600;
  while (angle < -1799) angle += 3600;
  return angle;
}

VZelPoint VZelCheckLayout::TextBlockSize() const
{
  if (Lines.empty()) return {0, 0};
  int w = 0, h = 0;
  for (const VZelPoint& l : Lines) {
    w = std::max(w, l.x);
    h += l.y;
  }
  // Lines of 30 x 12 and 20 x 12 give a block of 31 x 25; without lines there is no extra pixel
  // either.
  return {w + 1, h + 1};
}

VZelPoint VZelCheckLayout::CheckFieldPos() const
{
  const VZelPoint f = Field;
  VZelPoint t = TextBlockSize();
  if (!AutoSize && FieldVAlign != iacctvaCenter) t.x = Width;
  const VZelPoint r = Rotated(AngleOf(TextAngle), t);
  int x = 0, y = 0;
  switch (FieldHAlign) {
  case iaccthaLeft: x = 0; break;
  case iaccthaRight: x = Width - f.x; break;
  // The box is centred over the turned text, not over Width, and stays at 0 when it is wider than
  // the text.
  case iaccthaCenter: x = FieldVAlign == iacctvaCenter ? 0 : std::max(0, (r.x - f.x) / 2); break;
  }
  if (FieldHAlign == iaccthaCenter) {
    if (FieldVAlign == iacctvaBottom) y = Gap + r.y;
  } else if (FieldVAlign == iacctvaBottom) {
    y = std::max(0, r.y - f.y);
  } else if (FieldVAlign == iacctvaCenter) {
    y = std::max(0, (r.y - f.y) / 2);
  }
  if (WinLike()) {
    if (FieldHAlign != iaccthaCenter) {
      y += FieldVAlign == iacctvaTop ? std::min(2, (Height - f.y) / 2) : (Height - f.y) / 2;
    } else {
      y += 2;
      static bool noted = false;
      if (!std::exchange(noted, true)) DebugNote("why not iaccthaCenter?");
    }
  }
  return {x, y};
}

VZelPoint VZelCheckLayout::TextOrigin() const
{
  const VZelPoint f = Field, t = TextBlockSize();
  const Trig a = AngleOf(TextAngle);
  const int xw = RoundEven(a.c * t.x), yw = RoundEven(-a.s * t.x);
  const int xh = RoundEven(a.s * t.y), yh = RoundEven(a.c * t.y);
  int x2 = 0, y2 = std::abs(yw + yh);
  switch (FieldHAlign) {
  case iaccthaLeft: x2 = std::abs(xw + xh) + 2 * (Gap + f.x); break;
  case iaccthaRight: x2 = 2 * (Width - f.x - Gap) - std::abs(xw + xh); break;
  case iaccthaCenter:
    x2 = Width;
    if (FieldVAlign == iacctvaTop) y2 += 2 * (Gap + f.y);
    else if (FieldVAlign == iacctvaCenter) y2 = 0;
    break;
  }
  // (x2, y2) is twice the centre of the turned block and (xw + xh, yw + yh) its diagonal, so half
  // the difference is the corner where the text starts. With a left box of 13, Gap 5 and a 31 x 25
  // block, x is (67 - 31) / 2 = 18 at angle 0 and (67 + 31) / 2 = 49 at 1800, where the text runs
  // back to 18.
  VZelPoint o{(x2 - (xw + xh)) / 2, (y2 - (yw + yh)) / 2};
  if (WinLike()) ++o.y;
  return o;
}

VZelPoint VZelCheckLayout::LineOffset(int i) const
{
  if (i < 0 || size_t(i) >= Lines.size()) return {0, 0};
  int a = 0;
  for (int k = 0; k < i; ++k) a += Lines[size_t(k)].y;
  const int tw = TextBlockSize().x, lw = Lines[size_t(i)].x;
  // The block is a pixel wider than its widest line, so right-aligned lines of 30 and 20 shift by
  // 1 and 11.
  const int b = TextAlign == iaccthaLeft ? 0 : TextAlign == iaccthaRight ? tw - lw : (tw - lw) / 2;
  const Trig t = AngleOf(TextAngle);
  return {RoundEven(b * t.c + a * t.s), RoundEven(-b * t.s + a * t.c)};
}

VZelPoint VZelCheckLayout::PreferredSize() const
{
  const VZelPoint f = Field;
  const VZelPoint r = Rotated(AngleOf(TextAngle), TextBlockSize());
  VZelPoint p;
  if (FieldHAlign != iaccthaCenter) {
    p = {Gap + f.x + r.x, std::max(f.y, r.y)};
  } else {
    p = {std::max(f.x, r.x), FieldVAlign == iacctvaCenter ? 0 : Gap + f.y + r.y};
  }
  if (WinLike()) p = {p.x + 1, p.y + 2};
  return p;
}

std::vector<VZelPoint> VZelCheckLayout::TextRegion() const
{
  if (Lines.empty()) return {};
  const VZelPoint t = TextBlockSize();
  const Trig a = AngleOf(TextAngle);
  VZelPoint p0 = TextOrigin();
  VZelPoint p1{p0.x + RoundEven(a.c * t.x), p0.y - RoundEven(a.s * t.x)};
  VZelPoint p2{p1.x + RoundEven(a.s * t.y), p1.y + RoundEven(a.c * t.y)};
  VZelPoint p3{p0.x + RoundEven(a.s * t.y), p0.y + RoundEven(a.c * t.y)};
  if (WinLike()) {
    // These nudges follow the screen axes and do not turn with the text; the ones on p0.y and p1.y
    // take back the pixel TextOrigin added.
    --p0.x, --p0.y, --p1.y, ++p2.y, --p3.x, p3.y += 2;
  }
  return {p0, p1, p2, p3};
}

std::array<VZelPoint, 4> VZelCheckLayout::FocusFrame() const
{
  const VZelPoint t = TextBlockSize(), o = TextOrigin();
  const Trig a = AngleOf(TextAngle);
  VZelPoint off{-1, -1}, size = t;
  if (!WinLike()) {
    // Two pixels inward along both text axes, turned with the text; the size loses 4 to keep the
    // same inset on the far sides.
    off = {RoundEven(2 * a.c + 2 * a.s), RoundEven(-2 * a.s + 2 * a.c)};
    size = {t.x - 4, t.y - 4};
  }
  const VZelPoint q0{o.x + off.x, o.y + off.y};
  const VZelPoint q1{q0.x + RoundEven(a.c * size.x), q0.y - RoundEven(a.s * size.x)};
  const VZelPoint q2{q1.x + RoundEven(a.s * size.y), q1.y + RoundEven(a.c * size.y)};
  const VZelPoint q3{q0.x + RoundEven(a.s * size.y), q0.y + RoundEven(a.c * size.y)};
  return {q0, q1, q2, q3};
}

VZelWinCheckBox WinCheckBoxShape(int W, int H)
{
  VZelWinCheckBox b;
  b.tx = std::max(1, W / 13);
  b.ty = std::max(1, H / 13);
  // Multiplied before dividing, so it can exceed twice ty: a height of 20 gives ty 1 but tt 3.
  b.tt = std::max(1, 2 * H / 13);
  const int tx = b.tx, ty = b.ty, tt = b.tt;
  // Corners of frame k: 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
  auto P = [&](int k, int c) -> VZelPoint {
    const int l = k * tx, t = k * ty, r = W - k * tx - 1, bo = H - k * ty - 1;
    switch (c) {
    case 0: return {l, t};
    case 1: return {l, bo};
    case 2: return {r, bo};
    default: return {r, t};
    }
  };
  // Corners are inclusive pixels, so points taken from a neighbouring frame are shifted by one to
  // keep the polygons from overlapping.
  auto at = [](VZelPoint p, int dx, int dy) { return VZelPoint{p.x + dx, p.y + dy}; };
  b.Bevel[0] = {at(P(0, 1), 0, -1), at(P(1, 1), -1, 0), at(P(1, 0), -1, -1), at(P(1, 3), 0, -1), at(P(0, 3), -1, 0), P(0, 0)};
  b.Bevel[1] = {at(P(1, 1), 0, -1), at(P(2, 1), -1, 0), at(P(2, 0), -1, -1), at(P(2, 3), 0, -1), at(P(1, 3), -1, 0), P(1, 0)};
  b.Bevel[2] = {P(2, 0), P(2, 1), P(2, 2), P(2, 3)};
  b.Bevel[3] = {P(1, 1), P(1, 2), P(1, 3), at(P(2, 3), 1, -1), at(P(2, 2), 1, 1), at(P(2, 1), -1, 1)};
  b.Bevel[4] = {P(0, 1), P(0, 2), P(0, 3), at(P(1, 3), 1, -1), at(P(1, 2), 1, 1), at(P(1, 1), -1, 1)};
  const VZelPoint p20 = P(2, 0), p21 = P(2, 1), p22 = P(2, 2), p23 = P(2, 3);
  const int mx = (p21.x + p22.x + 1) / 2;
  // The lower edge runs left, valley, right and the upper edge comes back tt higher: a 13 x 13 box
  // gives (3,7) (5,9) (9,5) (9,3) (5,7) (3,5).
  b.Mark = {{p21.x + tx, (p20.y + p21.y + 1) / 2 + ty}, {mx - tx, p21.y - ty}, {p22.x - tx, p23.y + ty + tt},
            {p23.x - tx, p23.y + ty},                  {mx - tx, p21.y - ty - tt}, {p21.x + tx, (p22.y + 1 + p23.y) / 2 + ty - tt}};
  return b;
}
