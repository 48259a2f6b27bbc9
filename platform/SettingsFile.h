#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Keys are one whatever their letters' case, as the registry the settings came from had them.
struct NoCaseLess {
  bool operator()(const QString& a, const QString& b) const { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }
};

// The entries of one settings file: keys "group/sub/name" (the top level without a group), each the
// text it means. A key keeps the spelling it was first given.
using SettingsEntries = std::map<QString, QString, NoCaseLess>;

// A file holding this value at its top keeps every text as given, in UTF-8.
extern const QString kTextFormKey;
extern const QString kTextFormValue;

// The entries of a settings file in INI syntax (sections, "\" in keys, "%XX" and "%UXXXX" escapes,
// quoted values with backslash escapes, "," lists read back joined by ", ").
// A marked file's texts are UTF-8. An unmarked one is an earlier version's: every text went through
// code page 1252 byte by byte, either kept as those bytes or by QSettings as their characters in
// UTF-8, and each place held what its writer gave it: station names and their data ("Options/
// Stations") UTF-8, the language's name ("Options/General/Language") code page 1252, every other
// text (paths first) the interface's code page of the language that file names. Bytes a place's
// form cannot read whole are read in that interface code page, where every byte is a character of
// its own, so a later write loses none of them.
// A key given twice, in any case, has the later line's value. Lines that are neither a comment, a
// section nor an entry are passed over (StrayLinesOf names them).
SettingsEntries ReadSettingsText(const QByteArray& bytes);

// Whether the bytes are a settings text at all: no NUL byte, and a section or an entry among lines
// that are not all stray. Others (a file damaged, or another's in its place) are not read, and never
// written over.
bool IsSettingsText(const QByteArray& bytes);

// A line of a settings text that is neither a comment, a section nor an entry ("key=value"): its
// number, counted from 1, and its bytes as they stand.
struct StrayLine {
  int number = 0;
  QByteArray text;
  bool operator==(const StrayLine&) const = default;
};
std::vector<StrayLine> StrayLinesOf(const QByteArray& bytes);

// The marked INI text of the entries, which ReadSettingsText and QSettings read back as given, laid
// over the text they were read from: its comments, blank and stray lines stay as they stand, each
// key's value stands on the line of its own that counted (in this version's form), a key removed
// loses its lines, and keys it lacked join the section they belong to or new sections at the end.
QByteArray SettingsText(const SettingsEntries& entries, const QByteArray& original = {});

// The language an earlier version named by these bytes (its name as the language files spell it)
// and the code page of its interface; set by the language component, which alone knows them.
struct OlderLanguage {
  QString name;
  int codePage = 0;
  bool operator==(const OlderLanguage&) const = default;
};
using OlderLanguageLookup = std::function<std::optional<OlderLanguage>(const std::string& storedBytes)>;
void SetOlderLanguageLookup(OlderLanguageLookup lookup);
// What a reading depended on besides the bytes: the interface's code page (of texts not in UTF-8)
// and the language lookup's answers. A reading whose context still holds reads the same again.
struct SettingsReadContext {
  int uiPage = 0;
  std::vector<std::pair<std::string, std::optional<OlderLanguage>>> asked;
};
SettingsEntries ReadSettingsText(const QByteArray& bytes, SettingsReadContext& context);
bool ContextHolds(const SettingsReadContext& context);

} // namespace platform
