#pragma once
#include <QLabel>

namespace platform {

// A caption drawn turned by a multiple of 90 degrees, for the narrow column heads of device pages.
// It is a label, so the form translator gives it its text like any other caption. The angle counts
// counter-clockwise: 90 reads from bottom to top, 270 from top to bottom.
class RotatedLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
public:
  explicit RotatedLabel(QWidget* parent = nullptr, int angle = 90);

  int Angle() const { return angle_; }
  // Other angles are rounded to the nearest quarter turn.
  void SetAngle(int angle);
  bool Upright() const { return angle_ == 0 || angle_ == 180; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  int angle_ = 90;
};

} // namespace platform
