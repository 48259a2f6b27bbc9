#pragma once
#include "platform/ui/Form.h"

class QPushButton;
class QVBoxLayout;
namespace platform {
class VirtualStringTree;
struct VirtualNode;
}

// A small modal chooser: one row per choice in VirtualStringTree1, OK and Cancel. A double click
// on a row is OK; OK is enabled only while a row has the focus.
class ChooserForm : public platform::Form {
  Q_OBJECT
public:
  explicit ChooserForm(QWidget* parent = nullptr);

  platform::VirtualStringTree* VirtualStringTree1 = nullptr;
  QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

protected:
  // Sets the row count, focuses the first row when none is, shows the window modally; the focused
  // row's index, or -1 when cancelled or no row has the focus.
  int RunChoose(int rowCount);
  virtual void FocusChanged(platform::VirtualNode* node);
  // Where descendants put their controls between the tree and the buttons.
  QVBoxLayout* Body = nullptr;
  void closeEvent(QCloseEvent* event) override;

private:
  void Finish(bool ok);
  bool ok_ = false;
  bool running_ = false;
};
