/*
 * Creates the shared dialogs and lends out plain pointers to them, while keeping the ownership.
 * The ListWindows object lent to is remembered and emptied on destruction, so it must outlive this
 * one.
 */
#include "lists/ui/ListDialogs.h"

#include "lists/ui/ActionHost.h"
#include "lists/ui/IListWindow.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/TFormChooseActionKindV2.h"
#include "lists/ui/TFormChooseMacro.h"
#include "lists/ui/TFormPhoneList.h"
#include "lists/ui/TFormUserList.h"

#include <QPointer>

namespace {
QPointer<TFormChooseMacro> g_macroChooser;
} // namespace

TFormChooseMacro* MacroChooser() { return g_macroChooser.data(); }

ListDialogs::ListDialogs()
    : ChooseActionKind(std::make_unique<TFormChooseActionKindV2>()), ChooseMacro(std::make_unique<TFormChooseMacro>()),
      ActionList(std::make_unique<TFormActionList>()), PhoneList(std::make_unique<TFormPhoneList>()), UserList(std::make_unique<TFormUserList>())
{
  g_macroChooser = ChooseMacro.get();
}

ListDialogs::~ListDialogs()
{
  // Emptied first, so nobody finds a window through it while the windows are being destroyed.
  if (Lent_) *Lent_ = {};
  // The windows go before the choosers they may ask.
  ActionList.reset();
  PhoneList.reset();
  UserList.reset();
}

void ListDialogs::Lend(ListWindows& windows)
{
  windows = {PhoneList.get(), UserList.get()};
  Lent_ = &windows;
}

void ListDialogs::Lend(ActionServices& services) const
{
  // Nothing to remember here: these QPointer members turn null by themselves when the windows go.
  services.window = ActionList.get();
  services.kindChooser = ChooseActionKind.get();
}
