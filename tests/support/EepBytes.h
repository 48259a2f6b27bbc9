#pragma once
// A configuration held by the controller as the bytes of an .eep file, and back.
#include "controller/VUniModule.h"

#include <QBuffer>

#include <string>

namespace kxtest {

// The held configuration as an .eep file; empty when it does not save.
inline std::string SavedEep(TKXADCdect& controller)
{
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  if (!controller.SaveEep(stream)) return {};
  return stream.data().toStdString();
}

inline bool LoadedEep(TKXADCdect& controller, const std::string& file)
{
  QBuffer stream;
  stream.setData(file.data(), qsizetype(file.size()));
  stream.open(QIODevice::ReadOnly);
  return controller.LoadEep(stream);
}

} // namespace kxtest
