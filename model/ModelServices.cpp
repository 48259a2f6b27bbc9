/*
 * Keeps one process-wide set of service pointers and gives the model helpers for boxes, texts and
 * options that work on it. Each helper tests the pointer it needs and falls back to a notice, the
 * default text or a fixed answer, so the model can run without a window or a dialog. UTF-8
 * defaults pass through UiDefaultLossy before the look-up, while the OrUi forms take defaults
 * already converted. The services are borrowed: nothing here deletes them.
 */
#include "model/ModelServices.h"

#include "platform/CodePage.h"
#include "foundation/Utf8Text.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ZelUtils.h"
#include "platform/UiText.h"

#include <cstdio>
#include <utility>

namespace {
ModelServices g_services;
}

ModelServices SetModelServices(const ModelServices& services)
{
  // The whole set is replaced, so a member left null in the new one switches that service off; the
  // returned set lets a caller restore the old state.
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

namespace {
ITextLookup* Language() { return g_services.mainWindow ? g_services.mainWindow->Language() : nullptr; }
} // namespace

std::string UiDefaultLossy(const std::string& defaultUtf8)
{
  // A purely ASCII default needs no conversion; the first byte from 0x80 up sends the whole text
  // through it.
  for (unsigned char c : defaultUtf8)
    if (c >= 0x80) return WideToCodePage(Utf8ToWide(defaultUtf8), platform::UiCodePage());
  return defaultUtf8;
}

std::string SuffixedText(const std::string& section, const std::string& key, const std::string& defaultUtf8)
{
  return SuffixedTextOrUi(section, key, UiDefaultLossy(defaultUtf8));
}

std::string SuffixedTextEx(const std::string& section, const std::string& key, const std::string& defaultUtf8,
                           int index)
{
  return SuffixedText(section, key + "_" + std::to_string(index), defaultUtf8);
}

int ItemOfAnyLanguage(const std::string& section, const std::string& key, const std::string& textUtf8, int items)
{
  VZelLanguage* language = VZelLanguage::ProcessLanguage();
  if (!language || textUtf8.empty()) return -1;
  // Languages form the outer loop, so a text that stands for different items in two languages
  // gives the item of the earlier language.
  for (int i = 0; i < language->LanguageCount(); ++i) {
    const LanguageRecord* record = language->Language(i);
    if (!record) continue;
    for (int item = 0; item < items; ++item) {
      const std::string stored = language->GetStoredTextEx(section, key, "", item, record->LanguageId);
      // Both sides are compared as UTF-8, so a text stored in its language's code page is
      // converted first.
      const std::string utf8 = record->Utf8 ? stored : WideToUtf8(VZelLanguage::StrToWide(stored, record->LanguageId));
      if (!utf8.empty() && utf8 == textUtf8) return item;
    }
  }
  return -1;
}

std::string Text(const std::string& section, const std::string& key, const std::string& defaultUtf8)
{
  return TextOrUi(section, key, UiDefaultLossy(defaultUtf8));
}

std::string TextOrUi(const std::string& section, const std::string& key, const std::string& defaultUi)
{
  ITextLookup* language = Language();
  return language ? language->GetText(section, key, defaultUi) : defaultUi;
}

std::string SuffixedTextOrUi(const std::string& section, const std::string& key, const std::string& defaultUi)
{
  ITextLookup* language = Language();
  return language ? language->GetSuffixedText(section, key, defaultUi) : defaultUi;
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
  // Without a dialog this is false, while ReadCheckingOn and WriteFull are then true.
  return o && o->SpoilCrcVisible() && o->SpoilCrcChecked();
}

bool WriteFull()
{
  IOptionsDialog* o = g_services.options;
  return !o || !o->WriteFullVisible() || o->WriteFullChecked();
}

bool ConfigurationSaved() { return g_services.mainWindow && g_services.mainWindow->IsSaved(); }

void PutBackSavedMark(bool savedAtOpen)
{
  // False leaves the present mark alone; it never marks the configuration as changed.
  if (savedAtOpen && g_services.mainWindow) g_services.mainWindow->SetSaved(true);
}

} // namespace modelsvc

std::string DeviceTypeText(uint32_t typeCode)
{
  char buf[16];
  // 0x010203 gives "(01-02-03)"; bits above the low 24 are dropped.
  std::snprintf(buf, sizeof buf, "(%02X-%02X-%02X)", unsigned((typeCode >> 16) & 0xFF),
                unsigned((typeCode >> 8) & 0xFF), unsigned(typeCode & 0xFF));
  return buf;
}

std::string DeviceVersionText(int major, int minor)
{
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d.%02d", major, minor);
  return buf;
}

std::string DefaultInternationalPrefix(const std::string& countryCode)
{
  return "+" + (countryCode.empty() ? std::string("420") : countryCode);
}
