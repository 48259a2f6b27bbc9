#pragma once
// What the windows that build their controls in code share.
#include "platform/DebugNote.h"

#include <QString>

#include <exception>
#include <string>

class QPushButton;
class QWidget;

namespace formhelpers {

// A built-in (Czech) text as the interface shows it until the language file gives another.
QString Ui(const char* utf8);

// Names w for the language files and the tests; gives w back, so it can wrap a `new`.
template <class W> W* Named(W* w, const char* name)
{
  w->setObjectName(name);
  return w;
}

// A named push button with a built-in text that never takes Enter as the window's default button.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text);

// Runs f, turning an exception into a developer notice: nothing crosses the event loop.
template <class F> void Guard(const char* where, F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    DebugNote(std::string(where) + ": " + e.what());
  }
}

} // namespace formhelpers
