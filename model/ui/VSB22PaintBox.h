#pragma once
#include "model/VSettingByte.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <string>

class QPainter;

// Two threshold bytes drawn as three coloured zones (low, medium, high) on a vertical scale from
// Min to Max, with marks at the scale's ends, at zero and at the two thresholds. A dependant of the
// first threshold (L); it reads the second (H) directly. The paint box is not owned.
class VSB22PaintBox : public VSettingByteDependant {
public:
  VSB22PaintBox(VSettingByte& byte, QWidget* paintBox, VSettingByte& secondByte, int min, int max,
                std::string keyPrefix);
  ~VSB22PaintBox() override;

  uint8_t GetValue() override { return static_cast<VSettingByte&>(*Parent()).GetValue(); }
  bool SetValue(uint8_t) override { return false; }
  // Repaints the diagram.
  bool ShowValue() override;
  bool LanguageChanged() override;

  // The diagram as the paint box shows it, at the given size, in the font of the paint box.
  QImage Render(int width, int height) const;

private:
  void Paint(QPainter& painter) const;

  QPointer<QWidget> PaintBox;
  VSettingByte& SecondByte;
  int Min, Max;
  std::string KeyPrefix;
  // Texts in the interface's code page; empty until the first language pass.
  std::string LLabel, HLabel, Units, Low, Medium, High;
};
