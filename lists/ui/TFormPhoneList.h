#pragma once
#include "lists/PhoneListText.h"
#include "lists/VPhoneList.h"
#include "lists/ui/IListWindow.h"
#include "platform/ui/Form.h"

#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFormPhoneList;
namespace platform {
class VirtualStringTree;
}

// Binds one phone list to the shared phone-list dialog; the list owns it.
class VPL2TListView : public VPhoneListView {
public:
  explicit VPL2TListView(VPhoneList& list);
  ~VPL2TListView() override;

  // Attaches the list to the dialog and fills the dialog's list view.
  void AttachForm(TFormPhoneList* form);
  // Gives the dialog the close callback and the caption, and shows it.
  void OpenForm(std::function<void(bool open)> closeCallback);
  // Refills the dialog's list view when the dialog shows this list.
  void Fill();
  void Refill() override { Fill(); }

  VPhoneList& List() const { return List_; }

private:
  VPhoneList& List_;
  QPointer<TFormPhoneList> Form_;
};

// The one dialog in which the user edits a phone list: every change goes to the list at once
// (there is no cancel; OK only closes). Not modal, stays on top, shows one list at a time.
class TFormPhoneList : public platform::Form, public IListWindow {
  Q_OBJECT
public:
  explicit TFormPhoneList(QWidget* parent = nullptr);
  ~TFormPhoneList() override;

  bool Shows(const VSetting* list) const override { return list && list == List_; }
  // Finds or makes the list's binding, attaches it and shows the dialog.
  void Open(VSetting* list, std::function<void(bool open)> onOpen) override;

  void Attach(VPhoneList* list, VPL2TListView* binding);
  // The previous callback hears false, the new one (when there is one) true.
  void SetCloseCallback(std::function<void(bool open)> callback);
  void SetCaption();
  // Starts a new entry: the first item without a caption, else a new one at the end.
  void NewEntry();
  // Replaces the items (the binding's fill).
  void SetItems(std::vector<PhoneLine> items);

  void AddClick();
  void RemoveClick();
  void RemoveAllClick();
  void MoveUp();
  void MoveDown();
  void CopyClick();
  void PasteClick();

  VPhoneList* List() const { return List_; }
  int EditPosition() const { return EditPos; }
  const std::vector<PhoneLine>& Items() const { return Items_; }

  platform::VirtualStringTree* ListView1 = nullptr;
  QLabel* LabelPhone = nullptr;
  QLineEdit* EditPhone = nullptr;
  QPushButton *BtnAdd = nullptr, *BtnRem = nullptr, *BtnRemAll = nullptr, *BtnCopy = nullptr, *BtnPaste = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SelectionChanged();
  void EditChanged();
  void ShowInEdit(const std::string& text);
  void EnableEdit(bool enabled);
  void Move(bool up);
  void RemoveRows(bool all);
  void SetRowCount();
  std::vector<bool> SelectedRows() const;
  void Select(int row, bool selected);

  int EditPos = -1;
  VPhoneList* List_ = nullptr;
  VPL2TListView* Binding_ = nullptr;
  std::function<void(bool)> CloseCallback;
  std::vector<PhoneLine> Items_;
  // Set while the dialog itself writes into the phone edit.
  int Showing = 0;
};
