#pragma once
#include "lists/ui/IListWindow.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class VActionList;
class VOneAnaInput7;
class VOneAnaOutput7;

// The window that edits one action list at a time (one for the whole run, made with the lists
// dialogs); none until the program installs it.
IListWindow* ActionListWindow();
IListWindow* SetActionListWindow(IListWindow* window);

// The analog-input and analog-output dialogs, one of each for the whole run; none until installed.
// Each shows one item at a time; onOpen(true) is called at once and onOpen(false) when the dialog
// closes or takes another item.
class IAnalogDetailsWindows {
public:
  virtual ~IAnalogDetailsWindows() = default;
  virtual bool ShowsInput(const VOneAnaInput7& input) const = 0;
  virtual void ShowInput(VOneAnaInput7& input, std::function<void(bool open)> onOpen) = 0;
  virtual bool ShowsOutput(const VOneAnaOutput7& output) const = 0;
  virtual void ShowOutput(VOneAnaOutput7& output, std::function<void(bool open)> onOpen) = 0;
};
IAnalogDetailsWindows* AnalogDetailsWindows();
IAnalogDetailsWindows* SetAnalogDetailsWindows(IAnalogDetailsWindows* windows);

// The controller of a page button that opens one item in a shared dialog: the button carries the
// item's hint, is down while the dialog shows the item, and opens it there when clicked. Rows move
// buttons between controllers as they scroll; a controller only touches the button it holds.
class VDialogButton {
public:
  struct Target {
    std::function<std::string()> hint;  // 8-bit, asked at each attach
    std::function<bool()> shown;        // the dialog shows the item now
    std::function<void(std::function<void(bool)>)> open;
  };
  explicit VDialogButton(Target target);
  ~VDialogButton();
  VDialogButton(const VDialogButton&) = delete;
  VDialogButton& operator=(const VDialogButton&) = delete;

  // The button to drive, or nullptr to let go of the present one.
  void AttachButton(QAbstractButton* button);
  void SetEnabled(bool enabled);
  void Click();

  // The controllers of an action list and of the analog items' details.
  static std::unique_ptr<VDialogButton> ForActionList(VActionList& list);
  static std::unique_ptr<VDialogButton> ForAnalogInput(VOneAnaInput7& input);
  static std::unique_ptr<VDialogButton> ForAnalogOutput(VOneAnaOutput7& output);

private:
  bool Holds(const QAbstractButton* button) const;
  void ShowDown(bool down);

  Target Target_;
  QPointer<QAbstractButton> Button_;
  QMetaObject::Connection Clicked_;
  bool Enabled_ = true;
  bool Down_ = false;
  // Outlives the controller in the dialog's callback, which then does nothing.
  std::shared_ptr<VDialogButton*> Self_ = std::make_shared<VDialogButton*>(this);
};
