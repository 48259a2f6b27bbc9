#pragma once

// Separators that number, time and date texts use. The language layer installs the active
// language's values; until then they are the neutral defaults. Nothing here reads the C locale.
struct TZelFormatSettings {
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
};

// A copy of the settings in force; safe on any thread.
TZelFormatSettings ZelFormatSettings();
// Installs new settings and gives back the previous ones.
TZelFormatSettings SetZelFormatSettings(const TZelFormatSettings& settings);
