#pragma once
#include "platform/Event.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

// A list of equally sized pictures with a background colour, shared by image controls.
class VZelImageList : public QObject {
  Q_OBJECT
public:
  VZelImageList(int width, int height, QObject* owner = nullptr);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // The colour behind the pictures (its alpha is ignored).
  QRgb BkColor() const { return bkColor_; }
  void SetBkColor(QRgb color);
  // Pictures of another size are scaled to the list's.
  void Add(const QImage& image);
  void Replace(int index, const QImage& image);
  void Clear();
  // Draws picture `index` with its transparency at (x, y).
  void Draw(QPainter& painter, int index, int x, int y) const;

signals:
  void Changed();

private:
  int width_;
  int height_;
  QRgb bkColor_ = 0xFFFFFF;
  std::vector<QImage> images_;
};

// When the prepared picture is kept between paints.
enum VZelImage_SaveMemory { vziNever, vziChanged, vziChanged8, vziAlways };

// Nearest-neighbour resampling to w x h: destination (x, y) takes source (x * sw / w, y * sh / h).
QImage StretchPixels(const QImage& source, int w, int h);

// The system colours of the disabled look.
struct GrayColors {
  QRgb Shadow;
  QRgb Face;
  QRgb Highlight;
};
// The two-tone disabled look, in place: the list's background and light pixels become face, black
// pixels and those at or below the threshold in every component become shadow, and a shadow pixel
// lights its lower-right neighbour unless that one is shadow too (taken row by row from the bottom).
void GrayPixels(QImage& image, QRgb background, QRgb threshold, const GrayColors& colors);

// Shows one picture of an image list, stretched to its size and in a grey look when disabled.
class VZelImage : public QWidget {
  Q_OBJECT
public:
  explicit VZelImage(QWidget* parent = nullptr);
  ~VZelImage() override;

  VZelImageList* ImageList() const { return list_.data(); }
  void SetImageList(VZelImageList* list);
  int ImageIndex() const { return index_; }
  void SetImageIndex(int index);
  void SetSaveMemory(VZelImage_SaveMemory policy);
  void SetStretch(bool stretch);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  // Drops the prepared picture, applies the cache policy and repaints.
  void Changed();
  // The picture as it is painted (transparent where the background shows), or a null image.
  QImage PreparePicture();
  bool IsPrepared() const { return picture_.has_value(); }

  platform::Event<void(VZelImage*)> OnClick;
  platform::Event<void(VZelImage*)> OnDblClick;
  platform::Event<void(VZelImage*, Qt::MouseButton, QPoint)> OnMouseDown;

  // Tests set the screen depth the cache policy sees.
  static void SetScreenDepthOverride(std::optional<int> depth);

protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  bool IsConverted() const;
  void UpdateCache();

  QPointer<VZelImageList> list_;
  QMetaObject::Connection link_;
  int index_ = -1;
  VZelImage_SaveMemory saveMemory_ = vziChanged8;
  QRgb grayDarkerThan_ = qRgb(0xFF, 0xBF, 0xFF);
  bool stretch_ = true;
  bool transparent_ = true;
  std::optional<QImage> picture_;
  bool pressed_ = false;
};
