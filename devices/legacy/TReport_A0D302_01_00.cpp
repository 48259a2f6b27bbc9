/*
 * Writes the report as a fixed run of sections; the order of the calls in Write is the order on
 * the page. The general section is a local table of caption keys and XML paths, with the PIN
 * marked as secret, and the other sections come from shared writers.
 */
#include "devices/legacy/TReport_A0D302_01_00.h"

#include "devices/legacy/TReport_01DA01_01_10.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

TReport_A0D302_01_00::TReport_A0D302_01_00() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0x07, 0x08, 0x06, 0xFF, 0x01, 0x01}; }

namespace {

void WriteGeneralA0v1(TReportPage& page)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {
      {"GEN_NAME", "configuration/General/InitStrings/StationName"},
      {"GEN_PIN", "configuration/General/InitStrings/PIN", TValue::Secret},
      {"GEN_SEND_STATE_TO_T0", "configuration/General/SendStateToT0", TValue::Flag},
      {"GEN_AUTH_BY_PIN", "configuration/General/AuthenticationByPIN", TValue::Flag},
  };
  reportitems::WriteFixedSection(page, "CAPTION_GENERAL", rows);
}

} // namespace

void TReport_A0D302_01_00::Write(TReportPage& page)
{
  WriteOpening(page);
  WriteGeneralA0v1(page);
  // Takes the first four shared event rows, so that table must hold at least four.
  olderreport::Events(page, std::span(olderreport::kUnitEvents).first(4));
  olderreport::DigitalInputs(page, true);
  olderreport::PulsedDigitalOutputs(page);
  WritePhoneBook(page, "configuration/Phones", "Phone");
  WriteFooter(page);
}
