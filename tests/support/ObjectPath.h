#pragma once
#include <QObject>

#include <string>

namespace kxtest {

// "parent/child/control" by object names, the class name where an object has none.
inline std::string PathOf(const QObject* o)
{
  std::string path;
  for (; o; o = o->parent()) {
    const std::string name = o->objectName().isEmpty() ? std::string("<") + o->metaObject()->className() + ">"
                                                       : o->objectName().toStdString();
    path = path.empty() ? name : name + "/" + path;
  }
  return path;
}

} // namespace kxtest
