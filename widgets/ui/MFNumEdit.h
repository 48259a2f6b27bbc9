#pragma once
#include "widgets/ui/MFEdit.h"

class QFrame;
class QSlider;
class QToolButton;
class TMFCustomNumEdit;

enum class TTrackBarOrientation { trHorizontal, trVertical };

// The value strip under the numeric editor's text; the mouse picks a value on it.
class TMFNumEditGauge : public QWidget {
  Q_OBJECT
public:
  explicit TMFNumEditGauge(TMFCustomNumEdit& edit);

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void Pick(int x);
  TMFCustomNumEdit& edit_;
  bool captured_ = false;
};

// A numeric editor: clamping to a range, a fixed number of decimals, a unit after the number,
// up-down buttons and keys, a gauge strip and a drop-down track bar.
class TMFCustomNumEdit : public TMFCustomEdit {
  Q_OBJECT
public:
  explicit TMFCustomNumEdit(QWidget* parent = nullptr);
  ~TMFCustomNumEdit() override;

  // The number as the text shows it.
  double Value();
  void SetValue(double value);
  double MinValue() const { return min_; }
  void SetMinValue(double v);
  double MaxValue() const { return max_; }
  void SetMaxValue(double v);
  double Increment = 1;
  int Precision() const { return precision_; }
  void SetPrecision(int precision);
  void SetValueUnit(const std::string& unit);
  bool EditorEnabled = false;
  double IncrementGauge = 0;
  int TrackBarWidth() const { return trackBarWidth_; }
  void SetTrackBarWidth(int w);
  bool DroppedDown() const { return droppedDown_; }
  bool DropDownOpen() const override { return droppedDown_; }

  // The value the gauge shows, and its range.
  void StepUp();
  void StepDown();
  TMFNumEditGauge* Gauge() const { return gauge_; }
  QWidget* Popup() const { return popup_; }
  QSlider* TrackBar() const { return track_; }
  QToolButton* DropButton() const { return dropButton_; }

protected:
  void Changed() override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class TMFNumEditGauge;
  std::string Format(double v) const;
  void WriteText(double v, bool keepCaret);
  double CurrentValue();
  void Relayout();
  void OpenPopup(QPoint globalPos);
  void TrackTo(QPoint globalPos);
  void ClosePopup();

  double value_ = 0;
  double min_ = 0;
  double max_ = 100;
  int precision_ = 2;
  std::string unit_;
  double gaugeMin_ = 0;
  double gaugeMax_ = 0;
  double gaugeCentre_ = 0;
  QColor gaugeBegin_;
  QColor gaugeEnd_;
  int gaugeHeight_ = 3;
  bool trackBarEnabled_ = true;
  TTrackBarOrientation orientation_ = TTrackBarOrientation::trHorizontal;
  int trackBarWidth_ = 125;
  bool droppedDown_ = false;
  bool writing_ = false;

  QFrame* panel_;
  QWidget* upDown_;
  QToolButton* up_;
  QToolButton* down_;
  QToolButton* dropButton_;
  TMFNumEditGauge* gauge_;
  QFrame* popup_;
  QSlider* track_;
};

class TMFNumEdit : public TMFCustomNumEdit {
  Q_OBJECT
public:
  using TMFCustomNumEdit::TMFCustomNumEdit;
};
