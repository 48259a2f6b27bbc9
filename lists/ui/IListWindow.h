#pragma once
#include <functional>

class VSetting;

// A shared window that edits one list at a time (the phone-list and the user-list dialogs). The
// channel rows open it from their buttons and show their button pressed while it shows their list.
class IListWindow {
public:
  virtual ~IListWindow() = default;
  virtual bool Shows(const VSetting* list) const = 0;
  // Attaches the list and shows the window. onOpen(true) is called at once and onOpen(false) when
  // the window closes or takes another list; a callback given before is called with false first.
  virtual void Open(VSetting* list, std::function<void(bool open)> onOpen) = 0;
};

// The shared windows the channel rows and the analog dialogs open; either may be missing. The
// program's services object holds one; the shared dialogs fill it and empty it again when they go.
struct ListWindows {
  IListWindow* phones = nullptr;
  IListWindow* users = nullptr;
};
