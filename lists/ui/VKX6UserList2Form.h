#pragma once
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/VKX6mgul2VT.h"

#include <QIcon>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <string>

class QAbstractButton;
class TFormKX6UserList;
class VActionWithUsers;

// The window class a picker controller shows: its class name and how to make one.
struct TPickerFormClass {
  std::string Name = "TFormKX6UserList";
  std::function<TFormKX6UserList*()> Create;
};
// The plain picker window class.
TPickerFormClass PlainPickerFormClass();
// The shared picker window, if one exists.
TFormKX6UserList* SharedPickerWindow();
// At program end: closes and frees the shared window (never from one of its own handlers).
void FreeSharedPickerWindow();

// Opens the picker for one subset from a button: while the window is open the controller binds its
// list of all users as the page's user tree is bound, and the button shows its pressed glyph.
class VKX6UserList2Form : public VKX6mgul2VT {
public:
  // owner: the named subset (or action list) whose texts and changes count; action: the action whose
  // users are picked, or none.
  VKX6UserList2Form(TPickerFormClass formClass, VSetting* owner, VMostGlobalUserList& table, int subsetIndex,
                    VActionWithUsers* action, QAbstractButton* button, std::string pressedGlyph,
                    std::string normalGlyph);
  ~VKX6UserList2Form() override;

  void ButtonClick();
  void ShowPicker(bool open);
  void OpenWindow();
  void ButtonState(bool down);
  bool IsOpen() const { return Open_; }
  TFormKX6UserList* Window() const { return Window_.data(); }
  int SubsetIndex() const { return SubsetIndex_; }
  // Told when the window opens and closes.
  platform::Event<void(bool open)> OnOpenClose;
  // Told after the window closed without OK (Cancel, Escape, its close box), its changes taken back.
  platform::Event<void()> OnCancelled;

  virtual void SaveUsers();
  virtual void RestoreUsers();
  void RequestAccept() override;
  void RequestRevert() override;
  void ChildChanged(VSetting* child, bool force) override;
  bool IsAccepted() const override;
  bool LanguageChanged() override;
  void UpdateUserCount() override;
  void UserTreeDblClick() override;
  void UserTreeChange() override;

  // Window buttons.
  void SelectUsers();
  void UnselectUsers();
  void OkClick();
  // The window is closing (OK, Cancel, Escape or its close box).
  void WindowClosing();
  // The window is being destroyed under the controller.
  void WindowGone();

private:
  void AppendMembers(const std::vector<int>& users);

  TPickerFormClass FormClass_;
  QPointer<TFormKX6UserList> Window_;
  QPointer<QAbstractButton> Button_;
  QMetaObject::Connection ButtonConnection_;
  bool Open_ = false;
  // OK was pressed; else the window's close is a Cancel.
  bool Taken_ = false;
  // The configuration had no unsaved change when the window opened.
  bool SavedAtOpen_ = false;
  // The users and lists when the window opened: the window adds and edits users too.
  TMostGlobalTableState TableAtOpen_;
  // What the button showed before the window pressed it.
  QIcon IconAtOpen_;
  QVariant GlyphAtOpen_;
  VActionWithUsers* Action_;
  int SubsetIndex_;
  std::string PressedGlyph_, NormalGlyph_;
};
