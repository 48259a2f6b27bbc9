/*
 * Delegates the whole page to the shared writer; users set to true selects the accounts.
 */
#include "devices/adc-term/TReport_19D382_02_00.h"

#include "devices/adc-term/AnalogUnitReport.h"

TReport_19D382_02_00::TReport_19D382_02_00() { Ranges = {0x82, 0x82, 0xD3, 0xD3, 0x19, 0x19, 0x0A, 0xFF, 0x01, 0x01}; }

void TReport_19D382_02_00::Write(TReportPage& page) { analogreport::Write(page, true); }
