#include "devices/adc-term/TReport_19D382_02_00.h"

#include "devices/adc-term/AnalogUnitReport.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

TReport_19D382_02_00::TReport_19D382_02_00() { Ranges = {0x82, 0x82, 0xD3, 0xD3, 0x19, 0x19, 0x0A, 0xFF, 0x01, 0x01}; }

void TReport_19D382_02_00::Write(TReportPage& page)
{
  WriteHead(page);
  WriteTitle(page);
  WriteAbout(page);
  analogreport::General(page);
  analogreport::Events(page, true);
  analogreport::DigitalInputs(page, true);
  analogreport::DigitalOutputs(page);
  analogreport::AnalogInputs(page, true);
  analogreport::Counters(page);
  analogreport::UserAccounts(page);
  WriteFooter(page);
}
