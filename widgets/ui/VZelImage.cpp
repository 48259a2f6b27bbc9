/*
 * Holds equally sized pictures in a list and shows one of them in a widget, stretched or greyed as
 * needed. Each edit of the list emits Changed, which the widget answers by dropping its prepared
 * picture, applying the cache policy and repainting. PreparePicture does the whole conversion and
 * stores the result in picture_; paintEvent uses a kept picture or prepares one for that paint
 * alone.
 */
#include "widgets/ui/VZelImage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

std::optional<int> g_depthOverride;

// The override wins over the real screen; with no primary screen the depth counts as 32.
int ScreenDepth()
{
  if (g_depthOverride) return *g_depthOverride;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 32;
}

QRgb Rgb24(QRgb c) { return c & 0xFFFFFF; }

} // namespace

VZelImageList::VZelImageList(int width, int height, QObject* owner) : QObject(owner), width_(width), height_(height) {}

void VZelImageList::SetBkColor(QRgb color)
{
  // bkColor_ is held without alpha, so colours that differ in alpha alone count as equal and emit
  // nothing.
  if (Rgb24(color) == bkColor_) return;
  bkColor_ = Rgb24(color);
  emit Changed();
}

void VZelImageList::Add(const QImage& image)
{
  // Each stored picture has the list's size, which VZelImage relies on when it sizes its canvas.
  // The scaling does not keep the aspect ratio.
  images_.push_back(image.size() == QSize(width_, height_) ? image : image.scaled(width_, height_));
  emit Changed();
}

void VZelImageList::Replace(int index, const QImage& image)
{
  // An index outside the list is ignored without a signal.
  if (index < 0 || index >= Count()) return;
  images_[index] = image.size() == QSize(width_, height_) ? image : image.scaled(width_, height_);
  emit Changed();
}

void VZelImageList::Clear()
{
  images_.clear();
  emit Changed();
}

void VZelImageList::Draw(QPainter& painter, int index, int x, int y) const
{
  if (index >= 0 && index < Count()) painter.drawImage(x, y, images_[index]);
}

QImage StretchPixels(const QImage& source, int w, int h)
{
  const QImage src = source.convertToFormat(QImage::Format_RGB32);
  QImage out(w, h, QImage::Format_RGB32);
  // The 64-bit sizes keep y * sh and x * sw from overflowing. Stretching 16 columns to 24, the
  // last one takes 23 * 16 / 24 = 15, so the index stays inside the source.
  const long long sw = src.width(), sh = src.height();
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(static_cast<int>(y * sh / h)));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = in[x * sw / w];
  }
  return out;
}

void GrayPixels(QImage& image, QRgb background, QRgb threshold, const GrayColors& colors)
{
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  const QRgb shadow = 0xFF000000 | Rgb24(colors.Shadow), face = 0xFF000000 | Rgb24(colors.Face),
             highlight = 0xFF000000 | Rgb24(colors.Highlight);
  // Going upwards, the row below is already converted when a highlight is written into it, so the
  // highlight is not taken for a source pixel later.
  for (int y = h - 1; y >= 0; --y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    auto* below = y + 1 < h ? reinterpret_cast<QRgb*>(image.scanLine(y + 1)) : nullptr;
    for (int x = 0; x < w; ++x) {
      const QRgb p = Rgb24(line[x]);
      bool dark = false;
      // The background is tested first, so a black background becomes face and not shadow.
      if (p != Rgb24(background))
        dark = p == 0 || (qRed(p) <= qRed(threshold) && qGreen(p) <= qGreen(threshold) && qBlue(p) <= qBlue(threshold));
      line[x] = dark ? shadow : face;
      if (dark && below && x + 1 < w && below[x + 1] != shadow) below[x + 1] = highlight;
    }
  }
}

VZelImage::VZelImage(QWidget* parent) : QWidget(parent)
{
  resize(16, 16);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

VZelImage::~VZelImage()
{
  picture_.reset();
  // Detaching also cuts the connection to the list.
  SetImageList(nullptr);
}

void VZelImage::SetScreenDepthOverride(std::optional<int> depth) { g_depthOverride = depth; }

void VZelImage::SetImageList(VZelImageList* list)
{
  if (list == list_.data()) return;
  if (link_) disconnect(link_);
  list_ = list;
  if (list) link_ = connect(list, &VZelImageList::Changed, this, &VZelImage::Changed);
  Changed();
}

void VZelImage::SetImageIndex(int index)
{
  // The index is not checked against the list here; PreparePicture yields a null image while it is
  // out of range.
  if (index == index_) return;
  index_ = index;
  Changed();
}

void VZelImage::SetSaveMemory(VZelImage_SaveMemory policy)
{
  if (policy == saveMemory_) return;
  saveMemory_ = policy;
  Changed();
}

void VZelImage::SetStretch(bool stretch)
{
  if (stretch == stretch_) return;
  stretch_ = stretch;
  Changed();
}

void VZelImage::SetTransparent(bool transparent)
{
  if (transparent == transparent_) return;
  transparent_ = transparent;
  // The prepared picture does not depend on this flag, so a repaint is enough and the cache stays.
  setAutoFillBackground(!transparent);
  update();
}

void VZelImage::Changed()
{
  // This must come first, because UpdateCache leaves an existing picture as it is.
  picture_.reset();
  UpdateCache();
  update();
}

bool VZelImage::IsConverted() const
{
  // The grey look counts as a conversion even at the original size.
  if (!isEnabled()) return true;
  return stretch_ && list_ && (list_->Width() != width() || list_->Height() != height());
}

void VZelImage::UpdateCache()
{
  bool keep = false;
  if (list_) {
    // The policy names tell when memory is saved: vziNever keeps the picture, vziAlways drops it,
    // and the two between keep only a converted one, vziChanged8 just at a depth of 8.
    switch (saveMemory_) {
    case vziNever: keep = true; break;
    case vziChanged: keep = IsConverted(); break;
    case vziChanged8: keep = IsConverted() && ScreenDepth() == 8; break;
    case vziAlways: keep = false; break;
    }
  }
  if (!keep) picture_.reset();
  else if (!picture_) PreparePicture();
}

QImage VZelImage::PreparePicture()
{
  if (isHidden() || !list_ || index_ < 0 || index_ >= list_->Count()) {
    picture_.reset();
    return {};
  }
  // This is the colour made transparent at the end. When disabled it is the button colour, since
  // GrayPixels turns the background into face.
  const QRgb background = isEnabled() ? Rgb24(list_->BkColor()) : Rgb24(palette().color(QPalette::Button).rgb());
  QImage image(list_->Width(), list_->Height(), QImage::Format_RGB32);
  image.fill(QColor::fromRgb(background));
  {
    QPainter p(&image);
    list_->Draw(p, index_, 0, 0);
  }
  // Stretching comes before greying, so the highlights stay one pixel wide at the final size.
  if (stretch_ && (list_->Width() != width() || list_->Height() != height()))
    image = StretchPixels(image, width(), height());
  if (!isEnabled())
    GrayPixels(image, list_->BkColor(), grayDarkerThan_,
               {palette().color(QPalette::Dark).rgb(), palette().color(QPalette::Button).rgb(),
                palette().color(QPalette::Light).rgb()});
  // The background colour shows what lies behind the control.
  QImage picture = image.convertToFormat(QImage::Format_ARGB32);
  // The match is by exact colour, so pixels of the picture itself that have this colour become
  // transparent too.
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if (Rgb24(line[x]) == background) line[x] = 0;
  }
  picture_ = picture;
  return picture;
}

void VZelImage::paintEvent(QPaintEvent*)
{
  // The screen depth can change without a call to Changed, so this policy is checked again at each
  // paint.
  if (saveMemory_ == vziChanged8) UpdateCache();
  const bool wasPrepared = picture_.has_value();
  if (!wasPrepared) PreparePicture();
  if (picture_) {
    QPainter p(this);
    p.drawImage(0, 0, *picture_);
  }
  // A picture made only for this paint is released again, as the policy did not ask to keep it.
  if (!wasPrepared) picture_.reset();
}

void VZelImage::changeEvent(QEvent* e)
{
  QWidget::changeEvent(e);
  // The enabled state decides both the grey look and whether the picture counts as converted.
  if (e->type() == QEvent::EnabledChange) Changed();
}

void VZelImage::showEvent(QShowEvent*) { Changed(); }
void VZelImage::hideEvent(QHideEvent*) { Changed(); }

void VZelImage::mousePressEvent(QMouseEvent* e)
{
  pressed_ = e->button() == Qt::LeftButton;
  OnMouseDown(this, e->button(), e->position().toPoint());
}

void VZelImage::mouseReleaseEvent(QMouseEvent* e)
{
  // A click needs a left press followed by a left release inside the widget.
  const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressed_ = false;
  if (click) OnClick(this);
}

// pressed_ is not set here, so the release that ends a double click does not raise OnClick again.
void VZelImage::mouseDoubleClickEvent(QMouseEvent*) { OnDblClick(this); }

#include "moc_VZelImage.cpp"
