/*
 * Turns the options text of a device into a variant letter and board names, and back, and tells
 * from the board names which inputs are installed. ParseOptions fills a TB5Options, and its counts
 * and AnalogInstalled read the two board texts in it. The dialog goes the other way:
 * OptsDialogInit preselects the items, OptsDialogOk maps the chosen indexes to a result, and
 * OptionsFromDialog or OptionsFromDialogV3 composes the text from it. The functions keep no state
 * between calls.
 */
#include "devices/b5/B5Options.h"

#include "platform/DebugNote.h"
#include "foundation/ZelScanners.h"

namespace b5 {

int TB5Options::AnalogCount() const
{
  // A1 is the starting 1, so "4A" with "EXP" gives 1 + 4 + 7 = 12.
  int count = 1;
  if (BoardText == "2A") count += 2;
  if (BoardText == "4A") count += 4;
  if (ExpansionText == "7A" || ExpansionText == "EXP") count += 7;
  return count;
}

int TB5Options::DigitalCount() const { return ExpansionText == "EXP" ? 20 : 11; }

void ParseOptions(const std::string& text, TB5Options& options, const std::string& variants, bool expansionBoard)
{
  options.BoardText.clear();
  options.ExpansionText.clear();
  int pos = 0;
  if (!MatchStrAt(pos, text, "-", true)) return;
  const char letter = pos < int(text.size()) ? ZelUpperChar(text[size_t(pos)]) : '\0';
  if (letter != '\0' && variants.find(letter) != std::string::npos) {
    options.Variant = letter;
    ++pos;
  } else {
    options.Variant = 'A';
  }
  // One turn takes what it can at pos, and a turn that moves nothing ends the loop. In "-D +
  // KX9BOA-4A" the first turn skips " + " and takes the board, the second stands at the end of the
  // text and stops. A later board token replaces an earlier one.
  for (;;) {
    const int start = pos;
    MatchStrAt(pos, text, "-", true);
    MatchTextAt(pos, text, "B", true);
    MatchTextAt(pos, text, "M", true);
    SkipChars(pos, text, " +");
    if (MatchTextAt(pos, text, "KX9BOA-", true)) {
      if (MatchTextAt(pos, text, "2A", true)) options.BoardText = "2A";
      if (MatchTextAt(pos, text, "4A", true)) options.BoardText = "4A";
    }
    if (MatchTextAt(pos, text, "KX9EXP-", true) && MatchTextAt(pos, text, "7A", true)) options.ExpansionText = "7A";
    if (expansionBoard && (MatchTextAt(pos, text, "KX9-EXP", true) || MatchTextAt(pos, text, "KX-EXP", true)))
      options.ExpansionText = "EXP";
    if (pos == start) break;
  }
}

std::string ComposeOptions(char variant, const std::string& board, const std::string& expansion)
{
  std::string text = std::string("-") + variant;
  if (!board.empty()) text += " + KX9BOA-" + board;
  if (!expansion.empty()) text += " + KX9EXP-" + expansion;
  return text;
}

int AnalogInputCode(int index)
{
  if (index < 0 || index >= kAnalogInputCount) return -1;
  if (index <= 3) return index;
  // Indexes 4..7 become codes 32..35 and 8..19 become 64..75, so index 9 is code 65.
  if (index <= 7) return 32 + index - 4;
  return 64 + index - 8;
}

std::string AnalogCaption(int code)
{
  static const char* const fixed[3] = {"PWR", "BAT", "CAP"};
  if (code >= 0 && code <= 2) return fixed[code];
  // Codes 0..2 have returned above, so 3 gives "A1"; further down 32 gives "A101" and 64 gives
  // "A201".
  if (code >= 0 && code < 32) return "A" + std::to_string(code - 2);
  if (code >= 32 && code < 64) return "A" + std::to_string(code + 100 - 32 + 1);
  if (code >= 64 && code < 96) return "A" + std::to_string(code + 200 - 64 + 1);
  return "A" + std::to_string(code);
}

bool AnalogInstalled(int code, const TB5Options& options)
{
  if (code == 3) return true;
  if (code >= 32 && code <= 33) return options.BoardText == "2A" || options.BoardText == "4A";
  if (code >= 34 && code <= 35) return options.BoardText == "4A";
  if (code >= 64 && code <= 70) return options.ExpansionText == "7A" || options.ExpansionText == "EXP";
  // Codes 71..75 also end here: they are in the input list, but no board installs them.
  return false;
}

TB5OptsDialogState OptsDialogInit(bool allowT, char variant, const std::string& expansion)
{
  TB5OptsDialogState s;
  // The order of the items is a contract with OptsDialogOk, which reads index 1 as D and index 2
  // as T.
  s.VariantItems = {"KX9-A", "KX9-D"};
  if (allowT) s.VariantItems.push_back("KX9-T");
  if (variant == '\0') {
    // A loaded image that does not tell its variant: nothing is chosen for the user.
    s.VariantIndex = -1;
  } else if (variant == 'D') {
    s.VariantIndex = 1;
    s.VariantLetter = 'D';
  } else if (allowT && variant == 'T') {
    s.VariantIndex = 2;
    s.VariantLetter = 'T';
  }
  s.ExpansionEnabled = allowT;
  s.ExpansionIndex = expansion == "EXP" ? 1 : 0;
  return s;
}

TB5OptsResult OptsDialogOk(int variantIndex, int expansionIndex)
{
  TB5OptsResult r;
  // An index of -1 comes out as 'A', so a caller that needs a real choice must check for it first.
  r.VariantLetter = variantIndex == 1 ? 'D' : variantIndex == 2 ? 'T' : 'A';
  r.ExpansionText = expansionIndex == 1 ? "EXP" : "";
  return r;
}

std::string OptionsFromDialog(int modalResult, const TB5OptsResult& result)
{
  if (modalResult == kModalCancel) return {};
  if (modalResult != kModalOk) {
    DebugNote("co's to zmaknul?");
    return {};
  }
  char letter = ZelUpperChar(result.VariantLetter);
  if (letter != 'A' && letter != 'D') letter = 'A';
  return ComposeOptions(letter, result.BoardText, result.ExpansionText);
}

std::string OptionsFromDialogV3(int modalResult, const TB5OptsResult& result)
{
  if (modalResult == kModalCancel) return {};
  if (modalResult != kModalOk) {
    DebugNote("co's to zmaknul?");
    return {};
  }
  char letter = ZelUpperChar(result.VariantLetter);
  if (letter != 'A' && letter != 'D' && letter != 'T') letter = 'A';
  // The board text is not used here, and "KX-EXP" is a spelling ParseOptions accepts when
  // expansionBoard is set.
  return std::string("-") + letter + (result.ExpansionText == "EXP" ? " + KX-EXP" : "");
}

} // namespace b5
