#pragma once
#include "platform/SaveFile.h"
#include "platform/SettingsFile.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The two registry roots the program uses. The current user's keys live in
// $XDG_CONFIG_HOME/<Org>/<App>.ini, the machine's in the first folder of $XDG_CONFIG_DIRS
// (/etc/xdg by default) or, when that has no such file, in <Org>/<App>.ini beside the program, for
// key paths "Software\<Org>\<App>\..." ("Software\" may be left out).
enum class RootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// A key of the settings store: the values of one INI group. Paths use "\" as separator; a leading
// "\" is allowed. Names and texts are the interface's 8-bit texts (platform/UiText.h), kept whole
// in the file as UTF-8 whatever the language; an older file's are read in the form its writer kept
// them in at their place (platform/SettingsFile.h) and carried over whole at its next write.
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
  // Writes what was written into the store's file (inside a Batch: at the batch's end); false when
  // the file could not take it. The file keeps its comments and the lines that are no settings.
  bool CloseKey();
  // Whether a write into the store failed since the last call (of any key, in this process).
  static bool TakeWriteFailure();
  // Why the last failed write failed, and the file it could not write.
  static SaveFault LastWriteFault();
  static QString LastWriteFile();
  // Whether the last failed write was of a file that is there and could not be read: it is never
  // replaced, so the values it holds are not lost (LastWriteFault says why it could not be read).
  static bool LastWriteUnread();
  // A settings file that is there and could not be read at its last reading, and why; its values
  // read as absent. A file gone since is no longer named.
  static std::optional<std::pair<QString, SaveFault>> UnreadableFile();
  bool KeyExists(const std::string& path) const;

  bool ValueExists(const std::string& name) const;
  // Absent values give nullopt; ReadInteger also gives nullopt for a text that is not a decimal number.
  std::optional<std::string> ReadString(const std::string& name) const;
  std::optional<int32_t> ReadInteger(const std::string& name) const;
  void WriteString(const std::string& name, const std::string& value);
  // A text as given, not through the interface's code page: a path keeps its form (a decomposed
  // letter stays decomposed).
  std::optional<QString> ReadText(const std::string& name) const;
  void WriteText(const std::string& name, const QString& value);
  void WriteInteger(const std::string& name, int32_t value);
  bool DeleteValue(const std::string& name);

  std::vector<std::string> GetKeyNames() const;
  std::vector<std::string> GetValueNames() const;
  // Value names and their texts as the file holds them, not through the interface's code page: a
  // name kept in decomposed form (a file from another system) is found, written and removed as it is.
  std::vector<QString> GetValueNamesText() const;
  std::optional<QString> ReadTextNamed(const QString& name) const;
  void WriteTextNamed(const QString& name, const QString& value);
  bool DeleteValueNamed(const QString& name);

  // While one lives, the keys closed with changes keep them for their file (later keys read them)
  // and End writes each changed file once: a group of changes costs one write, not one a key.
  // Batches nest; the outermost writes. The destructor ends a batch not ended.
  class Batch {
  public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // False when a file could not take its changes (TakeWriteFailure then says so too).
    bool End();

  private:
    bool ended_ = false;
  };

  // While one lives, a file is read once: every key opened takes what that reading gave, and what
  // this process writes into it, as long as the file stays as it was then (its size, times and
  // node). A start-up or a close costs one reading, not one a key. They nest.
  class ReadOnce {
  public:
    ReadOnce();
    ~ReadOnce();
    ReadOnce(const ReadOnce&) = delete;
    ReadOnce& operator=(const ReadOnce&) = delete;
  };

  // How many times this process has read a settings file whole, and written one.
  static uint64_t FileReads();
  static uint64_t FileWrites();

  // The lines of a settings file that are no settings (platform/SettingsFile.h), as the file held
  // them when it was last read or written, that have not been told yet: each is told once a run.
  struct StrayLines {
    QString file;
    std::vector<StrayLine> lines;
  };
  static std::vector<StrayLines> TakeUntoldStrayLines();

private:
  struct Location {
    std::string fileUtf8;
    std::string group;
  };
  std::optional<Location> Locate(const std::string& path, bool forWriting = false) const;
  QString KeyOf(const std::string& name) const;
  QString KeyOfText(const QString& name) const;
  using Changes = std::map<QString, std::optional<QString>, NoCaseLess>;
  // A value as this key sees it: its own changes first, then a batch's, then the file's.
  std::optional<QString> Value(const QString& key) const;
  QStringList Children(bool groups) const;

  RootKey root_;
  std::string path_;
  QString file_;  // empty while no key is open
  QString group_;
  bool readOnly_ = false;
  // The file's entries when the key was opened, and what a batch held back for it then.
  std::shared_ptr<const SettingsEntries> stored_;
  Changes held_;
  // Written into the file whole at CloseKey; nullopt removes the value.
  Changes changes_;
};

} // namespace platform
