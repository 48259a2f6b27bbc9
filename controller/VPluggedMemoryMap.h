#pragma once
#include "model/ModelServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IControllerWindow;
class QIODevice;
class QObject;
class TReport;
class VEepSetting;
class VSetting;
class VSettingVarByteArray;
class VUniModule;
class VZelXmlNode;

// The end marks of a module's type and version lists.
inline constexpr uint32_t kNoMoreTypes = 0xFFFFFF;
inline constexpr int kNoMoreVersions = -1;

// One type, version and variant that a module lays out a new configuration of. File > New offers the
// rows marked offered; the device simulator serves every row.
struct DeviceTypeRow {
  DeviceTypeRow() = default;
  DeviceTypeRow(uint32_t type, uint16_t version, std::string variant = {}, std::string options = {}, bool offered = true)
      : type(type), version(version), variant(std::move(variant)), options(std::move(options)), offered(offered)
  {
  }
  uint32_t type = 0;     // an options byte above bit 24 names a variant of its own (the 8-input 08-D3-02)
  uint16_t version = 0;  // major version in the high byte
  std::string variant;   // "" or the variant's short name: the B5 base variant "A", "D", "T"; "8" inputs
  std::string options;   // the options text a new configuration of the variant is made with ("" none)
  bool offered = true;   // File > New offers it
};

// Match scores (see Match).
inline constexpr int kScoreExact = 4000000;
inline constexpr int kScoreKnownType = 1000000;

// Base of every device module: one subclass per family of device types, knowing the memory
// layout, the settings, the page frame and the report of its devices. The controller creates one
// instance of each module class and builds the one that fits a device identity.
//
// Identities: the type code is 24 bits (an options byte may ride in bits 24 to 31), the version
// word holds the major version in its high byte, and an options text of one 0 character stands for
// a configuration without options.
class VPluggedMemoryMap : public IPluggedMemoryMap {
public:
  VPluggedMemoryMap(VUniModule& owner, int enabled, int brandVariant);
  ~VPluggedMemoryMap() override;
  VPluggedMemoryMap(const VPluggedMemoryMap&) = delete;
  VPluggedMemoryMap& operator=(const VPluggedMemoryMap&) = delete;

  // Every type, version and variant the module lays out, in the order File > New lists them.
  virtual const std::vector<DeviceTypeRow>& TypeRows() const;
  // Type code of the index-th device type that File > New offers, from 0; kNoMoreTypes ends the list.
  // Answered from TypeRows.
  virtual uint32_t DeviceType(int index);
  // Version word of the index-th version of that type File > New offers; kNoMoreVersions ends the list.
  virtual int DeviceVersion(uint32_t typeCode, int index);
  virtual std::string ModelName(uint32_t typeCode, const std::string& options, uint16_t version, bool& known);
  // Options of a new configuration; empty when the user gave up.
  virtual std::string ChooseOptions();
  // Devices of some types come in variants that their options text names and a raw image may not
  // tell. The letters of the variants the image held now agrees with (interpreted, not yet laid out
  // again); empty for a module without variants.
  virtual std::string ImageVariants() { return {}; }
  // The variant an options text names, 0 when it names none (the line or the file did not tell).
  virtual char VariantOf(const std::string&) const { return 0; }
  // The options text of a variant; with 0 the one the pages assume now.
  virtual std::string VariantOptions(char) const { return {}; }
  // Whether a configuration of one variant lays out the memory image a device of the other holds.
  virtual bool SameImage(char a, char b) const { return a == b; }
  // ChooseOptions for a loaded image: only what the image agrees with is offered, and preselected
  // when there is one.
  virtual std::string ChooseOptionsFor(const std::string&) { return ChooseOptions(); }
  // The score of an identity: kScoreExact for an exact type and version, kScoreKnownType + V when
  // the version is newer than the newest known V (major * 1000 + minor), kScoreKnownType - V when it
  // is older than the oldest known V, 0 for a foreign type. With build set, a module giving a
  // non-zero score builds the configuration and then calls this base, which hands the brand
  // variant and the type to the main window.
  virtual int Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor, bool build);
  virtual void ApplyOptions(const std::string& options);
  void AfterBuild() override;
  // Undoes a build. Modules hide their pages' parts and free their report and frame around this.
  virtual void Teardown();
  // File name proposed for the configuration and the report, without folder and extension: the
  // station name without what no file name may hold; when that leaves nothing (or the module names
  // its files by model alone), the model's name, else "Unknown". Never empty, never hidden. UTF-8.
  std::string DefaultFileName() const;
  // The page frame made by the build, without a parent; none before a build.
  virtual QObject* Frame() = 0;
  virtual void OptionsChanged();
  // Merges a configuration document of the given identity into the controller's document; every
  // element of its configuration that finds no place is reported (ReportLoadProblem).
  virtual bool ImportXml(VZelXmlNode& xmlRoot, QIODevice& stream, uint32_t typeCode, uint8_t major, uint8_t minor);
  virtual int ActionKindCount();
  // The name the page gives an item ("DigitalInput" and its "name") that the module's files name by
  // number only; empty where the page shows the number.
  virtual std::string PageName(const std::string& element, int name) const { return {}; }
  // A text the module sets by the program's language whatever a file or the device holds: its key
  // in the language files and its Czech default (UTF-8).
  struct LanguageText {
    const char* section;
    const char* key;
    const char* czech;
  };
  // The module's texts set by language, in the order PutLanguageTexts takes them; none by default.
  // The wizard's templates record where each stands, so the wizard fills them as the module will.
  virtual std::vector<LanguageText> LanguageTexts() const { return {}; }
  // Puts the given texts where the language's go, one for each of LanguageTexts: interface text, as
  // modelsvc::Text gives it (the setting takes it as a typed value would come).
  virtual void PutLanguageTexts(const std::vector<std::string>& texts) {}

  // Helpers of the builds.
  void AddEepSetting(std::unique_ptr<VEepSetting> node);
  void AddSetting(VSetting* binding) override;

  int BrandVariant;
  int Enabled;
  std::vector<VSetting*> Bindings;
  VUniModule& Owner;
  std::unique_ptr<std::vector<std::string>> ReservedWords;
  TReport* Report = nullptr;  // owned by the module that makes it
  VSettingVarByteArray* StationName = nullptr;

protected:
  // The model's name that a proposed file name falls back on; empty when the module has none.
  virtual std::string FileModelName() const;
  // Files are named by the model whatever the station name says.
  virtual bool FileNamedByModel() const { return false; }

  // The merge of an import: with `tellUnused`, each element under "configuration" that the tree lacks
  // is reported as not used.
  static bool MergeImported(VZelXmlNode& xmlRoot, const std::string& document, bool tellUnused);
  // The same, giving those elements' paths to the caller instead.
  static bool MergeImported(VZelXmlNode& xmlRoot, const std::string& document, std::vector<std::string>& unused);
  // The main window as the controller sees it; none in tests without one.
  IControllerWindow* ControllerWindow() const;
};

// A name safe as one file name: the station-name rule (".", "<", ">", the quotes removed), and also
// path separators, the other characters no file name may hold (":", "|", "?", "*") and control
// characters, so a name can never steer where a file is saved.
std::string SafeFileName(const std::string& name);

// Values of a list's scroll bar showing `window` rows of `count` items.
struct ScrollBarValues {
  int max = 0;
  int pageSize = 0;
  bool visible = false;
  int largeChange = 1;
};
ScrollBarValues ConfigureScrollBar(int count, int window);

// One entry of the controller's class table.
struct ModuleClass {
  std::string name;  // the registry value name: the class name without "VPluggedMemoryMap"
  std::function<std::unique_ptr<VPluggedMemoryMap>(VUniModule& owner, int enabled, int brandVariant)> create;
  // The same without a frame, for a configuration built aside; when empty, create serves.
  std::function<std::unique_ptr<VPluggedMemoryMap>(VUniModule& owner, int enabled, int brandVariant)> bare = {};
};
