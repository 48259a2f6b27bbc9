#include "controller/WindowPlace.h"

#include <gtest/gtest.h>

// The options that open by themselves on a first start go beside the main window where the screen
// has room; on a screen the main window fills they sit at its right, under its menu and buttons,
// never over the File menu or Read at its top left.
TEST(WindowPlace, BesideTheMainWindowElseClearOfItsMenuAndButtons)
{
  const QSize options(420, 430);
  const struct {
    const char* what;
    QRect main, screen;
    QPoint at;
  } cases[] = {
      {"room on the right", {0, 0, 700, 500}, {0, 0, 1920, 1080}, {708, 0}},
      {"room on the left only", {900, 100, 700, 500}, {0, 0, 1600, 900}, {472, 100}},
      {"room below only", {0, 0, 700, 400}, {0, 0, 1000, 900}, {0, 408}},
      {"no room beside it", {0, 0, 800, 600}, {0, 0, 800, 600}, {380, 100}},
      {"a screen shorter than below the buttons", {0, 0, 800, 500}, {0, 0, 800, 500}, {380, 70}},
  };
  for (const auto& c : cases) {
    const QPoint at = PlaceBesideMain(c.main, 92, options, c.screen);
    EXPECT_EQ(at, c.at) << c.what;
    EXPECT_TRUE(c.screen.contains(QRect(at, options))) << c.what;
  }
}
