/*
 * Supplies the default behaviour of device modules: answering type and version queries from
 * TypeRows, undoing a build, proposing file names and merging imported documents. A build
 * registers its parts through AddSetting and AddEepSetting, and Teardown releases both. Bindings
 * are plain pointers, while the settings and registered nodes belong to Owner, which is why the
 * order of release matters.
 */
#include "controller/VPluggedMemoryMap.h"

#include "controller/VUniModule.h"
#include "platform/CodePage.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "model/VConfigByteArray.h"
#include "model/VEepSetting.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"

#include <QIODevice>

#include <algorithm>
#include <cstdio>

VPluggedMemoryMap::VPluggedMemoryMap(VUniModule& owner, int enabled, int brandVariant)
    : BrandVariant(brandVariant), Enabled(enabled), Owner(owner)
{
}

VPluggedMemoryMap::~VPluggedMemoryMap() = default;

const std::vector<DeviceTypeRow>& VPluggedMemoryMap::TypeRows() const
{
  // Static, because a reference to it is returned. With no rows, DeviceType and DeviceVersion give
  // their end marks already at index 0.
  static const std::vector<DeviceTypeRow> none;
  return none;
}

uint32_t VPluggedMemoryMap::DeviceType(int index)
{
  // Rows differing only in version or variant share a type, so repeats are dropped while row order
  // is kept. Offered types 0x10, 0x10, 0x20 give 0x10 at index 0, 0x20 at index 1 and the end mark
  // at index 2.
  std::vector<uint32_t> types;
  for (const DeviceTypeRow& row : TypeRows())
    if (row.offered && std::find(types.begin(), types.end(), row.type) == types.end()) types.push_back(row.type);
  return index >= 0 && size_t(index) < types.size() ? types[size_t(index)] : kNoMoreTypes;
}

int VPluggedMemoryMap::DeviceVersion(uint32_t typeCode, int index)
{
  // A version offered in several variants is listed once. A type without offered rows, like a
  // negative index, gives the end mark.
  std::vector<int> versions;
  for (const DeviceTypeRow& row : TypeRows())
    if (row.offered && row.type == typeCode && std::find(versions.begin(), versions.end(), row.version) == versions.end())
      versions.push_back(row.version);
  return index >= 0 && size_t(index) < versions.size() ? versions[size_t(index)] : kNoMoreVersions;
}

std::string VPluggedMemoryMap::ModelName(uint32_t, const std::string&, uint16_t, bool& known)
{
  known = false;
  return {};
}

// One 0 character, not an empty text, since empty would mean that the user gave up.
std::string VPluggedMemoryMap::ChooseOptions() { return std::string(1, '\0'); }

int VPluggedMemoryMap::Match(uint32_t typeCode, const std::string&, uint8_t, uint8_t, bool build)
{
  if (build && Owner.Services.window) {
    char hex[16];
    // The mask drops an options byte above bit 23: 0x01ABCDEF is passed on as "ABCDEF".
    std::snprintf(hex, sizeof hex, "%06X", unsigned(typeCode & 0xFFFFFF));
    Owner.Services.window->SetBrandVariant(BrandVariant, hex, false);
  }
  return 0;
}

void VPluggedMemoryMap::ApplyOptions(const std::string&) {}

void VPluggedMemoryMap::AfterBuild() {}

void VPluggedMemoryMap::Teardown()
{
  // Bindings first: they point into the settings about to be freed.
  for (auto it = Bindings.rbegin(); it != Bindings.rend(); ++it) (*it)->DetachControl();
  // Cleared before the settings are replaced, so no pointer to a freed setting stays in the list.
  Bindings.clear();
  // The settings own their layout nodes, which leave the image's root group as they go; the nodes
  // the module registered go last, after the settings that may point at them.
  Owner.Settings = std::make_unique<VSettingTop>();
  ReservedWords.reset();
  while (!Owner.EepSettings.empty()) Owner.EepSettings.pop_back();
  Owner.Image->Root().Invalidate();
  // DefaultFileName tests this for null, so after a teardown it falls back on the model's name.
  StationName = nullptr;
  if (Owner.Services.window) {
    Owner.Services.window->HideMonitoring();
    Owner.Services.window->ChangeMonitoring(nullptr, true, nullptr);
  }
}

// Each fallback is tried after filtering: a station name of "..." is left empty by SafeFileName
// and the model's name takes over, itself filtered the same way.
std::string VPluggedMemoryMap::DefaultFileName() const
{
  // The station name holds the device's code page, whatever the interface's is.
  std::string name = StationName && !FileNamedByModel()
                         ? WideToUtf8(CodePageToWide(SafeFileName(StationName->GetBytes()), kDeviceCodePage))
                         : std::string();
  if (name.empty()) name = SafeFileName(FileModelName());
  return name.empty() ? "Unknown" : name;
}

std::string VPluggedMemoryMap::FileModelName() const { return {}; }

void VPluggedMemoryMap::OptionsChanged() {}

bool VPluggedMemoryMap::ImportXml(VZelXmlNode& xmlRoot, QIODevice& stream, uint32_t, uint8_t, uint8_t)
{
  // The whole document is read from its start, wherever an earlier reader left the stream. A
  // failed seek returns before xmlRoot is touched.
  if (!stream.seek(0)) return false;
  return MergeImported(xmlRoot, stream.readAll().toStdString(), true);
}

bool VPluggedMemoryMap::MergeImported(VZelXmlNode& xmlRoot, const std::string& document, bool tellUnused)
{
  std::vector<std::string> unused;
  if (!MergeImported(xmlRoot, document, unused)) return false;
  if (tellUnused)
    for (std::string& path : unused) ReportLoadProblem(TLoadProblem::lpElement, std::move(path), {});
  return true;
}

// When loading fails, nothing is reported and the caller's list is unchanged. Otherwise paths are
// appended to the list without clearing it, and only those beginning with "configuration/" are
// kept: "configuration/a" stays, "info/configuration/a" does not.
bool VPluggedMemoryMap::MergeImported(VZelXmlNode& xmlRoot, const std::string& document, std::vector<std::string>& unused)
{
  std::string errorText;
  int64_t errorPos = 0;
  std::vector<std::string> all, twice;
  if (!xmlRoot.LoadFromString(document, VZelXmlLoadMode::Merge, kXmlUserFile, errorText, errorPos, nullptr, &all, &twice))
    return false;
  // Reported here and not by the caller, so these problems are listed even when tellUnused is
  // false.
  for (std::string& path : twice) ReportLoadProblem(TLoadProblem::lpTwice, std::move(path), {});
  // What the file says of itself is not a setting.
  for (std::string& path : all)
    if (path.rfind("configuration/", 0) == 0) unused.push_back(std::move(path));
  return true;
}

int VPluggedMemoryMap::ActionKindCount() { return 2; }

IControllerWindow* VPluggedMemoryMap::ControllerWindow() const { return Owner.Services.window; }

void VPluggedMemoryMap::AddEepSetting(std::unique_ptr<VEepSetting> node) { Owner.EepSettings.push_back(std::move(node)); }

// Takes no ownership: the binding must stay alive until Teardown has called DetachControl on it.
void VPluggedMemoryMap::AddSetting(VSetting* binding) { Bindings.push_back(binding); }

std::string SafeFileName(const std::string& name)
{
  // Spaces and bytes from 128 up are kept, so accented letters pass in UTF-8 as in a device code
  // page. "A/B: 1.2" becomes "AB 12". The result can be empty, which the caller has to handle.
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) continue;
    if (c == '.' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '/' || c == '\\' || c == ':' || c == '|' ||
        c == '?' || c == '*')
      continue;
    out += c;
  }
  return out;
}

// With 10 items and a window of 4, max is 9, the page and the large change are 4 and the bar
// shows. With no items max and page are 0, but the large change stays 1, so a page step is never
// zero.
ScrollBarValues ConfigureScrollBar(int count, int window)
{
  ScrollBarValues v;
  v.max = std::max(0, count - 1);
  v.pageSize = std::min(count, window);
  v.visible = window < count;
  v.largeChange = v.pageSize > 0 ? v.pageSize : 1;
  return v;
}
