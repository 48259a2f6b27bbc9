#pragma once
#include "lists/MacroTable.h"
#include "lists/ui/ChooserForm.h"

#include <string>

// Offers the SMS text macros of the device model the pages show (ModelKey, set by the pages).
class TFormChooseMacro : public ChooserForm {
  Q_OBJECT
public:
  explicit TFormChooseMacro(QWidget* parent = nullptr);

  // The chosen row's index and its macro (text and the selection to leave in it); -1 when cancelled
  // or no row is focused.
  int Choose(MacroRow& row);

  std::string ModelKey;

private:
  std::vector<MacroRow> Rows;
};
