/*
 * Keeps the look and state of an owner-drawn check control in private fields, which the inline
 * getters read directly and the setters change. No field stores a layout: Layout() works the
 * geometry out from the current properties, and PreferredSize() reads its result from there. User
 * input arrives through the overridden Qt event handlers, painting through paintEvent() with
 * drawing helpers per part and per style. OnChangeState and OnClick are the events a program
 * attaches to.
 */
#pragma once
#include "foundation/ZelCheckGeometry.h"
#include "foundation/ZelColors.h"
#include "platform/Event.h"

#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

// An owner-drawn check box, radio button, lamp or push-button face with a possibly rotated,
// multi-line caption. Texts are 8-bit in the user-interface code page. Bindings read and write the
// property "Checked" by name.
class TIACheckControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Checked READ GetChecked WRITE SetChecked)
public:
  // As with any Qt widget, a parent given here deletes the control; without one the creator has
  // to.
  explicit TIACheckControl(QWidget* parent = nullptr);
  ~TIACheckControl() override;

  VZelCheckControlType ControlType() const { return type_; }
  void SetControlType(VZelCheckControlType t);
  int TextAngle() const { return angle_; }
  void SetTextAngle(int angle);
  // The reference points into the control, so copy the lines before calling SetTextLines() or
  // deleting the control.
  const std::vector<std::string>& TextLines() const { return lines_; }
  void SetTextLines(const std::vector<std::string>& lines);
  uint32_t GroupIndex() const { return group_; }
  void SetGroupIndex(uint32_t g);
  bool GetChecked() const { return checked_; }
  void SetChecked(bool c);
  VZelCheckControlStyle Style() const { return style_; }
  void SetStyle(VZelCheckControlStyle s);
  // Pictures of iaccsBitmap: enabled unchecked, enabled checked, disabled unchecked, disabled checked.
  void SetImageList(std::vector<QPixmap> pictures);
  VZelCheckControlTextHAlign TextAlign() const { return textAlign_; }
  void SetTextAlign(VZelCheckControlTextHAlign a);
  VZelCheckControlTextVAlign TextFieldVerticalAlign() const { return fieldV_; }
  void SetTextFieldVerticalAlign(VZelCheckControlTextVAlign a);
  VZelCheckControlTextHAlign TextFieldHorizontalAlign() const { return fieldH_; }
  void SetTextFieldHorizontalAlign(VZelCheckControlTextHAlign a);
  TColor CheckFieldColor1() const { return color1_; }
  void SetCheckFieldColor1(TColor c);
  TColor CheckFieldColor2() const { return color2_; }
  void SetCheckFieldColor2(TColor c);
  int GapTextToImage() const { return gap_; }
  // The gap is one byte, 0 to 255, though the getter returns int. A larger int narrows silently on
  // the call: 300 arrives as 300 - 256 = 44.
  void SetGapTextToImage(uint8_t g);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t);
  bool ShowFocus() const { return showFocus_; }
  void SetShowFocus(bool s);
  VZelCheckControlText3DStyle Text3DStyle() const { return text3d_; }
  void SetText3DStyle(VZelCheckControlText3DStyle s);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  int CheckMarkSize() const { return markSize_; }
  void SetCheckMarkSize(int s);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  void SetWidth(int w);
  void SetHeight(int h);
  // Copies the look and state of another check control (not its angle nor its events).
  void Assign(const TIACheckControl& source);

  platform::Event<void(QObject* sender, bool newStateSelected)> OnChangeState;
  platform::Event<void()> OnClick;

  // The geometry with the current properties and font.
  VZelCheckLayout Layout() const;
  VZelPoint CheckFieldSize() const;
  // Runs Layout() anew on each call, so a caller that needs several measures does better to keep
  // one layout.
  VZelPoint PreferredSize() const { return Layout().PreferredSize(); }
  bool Hot() const { return hot_; }
  bool KeyHeld() const { return keyHeld_; }

  // Qt's layouts ask for this size when they place the control.
  QSize sizeHint() const override;

  // With the desktop's theme active, the Win style in its default colours takes the themed look.
  static bool ThemeActive();
  // Static, hence one setting for the whole program rather than one per control.
  static void SetThemeActive(bool active);

protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // Qt reports a changed font or enabled state here; the font matters because Layout() measures
  // with it.
  void changeEvent(QEvent* e) override;

private:
  // One reading of the state for a drawing pass. The members have no initialisers, so whoever
  // makes one must fill in all five before any is read.
  struct DrawState {
    bool pushed, checked, hot, radio, inactive;
  };
  DrawState State() const;
  void ClearGroup();
  void LinesChanged();
  void WrapText();
  void Changed();
  void UpdateRegion();
  void SetHot(bool h);
  void ApplyUserChange();
  void DrawText(QPainter& p);
  void DrawFocusFrame(QPainter& p);
  void DrawCheckField(QPainter& p);
  void DrawStyle1(QPainter& p, int X, int Y, int S, TColor M, TColor F, TColor ML, TColor MD, TColor FL, TColor FD);
  void DrawStyle2(QPainter& p, int X, int Y, int W, int H, TColor M, TColor F, TColor ML, TColor MD, TColor FL);
  void DrawStyle3(QPainter& p, int X, int Y, int W, int H, TColor M, TColor F, TColor ML, TColor MD, TColor FL,
                  TColor FD, TColor color);

  VZelCheckControlType type_ = iacctCheck;
  int angle_ = 0;
  std::vector<std::string> lines_;
  uint32_t group_ = 0;
  bool checked_ = false;
  VZelCheckControlStyle style_ = iaccsStyleWin;
  std::vector<QPixmap> pictures_;
  VZelCheckControlTextHAlign textAlign_ = iaccthaLeft;
  VZelCheckControlTextVAlign fieldV_ = iacctvaTop;
  VZelCheckControlTextHAlign fieldH_ = iaccthaLeft;
  // Black and white, which read the same whichever end of the value holds red.
  TColor color1_ = 0x000000;
  TColor color2_ = 0xFFFFFF;
  uint8_t gap_ = 5;
  bool transparent_ = true;
  bool showFocus_ = true;
  VZelCheckControlText3DStyle text3d_ = izcct3dsSimple;
  bool autoSize_ = false;
  int markSize_ = 13;
  std::string text_;

  // Passing input state; Hot() and KeyHeld() let callers read the first two, while captured_ has
  // no getter.
  bool hot_ = false;
  bool keyHeld_ = false;
  bool captured_ = false;
  bool linesOrigin_ = false;
  bool wrapPending_ = false;
};
