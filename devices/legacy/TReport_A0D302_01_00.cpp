#include "devices/legacy/TReport_A0D302_01_00.h"

#include "devices/legacy/TReport_01DA01_01_10.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

TReport_A0D302_01_00::TReport_A0D302_01_00() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0x07, 0x08, 0x06, 0xFF, 0x01, 0x01}; }

namespace {

void WriteGeneralA0v1(TReportPage& page)
{
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  page.Row("GEN_NAME", page.E("configuration/General/InitStrings/StationName"));
  page.Row("GEN_PIN", page.Secret(&page.Root, "configuration/General/InitStrings/PIN"));
  page.Row("GEN_SEND_STATE_TO_T0", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/SendStateToT0")));
  page.Row("GEN_AUTH_BY_PIN", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/AuthenticationByPIN")));
  page.FixedEnd();
}

} // namespace

void TReport_A0D302_01_00::Write(TReportPage& page)
{
  WriteOpening(page);
  WriteGeneralA0v1(page);
  olderreport::Events(page, std::span(olderreport::kUnitEvents).first(4));
  olderreport::DigitalInputs(page, true);
  olderreport::PulsedDigitalOutputs(page);
  WritePhoneBook(page, "configuration/Phones", "Phone");
  WriteFooter(page);
}
