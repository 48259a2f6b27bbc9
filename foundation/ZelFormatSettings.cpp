/*
 * Keeps the process-wide format settings behind one mutex. Readers get a copy made under the lock,
 * and installers swap in a whole value and receive the old one, so no caller holds a reference
 * into shared state.
 */
#include "foundation/ZelFormatSettings.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
TZelFormatSettings g_settings;
TZelLocaleFormats g_formats;

template <class T> T Read(const T& value)
{
  std::lock_guard lock(g_lock);
  return value;
}

template <class T> T Exchange(T& value, const T& next)
{
  std::lock_guard lock(g_lock);
  return std::exchange(value, next);
}

} // namespace

TZelFormatSettings ZelFormatSettings() { return Read(g_settings); }

TZelFormatSettings SetZelFormatSettings(const TZelFormatSettings& settings) { return Exchange(g_settings, settings); }

TZelLocaleFormats ZelLocaleFormats() { return Read(g_formats); }

TZelLocaleFormats SetZelLocaleFormats(const TZelLocaleFormats& formats) { return Exchange(g_formats, formats); }
