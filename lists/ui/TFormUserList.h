#pragma once
#include "lists/ui/IListWindow.h"
#include "model/VSetting.h"
#include "platform/ui/Form.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TFormUserList;
class VGlobalUserList2VTV;
class VUserList;
namespace platform {
class VirtualStringTree;
}

// Binds one per-event user list to the shared user-list dialog; the list owns it.
class VUserList2VTV : public VSetting {
public:
  // window: the shared dialog the page's button opens (none: the button does nothing).
  VUserList2VTV(VUserList& list, TFormUserList* window = nullptr);
  ~VUserList2VTV() override;

  // Detaches whatever the dialog shows; with a dialog, attaches this list to it and shows it.
  void SetFormAttached(TFormUserList* form);
  void OpenForm(std::function<void(bool open)> closeCallback);
  // The click handler of a page's button: opens the shared dialog on this list.
  void OpenClick();
  std::string GetCaption() const;
  VUserList& List() const { return List_; }
  bool Attached() const { return Form_ != nullptr; }

  bool ShowValue() override;
  bool ControlDiffers(bool strict) override;
  bool LanguageChanged() override;

private:
  friend class TFormUserList;
  VUserList& List_;
  QPointer<TFormUserList> Form_;
  QPointer<TFormUserList> Window_;
};

// The dialog shared by all per-event user lists: the users of the global table on the left (edited
// in place, added and removed there), the list's members on the right, and buttons to move users
// across. Every change goes to the list at once; not modal, stays on top.
class TFormUserList : public platform::Form, public IListWindow {
  Q_OBJECT
public:
  explicit TFormUserList(QWidget* parent = nullptr);
  ~TFormUserList() override;

  bool Shows(const VSetting* list) const override;
  // Finds or makes the list's binding, attaches it and shows the dialog.
  void Open(VSetting* list, std::function<void(bool open)> onOpen) override;

  void Attach(VUserList* list, VUserList2VTV* binding);
  // The previous callback hears false, the new one true.
  void SetCloseCallback(std::function<void(bool open)> callback);
  // Both trees follow the table and the list.
  void UpdateCounts();

  void AddAll();
  void AddSelected();
  void RemoveSelected();
  void RemoveAll();
  void CopyClick();
  void PasteClick();

  VUserList* List() const { return List_; }

  QLabel *LabelGlobalUList = nullptr, *LabelUList = nullptr;
  platform::VirtualStringTree *VST = nullptr, *VST2 = nullptr;
  QPushButton *BtnAddAll = nullptr, *BtnAddSel = nullptr, *BtnRemSel = nullptr, *BtnRemAll = nullptr;
  QPushButton *BtnAdd = nullptr, *BtnRem = nullptr, *BtnEdit = nullptr, *BtnCopy = nullptr, *BtnPaste = nullptr;
  QPushButton* BtnOk = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The moves offer only what there is to move.
  void UpdateMoveButtons();
  void Hook();
  void Unhook();
  void ReleaseCallback();
  void AddMembers(bool all);
  VUserList& Attached(const char* where) const;

  VUserList* List_ = nullptr;
  VUserList2VTV* Binding_ = nullptr;
  std::unique_ptr<VGlobalUserList2VTV> Users_;
  std::function<void(bool)> CloseCallback;
  bool Closing = false;
};
