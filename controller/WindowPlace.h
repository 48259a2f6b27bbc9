#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window that opens by itself beside the main window goes: beside it (right, left, below,
// above, the first that fits the screen), else over the main window's right part below its menu and
// buttons (`strip`, measured from the main window's top), which the user needs next. `main` is the
// main window's frame, `screen` the screen's work area; the result is the window's top-left corner.
QPoint PlaceBesideMain(const QRect& main, int strip, const QSize& window, const QRect& screen);
