#pragma once
#include "lists/ui/ChooserForm.h"

class QLabel;

// Asks which kind of action to add to an action list: 0 standard SMS, 1 DTMF call, 2 domino call.
class TFormChooseActionKindV2 : public ChooserForm {
  Q_OBJECT
public:
  explicit TFormChooseActionKindV2(QWidget* parent = nullptr);

  // Shows the window modally with the first kindCount kinds; -1 when cancelled or no row is focused.
  int Choose(int kindCount);

  QLabel* LabelHelp = nullptr;

protected:
  void FocusChanged(platform::VirtualNode* node) override;
};
