#pragma once
#include <QApplication>
#include <QWidget>

// A list window opens over the window it is opened from, not wherever the desktop puts a new window.
inline void PlaceOverActiveWindow(QWidget& window)
{
  if (window.isVisible()) return;
  const QWidget* from = QApplication::activeWindow();
  if (!from || from == &window) return;
  const QRect g = from->frameGeometry();
  window.move(g.center() - QPoint(window.width() / 2, window.height() / 2));
}
