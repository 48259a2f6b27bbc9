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
// The context of the reading under way on this thread, when one is kept.
thread_local SettingsReadContext* t_context = nullptr;

// A character of a key or a value as the file gives it: one the INI syntax spelt (ASCII, or the
// UTF-16 unit of an escape), or a byte outside ASCII as it stands in the file.
struct Piece {
  char16_t unit;
  bool raw;
};
using Pieces = std::vector<Piece>;

// A logical line of the file: what it is, and for an entry the section it stands in and its two
// sides, as bytes. Blank lines and comments are Other.
enum class LineKind { Other, Section, Entry, Stray };
struct Line {
  LineKind kind = LineKind::Other;
  std::string section, key, value;
  int number = 0;             // its first line in the file, counted from 1
  size_t begin = 0, end = 0;  // its bytes after any byte-order mark, line breaks included
  bool broken = false;        // ends with a line break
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

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view WithoutBom(const QByteArray& bytes)
{
  std::string_view all(bytes.constData(), size_t(bytes.size()));
  if (all.substr(0, 3) == kBom) all.remove_prefix(3);
  return all;
}

// The logical lines of the file (a backslash at a line's end continues it), sections noted.
std::vector<Line> LinesOf(const QByteArray& bytes)
{
  const std::string_view all = WithoutBom(bytes);
  std::vector<Line> out;
  std::string section;
  size_t pos = 0;
  int number = 1;
  while (pos < all.size()) {
    Line l;
    l.begin = pos;
    l.number = number;
    std::string line;
    while (pos < all.size()) {
      size_t end = all.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = all.size();
      const std::string_view part = all.substr(pos, end - pos);
      pos = end;
      l.broken = pos < all.size();
      if (pos < all.size()) {
        ++number;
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
    l.end = pos;
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') {
      l.kind = LineKind::Other;
    } else if (text.front() == '[') {
      section = std::string(text.substr(1, text.find(']') == std::string_view::npos ? std::string_view::npos : text.find(']') - 1));
      l.kind = LineKind::Section;
    } else if (const size_t equals = text.find('='); equals == std::string_view::npos) {
      l.kind = LineKind::Stray;
    } else {
      l.kind = LineKind::Entry;
      l.key = std::string(Trimmed(text.substr(0, equals)));
      l.value = std::string(text.substr(equals + 1));
    }
    l.section = section;
    out.push_back(std::move(l));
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

std::optional<OlderLanguage> AskLookup(const std::string& storedBytes)
{
  OlderLanguageLookup lookup;
  {
    const std::lock_guard lock(g_lookupMutex);
    lookup = g_lookup;
  }
  return lookup ? lookup(storedBytes) : std::nullopt;
}

std::optional<OlderLanguage> LanguageOf(const std::string& storedBytes)
{
  std::optional<OlderLanguage> answer = AskLookup(storedBytes);
  if (t_context) t_context->asked.emplace_back(storedBytes, answer);
  return answer;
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

// The entries of the file's lines, in their order, a later one of a key taking its place.
using EntryList = std::vector<std::pair<QString, QString>>;

EntryList OlderFileEntries(const std::vector<std::pair<Pieces, Pieces>>& raw)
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
  EntryList out;
  for (const OldEntry& e : *entries) {
    const QString group = GroupOf(e);
    const bool stations = IsStations(group);
    QString key = group.isEmpty() ? QString() : group + u'/';
    key += QString::fromStdU16String(OldText(e.keyParts.back(), placeOf(e.keyParts.back(), stations), page));
    if (IsLanguage(e) && language) out.emplace_back(key, language->name);
    else
      out.emplace_back(key, QString::fromStdU16String(OldText(
                                e.value, IsLanguage(e) && !HandWrittenUtf8(e.value) ? Place::MachinePage : placeOf(e.value, stations), page)));
  }
  return out;
}

// A marked file's entries. A text edited by hand in a code page is read in the code page of the
// language the file names, as an earlier version's paths are, and a developer note names it.
EntryList MarkedFileEntries(const std::vector<std::pair<Pieces, Pieces>>& raw)
{
  int page = UiCodePage();
  for (const auto& [key, value] : raw)
    if (MarkedText(key).compare(QLatin1String("Options/General/Language"), Qt::CaseInsensitive) == 0)
      if (const std::optional<OlderLanguage> language = LanguageOf(MarkedText(value).toStdString());
          language && IsCodePageAvailable(language->codePage))
        page = language->codePage;
  EntryList out;
  for (const auto& [key, value] : raw) {
    bool foreign = false;
    const QString name = MarkedText(key, page, &foreign);
    out.emplace_back(name, MarkedText(value, page, &foreign));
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

namespace {

// "[General]" holds the keys at the top; a group of that name is written "[%General]".
Pieces SectionPrefix(const std::string& section)
{
  const QString name = QString::fromLatin1(section);
  if (section.empty() || name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return Pieces{};
  Pieces prefix = KeyPieces(section);
  if (name.compare(QLatin1String("%General"), Qt::CaseInsensitive) == 0) prefix.erase(prefix.begin());
  prefix.push_back({u'/', false});
  return prefix;
}

// The entries of the file's entry lines, one for each, in their order: keys as INI syntax means them.
EntryList DecodedEntries(const std::vector<Line>& lines)
{
  bool marked = false;
  for (const Line& l : lines)
    if (l.kind == LineKind::Entry && SectionPrefix(l.section).empty() && l.key == kTextFormKey.toStdString() &&
        MarkedText(ValuePieces(l.value, true)) == kTextFormValue)
      marked = true;
  std::vector<std::pair<Pieces, Pieces>> raw;
  for (const Line& l : lines) {
    if (l.kind != LineKind::Entry) continue;
    Pieces key = SectionPrefix(l.section);
    const Pieces name = KeyPieces(l.key);
    key.insert(key.end(), name.begin(), name.end());
    raw.emplace_back(std::move(key), ValuePieces(l.value, marked));
  }
  EntryList read = marked ? MarkedFileEntries(raw) : OlderFileEntries(raw);
  for (auto& [key, value] : read) {
    key = NormalKey(key);
    value = Unprefixed(value);
  }
  return read;
}

} // namespace

bool IsSettingsText(const QByteArray& bytes)
{
  if (bytes.contains('\0')) return false;
  // Lines a hand added or a merge left are named and kept; a file of nothing but such lines is
  // another's in this one's place.
  bool understood = false, stray = false;
  for (const Line& l : LinesOf(bytes)) {
    understood = understood || l.kind == LineKind::Section || l.kind == LineKind::Entry;
    stray = stray || l.kind == LineKind::Stray;
  }
  return understood || !stray;
}

std::vector<StrayLine> StrayLinesOf(const QByteArray& bytes)
{
  std::vector<StrayLine> out;
  const std::string_view all = WithoutBom(bytes);
  for (const Line& l : LinesOf(bytes))
    if (l.kind == LineKind::Stray) {
      std::string_view text = all.substr(l.begin, l.end - l.begin);
      while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
      out.push_back({l.number, QByteArray(text.data(), qsizetype(text.size()))});
    }
  return out;
}

SettingsEntries ReadSettingsText(const QByteArray& bytes, SettingsReadContext& context)
{
  context = {UiCodePage(), {}};
  t_context = &context;
  SettingsEntries out = ReadSettingsText(bytes);
  t_context = nullptr;
  return out;
}

bool ContextHolds(const SettingsReadContext& context)
{
  if (context.uiPage != UiCodePage()) return false;
  return std::all_of(context.asked.begin(), context.asked.end(),
                     [](const auto& asked) { return AskLookup(asked.first) == asked.second; });
}

SettingsEntries ReadSettingsText(const QByteArray& bytes)
{
  SettingsEntries out;
  // A key given twice, in any case, is the later line's value under the first line's spelling.
  for (auto& [key, value] : DecodedEntries(LinesOf(bytes))) out[key] = std::move(value);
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

namespace {

QByteArray EntryLine(const QString& key, const QString& value, const QByteArray& lineBreak)
{
  QByteArray out;
  AppendIniKey(out, key);
  out += '=';
  AppendIniText(out, value);
  return out + lineBreak;
}

// The sections of the entries the file had no line for: the first part of a key; the keys at the
// top go into [General], as QSettings does.
QByteArray NewSections(const SettingsEntries& entries, const QByteArray& lineBreak, bool after)
{
  std::map<QString, std::vector<std::pair<QString, QString>>> sections;
  for (const auto& [key, value] : entries) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    const QString section = slash < 0 ? QString() : key.left(slash);
    sections[section].emplace_back(slash < 0 ? key : key.mid(slash + 1), value);
  }
  QByteArray out;
  for (const auto& [section, list] : sections) {
    if (after || !out.isEmpty()) out += lineBreak;
    out += '[';
    if (section.isEmpty()) out += "General";
    else if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) out += "%" + section.toLatin1();
    else AppendIniKey(out, section);
    out += "]" + lineBreak;
    for (const auto& [key, text] : list) out += EntryLine(key, text, lineBreak);
  }
  return out;
}

bool Blank(std::string_view text)
{
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

} // namespace

QByteArray SettingsText(const SettingsEntries& given, const QByteArray& original)
{
  SettingsEntries entries = given;
  entries.erase(kTextFormKey);
  entries[kTextFormKey] = kTextFormValue;
  const std::string_view all = WithoutBom(original);
  const std::vector<Line> lines = LinesOf(original);
  const EntryList decoded = DecodedEntries(lines);
  const QByteArray lineBreak = all.find("\r\n") != std::string_view::npos && all.find("\r\n") == all.find_first_of("\r\n")
                                   ? QByteArray("\r\n")
                                   : QByteArray("\n");
  // Each key's value goes where its last line stood, the one that counted; the lines of the file that
  // are no entry (comments, blank ones, and those not understood) stay as they stand.
  std::vector<const std::pair<QString, QString>*> entryOf(lines.size());
  std::map<QString, size_t, NoCaseLess> lastLine;
  for (size_t i = 0, e = 0; i < lines.size(); ++i)
    if (lines[i].kind == LineKind::Entry) {
      entryOf[i] = &decoded[e++];
      lastLine[entryOf[i]->first] = i;
    }
  // A section: its prefix of keys and the line after which new keys of it go (its last non-blank).
  struct Section {
    QString prefix;
    size_t insertAfter;
  };
  std::vector<Section> sections;
  std::vector<size_t> sectionOfLine(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (l.kind == LineKind::Section || i == 0) {
      const Pieces prefix = SectionPrefix(l.kind == LineKind::Section ? l.section : std::string());
      sections.push_back({NormalKey(MarkedText(prefix)), i});
      if (!sections.back().prefix.isEmpty()) sections.back().prefix += u'/';
    }
    sectionOfLine[i] = sections.size() - 1;
    if (!Blank(all.substr(l.begin, l.end - l.begin))) sections.back().insertAfter = i;
  }
  SettingsEntries left = entries;
  std::vector<QByteArray> own(lines.size());
  std::vector<QByteArray> added(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (l.kind != LineKind::Entry) {
      own[i] = QByteArray(all.data() + l.begin, qsizetype(l.end - l.begin));
      continue;
    }
    const QString& key = entryOf[i]->first;
    const auto value = entries.find(key);
    if (value == entries.end()) continue;  // removed, with every line of it
    const QString& prefix = sections[sectionOfLine[i]].prefix;
    if (!key.startsWith(prefix, Qt::CaseInsensitive) || key.size() == prefix.size()) continue;
    // A line a later one of its key overrides keeps its own value, in this version's form.
    const bool last = lastLine[key] == i;
    own[i] = EntryLine(key.mid(prefix.size()), last ? value->second : entryOf[i]->second, lineBreak);
    if (last) left.erase(value->first);
  }
  // Keys without a line join the section of the longest prefix they have; keys at the top only the
  // sections at the top.
  for (auto it = left.begin(); it != left.end();) {
    const bool top = !it->first.contains(u'/');
    const Section* best = nullptr;
    for (const Section& section : sections) {
      if (top) {
        if (!section.prefix.isEmpty()) continue;
        best = &section;
        break;
      }
      if (section.prefix.isEmpty() || !it->first.startsWith(section.prefix, Qt::CaseInsensitive) ||
          it->first.size() == section.prefix.size())
        continue;
      if (!best || section.prefix.size() > best->prefix.size()) best = &section;
    }
    if (!best) {
      ++it;
      continue;
    }
    added[best->insertAfter] += EntryLine(it->first.mid(best->prefix.size()), it->second, lineBreak);
    it = left.erase(it);
  }
  // The keys at the top (the file's mark among them) of a file without such a section go first.
  SettingsEntries top;
  for (auto it = left.begin(); !lines.empty() && it != left.end();) {
    if (it->first.contains(u'/')) {
      ++it;
      continue;
    }
    top.insert(*it);
    it = left.erase(it);
  }
  QByteArray out;
  if (original.startsWith(QByteArray::fromRawData(kBom.data(), qsizetype(kBom.size())))) out += kBom.data();
  if (!top.empty()) out += NewSections(top, lineBreak, false) + lineBreak;
  // What follows the file's last line starts on a line of its own: after a break, and after a blank
  // line where that line ends in a backslash that would continue it.
  const auto follow = [&](const QByteArray& more) {
    if (more.isEmpty()) return;
    qsizetype end = out.size();
    const bool broken = end > 0 && (out[end - 1] == '\n' || out[end - 1] == '\r');
    if (broken) end -= end >= 2 && out[end - 2] != out[end - 1] && (out[end - 2] == '\n' || out[end - 2] == '\r') ? 2 : 1;
    qsizetype backslashes = 0;
    while (backslashes < end && out[end - 1 - backslashes] == '\\') ++backslashes;
    if (!out.isEmpty() && !broken) out += lineBreak;
    if (backslashes % 2 == 1) out += lineBreak;
    out += more;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    out += own[i];
    follow(added[i]);
  }
  follow(NewSections(left, lineBreak, !out.isEmpty()));
  return out;
}

} // namespace platform
