// The language-file reader and the lookup on arbitrary file contents: joining, indexing, wildcard
// keys, references (also looping ones) and the fallback chain.
#include "FuzzScaffold.h"
#include "foundation/LanguageLines.h"
#include "foundation/ZelLanguage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string bytes(fuzz::Text(data, size));
  QuickScanLanguageId(bytes);

  VZelLanguage language;
  language.CfgDirectory = "/nonexistent-kx-fuzz";
  language.StartupLanguages = {"\xEF\xBB\xBF[General]\r\nLanguageId=\"0x0405\"\r\n" + bytes};
  language.StartupAnyLanguages = {bytes, "\xEF\xBB\xBF[General]\r\nLanguageId=\"0\"\r\n" + bytes};
  language.Start();
  for (const char* section : {"FormMain", "FormMain.BRV", "Common", "General", "Texts", "", "["})
    for (const char* key : {"A", "Combo1_3", "DayOfWeekCombo_3", "LanguageId", "LOCALE_SDAYNAME1", "*", ""}) {
      language.GetText(section, key, "d\xE8");
      language.GetStoredTextEx(section, key, "d", 2, 0);
    }
  language.TranslateText("Hello");
  return 0;
}
