#include "widgets/ZelLineShape.h"

#include <cmath>
#include <numbers>

namespace {

struct Builder {
  std::vector<LinePrimitive> out;
  bool vertical = false; // vertical-like layout: coordinates along y

  // Points given as (along, across) in the layout's axis.
  std::vector<int> P(std::initializer_list<int> alongAcross) const
  {
    std::vector<int> pts(alongAcross);
    if (vertical)
      for (size_t i = 0; i + 1 < pts.size(); i += 2) std::swap(pts[i], pts[i + 1]);
    return pts;
  }
  void Add(LinePrimitive::Kind k, std::initializer_list<int> alongAcross) { out.push_back({k, P(alongAcross)}); }
};

} // namespace

std::vector<LinePrimitive> BuildLinePrimitives(const VZelLineProps& p, int w, int h)
{
  int xs = 0, ys = 0, xe = 0, ye = 0;
  bool vertical = false;
  switch (p.Orientation) {
  case vzloVertical: xs = xe = w / 2; ys = 0; ye = h; vertical = true; break;
  case vzloHorizontal: xs = 0; xe = w; ys = ye = h / 2; break;
  case vzloLTRB: xs = 0; ys = 0; xe = w; ye = h; vertical = w < h; break;
  case vzloLBRT: xs = 0; ys = h; xe = w; ye = 0; vertical = w < h; break;
  case vzloFree: {
    // A line and its half-turn are the same line: bring the angle into (-90, 90] degrees, so the
    // cosine is never negative and the chosen divisor is never near zero.
    int32_t a = NormaliseLineAngle(p.OrientationAngle);
    if (a <= -900) a += 1800;
    if (a > 2700) a -= 3600;
    if (a > 900) a -= 1800;
    const double t = std::numbers::pi * a / 1800.0;
    const double c = std::cos(t), s = std::sin(t);
    if (c * h >= std::fabs(s) * w) {
      ys = static_cast<int>(std::nearbyint((s * w / c + h) / 2));
      xs = 0; xe = w; ye = h - ys;
    } else {
      vertical = true;
      xs = static_cast<int>(std::nearbyint((c * h / s + w) / 2));
      ys = 0; xe = w - xs; ye = h;
    }
    break;
  }
  }

  Builder b;
  b.vertical = vertical;
  // In layout coordinates: along the axis (a) and across it (c).
  const int as = vertical ? ys : xs, cs = vertical ? xs : ys;
  const int ae = vertical ? ye : xe, ce = vertical ? xe : ye;
  int lineStart = as, lineEnd = ae;

  switch (p.EndingLeftTopKind) {
  case vzlekEmpty:
  case vzlekFull:
    b.Add(p.EndingLeftTopKind == vzlekFull ? LinePrimitive::FilledEllipse : LinePrimitive::HollowEllipse,
          {as, cs - 3, as + 7, cs + 4});
    lineStart = as + 7;
    break;
  case vzlekAntenna:
    b.Add(LinePrimitive::Stroke, {as + 10, cs, as, cs - 5});
    b.Add(LinePrimitive::Stroke, {as + 10, cs, as, cs + 5});
    break;
  case vzlekNone: break;
  }
  switch (p.EndingRightBottomKind) {
  case vzlekEmpty:
  case vzlekFull:
    b.Add(p.EndingRightBottomKind == vzlekFull ? LinePrimitive::FilledEllipse : LinePrimitive::HollowEllipse,
          {ae - 7, ce - 3, ae, ce + 4});
    lineEnd = ae - 7;
    break;
  case vzlekAntenna:
    b.Add(LinePrimitive::Stroke, {ae - 10, ce, ae, ce - 5});
    b.Add(LinePrimitive::Stroke, {ae - 10, ce, ae, ce + 5});
    break;
  case vzlekNone: break;
  }

  // The line runs from the (moved) start to the (moved) end; for a diagonal the cross coordinate
  // moves from cs to ce, the inverter mark sits at ce.
  const int q = p.NegationPos, L = p.NegationLength, w2 = p.NegationWidth2;
  auto segment = [&](int a1, int c1, int a2, int c2) {
    if (p.DoLine) b.out.push_back({LinePrimitive::Segment, b.P({a1, c1, a2, c2})});
  };
  if (q > 0) {
    segment(lineStart, cs, as + q, ce);
    b.Add(LinePrimitive::Triangle, {as + q, ce - w2, as + q, ce + w2, as + q + L, ce});
    b.Add(LinePrimitive::HollowEllipse, {as + q + L, ce - 3, as + q + L + 7, ce + 4});
    segment(as + q + L + 7, ce, lineEnd, ce);
  } else if (q < 0) {
    segment(lineStart, cs, ae + q - L - 7, ce);
    b.Add(LinePrimitive::HollowEllipse, {ae + q - L - 7, ce - 3, ae + q - L, ce + 4});
    b.Add(LinePrimitive::Triangle, {ae + q, ce - w2, ae + q, ce + w2, ae + q - L, ce});
    segment(ae + q, ce, lineEnd, ce);
  } else {
    segment(lineStart, cs, lineEnd, ce);
  }

  if (p.ArrowKind == vzlakArrow && p.ArrowPos != 0) {
    const int r = p.ArrowPos;
    if (r > 0) {
      const int tip = ae - r;
      b.Add(LinePrimitive::Stroke, {tip - 6, ce - 4, tip, ce});
      b.Add(LinePrimitive::Stroke, {tip - 6, ce + 4, tip, ce});
    } else {
      const int tip = as - r;
      b.Add(LinePrimitive::Stroke, {tip + 6, ce - 4, tip, ce});
      b.Add(LinePrimitive::Stroke, {tip + 6, ce + 4, tip, ce});
    }
  }
  return b.out;
}
