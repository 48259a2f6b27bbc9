/*
 * Ties a page button to one item of a dialog that the whole run shares: a click asks the dialog to
 * open the item, and the dialog's callback then moves the button down or up. The dialogs are
 * reached through two plain pointers that are looked up again at each use, so a controller made
 * before its window is installed works afterwards. A property on the button records which
 * controller attached it last, and a controller checks that mark before it changes the button.
 */
#include "devices/a-series/ui/DialogButtons.h"

#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "foundation/ZelFormat.h"
#include "lists/VActionList.h"
#include "model/ModelServices.h"
#include "model/ui/ControlBinding.h"
#include "platform/DebugNote.h"
#include "platform/UiText.h"

#include <QAbstractButton>
#include <exception>

namespace {
IListWindow* g_actionListWindow = nullptr;
IAnalogDetailsWindows* g_analogWindows = nullptr;
const char* const kOwnerProperty = "DialogButtonOwner";
} // namespace

IListWindow* ActionListWindow() { return g_actionListWindow; }

// Returns the window that was set before, so a caller can put it back. Only the pointer is stored;
// nothing is freed here.
IListWindow* SetActionListWindow(IListWindow* window)
{
  IListWindow* previous = g_actionListWindow;
  g_actionListWindow = window;
  return previous;
}

IAnalogDetailsWindows* AnalogDetailsWindows() { return g_analogWindows; }

IAnalogDetailsWindows* SetAnalogDetailsWindows(IAnalogDetailsWindows* windows)
{
  IAnalogDetailsWindows* previous = g_analogWindows;
  g_analogWindows = windows;
  return previous;
}

VDialogButton::VDialogButton(Target target) : Target_(std::move(target)) {}

// The shared cell is emptied first, so a click or dialog callback that still holds it finds null.
VDialogButton::~VDialogButton()
{
  *Self_ = nullptr;
  AttachButton(nullptr);
}

// Button_ alone proves nothing, because another controller may have marked the same button since.
// A null button is never held.
bool VDialogButton::Holds(const QAbstractButton* button) const
{
  return button && button->property(kOwnerProperty).value<quintptr>() == quintptr(this);
}

void VDialogButton::AttachButton(QAbstractButton* button)
{
  if (QAbstractButton* old = Button_.data(); old && Holds(old)) {
    QObject::disconnect(Clicked_);
    old->setProperty(kOwnerProperty, QVariant());
    old->setChecked(false);
  }
  Button_ = button;
  if (!button) return;
  if (QAbstractButton* b = button) {
    b->setProperty(kOwnerProperty, QVariant::fromValue(quintptr(this)));
    b->setCheckable(true);
    b->setToolTip(platform::UiToQString(Target_.hint ? Target_.hint() : std::string()));
    b->setEnabled(Enabled_);
    // The dialog may already show this item when the button arrives, so it is asked.
    Down_ = Target_.shown && Target_.shown();
    b->setChecked(Down_);
    // The button is the context object, so the connection ends with it. Exceptions stop here
    // because Qt does not support them passing through signal delivery.
    Clicked_ = QObject::connect(b, &QAbstractButton::clicked, b, [self = Self_] {
      try {
        if (*self) (*self)->Click();
      } catch (const std::exception& e) {
        DebugNote(std::string("page button: ") + e.what());
      }
    });
  }
}

// Kept even without a button; AttachButton applies it to the next one.
void VDialogButton::SetEnabled(bool enabled)
{
  Enabled_ = enabled;
  if (Holds(Button_)) Button_->setEnabled(enabled);
}

void VDialogButton::ShowDown(bool down)
{
  Down_ = down;
  if (Holds(Button_)) Button_->setChecked(down);
}

void VDialogButton::Click()
{
  // What the user typed into the focused edit counts before the dialog takes the item.
  if (Holds(Button_)) CommitFocusedEdit(Button_);
  // The click has already toggled the checkable button, so with nothing to open it is put back up.
  if (!Target_.open) {
    ShowDown(false);
    return;
  }
  // Locking can succeed even after the destructor, as a click handler may still hold the cell;
  // hence the second test for null.
  std::weak_ptr<VDialogButton*> weak = Self_;
  Target_.open([weak](bool open) {
    if (auto self = weak.lock(); self && *self) (*self)->ShowDown(open);
  });
}

// The list is captured by reference and must outlive the controller. Without an installed window
// onOpen(false) raises the button again at once.
std::unique_ptr<VDialogButton> VDialogButton::ForActionList(VActionList& list)
{
  return std::make_unique<VDialogButton>(Target{
      [&list] { return list.GetCaption(); },
      [&list] { return ActionListWindow() && ActionListWindow()->Shows(&list); },
      [&list](std::function<void(bool)> onOpen) {
        if (IListWindow* w = ActionListWindow()) w->Open(&list, std::move(onOpen));
        else onOpen(false);
      }});
}

std::unique_ptr<VDialogButton> VDialogButton::ForAnalogInput(VOneAnaInput7& input)
{
  return std::make_unique<VDialogButton>(Target{
      [&input] {
        // Numbers in the hint count from 1: input 0 reads as 1.
        return FormatArgs(modelsvc::SuffixedText("EEPROM", "HintAnaInDetails", "Podrobnosti pro analogový vstup %1"),
                          {input.Number + 1});
      },
      [&input] { return AnalogDetailsWindows() && AnalogDetailsWindows()->ShowsInput(input); },
      [&input](std::function<void(bool)> onOpen) {
        if (IAnalogDetailsWindows* w = AnalogDetailsWindows()) w->ShowInput(input, std::move(onOpen));
        else onOpen(false);
      }});
}

std::unique_ptr<VDialogButton> VDialogButton::ForAnalogOutput(VOneAnaOutput7& output)
{
  return std::make_unique<VDialogButton>(Target{
      [&output] {
        return FormatArgs(modelsvc::SuffixedText("EEPROM", "HintAnaOutDetails", "Podrobnosti pro analogový výstup %1"),
                          {output.Number + 1});
      },
      [&output] { return AnalogDetailsWindows() && AnalogDetailsWindows()->ShowsOutput(output); },
      [&output](std::function<void(bool)> onOpen) {
        if (IAnalogDetailsWindows* w = AnalogDetailsWindows()) w->ShowOutput(output, std::move(onOpen));
        else onOpen(false);
      }});
}
