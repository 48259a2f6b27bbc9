/*
 * Shared behaviour of the device modules that use the newer image layout: merging an XML file into
 * the built tree, registering action lists by event code, and feeding names to the live-values
 * window. StartBuild empties the configuration element, NewActionList then fills the action table,
 * WalkActionTable places the collected lists in the image, and FinishBuild settles the settings
 * and connects the window. The input, output, list and user pointers are borrowed from the built
 * settings, so ForgetItems has to clear them when a build is dropped. Import converts a file of a
 * known older form before merging and reports leftover elements under the paths the file used.
 */
#include "devices/a-series/NewLayoutMap.h"

#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "controller/VUniModule.h"
#include "devices/a-series/OlderImport.h"
#include "foundation/XmlText.h"
#include "foundation/XmlUtils.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "platform/UiText.h"
#include "protocol/KxMonitoringView.h"

#include <QIODevice>

#include <algorithm>

namespace {

// A text the device doesn't have is a null pointer here and reads as an empty string.
std::string PelText(const VSVBA_PelString* s) { return s ? s->GetBytes() : std::string(); }

// The built module's inputs and outputs as the live-values window asks for them, read at each paint.
class NewLayoutMonitoringIo : public KxMonitoringIo {
public:
  explicit NewLayoutMonitoringIo(const VNewLayoutMap& module) : module_(module) {}

  std::optional<KxDigInputTexts> DigitalInput(int index) const override
  {
    const VA4DigInput* in = module_.DigitalInput(index);
    if (!in) return std::nullopt;
    return KxDigInputTexts{in->Caption, PelText(in->Name), PelText(in->StateL), PelText(in->StateH)};
  }
  std::optional<KxDigOutputTexts> DigitalOutput(int index) const override
  {
    const VA4DigOutput* out = module_.DigitalOutput(index);
    if (!out) return std::nullopt;
    return KxDigOutputTexts{PelText(out->Texts[0]), PelText(out->Texts[1]), PelText(out->Texts[2]),
                            PelText(out->Texts[3])};
  }
  std::optional<KxAnalogTexts> AnalogInput(int index) const override
  {
    const VOneAnaInput7* in = module_.AnalogInput(index);
    if (!in) return std::nullopt;
    return KxAnalogTexts{in->Caption, in->NameSetting.GetBytes()};
  }
  std::optional<KxAnalogTexts> AnalogOutput(int index) const override
  {
    const VOneAnaOutput7* out = module_.AnalogOutput(index);
    if (!out) return std::nullopt;
    return KxAnalogTexts{"", out->NameSetting.GetBytes(), out->GetKind()};
  }

private:
  const VNewLayoutMap& module_;
};

} // namespace

// The monitoring object only stores the reference to this module, so it can be made while the
// module is still under construction. The action table gets its full size here, and ForgetItems
// nulls its entries without shrinking it.
VNewLayoutMap::VNewLayoutMap(VUniModule& owner, int enabled, int brandVariant, int actionTableSize)
    : VPluggedMemoryMap(owner, enabled, brandVariant), ActionTable(size_t(actionTableSize), nullptr),
      MonitoringIo(std::make_unique<NewLayoutMonitoringIo>(*this))
{
}

VNewLayoutMap::~VNewLayoutMap() = default;

// For example, "Event" with name 1 gives the caption of event 0, and "DigitalOutput" with name 3
// gives "DOut3". An empty result means there is no page name for the element.
std::string VNewLayoutMap::PageName(const std::string& element, int name) const
{
  // A numbered event's file id is one more than the number its page shows.
  if (element == "Event")
    return name >= 1 && name <= NumberedEventCount() ? newlayout::NumberedEventCaption(name - 1) : std::string();
  // Up to the A8's eight: a file of a family member with more outputs names them as its page does.
  return element == "DigitalOutput" && name >= 1 && name <= 8 ? "DOut" + std::to_string(name) : std::string();
}

namespace {

// Without its keys: an old element the file numbers by its place has none.
std::string Unkeyed(const std::string& path)
{
  std::string out;
  // "a[1]/b" becomes "a/b". With no closing bracket, find gives npos, min cuts it to the length,
  // and the rest of the path is dropped.
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] != '[') out += path[i];
    else i = std::min(path.find(']', i), path.size());
  return out;
}

bool Below(const std::string& path, const std::string& top)
{
  const std::string p = Unkeyed(path), t = Unkeyed(top);
  // The character after the prefix must be a slash or the end, so "a/In" covers "a/In/x" but not
  // "a/Inputs".
  return p.compare(0, t.size(), t) == 0 && (p.size() == t.size() || p[t.size()] == '/');
}

} // namespace

// False means that the stream could not be rewound or a merge failed. Unplaced elements are only
// reported and don't fail the import.
bool VNewLayoutMap::ImportXml(VZelXmlNode& xmlRoot, QIODevice& stream, uint32_t typeCode, uint8_t major, uint8_t)
{
  if (!stream.seek(0)) return false;
  const std::string document = stream.readAll().toStdString();
  std::vector<std::string> unused;
  if ((typeCode & 0xFFFFFF) == TypeA0D302 && major == 1) {
    // The conversion places what it reads; the rest of such a file is merged by its names, and what
    // neither places is told.
    std::vector<std::string> notRead;
    ImportA0D302V1(xmlRoot, document, &notRead);
    if (!MergeImported(xmlRoot, document, unused)) return false;
    // A path is reported only if the conversion did not read it and it also lies at or below an
    // element the merge left unused; either one alone may have been handled by the other pass.
    for (std::string& path : notRead)
      if (std::any_of(unused.begin(), unused.end(), [&](const std::string& top) { return Below(path, top); }))
        ReportLoadProblem(TLoadProblem::lpElement, std::move(path), {});
    return true;
  }
  const conversion::TUserForm from = SourceUserForm(typeCode, major);
  std::unique_ptr<VZelXmlNode> old = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  // Without a known source family, or when the text doesn't load into the scratch tree, there is
  // nothing to convert, so the document is merged as it stands.
  if (from.family == conversion::TFamily::Other ||
      !old->LoadFromString(document, VZelXmlLoadMode::Rebuild, kXmlUserFile, error, errorPos))
    return MergeImported(xmlRoot, document, true);
  // The merge takes the scratch tree as it is after Convert, so its unused paths can carry new
  // places; renames leads them back to the old ones.
  const conversion::TRenames renames = conversion::Convert(*old, xmlRoot, from, BuiltUserForm(), TargetInputs());
  if (!MergeImported(xmlRoot, old->SaveToString(), unused)) return false;
  // Told by the names the file gave, not those of the places the inputs moved to.
  for (const std::string& path : unused)
    ReportLoadProblem(TLoadProblem::lpElement, conversion::SourcePath(renames, path), {});
  return true;
}

namespace {

bool LaysOut(const VPluggedMemoryMap& module, uint32_t typeCode, int major)
{
  // Only the low 24 bits of the type count, and the major version is the high part of the row's
  // version: 0x0203 >> 8 is 2.
  for (const DeviceTypeRow& row : module.TypeRows())
    if ((row.type & 0xFFFFFF) == (typeCode & 0xFFFFFF) && row.version >> 8 == major) return true;
  return false;
}

} // namespace

conversion::TUserForm VNewLayoutMap::BuiltUserForm() const
{
  const VConfigByteArray_EEPROMid_& id = Owner.GetImage().Identity();
  return UserForm(id.TypeCode(), id.MajorVersion);
}

conversion::TUserForm VNewLayoutMap::SourceUserForm(uint32_t typeCode, int major) const
{
  // The file may come from a device that another module of the owner lays out, so they are all
  // asked. The first match answers; modules of other classes are skipped by the cast.
  for (int i = 0; i < Owner.ModuleCount(); ++i)
    if (const auto* m = dynamic_cast<const VNewLayoutMap*>(Owner.Module(i)); m && LaysOut(*m, typeCode, major))
      return m->UserForm(typeCode & 0xFFFFFF, major);
  return {};
}

VA4DigInput* VNewLayoutMap::DigitalInput(int index) const
{
  // Null also comes back for a valid index whose slot holds no input, for instance after
  // ForgetItems, so callers must check.
  return index >= 0 && index < int(DigitalInputs.size()) ? DigitalInputs[size_t(index)] : nullptr;
}

VA4DigOutput* VNewLayoutMap::DigitalOutput(int index) const
{
  return index >= 0 && index < int(DigitalOutputs.size()) ? DigitalOutputs[size_t(index)] : nullptr;
}

// The code must be one that TableIndex maps inside the table. Null means no list was made for it.
VActionList* VNewLayoutMap::ActionList(uint16_t code) const { return ActionTable[size_t(TableIndex(code))]; }

VZelXmlNode& VNewLayoutMap::StartBuild()
{
  VZelXmlNode& root = Owner.GetXml();
  VZelXmlNode* configuration = root.FindChild("configuration");
  if (!configuration) configuration = root.AddChild("configuration");
  // An existing element is reused and emptied, so a rebuild doesn't add a second one beside it.
  configuration->Clear(false);
  ShownLists.clear();
  ReservedWords = std::make_unique<std::vector<std::string>>(std::vector<std::string>{
      "STATE", "STAV", "BACK", "ZPET", "NOBACK", "NEZPET", "RESET", "SHUTDOWN", "NAME", "JMENO"});
  return *configuration;
}

VActionList& VNewLayoutMap::NewActionList(uint16_t code, VZelXmlNode* element, const std::string& key, int number,
                                          const std::string& pattern)
{
  // Users must be set before the first list is made, because it is dereferenced here. The settings
  // root owns the list; the table keeps a plain pointer to it.
  auto& list = Owner.SettingsRoot()->Add(std::make_unique<VActionList>(nullptr, code, *Users, key, number, pattern));
  list.SetXmlNode(element);
  // The caption is asked for when a message needs it, not stored now. The lambda refers to the
  // list itself, so the entry must go before the list does.
  if (element) ShowList(*element, [&list] { return list.GetCaption(); });
  ActionTable[size_t(TableIndex(code))] = &list;
  return list;
}

newlayout::NewActionListFn VNewLayoutMap::NewListFn()
{
  // The function captures this module and must not outlive it.
  return [this](uint16_t code, VZelXmlNode* element, const std::string& key, int number, const std::string& pattern)
             -> VActionList& { return NewActionList(code, element, key, number, pattern); };
}

void VNewLayoutMap::WalkActionTable(VESG8Group& events, VEepSettingGroup& whole)
{
  // References and bodies are appended in the same table order, whatever order the lists were made
  // in. A code without a list adds nothing to either group.
  for (VActionList* list : ActionTable) {
    if (!list) continue;
    events.addSubSetting(list->GetRef());
    whole.addSubSetting(list->GetBody());
  }
}

void VNewLayoutMap::ShowList(const VZelXmlNode& element, std::function<std::string()> caption)
{
  // The path is taken now, so the element must already stand in its final place in the tree.
  ShownLists.emplace_back(element.GetPath(), std::move(caption));
}

bool VNewLayoutMap::RowShown(const std::string& where, std::string& row, std::string& item, std::string& column) const
{
  for (const auto& [path, caption] : ShownLists) {
    if (where.size() < path.size() || !xmltext::SameTextAscii(where.substr(0, path.size()), path)) continue;
    // A longer name that merely starts alike is not a match; only the element itself or something
    // below it is.
    if (where.size() > path.size() && where[path.size()] != '/') continue;
    row = caption();
    // For a list at "c/L", the place "c/L/@Name" gives the item "Name", and "c/L" itself gives an
    // empty one. Only an @ at the very front is dropped.
    item = where.size() > path.size() ? where.substr(path.size() + 1) : std::string();
    if (item.rfind('@', 0) == 0) item.erase(0, 1);
    item = platform::Utf8ToUi(item);
    column.clear();
    return true;
  }
  return false;
}

void VNewLayoutMap::FinishBuild()
{
  Owner.GetImage().Root().Invalidate();
  VSettingTop& settings = *Owner.SettingsRoot();
  settings.RequestAccept();
  settings.RunLanguagePass();
  // There may be no window, and then the build ends without a live view. The window gets a plain
  // pointer that this module keeps owning, and ForgetItems takes it back.
  if (IControllerWindow* window = ControllerWindow()) {
    window->MonitoringIo(MonitoringIo.get());
    window->ShowMonitoring();
    window->ChangeMonitoring(nullptr, true, nullptr);
  }
}

void VNewLayoutMap::ForgetItems()
{
  Owner.GetImage().NewLayout = false;
  // The window lets go of the monitoring object before the pointers it reads through are cleared.
  // Nothing is deleted here; the entries were only borrowed.
  if (IControllerWindow* window = ControllerWindow()) window->MonitoringIo(nullptr);
  DigitalOutputs.fill(nullptr);
  DigitalInputs.fill(nullptr);
  std::fill(ActionTable.begin(), ActionTable.end(), nullptr);
  ShownLists.clear();
  Users = nullptr;
  StationName = nullptr;
}
