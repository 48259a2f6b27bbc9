/*
 * Fills the format settings of one language by asking for locale items one at a time.
 * LoadLocaleFormats pairs the locale with its code page in a Source, whose methods turn an answer
 * into a text, a number or a single character and supply a fallback. Date patterns also pass
 * through ConvertDateFormat, while time patterns are put together from numeric flags.
 */
#include "foundation/LocaleFormats.h"

#include "foundation/Utf8Text.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelLocale.h"
#include "platform/CodePage.h"

#include <charconv>

using namespace zellocale;

namespace {

struct Source {
  int lcid;
  int codePage;

  std::string Text(int lctype, const std::string& defaultText) const
  {
    const std::string utf8 = VZelLanguage::GetLocaleText(lcid, lctype, {});
    // The default is returned without conversion, so it must already be in the target code page.
    return utf8.empty() ? defaultText : WideToCodePage(Utf8ToWide(utf8), codePage);
  }
  int Number(int lctype) const
  {
    // The whole text has to be a number: "2" gives 2, "2x" gives 0. A caller cannot tell a missing
    // item from a real 0.
    const std::string text = VZelLanguage::GetLocaleText(lcid, lctype, "0");
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
  }
  char Character(int lctype, char defaultChar) const
  {
    // The length is tested after conversion because a separator can take several bytes in UTF-8
    // and one in the code page, as the no-break space does in Windows-1252.
    const std::string text = WideToCodePage(Utf8ToWide(SystemLocaleText(lcid, lctype)), codePage);
    return text.size() == 1 ? text[0] : defaultChar;
  }
};

// Era calendars write years by era; Chinese, Japanese and Korean calendars of other types drop the
// era marks.
std::string ConvertDateFormat(const std::string& format, int calendarType, int primaryLanguage)
{
  std::string out;
  if (calendarType >= 3 && calendarType <= 5) {
    for (size_t i = 0; i < format.size();) {
      // Near the end, compare sees only the characters left, so a longer token simply does not
      // match. As an example, "gg yy/m/d" becomes "ggg ee/m/d".
      const auto at = [&](const char* s) { return format.compare(i, std::char_traits<char>::length(s), s) == 0; };
      if (at("gg")) {
        out += "ggg";
        i += 2;
      } else if (at("yyyy")) {
        out += "eeee";
        i += 4;
      } else if (at("yy")) {
        out += "ee";
        i += 2;
      } else if (format[i] == 'y' || format[i] == 'Y') {
        out += 'e';
        ++i;
      } else {
        out += format[i++];
      }
    }
    return out;
  }
  if (primaryLanguage == 4 || primaryLanguage == 17 || primaryLanguage == 18) {
    // Only the letters go; blanks beside them stay.
    for (char c : format)
      if (c != 'g' && c != 'G') out += c;
    return out;
  }
  return format;
}

} // namespace

void LoadLocaleFormats(int lcid, TZelFormatSettings& separators, TZelLocaleFormats& f)
{
  const Source src{lcid, VZelLanguage::CodePageOf(lcid)};
  for (int m = 0; m < 12; ++m) {
    f.ShortMonthNames[size_t(m)] = src.Text(LOCALE_SABBREVMONTHNAME1 + m, f.ShortMonthNames[size_t(m)]);
    f.LongMonthNames[size_t(m)] = src.Text(LOCALE_SMONTHNAME1 + m, f.LongMonthNames[size_t(m)]);
  }
  // The locale data counts the days from Monday, the settings from Sunday.
  for (int d = 0; d < 7; ++d) {
    // Sunday, d = 0, maps to item 6, the last one; Monday, d = 1, maps to item 0.
    const int item = (d + 6) % 7;
    f.ShortDayNames[size_t(d)] = src.Text(LOCALE_SABBREVDAYNAME1 + item, f.ShortDayNames[size_t(d)]);
    f.LongDayNames[size_t(d)] = src.Text(LOCALE_SDAYNAME1 + item, f.LongDayNames[size_t(d)]);
  }
  f.CurrencyString = src.Text(LOCALE_SCURRENCY, "");
  f.CurrencyFormat = src.Number(LOCALE_ICURRENCY);
  f.NegCurrFormat = src.Number(LOCALE_INEGCURR);
  f.ThousandSeparator = src.Character(LOCALE_STHOUSAND, ',');
  separators.DecimalSeparator = src.Character(LOCALE_SDECIMAL, '.');
  f.CurrencyDecimals = src.Number(LOCALE_ICURRDIGITS);
  separators.DateSeparator = src.Character(LOCALE_SDATE, '/');
  separators.TimeSeparator = src.Character(LOCALE_STIME, ':');
  f.ListSeparator = src.Character(LOCALE_SLIST, ',');
  const std::string calendar = VZelLanguage::GetLocaleText(lcid, LOCALE_ICALENDARTYPE, "1");
  int calendarType = 1;
  // from_chars leaves its target alone when it fails, so an unreadable type stays 1.
  std::from_chars(calendar.data(), calendar.data() + calendar.size(), calendarType);
  // The low ten bits of a locale identifier are its primary language: 0x0411 gives 0x11, or 17.
  const int primary = lcid & 0x3FF;
  f.ShortDateFormat = ConvertDateFormat(src.Text(LOCALE_SSHORTDATE, "m/d/yy"), calendarType, primary);
  f.LongDateFormat = ConvertDateFormat(src.Text(LOCALE_SLONGDATE, "mmmm d, yyyy"), calendarType, primary);
  f.TimeAMString = src.Text(LOCALE_S1159, "am");
  f.TimePMString = src.Text(LOCALE_S2359, "pm");
  const std::string hours = src.Number(LOCALE_ITLZERO) != 0 ? "hh" : "h";
  // Number gives 0 for a missing item, which selects the 12-hour clock.
  const bool clock12 = src.Number(LOCALE_ITIME) == 0;
  const bool markFirst = src.Number(LOCALE_ITIMEMARKPOSN) != 0;
  const std::string before = clock12 && markFirst ? "AMPM " : "";
  const std::string after = clock12 && !markFirst ? " AMPM" : "";
  // With a 12-hour clock, no leading zero and the mark last, this gives "h:mm AMPM"; a 24-hour
  // clock with leading zero gives "hh:mm".
  f.ShortTimeFormat = before + hours + ":mm" + after;
  f.LongTimeFormat = before + hours + ":mm:ss" + after;
}
