// The message boxes' buttons speak the process's language.
#include "foundation/ZelLanguage.h"
#include "foundation/ui/MessageBoxButtons.h"
#include "platform/MessageBox.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxButtons, CaptionsComeFromTheLanguage)
{
  // Locals are destroyed in reverse order, so the language object goes before the two support
  // objects set up ahead of it.
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  VZelLanguage language;
  language.Start();
  struct Case {
    const char* language;
    const char* yes;
    const char* no;
    const char* cancel;
  };
  // Switching from Swedish to English on one object shows that the captions follow a change of
  // language; OK reads the same in both.
  for (const Case& c : {Case{"Svenska", "Ja", "Nej", "Avbryt"}, Case{"English", "Yes", "No", "Cancel"}}) {
    language.SelectLanguageByName(c.language);
    EXPECT_EQ(LanguageButtonTextUtf8(platform::IDYES), c.yes) << c.language;
    EXPECT_EQ(LanguageButtonTextUtf8(platform::IDNO), c.no) << c.language;
    EXPECT_EQ(LanguageButtonTextUtf8(platform::IDCANCEL), c.cancel) << c.language;
    EXPECT_EQ(LanguageButtonTextUtf8(platform::IDOK), "OK") << c.language;
  }
}

} // namespace
