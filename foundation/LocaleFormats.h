#pragma once
#include "foundation/ZelFormatSettings.h"

// The date, time, number and currency formats of a language from its locale data: the system's
// data, else the language file's locale keys, else the defaults (names the previous settings
// had). Single characters come from the system's data alone. Texts are converted to the
// language's code page.
TZelFormatSettings LocaleFormatSettings(int lcid, const TZelFormatSettings& previous);
