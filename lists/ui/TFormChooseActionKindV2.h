#pragma once
#include "platform/ui/Form.h"

class QLabel;
class QPushButton;
namespace platform {
class VirtualStringTree;
struct VirtualNode;
}

// Asks which kind of action to add to an action list: 0 standard SMS, 1 DTMF call, 2 domino call.
class TFormChooseActionKindV2 : public platform::Form {
  Q_OBJECT
public:
  explicit TFormChooseActionKindV2(QWidget* parent = nullptr);

  // Shows the window modally with the first kindCount kinds; -1 when cancelled or no row is focused.
  int Choose(int kindCount);

  platform::VirtualStringTree* VirtualStringTree1 = nullptr;
  QLabel* LabelHelp = nullptr;
  QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void VirtualStringTree1FocusChanged(platform::VirtualNode* node);
  void Finish(bool ok);
  bool ok_ = false;
  bool running_ = false;
};
