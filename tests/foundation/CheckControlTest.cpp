/*
 * Drives TIACheckControl through its setters, synthetic Qt events and the pixels it paints. Key
 * and Mouse deliver their events with sendEvent, so the control has finished reacting when the
 * helper returns. Count ties both callbacks of a control to a Counts, which lets a test tell one
 * event from none or two. Render turns a control into an image, and BevelPalette makes the parts
 * of that image distinguishable by colour. The theme switch is static and shared by the controls,
 * so tests that change it set it back to false before they end.
 */
#include "foundation/ui/TIACheckControl.h"

#include "support/DebugNoteCounter.h"

#include <QDir>
#include <QImage>
#include <QPalette>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// The states vector keeps the values handed to OnChangeState in order, so a test can check the
// direction of a change as well as the number of changes.
struct Counts {
  int changes = 0, clicks = 0;
  std::vector<bool> states;
};

void Key(QWidget* w, QEvent::Type type, int key)
{
  // A typed space carries the text " " as a real keyboard event does; other keys send empty text.
  QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
  QApplication::sendEvent(w, &e);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at)
{
  // Qt reports the buttons still down after the event: a release therefore holds none, while a
  // move holds the left button and so counts as a drag. The button that caused the event is set
  // for press and release but not for a move.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint at)
{
  Mouse(w, QEvent::MouseButtonPress, at);
  Mouse(w, QEvent::MouseButtonRelease, at);
}

// The handlers keep a reference to n, so n has to stay at the same address for as long as the
// control can fire. Attaching them late leaves earlier set-up out of the counts.
void Count(TIACheckControl& c, Counts& n)
{
  c.OnChangeState.Set(&n, [&n](QObject*, bool s) {
    ++n.changes;
    n.states.push_back(s);
  });
  c.OnClick.Set(&n, [&n] { ++n.clicks; });
}

TEST(CheckControl, StartsAsTheFormDesignerShowsIt)
{
  TIACheckControl c;
  EXPECT_EQ(c.Text(), "CheckText");
  EXPECT_EQ(c.TextLines(), std::vector<std::string>{"CheckText"});
  EXPECT_EQ(c.Style(), iaccsStyleWin);
  EXPECT_EQ(c.ControlType(), iacctCheck);
  EXPECT_TRUE(c.AutoSize());
  EXPECT_EQ(c.CheckMarkSize(), 13);
  EXPECT_EQ(c.width(), 80);
  EXPECT_EQ(c.height(), 20);
  // Bindings reach the state by the property's name.
  EXPECT_TRUE(c.setProperty("Checked", true));
  // setProperty also returns false for a name it can only store as a dynamic property. Together
  // with this getter, the test shows that "Checked" is declared and writes the real state.
  EXPECT_TRUE(c.GetChecked());
  EXPECT_EQ(c.property("Checked").toBool(), true);
}

TEST(CheckControl, CheckingARadioClearsItsGroupOnly)
{
  QWidget parent;
  TIACheckControl* radios[4];
  Counts counts[4];
  const uint32_t groups[4] = {2, 2, 2, 3};
  // Each radio joins its group before it is checked, so radio 1 clears radio 0 and radio 2 clears
  // radio 1. Radio 3 is alone in group 3 and leaves the others as they are.
  for (int i = 0; i < 4; ++i) {
    radios[i] = new TIACheckControl(&parent);
    radios[i]->SetControlType(iacctSelect);
    radios[i]->SetGroupIndex(groups[i]);
    radios[i]->SetChecked(true);
  }
  // The handlers are attached only now, so the changes made during set-up are not counted.
  for (int i = 0; i < 4; ++i) Count(*radios[i], counts[i]);
  // Each radio of group 2 cleared the one checked before it.
  EXPECT_FALSE(radios[0]->GetChecked());
  EXPECT_FALSE(radios[1]->GetChecked());
  EXPECT_TRUE(radios[2]->GetChecked());
  EXPECT_TRUE(radios[3]->GetChecked());

  // The check moves from radio 2 to radio 0. Radio 0 reports one change to true, radio 2 one
  // change to false, and the rest stay silent.
  radios[0]->SetChecked(true);
  EXPECT_EQ(counts[0].changes, 1);
  EXPECT_EQ(counts[1].changes, 0); // already clear: no event
  EXPECT_EQ(counts[2].changes, 1);
  EXPECT_EQ(counts[2].states, std::vector<bool>{false});
  EXPECT_EQ(counts[3].changes, 0);
  EXPECT_TRUE(radios[3]->GetChecked());

  radios[0]->SetChecked(true); // unchanged: nothing at all
  EXPECT_EQ(counts[0].changes, 1);
}

TEST(CheckControl, GroupZeroAndCheckBoxesClearNothing)
{
  QWidget parent;
  auto* a = new TIACheckControl(&parent);
  auto* b = new TIACheckControl(&parent);
  auto* box = new TIACheckControl(&parent);
  a->SetControlType(iacctSelect);
  b->SetControlType(iacctSelect);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_TRUE(a->GetChecked()); // group 0 is no group
  // Both radios are already checked when they get the same index, which leaves two checked members
  // in group 5. Only a later check in that group clears them.
  a->SetGroupIndex(5);
  b->SetGroupIndex(5);
  box->SetGroupIndex(5);
  EXPECT_TRUE(a->GetChecked()); // a new group index clears nothing by itself
  // The box has the same group index but is still of the default check type, so checking it must
  // not reach the radios.
  box->SetChecked(true);
  EXPECT_TRUE(a->GetChecked());
  EXPECT_TRUE(b->GetChecked());
  box->SetControlType(iacctSelect); // now it is a radio of the group, and checked
  EXPECT_FALSE(a->GetChecked());
  EXPECT_FALSE(b->GetChecked());
}

TEST(CheckControl, TextLosesTrailingLineBreaksThroughItsLines)
{
  TIACheckControl c;
  // The same input is tried from two starting points: from "A", where the result equals the text
  // already held, and from "B", where the text really changes. Both must end without the line
  // break.
  c.SetText("A");
  c.SetText("A\r\n");
  EXPECT_EQ(c.Text(), "A");
  c.SetText("B");
  c.SetText("A\r\n");
  EXPECT_EQ(c.Text(), "A");
  EXPECT_EQ(c.TextLines(), std::vector<std::string>{"A"});
  c.SetText("one\r\ntwo");
  EXPECT_EQ(c.TextLines(), (std::vector<std::string>{"one", "two"}));
  // Lines are joined with CR LF, and the empty ones at the end are dropped in the text as well as
  // in the list read back.
  c.SetTextLines({"x", "y", "", ""});
  EXPECT_EQ(c.Text(), "x\r\ny");
  EXPECT_EQ(c.TextLines(), (std::vector<std::string>{"x", "y"}));
}

TEST(CheckControl, WithoutAutoSizeTheTextWrapsToTheFreeWidth)
{
  TIACheckControl c;
  c.SetAutoSize(false);
  c.SetTextFieldHorizontalAlign(iaccthaRight);
  c.resize(177, 17);
  c.SetWidth(60);
  c.SetText("word word word word word word");
  // Wrapping must have produced at least two lines, otherwise the width check below would say
  // little about where the text breaks.
  ASSERT_GT(c.TextLines().size(), 1u);
  const QFontMetrics fm = c.fontMetrics();
  // Of the width of 60, the gap takes 5 and the mark 13, which leaves 42 pixels for a line.
  // Measuring with the control's own metrics keeps the check independent of the font installed.
  for (const std::string& line : c.TextLines()) EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(line)), 60 - 5 - 13);
}

TEST(CheckControl, SpaceKeyByType)
{
  struct Case {
    VZelCheckControlType type;
    bool checkedAfter;
    int clicks;
  };
  // A new control for each case starts unchecked, so checkedAfter tells directly whether one
  // stroke toggled it. The read-only type still tracks the held key but neither toggles nor fires
  // OnClick, unlike its reaction to the mouse in the next test.
  for (const Case k : {Case{iacctCheck, true, 1}, Case{iacctSelect, true, 1}, Case{iacctReadOnly, false, 0}}) {
    TIACheckControl c;
    c.SetControlType(k.type);
    Counts n;
    Count(c, n);
    Key(&c, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(c.KeyHeld());
    Key(&c, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(c.KeyHeld());
    EXPECT_EQ(c.GetChecked(), k.checkedAfter) << k.type;
    EXPECT_EQ(n.clicks, k.clicks) << k.type;
  }
}

TEST(CheckControl, MouseClickInsideTogglesDragOutsideDoesNot)
{
  TIACheckControl c;
  c.SetAutoSize(false);
  c.SetWidth(80);
  c.SetHeight(20);
  Counts n;
  Count(c, n);
  Click(&c, QPoint(5, 5));
  EXPECT_TRUE(c.GetChecked());
  EXPECT_EQ(n.clicks, 1);
  // The pointer is still at (5, 5), inside the control, yet Hot is false again because the button
  // has been released.
  EXPECT_FALSE(c.Hot());

  // The control is checked at this point, so a release that wrongly toggled it would show up as
  // unchecked. At x 200 the pointer is well past the width of 80.
  Mouse(&c, QEvent::MouseButtonPress, QPoint(5, 5));
  Mouse(&c, QEvent::MouseMove, QPoint(200, 5));
  EXPECT_FALSE(c.Hot());
  Mouse(&c, QEvent::MouseButtonRelease, QPoint(200, 5));
  EXPECT_TRUE(c.GetChecked());
  EXPECT_EQ(n.clicks, 1);

  // The right and bottom edges still count as over the control.
  Mouse(&c, QEvent::MouseButtonPress, QPoint(5, 5));
  // In a control of 80 by 20 the last pixel is (79, 19), so (80, 20) is one step outside the
  // widget's rectangle and still has to count as inside.
  Mouse(&c, QEvent::MouseMove, QPoint(80, 20));
  EXPECT_TRUE(c.Hot());

  TIACheckControl ro;
  ro.SetControlType(iacctReadOnly);
  Counts r;
  Count(ro, r);
  Click(&ro, QPoint(3, 3));
  EXPECT_FALSE(ro.GetChecked());
  EXPECT_EQ(r.clicks, 1); // the click fires without a change
  EXPECT_EQ(r.changes, 0);
}

TEST(CheckControl, AssignCopiesStateThroughTheSetter)
{
  QWidget parent;
  // The source has no parent, so it is not a sibling of the radio called other. Checking that
  // radio in the same group 4 must leave the source checked, or Assign would have no checked state
  // to copy.
  TIACheckControl source;
  source.SetText("Source");
  source.SetControlType(iacctSelect);
  source.SetGroupIndex(4);
  source.SetChecked(true);
  source.SetTextAngle(900);
  source.SetCheckFieldColor1(0x123456);
  source.SetCheckFieldColor2(0x654321);
  source.SetTextFieldHorizontalAlign(iaccthaCenter);
  source.SetTextFieldVerticalAlign(iacctvaBottom);
  source.SetGapTextToImage(9);
  source.SetShowFocus(false);
  source.SetText3DStyle(izcct3dsDown);
  auto* other = new TIACheckControl(&parent);
  other->SetControlType(iacctSelect);
  other->SetGroupIndex(4);
  other->SetChecked(true);
  auto* target = new TIACheckControl(&parent);
  // Counting starts before Assign, so exactly one change shows that the state went through the
  // setter and fired its event once.
  Counts n;
  Count(*target, n);
  target->Assign(source);
  EXPECT_EQ(target->Text(), "Source");
  EXPECT_TRUE(target->GetChecked());
  EXPECT_EQ(n.changes, 1);
  EXPECT_FALSE(other->GetChecked()); // group clearing applies
  // The angle is not copied: the source has 900, while the target keeps 0.
  EXPECT_EQ(target->TextAngle(), 0);
  // The look comes along.
  EXPECT_EQ(target->CheckFieldColor1(), TColor(0x123456));
  EXPECT_EQ(target->CheckFieldColor2(), TColor(0x654321));
  EXPECT_EQ(target->TextFieldHorizontalAlign(), iaccthaCenter);
  EXPECT_EQ(target->TextFieldVerticalAlign(), iacctvaBottom);
  EXPECT_EQ(target->GapTextToImage(), 9);
  EXPECT_FALSE(target->ShowFocus());
  EXPECT_EQ(target->Text3DStyle(), izcct3dsDown);
}

TEST(CheckControl, AFailingHandlerDoesNotLeaveTheEventHandler)
{
  kxtest::DebugNoteCounter notes;
  TIACheckControl c;
  // An exception must not travel up through Qt's event dispatch, so the control has to catch it
  // and leave a debug note instead. The click and the space stroke each change the state once,
  // which makes two notes.
  c.OnChangeState.Set(&c, [](QObject*, bool) { throw std::runtime_error("binding failed"); });
  Click(&c, QPoint(3, 3));
  Key(&c, QEvent::KeyPress, Qt::Key_Space);
  Key(&c, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(notes.notes.size(), 2u);
}

// A palette with distinct colours for each bevel, so the pixels tell which part drew them.
QPalette BevelPalette()
{
  QPalette p;
  p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  p.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
  p.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));   // button shadow
  p.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40)); // 3-D dark shadow
  p.setColor(QPalette::Midlight, QColor(0xE0, 0xE0, 0xE0));
  p.setColor(QPalette::Light, QColor(0xF8, 0xF8, 0xF8)); // button highlight
  return p;
}

QImage Render(TIACheckControl& c)
{
  QImage image(c.size(), QImage::Format_RGB32);
  // Magenta is not in BevelPalette, so a pixel that was never painted cannot pass for a bevel or a
  // face.
  image.fill(Qt::magenta);
  // Rendering maps the top-left corner of the painted region to the offset; the window region
  // leaves the corner of the control unpainted.
  const QRegion painted = c.mask().isEmpty() ? QRegion(c.rect()) : c.mask();
  // Passing the region's own corner as the offset keeps image and control coordinates equal. With
  // a mask starting at x 2, an offset of (0, 0) would move everything two pixels to the left.
  c.render(&image, painted.boundingRect().topLeft(), painted);
  return image;
}

TEST(CheckControl, ClassicWinCheckBoxPixels)
{
  TIACheckControl c;
  c.setPalette(BevelPalette());
  c.SetText("");
  c.SetAutoSize(false);
  c.SetWidth(20);
  c.SetHeight(16);
  c.SetChecked(true);
  const QImage image = Render(c);
  // Half of the free height, (16 - 13) / 2, is 1 after truncation. The at lambda adds it, so the
  // points below are counted from the field's own corner.
  const int oy = 1; // the field sits one pixel down in a 16-pixel control
  auto at = [&](int x, int y) { return QColor(image.pixel(x, y + oy)); };
  // The first six points are the corners of the mark's polygon and (5, 8) lies within it. The
  // white points further down lie inside the field but off the mark.
  for (const QPoint q : {QPoint(3, 7), QPoint(5, 9), QPoint(9, 5), QPoint(9, 3), QPoint(5, 7), QPoint(3, 5), QPoint(5, 8)})
    EXPECT_EQ(at(q.x(), q.y()), QColor(Qt::black)) << q.x() << "," << q.y();
  for (const QPoint q : {QPoint(3, 3), QPoint(9, 9), QPoint(7, 3), QPoint(3, 9)})
    EXPECT_EQ(at(q.x(), q.y()), QColor(Qt::white)) << q.x() << "," << q.y();
  // The bevel is sunken, dark at the upper left and light at the lower right. Rows and columns 0
  // and 12 form its outer frame, 1 and 11 the inner one. The corner (12, 0) belongs to the light
  // side.
  EXPECT_EQ(at(0, 0), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(at(0, 11), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(at(1, 1), QColor(0x40, 0x40, 0x40));
  EXPECT_EQ(at(11, 11), QColor(0xE0, 0xE0, 0xE0));
  EXPECT_EQ(at(12, 12), QColor(0xF8, 0xF8, 0xF8));
  EXPECT_EQ(at(12, 0), QColor(0xF8, 0xF8, 0xF8));

  c.SetChecked(false);
  const QImage clear = Render(c);
  // This pixel was the lowest corner of the mark, so white here means the mark is gone and the
  // face remains.
  EXPECT_EQ(QColor(clear.pixel(5, 9 + oy)), QColor(Qt::white));
}

TEST(CheckControl, WinRadioAndLampUseTheCirclePainters)
{
  TIACheckControl c;
  c.setPalette(BevelPalette());
  c.SetText("");
  c.SetAutoSize(false);
  c.SetWidth(20);
  c.SetHeight(16);
  c.SetControlType(iacctSelect);
  c.SetChecked(true);
  QImage image = Render(c);
  // The painter's rectangle starts one row above the field (which sits at y 1): rows 0 to 13, centre 6.5.
  EXPECT_EQ(QColor(image.pixel(6, 6)), QColor(Qt::black));              // dot
  EXPECT_EQ(QColor(image.pixel(6, 4)), QColor(Qt::white));              // face
  // Distances are squared in doubled coordinates, plus 1. With the centre at 6.5, pixel (6, 2) has
  // offsets -1 and -9 and gives 1 + 81 + 1 = 83, between the limits 74 and 106 of the inner ring.
  // Pixel (6, 1) gives 123, which falls in the outer ring up to 146.
  EXPECT_EQ(QColor(image.pixel(6, 2)), QColor(0x40, 0x40, 0x40));       // inner ring, upper-left half
  EXPECT_EQ(QColor(image.pixel(6, 1)), QColor(0x80, 0x80, 0x80));       // outer ring, upper-left half
  EXPECT_EQ(QColor(image.pixel(7, 12)), QColor(0xF8, 0xF8, 0xF8));      // outer ring, lower-right half
  EXPECT_EQ(QColor(image.pixel(11, 10)), QColor(0xF8, 0xF8, 0xF8));
  c.SetChecked(false);
  EXPECT_EQ(QColor(Render(c).pixel(6, 6)), QColor(Qt::white));
  c.SetChecked(true);

  c.SetStyle(iaccsStyleLamp);
  // The first colour fills the lamp while it is unchecked, the second while it is checked.
  c.SetCheckFieldColor1(0x0000FF); // red, in the low byte
  c.SetCheckFieldColor2(0x00FF00);
  image = Render(c);
  EXPECT_EQ(QColor(image.pixel(7, 7)), QColor(0, 255, 0)); // checked disc in F
  c.SetChecked(false);
  image = Render(c);
  EXPECT_EQ(QColor(image.pixel(7, 7)), QColor(255, 0, 0));
  c.SetCheckFieldColor1(clNone); // an unchecked lamp in no colour is not drawn
  image = Render(c);
  EXPECT_NE(QColor(image.pixel(7, 7)), QColor(255, 0, 0));
}

TEST(CheckControl, OlderStylesDrawTheirStates)
{
  TIACheckControl c;
  c.setPalette(BevelPalette());
  c.SetText("");
  c.SetAutoSize(false);
  c.SetWidth(20);
  c.SetHeight(16);
  c.SetChecked(true);
  c.SetStyle(iaccsStyle1);
  const QImage style1 = Render(c);
  c.SetStyle(iaccsStyle1Small);
  EXPECT_EQ(Render(c), style1); // drawn alike
  // The bevel: light towards the upper left, dark towards the lower right, in the mark colour.
  EXPECT_EQ(QColor(style1.pixel(0, 0)), QColor(0x4C, 0x4C, 0x4C)); // black 30 % towards white
  // The far corner has the mark colour itself, while the near one is lightened: 30 % of 255 is
  // 76.5, cut to 76, which is 0x4C.
  EXPECT_EQ(QColor(style1.pixel(12, 12)), QColor(Qt::black));
  // The share taken off the button face is cut to a whole number first: 40 % of 212 gives 84 and
  // leaves 128, 208 loses 83 and leaves 125, and 200 loses 80 and leaves 120.
  c.setEnabled(false);
  // Disabled: the mark 40 % of the way from button face to black.
  EXPECT_EQ(QColor(Render(c).pixel(2, 6)), QColor(0x80, 0x7D, 0x78));

  // The loop compares enabled drawings, so the disabled state from above has to be undone first.
  // It asks only that checked and unchecked differ, without fixing any pixel.
  c.setEnabled(true);
  for (const VZelCheckControlStyle style : {iaccsStyle2, iaccsStyle3}) {
    for (const VZelCheckControlType type : {iacctCheck, iacctSelect}) {
      c.SetStyle(style);
      c.SetControlType(type);
      c.SetChecked(true);
      const QImage on = Render(c);
      c.SetChecked(false);
      EXPECT_NE(Render(c), on) << style << " " << type;
    }
  }
}

TEST(CheckControl, ThemedLookOnlyWithTheDefaultColours)
{
  TIACheckControl::SetThemeActive(true);
  TIACheckControl c;
  c.setPalette(BevelPalette());
  c.SetText("");
  c.SetAutoSize(false);
  c.SetWidth(20);
  c.SetHeight(16);
  EXPECT_EQ(QColor(Render(c).pixel(0, 1)), QColor(28, 81, 128)); // the themed border
  // Red is in the low byte, so this is red 0xFF, green 0xFB and blue 0xF0. One colour other than
  // the default is enough to leave the themed look even though the theme is still active.
  c.SetCheckFieldColor2(0xF0FBFF); // cream
  EXPECT_EQ(QColor(Render(c).pixel(0, 1)), QColor(0x80, 0x80, 0x80)); // the classic bevel
  // Without this reset, controls in later tests would be drawn themed and their bevel pixels would
  // not match.
  TIACheckControl::SetThemeActive(false);
}

TEST(CheckControl, BitmapStyleNeedsFourPictures)
{
  TIACheckControl c;
  c.SetText("");
  c.SetAutoSize(false);
  c.SetStyle(iaccsBitmap);
  EXPECT_EQ(c.CheckFieldSize(), (VZelPoint{20, 20})); // no list: room for the field all the same
  c.SetWidth(20);
  c.SetHeight(20);
  std::vector<QPixmap> pictures;
  for (const QColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) {
    QPixmap p(16, 16);
    p.fill(colour);
    pictures.push_back(p);
  }
  c.SetImageList({pictures.begin(), pictures.begin() + 3});
  // The pictures are 16 pixels wide in a field of 20, so (8, 8) falls inside a picture at any
  // offset from 0 to 4.
  const QColor bare(Render(c).pixel(8, 8)); // three pictures draw nothing
  for (const QColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) EXPECT_NE(bare, colour);
  c.SetImageList(pictures);
  c.SetChecked(true);
  // Checked and enabled picks the second picture, checked and disabled the fourth.
  EXPECT_EQ(QColor(Render(c).pixel(8, 8)), QColor(Qt::green));
  c.setEnabled(false);
  EXPECT_EQ(QColor(Render(c).pixel(8, 8)), QColor(Qt::yellow));
}

// A page of controls in every style, saved as PNG files for review when KX_SCREENSHOT_DIR names a
// folder (run under xvfb-run for the desktop's fonts).
TEST(CheckControlScreenshots, EveryStyle)
{
  const QByteArray dir = qgetenv("KX_SCREENSHOT_DIR");
  // An unset variable and an empty one both read as empty, so ordinary runs skip the test instead
  // of writing files.
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  for (const bool themed : {false, true}) {
    TIACheckControl::SetThemeActive(themed);
    QWidget page;
    page.resize(520, 260);
    page.setAutoFillBackground(true);
    auto add = [&](const char* text, int x, int y, auto setup) {
      // The page owns each control and deletes it at the end of the pass. The setup function runs
      // before add returns, so it may safely refer to loop variables.
      auto* c = new TIACheckControl(&page);
      c->SetText(text);
      c->move(x, y);
      setup(*c);
    };
    add("Send SMS (checked)", 10, 10, [](TIACheckControl& c) { c.SetChecked(true); });
    add("Call on alarm", 10, 35, [](TIACheckControl&) {});
    add("Disabled, checked", 10, 60, [](TIACheckControl& c) {
      c.SetChecked(true);
      c.setEnabled(false);
    });
    for (int i = 0; i < 3; ++i)
      add(i == 0 ? "Radio one" : i == 1 ? "Radio two" : "Radio three", 10, 90 + 25 * i, [i](TIACheckControl& c) {
        c.SetControlType(iacctSelect);
        c.SetGroupIndex(1);
        c.SetChecked(i == 1);
      });
    add("Right field, fixed width", 10, 170, [](TIACheckControl& c) {
      c.SetAutoSize(false);
      c.SetTextFieldHorizontalAlign(iaccthaRight);
      c.SetWidth(177);
      c.SetHeight(17);
      c.SetChecked(true);
    });
    add("Two lines\r\nof caption", 10, 200, [](TIACheckControl& c) { c.SetText3DStyle(izcct3dsUp); });
    const VZelCheckControlStyle styles[] = {iaccsStyle1, iaccsStyle2, iaccsStyle3, iaccsStyleLamp, iaccsStyleButton};
    const char* names[] = {"Style 1", "Style 2", "Style 3", "Lamp", "Button"};
    for (int i = 0; i < 5; ++i) {
      // The left column shows each style unchecked, the right column 110 pixels further on shows
      // it checked.
      for (int k = 0; k < 2; ++k)
        add(names[i], 230 + 110 * k, 10 + 30 * i, [&](TIACheckControl& c) {
          c.SetStyle(styles[i]);
          c.SetCheckMarkSize(styles[i] == iaccsStyle2 ? 20 : 13);
          c.SetChecked(k == 1);
          if (styles[i] == iaccsStyleLamp) {
            c.SetCheckFieldColor1(0x0000C0);
            c.SetCheckFieldColor2(0x00C000);
          }
        });
    }
    // Angles are in tenths of a degree, so 900 is a quarter turn.
    add("Rotated 90", 470, 160, [](TIACheckControl& c) { c.SetTextAngle(900); });
    page.show();
    // Pending show and layout events are handled here, before the page is grabbed.
    QCoreApplication::processEvents();
    // save returns false if the file cannot be written, so a missing folder fails the test. The
    // name depends on the theme, which keeps the second pass from overwriting the first.
    EXPECT_TRUE(page.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(themed ? "check-themed.png" : "check-classic.png")));
  }
  TIACheckControl::SetThemeActive(false);
}

} // namespace
