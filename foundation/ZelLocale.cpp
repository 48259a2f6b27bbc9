/*
 * Answers locale questions from a fixed table of four languages, so the results do not depend on
 * the machine. LocaleTypeName turns an item number into its key name, and SystemLocaleText finds
 * the language's row and picks the field for the item. An empty string is the answer for whatever
 * the tables lack, which lets a caller fall back to another source. The remaining functions link
 * language ids to Qt: one reads the system locale, one builds a QLocale, and one swaps the
 * installed Qt translator, the only state kept here.
 */
#include "foundation/ZelLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <memory>
#include <cstdio>
#include <string_view>

namespace zellocale {

namespace {

// Pairs one item number with its key name, for items that are not part of a numbered run.
struct NamedItem {
  int lctype;
  const char* name;
};

// LOCALE_SMONTHNAME13 stands here because its number, 0x100E, does not follow the twelve other
// months. It has a name but no text in SystemLocaleText.
constexpr NamedItem kSingleItems[] = {
    {LOCALE_ILANGUAGE, "LOCALE_ILANGUAGE"},
    {LOCALE_SNATIVELANGNAME, "LOCALE_SNATIVELANGNAME"},
    {LOCALE_ICOUNTRY, "LOCALE_ICOUNTRY"},
    {LOCALE_SLIST, "LOCALE_SLIST"},
    {LOCALE_SDECIMAL, "LOCALE_SDECIMAL"},
    {LOCALE_STHOUSAND, "LOCALE_STHOUSAND"},
    {LOCALE_SCURRENCY, "LOCALE_SCURRENCY"},
    {LOCALE_ICURRDIGITS, "LOCALE_ICURRDIGITS"},
    {LOCALE_ICURRENCY, "LOCALE_ICURRENCY"},
    {LOCALE_INEGCURR, "LOCALE_INEGCURR"},
    {LOCALE_SDATE, "LOCALE_SDATE"},
    {LOCALE_STIME, "LOCALE_STIME"},
    {LOCALE_SSHORTDATE, "LOCALE_SSHORTDATE"},
    {LOCALE_SLONGDATE, "LOCALE_SLONGDATE"},
    {LOCALE_ITIME, "LOCALE_ITIME"},
    {LOCALE_ITLZERO, "LOCALE_ITLZERO"},
    {LOCALE_S1159, "LOCALE_S1159"},
    {LOCALE_S2359, "LOCALE_S2359"},
    {LOCALE_SISO3166CTRYNAME, "LOCALE_SISO3166CTRYNAME"},
    {LOCALE_SENGLANGUAGE, "LOCALE_SENGLANGUAGE"},
    {LOCALE_IDEFAULTANSICODEPAGE, "LOCALE_IDEFAULTANSICODEPAGE"},
    {LOCALE_ITIMEMARKPOSN, "LOCALE_ITIMEMARKPOSN"},
    {LOCALE_ICALENDARTYPE, "LOCALE_ICALENDARTYPE"},
    {LOCALE_SMONTHNAME13, "LOCALE_SMONTHNAME13"},
    {LOCALE_IDIGITSUBSTITUTION, "LOCALE_IDIGITSUBSTITUTION"},
};

// A block of consecutive item numbers whose names differ only in a trailing number counted from 1.
struct NameRun {
  int first;
  int count;
  const char* prefix;
};

// The runs adjoin without gaps: 0x002A + 7 is 0x0031, 0x0031 + 7 is 0x0038 and 0x0038 + 12 is
// 0x0044. A count that is too large would claim items of the next run.
constexpr NameRun kNameRuns[] = {
    {LOCALE_SDAYNAME1, 7, "LOCALE_SDAYNAME"},
    {LOCALE_SABBREVDAYNAME1, 7, "LOCALE_SABBREVDAYNAME"},
    {LOCALE_SMONTHNAME1, 12, "LOCALE_SMONTHNAME"},
    {LOCALE_SABBREVMONTHNAME1, 12, "LOCALE_SABBREVMONTHNAME"},
};

// One language's texts in UTF-8. The rows of kLocales are filled by position, and most fields
// share one type, so a field moved or inserted here without the same change in each row compiles
// but gives wrong texts.
struct LocaleData {
  int languageId;
  // Index 0 is Monday, matching the order of the LOCALE_SDAYNAME items.
  std::array<const char*, 7> days, abbrevDays;
  std::array<const char*, 12> months, abbrevMonths;
  const char* nativeName;
  const char* englishName;
  const char* ansiCodePage;
  const char* country;
  const char* iso3166;
  const char* list;
  const char* decimal;
  // May be longer than one byte: the Czech and Swedish rows hold C2 A0, the UTF-8 form of a
  // no-break space.
  const char* thousand;
  const char* currency;
  const char* currencyFormat;
  const char* negativeCurrency;
  const char* shortDate;
  const char* longDate;
  const char* dateSeparator;
  const char* timeSeparator;
  const char* clock24; // LOCALE_ITIME
  const char* hourLeadingZero;
  const char* am;
  const char* pm;
};

// The abbreviated Czech months are Roman numerals, so code that shows or parses them cannot expect
// letters of the month's name.
const LocaleData kLocales[] = {
    {0x0405,
     {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"},
     {"po", "út", "st", "čt", "pá", "so", "ne"},
     {"leden", "únor", "březen", "duben", "květen", "červen", "červenec", "srpen", "září", "říjen", "listopad",
      "prosinec"},
     {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"},
     "čeština", "Czech", "1250", "420", "CZ", ";", ",", "\xC2\xA0", "Kč", "3", "8", "d.M.yyyy", "d. MMMM yyyy",
     ".", ":", "1", "0", "dop.", "odp."},
    {0x0409,
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     "English", "English", "1252", "1", "US", ",", ".", ",", "$", "0", "0", "M/d/yyyy", "dddd, MMMM d, yyyy",
     "/", ":", "0", "0", "AM", "PM"},
    {0x0809,
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     "English", "English", "1252", "44", "GB", ",", ".", ",", "£", "0", "1", "dd/MM/yyyy", "dd MMMM yyyy", "/",
     ":", "1", "1", "AM", "PM"},
    {0x041D,
     {"måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag", "söndag"},
     {"mån", "tis", "ons", "tor", "fre", "lör", "sön"},
     {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september", "oktober",
      "november", "december"},
     {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
     "svenska", "Swedish", "1252", "46", "SE", ";", ",", "\xC2\xA0", "kr", "3", "8", "yyyy-MM-dd",
     "'den 'd MMMM yyyy", "-", ":", "1", "1", "fm", "em"},
};

// Compares the whole id, so 0x0409 and 0x0809 are separate rows and another regional variant of
// English finds nothing. The pointer refers to static data and stays valid.
const LocaleData* FindLocale(int languageId)
{
  for (const LocaleData& l : kLocales)
    if (l.languageId == languageId) return &l;
  return nullptr;
}

} // namespace

std::string LocaleTypeName(int lctype)
{
  for (const NamedItem& item : kSingleItems)
    if (item.lctype == lctype) return item.name;
  // For 0x002D the first run matches with offset 3, and adding 1 gives "LOCALE_SDAYNAME4".
  for (const NameRun& run : kNameRuns)
    if (lctype >= run.first && lctype < run.first + run.count)
      return std::string(run.prefix) + std::to_string(lctype - run.first + 1);
  return {};
}

std::string SystemLocaleText(int languageId, int lctype)
{
  const LocaleData* l = FindLocale(languageId);
  // An unknown language must leave here, since the code below reads through the pointer.
  if (!l) return {};
  // The four run checks come before the switch and turn the item number into an array index. The
  // upper bounds are exclusive: 0x0031 is already the first abbreviated day, not an eighth day.
  if (lctype >= LOCALE_SDAYNAME1 && lctype < LOCALE_SDAYNAME1 + 7) return l->days[lctype - LOCALE_SDAYNAME1];
  if (lctype >= LOCALE_SABBREVDAYNAME1 && lctype < LOCALE_SABBREVDAYNAME1 + 7)
    return l->abbrevDays[lctype - LOCALE_SABBREVDAYNAME1];
  if (lctype >= LOCALE_SMONTHNAME1 && lctype < LOCALE_SMONTHNAME1 + 12) return l->months[lctype - LOCALE_SMONTHNAME1];
  if (lctype >= LOCALE_SABBREVMONTHNAME1 && lctype < LOCALE_SABBREVMONTHNAME1 + 12)
    return l->abbrevMonths[lctype - LOCALE_SABBREVMONTHNAME1];
  char buffer[16];
  switch (lctype) {
  case LOCALE_ILANGUAGE:
    // Four lower-case hex digits with leading zeros, so 0x041D gives "041d". Even a full 32-bit id
    // needs only eight digits and the terminator, which fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%04x", static_cast<unsigned>(languageId));
    return buffer;
  case LOCALE_SNATIVELANGNAME: return l->nativeName;
  case LOCALE_SENGLANGUAGE: return l->englishName;
  case LOCALE_IDEFAULTANSICODEPAGE: return l->ansiCodePage;
  case LOCALE_ICOUNTRY: return l->country;
  case LOCALE_SISO3166CTRYNAME: return l->iso3166;
  case LOCALE_SLIST: return l->list;
  case LOCALE_SDECIMAL: return l->decimal;
  case LOCALE_STHOUSAND: return l->thousand;
  case LOCALE_SCURRENCY: return l->currency;
  // This item and the three constant ones near the end have the same value in all four languages
  // and therefore no field in LocaleData.
  case LOCALE_ICURRDIGITS: return "2";
  case LOCALE_ICURRENCY: return l->currencyFormat;
  case LOCALE_INEGCURR: return l->negativeCurrency;
  case LOCALE_SDATE: return l->dateSeparator;
  case LOCALE_STIME: return l->timeSeparator;
  case LOCALE_SSHORTDATE: return l->shortDate;
  case LOCALE_SLONGDATE: return l->longDate;
  case LOCALE_ITIME: return l->clock24;
  case LOCALE_ITLZERO: return l->hourLeadingZero;
  case LOCALE_S1159: return l->am;
  case LOCALE_S2359: return l->pm;
  case LOCALE_ITIMEMARKPOSN: return "0";
  case LOCALE_ICALENDARTYPE: return "1";
  case LOCALE_IDIGITSUBSTITUTION: return "1";
  default: return {};
  }
}

// Each result has a row in kLocales, so SystemLocaleText can serve it. The system language picks
// the id, and the territory matters just for English.
int UserDefaultLanguageId()
{
  const QLocale locale = QLocale::system();
  switch (locale.language()) {
  case QLocale::Czech: return 0x0405;
  case QLocale::Swedish: return 0x041D;
  // English outside the United Kingdom, for example in Australia, counts as 0x0409.
  case QLocale::English: return locale.territory() == QLocale::UnitedKingdom ? 0x0809 : 0x0409;
  default: return 0x0409;
  }
}

QLocale QtLocaleOf(int languageId)
{
  // The low ten bits of a Windows language id are the primary language: 0x0405 gives 0x05, 0x041D
  // gives 0x1D, and 0x0409 and 0x0809 both give 0x09. Regional variants therefore share a case,
  // unlike in FindLocale.
  switch (languageId & 0x3FF) {
  case 0x05: return QLocale(QLocale::Czech, QLocale::Czechia);
  case 0x1D: return QLocale(QLocale::Swedish, QLocale::Sweden);
  case 0x09: return QLocale(QLocale::English, languageId == 0x0809 ? QLocale::UnitedKingdom : QLocale::UnitedStates);
  default: return QLocale::system();
  }
}

bool InstallQtTranslations(int languageId)
{
  // Owns the translator now in use, across calls. The application only refers to it, so it has to
  // live until it is removed.
  static QTranslator* installed = nullptr;
  // Translators can be installed only on an existing application object, so a call before that
  // changes nothing.
  if (!QCoreApplication::instance()) return false;
  // The old translator goes before the checks below. A switch from Czech to English thus returns
  // false but no longer shows Czech buttons, and the same holds when the new catalogue fails to
  // load.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  const QLocale locale = QtLocaleOf(languageId);
  if (locale.language() == QLocale::English) return false;
  // Held by a unique_ptr until loading succeeds, so the early return frees it.
  auto translator = std::make_unique<QTranslator>();
  // "qt_<lang>" gathers the catalogues of Qt's modules.
  if (!translator->load(locale, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  installed = translator.release();
  QCoreApplication::installTranslator(installed);
  return true;
}

} // namespace zellocale
