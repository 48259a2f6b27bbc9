#include "lists/ui/ListDialogs.h"

#include "lists/ui/ActionHost.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/TFormChooseActionKindV2.h"
#include "lists/ui/TFormChooseMacro.h"
#include "lists/ui/TFormPhoneList.h"
#include "lists/ui/TFormUserList.h"

#include <QPointer>

namespace {
QPointer<TFormChooseActionKindV2> g_kindChooser;
QPointer<TFormChooseMacro> g_macroChooser;
} // namespace

TFormChooseActionKindV2* ActionKindChooser() { return g_kindChooser.data(); }
TFormChooseMacro* MacroChooser() { return g_macroChooser.data(); }

ListDialogs::ListDialogs()
    : ChooseActionKind(std::make_unique<TFormChooseActionKindV2>()), ChooseMacro(std::make_unique<TFormChooseMacro>()),
      ActionList(std::make_unique<TFormActionList>()), PhoneList(std::make_unique<TFormPhoneList>()), UserList(std::make_unique<TFormUserList>())
{
  SetUserListWindow(UserList.get());
  SetPhoneListWindow(PhoneList.get());
  g_kindChooser = ChooseActionKind.get();
  g_macroChooser = ChooseMacro.get();
  SetActionListWindow(ActionList.get());
}

ListDialogs::~ListDialogs()
{
  // The windows go before the choosers they may ask.
  ActionList.reset();
  SetActionListWindow(nullptr);
  PhoneList.reset();
  UserList.reset();
}
