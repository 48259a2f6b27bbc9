/*
 * Turns a message box result into its button's caption: the matching row's key and Czech text go
 * to the process language's GetUtf8Text under "Common". With no process language, or a result the
 * table does not list, the string is empty.
 */
#include "foundation/ui/MessageBoxButtons.h"

#include "foundation/ZelLanguage.h"
#include "platform/MessageBox.h"

std::string LanguageButtonTextUtf8(int result)
{
  VZelLanguage* language = VZelLanguage::ProcessLanguage();
  if (!language) return {};
  struct Caption {
    int result;
    const char* key;
    const char* czech;
  };
  static const Caption captions[] = {{platform::IDOK, "OK", "OK"},          {platform::IDCANCEL, "Cancel", "Storno"},
                                     {platform::IDABORT, "Abort", "Přerušit"}, {platform::IDRETRY, "Retry", "Opakovat"},
                                     {platform::IDIGNORE, "Ignore", "Ignorovat"}, {platform::IDYES, "Yes", "Ano"},
                                     {platform::IDNO, "No", "Ne"}};
  for (const Caption& c : captions)
    if (c.result == result) return language->GetUtf8Text("Common", c.key, c.czech);
  return {};
}
