#pragma once
#include "platform/Event.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <string>

class QLabel;
class QPushButton;
class TMFEdit;
class TMFComboEdit;
class TVSTEditor;
class VKX6UserList2Form;
namespace platform {
class VirtualStringTree;
}

// The user picker: all users on the left, the chosen ones on the right. One window exists at a
// time; controllers take it over in turn (see VKX6UserList2Form).
class TFormKX6UserList : public platform::Form {
  Q_OBJECT
public:
  explicit TFormKX6UserList(QWidget* parent = nullptr);
  ~TFormKX6UserList() override;

  // True for the class name of this window's class; descendants answer their own.
  virtual bool IsFormClass(const std::string& name) const { return name == "TFormKX6UserList"; }
  virtual void SetInitialFocus();

  // Closes the previous controller and opens the new one (none: only closes).
  void SetController(VKX6UserList2Form* controller);
  VKX6UserList2Form* Controller() const { return controller_; }
  // The previous callback hears false, the new one true.
  void SetStateCallback(platform::Event<void(bool down)> callback);
  void ClearStateCallback() { SetStateCallback({}); }

  QLabel* LabelMain = nullptr;
  QLabel* LabelAvailable = nullptr;
  QLabel* LabelSelected = nullptr;
  platform::VirtualStringTree* VSTAvailable = nullptr;
  platform::VirtualStringTree* VSTSelected = nullptr;
  TMFEdit* MFEdit1 = nullptr;
  TMFComboEdit* MFComboEdit1 = nullptr;
  TVSTEditor* VSTEditor1 = nullptr;
  QPushButton *BtnSelect = nullptr, *BtnUnselect = nullptr, *BtnAdd = nullptr, *BtnEdit = nullptr;
  QPushButton *BBtnMoveGlobalUp = nullptr, *BBtnMoveGlobalDown = nullptr, *BtnOK = nullptr, *BtnCancel = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  friend class VKX6UserList2Form;
  VKX6UserList2Form* controller_ = nullptr;
  platform::Event<void(bool)> stateCallback_;
};
