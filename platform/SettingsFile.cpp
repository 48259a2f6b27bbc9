#include "platform/SettingsFile.h"

#include "platform/CodePage.h"
#include "platform/DebugNote.h"
#include "platform/UiText.h"

#include <QStringDecoder>
#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

const QString kTextFormKey = QStringLiteral("TextForm");
const QString kTextFormValue = QStringLiteral("UTF-8");

namespace {

std::mutex g_lookupMutex;
OlderLanguageLookup g_lookup;

// A character of a key or a value as the file gives it: one the INI syntax spelt (ASCII, or the
// UTF-16 unit of an escape), or a byte outside ASCII as it stands in the file.
struct Piece {
  char16_t unit;
  bool raw;
};
using Pieces = std::vector<Piece>;

// One "key=value" line: the section it stands in and its two sides, as bytes.
struct Line {
  std::string section, key, value;
};

int HexValue(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void PushByte(Pieces& out, char c) { out.push_back({char16_t(uchar(c)), uchar(c) >= 0x80}); }

std::string_view Trimmed(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The logical lines of the file (a backslash at a line's end continues it), sections noted; stray
// tells a line that is neither a comment, a section nor an entry.
std::vector<Line> LinesOf(const QByteArray& bytes, bool* stray = nullptr)
{
  std::string_view all(bytes.constData(), size_t(bytes.size()));
  if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
  std::vector<Line> out;
  std::string section;
  size_t pos = 0;
  while (pos < all.size()) {
    std::string line;
    while (pos < all.size()) {
      size_t end = all.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = all.size();
      const std::string_view part = all.substr(pos, end - pos);
      pos = end;
      if (pos < all.size()) {
        const char first = all[pos++];
        if (pos < all.size() && (all[pos] == '\r' || all[pos] == '\n') && all[pos] != first) ++pos;
      }
      size_t backslashes = 0;
      while (backslashes < part.size() && part[part.size() - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 1 && pos < all.size()) {
        line.append(part.substr(0, part.size() - 1));
        continue;
      }
      line.append(part);
      break;
    }
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      section = std::string(text.substr(1, text.find(']') == std::string_view::npos ? std::string_view::npos : text.find(']') - 1));
      continue;
    }
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      if (stray) *stray = true;
      continue;
    }
    out.push_back({section, std::string(Trimmed(text.substr(0, equals))), std::string(text.substr(equals + 1))});
  }
  return out;
}

// A key: "\" separates groups, "%XX" and "%UXXXX" spell characters.
Pieces KeyPieces(std::string_view s)
{
  Pieces out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      out.push_back({u'/', false});
      continue;
    }
    if (s[i] == '%') {
      size_t at = i + 1;
      size_t digits = 2;
      if (at < s.size() && s[at] == 'U') {
        ++at;
        digits = 4;
      }
      unsigned value = 0;
      bool ok = at + digits <= s.size();
      for (size_t k = 0; ok && k < digits; ++k) {
        const int digit = HexValue(s[at + k]);
        ok = digit >= 0;
        value = value * 16 + unsigned(ok ? digit : 0);
      }
      if (ok) {
        out.push_back({char16_t(value), false});
        i = at + digits - 1;
        continue;
      }
    }
    PushByte(out, s[i]);
  }
  return out;
}

// A value as INI syntax spells it: quotes, backslash escapes, "," between the items of a list
// (joined by ", "). An unquoted ";" starts a comment only where commentEnds: an earlier version's
// file may hold a value as its whole line.
Pieces ValuePieces(std::string_view s, bool commentEnds)
{
  Pieces out;
  size_t i = 0;
  bool inQuotes = false;
  bool itemQuoted = false;
  size_t keep = 0;  // blanks after this are an unquoted item's trailing ones
  const auto skipBlanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  const auto chop = [&] {
    if (itemQuoted) return;
    while (out.size() > keep && !out.back().raw && (out.back().unit == u' ' || out.back().unit == u'\t')) out.pop_back();
  };
  static constexpr std::string_view kEscaped = "abfnrtv\"?'\\";
  static constexpr std::string_view kMeant = "\a\b\f\n\r\t\v\"?'\\";
  skipBlanks();
  while (i < s.size()) {
    const char c = s[i++];
    if (c == '\\') {
      if (i >= s.size()) break;
      const char e = s[i++];
      if (const size_t k = kEscaped.find(e); k != std::string_view::npos) {
        out.push_back({char16_t(kMeant[k]), false});
      } else if (e == 'x' && i < s.size() && HexValue(s[i]) >= 0) {
        unsigned value = 0;
        while (i < s.size() && HexValue(s[i]) >= 0) value = value * 16 + unsigned(HexValue(s[i++]));
        out.push_back({char16_t(value), false});
      } else if (e >= '0' && e <= '7') {
        unsigned value = unsigned(e - '0');
        while (i < s.size() && s[i] >= '0' && s[i] <= '7') value = value * 8 + unsigned(s[i++] - '0');
        out.push_back({char16_t(value), false});
      }
      keep = out.size();
    } else if (c == '"') {
      itemQuoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        keep = out.size();
        skipBlanks();
      }
    } else if (c == ',' && !inQuotes) {
      chop();
      out.push_back({u',', false});
      out.push_back({u' ', false});
      itemQuoted = false;
      skipBlanks();
      keep = out.size();
    } else if (c == ';' && !inQuotes && commentEnds) {
      break;
    } else {
      PushByte(out, c);
    }
  }
  chop();
  return out;
}

// A U+FEFF is a character of the text wherever it stands, not a mark to drop.
std::optional<std::u16string> FromUtf8(std::string_view bytes)
{
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (decoder.hasError()) return std::nullopt;
  return text.toStdU16String();
}

// A marked file's text: its bytes are UTF-8. Bytes that are not (a value edited by hand in a code
// page) are read in `page`, where every byte is a character, so that none is lost; foreign says so.
QString MarkedText(const Pieces& pieces, int page = kMachineAnsiCodePage, bool* foreign = nullptr)
{
  std::u16string out;
  std::string run;
  const auto flush = [&] {
    if (run.empty()) return;
    const std::optional<std::u16string> text = FromUtf8(run);
    if (!text && foreign) *foreign = true;
    out += text ? *text : CodePageToWide(run, page);
    run.clear();
  };
  for (const Piece& p : pieces) {
    if (p.raw) {
      run += char(p.unit);
      continue;
    }
    flush();
    out += p.unit;
  }
  flush();
  return QString::fromStdU16String(out);
}

// ---- An earlier version's file ----

// What an earlier version's writer gave: a byte, or a character an escape spelt that code page 1252
// never gave (a file written by hand).
struct OldPiece {
  char16_t unit;
  bool byte;
};
using OldPieces = std::vector<OldPiece>;

// The byte of code page 1252 the earlier store turned into this character.
std::optional<char> MachineByte(char16_t unit)
{
  if (unit < 0x80) return char(unit);
  bool lost = false;
  const std::string byte = WideToCodePage(std::u16string_view(&unit, 1), kMachineAnsiCodePage, lost);
  if (!lost && byte.size() == 1) return byte[0];
  if (unit <= 0xFF) return char(unit);  // a byte the code page leaves undefined
  return std::nullopt;
}

// The writer's bytes. QSettings put them into the file as their code-page-1252 characters in UTF-8
// (qtForm); a file kept otherwise holds the bytes themselves.
std::optional<OldPieces> OldPiecesOf(const Pieces& pieces, bool qtForm)
{
  OldPieces out;
  std::string run;
  const auto addUnit = [&](char16_t unit) {
    if (const std::optional<char> b = MachineByte(unit)) out.push_back({char16_t(uchar(*b)), true});
    else out.push_back({unit, false});
  };
  const auto flush = [&] {
    if (run.empty()) return true;
    if (qtForm) {
      const std::optional<std::u16string> text = FromUtf8(run);
      if (!text) return false;
      for (const char16_t unit : *text) {
        if (!MachineByte(unit)) return false;
        addUnit(unit);
      }
    } else {
      for (const char c : run) out.push_back({char16_t(uchar(c)), true});
    }
    run.clear();
    return true;
  };
  for (const Piece& p : pieces) {
    if (p.raw) {
      run += char(p.unit);
      continue;
    }
    if (!flush()) return std::nullopt;
    addUnit(p.unit);
  }
  if (!flush()) return std::nullopt;
  return out;
}

// An interface text of the given code page: the interface writes a character its code page lacks as
// SUB and the UTF-16 unit in four hexadecimal digits (platform/UiText.h).
std::u16string InterfaceText(std::string_view bytes, int page)
{
  const std::u16string wide = CodePageToWide(bytes, page);
  std::u16string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    unsigned value = 0;
    bool escape = wide[i] == 0x1A && i + 4 < wide.size();
    for (size_t k = 1; escape && k <= 4; ++k) {
      const char16_t c = wide[i + k];
      const int digit = c < 0x80 ? HexValue(char(c)) : -1;
      escape = digit >= 0;
      value = value * 16 + unsigned(escape ? digit : 0);
    }
    if (!escape) {
      out += wide[i];
      continue;
    }
    out += char16_t(value);
    i += 4;
  }
  return out;
}

enum class Place { Utf8, MachinePage, Interface };

// The text of the writer's bytes in the form of their place; page is the interface's code page of
// the time. Bytes that are not UTF-8 where UTF-8 belongs are read in that code page.
std::u16string OldText(const OldPieces& pieces, Place place, int page)
{
  std::u16string out;
  std::string run;
  const auto flush = [&] {
    if (run.empty()) return;
    std::optional<std::u16string> text;
    if (place == Place::Utf8) text = FromUtf8(run);
    if (!text) text = place == Place::MachinePage ? CodePageToWide(run, kMachineAnsiCodePage) : InterfaceText(run, page);
    out += *text;
    run.clear();
  };
  for (const OldPiece& p : pieces) {
    if (p.byte) {
      run += char(p.unit);
      continue;
    }
    flush();
    out += p.unit;
  }
  flush();
  return out;
}

std::string BytesOf(const OldPieces& pieces)
{
  std::string bytes;
  for (const OldPiece& p : pieces)
    if (p.byte) bytes += char(p.unit);
  return bytes;
}

bool ValidUtf8(const OldPieces& pieces) { return FromUtf8(BytesOf(pieces)).has_value(); }

// A text written by hand on a system of UTF-8: a code page's text is valid UTF-8 by chance almost
// never, so bytes outside ASCII that are valid UTF-8 are taken for it.
bool HandWrittenUtf8(const OldPieces& pieces)
{
  const std::string bytes = BytesOf(pieces);
  const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
  return beyondAscii && FromUtf8(bytes).has_value();
}

std::optional<OlderLanguage> LanguageOf(const std::string& storedBytes)
{
  OlderLanguageLookup lookup;
  {
    const std::lock_guard lock(g_lookupMutex);
    lookup = g_lookup;
  }
  return lookup ? lookup(storedBytes) : std::nullopt;
}

// An entry of an earlier version's file, split into its key's parts.
struct OldEntry {
  std::vector<OldPieces> keyParts;
  OldPieces value;
};

std::vector<OldPieces> SplitKey(const OldPieces& key)
{
  std::vector<OldPieces> parts(1);
  for (const OldPiece& p : key) {
    if (!p.byte || p.unit != u'/') parts.back().push_back(p);
    else parts.emplace_back();
  }
  return parts;
}

// The group of a key, for its place: group names are plain ASCII.
QString GroupOf(const OldEntry& e)
{
  QString group;
  for (size_t i = 0; i + 1 < e.keyParts.size(); ++i) {
    if (i) group += u'/';
    group += QString::fromStdU16String(OldText(e.keyParts[i], Place::Interface, kMachineAnsiCodePage));
  }
  return group;
}

bool IsStations(const QString& group) { return group.compare(QLatin1String("Options/Stations"), Qt::CaseInsensitive) == 0; }

bool IsLanguage(const OldEntry& e)
{
  return e.keyParts.size() == 3 && GroupOf(e).compare(QLatin1String("Options/General"), Qt::CaseInsensitive) == 0 &&
         QString::fromStdU16String(OldText(e.keyParts[2], Place::Interface, kMachineAnsiCodePage))
                 .compare(QLatin1String("Language"), Qt::CaseInsensitive) == 0;
}

std::optional<std::vector<OldEntry>> OldEntries(const std::vector<std::pair<Pieces, Pieces>>& raw, bool qtForm)
{
  std::vector<OldEntry> out;
  for (const auto& [key, value] : raw) {
    std::optional<OldPieces> k = OldPiecesOf(key, qtForm);
    std::optional<OldPieces> v = OldPiecesOf(value, qtForm);
    if (!k || !v) return std::nullopt;
    OldEntry e{SplitKey(*k), std::move(*v)};
    // The station names and data were UTF-8 when QSettings wrote them.
    if (qtForm && IsStations(GroupOf(e)) && (!ValidUtf8(e.keyParts.back()) || !ValidUtf8(e.value))) return std::nullopt;
    out.push_back(std::move(e));
  }
  return out;
}

SettingsEntries OlderFileEntries(const std::vector<std::pair<Pieces, Pieces>>& raw)
{
  std::optional<std::vector<OldEntry>> entries = OldEntries(raw, true);
  if (!entries) entries = OldEntries(raw, false);
  // The language the file names tells the interface's code page its paths were written in.
  int page = UiCodePage();
  std::optional<OlderLanguage> language;
  for (const OldEntry& e : *entries)
    if (IsLanguage(e)) {
      language = LanguageOf(BytesOf(e.value));
      if (language && IsCodePageAvailable(language->codePage)) page = language->codePage;
    }
  const auto placeOf = [](const OldPieces& text, bool stations) {
    return stations || HandWrittenUtf8(text) ? Place::Utf8 : Place::Interface;
  };
  SettingsEntries out;
  for (const OldEntry& e : *entries) {
    const QString group = GroupOf(e);
    const bool stations = IsStations(group);
    QString key = group.isEmpty() ? QString() : group + u'/';
    key += QString::fromStdU16String(OldText(e.keyParts.back(), placeOf(e.keyParts.back(), stations), page));
    if (IsLanguage(e) && language) out[key] = language->name;
    else
      out[key] = QString::fromStdU16String(
          OldText(e.value, IsLanguage(e) && !HandWrittenUtf8(e.value) ? Place::MachinePage : placeOf(e.value, stations), page));
  }
  return out;
}

// A marked file's entries. A text edited by hand in a code page is read in the code page of the
// language the file names, as an earlier version's paths are, and a developer note names it.
SettingsEntries MarkedFileEntries(const std::vector<std::pair<Pieces, Pieces>>& raw)
{
  int page = UiCodePage();
  for (const auto& [key, value] : raw)
    if (MarkedText(key).compare(QLatin1String("Options/General/Language"), Qt::CaseInsensitive) == 0)
      if (const std::optional<OlderLanguage> language = LanguageOf(MarkedText(value).toStdString());
          language && IsCodePageAvailable(language->codePage))
        page = language->codePage;
  SettingsEntries out;
  for (const auto& [key, value] : raw) {
    bool foreign = false;
    const QString name = MarkedText(key, page, &foreign);
    out[name] = MarkedText(value, page, &foreign);
    if (foreign)
      DebugNote("settings: \"" + name.toStdString() + "\" is not UTF-8 as its file says; read in code page " +
                std::to_string(page));
  }
  return out;
}

// A key as INI syntax means it: no "/" at either end, none twice in a row.
QString NormalKey(const QString& key)
{
  QString out;
  for (const QChar c : key) {
    if (c == u'/' && (out.isEmpty() || out.endsWith(u'/'))) continue;
    out += c;
  }
  if (out.endsWith(u'/')) out.chop(1);
  return out;
}

// A value written as "@..." by INI syntax stands for another type; "@@" is a text starting with "@".
QString Unprefixed(QString text)
{
  if (text.startsWith(QLatin1String("@@"))) text.remove(0, 1);
  return text;
}

} // namespace

void SetOlderLanguageLookup(OlderLanguageLookup lookup)
{
  std::lock_guard lock(g_lookupMutex);
  g_lookup = std::move(lookup);
}

bool IsSettingsText(const QByteArray& bytes)
{
  if (bytes.contains('\0')) return false;
  bool stray = false;
  LinesOf(bytes, &stray);
  return !stray;
}

SettingsEntries ReadSettingsText(const QByteArray& bytes)
{
  const std::vector<Line> lines = LinesOf(bytes);
  // "[General]" holds the keys at the top; a group of that name is written "[%General]".
  const auto sectionOf = [](const std::string& section) {
    const QString name = QString::fromLatin1(section);
    if (section.empty() || name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return Pieces{};
    Pieces prefix = KeyPieces(section);
    if (name.compare(QLatin1String("%General"), Qt::CaseInsensitive) == 0) prefix.erase(prefix.begin());
    prefix.push_back({u'/', false});
    return prefix;
  };
  bool marked = false;
  for (const Line& l : lines)
    if (sectionOf(l.section).empty() && l.key == kTextFormKey.toStdString() &&
        MarkedText(ValuePieces(l.value, true)) == kTextFormValue)
      marked = true;
  std::vector<std::pair<Pieces, Pieces>> raw;
  for (const Line& l : lines) {
    Pieces key = sectionOf(l.section);
    const Pieces name = KeyPieces(l.key);
    key.insert(key.end(), name.begin(), name.end());
    raw.emplace_back(std::move(key), ValuePieces(l.value, marked));
  }
  SettingsEntries read;
  if (marked)
    read = MarkedFileEntries(raw);
  else
    read = OlderFileEntries(raw);
  SettingsEntries out;
  for (const auto& [key, value] : read) out[NormalKey(key)] = Unprefixed(value);
  return out;
}

namespace {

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

// A text in quotes, as INI syntax reads it back whole (commas, edge spaces and characters outside
// the Basic Multilingual Plane included).
void AppendIniText(QByteArray& out, const QString& given)
{
  const QString text = given.startsWith(QLatin1Char('@')) ? "@" + given : given;
  out += '"';
  QString plain;  // written in one piece, so a surrogate pair stays one character
  bool hexBefore = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    const bool hexDigit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    // Half of a pair without its other half has no UTF-8: it is kept as its escape.
    const bool paired = c.isHighSurrogate() ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                            : !c.isLowSurrogate() || (i > 0 && text[i - 1].isHighSurrogate());
    // A hex escape reads every hex digit after it: a digit that follows one is escaped as well.
    if (u < 0x20 || u == 0x7F || !paired || (hexBefore && hexDigit)) {
      out += plain.toUtf8();
      plain.clear();
      out += "\\x" + QByteArray::number(int(u), 16);
      hexBefore = true;
      continue;
    }
    hexBefore = false;
    if (u == '"' || u == '\\') plain += u'\\';
    plain += c;
  }
  out += plain.toUtf8();
  out += '"';
}

} // namespace

QByteArray SettingsText(const SettingsEntries& given)
{
  SettingsEntries entries = given;
  entries[kTextFormKey] = kTextFormValue;
  // Sections are the first part of a key; the keys at the top go into [General], as QSettings does.
  std::map<QString, std::vector<std::pair<QString, QString>>> sections;
  for (const auto& [key, value] : entries) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QString section = slash < 0 ? QString() : key.left(slash);
    sections[section].emplace_back(slash < 0 ? key : key.mid(slash + 1), value);
  }
  QByteArray out;
  for (const auto& [section, list] : sections) {
    if (!out.isEmpty()) out += '\n';
    out += '[';
    if (section.isEmpty()) out += "General";
    else if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) out += "%" + section.toLatin1();
    else AppendIniKey(out, section);
    out += "]\n";
    for (const auto& [key, text] : list) {
      AppendIniKey(out, key);
      out += '=';
      AppendIniText(out, text);
      out += '\n';
    }
  }
  return out;
}

} // namespace platform
