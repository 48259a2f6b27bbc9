#include "platform/Registry.h"

#include "platform/DebugNote.h"
#include "platform/FilePath.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <stdexcept>

namespace platform {
namespace {

// Names and texts are the interface's (its code page with the escapes of the letters it lacks);
// the file holds them as what they are, in UTF-8, whatever the language.
QString Q(const std::string& s) { return UiToQString(s); }
std::string S(const QString& q) { return QStringToUi(q); }

std::vector<std::string> SplitPath(const std::string& path)
{
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

QString RootFolder(RootKey root)
{
  if (root == RootKey::HKEY_CURRENT_USER)
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  const QString first = dirs.section(QLatin1Char(':'), 0, 0);
  return first.isEmpty() ? QStringLiteral("/etc/xdg") : first;
}

std::optional<int32_t> ParseDecimal(const std::string& text)
{
  int32_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  const auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || b == e) return std::nullopt;
  return v;
}

} // namespace

Registry::Registry(RootKey root) : root_(root) {}
Registry::~Registry() { CloseKey(); }

std::optional<Registry::Location> Registry::Locate(const std::string& path, bool forWriting) const
{
  std::vector<std::string> parts = SplitPath(path);
  if (!parts.empty() && QString::fromStdString(parts[0]).compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
    parts.erase(parts.begin());
  if (parts.size() < 2) return std::nullopt;
  Location loc;
  // The folders are the file system's own: a home folder may hold letters of no code page.
  const QString name = "/" + Q(parts[0]) + "/" + Q(parts[1]) + ".ini";
  QString file = RootFolder(root_) + name;
  // Without a system-wide file the machine's settings are the ones installed beside the program.
  if (root_ == RootKey::HKEY_LOCAL_MACHINE && !forWriting && !QFileInfo::exists(file) &&
      QCoreApplication::instance()) {
    const QString beside = QCoreApplication::applicationDirPath() + name;
    if (QFileInfo::exists(beside)) file = beside;
  }
  loc.fileUtf8 = file.toStdString();
  for (size_t i = 2; i < parts.size(); ++i) loc.group += (loc.group.empty() ? "" : "/") + parts[i];
  return loc;
}


namespace {

using Changes = std::map<QString, std::optional<QString>>;

// The store is one for the process: the failure last seen and the changes a batch holds back.
struct StoreState {
  std::mutex mutex;
  bool writeFailed = false;
  SaveFault lastFault = SaveFault::Other;
  QString lastFile;
  // The last failed write was of a file that could not be read, and was left as it was.
  bool lastUnread = false;
  // The files there that could not be read, and why; the one found last.
  std::map<QString, SaveFault> unreadable;
  QString latestUnreadable;
  int batchDepth = 0;
  std::map<QString, Changes> pending;  // by file
};

StoreState& State()
{
  static StoreState state;
  return state;
}

void Apply(SettingsEntries& entries, const Changes& changes)
{
  for (const auto& [key, value] : changes) {
    if (value) entries[key] = *value;
    else entries.erase(key);
  }
}

// The whole file, or the errno of why it cannot be read; a missing file is an empty one.
std::optional<QByteArray> FileBytes(const QString& file, int& error)
{
  const std::string path = PathFromQString(file);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    if (error == ENOENT) return QByteArray();
    return std::nullopt;
  }
  QByteArray bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, qsizetype(n));
  }
  ::close(fd);
  return bytes;
}

// The file's entries; nullopt for a file that is there and cannot be read, which is noted once: it
// is never replaced by what this run writes (that would lose every value it holds).
std::optional<SettingsEntries> FileEntries(const QString& file)
{
  int error = 0;
  const std::optional<QByteArray> bytes = FileBytes(file, error);
  StoreState& state = State();
  if (bytes && IsSettingsText(*bytes)) {
    {
      const std::lock_guard lock(state.mutex);
      state.unreadable.erase(file);
    }
    return ReadSettingsText(*bytes);
  }
  const std::lock_guard lock(state.mutex);
  const SaveFault why = bytes ? SaveFault::NotSettings : SaveFaultOfError(error);
  const auto known = state.unreadable.find(file);
  if (known == state.unreadable.end() || known->second != why)
    DebugNote("settings not read: " + file.toStdString() + ": " +
              (bytes ? std::string("not a settings text") : std::string(std::strerror(error))));
  state.unreadable[file] = why;
  state.latestUnreadable = file;
  return std::nullopt;
}

// The file's entries with what a batch holds back for it, which is already the file's for every key.
SettingsEntries HeldEntries(const QString& file)
{
  SettingsEntries entries = FileEntries(file).value_or(SettingsEntries{});
  StoreState& state = State();
  const std::lock_guard lock(state.mutex);
  if (const auto held = state.pending.find(file); held != state.pending.end()) Apply(entries, held->second);
  return entries;
}

// Whether the entries hold a value of the group or of a group below it; the file's top level always
// exists.
bool HasGroup(const SettingsEntries& entries, const std::string& group)
{
  if (group.empty()) return true;
  const QString prefix = Q(group) + u'/';
  const auto first = entries.lower_bound(prefix);
  return first != entries.end() && first->first.startsWith(prefix);
}

// The file with the changes on top, carried over whole to the marked form, written by the one save
// routine (QSettings' own write does not see a failure of its last flush and would put a cut or
// empty file in the old one's place).
bool WriteChanges(const QString& file, const Changes& changes)
{
  std::optional<SettingsEntries> read = FileEntries(file);
  if (!read) {
    StoreState& state = State();
    const std::lock_guard lock(state.mutex);
    state.writeFailed = true;
    state.lastFault = state.unreadable[file];
    state.lastFile = file;
    state.lastUnread = true;
    return false;
  }
  SettingsEntries entries = std::move(*read);
  Apply(entries, changes);
  entries.erase(kTextFormKey);
  QDir().mkpath(QFileInfo(file).absolutePath());
  std::string reason;
  SaveFault fault = SaveFault::Other;
  if (SaveFile(file, SettingsText(entries).toStdString(), reason, &fault)) return true;
  DebugNote("settings not saved: " + reason);
  StoreState& state = State();
  const std::lock_guard lock(state.mutex);
  state.writeFailed = true;
  state.lastFault = fault;
  state.lastFile = file;
  state.lastUnread = false;
  return false;
}

} // namespace

SaveFault Registry::LastWriteFault()
{
  const std::lock_guard lock(State().mutex);
  return State().lastFault;
}

QString Registry::LastWriteFile()
{
  const std::lock_guard lock(State().mutex);
  return State().lastFile;
}

bool Registry::LastWriteUnread()
{
  const std::lock_guard lock(State().mutex);
  return State().lastUnread;
}

std::optional<std::pair<QString, SaveFault>> Registry::UnreadableFile()
{
  const std::lock_guard lock(State().mutex);
  std::map<QString, SaveFault>& unreadable = State().unreadable;
  // A file gone since (its folder removed, the store moved elsewhere) holds nothing left unread.
  std::erase_if(unreadable, [](const auto& noted) { return !QFileInfo::exists(noted.first); });
  if (unreadable.empty()) return std::nullopt;
  const auto latest = unreadable.find(State().latestUnreadable);
  return latest != unreadable.end() ? *latest : *unreadable.begin();
}

bool Registry::TakeWriteFailure()
{
  const std::lock_guard lock(State().mutex);
  return std::exchange(State().writeFailed, false);
}

Registry::Batch::Batch()
{
  const std::lock_guard lock(State().mutex);
  ++State().batchDepth;
}

Registry::Batch::~Batch() { End(); }

bool Registry::Batch::End()
{
  if (std::exchange(ended_, true)) return true;
  std::map<QString, Changes> pending;
  {
    StoreState& state = State();
    const std::lock_guard lock(state.mutex);
    if (--state.batchDepth > 0) return true;
    pending.swap(state.pending);
  }
  bool ok = true;
  for (const auto& [file, changes] : pending) ok = WriteChanges(file, changes) && ok;
  return ok;
}

bool Registry::OpenKey(const std::string& path, bool canCreate)
{
  CloseKey();
  const auto loc = Locate(path, canCreate);
  if (!loc) return false;
  const QString file = QString::fromStdString(loc->fileUtf8);
  if (!canCreate && !QFileInfo::exists(file)) return false;
  // One read of the file both tells whether the key exists and gives its values.
  SettingsEntries stored = HeldEntries(file);
  if (!canCreate && !HasGroup(stored, loc->group)) return false;
  file_ = file;
  stored_ = std::move(stored);
  stored_.erase(kTextFormKey);
  changes_.clear();
  group_ = Q(loc->group);
  path_ = path;
  readOnly_ = false;
  return true;
}

bool Registry::OpenKeyReadOnly(const std::string& path)
{
  if (!OpenKey(path, false)) return false;
  readOnly_ = true;
  return true;
}

bool Registry::CloseKey()
{
  bool ok = true;
  if (!file_.isEmpty() && !readOnly_ && !changes_.empty()) {
    bool held = false;
    {
      StoreState& state = State();
      const std::lock_guard lock(state.mutex);
      if (state.batchDepth > 0) {
        Changes& pending = state.pending[file_];
        for (const auto& [key, value] : changes_) pending[key] = value;
        held = true;
      }
    }
    if (!held) ok = WriteChanges(file_, changes_);
  }
  file_.clear();
  stored_.clear();
  changes_.clear();
  path_.clear();
  group_.clear();
  readOnly_ = false;
  return ok;
}

bool Registry::KeyExists(const std::string& path) const
{
  const auto loc = Locate(path);
  if (!loc) return false;
  const QString file = QString::fromStdString(loc->fileUtf8);
  if (!QFileInfo::exists(file)) return false;
  return loc->group.empty() || HasGroup(HeldEntries(file), loc->group);
}

QString Registry::KeyOf(const std::string& name) const { return group_.isEmpty() ? Q(name) : group_ + u'/' + Q(name); }

std::optional<QString> Registry::Value(const QString& key) const
{
  if (const auto change = changes_.find(key); change != changes_.end()) return change->second;
  if (const auto found = stored_.find(key); found != stored_.end()) return found->second;
  return std::nullopt;
}

QStringList Registry::Children(bool groups) const
{
  SettingsEntries entries = stored_;
  Apply(entries, changes_);
  const QString prefix = group_.isEmpty() ? QString() : group_ + u'/';
  QStringList out;
  for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.startsWith(prefix); ++it) {
    const QString rest = it->first.mid(prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (rest.isEmpty() || groups != (slash >= 0)) continue;
    const QString name = groups ? rest.left(slash) : rest;
    if (!out.contains(name)) out.push_back(name);
  }
  return out;
}

bool Registry::ValueExists(const std::string& name) const { return !file_.isEmpty() && Value(KeyOf(name)).has_value(); }

std::optional<std::string> Registry::ReadString(const std::string& name) const
{
  if (file_.isEmpty()) return std::nullopt;
  const std::optional<QString> v = Value(KeyOf(name));
  if (!v) return std::nullopt;
  return S(*v);
}

std::optional<QString> Registry::ReadText(const std::string& name) const
{
  if (file_.isEmpty()) return std::nullopt;
  return Value(KeyOf(name));
}

void Registry::WriteText(const std::string& name, const QString& value)
{
  if (file_.isEmpty() || readOnly_) throw std::logic_error("Registry::WriteText without a key open for writing");
  changes_[KeyOf(name)] = value;
}

std::optional<int32_t> Registry::ReadInteger(const std::string& name) const
{
  const auto text = ReadString(name);
  if (!text) return std::nullopt;
  return ParseDecimal(*text);
}

void Registry::WriteString(const std::string& name, const std::string& value)
{
  if (file_.isEmpty() || readOnly_) throw std::logic_error("Registry::WriteString without a key open for writing");
  changes_[KeyOf(name)] = Q(value);
}

void Registry::WriteInteger(const std::string& name, int32_t value)
{
  if (file_.isEmpty() || readOnly_) throw std::logic_error("Registry::WriteInteger without a key open for writing");
  changes_[KeyOf(name)] = QString::number(value);
}

bool Registry::DeleteValue(const std::string& name)
{
  if (file_.isEmpty() || readOnly_ || !ValueExists(name)) return false;
  changes_[KeyOf(name)] = std::nullopt;
  return true;
}

std::vector<std::string> Registry::GetKeyNames() const
{
  std::vector<std::string> out;
  if (file_.isEmpty()) return out;
  for (const QString& g : Children(true)) out.push_back(S(g));
  return out;
}

std::vector<std::string> Registry::GetValueNames() const
{
  std::vector<std::string> out;
  if (file_.isEmpty()) return out;
  for (const QString& k : Children(false)) out.push_back(S(k));
  return out;
}

} // namespace platform
