/*
 * Sets the type ranges and language section of one device's settings report and writes its page
 * from section writers shared with other reports, opening first and footer last, with no analog
 * section between.
 */
#include "devices/a-series/TReport_A0D302_02_00.h"

#include "devices/a-series/TReport_A4D380_02_00.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

TReport_A0D302_02_00::TReport_A0D302_02_00() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0xA0, 0xA0, 0, 255, 2, 3}; }

std::string TReport_A0D302_02_00::LanguageSection() const { return "TReport.A0D302.02.00"; }

// The sections of the newer devices; the internal inputs are not reported.
void TReport_A0D302_02_00::Write(TReportPage& page)
{
  WriteOpening(page);
  WriteGeneral(page);
  WriteEvents(page);
  WriteUserList(page);
  WriteDigitalInputs(page, false);
  WriteDigitalOutputs(page);
  WriteNumberedEvents(page);
  WriteAdvanced(page, false);
  WriteFooter(page);
}
