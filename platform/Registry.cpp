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
#include <set>
#include <sys/stat.h>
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

using Changes = std::map<QString, std::optional<QString>, NoCaseLess>;

// What identifies a file's contents without reading them: a file written anew is another node, one
// written in place has other times or another size.
struct FileSign {
  dev_t device = 0;
  ino_t node = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileSign& o) const
  {
    return device == o.device && node == o.node && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileSign SignOf(const struct stat& st)
{
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file as one reading gave it.
struct ReadFile {
  FileSign sign;
  // What the entries were read with besides the bytes.
  SettingsReadContext context;
  QByteArray bytes;
  // Null for bytes that are no settings text.
  std::shared_ptr<const SettingsEntries> entries;
};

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
  int readOnceDepth = 0;
  std::map<QString, ReadFile> read;  // by file, while a ReadOnce lives
  uint64_t reads = 0, writes = 0;
  // The stray lines of each file as last seen, and the texts already told.
  std::map<QString, std::vector<StrayLine>> stray;
  std::map<QString, std::set<QByteArray>> told;
};

StoreState& State()
{
  static StoreState state;
  return state;
}

template <typename Entries>
void Apply(Entries& entries, const Changes& changes)
{
  for (const auto& [key, value] : changes) {
    if (value) entries[key] = *value;
    else entries.erase(key);
  }
}

std::optional<FileSign> SignOfFile(const QString& file)
{
  struct stat st{};
  if (::stat(PathFromQString(file).c_str(), &st) != 0) return std::nullopt;
  return SignOf(st);
}

// The whole file and its sign, or the errno of why it cannot be read; a missing file is an empty one.
std::optional<QByteArray> FileBytes(const QString& file, int& error, FileSign& sign)
{
  const std::string path = PathFromQString(file);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    if (error == ENOENT) return QByteArray();
    return std::nullopt;
  }
  {
    const std::lock_guard lock(State().mutex);
    ++State().reads;
  }
  struct stat st{};
  if (::fstat(fd, &st) == 0) sign = SignOf(st);
  QByteArray bytes;
  char buffer[65536];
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

void NoteStray(StoreState& state, const QString& file, const QByteArray& bytes)
{
  std::vector<StrayLine> lines = StrayLinesOf(bytes);
  if (lines.empty()) state.stray.erase(file);
  else state.stray[file] = std::move(lines);
}

// The file as read, or as a reading while a ReadOnce lives gave it; nullopt for a file that is there
// and cannot be read, which is noted once: it is never replaced by what this run writes (that would
// lose every value it holds). The entries are null for bytes that are no settings text.
std::optional<ReadFile> FileRead(const QString& file)
{
  StoreState& state = State();
  {
    const std::lock_guard lock(state.mutex);
    if (const auto kept = state.read.find(file); kept != state.read.end()) {
      const std::optional<FileSign> now = SignOfFile(file);
      if ((now && *now == kept->second.sign) || (!now && kept->second.bytes.isEmpty() && kept->second.sign.node == 0)) {
        ReadFile& held = kept->second;
        // Read again from the bytes held, not from the file, where the code page or the languages
        // known changed since (the start chooses its language after the first reading).
        if (held.entries && !ContextHolds(held.context))
          held.entries = std::make_shared<const SettingsEntries>(ReadSettingsText(held.bytes, held.context));
        return held;
      }
      state.read.erase(kept);
    }
  }
  int error = 0;
  ReadFile read;
  const std::optional<QByteArray> bytes = FileBytes(file, error, read.sign);
  const std::lock_guard lock(state.mutex);
  if (bytes && IsSettingsText(*bytes)) {
    state.unreadable.erase(file);
    read.bytes = *bytes;
    read.entries = std::make_shared<const SettingsEntries>(ReadSettingsText(*bytes, read.context));
    NoteStray(state, file, *bytes);
    if (state.readOnceDepth > 0) state.read[file] = read;
    return read;
  }
  const SaveFault why = bytes ? SaveFault::NotSettings : SaveFaultOfError(error);
  const auto known = state.unreadable.find(file);
  if (known == state.unreadable.end() || known->second != why)
    DebugNote("settings not read: " + file.toStdString() + ": " +
              (bytes ? std::string("not a settings text") : std::string(std::strerror(error))));
  state.unreadable[file] = why;
  state.latestUnreadable = file;
  if (!bytes) return std::nullopt;
  read.bytes = *bytes;
  if (state.readOnceDepth > 0) state.read[file] = read;
  return read;
}

// The file's entries (none for one that cannot be read) and what a batch holds back for it, which is
// already the file's for every key.
std::shared_ptr<const SettingsEntries> FileEntries(const QString& file, Changes* held = nullptr)
{
  const std::optional<ReadFile> read = FileRead(file);
  StoreState& state = State();
  const std::lock_guard lock(state.mutex);
  if (held) {
    held->clear();
    if (const auto pending = state.pending.find(file); pending != state.pending.end()) *held = pending->second;
  }
  return read && read->entries ? read->entries : std::make_shared<const SettingsEntries>();
}

// Whether the entries hold a value of the group or of a group below it; the file's top level always
// exists.
bool HasGroup(const SettingsEntries& entries, const Changes& held, const std::string& group)
{
  if (group.empty()) return true;
  const QString prefix = Q(group) + u'/';
  const auto first = entries.lower_bound(prefix);
  if (first != entries.end() && first->first.startsWith(prefix, Qt::CaseInsensitive)) return true;
  const auto added = held.lower_bound(prefix);
  return added != held.end() && added->second && added->first.startsWith(prefix, Qt::CaseInsensitive);
}

// The file with the changes on top, carried over whole to the marked form with its comments and
// stray lines, written by the one save routine (QSettings' own write does not see a failure of its
// last flush and would put a cut or empty file in the old one's place).
bool WriteChanges(const QString& file, const Changes& changes)
{
  const std::optional<ReadFile> read = FileRead(file);
  if (!read || !read->entries) {
    StoreState& state = State();
    const std::lock_guard lock(state.mutex);
    state.writeFailed = true;
    state.lastFault = state.unreadable[file];
    state.lastFile = file;
    state.lastUnread = true;
    return false;
  }
  SettingsEntries entries = *read->entries;
  Apply(entries, changes);
  entries.erase(kTextFormKey);
  QDir().mkpath(QFileInfo(file).absolutePath());
  std::string reason;
  SaveFault fault = SaveFault::Other;
  const QByteArray text = SettingsText(entries, read->bytes);
  const bool saved = SaveFile(file, text.toStdString(), reason, &fault);
  StoreState& state = State();
  const std::lock_guard lock(state.mutex);
  ++state.writes;
  if (saved) {
    NoteStray(state, file, text);
    const std::optional<FileSign> sign = SignOfFile(file);
    if (state.readOnceDepth > 0 && sign)
      state.read[file] = {*sign, {UiCodePage(), {}}, text, std::make_shared<const SettingsEntries>(std::move(entries))};
    else
      state.read.erase(file);
    return true;
  }
  state.read.erase(file);
  DebugNote("settings not saved: " + reason);
  state.writeFailed = true;
  state.lastFault = fault;
  state.lastFile = file;
  state.lastUnread = false;
  return false;
}

} // namespace

Registry::ReadOnce::ReadOnce()
{
  const std::lock_guard lock(State().mutex);
  ++State().readOnceDepth;
}

Registry::ReadOnce::~ReadOnce()
{
  const std::lock_guard lock(State().mutex);
  if (--State().readOnceDepth == 0) State().read.clear();
}

uint64_t Registry::FileReads()
{
  const std::lock_guard lock(State().mutex);
  return State().reads;
}

uint64_t Registry::FileWrites()
{
  const std::lock_guard lock(State().mutex);
  return State().writes;
}

std::vector<Registry::StrayLines> Registry::TakeUntoldStrayLines()
{
  StoreState& state = State();
  const std::lock_guard lock(state.mutex);
  std::vector<StrayLines> out;
  for (const auto& [file, lines] : state.stray) {
    std::set<QByteArray>& told = state.told[file];
    StrayLines untold{file, {}};
    for (const StrayLine& line : lines)
      if (told.insert(line.text).second) untold.lines.push_back(line);
    if (!untold.lines.empty()) out.push_back(std::move(untold));
  }
  return out;
}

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
  Changes held;
  std::shared_ptr<const SettingsEntries> stored = FileEntries(file, &held);
  if (!canCreate && !HasGroup(*stored, held, loc->group)) return false;
  file_ = file;
  stored_ = std::move(stored);
  held_ = std::move(held);
  held_[kTextFormKey] = std::nullopt;  // the file's mark is no value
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
  stored_.reset();
  held_.clear();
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
  Changes held;
  return loc->group.empty() || HasGroup(*FileEntries(file, &held), held, loc->group);
}

QString Registry::KeyOf(const std::string& name) const { return KeyOfText(Q(name)); }

QString Registry::KeyOfText(const QString& name) const { return group_.isEmpty() ? name : group_ + u'/' + name; }

std::optional<QString> Registry::Value(const QString& key) const
{
  if (const auto change = changes_.find(key); change != changes_.end()) return change->second;
  if (const auto held = held_.find(key); held != held_.end()) return held->second;
  if (!stored_) return std::nullopt;
  if (const auto found = stored_->find(key); found != stored_->end()) return found->second;
  return std::nullopt;
}

QStringList Registry::Children(bool groups) const
{
  // The group's own entries, with the changes a batch held and this key's on top.
  const QString prefix = group_.isEmpty() ? QString() : group_ + u'/';
  SettingsEntries entries;
  const auto inGroup = [&](const QString& key) { return key.startsWith(prefix, Qt::CaseInsensitive); };
  if (stored_)
    for (auto it = stored_->lower_bound(prefix); it != stored_->end() && inGroup(it->first); ++it) entries.insert(*it);
  for (const Changes* changes : {&held_, &changes_})
    for (auto it = changes->lower_bound(prefix); it != changes->end() && inGroup(it->first); ++it) {
      if (it->second) entries[it->first] = *it->second;
      else entries.erase(it->first);
    }
  QStringList out;
  for (const auto& [key, value] : entries) {
    const QString rest = key.mid(prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (rest.isEmpty() || groups != (slash >= 0)) continue;
    const QString name = groups ? rest.left(slash) : rest;
    if (!out.contains(name, Qt::CaseInsensitive)) out.push_back(name);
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

std::vector<QString> Registry::GetValueNamesText() const
{
  std::vector<QString> out;
  if (file_.isEmpty()) return out;
  for (const QString& k : Children(false)) out.push_back(k);
  return out;
}

std::optional<QString> Registry::ReadTextNamed(const QString& name) const
{
  if (file_.isEmpty()) return std::nullopt;
  return Value(KeyOfText(name));
}

void Registry::WriteTextNamed(const QString& name, const QString& value)
{
  if (file_.isEmpty() || readOnly_) throw std::logic_error("Registry::WriteTextNamed without a key open for writing");
  changes_[KeyOfText(name)] = value;
}

bool Registry::DeleteValueNamed(const QString& name)
{
  if (file_.isEmpty() || readOnly_ || !Value(KeyOfText(name))) return false;
  changes_[KeyOfText(name)] = std::nullopt;
  return true;
}

std::vector<std::string> Registry::GetValueNames() const
{
  std::vector<std::string> out;
  if (file_.isEmpty()) return out;
  for (const QString& k : Children(false)) out.push_back(S(k));
  return out;
}

} // namespace platform
