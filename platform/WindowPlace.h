#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// Where a window that opens by itself beside the main window goes: beside it (right, left, below,
// above, the first that fits the screen), else over the main window's right part below its menu and
// buttons (`strip`, measured from the main window's top), which the user needs next. `main` is the
// main window's frame, `screen` the screen's work area; the result is the window's top-left corner.
QPoint PlaceBesideMain(const QRect& main, int strip, const QSize& window, const QRect& screen);

// Where a dialog opens: centred over the main window's frame, moved as little as needed to lie
// wholly on the screen (its top-left corner on it when it is larger than the screen).
QPoint PlaceOverMain(const QRect& main, const QSize& window, const QRect& screen);

// `at` moved as little as needed for the window to lie on the screen.
QPoint KeptOnScreen(QPoint at, const QSize& window, const QRect& screen);

} // namespace platform
