#include "foundation/ZelThemedField.h"

#include <gtest/gtest.h>
#include <map>

namespace {

constexpr TColor Rgb(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }
constexpr TColor Parent = Rgb(236, 233, 216);

std::map<std::pair<int, int>, TColor> Compose(const std::vector<VZelThemedPixel>& pixels)
{
  std::map<std::pair<int, int>, TColor> out;
  for (const VZelThemedPixel& p : pixels) {
    EXPECT_TRUE(out.emplace(std::pair{p.x, p.y}, ComposeThemedPixel(p, Parent)).second) << p.x << "," << p.y;
  }
  return out;
}

int Green(TColor c) { return int((c >> 8) & 0xFF); }
int Red(TColor c) { return int(c & 0xFF); }

TEST(ThemedCheck, ThirteenPixelsHaveAOnePixelBorderAroundAShadedFace)
{
  const auto px = Compose(ThemedCheckPixels(13, {}));
  ASSERT_EQ(px.size(), 169u);
  for (const auto& at : {std::pair{0, 0}, std::pair{12, 5}, std::pair{6, 12}}) EXPECT_EQ(px.at(at), Rgb(28, 81, 128));
  // The face runs from the darker end of its gradient at the upper left to the lighter one.
  EXPECT_LT(Red(px.at({1, 1})), Red(px.at({11, 11})));
  EXPECT_NE(px.at({6, 6}), Rgb(28, 81, 128));
}

TEST(ThemedCheck, MarkHotGlowAndDisabledLook)
{
  const auto checked = Compose(ThemedCheckPixels(13, {.checked = true}));
  int marks = 0;
  for (const auto& [at, c] : checked) marks += c == Rgb(33, 161, 33);
  EXPECT_GT(marks, 10);
  EXPECT_EQ(checked.at({4, 7}), Rgb(33, 161, 33));

  const auto hot = Compose(ThemedCheckPixels(13, {.hot = true}));
  const auto plain = Compose(ThemedCheckPixels(13, {}));
  // The band of 3 pixels from the field's edge glows; the border takes the outer one.
  EXPECT_NE(hot.at({1, 6}), plain.at({1, 6}));
  EXPECT_NE(hot.at({2, 6}), plain.at({2, 6}));
  EXPECT_EQ(hot.at({3, 6}), plain.at({3, 6}));
  EXPECT_EQ(hot.at({6, 6}), plain.at({6, 6})); // the centre keeps the face

  const auto off = Compose(ThemedCheckPixels(13, {.checked = true, .inactive = true}));
  EXPECT_EQ(off.at({0, 0}), Rgb(202, 200, 187));
  EXPECT_EQ(off.at({4, 7}), Rgb(202, 200, 187));
  EXPECT_EQ(off.at({9, 9}), Rgb(255, 255, 255));
}

TEST(ThemedRadio, RoundBorderFaceAndDot)
{
  const auto plain = Compose(ThemedRadioPixels(13, {}));
  EXPECT_EQ(plain.count({0, 0}), 0u); // the corner lies outside the circle
  ASSERT_EQ(plain.count({6, 0}), 1u);
  ASSERT_EQ(plain.count({6, 6}), 1u);
  EXPECT_GT(Red(plain.at({6, 6})), 200); // the light face

  const auto checked = Compose(ThemedRadioPixels(13, {.checked = true}));
  EXPECT_GT(Green(checked.at({6, 6})), Red(checked.at({6, 6})) + 50); // the green dot

  // Mirrors of one eighth: the coverage is symmetric about the centre lines and the diagonal,
  // while each pixel keeps its own shading.
  std::map<std::pair<int, int>, double> shown;
  for (const VZelThemedPixel& p : ThemedRadioPixels(13, {})) shown[{p.x, p.y}] = p.background;
  for (const auto& [at, background] : shown) {
    EXPECT_DOUBLE_EQ(shown.at({12 - at.first, at.second}), background);
    EXPECT_DOUBLE_EQ(shown.at({at.second, at.first}), background);
  }
  EXPECT_NE(plain.at({6, 1}), plain.at({6, 11}));

  const auto off = Compose(ThemedRadioPixels(13, {.checked = true, .inactive = true}));
  EXPECT_EQ(off.at({2, 6}), Parent); // the face shows the parent's background
  EXPECT_EQ(off.at({6, 6}), Rgb(192, 191, 181));
}

} // namespace
