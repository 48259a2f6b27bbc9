#pragma once
#include <functional>
#include <span>
#include <string>

class TReportPage;
class VZelXmlNode;

// Item tables as data: a section names its rows (label key, element, how the value reads) and one
// writer lays them out, as the modules take their row plans. An item table is a group cell beside
// the first row, then the rest led by spacer cells.
namespace reportitems {

enum class TValue : unsigned char {
  Text,        // the element's text, escaped
  Flag,        // yes/no; the Conditional rows after it are grey while it is not set
  Secret,      // "****" when set, the empty marker when not
  Number,      // a number or time as the window shows it (the language's decimal separator)
  Seconds,     // the Number and " s"
  Conditional, // the text, in the classes the last Flag row sets
  Attribute,   // the item's attribute of that name, escaped
  SecretAttribute, // "****" when the attribute is set, the empty marker when not
};

struct TRow {
  const char* key;
  const char* element;
  TValue value = TValue::Text;
  // Read instead of element where the item has it (word-level inputs name some elements otherwise).
  const char* preferred = nullptr;
};

struct TPlan {
  std::span<const TRow> rows;
  // Spacer cells before the second row and before every later one.
  int secondGaps = 1;
  int laterGaps = 2;
  // The separator after a table: "" then "  " when set, else "  " then "".
  bool emptyFirst = false;
  // The values of the rows but the Conditional ones span two cells.
  bool wide = false;
};

// Rows a section adds after row `row` of the plan; active: whether the last Flag row is set.
using TAfterRow = std::function<void(TReportPage& page, VZelXmlNode& item, size_t row, bool active)>;
// The group cell's text (already escaped); the item's "name" attribute when not given.
using TGroupText = std::function<std::string(VZelXmlNode& item)>;

// The rows of an item table, for a table that goes on with rows of its own.
void WriteRows(TReportPage& page, VZelXmlNode& item, const TPlan& plan, const std::string& group,
               const TAfterRow& after = {});
// One item table.
void WriteItem(TReportPage& page, VZelXmlNode& item, const TPlan& plan, const std::string& group,
               const TAfterRow& after = {});
// An item table for every child of list named upperName (every child when null); how many.
int WriteItems(TReportPage& page, VZelXmlNode& list, const char* upperName, const TPlan& plan,
               const TGroupText& group = {}, const TAfterRow& after = {});
// A list section: the heading, the item tables of WriteItems for the list at listPath (which must
// exist), the no-items block when none was written, and the empty line that ends a list; how many.
int WriteListSection(TReportPage& page, const char* captionKey, const std::string& listPath, const char* upperName,
                     const TPlan& plan, const TGroupText& group = {}, const TAfterRow& after = {});
// The item's "name" attribute, escaped; "?" without one.
std::string NameOf(VZelXmlNode& item);

// A label-value row for each row of the table, its element a path below the document root.
void WriteFixedRows(TReportPage& page, std::span<const TRow> rows);
// A fixed section: the heading and a table of those rows.
void WriteFixedSection(TReportPage& page, const char* captionKey, std::span<const TRow> rows);

// A yes/no row and its text rows (one, or two where the switch has a second), all led by `gaps`
// spacer cells; the texts are grey while the switch is not set. after runs after every text row,
// with the switches' element (the root without one) and the text rows' count so far less one.
struct TSwitchRow {
  const char* switchElement;
  const char* switchKey;
  const char* textElement;
  const char* textKey;
  const char* secondTextElement = nullptr;
  const char* secondTextKey = nullptr;
};
void WriteSwitchRows(TReportPage& page, VZelXmlNode* switches, VZelXmlNode* texts, std::span<const TSwitchRow> rows,
                     int gaps, const TAfterRow& after = {});

} // namespace reportitems
