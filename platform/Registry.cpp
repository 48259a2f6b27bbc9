#include "platform/Registry.h"

#include "platform/CodePage.h"
#include "platform/DebugNote.h"
#include "platform/FilePath.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <charconv>
#include <utility>
#include <stdexcept>

namespace platform {
namespace {

// Names and texts are the interface's (its code page with the escapes of the letters it lacks);
// the file holds them as what they are, in UTF-8, whatever the language.
QString Q(const std::string& s) { return UiToQString(s); }
std::string S(const QString& q) { return QStringToUi(q); }

// A file that holds this value at its top keeps every text as given. Before it, the store put every
// text through the machine's code page byte by byte: station names as their UTF-8 bytes, paths and
// the language's name in the interface's code page of the time.
const QString kTextFormKey = QStringLiteral("TextForm");
const QString kTextFormValue = QStringLiteral("UTF-8");

// The text an unmarked file's entry meant: valid UTF-8 bytes are taken as UTF-8, other bytes as
// the interface's code page; a text holding a character that code page never gave is the text
// itself (a file written by hand or by a later version).
QString FromOldForm(const QString& stored)
{
  std::string bytes;
  bool wide = false;
  for (const QChar c : stored) {
    const char16_t unit = c.unicode();
    if (unit < 0x80) {
      bytes += char(unit);
      continue;
    }
    bool lost = false;
    const std::string one = WideToCodePage(std::u16string_view(&unit, 1), kMachineAnsiCodePage, lost);
    if (!lost) bytes += one;
    else if (unit <= 0xFF) bytes += char(unit); // a byte the code page has no character for
    else return stored;
    wide = true;
  }
  if (!wide) return stored;
  const QString utf8 = QString::fromUtf8(bytes);
  if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
  return UiToQString(bytes);
}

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
  changes_.clear();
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
SaveFault lastFault = SaveFault::Other;

// A key in the file's form: what INI syntax would take for something else is escaped.
void AppendIniKey(QByteArray& out, const QString& key)
{
  static const char digits[] = "0123456789ABCDEF";
  for (const QChar c : key) {
    const char16_t u = c.unicode();
    if (u == '/') out += '\\';
    else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.')
      out += char(u);
    else if (u <= 0xFF) {
      out += '%';
      out += digits[u >> 4];
      out += digits[u & 15];
    } else {
      out += "%U";
      for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
    }
  }
}

// A text in quotes, as INI syntax reads it back whole (commas and edge spaces included).
void AppendIniText(QByteArray& out, const QString& given)
{
  const QString text = given.startsWith(QLatin1Char('@')) ? "@" + given : given;
  out += '"';
  bool hexBefore = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool hexDigit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    // A hex escape reads every hex digit after it: a digit that follows one is escaped as well.
    if (u < 0x20 || u == 0x7F || (hexBefore && hexDigit)) {
      out += "\\x" + QByteArray::number(int(u), 16);
      hexBefore = true;
      continue;
    }
    hexBefore = false;
    if (u == '"' || u == '\\') out += '\\';
    out += QString(c).toUtf8();
  }
  out += '"';
}

} // namespace

QByteArray IniText(const std::map<QString, QVariant>& values)
{
  // Sections are the first part of a key; the keys at the top go into [General], as QSettings does.
  std::map<QString, std::vector<std::pair<QString, QString>>> sections;
  for (const auto& [key, value] : values) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QString section = slash < 0 ? QString() : key.left(slash);
    sections[section].emplace_back(slash < 0 ? key : key.mid(slash + 1), value.toString());
  }
  QByteArray out;
  for (const auto& [section, entries] : sections) {
    if (!out.isEmpty()) out += '\n';
    out += '[';
    if (section.isEmpty()) out += "General";
    else if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) out += "%" + section.toLatin1();
    else AppendIniKey(out, section);
    out += "]\n";
    for (const auto& [key, text] : entries) {
      AppendIniKey(out, key);
      out += '=';
      AppendIniText(out, text);
      out += '\n';
    }
  }
  return out;
}

SaveFault Registry::LastWriteFault() { return lastFault; }

bool Registry::TakeWriteFailure() { return std::exchange(writeFailed, false); }

bool Registry::CloseKey()
{
  bool ok = true;
  if (settings_ && !readOnly_ && !changes_.empty()) {
    ok = WriteFile();
    if (!ok) writeFailed = true;
  }
  settings_.reset();
  changes_.clear();
  path_.clear();
  group_.clear();
  readOnly_ = false;
  return ok;
}

bool Registry::WriteFile()
{
  // What the file holds now (another key may have written it since this one was opened), carried
  // over to the whole form, with this key's changes on top.
  settings_->sync();
  const bool marked = FileMarked();
  std::map<QString, QVariant> all;
  for (const QString& key : settings_->allKeys()) {
    QStringList parts = key.split(QLatin1Char('/'));
    if (!marked)
      for (QString& part : parts) part = FromOldForm(part);
    QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::QStringList) value = value.toStringList().join(QLatin1String(", "));
    all[parts.join(QLatin1Char('/'))] = marked ? value.toString() : FromOldForm(value.toString());
  }
  all[kTextFormKey] = kTextFormValue;
  for (const auto& [key, value] : changes_) {
    if (value) all[key] = *value;
    else all.erase(key);
  }
  // Written by the one save routine: QSettings' own write does not see a failure of its last flush
  // and would put a cut or empty file in the old one's place.
  const QString file = settings_->fileName();
  QDir().mkpath(QFileInfo(file).absolutePath());
  std::string reason;
  if (SaveFile(PathFromQString(file), IniText(all).toStdString(), reason, &lastFault)) return true;
  DebugNote("settings not saved: " + reason);
  return false;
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

bool Registry::FileMarked() const { return settings_->value(kTextFormKey).toString() == kTextFormValue; }

std::optional<QVariant> Registry::Value(const QString& key) const
{
  if (const auto change = changes_.find(key); change != changes_.end()) return change->second;
  // An older file may keep the name in its old form.
  QString stored = key;
  if (!FileMarked() && !settings_->contains(key)) {
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    const QString group = slash < 0 ? QString() : key.left(slash);
    if (!group.isEmpty()) settings_->beginGroup(group);
    const QStringList keys = settings_->childKeys();
    if (!group.isEmpty()) settings_->endGroup();
    for (const QString& k : keys)
      if (FromOldForm(k) == key.mid(slash + 1)) stored = group.isEmpty() ? k : group + "/" + k;
  }
  const QVariant v = settings_->value(stored);
  if (!v.isValid()) return std::nullopt;
  if (FileMarked()) return v;
  if (v.typeId() == QMetaType::QString) return QVariant(FromOldForm(v.toString()));
  if (v.typeId() == QMetaType::QStringList) {
    QStringList items = v.toStringList();
    for (QString& item : items) item = FromOldForm(item);
    return QVariant(items);
  }
  return v;
}

QStringList Registry::Children(bool groups) const
{
  const QString group = Q(group_);
  if (!group.isEmpty()) settings_->beginGroup(group);
  QStringList stored = groups ? settings_->childGroups() : settings_->childKeys();
  if (!group.isEmpty()) settings_->endGroup();
  if (!FileMarked())
    for (QString& name : stored) name = FromOldForm(name);
  if (group.isEmpty() && !groups) stored.removeAll(kTextFormKey);
  const QString prefix = group.isEmpty() ? QString() : group + "/";
  for (const auto& [key, value] : changes_) {
    if (!key.startsWith(prefix)) continue;
    const QString rest = key.mid(prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (rest.isEmpty() || (groups && slash < 0) || (!groups && slash >= 0) || (!groups && rest == kTextFormKey)) continue;
    const QString name = groups ? rest.left(slash) : rest;
    if (value && !stored.contains(name)) stored.push_back(name);
    if (!value && !groups) stored.removeAll(name);
  }
  return stored;
}

bool Registry::ValueExists(const std::string& name) const
{
  return settings_ && Value(Q(KeyOf(name))).has_value();
}

std::optional<std::string> Registry::ReadString(const std::string& name) const
{
  if (!settings_) return std::nullopt;
  const std::optional<QVariant> v = Value(Q(KeyOf(name)));
  if (!v) return std::nullopt;
  // A value that INI syntax reads as a list ("a, b") comes back whole.
  if (v->typeId() == QMetaType::QStringList) return S(v->toStringList().join(QLatin1String(", ")));
  return S(v->toString());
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
  changes_[Q(KeyOf(name))] = QVariant(Q(value));
}

void Registry::WriteInteger(const std::string& name, int32_t value)
{
  if (!settings_ || readOnly_) throw std::logic_error("Registry::WriteInteger without a key open for writing");
  changes_[Q(KeyOf(name))] = QVariant(QString::number(value));
}

bool Registry::DeleteValue(const std::string& name)
{
  if (!settings_ || readOnly_ || !ValueExists(name)) return false;
  changes_[Q(KeyOf(name))] = std::nullopt;
  return true;
}

std::vector<std::string> Registry::GetKeyNames() const
{
  std::vector<std::string> out;
  if (!settings_) return out;
  for (const QString& g : Children(true)) out.push_back(S(g));
  return out;
}

std::vector<std::string> Registry::GetValueNames() const
{
  std::vector<std::string> out;
  if (!settings_) return out;
  for (const QString& k : Children(false)) out.push_back(S(k));
  return out;
}

} // namespace platform
