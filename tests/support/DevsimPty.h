#pragma once
// A kx-devsim process serving one simulated device on a pseudo-terminal.
#include "support/TestPaths.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace kxtest {

class DevsimPty {
public:
  explicit DevsimPty(const QStringList& args)
  {
    process_.start(kxtest::DevsimPath(), args);
    if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(10000)) {
      ADD_FAILURE() << "kx-devsim did not start";
      return;
    }
    path = process_.readLine().trimmed().toStdString();
  }
  ~DevsimPty()
  {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  DevsimPty(const DevsimPty&) = delete;
  DevsimPty& operator=(const DevsimPty&) = delete;

  std::string path;

private:
  QProcess process_;
};

} // namespace kxtest
