#pragma once
#include "widgets/ZelLineShape.h"

#include <QPen>
#include <QWidget>

// A schematic line of a device page: vertical, horizontal, diagonal or at any angle, with end
// symbols, an inverter mark and an arrowhead.
class VZelLine : public QWidget {
  Q_OBJECT
public:
  explicit VZelLine(QWidget* parent = nullptr);

  const VZelLineProps& Props() const { return props_; }
  void SetOrientation(VZelLineOrientation v) { Set(props_.Orientation, v); }
  // Stored modulo 3600, the sign kept.
  void SetOrientationAngle(int32_t tenths) { Set(props_.OrientationAngle, NormaliseLineAngle(tenths)); }
  void SetEndingLeftTopKind(VZelLineEndingKind v) { Set(props_.EndingLeftTopKind, v); }
  void SetNegationPos(int32_t v) { Set(props_.NegationPos, v); }
  void SetArrowPos(int32_t v) { Set(props_.ArrowPos, v); }
  void SetPen(const QPen& pen);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  template <class T> void Set(T& field, T value)
  {
    if (field == value) return;
    field = value;
    update();
  }

  VZelLineProps props_;
  QPen pen_{Qt::black, 1};
};
