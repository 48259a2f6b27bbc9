/*
 * Writes the phone-book report in page order: head, title, about block, shared analog sections,
 * phone book, footer. Passing users as false leaves out the rows of event recipients after the
 * message texts.
 */
#include "devices/adc-term/TReport_19D382_01_10.h"

#include "devices/adc-term/AnalogUnitReport.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

TReport_19D382_01_10::TReport_19D382_01_10() { Ranges = {0x82, 0x82, 0xD3, 0xD3, 0x19, 0x19, 0x0A, 0xFF, 0x01, 0x01}; }

void TReport_19D382_01_10::Write(TReportPage& page)
{
  WriteHead(page);
  WriteTitle(page);
  WriteAbout(page);
  analogreport::General(page);
  analogreport::Events(page, false);
  analogreport::DigitalInputs(page, false);
  analogreport::DigitalOutputs(page);
  analogreport::AnalogInputs(page, false);
  analogreport::Counters(page);
  WritePhoneBook(page, "configuration/PhoneNumbers", "User");
  WriteFooter(page);
}
