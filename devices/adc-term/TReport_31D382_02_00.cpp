/*
 * Writes the settings report as a fixed run of sections on one page: opening, general settings,
 * phone book, events, footer. The events section walks the items below configuration/SendEvents
 * and looks each flagged phone up in configuration/PhoneNumbers of the same document. Its texts
 * come from a language section derived from the report's ClassName(), so a derived report gets its
 * own event texts by overriding that name alone.
 */
#include "devices/adc-term/TReport_31D382_02_00.h"

#include "devices/adc-term/TReport_31D382_01_10.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

namespace termreport {

std::string EventTextSection(const std::string& className)
{
  // For "TReport_32D382_02_00" the first "_" is at 7 and the next at 14, so six characters from
  // position 8 are taken and the result is "SendEvents.32D382".
  const size_t first = className.find('_');
  const size_t next = first == std::string::npos ? first : className.find('_', first + 1);
  if (next == std::string::npos) return "SendEvents";
  return "SendEvents." + className.substr(first + 1, next - first - 1);
}

namespace {

// The stored number of phone Tn, escaped; "Tn" when it is empty, "?" when the document has none.
std::string TermPhoneLabel(TReportPage& page, int n)
{
  const std::string name = "T" + std::to_string(n);
  VZelXmlNode* list = page.Find(&page.Root, "configuration/PhoneNumbers");
  std::string label = "?";
  // A document without a phone list leaves the "?". The loop does not stop at a match, so of two
  // users with the same name the later one counts.
  for (int i = 0; list && i < list->GetChildCount(); ++i) {
    VZelXmlNode* item = list->GetChild(i);
    if (item->GetUpperName() != "USER" || TReportPage::Attr(*item, "name") != name) continue;
    if (VZelXmlNode* phone = page.Find(item, "Phone")) label = TReportPage::Decoded(phone, "");
  }
  // A number of blanks alone counts as empty too. The plain name needs no escaping, but stored
  // text does, as it goes into the page as HTML.
  if (label.find_first_not_of(" \t\r\n") == std::string::npos) return name;
  return HtmlEscape(label);
}

void TermEvents(TReportPage& page)
{
  page.Heading("CAPTION_EVENTS");
  VZelXmlNode& list = page.Need("configuration/SendEvents");
  const std::string section = EventTextSection(page.Report.ClassName());
  int shown = 0;
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    // An item without the "visible" attribute reads as "none" and is skipped, so an event has to
    // state its visibility to be shown and counted.
    if (item->GetUpperName() != "SENDEVENT" || TReportPage::Attr(*item, "visible", "none") == "none") continue;
    ++shown;
    const std::string code = TReportPage::Attr(*item, "code", "?");
    page.ItemBegin();
    page.RowBegin();
    page.Group(HtmlEscape(code));
    page.Gap();
    page.Label("EVT_TEXT");
    page.Value(TReportPage::LanguageHtml(page.Language.GetUtf8Text(section, "SendEvent" + code, "?")));
    page.RowEnd();
    int rows = 0;
    for (int n = 1; n <= 8; ++n) {
      const std::string flag = TReportPage::Decoded(item, "T" + std::to_string(n));
      if (!TReport::IsTrue(flag)) continue;
      page.RowBegin();
      // The post-increment both counts the phone rows and picks the gap: the first flagged phone
      // gets a gap of 1, each further one a gap of 2.
      page.Gap(rows++ == 0 ? 1 : 2);
      page.Cell("param_name", TermPhoneLabel(page, n) + ":");
      page.Value(page.YN(flag));
      page.RowEnd();
    }
    // An event that goes to no phone still gets a row saying so, which keeps it apart from the
    // empty list handled after the loop.
    if (rows == 0) {
      page.RowBegin();
      page.Gap();
      page.Line("      <td class=\"no_value\" colspan=\"3\">" + page.T("_NO_ITEMS") + "</td>");
      page.RowEnd();
    }
    page.ItemEnd();
  }
  // One event is a list too; only a list that shows none is empty.
  if (shown == 0) page.EmptyList();
  page.Line("");
}

} // namespace
} // namespace termreport

TReport_31D382_02_00::TReport_31D382_02_00(uint8_t major) : Major_(major)
{
  Ranges = {0x82, 0x82, 0xD3, 0xD3, 0x31, 0x31, 0x00, 0xFF, 0x02, 0x03};
}

void TReport_31D382_02_00::Write(TReportPage& page)
{
  WriteOpening(page);
  termreport::WriteGeneral(page, Major_ >= 3);
  // The terminals' phone book: the number and whether SMS are taken from it.
  WritePhoneBook(page, "configuration/PhoneNumbers", "User", false);
  termreport::TermEvents(page);
  WriteFooter(page);
}
