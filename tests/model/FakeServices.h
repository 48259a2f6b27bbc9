/*
 * Stands in for the services that model code reaches outside itself: a main window, an options
 * dialog and a controller with its plugged module. A test sets public fields to choose the
 * answers, runs the model code, then reads what the same objects recorded. Constructing
 * FakeServices installs the three fakes together, and destroying it puts back whatever was
 * installed before.
 */
#pragma once
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSetting.h"

#include <map>
#include <string>
#include <vector>

namespace kxtest {

struct ShownBox {
  std::string text;
  std::string caption;  // empty for the application's own box
  int flags;
};

class FakeLanguage : public ITextLookup {
public:
  std::string GetText(const std::string& section, const std::string& key, const std::string& def) override
  {
    // Section and key are joined by a slash, so "Texts" and "ErrorReadingEep" find
    // "Texts/ErrorReadingEep". A missing entry gives the caller's default; an entry with an empty
    // text gives that empty text.
    auto it = texts.find(section + "/" + key);
    return it == texts.end() ? def : it->second;
  }
  std::string GetSuffixedText(const std::string& section, const std::string& key, const std::string& def) override
  {
    // The suffix plays no part here, so a test enters the plain key.
    return GetText(section, key, def);
  }
  std::map<std::string, std::string> texts;  // "Section/Key" -> text
};

class FakeMainWindow : public IMainWindow {
public:
  void SetSaved(bool s) override { saved.push_back(s); }
  // False until the first SetSaved, then the last value reported.
  bool IsSaved() const override { return !saved.empty() && saved.back(); }
  void ShowDeviceIdentity(const std::string& name, const std::string& version) override
  {
    deviceName = name;
    deviceVersion = version;
  }
  void ShowMemorySizes(const std::string& total, const std::string& used, const std::string& free,
                       TColor colour) override
  {
    // Replaced on each call in the order total, used, free, so index 1 is the used size.
    sizes = {total, used, free};
    freeColour = colour;
  }
  void ShowLayoutResult(bool ok) override { layoutOk.push_back(ok); }
  int MessageBox(const std::string& text, const std::string& caption, int flags) override
  {
    // Recorded and answered at once, so no test waits for a user. Both kinds of box go to one
    // list, which keeps their order.
    boxes.push_back({text, caption, flags});
    return 1;
  }
  int AppMessageBox(const std::string& text, int flags) override
  {
    boxes.push_back({text, "", flags});
    return 1;
  }
  // Null until a test sets hasLanguage; the texts shown are then the callers' own defaults.
  ITextLookup* Language() override { return hasLanguage ? &language : nullptr; }

  std::vector<bool> saved;
  std::string deviceName, deviceVersion;
  std::vector<std::string> sizes;
  TColor freeColour = clBlack;
  std::vector<bool> layoutOk;
  std::vector<ShownBox> boxes;
  bool hasLanguage = false;
  FakeLanguage language;
};

class FakeOptions : public IOptionsDialog {
public:
  bool ReadCheckChecked() override { return readCheck; }
  bool UserLevelVisible() override { return levelVisible; }
  int UserLevelIndex() override { return levelIndex; }
  bool WriteFullChecked() override { return writeFull; }
  bool WriteFullVisible() override { return true; }
  bool SpoilCrcChecked() override { return spoilChecked; }
  bool SpoilCrcVisible() override { return spoilVisible; }

  bool readCheck = true;
  bool levelVisible = true;
  int levelIndex = 1;
  bool writeFull = false;
  bool spoilChecked = false;
  bool spoilVisible = false;
};

class FakeModule : public IPluggedMemoryMap {
public:
  void AfterBuild() override { ++afterBuild; }
  void AddSetting(VSetting* s) override { settings.push_back(s); }
  int afterBuild = 0;
  std::vector<VSetting*> settings;
};

class FakeController : public IUniModule {
public:
  std::string DeviceName(uint32_t typeCode, const std::string&, uint16_t version) override
  {
    askedVersion = version;
    auto it = names.find(typeCode);
    return it == names.end() ? DeviceTypeText(typeCode) : it->second;
  }
  // Notes the type code and leaves the header as it was loaded.
  void FixLoadedIdentity(VConfigByteArray_EEPROMid_& h) override { fixed.push_back(h.TypeCode()); }
  int Createeep(uint32_t typeCode, const std::string&, int major, int minor, int source, QIODevice*) override
  {
    created.push_back({typeCode, major, minor, source});
    // 0 lets a file load go on; a test sets 1 to have the module refused.
    return createResult;
  }
  IPluggedMemoryMap* CurrentModule() override { return &module; }
  VSettingTop* SettingsRoot() override { return root; }
  VSettingVarByteArray* InternationalPrefix() override { return prefix; }

  struct Created {
    uint32_t typeCode;
    int major, minor, source;
  };
  std::map<uint32_t, std::string> names;
  uint16_t askedVersion = 0;
  std::vector<uint32_t> fixed;
  std::vector<Created> created;
  int createResult = 0;
  FakeModule module;
  // Not owned: a test points it at the settings tree its image belongs to.
  VSettingTop* root = nullptr;
  VSettingVarByteArray* prefix = nullptr;
};

// Installs fakes of the main window, options dialog and controller for a test's lifetime.
class FakeServices {
public:
  FakeServices() { previous_ = SetModelServices({&window, &options, &controller}); }
  ~FakeServices() { SetModelServices(previous_); }
  // The installed pointers lead to this object's own members, and a copy would restore the
  // previous services a second time.
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  FakeMainWindow window;
  FakeOptions options;
  FakeController controller;

private:
  ModelServices previous_;
};

} // namespace kxtest
