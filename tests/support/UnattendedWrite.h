#pragma once
// The program as a user runs it unattended, and the unattended write through it: KXInit /PORT= /WRITE=
// against kx-devsim on a pseudo-terminal, each run with a HOME and settings of its own.
#include "support/DevsimPty.h"
#include "support/TestPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace kxtest {

// The user's settings file of a program started with ProgramEnvironment(home), written whole ("[Options]\n
// ..."); false when it cannot be written.
inline bool WriteProgramSettings(const QTemporaryDir& home, const QByteArray& text)
{
  if (!QDir().mkpath(home.filePath("config/ZEL s.r.o."))) return false;
  QFile ini(home.filePath("config/ZEL s.r.o./KX Init.ini"));
  return ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size();
}

// The environment of a program a test starts: the test process's without what the test runner's own
// setup would hand on (developer notes, a password, its settings, documents and runtime folders), with a
// HOME, settings and runtime folder of `home`, offscreen, in the language of `locale` when one is given.
inline QProcessEnvironment ProgramEnvironment(const QTemporaryDir& home, const QString& locale = {})
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name : env.keys())
    if (name.startsWith(QLatin1String("KXINIT_")) || name.startsWith(QLatin1String("XDG_"))) env.remove(name);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  if (!locale.isEmpty()) env.insert("LC_ALL", locale);
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_RUNTIME_DIR", home.path());
  env.insert("HOME", home.path());
  return env;
}

// KXInit with its command line, offscreen, its settings in `home`, in the language of `locale` when one
// is given (e.g. "cs_CZ.UTF-8"). The program's exit code (-1 when it crashed or overran limitMs); errors
// gets its standard error.
inline int RunProgram(const QTemporaryDir& home, const QStringList& args, int limitMs = 120000,
                      QByteArray* errors = nullptr, const QString& locale = {}, QByteArray* output = nullptr)
{
  QProcess program;
  program.setProcessEnvironment(ProgramEnvironment(home, locale));
  program.start(KxInitPath(), args);
  const bool ended = program.waitForFinished(limitMs);
  if (!ended) {
    program.kill();
    program.waitForFinished();
  }
  if (errors) *errors = program.readAllStandardError();
  if (output) *output = program.readAllStandardOutput();
  return ended && program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

// What an unattended write left: the program's exit code and standard error, and the device's memory as
// the simulator saved it when it ended (empty when it did not start).
struct UnattendedWrite {
  int exitCode = -1;
  QByteArray errors;
  QByteArray output;  // standard output: the load's own changes, one line
  QByteArray memory;
};

// Saves `file` (an XML document or a raw .eep image) as `name` in a folder of its own, starts kx-devsim
// with `simulator` and runs KXInit /PORT=<its pseudo-terminal> /WRITE=<the file> (in the language of
// `locale`, see RunProgram) within limitMs, with programArgs besides.
inline UnattendedWrite WriteUnattended(const QStringList& simulator, const std::string& file, const QString& name,
                                       const QString& locale = {}, int limitMs = 120000,
                                       const QStringList& programArgs = {})
{
  UnattendedWrite result;
  QTemporaryDir dir;
  const QString path = dir.filePath(name), memory = dir.filePath("memory.bin");
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return result;
    out.write(file.data(), qint64(file.size()));
  }
  DevsimPty sim(QStringList(simulator) << "--save" << memory);
  if (sim.path.empty()) return result;
  result.exitCode = RunProgram(dir, QStringList{"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + path} + programArgs,
                               limitMs, &result.errors, locale, &result.output);
  sim.Stop();
  QFile saved(memory);
  if (saved.open(QIODevice::ReadOnly)) result.memory = saved.readAll();
  return result;
}

// The memory of a simulator nobody wrote to, as it saves it when it ends: what a refused write must leave.
inline QByteArray UntouchedMemory(const QStringList& simulator)
{
  QTemporaryDir dir;
  const QString memory = dir.filePath("memory.bin");
  DevsimPty sim(QStringList(simulator) << "--save" << memory);
  sim.Stop();
  QFile saved(memory);
  return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

} // namespace kxtest
