#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace kxtest {

// Points the current user's and the machine's settings folders at a fresh temporary folder while
// alive ("user" and "machine" below it), and the documents folder too ("documents"), so tests never
// touch real settings and never leave a configuration that a later start-up would load.
class TempSettings {
public:
  TempSettings()
  {
    oldHome_ = qgetenv("XDG_CONFIG_HOME");
    oldDirs_ = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", UserFolder().toUtf8());
    qputenv("XDG_CONFIG_DIRS", MachineFolder().toUtf8());
    QDir().mkpath(UserFolder());
    QFile dirs(UserFolder() + "/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
      dirs.write("XDG_DOCUMENTS_DIR=\"" + DocumentsFolder().toUtf8() + "\"\n");
  }
  ~TempSettings()
  {
    Restore("XDG_CONFIG_HOME", oldHome_);
    Restore("XDG_CONFIG_DIRS", oldDirs_);
  }
  TempSettings(const TempSettings&) = delete;
  TempSettings& operator=(const TempSettings&) = delete;

  QString UserFolder() const { return dir_.path() + "/user"; }
  QString MachineFolder() const { return dir_.path() + "/machine"; }
  QString DocumentsFolder() const { return dir_.path() + "/documents"; }

private:
  static void Restore(const char* name, const QByteArray& value)
  {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  QTemporaryDir dir_;
  QByteArray oldHome_;
  QByteArray oldDirs_;
};

} // namespace kxtest
