/*
 * Computes top-left corners from rectangles alone and moves no window itself. Both placing
 * functions fall back on KeptOnScreen, whose result can still cover the main window.
 */
#include "platform/WindowPlace.h"

#include <algorithm>

namespace platform {

QPoint KeptOnScreen(QPoint at, const QSize& window, const QRect& screen)
{
  // QRect's right() is the last column inside, hence the + 1. On columns 0 to 1919 a window 400
  // wide at 1700 moves to 1520; one 2000 wide gets -80, which the outer max raises to 0.
  at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - window.width())));
  at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - window.height())));
  return at;
}

QPoint PlaceOverMain(const QRect& main, const QSize& window, const QRect& screen)
{
  const QPoint at(main.x() + (main.width() - window.width()) / 2, main.y() + (main.height() - window.height()) / 2);
  return KeptOnScreen(at, window, screen);
}

QPoint PlaceBesideMain(const QRect& main, int strip, const QSize& window, const QRect& screen)
{
  constexpr int kGap = 8;
  const QPoint sides[] = {{main.right() + 1 + kGap, main.top()},
                          {main.left() - kGap - window.width(), main.top()},
                          {main.left(), main.bottom() + 1 + kGap},
                          {main.left(), main.top() - kGap - window.height()}};
  for (const QPoint& at : sides) {
    const QRect placed(at, window);
    if (screen.contains(placed)) return at;
  }
  // No room beside it: at the right, away from the menu and the buttons on the left, and below them.
  return KeptOnScreen({main.right() + 1 - window.width(), main.top() + strip + kGap}, window, screen);
}

} // namespace platform
