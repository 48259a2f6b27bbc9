#pragma once
#include "foundation/ZelFormatSettings.h"

// Sets the separators and formats of a language from its locale data: the system's data, else the
// language file's locale keys, else the defaults (names keep what they held). Single characters
// come from the system's data alone. Texts are converted to the language's code page.
void LoadLocaleFormats(int lcid, TZelFormatSettings& separators, TZelLocaleFormats& formats);
