/*
 * Finds interface texts by section and key in the active language, then in its family's fallback,
 * the common fallback and at last the caller's default. Start parses the built-in texts, merges
 * .lng files from disk and activates a language; SelectLanguageByName switches later. Text
 * requests meet in StoredText, which asks the settings overrides before the language's lines, and
 * the request methods differ in how they convert defaults and results between UTF-8, UTF-16 and
 * code pages. current_ is an index into the sorted languages_, so reordering the list means
 * finding the active record again. The first object created also serves the static code page and
 * locale functions.
 */
#include "foundation/ZelLanguage.h"
#include "platform/FilePath.h"

#include "platform/CodePage.h"
#include "platform/SettingsFile.h"
#include "platform/UiText.h"
#include "foundation/HexText.h"
#include "foundation/SettingsStore.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlText.h"
#include "foundation/ZelLocale.h"
#include "foundation/ZelScanners.h"
#include "foundation/ZelTokens.h"
#include "foundation/ZelUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

VZelLanguage* g_processLanguage = nullptr;
bool g_roundTripCheck = true;

const char* const kBom = "\xEF\xBB\xBF";

// An id is full when a bit above the low ten is set, where Windows keeps the sublanguage: 0x0405 &
// 0xFC00 gives 0x0400, so it belongs in languages_, while 0x0005 and 0 belong in fallbacks_.
// PrimaryLanguage keeps the low ten bits, so 0x0405 gives 5.
bool IsFullLanguage(int id) { return (id & 0xFC00) != 0; }
int PrimaryLanguage(int id) { return id & 0x3FF; }

// The digits name the settings keys that RebuildOverrideViews looks for, so the padding matters: 5
// gives "0005". The mask keeps 16 bits, so -1 gives "FFFF" and not eight digits.
std::string Hex4(int id)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(id) & 0xFFFFu);
  return buffer;
}

// Turns off the round-trip check of StrToWide for the life of a request.
class RoundTripCheckOff {
public:
  // The earlier value is saved and put back, so a guard inside another one does not switch the
  // check on again while the outer one still lives.
  RoundTripCheckOff() : saved_(g_roundTripCheck) { g_roundTripCheck = false; }
  ~RoundTripCheckOff() { g_roundTripCheck = saved_; }
  RoundTripCheckOff(const RoundTripCheckOff&) = delete;
  RoundTripCheckOff& operator=(const RoundTripCheckOff&) = delete;

private:
  bool saved_;
};

std::string ReadResource(const char* name)
{
  QFile file(QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) throw std::logic_error(std::string("built-in language file missing: ") + name);
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A language file's text as UTF-8 lines: the mark is dropped, a file without it is in the machine's code page.
std::vector<std::string> FileLines(const std::string& bytes)
{
  std::string text;
  if (bytes.compare(0, 3, kBom) == 0)
    text = bytes.substr(3);
  else
    text = WideToUtf8(CodePageToWide(bytes, kMachineAnsiCodePage));
  // Splitting works on the converted text, so both kinds of file give the same UTF-8 lines, and
  // continuation lines are joined before anything searches or merges them.
  std::vector<std::string> lines = VZelLanguageLines::SplitLines(text);
  VZelLanguageLines::JoinContinuationLines(lines);
  return lines;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
  QFile file(platform::PathToQString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
  return true;
}

struct CharsetName {
  const char* name;
  int value;
};
// The names are in capitals and without the "_CHARSET" ending, because CharsetOf compares them
// only after raising its text to capitals and cutting that ending.
constexpr CharsetName kCharsets[] = {
    {"ANSI", 0},         {"DEFAULT", 1},    {"SYMBOL", 2},      {"MAC", 77},         {"SHIFTJIS", 128},
    {"HANGEUL", 129},    {"JOHAB", 130},    {"GB2312", 134},    {"CHINESEBIG5", 136}, {"GREEK", 161},
    {"TURKISH", 162},    {"VIETNAMESE", 163}, {"HEBREW", 177},  {"ARABIC", 178},     {"BALTIC", 186},
    {"RUSSIAN", 204},    {"THAI", 222},     {"EASTEUROPE", 238}, {"OEM", 255},
};

} // namespace

// The built-in files are read in the initialisers, so a missing resource throws out of the
// constructor before the object has registered itself anywhere. They are only held as text here;
// Start turns them into records.
VZelLanguage::VZelLanguage(QObject* owner)
    : QObject(owner), StartupLanguages(BuiltInLanguages()), StartupAnyLanguages(BuiltInFallbacks()),
      userLanguageId_(zellocale::UserDefaultLanguageId())
{
  // Only the first living object becomes the process language. Later ones work on their own lists
  // but leave the global pointer and the lookup hook alone.
  if (g_processLanguage) return;
  g_processLanguage = this;
  // An earlier version's settings name the language in code page 1252 (a hand-made file perhaps in
  // the language's own, or in UTF-8, as this version does): which it is tells the code page that
  // file's paths were written in.
  platform::SetOlderLanguageLookup([this](const std::string& bytes) -> std::optional<platform::OlderLanguage> {
    // Page 0 stands for the language's own code page and -1 for the name as stored in UTF-8.
    // Within a page, exact matches over all languages are tried before matches that ignore ASCII
    // case, so a loose match cannot hide an exact one further down the list.
    for (int page : {kMachineAnsiCodePage, 0, -1})
      for (int exact = 1; exact >= 0; --exact)
        for (const auto& language : languages_) {
          const std::u16string name = Utf8ToWide(language->Name);
          const int own = CodePageOf(language->LanguageId);
          const std::string candidate = page < 0 ? language->Name : WideToCodePage(name, page ? page : own);
          if (exact ? candidate == bytes : xmltext::SameTextAscii(candidate, bytes))
            return platform::OlderLanguage{QString::fromStdU16String(name), own};
        }
    return std::nullopt;
  });
}

VZelLanguage::~VZelLanguage()
{
  // The lookup hook captured this object, so it has to go when the object does. An object that
  // never registered must not remove the hook of the one that did.
  if (g_processLanguage != this) return;
  g_processLanguage = nullptr;
  platform::SetOlderLanguageLookup(nullptr);
}

VZelLanguage* VZelLanguage::ProcessLanguage() { return g_processLanguage; }

std::vector<std::string> VZelLanguage::BuiltInLanguages()
{
  return {ReadResource(":/lang/Czech.lng"), ReadResource(":/lang/English.lng"), ReadResource(":/lang/Swedish.lng")};
}

std::vector<std::string> VZelLanguage::BuiltInFallbacks()
{
  return {ReadResource(":/lang/CzechAny.lng"), ReadResource(":/lang/EnglishAny.lng"), ReadResource(":/lang/Any.lng")};
}

void VZelLanguage::Start()
{
  fallbacks_.clear();
  languages_.clear();
  // Fallbacks come first because RecordFromText already looks up the icon and the name of each
  // language, and these may be found only in a fallback record. The startup texts are moved from
  // and then cleared, so another Start sees only what has been put there since.
  for (std::string& text : StartupAnyLanguages)
    if (auto record = RecordFromText(std::move(text))) fallbacks_.push_back(std::move(record));
  for (std::string& text : StartupLanguages)
    if (auto record = RecordFromText(std::move(text))) languages_.push_back(std::move(record));
  StartupAnyLanguages.clear();
  StartupLanguages.clear();
  current_ = -1; // none active yet: the scan's order puts the user's language first
  ScanLanguageFiles(true);
  ActivateLanguage();
}

// Gives null when the text yields no lines, and the callers then skip it. The order inside
// matters: the lines must be set before any lookup, and LanguageId before the icon and name,
// because LookupInLanguage uses the id to choose the fallbacks and DefaultName uses it to ask for
// the locale's name.
std::unique_ptr<LanguageRecord> VZelLanguage::RecordFromText(std::string text)
{
  std::vector<std::string> lines = FileLines(text);
  if (lines.empty()) return nullptr;
  auto record = std::make_unique<LanguageRecord>();
  record->owner = this;
  record->Utf8 = true;
  record->Lines.SetLines(std::move(lines));
  record->FileName = LookupInLanguage("General", "FileName", *record, -1, {}, 0);
  int id = -1;
  if (!ParseLanguageId(LookupInLanguage("General", "LanguageId", *record, -1, "0xFFFFFFFF", 0), id)) id = -1;
  record->LanguageId = id;
  record->IsUserDefault = id == userLanguageId_;
  record->IconBytes = HexToBytes(LookupInLanguage("General", "IconString", *record, -1, {}, 0));
  record->Name = LookupInLanguage("General", "LanguageName", *record, -1, DefaultName(*record), 0);
  return record;
}

std::string VZelLanguage::DefaultName(const LanguageRecord& record) const
{
  // The file name without its last extension is the name of last resort: "Czech.lng" gives "Czech"
  // when the locale has no native name.
  const QString file = QFileInfo(QString::fromStdString(record.FileName)).completeBaseName();
  QString name = QString::fromStdString(
      GetLocaleText(record.LanguageId, zellocale::LOCALE_SNATIVELANGNAME, file.toStdString()));
  // Raises the first letter and each letter right after an opening bracket, so "čeština (česko)"
  // becomes "Čeština (Česko)". Working on a QString makes this right beyond ASCII, where single
  // UTF-8 bytes could not be raised.
  for (int i = 0; i < name.size(); ++i)
    if (i == 0 || name[i - 1] == u'(') name[i] = name[i].toUpper();
  return name.toStdString();
}

int VZelLanguage::CharsetOf(const LanguageRecord& record) const
{
  int start = 1;
  // An id of -1 must not reach the locale lookup, since the stored texts take -1 to mean the
  // active language and would answer for the wrong one.
  if (record.LanguageId != -1) {
    int codePage = 0;
    ParseLanguageId(GetLocaleText(record.LanguageId, zellocale::LOCALE_IDEFAULTANSICODEPAGE, "1"), codePage);
    switch (codePage) {
    case 949: start = 129; break;
    case 1250: start = 238; break;
    case 1251: start = 204; break;
    case 1252: start = 0; break;
    case 1253: start = 161; break;
    case 1256: start = 178; break;
    default: start = 1; break;
    }
  }
  // The charset derived from the code page goes in as the default, so a file without the entry
  // comes back as digits: code page 1250 gives "238", which the numeric branch below turns into
  // 238 again.
  std::string text = xmltext::UpperAscii(
      TrimControls(LookupInLanguage("General", "LanguageCharset", record, -1, std::to_string(start), 0)));
  if (text.empty()) return start;
  // "EASTEUROPE_CHARSET" becomes "EASTEUROPE" and matches the table. The size test is strict, so a
  // bare "_CHARSET" is not cut down to an empty text; it matches nothing and gives the start
  // value.
  if (text.size() > 8 && text.compare(text.size() - 8, 8, "_CHARSET") == 0) text.resize(text.size() - 8);
  for (const CharsetName& c : kCharsets)
    if (text == c.name) return c.value;
  int value = 0;
  if (text.find_first_not_of("0123456789") == std::string::npos && ParseLanguageId(text, value)) return value;
  return start;
}

LanguageRecord* VZelLanguage::Language(int index) const
{
  return index >= 0 && index < LanguageCount() ? languages_[static_cast<std::size_t>(index)].get() : nullptr;
}

LanguageRecord* VZelLanguage::FindFull(int languageId) const
{
  for (const auto& r : languages_)
    if (r->LanguageId == languageId) return r.get();
  return nullptr;
}

LanguageRecord* VZelLanguage::FindFallback(int languageId) const
{
  for (const auto& r : fallbacks_)
    if (r->LanguageId == languageId) return r.get();
  return nullptr;
}

LanguageRecord* VZelLanguage::FindLanguage(int languageId) const
{
  // -1 asks for the active language. Before one is active the common fallback, id 0, answers
  // instead, so the result can be null only when the record itself is absent.
  if (languageId == -1) {
    if (LanguageRecord* current = Language(current_)) return current;
    languageId = 0;
  }
  return IsFullLanguage(languageId) ? FindFull(languageId) : FindFallback(languageId);
}

std::string VZelLanguage::GetLanguageName() const
{
  const LanguageRecord* current = Language(current_);
  return current ? platform::Utf8ToUi(current->Name) : std::string();
}

int VZelLanguage::GetLanguageId() const
{
  const LanguageRecord* current = Language(current_);
  return current ? current->LanguageId : 0;
}

void VZelLanguage::SetAllFormsSuffix(const std::string& suffix)
{
  // A single leading dot is dropped, so ".Small" and "Small" are stored alike.
  allFormsSuffix_ = !suffix.empty() && suffix.front() == '.' ? suffix.substr(1) : suffix;
}

// ---- Lookup ----

std::string VZelLanguage::GetStoredTextEx(const std::string& section, const std::string& key,
                                          const std::string& defaultText, int index, int languageId)
{
  return StoredText(section, key, defaultText, index, languageId, 0);
}

std::string VZelLanguage::StoredText(const std::string& section, const std::string& key,
                                     const std::string& defaultText, int index, int languageId, int depth) const
{
  // Without a section the key is itself the text, which lets a reference or a caller pass literal
  // text through. Without a key there is nothing to search for and the default is the answer.
  if (section.empty()) return key;
  if (key.empty()) return defaultText;
  const LanguageRecord* record = FindLanguage(languageId);
  if (!record) return defaultText;
  std::string text;
  // An override is returned just as the settings hold it: it is not decoded by LiteralToText, and
  // a leading "@" is not followed as a reference.
  if (LookupOverride(section, key, text)) return text;
  return LookupInLanguage(section, key, *record, index, defaultText, depth);
}

std::string VZelLanguage::LookupInLanguage(const std::string& section, const std::string& key,
                                           const LanguageRecord& record, int index, const std::string& defaultText,
                                           int depth) const
{
  // Item 2 of key "Items" is searched as "Items_2". The recursive calls below pass this finished
  // name with index -1, so the number is not appended twice.
  const std::string wanted = index == -1 ? key : key + "_" + std::to_string(index);
  VZelLanguageLines::Match match;
  std::string value;
  if (record.Lines.FindSectionValue(section, wanted, match)) {
    value = std::string(match.value);
  } else {
    const int id = record.LanguageId;
    // A record's own id must come from its own lines. Inheriting LanguageId from a fallback would
    // give a language the id of its family or of the common texts.
    const bool ownId = key == "LanguageId" && section == "General" && index == -1;
    if (!ownId && id != -1 && id != 0) {
      // Language 0x0405 tries record 5, which in turn tries record 0; when record 5 does not
      // exist, record 0 is asked directly. The ids 0 and -1 go no further, so this recursion ends
      // after at most two steps.
      if (IsFullLanguage(id))
        if (const LanguageRecord* family = FindFallback(PrimaryLanguage(id)))
          return LookupInLanguage(section, wanted, *family, -1, defaultText, depth);
      if (const LanguageRecord* common = FindFallback(0))
        return LookupInLanguage(section, wanted, *common, -1, defaultText, depth);
    }
    OnBuiltInText(section, wanted, defaultText);
    // The default is turned into literal form because the common exit below decodes values with
    // LiteralToText; undecoded, a default would be treated differently from a text out of a file.
    value = TextToLiteral(defaultText);
  }
  // An entry that exists but is empty gives an empty text and not the default, so a file can blank
  // a text on purpose.
  if (value.empty()) return {};
  if (value.front() != '@') return LiteralToText(value);

  // References can point at each other, and each one followed adds one to depth. At the limit the
  // default is returned and a debug note names the entry.
  if (depth >= kMaxReferenceDepth) {
    DebugNote("language reference loop: " + section + "/" + wanted);
    return defaultText;
  }
  std::string rest = value.substr(1);
  std::string referencedSection;
  CutToken(rest, referencedSection);
  // The reference is resolved with language -1, so it starts over at the active language,
  // overrides included, even when it was found in a fallback record. A family or common file can
  // therefore point to a text that the active language supplies.
  return StoredText(referencedSection, rest + match.rest, defaultText, -1, -1, depth + 1);
}

bool VZelLanguage::LookupOverride(const std::string& section, const std::string& key, std::string& text) const
{
  if (!settings_) return false;
  for (const std::string& view : overrideViews_) {
    std::string s = section;
    // The section is shortened from the right until a value turns up: "Main.Menu.File", then
    // "Main.Menu", then "Main". All of these are tried in one view before the next, so a general
    // section under the full language id wins over an exact one under the family id.
    while (!s.empty()) {
      if (auto value = settings_->ReadString(view + "\\" + s, key)) {
        text = *value;
        return true;
      }
      const std::size_t dot = s.rfind('.');
      if (dot == std::string::npos) break;
      s.resize(dot);
    }
  }
  return false;
}

// Must run again whenever the active language changes, as ActivateLanguage does, because the paths
// are built from its id. For 0x0405 the views are "0405", "0005" and "0000" in that order, below
// RegistryPath if one is set. Only keys that exist now are kept, so a key created later is not
// consulted until the next rebuild.
void VZelLanguage::RebuildOverrideViews()
{
  overrideViews_.clear();
  const LanguageRecord* current = Language(current_);
  if (!settings_ || !current) return;
  if (!RegistryPath.empty() && !settings_->KeyExists(RegistryPath)) return;
  const int id = current->LanguageId;
  for (const std::string& name : {Hex4(id), Hex4(PrimaryLanguage(id)), std::string("0000")}) {
    const std::string path = RegistryPath.empty() ? name : RegistryPath + "\\" + name;
    if (settings_->KeyExists(path)) overrideViews_.push_back(path);
  }
}

// ---- Text requests ----

std::string VZelLanguage::GetText(const std::string& section, const std::string& key, const std::string& defaultText)
{
  return GetTextEx(section, key, defaultText, -1, -1);
}

std::string VZelLanguage::GetTextEx(const std::string& section, const std::string& key, const std::string& defaultText,
                                    int index, int languageId)
{
  const LanguageRecord* current = Language(current_);
  // A record not marked Utf8 is taken to hold text in the language's code page, so default and
  // result pass through unconverted.
  if (!current || !current->Utf8) return GetStoredTextEx(section, key, defaultText, index, languageId);
  // The guard covers the conversion of the default on the next line: a default whose bytes do not
  // survive the way to UTF-16 and back is then converted without a debug note for each request.
  RoundTripCheckOff off;
  const std::string defaultUtf8 = WideToUtf8(StrToWide(defaultText, -1));
  return WideToStr(Utf8ToWide(GetStoredTextEx(section, key, defaultUtf8, index, languageId)), -1);
}

std::string VZelLanguage::GetSuffixedText(const std::string& section, const std::string& key,
                                          const std::string& defaultText)
{
  return GetTextEx(section + FormSuffix(), key, defaultText, -1, -1);
}

std::string VZelLanguage::GetSuffixedTextEx(const std::string& section, const std::string& key,
                                            const std::string& defaultText, int index, int languageId)
{
  return GetTextEx(section + FormSuffix(), key, defaultText, index, languageId);
}

std::u16string VZelLanguage::GetTextW(const std::string& section, const std::string& key,
                                      const std::u16string& defaultText)
{
  return GetTextWEx(section, key, defaultText, -1, -1);
}

std::u16string VZelLanguage::GetTextWEx(const std::string& section, const std::string& key,
                                        const std::u16string& defaultText, int index, int languageId)
{
  const LanguageRecord* current = Language(current_);
  // This way the text goes between UTF-8 and UTF-16 only, so characters outside the language's
  // code page survive; the other way squeezes the default through that page.
  if (current && current->Utf8)
    return Utf8ToWide(GetStoredTextEx(section, key, WideToUtf8(defaultText), index, languageId));
  return StrToWide(GetStoredTextEx(section, key, WideToStr(defaultText, -1), index, languageId), -1);
}

std::string VZelLanguage::GetUtf8Text(const std::string& section, const std::string& key, const std::string& defaultUtf8)
{
  const LanguageRecord* current = Language(current_);
  if (current && current->Utf8) return GetStoredTextEx(section, key, defaultUtf8, -1, -1);
  const std::string default8 = WideToCodePage(Utf8ToWide(defaultUtf8), kMachineAnsiCodePage);
  return WideToUtf8(StrToWide(GetStoredTextEx(section, key, default8, -1, -1), -1));
}

std::string VZelLanguage::GetStoredText(const std::string& section, const std::string& key,
                                        const std::string& defaultText)
{
  return GetStoredTextEx(section, key, defaultText, -1, -1);
}

std::string VZelLanguage::GetStoredItemText(const std::string& section, const std::string& key,
                                            const std::string& defaultText, int index)
{
  return GetStoredTextEx(section, key, defaultText, index, -1);
}

// The text is its own key and its own default, so one without a translation comes back as it went
// in. With Utf8Output set, both the argument and the result are UTF-8; otherwise they are in the
// active language's code page.
std::string VZelLanguage::TranslateText(const std::string& text)
{
  if (text.empty()) return {};
  if (Utf8Output) return GetUtf8Text(DefaultSection, text, text);
  return GetTextEx(DefaultSection, text, text, -1, -1);
}

// ---- Code pages and locale data ----

int VZelLanguage::CodePageOf(int languageId)
{
  if (languageId == -1) languageId = g_processLanguage ? g_processLanguage->GetLanguageId() : 0;
  int codePage = 0;
  // The "0" default makes a locale without an answer end up like one that names no code page or an
  // unavailable one: the machine's code page is used, so callers get a page they can convert with.
  if (!ParseLanguageId(GetLocaleText(languageId, zellocale::LOCALE_IDEFAULTANSICODEPAGE, "0"), codePage) ||
      codePage == 0 || !IsCodePageAvailable(codePage))
    codePage = kMachineAnsiCodePage;
  return codePage;
}

std::u16string VZelLanguage::StrToWide(const std::string& text, int languageId)
{
  std::u16string wide = CodePageToWide(text, CodePageOf(languageId));
  // The check only reports: the converted text is returned whether or not it turns back into the
  // same bytes.
  if (g_roundTripCheck && WideToStr(wide, languageId) != text) DebugNote("problem in StrToWide/WideToStr");
  return wide;
}

std::string VZelLanguage::WideToStr(const std::u16string& text, int languageId)
{
  const int codePage = CodePageOf(languageId);
  std::string narrow = WideToCodePage(text, codePage);
  // On these Macintosh code pages the degree sign is written as byte B0 whatever the conversion
  // gave. The sizes must be equal because index i addresses both texts, which holds only when each
  // UTF-16 unit became one byte.
  if ((codePage == 10000 || codePage == 10010 || codePage == 10079) && narrow.size() == text.size())
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == u'\u00B0') narrow[i] = '\xB0';
  return narrow;
}

std::string VZelLanguage::GetLocaleText(int languageId, int lctype, const std::string& defaultText)
{
  std::string text = zellocale::SystemLocaleText(languageId, lctype);
  if (text.empty() && g_processLanguage) {
    const std::string name = zellocale::LocaleTypeName(lctype);
    // The stored text is read directly and not with GetTextEx, whose conversions ask CodePageOf
    // for the code page; that calls this method again and could recurse without end.
    if (!name.empty()) text = g_processLanguage->GetStoredTextEx("General", name, {}, -1, languageId);
  }
  return text.empty() ? defaultText : text;
}

// ---- The language list ----

int VZelLanguage::CharsetRank(int charset, int referenceCharset)
{
  if (charset == referenceCharset) return 0;
  switch (charset) {
  case 0:
  case 238: return 2;
  case 204: return 4;
  case 77:
  case 255: return 6;
  case 162:
  case 186: return 7;
  case 128: case 129: case 130: case 134: case 136: case 161: case 163: case 177: case 178: case 222: return 8;
  case 1: return 11;
  default: return 10;
  }
}

// The user's own language comes first, then the English ones, then the rest by charset rank and by
// name. Names compare byte by byte, and the id settles equal names, so the order does not depend
// on the order in which files were found.
bool VZelLanguage::CompareLanguages(const LanguageRecord& a, const LanguageRecord& b, int referenceCharset)
{
  if (a.IsUserDefault != b.IsUserDefault) return a.IsUserDefault;
  const bool aEnglish = PrimaryLanguage(a.LanguageId) == 9, bEnglish = PrimaryLanguage(b.LanguageId) == 9;
  if (aEnglish != bEnglish) return aEnglish;
  const int ra = CharsetRank(a.Charset, referenceCharset), rb = CharsetRank(b.Charset, referenceCharset);
  if (ra != rb) return ra < rb;
  if (a.Name != b.Name) return a.Name < b.Name;
  return a.LanguageId < b.LanguageId;
}

// Merges into a copy of the record's lines and installs it only when MergeIniLines returns true. A
// file that cannot be read leaves the record as it was. FileLines has already converted the text,
// hence the Utf8 mark.
void VZelLanguage::ReadFileInto(LanguageRecord& record, const std::string& path, bool replace)
{
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return;
  std::vector<std::string> lines = record.Lines.Lines();
  if (MergeIniLines(lines, FileLines(bytes), replace)) record.Lines.SetLines(std::move(lines));
  record.Utf8 = true;
}

void VZelLanguage::ScanLanguageFiles(bool refill)
{
  // Sorting may move languages: the active one stays active, whatever index it ends at.
  const LanguageRecord* active = Language(current_);
  for (auto& r : languages_) r->FromFile = false;
  for (auto& r : fallbacks_) r->FromFile = false;

  enum class Pass { Full, Fallbacks, Further };
  // Never the working folder: a file there would replace the texts, the questions before a write too.
  std::vector<std::string> configFolders{CfgDirectory};
  if (CfgDirectory.empty()) {
    configFolders.clear();
    // Without an application object there is no program folder to ask for, and an empty path would
    // make QDir fall back to the working folder. The user data path is tested for the same reason.
    if (QCoreApplication::instance())
      configFolders.push_back(platform::PathFromQString(QCoreApplication::applicationDirPath()));
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!userData.isEmpty()) configFolders.push_back(platform::PathFromQString(userData));
  }
  std::vector<std::pair<std::string, Pass>> folders;
  // Folders are walked in three rounds. The configuration folders come twice, because whether a
  // family file is wanted depends on the full languages, which must all be known by then.
  // RuntimeDirs entries, each a list split at semicolons, come last.
  for (const std::string& f : configFolders) folders.emplace_back(f, Pass::Full);
  for (const std::string& f : configFolders) folders.emplace_back(f, Pass::Fallbacks);
  for (const std::string& entry : RuntimeDirs) {
    const QStringList parts = QString::fromStdString(entry).split(u';', Qt::SkipEmptyParts);
    for (const QString& part : parts) folders.emplace_back(part.toStdString(), Pass::Further);
  }

  for (const auto& [folderName, pass] : folders) {
    const QDir folder(QDir(platform::PathToQString(folderName)).absolutePath());
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
      if (info.suffix().compare(QLatin1String("lng"), Qt::CaseInsensitive) != 0) continue;
      const std::string path = platform::PathFromQString(info.absoluteFilePath());
      std::string bytes;
      int id = -1;
      // The id decides which list a file belongs to, so a file that cannot be read or names no
      // usable id is passed over without any message.
      if (!ReadWholeFile(path, bytes) || !ParseLanguageId(QuickScanLanguageId(bytes), id) || id == -1) continue;
      const bool full = IsFullLanguage(id);
      LanguageRecord* record = nullptr;
      std::vector<std::unique_ptr<LanguageRecord>>* list = nullptr;
      if (full) {
        if (pass == Pass::Fallbacks) continue;
        record = FindFull(id);
        // A further folder can add texts to a language already listed but cannot bring in a new
        // one.
        if (!record && pass == Pass::Further) continue;
        list = &languages_;
      } else {
        if (pass == Pass::Full) continue;
        record = FindFallback(id);
        // A new family record is taken only when some listed language belongs to it: id 5 needs a
        // language such as 0x0405. The common record, id 0, is wanted in any case.
        const bool wanted = id == 0 || std::any_of(languages_.begin(), languages_.end(), [id](const auto& r) {
                              return PrimaryLanguage(r->LanguageId) == id;
                            });
        if (!record && !wanted) continue;
        list = &fallbacks_;
      }
      const bool existed = record != nullptr;
      if (record) {
        // Configuration files are merged with replace on, files from further folders with it off,
        // so the latter do not override texts the record already has.
        ReadFileInto(*record, path, pass != Pass::Further);
      } else {
        auto added = std::make_unique<LanguageRecord>();
        added->owner = this;
        added->Utf8 = true;
        added->Lines.SetLines(FileLines(bytes));
        added->FileName = info.fileName().toStdString();
        added->LanguageId = id;
        added->IsUserDefault = id == userLanguageId_;
        record = added.get();
        list->push_back(std::move(added));
      }
      // ActivateLanguage reads FilePath again with replace on, so a file from a further folder
      // must not become the path of a record that existed before it.
      if (pass == Pass::Full || !existed) {
        record->FromFile = true;
        record->FilePath = path;
      }
    }
  }

  int referenceCharset = 0;
  // Name, icon and charset are read again for every language because the merged files and new
  // fallbacks may have changed them. The loop has to finish before sorting, since the comparison
  // needs the charset of the user's language; it stays 0 when that language is not listed.
  for (auto& r : languages_) {
    r->IconBytes = HexToBytes(LookupInLanguage("General", "IconString", *r, -1, {}, 0));
    r->Name = LookupInLanguage("General", "LanguageName", *r, -1, DefaultName(*r), 0);
    r->Charset = CharsetOf(*r);
    if (r->IsUserDefault) referenceCharset = r->Charset;
  }
  std::stable_sort(languages_.begin(), languages_.end(), [referenceCharset](const auto& a, const auto& b) {
    return CompareLanguages(*a, *b, referenceCharset);
  });
  // The list holds owning pointers, so sorting moves these and not the records, and the address
  // taken at the start still identifies the active one. Without an active language no entry
  // matches and the first in order is chosen below.
  for (int i = 0; i < LanguageCount(); ++i)
    if (languages_[static_cast<std::size_t>(i)].get() == active) current_ = i;
  if (current_ >= LanguageCount()) current_ = LanguageCount() - 1;
  if (current_ < 0 && !languages_.empty()) current_ = 0;
  if (ui_) ui_->ShowLanguages(*this, refill);
}

void VZelLanguage::ActivateLanguage()
{
  if (current_ >= LanguageCount()) current_ = LanguageCount() - 1;
  if (current_ < 0 && !languages_.empty()) current_ = 0;
  if (ui_) ui_->ShowLanguages(*this, false);
  LanguageRecord* current = Language(current_);
  if (!current) return;
  // The override views must match the new language before the callbacks and forms below start
  // asking for texts.
  RebuildOverrideViews();
  // Reads the language's file once more, so edits made since the scan show up on activation. Name,
  // icon and charset are not worked out again here; that happens in the scan.
  if (!current->FilePath.empty() && QFileInfo::exists(platform::PathToQString(current->FilePath)))
    ReadFileInto(*current, current->FilePath, true);
  if (ui_) ui_->ApplyLocale(*this, current->LanguageId >= 0 ? current->LanguageId : 0);
  // Called once the new texts and locale are in place but before the forms are translated, while
  // OnChangeLanguage follows the translation.
  OnChangingLanguage();
  if (ui_) ui_->TranslateAllForms(*this);
  OnChangeLanguage();
}

void VZelLanguage::SelectLanguageByName(const std::string& name)
{
  // The name as GetLanguageName gives it, then as older settings kept it (in either interface code
  // page, "\xC8e\x9Atina" for "Čeština"), then as the file spells it.
  const auto candidateOf = [](const std::string& stored, int form) {
    switch (form) {
    case 0: return platform::Utf8ToUi(stored);
    case 1: return WideToCodePage(Utf8ToWide(stored), 1250);
    case 2: return WideToCodePage(Utf8ToWide(stored), kMachineAnsiCodePage);
    default: return stored;
    }
  };
  int found = -1;
  // Each form takes two searches, first exact, then ignoring ASCII case: search 5 is form 2
  // without regard to case. The list is walked from its end, so of several languages with equal
  // names the last one is taken.
  for (int search = 0; search < 8 && found < 0; ++search)
    for (int i = LanguageCount() - 1; i >= 0; --i) {
      const std::string candidate = candidateOf(languages_[static_cast<std::size_t>(i)]->Name, search / 2);
      const bool equal = search % 2 == 0 ? candidate == name : xmltext::SameTextAscii(candidate, name);
      if (equal) {
        found = i;
        break;
      }
    }
  // An unknown name and the name of the active language both change nothing, and no callbacks run.
  if (found < 0 || found == current_) return;
  current_ = found;
  ActivateLanguage();
}

#include "moc_ZelLanguage.cpp"
