#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One text macro the device fills into an SMS. The caption is looked up in section "EEPROM" under
// "Macro_" + Suffix; Offset and Length select the channel digit inside the macro (-1: nothing), so
// the user can type the channel number over it.
struct MacroRow {
  const char* Suffix;
  const char* DefaultCaptionUtf8;
  const char* Macro;
  int Offset;
  int Length;
};

// The macros a device model understands, by the model key the device pages set ("KX6v2", "KXA7X",
// ...); any other key gives only the station name.
std::vector<MacroRow> MacroRows(std::string_view modelKey);

// Inserts the macro at the caret of a memo text (any selection is dropped first); gives the
// selection the memo then shows: the channel digit, or an empty one after the macro.
struct MacroInsertion {
  std::string Text;
  int SelStart;
  int SelLength;
};
MacroInsertion InsertMacro(const std::string& text, int caret, const MacroRow& row);
