// A form opened over the main window follows it until a moment on the program's clock after the
// desktop showed it (the desktop may tell the main window's place only after the form opened, and a
// busy one shows the form late), and stays where it is after that or once the user moved it.
// Offscreen (where the desktop shows a window when the program next takes its events), with the
// clock in the test's hand.
#include "platform/ui/Form.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class FormFollow : public ::testing::Test {
protected:
  FormFollow()
  {
    main.setGeometry(100, 100, 600, 400);
    main.show();
    platform::SetMainForm(&main, nullptr);
    form.resize(200, 100);
  }
  ~FormFollow() override { platform::SetMainForm(nullptr, nullptr); }
  QPoint FromCentre() const { return form.geometry().center() - main.geometry().center(); }
  // Opens the form and lets the desktop show it.
  void Open()
  {
    form.show();
    QCoreApplication::processEvents();
  }

  kxtest::FakeClock clock;
  QWidget main;
  platform::Form form;
};

TEST_F(FormFollow, ItFollowsTheMainWindowUntilItsMomentIsOver)
{
  Open();
  const QPoint opened = FromCentre();
  EXPECT_LE(opened.manhattanLength(), 2);
  clock.Advance(1400);
  main.move(160, 130);  // the desktop's word on the main window's place
  EXPECT_EQ(FromCentre(), opened);
  clock.Advance(100);
  const QPoint stays = form.pos();
  main.move(300, 200);
  EXPECT_EQ(form.pos(), stays);
}

TEST_F(FormFollow, AFormTheUserMovedStaysWhereTheUserPutIt)
{
  Open();
  form.move(form.pos() + QPoint(-50, 40));
  const QPoint put = form.pos();
  main.move(160, 130);
  EXPECT_EQ(form.pos(), put);
}

TEST_F(FormFollow, AFormOpenedAgainFollowsForAMomentAgain)
{
  Open();
  clock.Advance(5000);
  form.hide();
  Open();
  main.move(160, 130);
  EXPECT_LE(FromCentre().manhattanLength(), 2);
}

// A busy desktop shows the form seconds after the program opened it: the moment counts from then.
TEST_F(FormFollow, ADesktopThatShowsTheFormLateStillFindsItFollowing)
{
  form.show();
  ASSERT_FALSE(form.windowHandle()->isExposed()) << "the desktop has not shown it yet";
  clock.Advance(5000);
  main.move(160, 130);
  EXPECT_LE(FromCentre().manhattanLength(), 2) << "not shown yet";
  QCoreApplication::processEvents();
  ASSERT_TRUE(form.windowHandle()->isExposed());
  clock.Advance(1400);
  main.move(220, 160);
  EXPECT_LE(FromCentre().manhattanLength(), 2) << "just shown";
  clock.Advance(100);
  const QPoint stays = form.pos();
  main.move(300, 200);
  EXPECT_EQ(form.pos(), stays) << "its moment is over";
}

// A box that opens over the main window each time is put back where the desktop moves it as it
// opens again (now and then the screen's corner), though the user moved it aside the time before.
TEST_F(FormFollow, AReopenedBoxIsPutBackWhereTheDesktopMovesIt)
{
  form.SetPlacement(platform::Placement::OverMainAlways);
  Open();
  form.move(form.pos() + QPoint(-50, 40));  // the user's
  form.hide();
  Open();
  ASSERT_LE(FromCentre().manhattanLength(), 2);
  form.windowHandle()->setPosition(0, 0);  // the desktop's
  QCoreApplication::processEvents();
  EXPECT_LE(FromCentre().manhattanLength(), 2);
}

// A form follows in the place it opened in, though its placement is set otherwise once it is open
// (the first run's settings open beside the main window, later ones over it).
TEST_F(FormFollow, ItFollowsInThePlaceItOpenedIn)
{
  const struct {
    platform::Placement opened, after;
  } cases[] = {
      {platform::Placement::BesideMain, platform::Placement::OverMain},
      {platform::Placement::OverMain, platform::Placement::BesideMain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.opened));
    main.move(100, 100);
    form.SetPlacement(c.opened);
    Open();
    form.SetPlacement(c.after);
    main.move(160, 130);
    // Where a form of its placement opens over the main window's new place.
    platform::Form fresh;
    fresh.resize(form.size());
    fresh.SetPlacement(c.opened);
    fresh.show();
    EXPECT_EQ(form.pos(), fresh.pos());
    form.hide();
  }
}

} // namespace
