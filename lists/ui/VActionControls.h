#pragma once
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QWidget;
class TActionMemo;
class VActionWithUsers;
class VKX6UserList2Form;
struct ActionServices;

// Binds an action to the controls it is edited in: a description label, the text memo, the preview
// or play button and the users button, which opens the action's user picker. While the picker is
// open the action edits itself in the picker's own label, memo and button and goes back to the
// previous controls when it closes. The action list's window controller owns one per action it
// shows and drops it (without touching the action) when the action is freed.
class VActionControls {
public:
  VActionControls(VActionWithUsers& action, const ActionServices& services);
  ~VActionControls();
  VActionControls(const VActionControls&) = delete;
  VActionControls& operator=(const VActionControls&) = delete;

  // Any control may be null; the previous ones are released first. Without a users button the
  // picker controller goes (and the picker window closes when it is on screen).
  void AttachControls(QLabel* label, TActionMemo* memo, QWidget* extra, QAbstractButton* button,
                      QAbstractButton* usersButton);
  void ShowDescription();
  // Opens the user picker, when the action has a users button; `cancelled` runs when it closes
  // without OK.
  void OpenEditor(std::function<void()> cancelled = {});
  // The picker opens (true) or closes.
  void SwitchToDialog(bool open);
  // The preview or play button.
  void ButtonClick();


private:
  class PickerController;
  void FreePicker();
  void Release();

  VActionWithUsers& Action;
  const ActionServices& Services;
  QPointer<QLabel> Label;
  QPointer<TActionMemo> Memo;
  QPointer<QAbstractButton> Button, UsersButton;
  // The controls bound before the picker window took the action over.
  QPointer<QLabel> AsideLabel;
  QPointer<TActionMemo> AsideMemo;
  QPointer<QAbstractButton> AsideButton;
  bool Aside = false;
  VKX6UserList2Form* Picker_ = nullptr;
};
