/*
 * Draws a check, radio or button-like control with a caption and turns mouse and space-key input
 * into state changes. Setters store a value and, where geometry depends on it, go through Changed,
 * which rebuilds the mask and asks for a repaint; painting then computes a fresh layout from the
 * current fields. Caption and lines feed each other through SetText, WrapText and LinesChanged
 * until they agree. User input passes through ApplyUserChange to SetChecked, which also unchecks
 * siblings of the same group. The circle painters are shared by the controls, so each drawing must
 * set them up anew.
 */
#include "foundation/ui/TIACheckControl.h"

#include "foundation/ZelCircleShape.h"
#include "foundation/ZelTextWrap.h"
#include "foundation/ZelThemedField.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"
#include "platform/UiText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <cmath>

namespace {

// TColor keeps red in the lowest byte and blue in the third: 0x0000FF becomes QColor(255, 0, 0).
QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
TColor FromQColor(const QColor& c) { return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16; }

constexpr TColor White = 0xFFFFFF, Black = 0x000000;

// Breaks go between lines, not after the last: "a" and "b" give "a\r\nb", and no lines give an
// empty string.
std::string JoinCrLf(const std::vector<std::string>& lines)
{
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;
}

// Strips whole pairs until none is left, so "a\r\n\r\n" becomes "a"; a lone "\n" at the end stays.
std::string WithoutTrailingCrLf(std::string s)
{
  while (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
  return s;
}

// dark(c): the channels add up to less than half of white.
bool Dark(TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 384; }

QPolygon ToPolygon(const std::vector<VZelPoint>& pts, int x, int y)
{
  QPolygon poly;
  for (const VZelPoint& p : pts) poly << QPoint(p.x + x, p.y + y);
  return poly;
}

// Horizontal runs of the circle painters as one-pixel rows in the painter's pen colour.
class PainterLineCanvas : public VZelLineCanvas {
public:
  explicit PainterLineCanvas(QPainter& p) : p_(p) {}
  void MoveTo(int x, int y) override { x_ = x, y_ = y; }
  void LineTo(int x, int y) override
  {
    // Paints left to right without the end point: a run from 3 to 7 fills pixels 3 to 6. Any other
    // move just shifts the position.
    if (y == y_ && x > x_) p_.fillRect(x_, y_, x - x_, 1, p_.pen().color());
    x_ = x, y_ = y;
  }

private:
  QPainter& p_;
  int x_ = 0, y_ = 0;
};

// One shared painter: bounds, Size, Canvas and Dot have to be set before Paint, because they still
// hold the values of the control drawn last.
VZelPaintCircularShapeInfo_Radio& RadioPainter()
{
  static VZelPaintCircularShapeInfo_Radio painter;
  return painter;
}
VZelPaintCircularShapeInfo_Lamp& LampPainter()
{
  static VZelPaintCircularShapeInfo_Lamp painter;
  return painter;
}

} // namespace

namespace {
// One flag for all controls. Changing it requests no repaint; each control reads it the next time
// it draws its field.
bool themeActive = false;
}

bool TIACheckControl::ThemeActive() { return themeActive; }
void TIACheckControl::SetThemeActive(bool active) { themeActive = active; }

TIACheckControl::TIACheckControl(QWidget* parent) : QWidget(parent)
{
  resize(80, 20);
  setFocusPolicy(Qt::StrongFocus);
  // Moves must arrive without a button held, otherwise hovering would not be noticed.
  setMouseTracking(true);
  text_ = "CheckText";
  lines_ = {"CheckText"};
  linesOrigin_ = false;
  autoSize_ = true;
}

TIACheckControl::~TIACheckControl() = default;

VZelPoint TIACheckControl::CheckFieldSize() const
{
  // The first picture sets the field size for all of them; an empty list still reserves 20 by 20.
  if (style_ == iaccsBitmap)
    return pictures_.empty() ? VZelPoint{20, 20} : VZelPoint{pictures_[0].width(), pictures_[0].height()};
  return {markSize_, markSize_};
}

// Nothing is cached: each call measures the lines in the current font, so a layout held across a
// change of text, font or size is stale.
VZelCheckLayout TIACheckControl::Layout() const
{
  VZelCheckLayout l;
  l.Style = style_;
  l.TextAlign = textAlign_;
  l.FieldHAlign = fieldH_;
  l.FieldVAlign = fieldV_;
  l.AutoSize = autoSize_;
  l.Width = width();
  l.Height = height();
  l.Gap = gap_;
  l.TextAngle = angle_;
  l.Field = CheckFieldSize();
  const QFontMetrics fm = fontMetrics();
  for (const std::string& line : lines_)
    l.Lines.push_back({fm.horizontalAdvance(platform::UiToQString(line)), fm.height()});
  return l;
}

QSize TIACheckControl::sizeHint() const
{
  const VZelPoint p = PreferredSize();
  return {p.x, p.y};
}

// For changes that can move the field or the text. Setters of plain colours call update() alone,
// since the mask stays the same.
void TIACheckControl::Changed()
{
  UpdateRegion();
  update();
}

void TIACheckControl::SetControlType(VZelCheckControlType t)
{
  if (t == type_) return;
  type_ = t;
  // A control that is already checked when it becomes a select type must uncheck its group now,
  // because SetChecked will not run for it.
  if (checked_ && type_ == iacctSelect) ClearGroup();
  Changed();
}

void TIACheckControl::SetTextAngle(int angle)
{
  // Normalised before the comparison, so an angle that normalises to the current one counts as no
  // change. The unit is a tenth of a degree, as DrawText divides by 10.
  angle = NormalizeTextAngle(angle);
  if (angle == angle_) return;
  angle_ = angle;
  Changed();
}

void TIACheckControl::SetTextLines(const std::vector<std::string>& lines)
{
  lines_ = SplitTextLines(JoinCrLf(lines));
  LinesChanged();
}

void TIACheckControl::SetGroupIndex(uint32_t g)
{
  if (g == group_) return;
  group_ = g;
  Changed();
}

void TIACheckControl::SetChecked(bool c)
{
  if (c == checked_) return;
  // Stored before ClearGroup, so the siblings' OnChangeState handlers, which run before this
  // control's own, already see it checked. The siblings are set to false and therefore do not
  // clear the group again.
  checked_ = c;
  if (checked_ && type_ == iacctSelect) ClearGroup();
  OnChangeState(this, checked_);
  Changed();
}

void TIACheckControl::ClearGroup()
{
  // Group 0 means no group: such select controls do not uncheck each other. Otherwise the group
  // spans the direct children of one parent.
  if (!parentWidget() || group_ == 0) return;
  for (QObject* o : parentWidget()->children()) {
    auto* other = qobject_cast<TIACheckControl*>(o);
    if (other && other != this && other->type_ == iacctSelect && other->group_ == group_) other->SetChecked(false);
  }
}

// The after step runs only when the value really changes, so setting the same value again costs
// neither a new mask nor a repaint.
#define KX_SETTER(Name, member, Type, after)                                                                           \
  void TIACheckControl::Name(Type v)                                                                                    \
  {                                                                                                                     \
    if (v == member) return;                                                                                            \
    member = v;                                                                                                         \
    after;                                                                                                              \
  }
// The mark size goes to WrapText instead of Changed because the field takes its width from the
// room left for the text.
KX_SETTER(SetStyle, style_, VZelCheckControlStyle, Changed())
KX_SETTER(SetTextAlign, textAlign_, VZelCheckControlTextHAlign, Changed())
KX_SETTER(SetTextFieldVerticalAlign, fieldV_, VZelCheckControlTextVAlign, Changed())
KX_SETTER(SetTextFieldHorizontalAlign, fieldH_, VZelCheckControlTextHAlign, Changed())
KX_SETTER(SetGapTextToImage, gap_, uint8_t, Changed())
KX_SETTER(SetTransparent, transparent_, bool, Changed())
KX_SETTER(SetCheckFieldColor1, color1_, TColor, update())
KX_SETTER(SetCheckFieldColor2, color2_, TColor, update())
KX_SETTER(SetShowFocus, showFocus_, bool, update())
KX_SETTER(SetText3DStyle, text3d_, VZelCheckControlText3DStyle, update())
KX_SETTER(SetCheckMarkSize, markSize_, int, WrapText())
#undef KX_SETTER

void TIACheckControl::SetImageList(std::vector<QPixmap> pictures)
{
  pictures_ = std::move(pictures);
  Changed();
}

void TIACheckControl::SetAutoSize(bool a)
{
  // After switching off, the next paint wraps the text to the width if wrapPending_ is set, as
  // WrapText leaves it under AutoSize.
  autoSize_ = a;
  Changed();
}

// A plain resize() leads to resizeEvent, which renews the mask but does not wrap; the new line
// breaks come from the WrapText call here.
void TIACheckControl::SetWidth(int w)
{
  resize(w, height());
  WrapText();
}

void TIACheckControl::SetHeight(int h)
{
  resize(width(), h);
  UpdateRegion();
}

void TIACheckControl::SetText(const std::string& text)
{
  // This test ends the round SetText, WrapText, LinesChanged, SetText. For "a\r\n" the text is
  // stored, LinesChanged comes back with "a", that is stored too, and the next round finds it
  // equal and returns. The stored side is compared untrimmed, which is why the trailing break gets
  // dropped.
  if (WithoutTrailingCrLf(text) == text_) return;
  text_ = text;
  WrapText();
}

void TIACheckControl::LinesChanged()
{
  linesOrigin_ = true;
  while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
  // Keeps text_ in step with the lines: lines "aa" and "bb" are stored as "aa\r\nbb".
  SetText(WithoutTrailingCrLf(JoinCrLf(lines_)));
  Changed();
}

void TIACheckControl::WrapText()
{
  if (autoSize_) {
    // With AutoSize the lines are the caption's own and the control grows to fit them.
    wrapPending_ = true;
    // LinesChanged sets linesOrigin_, but here the lines were derived from the text, so the
    // earlier value is put back afterwards.
    const bool origin = linesOrigin_;
    lines_ = SplitTextLines(text_);
    LinesChanged();
    linesOrigin_ = origin;
    return;
  }
  wrapPending_ = false;
  // A centred field does not stand beside the text, which then gets the full width. Otherwise
  // width 80, gap 4 and a field of 13 leave 63 pixels.
  const int free = fieldH_ == iaccthaCenter ? width() : width() - gap_ - CheckFieldSize().x;
  const QFontMetrics fm = fontMetrics();
  std::vector<std::string> wrapped;
  WrapTextToLines(text_, wrapped, [&](const std::string& s) { return fm.horizontalAdvance(platform::UiToQString(s)); },
                  free);
  // Must be stored before LinesChanged, which reads lines_ to rebuild text_.
  lines_ = std::move(wrapped);
  LinesChanged();
  update();
}

// Copies size and looks but keeps this control's own position and its OnClick and OnChangeState
// handlers.
void TIACheckControl::Assign(const TIACheckControl& s)
{
  setGeometry(x(), y(), s.width(), s.height());
  setPalette(s.palette());
  // AutoSize and font come before the text, because SetText wraps at once and depends on both.
  autoSize_ = s.autoSize_;
  setFont(s.font());
  SetText(s.text_);
  SetTextLines(s.lines_);
  // Type and group are in place before SetChecked, since a check clears the group they name. They
  // are written directly; the single Changed at the end covers the repaint.
  type_ = s.type_;
  group_ = s.group_;
  SetChecked(s.checked_);
  color1_ = s.color1_;
  color2_ = s.color2_;
  style_ = s.style_;
  textAlign_ = s.textAlign_;
  fieldH_ = s.fieldH_;
  fieldV_ = s.fieldV_;
  pictures_ = s.pictures_;
  gap_ = s.gap_;
  transparent_ = s.transparent_;
  setFocusPolicy(s.focusPolicy());
  showFocus_ = s.showFocus_;
  text3d_ = s.text3d_;
  markSize_ = s.markSize_;
  Changed();
}

void TIACheckControl::UpdateRegion()
{
  // A transparent control is cut to its field and the text's outline, so the parent shows through
  // and gets the clicks elsewhere. Without text the field alone remains.
  if (!transparent_) return clearMask();
  const VZelCheckLayout l = Layout();
  const VZelPoint f = l.CheckFieldPos();
  QRegion region(f.x, f.y, l.Field.x, l.Field.y);
  const std::vector<VZelPoint> quad = l.TextRegion();
  if (!quad.empty()) region = region.united(QRegion(ToPolygon(quad, 0, 0), Qt::OddEvenFill));
  setMask(region);
}

TIACheckControl::DrawState TIACheckControl::State() const
{
  // Pushed means the mouse button is held with the pointer over the control, or space is down. The
  // third value is true when hovering without a press, or when a press has been dragged off;
  // during a press inside, both flags are true and it is false.
  return {(captured_ && hot_) || keyHeld_, checked_, hot_ != captured_, type_ == iacctSelect, !isEnabled()};
}

void TIACheckControl::SetHot(bool h)
{
  if (h == hot_) return;
  hot_ = h;
  update();
}

namespace {
// User input runs the handlers of bindings; what they throw must not reach the event loop.
template <class F> void FromEventLoop(F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    DebugNote(std::string("check control: ") + e.what());
  }
}
} // namespace

// The change a click or the space key makes, by type.
void TIACheckControl::ApplyUserChange()
{
  // A check toggles; a select can only be turned on, so clicking a checked one changes nothing.
  // Other types keep their state.
  if (type_ == iacctCheck) SetChecked(!checked_);
  else if (type_ == iacctSelect) SetChecked(true);
}

void TIACheckControl::keyPressEvent(QKeyEvent* e)
{
  QWidget::keyPressEvent(e);
  if (!isEnabled() || e->key() != Qt::Key_Space) return;
  // QWidget's handler ignores the key, which would hand it on to the parent; accepting after that
  // call keeps it here.
  e->accept();
  keyHeld_ = true;
  update();
}

void TIACheckControl::keyReleaseEvent(QKeyEvent* e)
{
  QWidget::keyReleaseEvent(e);
  // Holding the key can produce auto-repeat releases; skipping them makes one long press count as
  // one change.
  if (!isEnabled() || e->key() != Qt::Key_Space || e->isAutoRepeat()) return;
  e->accept();
  // Cleared before the handlers run, so anything they repaint shows the key as released.
  keyHeld_ = false;
  FromEventLoop([this] {
    const bool was = checked_;
    ApplyUserChange();
    // By key, OnClick needs a changed state, unlike the mouse. The other branch repaints because
    // SetChecked did not, and the pushed look must go.
    if (checked_ != was) OnClick();
    else update();
  });
}

void TIACheckControl::mousePressEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  captured_ = true;
  setFocus(Qt::MouseFocusReason);
  SetHot(true);
  // SetHot repaints only when hot_ changes, and after hovering it is already true; the new
  // captured_ still needs drawing.
  update();
}

void TIACheckControl::mouseMoveEvent(QMouseEvent* e)
{
  const QPoint p = e->position().toPoint();
  // While the button is held Qt keeps sending moves from outside the widget, so dragging off
  // releases the pushed look and dragging back restores it.
  SetHot(p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height());
}

void TIACheckControl::leaveEvent(QEvent* e)
{
  QWidget::leaveEvent(e);
  // During a press mouseMoveEvent decides what is hot; a leave must not interfere.
  if (!captured_) SetHot(false);
}

void TIACheckControl::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  // Both flags are read and reset before any handler runs, so a handler that opens a dialog or
  // repaints finds the press finished. A later move over the control makes it hot again.
  const bool pressedHere = std::exchange(captured_, false);
  const bool wasHot = hot_;
  hot_ = false;
  const bool inside = rect().contains(e->position().toPoint());
  FromEventLoop([&] {
    if (isEnabled() && wasHot) ApplyUserChange();
    update();
    // The standard click: released inside after a press on the control, changed or not.
    if (pressedHere && inside) OnClick();
  });
}

void TIACheckControl::focusInEvent(QFocusEvent* e)
{
  QWidget::focusInEvent(e);
  update();
}

void TIACheckControl::focusOutEvent(QFocusEvent* e)
{
  QWidget::focusOutEvent(e);
  // With the focus gone the release of the space key goes elsewhere, and the control would stay
  // drawn as pushed.
  keyHeld_ = false;
  update();
}

void TIACheckControl::resizeEvent(QResizeEvent* e)
{
  QWidget::resizeEvent(e);
  UpdateRegion();
}

void TIACheckControl::changeEvent(QEvent* e)
{
  QWidget::changeEvent(e);
  // A new font changes the text extents and with them the mask; enabling or disabling changes the
  // colours.
  if (e->type() == QEvent::FontChange || e->type() == QEvent::EnabledChange) Changed();
}

void TIACheckControl::paintEvent(QPaintEvent*)
{
  // AutoSize is settled here, so setters need not resize. The resize causes another paint, which
  // finds the size matching and stops there. This comes before the painter is opened, because
  // size, mask and lines may change.
  if (autoSize_) {
    const VZelPoint p = PreferredSize();
    if (p.x != width() || p.y != height()) resize(p.x, p.y);
  } else if (wrapPending_) {
    WrapText();
  }
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), palette().color(backgroundRole()));
  DrawText(p);
  if (showFocus_ && hasFocus() && isEnabled()) DrawFocusFrame(p);
  DrawCheckField(p);
}

void TIACheckControl::DrawText(QPainter& p)
{
  const VZelCheckLayout l = Layout();
  const TColor color = FromQColor(palette().color(backgroundRole()));
  const TColor fontColor = FromQColor(palette().color(foregroundRole()));
  const TColor light = BlendColors(color, White, 100, 30), dark = BlendColors(color, Black, 100, 30);
  const TColor normal = isEnabled() ? fontColor : BlendColors(fontColor, color, 100, 50);
  const VZelPoint o = l.TextOrigin();
  const int ascent = fontMetrics().ascent();
  // The point given is the line's top left corner: the origin moves there, the canvas turns, and
  // the baseline lies one ascent below. Qt turns clockwise for positive angles, so 900 becomes -90
  // and the text runs upwards.
  auto out = [&](const QString& s, VZelPoint at, const QColor& c) {
    p.save();
    p.setPen(c);
    p.translate(at.x, at.y);
    p.rotate(-angle_ / 10.0);
    p.drawText(0, ascent, s);
    p.restore();
  };
  for (size_t i = 0; i < lines_.size(); ++i) {
    const VZelPoint off = l.LineOffset(int(i));
    const VZelPoint at{o.x + off.x, o.y + off.y};
    const QString s = platform::UiToQString(lines_[i]);
    switch (text3d_) {
    case izcct3dsSimple:
      if (isEnabled()) out(s, at, ToQColor(fontColor));
      else if (!l.WinLike()) out(s, at, ToQColor(normal));
      else {
        // The disabled look is a light copy one pixel down and right with the text over it, so
        // this order matters.
        out(s, {at.x + 1, at.y + 1}, palette().color(QPalette::Disabled, QPalette::Light));
        out(s, at, palette().color(QPalette::Disabled, QPalette::Text));
      }
      break;
    case izcct3dsUp:
    case izcct3dsDown:
      // Up puts the dark copy at the lower right and the light one at the upper left; Down swaps
      // them. The text itself comes last, to lie on top.
      out(s, {at.x + 1, at.y + 1}, ToQColor(text3d_ == izcct3dsUp ? dark : light));
      out(s, {at.x - 1, at.y - 1}, ToQColor(text3d_ == izcct3dsUp ? light : dark));
      out(s, at, ToQColor(normal));
      break;
    }
  }
}

void TIACheckControl::DrawFocusFrame(QPainter& p)
{
  if (text_.empty()) return;
  const std::array<VZelPoint, 4> q = Layout().FocusFrame();
  // Dots on a checkerboard: every walked point whose x and y differ in parity.
  for (int e = 0; e < 4; ++e) {
    const VZelPoint a = q[size_t(e)], b = q[size_t((e + 1) % 4)];
    // One step per pixel of the longer axis. The end corner is left to the next edge, and an edge
    // of zero length never divides. From (0,0) to (10,0) the dots fall on x 1, 3, 5, 7 and 9.
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i < steps; ++i) {
      const int x = a.x + RoundEven(double(b.x - a.x) * i / steps), y = a.y + RoundEven(double(b.y - a.y) * i / steps);
      if ((x ^ y) & 1) p.fillRect(x, y, 1, 1, Qt::black);
    }
  }
}

void TIACheckControl::DrawCheckField(QPainter& p)
{
  const VZelCheckLayout l = Layout();
  const VZelPoint pos = l.CheckFieldPos();
  const int X = pos.x, Y = pos.y, W = l.Field.x, H = l.Field.y, S = markSize_;
  const DrawState st = State();
  const QPalette pal = palette();
  const TColor color = FromQColor(pal.color(backgroundRole()));
  const TColor face = FromQColor(pal.color(QPalette::Button));
  const QColor shadow = pal.color(QPalette::Dark), darkShadow = pal.color(QPalette::Shadow);
  const QColor light3d = pal.color(QPalette::Midlight), highlight = pal.color(QPalette::Light);
  TColor M = color1_, F = color2_;
  // Disabled controls get colours blended towards the face and the background; the lamp keeps its
  // own.
  if (st.inactive && style_ != iaccsStyleLamp) {
    M = BlendColors(face, color1_, 100, 40);
    F = BlendColors(color, color2_, 100, style_ == iaccsStyleWin ? 30 : 40);
  }
  TColor ML, MD, FL, FD;
  if (style_ == iaccsStyleLamp) {
    ML = BlendColors(M, color, 100, 60), MD = BlendColors(M, color, 100, 40);
    FL = BlendColors(F, color, 100, 60), FD = BlendColors(F, color, 100, 40);
  } else {
    ML = BlendColors(M, White, 100, 30), MD = BlendColors(M, Black, 100, 30);
    // The later styles shade a mix of mark and field colour, whereas Win and Button shade the
    // second colour itself.
    const TColor f = (style_ == iaccsStyleWin || style_ == iaccsStyleButton) ? F : BlendColors(F, M, 100, 50);
    FL = BlendColors(f, White, 100, 30), FD = BlendColors(f, Black, 100, 30);
  }
  // The shapes are built from exact pixels, and smoothing would blur their one-pixel bevels.
  p.setRenderHint(QPainter::Antialiasing, false);
  auto polygon = [&](const std::vector<VZelPoint>& pts, const QColor& c) {
    p.setPen(QPen(c, 0));
    p.setBrush(c);
    p.drawPolygon(ToPolygon(pts, X, Y));
  };
  auto circle = [&](VZelPaintCircularShapeRuns& painter) {
    painter.Left = X, painter.Top = Y - 1, painter.Right = X + W, painter.Bottom = Y - 1 + H;
    painter.Size = S;
  };
  PainterLineCanvas canvas(p);

  switch (style_) {
  case iaccsBitmap:
    // Pictures are ordered unchecked, checked, then the same two disabled: disabled and checked is
    // 2 + 1 = 3. With fewer than four nothing is drawn.
    if (pictures_.size() >= 4) p.drawPixmap(X, Y, pictures_[size_t((st.inactive ? 2 : 0) + (st.checked ? 1 : 0))]);
    break;
  case iaccsStyleWin:
    // The themed look applies just to black on white; custom colours need the classic drawing,
    // which uses them.
    if (ThemeActive() && color1_ == Black && color2_ == White) {
      const VZelFieldState fs{st.pushed, st.checked, st.hot, st.inactive};
      const auto pixels = type_ == iacctSelect ? ThemedRadioPixels(S, fs) : ThemedCheckPixels(S, fs);
      for (const VZelThemedPixel& px : pixels) p.fillRect(X + px.x, Y + px.y, 1, 1, ToQColor(ComposeThemedPixel(px, color)));
    } else if (type_ == iacctSelect) {
      VZelPaintCircularShapeInfo_Radio& r = RadioPainter();
      circle(r);
      r.Canvas = &canvas;
      r.Dot = st.checked;
      // Indexed by the painter's Target; entry 5 is the dot, skipped when unchecked. While pushed,
      // the face colour replaces the field colour.
      const QColor colours[6] = {shadow, darkShadow, st.pushed ? ToQColor(face) : ToQColor(F), light3d, highlight,
                                 ToQColor(M)};
      for (int region = 0; region < 6; ++region) {
        if (region == 5 && !st.checked) continue;
        // The canvas takes its colour from the pen, so the pen has to be set before Paint.
        p.setPen(colours[region]);
        r.Target = region;
        r.Paint();
      }
    } else {
      const VZelWinCheckBox box = WinCheckBoxShape(W, H);
      polygon(box.Bevel[0], shadow);
      polygon(box.Bevel[1], darkShadow);
      polygon(box.Bevel[2], st.pushed ? ToQColor(face) : ToQColor(F));
      polygon(box.Bevel[3], light3d);
      polygon(box.Bevel[4], highlight);
      if (st.checked) polygon(box.Mark, ToQColor(M));
    }
    break;
  case iaccsStyleButton: {
    const VZelWinCheckBox box = WinCheckBoxShape(W, H);
    // Pressing previews the result: an unchecked button goes down while pushed, a checked one
    // comes up.
    const bool down = st.checked != st.pushed;
    polygon(box.Bevel[0], down ? darkShadow : highlight);
    polygon(box.Bevel[1], down ? shadow : light3d);
    polygon(box.Bevel[2], down ? ToQColor(face) : ToQColor(F));
    polygon(box.Bevel[3], shadow);
    polygon(box.Bevel[4], darkShadow);
    break;
  }
  case iaccsStyleLamp: {
    VZelPaintCircularShapeInfo_Lamp& lamp = LampPainter();
    circle(lamp);
    lamp.Canvas = &canvas;
    const TColor ring = st.pushed ? (st.checked ? FL : ML) : (st.checked ? FD : MD);
    const TColor disc = st.pushed ? (st.checked ? FD : MD) : (st.checked ? F : M);
    for (int region = 0; region < 2; ++region) {
      const TColor c = region == 0 ? ring : disc;
      // A colour of clNone leaves that region unpainted, so what lies beneath stays visible.
      if (c == clNone) continue;
      p.setPen(ToQColor(c));
      lamp.Target = region;
      lamp.Paint();
    }
    break;
  }
  case iaccsStyle1:
  case iaccsStyle1Small:
    DrawStyle1(p, X, Y, S, M, F, ML, MD, FL, FD);
    break;
  case iaccsStyle2:
    DrawStyle2(p, X, Y, W, H, M, F, ML, MD, FL);
    break;
  case iaccsStyle3:
    DrawStyle3(p, X, Y, W, H, M, F, ML, MD, FL, FD, FromQColor(pal.color(backgroundRole())));
    break;
  }
}

namespace {

// A line without its end point, as the older styles draw their bevels and crosses.
void LineExcl(QPainter& p, int x1, int y1, int x2, int y2)
{
  // Qt draws the end pixel too, so the end moves back by one: (0,0) to (5,0) covers x 0 to 4. This
  // works for straight and 45 degree lines; other slopes are drawn to their end.
  const int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
  if (x1 == x2 && y1 == y2) return;
  if (x1 == x2 || y1 == y2 || std::abs(x2 - x1) == std::abs(y2 - y1)) p.drawLine(x1, y1, x2 - sx, y2 - sy);
  else p.drawLine(x1, y1, x2, y2);
}

// A rectangle or ellipse in a box whose right and bottom edges are left out.
QRect Box(int x, int y, int x1, int y1, int x2, int y2) { return QRect(x + x1, y + y1, x2 - x1 - 1, y2 - y1 - 1); }

} // namespace

void TIACheckControl::DrawStyle1(QPainter& p, int X, int Y, int S, TColor M, TColor F, TColor ML, TColor MD,
                                 TColor FL, TColor FD)
{
  const DrawState st = State();
  auto fill = [&](const std::vector<VZelPoint>& pts, TColor c) {
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(c));
    p.drawPolygon(ToPolygon(pts, X, Y));
  };
  if (type_ == iacctCheck) {
    p.setPen(QPen(ToQColor(M), 0));
    p.setBrush(ToQColor(M));
    p.drawRect(Box(X, Y, 2, 2, S - 2, S - 2));
    auto line = [&](int x1, int y1, int x2, int y2) { LineExcl(p, X + x1, Y + y1, X + x2, Y + y2); };
    p.setPen(QPen(ToQColor(ML), 0));
    line(0, S - 1, 0, 0), line(0, 0, S - 1, 0), line(1, S - 2, 1, 1), line(1, 1, S - 2, 1);
    p.setPen(QPen(ToQColor(MD), 0));
    // Drawn after the light edges, so the lower left corner that both frames share ends up dark.
    line(0, S - 1, S - 1, S - 1), line(S - 1, S - 1, S - 1, 0), line(1, S - 2, S - 2, S - 2), line(S - 2, S - 2, S - 2, 1);
    if (st.checked) {
      const int a = S / 3;
      // The shaded crosses, shifted by a pixel each way, stay visible as an edge around the one in
      // F. The pen is 2 wide at size 16 and at least 1.
      p.setPen(QPen(ToQColor(Dark(F) ? FL : FD), std::max(1, S / 8)));
      line(a - 1, a - 1, S - a - 1, S - a - 1), line(a - 1, S - a - 1, S - a - 1, a - 1);
      line(a + 1, a + 1, S - a + 1, S - a + 1), line(a + 1, S - a + 1, S - a + 1, a + 1);
      p.setPen(QPen(ToQColor(F), std::max(1, S / 8)));
      line(a - 1, a - 1, S - a + 1, S - a + 1), line(a - 1, S - a + 1, S - a + 1, a - 1);
    }
    return;
  }
  // The corner cut: size 16 gives 4, so the top edge of the inner octagon runs from x 6 to 10.
  const int q = S / 4;
  fill({{2, q + 2}, {q + 2, 2}, {S - q - 2, 2}, {S - 2, q + 2}, {S - 2, S - q - 2}, {S - q - 2, S - 2}, {q + 2, S - 2},
        {2, S - q - 2}},
       M);
  fill({{2, S - q - 2}, {2, q + 2}, {q + 2, 2}, {S - q - 2, 2}, {S - 2, q + 2}, {S, q}, {S - q, 0}, {q, 0}, {0, q},
        {0, S - q}},
       ML);
  fill({{S - 2, q + 2}, {S - 2, S - q - 2}, {S - q - 2, S - 2}, {q + 2, S - 2}, {2, S - q - 2}, {0, S - q}, {q, S},
        {S - q, S}, {S, S - q}, {S, q}},
       MD);
  if (st.checked) {
    const int h = S / 2, k = S / 6;
    fill({{h - k, h + k}, {h - k, h - k}, {h + k, h - k}, {h + k + 2, h - k - 2}, {h - k - 2, h - k - 2}, {h - k - 2, h + k + 2}},
         ML);
    fill({{h - k, h + k}, {h + k, h + k}, {h + k, h - k}, {h + k + 2, h - k - 2}, {h + k + 2, h + k + 2}, {h - k - 2, h + k + 2}},
         MD);
    // fillRect has no pen outline to add the last pixel, hence the + 1: size 16 gives h 8 and k 2
    // and fills 6 to 9.
    p.fillRect(Box(X, Y, h - k, h - k, h + k + 1, h + k + 1), ToQColor(F));
  }
}

void TIACheckControl::DrawStyle2(QPainter& p, int X, int Y, int W, int H, TColor M, TColor F, TColor ML, TColor MD,
                                 TColor FL)
{
  const DrawState st = State();
  const double D = std::sqrt(double(W) * W + double(H) * H);
  const int cx = W / 2, cy = H / 2;
  // Ten points, 36 degrees apart, on an ellipse with half axes D / 3 and r. For a check it is
  // turned by 45 degrees: in a 17 by 17 field the first point (8, 0) lands at (6, -6) from the
  // centre, so the long axis rises to the right.
  auto corners = [&](double r, int mx, int my) {
    std::vector<VZelPoint> pts;
    for (int i = 0; i < 10; ++i) {
      const double theta = i * 36.0 * M_PI / 180.0;
      const int A = RoundEven(std::cos(theta) * D / 3), B = RoundEven(std::sin(theta) * r);
      if (type_ == iacctCheck) pts.push_back({cx + RoundEven((A + B) / M_SQRT2) + mx, cy + RoundEven((B - A) / M_SQRT2) + my});
      else pts.push_back({cx + A + mx, cy + B + my});
    }
    return pts;
  };
  auto fill = [&](const std::vector<VZelPoint>& pts, TColor c) {
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(c));
    p.drawPolygon(ToPolygon(pts, X, Y));
  };
  fill(corners(D / 5, 0, 0), MD);
  fill(corners(D / 5 - 2, 0, 0), M);
  // The highlight is shifted by a pixel and then mostly covered by the same shape unshifted,
  // leaving a thin light edge.
  fill(corners(D / 5 - 4, -1 * (type_ == iacctCheck), -1), ML);
  fill(corners(D / 5 - 4, 0, 0), M);
  p.setPen(QPen(Qt::black, 0));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(ToPolygon(corners(D / 5, 0, 0), X, Y));
  if (st.checked) {
    p.setPen(QPen(Dark(F) ? ToQColor(FL) : QColor(Qt::black), 0));
    p.setBrush(ToQColor(F));
    // The tick has fixed offsets from the centre and does not scale with the field.
    p.drawPolygon(ToPolygon({{cx - 5, cy - 5}, {cx, cy}, {cx + 5, cy - 9}, {cx + 1, cy + 7}}, X, Y));
  }
}

void TIACheckControl::DrawStyle3(QPainter& p, int X, int Y, int W, int H, TColor M, TColor F, TColor ML, TColor MD,
                                 TColor FL, TColor FD, TColor color)
{
  const DrawState st = State();
  auto rect = [&](int x1, int y1, int x2, int y2, TColor brush, TColor pen) {
    p.setPen(QPen(ToQColor(pen), 0));
    p.setBrush(ToQColor(brush));
    p.drawRect(Box(X, Y, x1, y1, x2, y2));
  };
  auto ellipse = [&](int inset, TColor brush, TColor pen) {
    p.setPen(QPen(ToQColor(pen), 0));
    p.setBrush(ToQColor(brush));
    p.drawEllipse(Box(X, Y, inset, inset, W - inset, H - inset));
  };
  const bool darkM = Dark(M);
  if (type_ == iacctCheck) {
    if (!st.checked) {
      rect(0, 0, W, H, M, darkM ? ML : MD);
      rect(2, 2, W - 2, H - 2, color, darkM ? MD : ML);
      return;
    }
    rect(0, 0, W, H, M, darkM ? ML : MD);
    if (darkM) rect(2, 2, W - 2, H - 2, FD, MD);
    else rect(2, 2, W - 2, H - 2, FL, ML);
    const int cx = W / 2, cy = H / 2, a = W / 3, b = H / 3;
    // Twelve corners of a cross whose arms thicken with k. The one with 2 is drawn first, so its
    // colour frames the thinner one with 1.
    auto cross = [&](int k) {
      return std::vector<VZelPoint>{{cx - a + k, cy - b}, {cx, cy - k},         {cx + a - k, cy - b}, {cx + a, cy - b + k},
                                    {cx + k, cy},         {cx + a, cy + b - k}, {cx + a - k, cy + b}, {cx, cy + k},
                                    {cx - a + k, cy + b}, {cx - a, cy + b - k}, {cx - k, cy},         {cx - a, cy - b + k}};
    };
    p.setPen(QPen(ToQColor(Dark(F) ? FL : FD), 0));
    p.setBrush(ToQColor(F));
    p.drawPolygon(ToPolygon(cross(2), X, Y));
    p.setPen(QPen(ToQColor(darkM ? MD : ML), 0));
    p.setBrush(ToQColor(darkM ? ML : MD));
    p.drawPolygon(ToPolygon(cross(1), X, Y));
    return;
  }
  // For a dark M the two shades trade places from here on, so ML and MD below no longer mean light
  // and dark by name.
  if (darkM) std::swap(ML, MD);
  ellipse(1, M, ML);
  if (st.checked) {
    // Each ellipse is painted over the middle of the one before, so the growing insets leave rings
    // and the order cannot change.
    ellipse(3, darkM ? FD : FL, MD);
    ellipse(4, ML, F);
    ellipse(5, F, ML);
  } else {
    ellipse(3, color, MD);
  }
}

#include "moc_TIACheckControl.cpp"
