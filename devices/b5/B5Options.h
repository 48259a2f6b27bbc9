#pragma once
#include <string>
#include <vector>

// The installed options of a B5 ("KX9"): the base variant and the boards, as an options text
// "-A|-D [+ KX9BOA-2A|4A] [+ KX9EXP-7A]" names them. The memory image is the same for every options
// text; the options only decide which inputs the pages show and enable.
namespace b5 {

struct TB5Options {
  char Variant = 'A';
  std::string BoardText;      // "", "2A" or "4A"
  std::string ExpansionText;  // "", "7A" or, from version 3, "EXP" (the expansion board)
  // The analog inputs the pages list: A1 (shown for both variants), the board's and the expansion's.
  int AnalogCount() const;
  // The digital inputs the pages list: X1..X11 and, with the expansion board, X201..X209.
  int DigitalCount() const;
};

// Reads an options text into options. The variant letters accepted follow the leading "-"
// (variants, upper case); letters and board names are matched without case, "-" exactly. A text
// that does not start with "-" keeps the variant and installs no board; an unknown token ends the
// reading and what was read before it stays. Repeated tokens count once. With `expansionBoard`
// (version 3) "KX9-EXP" and "KX-EXP" name the expansion board.
void ParseOptions(const std::string& text, TB5Options& options, const std::string& variants = "AD",
                  bool expansionBoard = false);
// "-" and the letter, then " + KX9BOA-" and the board, " + KX9EXP-" and the expansion when given.
std::string ComposeOptions(char variant, const std::string& board, const std::string& expansion);

// The analog inputs by list index 0..19 and their input codes: PWR, BAT, CAP, A1, A101..A104,
// A201..A212.
inline constexpr int kAnalogInputCount = 20;
int AnalogInputCode(int index);
// "PWR", "BAT", "CAP", "A1", "A101", "A201" ...
std::string AnalogCaption(int code);
// The options install the input: A1, the board's and the expansion's inputs. PWR, BAT and CAP
// never get a row.
bool AnalogInstalled(int code, const TB5Options& options);
// The options dialog as a function of its choices, so that it is tested without a window.
struct TB5OptsDialogState {
  std::vector<std::string> VariantItems;  // "KX9-A", "KX9-D" and, when offered, "KX9-T"
  int VariantIndex = 0;  // -1: none chosen yet (the variant 0 asked), OK waits for a choice
  bool ExpansionEnabled = false;
  int ExpansionIndex = 0;  // 0 "(not present)", 1 "KX9-EXP"
  char VariantLetter = 'A';
};
TB5OptsDialogState OptsDialogInit(bool allowT, char variant, const std::string& expansion);
struct TB5OptsResult {
  char VariantLetter = 'A';
  std::string BoardText;      // never filled by the dialog
  std::string ExpansionText;  // "EXP" when the expansion board was chosen
};
// OK pressed with the variant item and the expansion item selected (-1: none).
TB5OptsResult OptsDialogOk(int variantIndex, int expansionIndex);

// The modal results of the dialog.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;
// The options text of the versions 1 and 2 from the dialog's answer: "-A" or "-D" (any other letter
// becomes A), the board and expansion parts when not empty; empty when cancelled.
std::string OptionsFromDialog(int modalResult, const TB5OptsResult& result);
// The same for version 3: "-A", "-D" or "-T", then " + KX-EXP" with the expansion board.
std::string OptionsFromDialogV3(int modalResult, const TB5OptsResult& result);

} // namespace b5
