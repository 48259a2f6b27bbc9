#include "platform/Registry.h"

#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <charconv>
#include <utility>
#include <stdexcept>

namespace platform {
namespace {

// Names and texts of the store are in the machine's code page.
QString Q(const std::string& s) { return QString::fromStdU16String(CodePageToWide(s, 0)); }
std::string S(const QString& q) { return WideToCodePage(q.toStdU16String(), 0); }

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

bool Registry::OpenKey(const std::string& path, bool canCreate)
{
  CloseKey();
  if (!canCreate && !KeyExists(path)) return false;
  const auto loc = Locate(path, canCreate);
  if (!loc) return false;
  settings_ = std::make_unique<QSettings>(QString::fromStdString(loc->fileUtf8), QSettings::IniFormat);
  group_ = loc->group;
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

namespace {
bool writeFailed = false;
}

bool Registry::TakeWriteFailure() { return std::exchange(writeFailed, false); }

bool Registry::CloseKey()
{
  bool ok = true;
  if (settings_ && !readOnly_) {
    // QSettings replaces its file whole (through a temporary file); only the outcome is ours to check.
    settings_->sync();
    ok = settings_->status() == QSettings::NoError;
    if (!ok) writeFailed = true;
  }
  settings_.reset();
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
  if (loc->group.empty()) return true;
  QSettings s(file, QSettings::IniFormat);
  s.beginGroup(Q(loc->group));
  return !s.allKeys().isEmpty();
}

std::string Registry::KeyOf(const std::string& name) const { return group_.empty() ? name : group_ + "/" + name; }

bool Registry::ValueExists(const std::string& name) const
{
  return settings_ && settings_->contains(Q(KeyOf(name)));
}

std::optional<std::string> Registry::ReadString(const std::string& name) const
{
  if (!settings_) return std::nullopt;
  const QVariant v = settings_->value(Q(KeyOf(name)));
  if (!v.isValid()) return std::nullopt;
  // A value that INI syntax reads as a list ("a, b") comes back whole.
  if (v.typeId() == QMetaType::QStringList) return S(v.toStringList().join(QLatin1String(", ")));
  return S(v.toString());
}

std::optional<int32_t> Registry::ReadInteger(const std::string& name) const
{
  const auto text = ReadString(name);
  if (!text) return std::nullopt;
  return ParseDecimal(*text);
}

void Registry::WriteString(const std::string& name, const std::string& value)
{
  if (!settings_ || readOnly_) throw std::logic_error("Registry::WriteString without a key open for writing");
  settings_->setValue(Q(KeyOf(name)), Q(value));
}

void Registry::WriteInteger(const std::string& name, int32_t value)
{
  if (!settings_ || readOnly_) throw std::logic_error("Registry::WriteInteger without a key open for writing");
  settings_->setValue(Q(KeyOf(name)), value);
}

bool Registry::DeleteValue(const std::string& name)
{
  if (!settings_ || readOnly_ || !ValueExists(name)) return false;
  settings_->remove(Q(KeyOf(name)));
  return true;
}

std::vector<std::string> Registry::GetKeyNames() const
{
  std::vector<std::string> out;
  if (!settings_) return out;
  if (!group_.empty()) settings_->beginGroup(Q(group_));
  for (const QString& g : settings_->childGroups()) out.push_back(S(g));
  if (!group_.empty()) settings_->endGroup();
  return out;
}

std::vector<std::string> Registry::GetValueNames() const
{
  std::vector<std::string> out;
  if (!settings_) return out;
  if (!group_.empty()) settings_->beginGroup(Q(group_));
  for (const QString& k : settings_->childKeys()) out.push_back(S(k));
  if (!group_.empty()) settings_->endGroup();
  return out;
}

} // namespace platform
