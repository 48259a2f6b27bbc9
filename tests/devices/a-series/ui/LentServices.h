#pragma once
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "controller/ui/AppServices.h"
#include "lists/ui/ListDialogs.h"

namespace kxtest {

// The services a frame gets in the program, lent by the shared dialogs a test makes.
inline AppServices LentServices(const ListDialogs& lists, TFormAnaIn7* input = nullptr, TFormAnaOut7* output = nullptr)
{
  AppServices s;
  lists.Lend(s.actions);
  s.analogInput = input;
  s.analogOutput = output;
  return s;
}

} // namespace kxtest
