#pragma once
#include "foundation/ZelFormatSettings.h"
#include "platform/UiText.h"

namespace kxtest {

// Puts back the user-interface code page and the format settings that a started language (or a
// main window that starts one) installs for the whole process.
class LanguageState {
public:
  LanguageState() : codePage_(platform::UiCodePage()), format_(ZelFormatSettings()) {}
  ~LanguageState()
  {
    platform::SetUiCodePage(codePage_);
    SetZelFormatSettings(format_);
  }
  LanguageState(const LanguageState&) = delete;
  LanguageState& operator=(const LanguageState&) = delete;

private:
  int codePage_;
  TZelFormatSettings format_;
};

} // namespace kxtest
