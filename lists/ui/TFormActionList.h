#pragma once
#include "platform/Event.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QLabel;
class QPushButton;
class VActionControls;
class VActionList;
class VActionList2Form;
namespace platform {
class VirtualStringTree;
}

// The shared action-list window: the actions of one list at a time, with the controls to enable
// the list and to add, delete, edit and move actions. OK commits, Cancel reverts; both close.
class TFormActionList : public platform::Form {
  Q_OBJECT
public:
  explicit TFormActionList(QWidget* parent = nullptr);
  ~TFormActionList() override;

  // Closes the previous controller and opens the new one (nothing: only closes).
  void Bind(VActionList* list, VActionList2Form* controller);
  VActionList* List() const { return List_; }
  VActionList2Form* Controller() const { return Controller_; }
  // The previous notification hears false, the new one true.
  void SetNotify(platform::Event<void(bool open)> notify);
  // Binds the focused action's controls to the users button alone.
  void BindDetails(VActionControls* controls);

  void BtnOkClick();
  void BtnCancelClick();

  QLabel* LabelMain = nullptr;
  QCheckBox* CheckEnabled = nullptr;
  platform::VirtualStringTree* VSTActions = nullptr;
  QPushButton *BtnAdd = nullptr, *BtnRem = nullptr, *BBtnDetails = nullptr;
  QPushButton *BBtnMoveUp = nullptr, *BBtnMoveDown = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void FormClose();
  VActionList* List_ = nullptr;
  VActionList2Form* Controller_ = nullptr;
  platform::Event<void(bool)> Notify;
};

