/*
 * Computes check box and radio button fields as lists of weighted pixels. Each field function
 * works out which share of a pixel belongs to border, glow, face and mark or dot, and sums those
 * colours through Add. Shading supplies the position along the face and glow gradients. Whatever
 * share is left to the background is stored with the pixel, and ComposeThemedPixel later mixes in
 * the real background by it.
 */
#include "foundation/ZelThemedField.h"

#include "foundation/ZelCheckGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Red sits in the low byte, which the shifts 0, 8 and 16 below rely on.
constexpr TColor Rgb(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

struct Gradient {
  TColor a, b;
  TColor At(double f) const { return BlendColors(a, b, 256, RoundEven(f * 256)); }
};

const Gradient FaceNormal{Rgb(216, 218, 215), Rgb(244, 246, 248)};
const Gradient FacePushed{Rgb(192, 192, 192), Rgb(224, 224, 224)};
const Gradient Glow{Rgb(244, 212, 140), Rgb(240, 183, 69)};
const Gradient DotNormal{Rgb(37, 149, 32), Rgb(77, 191, 72)};
const Gradient DotHot{Rgb(38, 150, 35), Rgb(77, 191, 74)};
constexpr TColor CheckBorder = Rgb(28, 81, 128), CheckBorderOff = Rgb(202, 200, 187);
constexpr TColor CheckMark = Rgb(33, 161, 33), CheckMarkOff = Rgb(202, 200, 187);
constexpr TColor RadioBorder = Rgb(36, 87, 132), RadioBorderOff = Rgb(204, 202, 189);
constexpr TColor RadioDotOff = Rgb(192, 191, 181);
constexpr TColor White = Rgb(255, 255, 255);

double Ch(TColor c, int shift) { return double((c >> shift) & 0xFF); }

// Adds weight w of colour c to a pixel.
void Add(VZelThemedPixel& p, TColor c, double w)
{
  p.r += w * Ch(c, 0);
  p.g += w * Ch(c, 8);
  p.b += w * Ch(c, 16);
}

// Light from the upper left and in front on a sphere that holds the field.
struct Shading {
  int S;
  double R, Pmax;
  // Pmax is the light at the middle of the left edge, where dx is -R/2 and dy is 0. D divides by
  // it, so s must exceed 1.
  explicit Shading(int s) : S(s), R(s - 1), Pmax(50.0 * s * R * std::sqrt(3.0) / 2 + 128.0 * s * R) {}
  double Dx(int x) const { return x - (S - 1) / 2.0; }
  // Runs from 0 towards the upper left to 1 at the lower right. In units of S * R, the centre gets
  // (171.3 - 50) / 171.3, about 0.71.
  double D(int x, int y) const
  {
    const double dx = Dx(x), dy = Dx(y);
    const double z = std::sqrt(std::max(0.0, R * R - dx * dx - dy * dy));
    const double dot = 50.0 * S * z - 256.0 * S * (dx + dy);
    return std::clamp((Pmax - dot) / Pmax, 0.0, 1.0);
  }
};

bool InsidePolygon(const std::vector<VZelPoint>& poly, double x, double y)
{
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const VZelPoint a = poly[i], b = poly[j];
    // Each edge crossed by a ray to the right flips the result. The first test also skips
    // horizontal edges, so the division never meets zero.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

} // namespace

TColor ComposeThemedPixel(const VZelThemedPixel& p, TColor background)
{
  auto channel = [&](double own, int shift) {
    // Clamping keeps a channel from spilling into its neighbour's bits.
    return TColor(std::clamp(RoundEven(own + p.background * Ch(background, shift)), 0, 255)) << shift;
  };
  return channel(p.r, 0) | channel(p.g, 8) | channel(p.b, 16);
}

std::vector<VZelThemedPixel> ThemedCheckPixels(int S, VZelFieldState st)
{
  std::vector<VZelThemedPixel> out;
  // Below 12 pixels e is 0 and no border is drawn.
  const int e = S / 12;
  const TColor border = st.inactive ? CheckBorderOff : CheckBorder;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x)
      if (x < e || y < e || x >= S - e || y >= S - e) out.push_back({x, y, Ch(border, 0), Ch(border, 8), Ch(border, 16), 0});

  const VZelWinCheckBox box = WinCheckBoxShape(S, S);
  const int band = 3 * box.tx;
  const Shading shade(S);
  const Gradient& face = st.pushed ? FacePushed : FaceNormal;
  for (int y = e; y < S - e; ++y) {
    for (int x = e; x < S - e; ++x) {
      VZelThemedPixel p{x, y, 0, 0, 0, 0};
      const double D = shade.D(x, y);
      double mark = st.checked && InsidePolygon(box.Mark, x + 0.5, y + 0.5) ? 1 : 0;
      double glow = 0;
      if (st.hot && !st.pushed && mark == 0) {
        const int edge = std::min({x, y, S - 1 - x, S - 1 - y}); // pixels from the field's edge
        if (!st.checked) glow = edge < band ? 1 : 0;
        else if (edge < band) {
          const double d = band - edge - 0.5; // distance from the band's inner boundary
          // With band 6 and e 2, edge 5 gives 0.25 / 16 + 0.3, about 0.32, while edge 2 is capped
          // at 1.
          glow = std::min(1.0, d * d / (4.0 * std::max(1, e * e)) + 0.3);
        }
      }
      Add(p, st.inactive ? CheckMarkOff : CheckMark, mark);
      Add(p, Glow.At(D), glow);
      // Glow is nonzero only where mark is 0, so the three weights sum to 1 and no background
      // shows through.
      Add(p, st.inactive ? White : face.At(D), 1 - glow - mark);
      out.push_back(p);
    }
  }
  return out;
}

std::vector<VZelThemedPixel> ThemedRadioPixels(int S, VZelFieldState st)
{
  std::vector<VZelThemedPixel> out;
  // For S = 12 the diameters are 12, 10, 6 and 4. The dot's C3 stays below the hot ring's C2, so
  // faceW cannot go negative.
  const int C0 = S, C1 = S - S / 6, C2 = S - S / 2, C3 = S - (S / 2 + 2);
  // Share of pixel (c, r) inside the circle of diameter C, sampled on its top, middle and bottom.
  auto cover = [&](int C, int c, int r) {
    // Lengths are in half pixels from the centre, and the three samples are averaged by Simpson's
    // rule. Coverage is measured from the circle's left edge, so it holds for the left half. With
    // S and C 12, column 0 of row 5 gets about 0.97.
    double sum = 0;
    const double weights[3] = {1, 4, 1};
    for (int k = 0; k < 3; ++k) {
      const double v = 2.0 * r - S + k;
      const double w = std::sqrt(std::max(0.0, double(C) * C - v * v));
      sum += weights[k] * std::clamp(w - S + 2.0 * c + 2, 0.0, 2.0) / 2;
    }
    return sum / 6;
  };
  const Shading shade(S);
  const Gradient& face = st.pushed ? FacePushed : FaceNormal;
  const int g = S / 2 + 2;
  const double L[3] = {-256.0 * S, -256.0 * S, 200.0 * g};
  const double Llen = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
  const int half = (S - 1) / 2;
  // One eighth is measured (left edge to centre, centre row outward); its mirrors share the coverage.
  for (int r = 0; r <= half; ++r) {
    for (int c = 0; c <= r; ++c) {
      const double k0 = cover(C0, c, r), k1 = cover(C1, c, r), k3 = cover(C3, c, r);
      const double k2 = st.hot ? cover(C2, c, r) : k1;
      if (k0 <= 0) continue;
      const int xs[2] = {c, S - 1 - c}, ys[2] = {r, S - 1 - r};
      std::vector<std::pair<int, int>> spots;
      for (int x : xs)
        for (int y : ys) {
          spots.push_back({x, y});
          if (c != r) spots.push_back({y, x});
        }
      // On an odd side the middle row or column mirrors onto itself, and its pixels would
      // otherwise be returned twice.
      std::sort(spots.begin(), spots.end());
      spots.erase(std::unique(spots.begin(), spots.end()), spots.end());
      for (const auto& [x, y] : spots) {
        double hotRing = st.hot ? k1 - k2 : 0, dot = st.checked ? k3 : 0, faceW = k2 - dot;
        double background = 1 - k0;
        const double borderW = std::max(k0 - k1, 0.0);
        if (st.inactive) {
          // An inactive button shows the background through its interior instead of a face.
          background += faceW + hotRing;
          faceW = hotRing = 0;
        }
        const double D = shade.D(x, y);
        const double zd = std::sqrt(std::max(0.0, double(g) * g - std::pow(2.0 * x - S + 1, 2) - std::pow(2.0 * y - S + 1, 2))) / 2;
        // Projects the pixel onto the light direction. F reaches 1 at half the radius of the dot's
        // sphere, which is g / 2 pixels.
        const double F =
            std::clamp((L[0] * shade.Dx(x) + L[1] * shade.Dx(y) + L[2] * zd) / Llen / (g / 4.0), 0.0, 1.0);
        VZelThemedPixel p{x, y, 0, 0, 0, background};
        Add(p, st.inactive ? RadioBorderOff : RadioBorder, borderW);
        Add(p, Glow.At(D), hotRing);
        Add(p, face.At(D), faceW);
        Add(p, st.inactive ? RadioDotOff : (st.hot ? DotHot : DotNormal).At(F), dot);
        out.push_back(p);
      }
    }
  }
  return out;
}
