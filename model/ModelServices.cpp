#include "model/ModelServices.h"

#include "foundation/ZelUtils.h"

#include <cstdio>
#include <utility>

namespace {
ModelServices g_services;
}

ModelServices SetModelServices(const ModelServices& services)
{
  return std::exchange(g_services, services);
}

const ModelServices& GetModelServices() { return g_services; }

namespace modelsvc {

void ErrorBox(const std::string& text)
{
  if (g_services.mainWindow) g_services.mainWindow->MessageBox(text, "Error", MB_ICONERROR);
  else DebugNote(text);
}

void AppBox(const std::string& text, int flags)
{
  if (g_services.mainWindow) g_services.mainWindow->AppMessageBox(text, flags);
  else DebugNote(text);
}

std::string Text(const std::string& section, const std::string& key, const std::string& def)
{
  ITextLookup* language = g_services.mainWindow ? g_services.mainWindow->Language() : nullptr;
  return language ? language->GetText(section, key, def) : def;
}

std::string SuffixedText(const std::string& section, const std::string& key, const std::string& def)
{
  ITextLookup* language = g_services.mainWindow ? g_services.mainWindow->Language() : nullptr;
  return language ? language->GetSuffixedText(section, key, def) : def;
}

// A missing options dialog counts as one whose optional controls are hidden.
bool ReadCheckingOn()
{
  IOptionsDialog* o = g_services.options;
  if (!o) return true;
  return o->ReadCheckChecked() || !o->UserLevelVisible() || o->UserLevelIndex() == 0;
}

bool SpoilCrc()
{
  IOptionsDialog* o = g_services.options;
  return o && o->SpoilCrcVisible() && o->SpoilCrcChecked();
}

bool WriteFull()
{
  IOptionsDialog* o = g_services.options;
  return !o || !o->WriteFullVisible() || o->WriteFullChecked();
}

} // namespace modelsvc

std::string DeviceTypeText(uint32_t typeCode)
{
  char buf[16];
  std::snprintf(buf, sizeof buf, "(%02X-%02X-%02X)", unsigned((typeCode >> 16) & 0xFF),
                unsigned((typeCode >> 8) & 0xFF), unsigned(typeCode & 0xFF));
  return buf;
}

std::string DefaultInternationalPrefix(const std::string& countryCode)
{
  return "+" + (countryCode.empty() ? std::string("420") : countryCode);
}
