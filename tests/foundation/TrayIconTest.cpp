/*
 * Drives a tray icon by feeding it mouse messages directly and watching its callbacks, popup menu
 * and balloon. Clicks and restores are reported while a message is handled, but the balloon and
 * the menu wait until AppIdle runs after the double-click time, because a second click could
 * change the meaning of the first. A fake clock moves that time forward without real waiting.
 * Other tests cover text limits, animation, hiding a form and the end of the session.
 */
#include "foundation/ui/VZelTrayIcon.h"
#include "platform/ui/Form.h"
#include "support/FakeClock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <gtest/gtest.h>

namespace {

class TrayIconTest : public ::testing::Test {
protected:
  TrayIconTest()
  {
    tray.OnRestore.Set(this, [this] { ++restores; });
    tray.OnClick.Set(this, [this] { ++clicks; });
    tray.PopupMenu = &menu;
    QObject::connect(&menu, &QMenu::aboutToShow, [this] { ++popups; });
  }
  // A test may leave the menu open, so it is closed before the members are destroyed.
  ~TrayIconTest() override { menu.hide(); }

  void Send(std::initializer_list<int> messages)
  {
    for (int m : messages) tray.CallbackMessage(m);
  }
  // One past the interval, so the wait is over even if the limit itself still counts as inside it.
  void AfterDoubleClickTime() { clock.Advance(uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1); }

  kxtest::FakeClock clock;
  VZelTrayIcon tray;
  QMenu menu;
  int restores = 0, clicks = 0, popups = 0;
};

TEST_F(TrayIconTest, SingleClickShowsTheBalloonOnceTheDoubleClickTimeHasPassed)
{
  tray.SetBubbleText({"Ready"});
  Send({VZelTrayIcon::LButtonDown, VZelTrayIcon::LButtonUp});
  EXPECT_EQ(tray.PendingClick(), vimLeftClickUp);
  EXPECT_EQ(clicks, 1);
  tray.AppIdle();
  EXPECT_FALSE(tray.BalloonShown()); // a second click may still come
  AfterDoubleClickTime();
  tray.AppIdle();
  EXPECT_TRUE(tray.BalloonShown());
  EXPECT_EQ(tray.PendingClick(), vimNone);
  EXPECT_EQ(restores, 0);
}

TEST_F(TrayIconTest, DoubleClickRestoresAndSwallowsTheLastRelease)
{
  Send({VZelTrayIcon::LButtonDown, VZelTrayIcon::LButtonUp, VZelTrayIcon::LButtonDblClk});
  EXPECT_EQ(restores, 1);
  Send({VZelTrayIcon::LButtonUp});
  EXPECT_EQ(clicks, 2); // the release still reports its click
  // The second release must not turn the pending double click back into a single one, or the
  // balloon would appear after the restore.
  EXPECT_EQ(tray.PendingClick(), vimLeftDoubleClick);
  AfterDoubleClickTime();
  tray.AppIdle();
  EXPECT_EQ(restores, 1);
  EXPECT_FALSE(tray.BalloonShown());
}

TEST_F(TrayIconTest, RightClickPopsTheMenuUpOnce)
{
  // Both the release and the context menu message can ask for the menu, yet it may open only once.
  Send({VZelTrayIcon::RButtonDown, VZelTrayIcon::RButtonUp, VZelTrayIcon::ContextMenu});
  EXPECT_EQ(popups, 0);
  AfterDoubleClickTime();
  tray.AppIdle();
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(clicks, 0); // the left button only
}

TEST_F(TrayIconTest, AnOptionOfNoKindNeverFires)
{
  // vimNone is also the value for no pending click, so the two being equal must not count as a
  // match.
  tray.BubbleShowOn() = vimNone;
  Send({VZelTrayIcon::LButtonDown, VZelTrayIcon::LButtonUp});
  AfterDoubleClickTime();
  tray.AppIdle();
  EXPECT_FALSE(tray.BalloonShown());
}

TEST_F(TrayIconTest, TextsAreCutToTheDesktopsFields)
{
  tray.SetHint(std::string(200, 'h'));
  // Only the text handed to the desktop is shortened; the getter returns the full hint.
  EXPECT_EQ(tray.TipText(), std::string(127, 'h'));
  EXPECT_EQ(tray.Hint().size(), 200u);
  tray.SetShowHint(false);
  EXPECT_FALSE(tray.ShowHint());
  EXPECT_EQ(tray.TipText(), "");
  tray.SetBubbleText({"A", "", "B"});
  // Lines are joined with a single CR, and an empty line is kept, hence two in a row.
  EXPECT_EQ(tray.InfoText(), "A\r\rB");
  tray.SetBubbleText({std::string(300, 'x')});
  EXPECT_EQ(tray.InfoText().size(), 255u);
  EXPECT_EQ(tray.BubbleText().at(0).size(), 300u);  // only what the desktop shows is cut
  tray.SetBubbleIcon(vbiInfo);
  // With an icon set and no title given, a single blank is used as the title.
  EXPECT_EQ(tray.InfoTitle(), " ");
  tray.SetBubbleTitle(std::string(100, 't'));
  EXPECT_EQ(tray.InfoTitle(), std::string(63, 't'));
  EXPECT_EQ(tray.BubbleTitle().size(), 100u);
  tray.SetBubbleIcon(7); // not an icon: ignored
  EXPECT_EQ(tray.BubbleIcon(), vbiInfo);
}

TEST_F(TrayIconTest, AnimationRunsThroughTheImagesAndTheApplicationIcon)
{
  EXPECT_EQ(tray.AnimateInterval(), 1000);
  tray.SetAnimate(true);
  EXPECT_FALSE(tray.Animate()); // no images yet
  tray.SetIcons({QIcon(), QIcon(), QIcon()});
  tray.SetIconIndex(0);
  tray.SetAnimate(true);
  EXPECT_TRUE(tray.Animate());
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    tray.AnimateStep();
    shown.push_back(tray.IconIndex());
  }
  // Three images have indexes 0 to 2, and 3 stands for the application's own icon. Starting from
  // 0, the steps give 1, 2, 3 and then wrap to 0.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1}));
  tray.SetIcon(QIcon()); // an own icon replaces the image of the list
  EXPECT_EQ(tray.IconIndex(), -1);
  tray.ClearIcons();
  EXPECT_FALSE(tray.Animate());
}

TEST_F(TrayIconTest, MinimisedFormHidesWhileTheIconShowsAndComesBackOnRestore)
{
  platform::Form form;
  form.show();
  int minimised = 0;
  tray.OnMinimize.Set(this, [&] { ++minimised; });
  tray.MinimizeToTray(&form);
  EXPECT_TRUE(form.isVisible()); // no icon to come back through: the form stays
  tray.SetVisible(true);
  tray.MinimizeToTray(&form);
  EXPECT_FALSE(form.isVisible());
  // The event fires on both calls, including the one that left the form visible.
  EXPECT_EQ(minimised, 2);
  Send({VZelTrayIcon::LButtonDblClk});
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(restores, 1);
  // Hide off: the form comes back at once.
  tray.MinimizeToTray(&form);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(tray.Hide());
  // Switching the option off must also bring back a form that is already hidden, not just affect
  // later calls.
  tray.SetHide(false);
  EXPECT_TRUE(form.isVisible());
}

// Counts the close requests and refuses each one, so the test can tell that the form was asked
// without it closing.
class AskingForm : public platform::Form {
public:
  int asked = 0;

protected:
  void closeEvent(QCloseEvent* e) override
  {
    ++asked;
    e->ignore(); // the user chose to go back to unsaved work
  }
};

TEST_F(TrayIconTest, SessionEndAsksTheMainFormToCloseAndRemovesTheIcon)
{
  AskingForm main;
  // The tray is never handed this form and has to find it; the name is the one thing set on it
  // here.
  main.setObjectName("FormMain");
  tray.SetVisible(true);
  tray.EndSession();
  EXPECT_TRUE(tray.Removed());
  EXPECT_FALSE(tray.Visible());
  EXPECT_EQ(main.asked, 0); // asked in order, after the notification
  // The close request waits in the event queue, so it reaches the form only once events are
  // processed.
  QCoreApplication::processEvents();
  EXPECT_EQ(main.asked, 1);
  tray.SetVisible(true); // nothing reaches the desktop any more
  EXPECT_TRUE(tray.Removed());
}

} // namespace
