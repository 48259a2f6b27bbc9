#include "foundation/ZelFormatSettings.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;
TZelFormatSettings g_settings;

} // namespace

TZelFormatSettings ZelFormatSettings()
{
  std::lock_guard lock(g_lock);
  return g_settings;
}

TZelFormatSettings SetZelFormatSettings(const TZelFormatSettings& settings)
{
  std::lock_guard lock(g_lock);
  return std::exchange(g_settings, settings);
}

namespace {

TZelLocaleFormats g_formats;

} // namespace

TZelLocaleFormats ZelLocaleFormats()
{
  std::lock_guard lock(g_lock);
  return g_formats;
}

TZelLocaleFormats SetZelLocaleFormats(const TZelLocaleFormats& formats)
{
  std::lock_guard lock(g_lock);
  return std::exchange(g_formats, formats);
}
