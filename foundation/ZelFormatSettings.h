#pragma once
#include <array>
#include <string>

// Separators that number, time and date texts use. The language layer installs the active
// language's values; until then they are the neutral defaults. Nothing here reads the C locale.
struct TZelFormatSettings {
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
};

// A copy of the settings in force; safe on any thread.
TZelFormatSettings ZelFormatSettings();
// Installs new settings and gives back the previous ones.
TZelFormatSettings SetZelFormatSettings(const TZelFormatSettings& settings);

// The rest of the active language's formats: names of months and days, date and time formats,
// the day-half texts, currency, thousands and list separators. Texts are 8-bit text in the
// language's code page; installed with the separators, the neutral defaults until then.
struct TZelLocaleFormats {
  char ThousandSeparator = ',';
  char ListSeparator = ',';
  std::string CurrencyString;
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  int CurrencyDecimals = 0;
  std::string ShortDateFormat = "m/d/yy";
  std::string LongDateFormat = "mmmm d, yyyy";
  std::string TimeAMString = "am";
  std::string TimePMString = "pm";
  std::string ShortTimeFormat = "h:mm";
  std::string LongTimeFormat = "h:mm:ss";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
  // Sunday first.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

TZelLocaleFormats ZelLocaleFormats();
TZelLocaleFormats SetZelLocaleFormats(const TZelLocaleFormats& formats);
