/*
 * Writes a shorter settings report, almost wholly from the shared olderreport sections; its own
 * part is the choice of general rows and of one event. Write calls the sections in page order.
 */
#include "devices/legacy/TReport_03D302_01_06.h"

#include "devices/legacy/TReport_01DA01_01_10.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

TReport_03D302_01_06::TReport_03D302_01_06() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0x07, 0x08, 0x06, 0xFF, 0x01, 0x01}; }

namespace {

void WriteGeneral03(TReportPage& page)
{
  static constexpr reportitems::TRow rows[] = {
      {"GEN_AUTH_BY_PIN", "configuration/General/AuthenticationByPIN", reportitems::TValue::Flag},
      {"GEN_VALIDITY_PERIOD", "configuration/General/ValidityPeriod"},
  };
  olderreport::GeneralBegin(page, rows);
  page.FixedEnd();
}

} // namespace

void TReport_03D302_01_06::Write(TReportPage& page)
{
  WriteOpening(page);
  WriteGeneral03(page);
  // Takes the SendNotAuthorized entry by position, so an entry appended to kUnitEvents would
  // silently replace it here.
  olderreport::Events(page, std::span(olderreport::kUnitEvents).last(1));
  olderreport::DigitalInputs(page);
  olderreport::DigitalOutputs(page, false);
  WritePhoneBook(page, "configuration/Phones", "Phone");
  WriteFooter(page);
}
