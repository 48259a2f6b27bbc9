/*
 * Turns tables of row descriptions into HTML table rows, reading each value from the XML document
 * and formatting it by its kind. A list section works down through the list, its items and their
 * rows; fixed rows and switch rows have no group cell. Within one item the state of a flag row is
 * handed on to the conditional rows and the callback that follow it, so the order of rows in a
 * plan matters. Everything is appended to the page in call order.
 */
#include "reports/ReportItems.h"

#include "controller/TReport.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <utility>

namespace reportitems {

namespace {

// Only a Flag row writes active; the other kinds leave it alone, so the caller's variable carries
// the last flag on to the rows after it.
std::string ValueOf(TReportPage& page, VZelXmlNode& item, const TRow& row, bool& active)
{
  // Presence decides, so a preferred element that exists but is empty still wins.
  const char* element = row.preferred && page.Find(&item, row.preferred) ? row.preferred : row.element;
  switch (row.value) {
  case TValue::Flag: {
    const std::string text = TReportPage::Decoded(&item, element);
    active = TReport::IsTrue(text);
    return page.YN(text);
  }
  case TValue::Secret: return page.Secret(&item, element);
  case TValue::Number: return page.N(&item, element);
  case TValue::Seconds: return page.N(&item, element) + " s";
  case TValue::Attribute: return page.A(&item, element);
  case TValue::SecretAttribute:
    return TReportPage::Attr(item, element).empty() ? page.Report.EmptyMarker() : "****";
  case TValue::Text:
  case TValue::Conditional: break;
  }
  return page.E(&item, element);
}

} // namespace

std::string NameOf(VZelXmlNode& item) { return HtmlEscape(TReportPage::Attr(item, "name", "?")); }

void WriteRows(TReportPage& page, VZelXmlNode& item, const TPlan& plan, const std::string& group, const TAfterRow& after)
{
  bool active = false;
  for (size_t i = 0; i < plan.rows.size(); ++i) {
    const TRow& row = plan.rows[i];
    const std::string value = ValueOf(page, item, row, active);
    // The group cell spans two rows, so by default the first three rows get 1, 1 and 2 spacer
    // cells: from the third on, one more fills the column the group has left.
    const int gaps = i == 0 ? 1 : i == 1 ? plan.secondGaps : plan.laterGaps;
    if (row.value == TValue::Conditional) {
      WriteConditionalRow(page, row.key, value, active, gaps);
    } else {
      page.RowBegin();
      // Conditional rows pass this by, so a plan needs another kind first for its group text to
      // appear.
      if (i == 0) page.Group(group);
      page.Gap(gaps);
      page.Label(row.key);
      if (plan.wide) page.Value2(value);
      else page.Value(value);
      page.RowEnd();
    }
    if (after) after(page, item, i, active);
  }
}

void WriteItem(TReportPage& page, VZelXmlNode& item, const TPlan& plan, const std::string& group, const TAfterRow& after)
{
  page.ItemBegin();
  WriteRows(page, item, plan, group, after);
  page.ItemEnd(plan.emptyFirst);
}

int WriteItems(TReportPage& page, VZelXmlNode& list, const char* upperName, const TPlan& plan, const TGroupText& group,
               const TAfterRow& after)
{
  int count = 0;
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    if (upperName && item->GetUpperName() != upperName) continue;
    ++count;
    WriteItem(page, *item, plan, group ? group(*item) : NameOf(*item), after);
  }
  return count;
}

int WriteListSection(TReportPage& page, const char* captionKey, const std::string& listPath, const char* upperName,
                     const TPlan& plan, const TGroupText& group, const TAfterRow& after)
{
  page.Heading(captionKey);
  // Any number of items is a list, one too; only a list without items is shown as empty.
  const int count = WriteItems(page, page.Need(listPath), upperName, plan, group, after);
  if (count == 0) page.EmptyList();
  page.Line("");
  return count;
}

void WriteFixedRows(TReportPage& page, std::span<const TRow> rows)
{
  // Needed by ValueOf only: Row has no grey form, so a flag does not dim the rows after it here.
  bool active = false;
  for (const TRow& row : rows) page.Row(row.key, ValueOf(page, page.Root, row, active));
}

void WriteFixedSection(TReportPage& page, const char* captionKey, std::span<const TRow> rows)
{
  page.Heading(captionKey);
  page.FixedBegin();
  WriteFixedRows(page, rows);
  page.FixedEnd();
}

void WriteSwitchRows(TReportPage& page, VZelXmlNode* switches, VZelXmlNode* texts, std::span<const TSwitchRow> rows,
                     int gaps, const TAfterRow& after)
{
  size_t written = 0;
  for (const TSwitchRow& row : rows) {
    const std::string on = TReportPage::Decoded(switches, row.switchElement);
    page.Row(row.switchKey, page.YN(on), gaps);
    const bool active = TReport::IsTrue(on);
    for (const auto& [element, key] : {std::pair{row.textElement, row.textKey},
                                       std::pair{row.secondTextElement, row.secondTextKey}}) {
      // An absent second text has to be skipped before its null pointers are turned into strings.
      if (!element) continue;
      WriteConditionalRow(page, key, page.E(texts, element), active, gaps);
      if (after) after(page, switches ? *switches : page.Root, written, active);
      ++written;
    }
  }
}

} // namespace reportitems
