/*
 * Offers the text macros that suit a device model and inserts a chosen one into a text. MacroRows
 * picks copies from one constant table by exact model key, and InsertMacro uses a row's offset and
 * length to preselect the part the user is likely to change.
 */
#include "lists/MacroTable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {
// The values index All, so both lists must keep the same order.
enum Row { LinName, LinValue, LoutName, LoutValue, AinName, AinValue, AinZone, AoutName, AoutValue, Signal, Station, Credit };

constexpr std::array<MacroRow, 12> All{{
    {"LinName", "Jméno log. vstupu", "[DIN1 NAME]", 4, 1},
    {"LinValue", "Stav log. vstupu", "[DIN1 VALUE]", 4, 1},
    {"LoutName", "Jméno log. výstupu", "[DOUT1 NAME]", 5, 1},
    {"LoutValue", "Stav log. výstupu", "[DOUT1 VALUE]", 5, 1},
    {"AinName", "Jméno analog. vstupu", "[AIN1 NAME]", 4, 1},
    {"AinValue", "Hodnota analog. vstupu", "[AIN1 VALUE]", 4, 1},
    {"AinZone", "Pásmo analog. vstupu", "[AIN1 STATE]", 4, 1},
    {"AoutName", "Jméno analog. výstupu", "[AOUT1 NAME]", 5, 1},
    {"AoutValue", "Hodnota analog. výstupu", "[AOUT1 VALUE]", 5, 1},
    {"Signal", "Kvalita signálu", "[SIGNAL]", -1, 0},
    {"Station", "Jméno stanice", "[STATION]", -1, 0},
    {"Credit", "Stav kreditu", "[CREDIT]", -1, 0},
}};

std::vector<MacroRow> Pick(std::initializer_list<Row> rows)
{
  std::vector<MacroRow> out;
  for (Row r : rows) out.push_back(All[size_t(r)]);
  return out;
}
} // namespace

std::vector<MacroRow> MacroRows(std::string_view modelKey)
{
  if (modelKey == "KX6v2" || modelKey == "KX8") return Pick({LinName, LinValue, LoutName, LoutValue, Signal, Station});
  if (modelKey == "KX6v3")
    return Pick({LinName, LinValue, LoutName, LoutValue, Signal, Station, Credit});
  if (modelKey == "KXA7" || modelKey == "KXA8" || modelKey == "KX9")
    return Pick({LinName, LinValue, LoutName, LoutValue, AinName, AinValue, AinZone, Signal, Station});
  if (modelKey == "KXA7X")
    return Pick({LinName, LinValue, LoutName, LoutValue, AinName, AinValue, AinZone, AoutName, AoutValue, Signal,
                 Station});
  // An unknown key gets only the station name.
  return Pick({Station});
}

MacroInsertion InsertMacro(const std::string& text, int caret, const MacroRow& row)
{
  // A caret outside the text is moved to its nearest end, which keeps substr in range.
  const size_t p = size_t(std::clamp(caret, 0, int(text.size())));
  const std::string macro = row.Macro;
  // By default the caret lands behind the macro with nothing selected.
  MacroInsertion out{text.substr(0, p) + macro + text.substr(p), int(p + macro.size()), 0};
  // Inserting "[DIN1 NAME]" at 1 with offset 4 selects one character at 5, the input number. A
  // negative offset, as for "[SIGNAL]", keeps the default.
  if (row.Offset >= 0) {
    out.SelStart = int(p) + row.Offset;
    out.SelLength = row.Length;
  }
  return out;
}
