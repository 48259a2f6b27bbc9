#pragma once
#include "platform/Event.h"
#include "widgets/ZelGaugeValues.h"

#include <QColor>
#include <QWidget>
#include <string>
#include <utility>

enum VZelGaugeKind { vgkText, vgkHorizontalBar, vgkVerticalBar, vgkPie, vgkNeedle };
enum class VZelGaugeBorderStyle { None, Single };

// The colours and text of one paint, which OnGetColors may change. An invalid colour is "none":
// no background (Color) or no text (FontColor).
struct VZelGaugePaintColors {
  QColor ForeColor;
  QColor BackColor;
  QColor Color;
  QColor FrameColor;
  QColor FontColor;
  std::string Text; // 8-bit, user-interface code page
};

// A progress gauge: a bar, pie, needle or text alone, with the position mapped onto a displayed
// range as centred text that turns to the inverse colour over dark parts.
class VZelGauge : public QWidget {
  Q_OBJECT
public:
  explicit VZelGauge(QWidget* parent = nullptr);

  VZelGaugeKind Kind() const { return kind_; }
  void SetKind(VZelGaugeKind kind);
  const VZelGaugeValues& Values() const { return values_; }
  int32_t Progress() const { return values_.Progress(); }
  void SetMinValue(int32_t v) { Refresh(values_.SetMinValue(v)); }
  void SetMaxValue(int32_t v) { Refresh(values_.SetMaxValue(v)); }
  void SetProgress(int32_t v) { Refresh(values_.SetProgress(v)); }
  void SetShowMinValue(int32_t v) { Refresh(values_.SetShowMinValue(v)); }
  void SetShowMaxValue(int32_t v) { Refresh(values_.SetShowMaxValue(v)); }
  void SetDigitsAfterPoint(int v) { Refresh(values_.SetDigitsAfterPoint(v)); }
  void SetUnits(const std::string& units) { Refresh(values_.SetUnits(units)); }
  void SetAutoShowVals(bool on) { values_.AutoShowVals = on; }
  void SetShowText(bool on) { Refresh(std::exchange(showText_, on) != on); }
  void SetBorderStyle(VZelGaugeBorderStyle s) { Refresh(std::exchange(border_, s) != s); }
  void SetForeColor(const QColor& c) { Refresh(std::exchange(foreColor_, c) != c); }
  void SetBackColor(const QColor& c) { Refresh(std::exchange(backColor_, c) != c); }
  // An invalid colour draws the gauge without background.
  void SetColor(const QColor& c) { Refresh(std::exchange(color_, c) != c); }
  void SetFontColor(const QColor& c) { Refresh(std::exchange(fontColor_, c) != c); }

  // The text as it would be shown now (before OnGetColors).
  std::string FormatText() const;
  // How often the gauge asked to be repainted; a setter that changes nothing does not.
  int RefreshCount() const { return refreshes_; }
  // The picture of one paint.
  QImage Render();

  platform::Event<void(VZelGauge*, VZelGaugePaintColors&)> OnGetColors;

protected:
  void paintEvent(QPaintEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  void Refresh(bool changed);
  // Draws the kind; in the mask pass every area is white where its colour is dark, else black.
  void PaintKind(QPainter& p, const VZelGaugePaintColors& c, bool mask);

  VZelGaugeKind kind_ = vgkHorizontalBar;
  VZelGaugeValues values_;
  bool showText_ = true;
  VZelGaugeBorderStyle border_ = VZelGaugeBorderStyle::Single;
  QColor foreColor_ = Qt::black;
  QColor backColor_ = Qt::white;
  QColor color_;
  QColor fontColor_ = Qt::black;
  int refreshes_ = 0;
};
