#pragma once
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormOptions.h"
#include "support/RunUntil.h"

#include <QComboBox>
#include <QString>
#include <gtest/gtest.h>

namespace kxtest {

// Chooses the running program's language by its name in the options window's list, as a user picks
// it: the choice applies at once; what it posted runs before the test looks.
inline void ChooseProgramLanguage(TFormMain& form, const char* name)
{
  QComboBox* languages = form.OptionsWindow().ComboLanguage;
  const int index = languages->findText(QString::fromUtf8(name));
  ASSERT_GE(index, 0) << name;
  languages->setCurrentIndex(index);
  RunUntil([] { return false; }, 20);
}

} // namespace kxtest
