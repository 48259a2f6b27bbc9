/*
 * Checks picture stretching, the grey disabled look and the image control that shows one picture
 * of a list. The pixel tests call StretchPixels and GrayPixels on small images built in memory, so
 * expected colours can be worked out by hand. The fixture tests join a one-picture list to a
 * control and look at the result through PreparePicture, IsPrepared or a rendered copy. Its shared
 * picture is white with one red row, which serves as a marker for position and scaling.
 */
#include "widgets/ui/VZelImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kShadow = 0x808080, kFace = 0xD4D0C8, kHighlight = 0xFFFFFF;
const GrayColors kColors{kShadow, kFace, kHighlight};
// Only the green part, 0xBF, separates the cases below: green 0xC0 turns to face, while 0xBF
// itself still counts as dark.
constexpr QRgb kThreshold = 0xFFBFFF;

// pixel() returns an opaque alpha byte for RGB32, so it is masked off to compare with plain
// 0xRRGGBB constants.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

QImage Filled(int w, int h, QRgb c)
{
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor::fromRgb(c));
  return img;
}

TEST(ImagePixels, StretchTakesTheNearestSourcePixel)
{
  QImage src(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) src.setPixel(x, y, qRgb(x * 10, y * 10, 0));
  // Doubling the width shows each source column twice: x = 7 comes from column 3, whose red is 30.
  const QImage wide = StretchPixels(src, 32, 16);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(qRed(wide.pixel(x, 5)), (x / 2) * 10) << x;
  EXPECT_EQ(qGreen(wide.pixel(7, 5)), 50);
  const QImage small = StretchPixels(src, 5, 3);
  // Integer division picks the source pixel: 4 * 16 / 5 is 12 and 2 * 16 / 3 is 10.
  EXPECT_EQ(At(small, 4, 2), At(src, 4 * 16 / 5, 2 * 16 / 3));
}

TEST(ImagePixels, DisabledLookByGreenAtTheDefaultThreshold)
{
  struct Case {
    QRgb pixel, expected;
  } cases[] = {
      {0x00C000, kFace},   {0x00BF00, kShadow}, {0xFFBFFF, kShadow},
      {0xFFC0FF, kFace},   {0x000000, kShadow}, {0x123456, kShadow},
  };
  for (const Case& c : cases) {
    QImage img = Filled(1, 1, c.pixel);
    // The background passed here matches none of the case pixels, so the threshold alone decides.
    GrayPixels(img, 0xFF00FF, kThreshold, kColors);
    EXPECT_EQ(At(img, 0, 0), c.expected) << std::hex << c.pixel;
  }
  // The list's background becomes face even when it is black.
  QImage black = Filled(1, 1, 0x000000);
  GrayPixels(black, 0x000000, kThreshold, kColors);
  EXPECT_EQ(At(black, 0, 0), kFace);
}

TEST(ImagePixels, DarkPixelLightsItsLowerRightNeighbourOnly)
{
  QImage img = Filled(4, 4, 0xFFFFFF);
  img.setPixel(1, 1, 0);   // lights (2, 2)
  img.setPixel(3, 0, 0);   // rightmost column: none
  img.setPixel(0, 3, 0);   // bottom row: none
  img.setPixel(2, 1, 0);   // its neighbour (3, 2) becomes highlight
  img.setPixel(0, 2, 0);   // its neighbour (1, 3) would be...
  img.setPixel(1, 3, 0);   // ...but is dark itself and stays dark
  GrayPixels(img, 0xFF00FF, kThreshold, kColors);
  EXPECT_EQ(At(img, 2, 2), kHighlight);
  EXPECT_EQ(At(img, 3, 2), kHighlight);
  EXPECT_EQ(At(img, 1, 3), kShadow);
  EXPECT_EQ(At(img, 3, 1), kFace);
  EXPECT_EQ(At(img, 0, 0), kFace);
  int highlights = 0;
  // Counting over the whole image catches a highlight at a place that the single checks above do
  // not look at.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) highlights += At(img, x, y) == kHighlight;
  EXPECT_EQ(highlights, 2);
}

struct ImageFixture : ::testing::Test {
  QWidget parent;
  // Both objects are created under parent, and the fixture deletes neither itself.
  VZelImageList* list = new VZelImageList(16, 16, &parent);
  VZelImage* image = new VZelImage(&parent);
  ImageFixture()
  {
    list->SetBkColor(0xFFFFFF);
    QImage pic = Filled(16, 16, 0xFFFFFF);
    for (int x = 0; x < 16; ++x) pic.setPixel(x, 8, qRgb(255, 0, 0));
    list->Add(pic);
    image->SetImageList(list);
  }
  QImage Painted()
  {
    QImage out(image->size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    // DrawChildren alone leaves out the window background, so places the control does not paint
    // keep the white fill.
    image->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
  }
};

TEST_F(ImageFixture, IndexOutsideTheListShowsNothing)
{
  // The list holds one picture, so 1 is the first index past its end.
  for (int index : {-1, 1}) {
    image->SetImageIndex(index);
    EXPECT_TRUE(image->PreparePicture().isNull());
    EXPECT_FALSE(image->IsPrepared());
  }
  image->SetImageIndex(0);
  EXPECT_FALSE(image->PreparePicture().isNull());
}

TEST_F(ImageFixture, FreedListIsForgotten)
{
  image->SetImageIndex(0);
  delete list;
  EXPECT_EQ(image->ImageList(), nullptr);
  EXPECT_TRUE(image->PreparePicture().isNull());
}

TEST_F(ImageFixture, StretchFillsTheControlOrDrawsUnscaled)
{
  image->SetImageIndex(0);
  // At double width, column 31 comes from source column 15, still on the red row.
  image->resize(32, 16);
  EXPECT_EQ(At(Painted(), 31, 8), 0xFF0000u);
  image->SetStretch(false);
  // Unscaled, the picture covers columns 0 to 15, and column 16 keeps the white fill.
  const QImage plain = Painted();
  EXPECT_EQ(At(plain, 15, 8), 0xFF0000u);
  EXPECT_EQ(At(plain, 16, 8), 0xFFFFFFu);
}

TEST_F(ImageFixture, CachePolicyDecidesWhatStaysPrepared)
{
  image->SetImageIndex(0);
  image->SetSaveMemory(vziNever);
  EXPECT_TRUE(image->IsPrepared());
  Painted();
  EXPECT_TRUE(image->IsPrepared());

  list->Replace(0, Filled(16, 16, 0x00FF00)); // a change of the list's contents prepares anew
  EXPECT_EQ(image->PreparePicture().pixel(3, 3) & 0xFFFFFF, 0x00FF00u);
  // The index stays 0 throughout: it points at nothing after Clear and is valid again once a
  // picture is added.
  list->Clear();
  EXPECT_FALSE(image->IsPrepared());
  list->Add(Filled(16, 16, 0x0000FF));
  EXPECT_TRUE(image->IsPrepared());

  image->SetSaveMemory(vziAlways);
  EXPECT_FALSE(image->IsPrepared());
  Painted();
  EXPECT_FALSE(image->IsPrepared());

  image->SetSaveMemory(vziChanged);
  EXPECT_FALSE(image->IsPrepared()); // plain picture of the list's size
  image->setEnabled(false);
  EXPECT_TRUE(image->IsPrepared()); // converted

  image->SetSaveMemory(vziChanged8);
  // The override takes the place of the real screen depth, so the result does not depend on the
  // machine. Changed() follows it so that the image decides again under the new depth.
  VZelImage::SetScreenDepthOverride(32);
  image->Changed();
  EXPECT_FALSE(image->IsPrepared());
  VZelImage::SetScreenDepthOverride(8);
  image->Changed();
  EXPECT_TRUE(image->IsPrepared());
  // The override is static and would carry over into later tests if it stayed set.
  VZelImage::SetScreenDepthOverride(std::nullopt);
}

TEST_F(ImageFixture, DisabledControlShowsTheGreyLook)
{
  image->SetImageIndex(0);
  image->setEnabled(false);
  const QImage pic = image->PreparePicture();
  // Read after disabling, because the palette colour depends on the enabled state.
  const QRgb shadow = image->palette().color(QPalette::Dark).rgb() & 0xFFFFFF;
  EXPECT_EQ(pic.pixel(4, 8) & 0xFFFFFF, shadow); // red has green 0: dark
  EXPECT_EQ(qAlpha(pic.pixel(4, 2)), 0);         // face is the transparent colour
}

} // namespace
