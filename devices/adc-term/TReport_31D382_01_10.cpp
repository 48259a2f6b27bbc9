#include "devices/adc-term/TReport_31D382_01_10.h"

#include "foundation/ZelLanguage.h"
#include "reports/ReportItems.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

namespace termreport {

void WriteGeneral(TReportPage& page, bool gprs)
{
  using reportitems::TRow;
  using reportitems::TValue;
  static constexpr TRow names[] = {{"GEN_NAME", "configuration/General/InitStrings/StationName"},
                                   {"GEN_PIN", "configuration/General/InitStrings/PIN", TValue::Secret}};
  static constexpr TRow options[] = {
      {"GEN_SEND_STATE_TO_T0", "configuration/General/SendStateToT0", TValue::Flag},
      {"GEN_AUTH_BY_PIN", "configuration/General/AuthenticationByPIN", TValue::Flag},
      {"GEN_VALIDITY_PERIOD", "configuration/General/ValidityPeriod"},
      {"GEN_DATA_ENABLE", "configuration/General/DataCallsEnable", TValue::Flag},
  };
  static constexpr TRow gprsRows[] = {{"GEN_GPRSMODE", "configuration/General/GprsEnable"},
                                      {"GEN_GPRSAPN", "configuration/General/InitStrings/GprsApn"}};
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  reportitems::WriteFixedRows(page, names);
  // Named as the window's list names it in the page's language ("cze (Czech)"), an empty one as the
  // window's "device default"; a code the list does not hold as the file gives it.
  const char* path = "configuration/General/InitStrings/KXLanguage";
  std::string code = TReportPage::Decoded(&page.Root, path);
  for (char& c : code)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  // The window's texts in the page's language, its built-in Czech where the language lacks them.
  const auto windowText = [&](const char* key, const char* builtIn) {
    return TReportPage::LanguageHtml(page.Language.GetUtf8Text("EEPROM", key, builtIn));
  };
  std::string language = page.E(path);
  if (code.empty()) language = windowText("DeviceLanguageEmpty", "podle zařízení");
  else if (code == "cze") language = windowText("DeviceLanguage_0", "cze (Čeština)");
  else if (code == "enu") language = windowText("DeviceLanguage_1", "enu (Angličtina)");
  page.Row("GEN_LANG", language);
  reportitems::WriteFixedRows(page, options);
  if (gprs) reportitems::WriteFixedRows(page, gprsRows);
  page.FixedEnd();
}

} // namespace termreport

TReport_31D382_01_10::TReport_31D382_01_10() { Ranges = {0x82, 0x82, 0xD3, 0xD3, 0x31, 0x31, 0x0A, 0xFF, 0x01, 0x01}; }

void TReport_31D382_01_10::Write(TReportPage& page)
{
  WriteOpening(page);
  termreport::WriteGeneral(page, false);
  WritePhoneBook(page, "configuration/PhoneNumbers", "User");
  WriteFooter(page);
}
