#pragma once
#include <memory>

class TFormActionList;
class TFormChooseActionKindV2;
class TFormChooseMacro;
class TFormPhoneList;
class TFormUserList;
struct ActionServices;
struct ListWindows;

// The shared list dialogs and choosers of the device pages, created at start-up and kept for the
// whole run: while this object lives the pages, channel rows and action windows find them.
class ListDialogs {
public:
  ListDialogs();
  ~ListDialogs();
  ListDialogs(const ListDialogs&) = delete;
  ListDialogs& operator=(const ListDialogs&) = delete;

  // Lends the action-list window and the kind chooser to the action-list controllers.
  void Lend(ActionServices& services) const;
  // Lends the phone-list and user-list windows until these dialogs go.
  void Lend(ListWindows& windows);

  std::unique_ptr<TFormChooseActionKindV2> ChooseActionKind;
  std::unique_ptr<TFormChooseMacro> ChooseMacro;
  std::unique_ptr<TFormActionList> ActionList;
  std::unique_ptr<TFormPhoneList> PhoneList;
  std::unique_ptr<TFormUserList> UserList;

private:
  ListWindows* Lent_ = nullptr;
};
