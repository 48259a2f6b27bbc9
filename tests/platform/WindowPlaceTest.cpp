#include "platform/WindowPlace.h"

#include <gtest/gtest.h>

using platform::PlaceBesideMain;
using platform::PlaceOverMain;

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

// A dialog opens centred over the main window, wholly on the screen.
TEST(WindowPlace, OverTheMainWindowAndOnTheScreen)
{
  const struct {
    const char* what;
    QRect main, screen;
    QSize dialog;
    QPoint at;
  } cases[] = {
      {"centred", {100, 100, 640, 560}, {0, 0, 1600, 900}, {400, 300}, {220, 230}},
      {"main window near the bottom", {100, 600, 640, 560}, {0, 0, 1600, 900}, {400, 300}, {220, 600}},
      {"main window off the left", {-500, 0, 640, 560}, {0, 0, 1600, 900}, {400, 300}, {0, 130}},
      {"larger than the screen", {0, 0, 640, 560}, {0, 0, 800, 600}, {900, 700}, {0, 0}},
  };
  for (const auto& c : cases) {
    const QPoint at = PlaceOverMain(c.main, c.dialog, c.screen);
    EXPECT_EQ(at, c.at) << c.what;
  }
}
