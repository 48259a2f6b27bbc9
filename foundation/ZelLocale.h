#pragma once
#include <string>

class QLocale;

// Locale data of the user-interface languages, the stand-in for the operating system's national
// language support. Items are the Windows locale item numbers (LCTYPE) the program uses; each has a
// key of the same name in section "General" of the language files.
namespace zellocale {

inline constexpr int LOCALE_ILANGUAGE = 0x0001;
inline constexpr int LOCALE_SNATIVELANGNAME = 0x0004;
inline constexpr int LOCALE_ICOUNTRY = 0x0005;
inline constexpr int LOCALE_SLIST = 0x000C;
inline constexpr int LOCALE_SDECIMAL = 0x000E;
inline constexpr int LOCALE_STHOUSAND = 0x000F;
inline constexpr int LOCALE_SCURRENCY = 0x0014;
inline constexpr int LOCALE_ICURRDIGITS = 0x0019;
inline constexpr int LOCALE_ICURRENCY = 0x001B;
inline constexpr int LOCALE_INEGCURR = 0x001C;
inline constexpr int LOCALE_SDATE = 0x001D;
inline constexpr int LOCALE_STIME = 0x001E;
inline constexpr int LOCALE_SSHORTDATE = 0x001F;
inline constexpr int LOCALE_SLONGDATE = 0x0020;
inline constexpr int LOCALE_ITIME = 0x0023;
inline constexpr int LOCALE_ITLZERO = 0x0025;
inline constexpr int LOCALE_S1159 = 0x0028;
inline constexpr int LOCALE_S2359 = 0x0029;
inline constexpr int LOCALE_SDAYNAME1 = 0x002A;        // .. 7 (Monday first)
inline constexpr int LOCALE_SABBREVDAYNAME1 = 0x0031;  // .. 7
inline constexpr int LOCALE_SMONTHNAME1 = 0x0038;      // .. 12
inline constexpr int LOCALE_SABBREVMONTHNAME1 = 0x0044; // .. 12
inline constexpr int LOCALE_SISO3166CTRYNAME = 0x005A;
inline constexpr int LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr int LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
inline constexpr int LOCALE_ITIMEMARKPOSN = 0x1005;
inline constexpr int LOCALE_ICALENDARTYPE = 0x1009;
inline constexpr int LOCALE_SMONTHNAME13 = 0x100E;
inline constexpr int LOCALE_IDIGITSUBSTITUTION = 0x1014;

// The key name of an item ("LOCALE_SDAYNAME4"); empty for an item the program does not know.
std::string LocaleTypeName(int lctype);
// The system's text for a language and item as UTF-8; empty when it has none (unknown language or item).
std::string SystemLocaleText(int languageId, int lctype);
// The user's default language: Czech, Swedish and English by the process locale, else 0x0409.
int UserDefaultLanguageId();

// Qt's locale of a language id (0x0405 Czech, 0x041D Swedish, 0x0409 English): dates in the
// program's language, whatever the system's.
QLocale QtLocaleOf(int languageId);
// Puts Qt's own translations of the language (file dialogs, standard buttons) in place of those
// loaded before; false when the system has none for it (English needs none).
bool InstallQtTranslations(int languageId);

} // namespace zellocale
