#pragma once
#include "platform/SaveFile.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSettings;

namespace platform {

// The two registry roots the program uses. The current user's keys live in
// $XDG_CONFIG_HOME/<Org>/<App>.ini, the machine's in the first folder of $XDG_CONFIG_DIRS
// (/etc/xdg by default) or, when that has no such file, in <Org>/<App>.ini beside the program, for
// key paths "Software\<Org>\<App>\..." ("Software\" may be left out).
enum class RootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// A key of the settings store: the values of one INI group. Paths use "\" as separator; a leading
// "\" is allowed. Names and texts are the interface's 8-bit texts (platform/UiText.h), kept whole
// in the file as UTF-8 whatever the language; an older file's are read in the form it kept them in.
// Integers are 32-bit.
class Registry {
public:
  explicit Registry(RootKey root = RootKey::HKEY_CURRENT_USER);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  RootKey Root() const { return root_; }

  // Opens the key of `path`; with canCreate a missing key is made (it exists once it holds a value).
  // A read-only open fails for a key with neither values nor sub-keys, and both fail for a path
  // that names no application ("Software\<Org>\<App>").
  bool OpenKey(const std::string& path, bool canCreate);
  bool OpenKeyReadOnly(const std::string& path);
  // Writes what was written into the store's file; false when the file could not take it.
  bool CloseKey();
  // Whether a write into the store failed since the last call (of any key, in this process).
  static bool TakeWriteFailure();
  // Why the last failed write failed.
  static SaveFault LastWriteFault();
  bool KeyExists(const std::string& path) const;

  bool ValueExists(const std::string& name) const;
  // Absent values give nullopt; ReadInteger also gives nullopt for a text that is not a decimal number.
  std::optional<std::string> ReadString(const std::string& name) const;
  std::optional<int32_t> ReadInteger(const std::string& name) const;
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int32_t value);
  bool DeleteValue(const std::string& name);

  std::vector<std::string> GetKeyNames() const;
  std::vector<std::string> GetValueNames() const;

private:
  struct Location {
    std::string fileUtf8;
    std::string group;
  };
  std::optional<Location> Locate(const std::string& path, bool forWriting = false) const;
  std::string KeyOf(const std::string& name) const;
  bool FileMarked() const;
  // A value as this key sees it: its own changes first, then the file's.
  std::optional<QVariant> Value(const QString& key) const;
  QStringList Children(bool groups) const;
  bool WriteFile();

  RootKey root_;
  std::string path_;
  std::string group_;
  bool readOnly_ = false;
  std::unique_ptr<QSettings> settings_;
  // Written into the file whole at CloseKey; nullopt removes the value.
  std::map<QString, std::optional<QVariant>> changes_;
};

// The INI text of the values (keys "group/name"), as QSettings reads it back.
QByteArray IniText(const std::map<QString, QVariant>& values);

} // namespace platform
