/*
 * A numeric editor with up and down buttons, an optional gauge along the bottom and a slider that
 * pops up while a button is held. The parsing, clamping, stepping and position arithmetic is done
 * by the NumEdit functions; the code here joins them to the widgets. Gauge, slider and step
 * buttons all change the number through SetValue, which clamps, rewrites the text and raises
 * OnChange, while typed text arrives through Changed. The writing_ flag keeps those two paths from
 * feeding each other.
 */
#include "widgets/ui/MFNumEdit.h"

#include "foundation/ZelFormatSettings.h"
#include "widgets/NumEditValues.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolButton>

namespace {

constexpr int kUpDownWidth = 11;
constexpr int kButtonWidth = 11;
constexpr int kPopupBorder = 4;

// Read at each use, so a changed separator applies from the next parse or format on.
char Separator() { return ZelFormatSettings().DecimalSeparator; }

QToolButton* SmallButton(QWidget* parent, Qt::ArrowType arrow)
{
  auto* b = new QToolButton(parent);
  b->setArrowType(arrow);
  // A click must not take the focus from the editor, or its focusOutEvent would run and correct
  // the text halfway through an edit.
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoRaise(true);
  return b;
}

} // namespace

// TMFNumEditGauge

TMFNumEditGauge::TMFNumEditGauge(TMFCustomNumEdit& edit) : QWidget(&edit), edit_(edit)
{
  // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself
  // before drawing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

void TMFNumEditGauge::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), edit_.palette().color(QPalette::Base));
  p.setPen(edit_.palette().color(QPalette::Button));
  // With a one-pixel pen drawRect reaches one pixel past the given width and height, hence the -1.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const NumEditGaugeRange range = NumEditGaugeBounds(edit_.min_, edit_.max_, edit_.gaugeMin_, edit_.gaugeMax_);
  const NumEditGaugeBar bar = NumEditGaugeLayout(edit_.value_, range, edit_.gaugeCentre_, width());
  const QColor& a = edit_.gaugeBegin_;
  const QColor& b = edit_.gaugeEnd_;
  const QColor colour(NumEditGaugeChannel(a.red(), b.red(), bar.colorStep),
                      NumEditGaugeChannel(a.green(), b.green(), bar.colorStep),
                      NumEditGaugeChannel(a.blue(), b.blue(), bar.colorStep));
  if (bar.drawn && bar.to > bar.from) p.fillRect(QRect(bar.from, 1, bar.to - bar.from, height() - 2), colour);
  if (bar.hasCentre) {
    p.setPen(edit_.palette().color(QPalette::WindowText));
    p.drawLine(bar.centre, 0, bar.centre, height() - 1);
  }
}

void TMFNumEditGauge::Pick(int x)
{
  // The same bounds as in paintEvent, so a click is measured on the scale that is drawn.
  const NumEditGaugeRange range = NumEditGaugeBounds(edit_.min_, edit_.max_, edit_.gaugeMin_, edit_.gaugeMax_);
  // Written as a negated comparison, so a NaN span is refused along with an empty or reversed one.
  if (edit_.gaugeHeight_ == 0 || !(range.max - range.min > 0)) return;
  edit_.SetValue(NumEditGaugeValueAt(x, width(), range, edit_.IncrementGauge));
}

void TMFNumEditGauge::mousePressEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton) return;
  captured_ = true;
  // The mouse reason keeps focusInEvent from selecting the text during the drag; the release does
  // that instead.
  edit_.setFocus(Qt::MouseFocusReason);
  Pick(int(e->position().x()));
}

void TMFNumEditGauge::mouseMoveEvent(QMouseEvent* e)
{
  if (captured_) Pick(int(e->position().x()));
}

void TMFNumEditGauge::mouseReleaseEvent(QMouseEvent* e)
{
  if (!captured_ || e->button() != Qt::LeftButton) return;
  captured_ = false;
  if (edit_.AutoSelect) edit_.selectAll();
}

// TMFCustomNumEdit

TMFCustomNumEdit::TMFCustomNumEdit(QWidget* parent)
    : TMFCustomEdit(parent), gaugeBegin_(QApplication::palette().color(QPalette::Highlight)),
      gaugeEnd_(gaugeBegin_), panel_(new QFrame(this)), upDown_(new QWidget(panel_)),
      up_(SmallButton(upDown_, Qt::UpArrow)), down_(SmallButton(upDown_, Qt::DownArrow)), dropButton_(SmallButton(this, Qt::DownArrow)),
      gauge_(new TMFNumEditGauge(*this)), popup_(new QFrame(this, Qt::Tool | Qt::FramelessWindowHint |
                                                                     Qt::WindowStaysOnTopHint |
                                                                     Qt::WindowDoesNotAcceptFocus)),
      track_(new QSlider(Qt::Horizontal, popup_))
{
  dropButton_->setParent(panel_);
  panel_->setAutoFillBackground(true);
  panel_->setBackgroundRole(QPalette::Button);
  panel_->setCursor(Qt::ArrowCursor);
  // A held button keeps emitting clicked, and each click is one step.
  up_->setAutoRepeat(true);
  down_->setAutoRepeat(true);
  connect(up_, &QToolButton::clicked, this, [this] { StepUp(); });
  connect(down_, &QToolButton::clicked, this, [this] { StepDown(); });
  // The popup lives from press to release on this button, so its mouse events are watched in
  // eventFilter.
  dropButton_->installEventFilter(this);
  // The popup must not activate, or the editor would lose the focus while the user drags.
  popup_->setAttribute(Qt::WA_ShowWithoutActivating);
  popup_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  popup_->setLineWidth(kPopupBorder);
  // The slider counts positions from 0 to 1000, not values; NumEditTrackPosition converts. Ticks
  // every 50 make 20 intervals.
  track_->setRange(0, 1000);
  track_->setTickInterval(50);
  track_->setTickPosition(QSlider::TicksAbove);
  track_->setFocusPolicy(Qt::NoFocus);
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    panel_->setObjectName(name + "_Panel");
    upDown_->setObjectName(name + "_UpDown");
    dropButton_->setObjectName(name + "_SpeedButton2");
    gauge_->setObjectName(name + "_Gauge");
    popup_->setObjectName(name + "_PopupForm");
    track_->setObjectName(name + "_TrackBar");
  });
  setCursor(Qt::ArrowCursor);
  // Shows the starting zero without raising OnChange, which SetValue could do.
  WriteText(0, false);
  Relayout();
}

TMFCustomNumEdit::~TMFCustomNumEdit() = default;

std::string TMFCustomNumEdit::Format(double v) const { return NumEditFormat(v, precision_, unit_, Separator()); }

void TMFCustomNumEdit::WriteText(double v, bool keepCaret)
{
  const int caret = cursorPosition();
  // setText emits textChanged at once. With the flag up, Changed updates the colours but neither
  // parses the formatted text back into value_ nor raises OnChange.
  writing_ = true;
  SetText(Format(v));
  writing_ = false;
  // setText leaves the caret at the end, which would disturb someone typing in the middle.
  if (keepCaret) setCursorPosition(caret);
}

// Reads the number from the text, but may also rewrite it: invalid or out-of-range text is
// replaced by the last good value. Empty text counts as 0 and is left empty.
double TMFCustomNumEdit::CurrentValue()
{
  if (text().isEmpty()) return 0;
  const std::optional<double> parsed = NumEditParse(Text(), unit_, Separator());
  if (parsed && NumEditClamp(*parsed, min_, max_) == *parsed) return *parsed;
  // Not a number, or out of range: the last good value comes back.
  const int caret = cursorPosition();
  value_ = NumEditClamp(value_, min_, max_);
  WriteText(value_, false);
  // One step back, since the rejected character is gone: caret 4 becomes 3, and 0 stays 0.
  setCursorPosition(caret > 0 ? caret - 1 : 0);
  if (droppedDown_) track_->setValue(NumEditTrackPosition(value_, min_, max_, orientation_ == TTrackBarOrientation::trVertical));
  return value_;
}

double TMFCustomNumEdit::Value()
{
  // Formatting and parsing again returns the number as it is displayed, with the digits the
  // precision allows. If that text cannot be parsed, the unformatted number is returned.
  const double v = CurrentValue();
  return NumEditParse(Format(v), unit_, Separator()).value_or(v);
}

void TMFCustomNumEdit::SetValue(double value)
{
  const double previous = value_;
  value_ = NumEditClamp(value, min_, max_);
  // Written even when the value is unchanged, so leftover typed text is replaced by the formatted
  // number.
  WriteText(value_, false);
  if (value == previous) return;
  gauge_->update();
  if (droppedDown_) track_->setValue(NumEditTrackPosition(value_, min_, max_, orientation_ == TTrackBarOrientation::trVertical));
  RaiseChange(this);
}

void TMFCustomNumEdit::SetMinValue(double v)
{
  min_ = v;
  // The argument equals the old value, so SetValue returns before its repaint and OnChange, even
  // if clamping moved the value. The gauge is therefore repainted separately.
  SetValue(value_);
  gauge_->update();
}

void TMFCustomNumEdit::SetMaxValue(double v)
{
  max_ = v;
  SetValue(value_);
  gauge_->update();
}

void TMFCustomNumEdit::SetPrecision(int precision)
{
  precision_ = NumEditClampPrecision(precision);
  // Only the text changes; value_ keeps its full digits, so a higher precision later can show them
  // again.
  WriteText(value_, false);
}

void TMFCustomNumEdit::SetValueUnit(const std::string& unit)
{
  unit_ = unit;
  WriteText(value_, false);
}

void TMFCustomNumEdit::SetTrackBarWidth(int w) { trackBarWidth_ = NumEditClampTrackBarWidth(w); }

void TMFCustomNumEdit::StepUp()
{
  // Starts from the text as it stands, so a number just typed counts, and invalid text is replaced
  // first.
  SetValue(NumEditStepUp(CurrentValue(), Increment, min_, max_));
  if (AutoSelect) selectAll();
}

void TMFCustomNumEdit::StepDown()
{
  SetValue(NumEditStepDown(CurrentValue(), Increment, min_, max_));
  if (AutoSelect) selectAll();
}

void TMFCustomNumEdit::Changed()
{
  // Comes before the writing_ test so that text set by the program also updates the warning
  // colour.
  colours_.TextChanged(text().isEmpty(), EditStyle() == esUnderline);
  if (writing_) return;
  const std::optional<double> parsed = NumEditParse(Text(), unit_, Separator());
  // Unfinished input, such as a lone minus sign, may fail to parse; the text is then left alone
  // and value_ keeps the last good number, though OnChange is still raised.
  if (parsed && NumEditClamp(*parsed, min_, max_) == *parsed) {
    if (!unit_.empty() && NumEditEndsInDigit(Text(), unit_)) {
      value_ = *parsed;
      // The nested Changed call stops at writing_, so OnChange is raised just once, below.
      WriteText(value_, true); // the unit stays in place
    } else {
      value_ = *parsed;
    }
  }
  gauge_->update();
  RaiseChange(this);
}

void TMFCustomNumEdit::keyPressEvent(QKeyEvent* e)
{
  // Tested before HandleKey, so a refused paste or cut reaches no handler.
  if ((e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) && (!EditorEnabled || isReadOnly())) return;
  if (!HandleKey(e)) return;
  if (e->key() == Qt::Key_Up) return StepUp();
  if (e->key() == Qt::Key_Down) return StepDown();
  // Calls QLineEdit directly: TMFCustomEdit::keyPressEvent would run HandleKey, and with it the
  // handlers, a second time.
  QLineEdit::keyPressEvent(e);
}

void TMFCustomNumEdit::contextMenuEvent(QContextMenuEvent* e)
{
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions())
    if ((a->objectName() == "edit-paste" || a->objectName() == "edit-cut") && (!EditorEnabled || isReadOnly()))
      a->setEnabled(false);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // popup() returns at once, so the menu cannot be deleted here and frees itself on closing.
  menu->popup(e->globalPos());
}

// Empty text becomes 0 and an out-of-range number is clamped; text that cannot be parsed stays.
// This precedes the base call, whose required-field test must see the corrected text.
void TMFCustomNumEdit::focusOutEvent(QFocusEvent* e)
{
  if (text().isEmpty()) {
    SetValue(NumEditClamp(0, min_, max_));
  } else if (const auto parsed = NumEditParse(Text(), unit_, Separator())) {
    if (NumEditClamp(*parsed, min_, max_) != *parsed) SetValue(*parsed);
  }
  TMFCustomEdit::focusOutEvent(e);
}

void TMFCustomNumEdit::resizeEvent(QResizeEvent* e)
{
  TMFCustomEdit::resizeEvent(e);
  Relayout();
}

// Places all child widgets. At 101 x 21, without track bar and gauge, the panel is 14 wide at x =
// 85 and ends at 99, leaving the 2-pixel border free.
void TMFCustomNumEdit::Relayout()
{
  const int w = width();
  const int h = height();
  const int buttons = kUpDownWidth + (trackBarEnabled_ ? kButtonWidth : 0);
  const int panelHeight = std::max(4, h - gaugeHeight_ - 4);
  // The client area starts inside the 2-pixel border.
  panel_->setGeometry(w - buttons - 7 + 2, 2, buttons + 3, panelHeight - 2);
  const int inner = std::max(2, panelHeight - 4);
  upDown_->setGeometry(1, 1, kUpDownWidth, inner);
  up_->setGeometry(0, 0, kUpDownWidth, inner / 2);
  // Takes the remainder, so an odd height leaves no gap: 13 splits into 6 and 7.
  down_->setGeometry(0, inner / 2, kUpDownWidth, inner - inner / 2);
  dropButton_->setGeometry(13, 1, kButtonWidth, inner);
  dropButton_->setVisible(trackBarEnabled_);
  gauge_->setGeometry(2, h - gaugeHeight_ - 3, std::max(0, w - 4), gaugeHeight_ + 2);
  gauge_->setVisible(gaugeHeight_ > 0);
  setTextMargins(0, 0, buttons + 5, gaugeHeight_ + 2);
  const int sys = QFontMetrics(QApplication::font()).height();
  const int own = fontMetrics().height();
  // This can enlarge the control, and resizeEvent then calls Relayout again. It settles because
  // the minimum depends on the fonts and the gauge height, not on the current size.
  setMinimumHeight(own + std::min(sys, own) / 4 + 4 * 2 + gaugeHeight_ + 3);
}

// Returns false in each case, so the button still handles its own mouse events. It goes on
// receiving moves while pressed, even outside its area.
bool TMFCustomNumEdit::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != dropButton_) return false;
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    auto* m = static_cast<QMouseEvent*>(event);
    if (m->button() == Qt::LeftButton) OpenPopup(m->globalPosition().toPoint());
    return false;
  }
  case QEvent::MouseMove:
    if (droppedDown_) TrackTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return false;
  case QEvent::MouseButtonRelease:
    if (droppedDown_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) ClosePopup();
    return false;
  default: return false;
  }
}

void TMFCustomNumEdit::OpenPopup(QPoint globalPos)
{
  const bool vertical = orientation_ == TTrackBarOrientation::trVertical;
  const QPoint corner = dropButton_->mapToGlobal(QPoint(vertical ? dropButton_->width() : 0, dropButton_->height()));
  droppedDown_ = true;
  track_->setValue(NumEditTrackPosition(CurrentValue(), min_, max_, vertical));
  // The slider's preferred thickness plus the border on both sides; trackBarWidth_ is the long
  // side in either orientation.
  const int thickness = (vertical ? track_->sizeHint().width() : track_->sizeHint().height()) + 2 * kPopupBorder;
  popup_->resize(vertical ? thickness : trackBarWidth_, vertical ? trackBarWidth_ : thickness);
  track_->setGeometry(popup_->rect().adjusted(kPopupBorder, kPopupBorder, -kPopupBorder, -kPopupBorder));
  popup_->move(corner);
  // Shown at the corner first, because the thumb's place on screen is measured from there.
  popup_->show();
  // The thumb's centre comes under the mouse.
  QStyleOptionSlider opt;
  opt.initFrom(track_);
  opt.orientation = track_->orientation();
  opt.minimum = track_->minimum();
  opt.maximum = track_->maximum();
  opt.sliderPosition = track_->value();
  opt.sliderValue = track_->value();
  const QRect handle = track_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, track_);
  const QPoint centre = track_->mapToGlobal(handle.center());
  // Shifts along the slider's axis only. In the horizontal case, with the corner at 300, the mouse
  // at 310 and the thumb's centre at 350, the popup moves to 260.
  if (vertical) popup_->move(corner.x(), corner.y() + globalPos.y() - centre.y());
  else popup_->move(corner.x() + globalPos.x() - centre.x(), corner.y());
  setFocus();
}

void TMFCustomNumEdit::TrackTo(QPoint globalPos)
{
  const bool vertical = orientation_ == TTrackBarOrientation::trVertical;
  QStyleOptionSlider opt;
  opt.initFrom(track_);
  opt.orientation = track_->orientation();
  opt.minimum = track_->minimum();
  opt.maximum = track_->maximum();
  const QRect groove = track_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, track_);
  const QRect handle = track_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, track_);
  const QPoint local = track_->mapFromGlobal(globalPos);
  const int thumb = vertical ? handle.height() : handle.width();
  const int length = (vertical ? groove.height() : groove.width()) - thumb;
  // The position belongs to the thumb's edge, so half a thumb is taken off: with a groove of 100
  // from 0 and a thumb of 10, mouse x 50 gives 45 of 90, the middle. Vertically it counts up from
  // the bottom.
  const int position = vertical ? groove.bottom() - local.y() - thumb / 2 : local.x() - groove.left() - thumb / 2;
  // droppedDown_ is set during the drag, so SetValue also moves the slider when the value changes.
  SetValue(NumEditTrackValue(position, length, min_, max_, IncrementGauge));
}

void TMFCustomNumEdit::ClosePopup()
{
  popup_->hide();
  dropButton_->setDown(false);
  // From here on mouse moves no longer change the value, and SetValue leaves the hidden slider
  // alone.
  droppedDown_ = false;
  if (AutoSelect) selectAll();
}

#include "moc_MFNumEdit.cpp"
