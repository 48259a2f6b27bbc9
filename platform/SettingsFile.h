#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

// The entries of one settings file: keys "group/sub/name" (the top level without a group), each the
// text it means.
using SettingsEntries = std::map<QString, QString>;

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
SettingsEntries ReadSettingsText(const QByteArray& bytes);

// Whether the bytes are a settings text at all: no NUL byte, and every line a comment, a section or an
// entry. Others (a file damaged, or another's in its place) are not read, and never written over.
bool IsSettingsText(const QByteArray& bytes);

// The marked INI text of the entries, which ReadSettingsText and QSettings read back as given.
QByteArray SettingsText(const SettingsEntries& entries);

// The language an earlier version named by these bytes (its name as the language files spell it)
// and the code page of its interface; set by the language component, which alone knows them.
struct OlderLanguage {
  QString name;
  int codePage = 0;
};
using OlderLanguageLookup = std::function<std::optional<OlderLanguage>(const std::string& storedBytes)>;
void SetOlderLanguageLookup(OlderLanguageLookup lookup);

} // namespace platform
