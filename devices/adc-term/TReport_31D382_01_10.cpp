#include "devices/adc-term/TReport_31D382_01_10.h"

#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

namespace termreport {

void WriteGeneral(TReportPage& page, bool gprs)
{
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  page.Row("GEN_NAME", page.E("configuration/General/InitStrings/StationName"));
  page.Row("GEN_PIN", page.Secret(&page.Root, "configuration/General/InitStrings/PIN"));
  // Only ASCII letters are lowered: the value is escaped UTF-8 or the grey marker.
  std::string language = page.E("configuration/General/InitStrings/KXLanguage");
  for (char& c : language)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  page.Row("GEN_LANG", language + (language == "cze" ? " (Čeština)" : " (English)"));
  page.Row("GEN_SEND_STATE_TO_T0", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/SendStateToT0")));
  page.Row("GEN_AUTH_BY_PIN", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/AuthenticationByPIN")));
  page.Row("GEN_VALIDITY_PERIOD", page.E("configuration/General/ValidityPeriod"));
  page.Row("GEN_DATA_ENABLE", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/DataCallsEnable")));
  if (gprs) {
    page.Row("GEN_GPRSMODE", page.E("configuration/General/GprsEnable"));
    page.Row("GEN_GPRSAPN", page.E("configuration/General/InitStrings/GprsApn"));
  }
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
