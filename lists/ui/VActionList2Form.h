#pragma once
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/ActionHost.h"
#include "platform/Event.h"

#include <QPointer>

#include <map>
#include <memory>
#include <string>

class QAbstractButton;
class TFormActionList;
class VActionControls;
namespace platform {
struct VirtualNode;
}

// Binds an action list to the speed buttons of a device page and, while it is open, to the shared
// action-list window. The buttons show by their glyph whether the list holds actions, and are
// pressed and red while the window shows this list. The list owns the controller.
class VActionList2Form : public VActionListDependant {
public:
  // Glyph states.
  enum { GlyphUnknown = -1, GlyphEmpty = 0, GlyphActions = 1, GlyphOpen = 2 };

  // Registers itself with the list, which owns it from then on; the services outlive the list.
  static VActionList2Form& Create(VActionList& list, QAbstractButton* firstButton, const ActionServices& services);
  ~VActionList2Form() override;

  VActionList& List() const { return List_; }
  void AttachButton(QAbstractButton* button);
  void AttachSecondButton(QAbstractButton* button);
  void SetEnabled(bool enabled);
  bool IsListEmpty();
  bool IsOpen() const { return Open_; }

  void ButtonClick();
  void SetOpen(bool open);
  // The window's Cancel: the list and the change mark go back to what they were when it opened.
  void Cancel();
  void SetButtonsDown(bool down);
  void UpdateGlyph();
  void Refill();
  VAction* DetailAction() const { return Detail_; }
  VActionControls* ControlsOf(VAction* action);

  // Window handlers, hooked while the window is open for this controller.
  void AddClick();
  void RemoveClick();
  void EnabledClick();
  void MoveUp();
  void MoveDown();
  void FocusChanged(platform::VirtualNode* node);
  void SelectionChanged();
  void DblClick();

  void ChildChanged(VSetting* child, bool force) override;
  bool IsAccepted() const override;
  bool LanguageChanged() override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return false; }
  bool Accept() override { return false; }
  bool Revert() override { return false; }
  void ActionRemoved(VAction* action) override;

private:
  VActionList2Form(VActionList& list, QAbstractButton* firstButton, const ActionServices& services);
  void Rebind(QPointer<QAbstractButton>& slot, QAbstractButton* button);
  bool Working(const char* where) const;
  void Move(bool up);
  void DetachDetail();
  // A new action whose editor was cancelled goes, and the change mark goes back to `savedBefore`.
  void DropNewAction(VAction* action, bool savedBefore);

  VActionList& List_;
  const ActionServices& Services_;
  QPointer<QAbstractButton> Button1, Button2;
  QPointer<TFormActionList> Window_;
  bool Open_ = false;
  // The configuration had no unsaved change when the window opened.
  bool SavedAtOpen_ = false;
  // The users and lists when the window opened: its editors add and edit users too.
  TMostGlobalTableState TableAtOpen_;
  // Posted calls run only while the controller lives.
  std::shared_ptr<int> Life_ = std::make_shared<int>(0);
  bool Enabled_ = true;
  int Glyph_ = GlyphUnknown;
  // Set while the controller itself moves the selection and focus.
  bool Quiet_ = false;
  VAction* Detail_ = nullptr;
  std::map<VAction*, std::unique_ptr<VActionControls>> Controls_;
};
