#pragma once
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormOptions.h"
#include "support/RunUntil.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>

namespace kxtest {

// Lets the program catch up with a change: once it runs, until two main ticks have passed (what
// the change posted and what a tick does after it have run, however slow the machine), else until
// what was posted has run.
inline void SettleProgram(TFormMain& form)
{
  if (!form.IsRunning()) {
    QCoreApplication::processEvents();
    return;
  }
  const uint64_t ticks = form.TicksRun();
  RunUntil([&] { return form.TicksRun() >= ticks + 2; }, 60000);
}

// Chooses the running program's language by its name in the options window's list, as a user picks
// it: the choice applies at once; what it posted runs before the test looks.
inline void ChooseProgramLanguage(TFormMain& form, const char* name)
{
  QComboBox* languages = form.OptionsWindow().ComboLanguage;
  const int index = languages->findText(QString::fromUtf8(name));
  ASSERT_GE(index, 0) << name;
  languages->setCurrentIndex(index);
  SettleProgram(form);
}

} // namespace kxtest
