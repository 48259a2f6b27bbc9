/*
 * Checks the form helpers: placing forms within the screen, finding the owner form, choosing combo
 * texts, reaching a checked property and colouring text. The placement tests replace the screen
 * layout with a made-up one through an override that outlives a single test, so the fixture takes
 * it away again. The other tests work directly on Qt widgets.
 */
#include "foundation/ui/ZelFormUtils.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"
#include "support/DebugNoteCounter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class ScreenFixture : public ::testing::Test {
protected:
  // Runs even when an ASSERT ends the test early, so the made-up screen never reaches later tests.
  ~ScreenFixture() override { platform::SetScreenLayoutOverride(std::nullopt); }
  // Sets a single monitor at the origin; the work area may reach beyond it, which lets a test
  // check the clipping.
  void UseScreen(QRect workArea, QSize size)
  {
    platform::ScreenLayout s;
    s.workArea = workArea;
    s.monitors = {QRect(QPoint(0, 0), size)};
    s.screenSize = size;
    platform::SetScreenLayoutOverride(s);
  }
};

using WorkAreaTest = ScreenFixture;

TEST_F(WorkAreaTest, LimitsToFirstMonitorAndWideScreens)
{
  // The work area is cut to the monitor: -100 to 4900 becomes 0 to 1920. With wide set, a screen
  // like two side by side or stacked keeps its first half: 3840 x 1080 gives 1920 across, 1080 x
  // 1920 gives 960 down.
  const struct {
    QRect workArea;
    QSize screen;
    bool wide;
    QRect expected;
  } cases[] = {
      {QRect(60, 0, 1860, 1080), QSize(1920, 1080), false, QRect(60, 0, 1860, 1080)}, // task bar on the left
      {QRect(0, 0, 3840, 1040), QSize(3840, 1080), true, QRect(0, 0, 1920, 1040)},
      {QRect(0, 0, 3840, 1040), QSize(3840, 1080), false, QRect(0, 0, 3840, 1040)},
      {QRect(0, 0, 1080, 1880), QSize(1080, 1920), true, QRect(0, 0, 1080, 960)},
      {QRect(-100, 0, 5000, 1040), QSize(1920, 1080), false, QRect(0, 0, 1920, 1040)},
  };
  for (const auto& c : cases) {
    UseScreen(c.workArea, c.screen);
    QRect r;
    ASSERT_TRUE(GetWorkArea(r, c.wide));
    EXPECT_EQ(r, c.expected) << c.workArea.width() << " wide " << c.wide;
  }
  // An empty layout is still an override: no work area is known, and the real screen does not step
  // in. Only nullopt lifts the override.
  platform::SetScreenLayoutOverride(platform::ScreenLayout{});
  QRect r;
  EXPECT_FALSE(GetWorkArea(r, false));
}

TEST_F(WorkAreaTest, FitAndCentreKeepFormsInside)
{
  UseScreen(QRect(0, 0, 800, 560), QSize(800, 600));
  platform::Form form;
  // 1000 is wider than the 800 available, so the width shrinks and the left edge moves to 0; top
  // and height already fit, as 200 + 300 is below 560, and stay.
  form.setGeometry(300, 200, 1000, 300);
  FitFormToWorkArea(&form);
  EXPECT_EQ(form.frameGeometry(), QRect(0, 200, 800, 300));

  // Without an owner the form is centred in the work area: (800 - 200) / 2 = 300 and (560 - 100) /
  // 2 = 230.
  form.setGeometry(0, 0, 200, 100);
  CenterFormOver(&form, nullptr, false);
  EXPECT_EQ(form.frameGeometry(), QRect(300, 230, 200, 100));

  platform::Form owner;
  owner.setGeometry(600, 400, 200, 100);
  CenterFormOver(&form, &owner, false);
  EXPECT_EQ(form.frameGeometry(), QRect(600, 400, 200, 100)); // centred at (700, 450), then pulled inside

  // With no work area known, the result is that of centring in 640 x 480: (640 - 200) / 2 = 220
  // and (480 - 100) / 2 = 190.
  platform::SetScreenLayoutOverride(platform::ScreenLayout{});
  CenterFormOver(&form, nullptr, false);
  EXPECT_EQ(form.frameGeometry(), QRect(220, 190, 200, 100));
}

TEST_F(WorkAreaTest, TheTitleBarStaysWithinReach)
{
  UseScreen(QRect(0, 0, 800, 560), QSize(800, 600));
  // At least 10 pixels must stay visible: the right edge at -190 + 200 = 10, the left at 800 - 10
  // = 790, the top at 560 - 10 = 550. Above the screen the top moves right to 0, since the title
  // bar is up there.
  const struct {
    QPoint at;
    QPoint expected;
  } cases[] = {
      {{300, 200}, {300, 200}},   // inside: stays
      {{-150, 500}, {-150, 500}}, // hanging off the left and the bottom with the title bar in reach
      {{-400, -50}, {-190, 0}},   // off the left and above the top
      {{795, 559}, {790, 550}},   // off the right and below the bottom
  };
  platform::Form form;
  for (const auto& c : cases) {
    form.setGeometry(QRect(c.at, QSize(200, 100)));
    KeepCaptionOnScreen(&form, 10);
    EXPECT_EQ(form.frameGeometry().topLeft(), c.expected) << c.at.x() << "," << c.at.y();
  }
  platform::SetScreenLayoutOverride(platform::ScreenLayout{});
  form.move(-400, -50);
  KeepCaptionOnScreen(&form, 10);
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(-400, -50)); // no work area known: left alone
}

TEST(FormUtils, OwnerFormFollowsOwnersNotParents)
{
  // Declared parent first: locals are destroyed in reverse order, so no parent tries to delete a
  // child that lives on the stack.
  platform::Form main;
  platform::Frame frame(&main);
  QLabel label(&frame);
  // Has an owner but no parent. Being a form itself, it is its own answer, and the search does not
  // go on to main.
  platform::Form dialog(nullptr, &frame);
  EXPECT_EQ(OwnerForm(&label), &main);
  EXPECT_EQ(OwnerForm(&dialog), &dialog);
  QObject loose;
  EXPECT_EQ(OwnerForm(&loose), nullptr);
  // winId() gives the label a native handle, which the search must lead back to the same widget.
  EXPECT_EQ(FindControlByHandle(&main, label.winId()), &label);
}

TEST(FormUtils, SelectComboTextMatchesLastExactThenIgnoringCase)
{
  QComboBox list;
  list.addItems({"a", "B", "b"});
  // The cases build on each other: "x" is not found and leaves index 0 from "A", while an empty
  // text clears the selection. "b" finds its exact match at 2 although "B" comes earlier.
  const struct {
    const char* text;
    bool result;
    int index;
  } cases[] = {{"b", true, 2}, {"A", true, 0}, {"x", false, 0}, {"", false, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SelectComboText(&list, c.text), c.result) << c.text;
    EXPECT_EQ(list.currentIndex(), c.index) << c.text;
  }
  QComboBox editable;
  editable.setEditable(true);
  editable.addItems({"one", "two"});
  // An editable combo accepts a text that is not in its list: nothing is selected, but the text is
  // shown and the call succeeds.
  EXPECT_TRUE(SelectComboText(&editable, "three"));
  EXPECT_EQ(editable.currentIndex(), -1);
  EXPECT_EQ(editable.currentText(), "three");
}

TEST(FormUtils, CheckedPropertyByName)
{
  kxtest::DebugNoteCounter notes;
  QCheckBox box;
  EXPECT_TRUE(SetCheckedProp(&box, true));
  EXPECT_TRUE(GetCheckedProp(&box));
  QLabel label;
  label.setEnabled(false);
  // A label has no checked property, so both calls return false; together they leave a single
  // note.
  EXPECT_FALSE(SetCheckedProp(&label, true));
  EXPECT_FALSE(GetCheckedProp(&label));
  ASSERT_EQ(notes.notes.size(), 1u);
  EXPECT_EQ(notes.notes[0], "v KXInitu to bude delat problemy s modelEnabled");
}

TEST(FormUtils, FontColourSetsRgbAndRestoresSystemColour)
{
  QLabel label;
  SetFontColor(&label, 0x0000FF); // red in the low byte
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
  // This value is not taken as RGB: it brings back the application's default text colour in place
  // of the red.
  SetEditFontColor(&label, 0x80000008);
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QPalette().color(QPalette::WindowText));
}

// A state colour (a changed or a default value) must not make a disabled edit look editable.
TEST(FormUtils, ColoursLeaveTheDisabledLookToTheStyle)
{
  QLineEdit edit;
  // Kept from before the changes, as the disabled colours must still equal it afterwards.
  const QPalette plain = edit.palette();
  SetEditFontColor(&edit, 0x00FF0000);  // blue
  QPalette pal = edit.palette();
  SetLiveColour(pal, QPalette::Base, Qt::yellow);
  edit.setPalette(pal);
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base}) {
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, role), plain.color(QPalette::Disabled, role)) << role;
    EXPECT_NE(edit.palette().color(QPalette::Active, role), plain.color(QPalette::Active, role)) << role;
    // Inactive applies to windows without the focus; were it to differ, the edit would change
    // colour whenever its window lost the focus.
    EXPECT_EQ(edit.palette().color(QPalette::Inactive, role), edit.palette().color(QPalette::Active, role)) << role;
  }
}

} // namespace
