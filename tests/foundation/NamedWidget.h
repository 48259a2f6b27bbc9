#pragma once
// A widget made under its parent with the object name that translations and lookups key on.
#include <QWidget>

namespace kxtest {

template <class W> W* Make(QWidget* parent, const char* name)
{
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

} // namespace kxtest
