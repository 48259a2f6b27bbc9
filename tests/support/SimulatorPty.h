#pragma once
// A simulator process (kx-devsim, kx-modemsim) that serves on a pseudo-terminal and prints its
// path first; ended by Stop() or at the end, so that a memory it is told to save is written.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace kxtest {

class SimulatorPty {
public:
  SimulatorPty(const QString& program, const QStringList& args)
  {
    process_.start(program, args);
    if (process_.waitForStarted(10000) && process_.waitForReadyRead(10000))
      path = process_.readLine().trimmed().toStdString();
    if (path.empty()) ADD_FAILURE() << program.toStdString() << " did not start";
  }
  ~SimulatorPty() { Stop(); }
  SimulatorPty(const SimulatorPty&) = delete;
  SimulatorPty& operator=(const SimulatorPty&) = delete;

  void Stop()
  {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) process_.kill();
  }
  // The next whole line the simulator printed, trimmed; empty while none is complete.
  std::string TakeLine() { return process_.canReadLine() ? process_.readLine().trimmed().toStdString() : std::string(); }
  QProcess& Process() { return process_; }

  std::string path; // of the pseudo-terminal; empty when the simulator did not start

private:
  QProcess process_;
};

} // namespace kxtest
