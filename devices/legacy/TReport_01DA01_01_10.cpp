/*
 * Turns a configuration tree into an HTML settings report and provides section writers that other
 * reports call too. The sections share one TReportPage, so the order of calls is the order on the
 * page. Many rows are plain data: tables pair a caption key with an element path, and the
 * reportitems helpers work through them. Where rows are optional, the table is put together at run
 * time first.
 */
#include "devices/legacy/TReport_01DA01_01_10.h"

#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace olderreport {

using reportitems::TRow;
using reportitems::TValue;

// FixedEnd is left to the caller: WriteGeneral01DA first adds the attempts row to the open table,
// WriteGeneral03 closes it at once.
void GeneralBegin(TReportPage& page, std::span<const TRow> more)
{
  static constexpr TRow rows[] = {
      {"GEN_NAME", "configuration/General/InitStrings/StationName"},
      {"GEN_PIN", "configuration/General/InitStrings/PIN", TValue::Secret},
      {"GEN_SCA", "configuration/General/InitStrings/SCA"},
      {"GEN_SEND_STATE_TO_T0", "configuration/General/SendStateToT0", TValue::Flag},
      {"GEN_SEND_NOT_AUTH_TO_T0", "configuration/General/SendNotAuthToT0", TValue::Flag},
  };
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  reportitems::WriteFixedRows(page, rows);
  reportitems::WriteFixedRows(page, more);
}

void Events(TReportPage& page, std::span<const reportitems::TSwitchRow> rows)
{
  page.Heading("CAPTION_EVENTS");
  page.FixedBegin();
  VZelXmlNode* texts = page.Find(&page.Root, "configuration/General/InitStrings");
  reportitems::WriteSwitchRows(page, texts, texts, rows, 1);
  page.FixedEnd();
}

void DigitalInputs(TReportPage& page, bool stateRowsFirst, const TInputTextFollower& afterText)
{
  static constexpr TRow head[] = {
      {"DIN_NAME", "Name"}, {"DIN_STATE_L", "StateL"}, {"DIN_STATE_H", "StateH"}};
  static constexpr TRow state[] = {
      {"DIN_SHOW_IN_STATE", "InStateMessage", TValue::Flag}, {"DIN_NEGATE", "Negate", TValue::Flag}};
  static constexpr TRow transitions[] = {
      {"DIN_SEND_LH", "SendOnTransitionLH", TValue::Flag},
      {"DIN_TEXT_LH", "TextOnTransitionLH", TValue::Conditional},
      {"DIN_SEND_HL", "SendOnTransitionHL", TValue::Flag},
      {"DIN_TEXT_HL", "TextOnTransitionHL", TValue::Conditional}};
  // The order depends on stateRowsFirst: the L to H text is row 4 by default, but row 6 when the
  // two state rows come first.
  std::vector<TRow> rows(std::begin(head), std::end(head));
  if (stateRowsFirst) rows.insert(rows.end(), std::begin(state), std::end(state));
  rows.insert(rows.end(), std::begin(transitions), std::end(transitions));
  // Walked backwards, so DIN_NEGATE precedes DIN_SHOW_IN_STATE, as in OutputRows; the branch above
  // keeps them the other way round.
  if (!stateRowsFirst) rows.insert(rows.end(), std::rbegin(state), std::rend(state));
  const reportitems::TPlan plan{rows, 1, 2, true};
  reportitems::TAfterRow after;
  // Calling an empty std::function throws std::bad_function_call, so the hook is set only when the
  // caller passed one. It captures by reference and must not be kept beyond this function.
  if (afterText)
    after = [&](TReportPage& p, VZelXmlNode& item, size_t row, bool active) {
      // Only the two text rows are Conditional, so the value kind finds them whatever their index;
      // the key then tells the direction.
      if (rows[row].value == TValue::Conditional) afterText(p, item, std::string_view(rows[row].key) == "DIN_TEXT_LH", active);
    };
  reportitems::WriteListSection(page, "CAPTION_DIN", "configuration/DigitalInputs", nullptr, plan, {}, after);
}

namespace {

std::vector<TRow> OutputRows(bool pulse, bool pulseLength)
{
  std::vector<TRow> rows = {{"DOUT_NAME", "Name"}, {"DOUT_STATE_L", "StateL"}, {"DOUT_STATE_H", "StateH"}};
  if (pulse) rows.push_back({"DOUT_IMPULSE", "Impulse"});
  if (pulseLength) rows.push_back({"DOUT_PULSE_LENGTH", "PulseLength", TValue::Seconds});
  rows.push_back({"DOUT_NEGATE", "Negate", TValue::Flag});
  rows.push_back({"DOUT_SHOW_IN_STATE", "InStateMessage", TValue::Flag});
  return rows;
}

} // namespace

void DigitalOutputs(TReportPage& page, bool pulse, bool pulseLength)
{
  const std::vector<TRow> rows = OutputRows(pulse, pulseLength);
  reportitems::WriteListSection(page, "CAPTION_DOUT", "configuration/DigitalOutputs", "DIGITALOUTPUT", {rows});
}

void PulseLengthBlock(TReportPage& page, VZelXmlNode& list)
{
  page.ItemBegin();
  page.Row("DOUT_PULSE_LENGTH", page.N(&list, "PulseLength") + " s");
  page.Line("  </table>");
  page.Line("  </blockquote>");
  page.Line("  ");
  page.Line("  ");
}

void AttemptsRow(TReportPage& page)
{
  // The element holds the count the module wrote; 0 means no limit.
  std::string attempts = page.E("configuration/General/SmsSendAttempts");
  const size_t a = attempts.find_first_not_of(" \t\r\n");
  // Trims both ends: for " 12 " the first character is at 1 and the last at 2, so the length is 2
  // - 1 + 1 = 2. Text of blanks alone becomes empty.
  attempts = a == std::string::npos ? std::string() : attempts.substr(a, attempts.find_last_not_of(" \t\r\n") - a + 1);
  // The fallback of -1 keeps an empty or unreadable count from passing for 0, which would label it
  // as unlimited.
  if (TReportPage::IntOr(attempts, -1) == 0) attempts += " (= " + page.T("GEN_INFINITY") + ")";
  page.Row("GEN_SMS_SEND_ATTEMPS", attempts);
}

void PulsedDigitalOutputs(TReportPage& page)
{
  page.Heading("CAPTION_DOUT");
  VZelXmlNode& list = page.Need("configuration/DigitalOutputs");
  // The list holds the shared pulse length beside the outputs: a list is two children or more.
  if (list.GetChildCount() > 1) {
    // Checked before the block is written. The exception leaves Write as well, so neither the
    // phone book nor the footer follows.
    if (!page.Find(&list, "PulseLength")) throw std::runtime_error("no pulse length");
    PulseLengthBlock(page, list);
    reportitems::WriteItems(page, list, "DIGITALOUTPUT", {OutputRows(true, false)});
  } else {
    page.EmptyList();
  }
  page.Line("");
}

} // namespace olderreport

TReport_01DA01_01_10::TReport_01DA01_01_10() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0x07, 0x08, 0x00, 0xFF, 0x07, 0x07}; }

namespace {

void WriteGeneral01DA(TReportPage& page)
{
  olderreport::GeneralBegin(page, olderreport::kPowerSaveAndPinRows);
  olderreport::AttemptsRow(page);
  page.FixedEnd();
}

} // namespace

void TReport_01DA01_01_10::Write(TReportPage& page)
{
  WriteOpening(page);
  WriteGeneral01DA(page);
  olderreport::Events(page, olderreport::kUnitEvents);
  olderreport::DigitalInputs(page);
  olderreport::PulsedDigitalOutputs(page);
  WritePhoneBook(page, "configuration/Phones", "Phone");
  WriteFooter(page);
}
