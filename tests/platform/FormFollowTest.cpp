// A form opened over the main window follows it for a moment on the program's clock (the desktop may
// tell the main window's place only after the form opened), and stays where it is after that or once
// the user moved it. Offscreen, with the clock in the test's hand.
#include "platform/ui/Form.h"
#include "support/FakeClock.h"

#include <QWidget>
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

  kxtest::FakeClock clock;
  QWidget main;
  platform::Form form;
};

TEST_F(FormFollow, ItFollowsTheMainWindowUntilItsMomentIsOver)
{
  form.show();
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
  form.show();
  form.move(form.pos() + QPoint(-50, 40));
  const QPoint put = form.pos();
  main.move(160, 130);
  EXPECT_EQ(form.pos(), put);
}

TEST_F(FormFollow, AFormOpenedAgainFollowsForAMomentAgain)
{
  form.show();
  clock.Advance(5000);
  form.hide();
  form.show();
  main.move(160, 130);
  EXPECT_LE(FromCentre().manhattanLength(), 2);
}

} // namespace
