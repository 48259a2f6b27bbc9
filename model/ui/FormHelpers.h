#pragma once
// What the windows that build their controls in code share.
#include "platform/ui/FormBuilder.h"

#include <QString>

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

// Builds a window's controls with the built-in texts as the interface shows them.
platform::FormBuilder Builder(QWidget* form);

using platform::Guard;

} // namespace formhelpers
