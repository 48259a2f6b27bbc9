/*
 * Writes the settings report by appending its sections to a page, partly through inherited writers
 * and partly through the functions here. Write fixes the order of the sections and ends with the
 * numbered events, the advanced section and the footer. WriteB5Advanced reopens the block that the
 * general advanced section has closed, adds two alive groups, and uses WriteB5ActionList for the
 * actions of each. The page is the shared state: its Lines grow with each call, so the order of
 * the calls is the order of the report.
 */
#include "devices/b5/TReport_B512F0_01_00.h"

#include "foundation/ZelFormat.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"
#include "reports/ReportText.h"

#include <algorithm>
#include <string>

TReport_B512F0_01_00::TReport_B512F0_01_00(bool expansion) : TReport_A4D380_02_00(expansion)
{
  Ranges = {0xF0, 0xF1, 0x12, 0x12, 0xB5, 0xB5, 0, 255, 1, 3};
}

// The report shows the device's own settings, so every analog input it keeps (the supply, the
// battery and the boards' inputs too), not only those of one board.
bool TReport_B512F0_01_00::ShowsAnalogInput(int) const { return true; }

void TReport_B512F0_01_00::Write(TReportPage& page)
{
  WriteOpening(page, true);
  WriteGeneral(page);
  WriteEvents(page);
  WriteUserList(page);
  WriteDigitalInputs(page, true, false);
  WriteDigitalOutputs(page, true);
  WriteAnalogInputs(page, *this);
  if (Expansion) WriteAnalogOutputs(page);
  WriteB5NumberedEvents(page);
  WriteB5Advanced(page);
  WriteFooter(page);
}

namespace {

// The earlier versions store the period as "h:m:s"; whole hours read as days and hours like the
// newer files' "d h", anything else stays as stored.
std::string B5HoursAsDaysAndHours(const std::string& text)
{
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  // The hours must have 1 to 6 digits; the upper limit keeps the std::stoi below from overflowing.
  if (second == std::string::npos || first == 0 || first > 6) return text;
  const std::string hours = text.substr(0, first);
  const std::string minutes = text.substr(first + 1, second - first - 1);
  const std::string seconds = text.substr(second + 1);
  if (hours.find_first_not_of("0123456789") != std::string::npos) return text;
  if (minutes.empty() || minutes.find_first_not_of('0') != std::string::npos) return text;
  if (seconds.empty() || seconds.find_first_not_of("0.") != std::string::npos) return text;
  const int h = std::stoi(hours);
  // "36:00:00" becomes "1 12", since 36 / 24 is 1 and 36 % 24 is 12. "36:30:00" has been returned
  // unchanged above because its minutes are not zero.
  return std::to_string(h / 24) + " " + std::to_string(h % 24);
}

} // namespace

void WriteB5ActionList(TReportPage& page, VZelXmlNode* list, int indent)
{
  indent = std::clamp(indent, 0, 3);
  // An absent list counts as not enabled, so the rows below get false together with the null list.
  const bool enabled = list && TReport::IsTrue(TReportPage::Attr(*list, "Enabled"));
  page.RowBegin();
  page.Gap(indent);
  if (list) {
    page.Label("DIN_ENABLED");
    page.Value(page.YNB(enabled));
  } else {
    page.Cell("param_name_inactive", page.T("DIN_ENABLED") + ":");
    page.Cell("param_value_inactive", page.YNB(false));
  }
  page.RowEnd();
  WriteActionRows(page, list, enabled, indent, indent);
}

void WriteB5NumberedEvents(TReportPage& page)
{
  page.Heading("CAPTION_NUMBERED_EVENTS");
  VZelXmlNode& events = page.Need("configuration/NumberedEvents");
  int rendered = 0;
  for (int i = 0; i < events.GetChildCount(); ++i) {
    VZelXmlNode& event = *events.GetChild(i);
    if (event.GetUpperName() != "EVENT") continue;
    const std::string enabledText = TReportPage::Attr(event, "enabled");
    // An enabled event without content is left out. One without content that is not enabled still
    // gets its item, because being switched off is worth showing.
    if (event.GetChildCount() == 0 && enabledText == "1") continue;
    ++rendered;
    WriteNumberedEventItem(page, event);
  }
  // Skipped events do not count, so a configuration where each event was skipped gets the
  // empty-list text.
  if (!rendered) page.EmptyList();
  page.Line("");
}

void WriteB5Advanced(TReportPage& page)
{
  WriteAdvanced(page);
  // The repeated action groups go inside the section's block, after its table.
  while (!page.Lines.empty() && page.Lines.back() != "</blockquote>") page.Lines.pop_back();
  // The closing tag goes too, so that the groups land inside the block; it is written again after
  // the loop. WriteAdvanced must have left a line that is exactly "</blockquote>", because the
  // loop above removes lines until it meets one.
  if (!page.Lines.empty()) page.Lines.pop_back();
  for (int g = 0; g < 2; ++g) {
    // The suffix 0 or 1 picks the group's three places in the document: its enable flag, its
    // period and its action list.
    const std::string n = std::to_string(g);
    page.Line("  <h3>" + page.T(g ? "ALIVE1" : "ALIVE0") + "</h3>");
    page.Line("  <table>");
    page.RowBegin();
    page.Label("ALIVE_ENABLED");
    page.Value2(page.YN(TReportPage::Decoded(&page.Root, "configuration/General/AliveEnable" + n)));
    page.RowEnd();
    std::string period = B5HoursAsDaysAndHours(page.E("configuration/General/AlivePeriod" + n));
    // Commas and tabs become spaces, so that one separator is enough for the splitting below:
    // "1,12" and "1 12" both give the tokens "1" and "12".
    std::replace(period.begin(), period.end(), ',', ' ');
    std::replace(period.begin(), period.end(), '\t', ' ');
    std::vector<std::string> tokens;
    for (size_t at = 0; at < period.size();) {
      const size_t start = period.find_first_not_of(' ', at);
      if (start == std::string::npos) break;
      const size_t end = std::min(period.find(' ', start), period.size());
      tokens.push_back(period.substr(start, end - start));
      at = end;
    }
    // The format below reads two tokens, so a shorter period is filled up with empty ones: "5"
    // gives "5" and "".
    tokens.resize(std::max<size_t>(tokens.size(), 2));
    page.RowBegin();
    page.Label("ALIVE_PERIOD");
    // A period that is not days and hours is shown as it is stored.
    if (period.find(':') != std::string::npos)
      page.Value2(period);
    else
      page.Value2(FormatArgs(page.T("ALIVE_PERIOD_FORMAT"), {tokens[0], tokens[1]}));
    page.RowEnd();
    page.RowBegin();
    page.Label("ALIVE_ACTIONS");
    page.Line("      <td class=\"param_value\" colspan=\"2\">&nbsp;</td>");
    page.RowEnd();
    // The list may be missing from the document; WriteB5ActionList then writes inactive rows.
    WriteB5ActionList(page, page.Find(&page.Root, "configuration/SpecialEvents/Alive" + n), 1);
    page.Line("  </table>");
  }
  page.Line("</blockquote>");
  page.Line("");
}
