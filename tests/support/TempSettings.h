#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace kxtest {

// Points the current user's and the machine's settings folders at a fresh temporary folder while
// alive ("user" and "machine" below it), so tests never touch real settings.
class TempSettings {
public:
  TempSettings()
  {
    oldHome_ = qgetenv("XDG_CONFIG_HOME");
    oldDirs_ = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", UserFolder().toUtf8());
    qputenv("XDG_CONFIG_DIRS", MachineFolder().toUtf8());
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
