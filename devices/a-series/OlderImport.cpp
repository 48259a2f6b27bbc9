#include "devices/a-series/OlderImport.h"

#include "controller/KeptRecipients.h"
#include "foundation/XmlUtils.h"
#include "lists/VGlobalUserList.h"
#include "model/VSetting.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The element at path below node; none when a step is missing.
VZelXmlNode* At(VZelXmlNode* node, const std::string& path) { return node ? node->FindPath(path, false) : nullptr; }

void SetText(VZelXmlNode* to, const std::string& text)
{
  if (to) to->SetText(text);
}

// The old element's wide text, for attribute values.
std::u16string WideText(const VZelXmlNode& node) { return VZelXmlNode::UnescapeTextW(node.GetRawText()); }

VZelXmlNode* AddUser(VZelXmlNode* parent, int id)
{
  if (!parent) return nullptr;
  VZelXmlNode* user = parent->AddChild("User");
  user->SetAttribute("id", std::to_string(id), true);
  return user;
}

// One conversion of an old file; it remembers the old elements it has read, so that whatever else
// the file holds can be told.
class V1Conversion {
public:
  void Convert(VZelXmlNode* oldCfg, VZelXmlNode* newCfg);
  // The paths of the elements without element children below node that were not read.
  void Unread(const VZelXmlNode& node, std::vector<std::string>& out) const;

private:
  template <class Node> Node* Read(Node* node)
  {
    if (node) read_.insert(node);
    return node;
  }
  bool IsTrue(const VZelXmlNode* node) { return Read(node) && node->GetText() == "True"; }
  // Copies the stored text of an old element into a new one, when both exist.
  void CopyText(VZelXmlNode* from, VZelXmlNode* to)
  {
    if (from && to) to->SetRawText(Read(from)->GetRawText());
  }
  void MarkRead(const VZelXmlNode& node);
  void ConvertActionList(VZelXmlNode* newParent, const char* listName, VZelXmlNode* oldHolder,
                         const std::vector<int>& recipients, const char* textName, const char* flagName);
  VZelXmlNode* KeyedTarget(VZelXmlNode* newList, const VZelXmlNode& old, int k);

  std::set<const VZelXmlNode*> read_;
};

void V1Conversion::Unread(const VZelXmlNode& node, std::vector<std::string>& out) const
{
  int elements = 0;
  for (int c = 0; c < node.GetChildCount(); ++c) {
    const VZelXmlNode& child = *node.GetChild(c);
    if (child.GetName().empty() || child.GetName()[0] == '!') continue;
    ++elements;
    Unread(child, out);
  }
  if (elements == 0 && !read_.count(&node)) out.push_back(node.GetPath());
}

// One action list written from an old event: enabled by the send flag, one SMS with the text to
// every recipient.
void V1Conversion::ConvertActionList(VZelXmlNode* newParent, const char* listName, VZelXmlNode* oldHolder,
                                     const std::vector<int>& recipients, const char* textName,
                                     const char* flagName)
{
  VZelXmlNode* list = newParent ? newParent->FindChild(listName) : nullptr;
  if (!oldHolder) return;
  VZelXmlNode* text = oldHolder->FindChild(textName);
  VZelXmlNode* flag = oldHolder->FindChild(flagName);
  if (!text && !flag) return;
  if (!list) {
    // The new device has no such event: told as the event, the way the newer files' are.
    for (VZelXmlNode* old : {text, flag})
      if (Read(old)) ReportLoadProblem(TLoadProblem::lpElement, old->GetPath() + "|SpecialEvents/" + listName, {});
    return;
  }
  ClearKeepingKeptRecipients(*list);
  list->SetAttribute("enabled", IsTrue(flag) ? "1" : "0", true);
  VZelXmlNode* sms = list->AddChild("SMS");
  for (int id : recipients) AddUser(sms, id);
  if (text) CopyText(text, sms->AddChild("Text"));
}

void V1Conversion::MarkRead(const VZelXmlNode& node)
{
  Read(&node);
  for (int c = 0; c < node.GetChildCount(); ++c) MarkRead(*node.GetChild(c));
}

// The new element keyed by the old element's "name" attribute, or by the 1-based counter.
VZelXmlNode* V1Conversion::KeyedTarget(VZelXmlNode* newList, const VZelXmlNode& old, int k)
{
  std::u16string key = old.GetAttributeW("name", u"\x01");
  if (key == u"\x01") {
    const std::string n = std::to_string(k + 1);
    key.assign(n.begin(), n.end());
  }
  VZelXmlNode* found = newList ? newList->FindChildByAttribute("name", key) : nullptr;
  // An input or output the new device lacks (outputs 5 to 8 of a four-output one).
  if (!found) {
    ReportLoadProblem(TLoadProblem::lpElement,
                      old.GetPath() + "[name=" + old.GetAttribute("name", std::to_string(k + 1)) + "]", {});
    MarkRead(old);
  }
  return found;
}

} // namespace

bool ImportA0D302V1(VZelXmlNode& root, const std::string& document, std::vector<std::string>* notRead)
{
  std::unique_ptr<VZelXmlNode> old = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  if (!old->LoadFromString(document, VZelXmlLoadMode::Rebuild, kXmlUserFile, error, errorPos)) return false;
  VZelXmlNode* oldCfg = old->FindChild("configuration");
  VZelXmlNode* newCfg = root.FindChild("configuration");
  if (!oldCfg || !newCfg) return true;
  V1Conversion conversion;
  conversion.Convert(oldCfg, newCfg);
  // Named as the merge names them.
  for (const char* list : {"DigitalInputs", "DigitalOutputs"})
    if (VZelXmlNode* l = oldCfg->FindChild(list)) l->SetKeyAttribute("name");
  if (notRead) conversion.Unread(*oldCfg, *notRead);
  return true;
}

namespace {

void V1Conversion::Convert(VZelXmlNode* oldCfg, VZelXmlNode* newCfg)
{
  VZelXmlNode* initStrings = At(oldCfg, "General/InitStrings");

  // General settings.
  CopyText(At(initStrings, "PIN"), At(newCfg, "General/PIN"));
  SetText(At(newCfg, "General/UseStationName"), "True");
  SetText(At(newCfg, "General/VDigInCfg"), "0");
  CopyText(At(initStrings, "StationName"), At(newCfg, "General/StationName"));

  // Users from the phone list.
  VZelXmlNode* notify = At(newCfg, "UserLists/UsersNotify");
  VZelXmlNode* canConfig = At(newCfg, "UserLists/UsersCanConfig");
  VZelXmlNode* users = At(newCfg, "UserList");
  VZelXmlNode* sendState = At(oldCfg, "General/SendStateToT0");
  // What the configuration held goes, and the users it named are told (ClearKeepingKeptRecipients).
  if (notify) {
    ClearKeepingKeptRecipients(*notify);
    if (sendState && !IsTrue(sendState)) AddUser(notify, 0);
  }
  if (canConfig) ClearKeepingKeptRecipients(*canConfig);
  if (users) users->Clear(false);
  std::vector<int> recipients;
  int i = 0;
  VZelXmlNode* phones = At(oldCfg, "Phones");
  for (int c = 0; phones && c < phones->GetChildCount(); ++c) {
    VZelXmlNode* phone = phones->GetChild(c);
    if (phone->GetUpperName() != "PHONE") continue;
    VZelXmlNode* number = Read(phone->FindChild("Phone"));
    if (!number) continue;
    if (VZelXmlNode* user = AddUser(users, i)) {
      std::u16string name = phone->GetAttributeW("name", u"\x01");
      if (name == u"\x01") {
        std::string t = "T";
        t += std::to_string(i + 1);
        name.assign(t.begin(), t.end());
      }
      user->SetAttributeW("name", name, true);
      user->SetAttributeW("phone", WideText(*number), true);
      user->SetAttribute("prefix", "", true);
      // Only users who could send SMS commands get a code and may configure the device.
      if (IsTrue(phone->FindChild("AcceptSMSFrom"))) {
        user->SetAttribute("code", VGlobalUserList::DefaultNewUserCode, true);
        AddUser(canConfig, i);
      }
    }
    if (IsTrue(phone->FindChild("SendEventsTo"))) recipients.push_back(i);
    ++i;
  }

  // Digital inputs.
  VZelXmlNode* oldInputs = At(oldCfg, "DigitalInputs");
  VZelXmlNode* newInputs = At(newCfg, "DigitalInputs");
  for (int c = 0, k = 0; oldInputs && c < oldInputs->GetChildCount(); ++c) {
    VZelXmlNode* in = oldInputs->GetChild(c);
    if (in->GetUpperName() != "DIGITALINPUT") continue;
    VZelXmlNode* target = KeyedTarget(newInputs, *in, k++);
    if (!target) continue;
    for (const char* name : {"Name", "StateL", "StateH", "InStateMessage", "Negate"})
      CopyText(in->FindChild(name), target->FindChild(name));
    SetText(target->FindChild("TransitionTimeLH"), "0:0:0.1");
    SetText(target->FindChild("TransitionTimeHL"), "0:0:0.1");
    ConvertActionList(target, "ActionsLH", in, recipients, "TextOnTransitionLH", "SendOnTransitionLH");
    ConvertActionList(target, "ActionsHL", in, recipients, "TextOnTransitionHL", "SendOnTransitionHL");
  }

  // Digital outputs: one pulse length for all, in seconds.
  VZelXmlNode* oldOutputs = At(oldCfg, "DigitalOutputs");
  VZelXmlNode* newOutputs = At(newCfg, "DigitalOutputs");
  VZelXmlNode* pulseLength = Read(At(oldOutputs, "PulseLength"));
  for (int c = 0, k = 0; oldOutputs && c < oldOutputs->GetChildCount(); ++c) {
    VZelXmlNode* out = oldOutputs->GetChild(c);
    if (out->GetUpperName() != "DIGITALOUTPUT") continue;
    VZelXmlNode* target = KeyedTarget(newOutputs, *out, k++);
    if (!target) continue;
    for (const char* name : {"Name", "StateL", "StateH", "Impulse", "InStateMessage", "Negate"})
      CopyText(out->FindChild(name), target->FindChild(name));
    if (pulseLength) SetText(target->FindChild("ImpulseDuration"), "0:0:" + pulseLength->GetText());
  }

  // Numbered events lose their actions.
  if (VZelXmlNode* events = At(newCfg, "NumberedEvents"))
    for (int c = 0; c < events->GetChildCount(); ++c)
      if (VZelXmlNode* e = events->GetChild(c); e->GetUpperName() == "EVENT") ClearKeepingKeptRecipients(*e);

  // Special events.
  VZelXmlNode* special = At(newCfg, "SpecialEvents");
  ConvertActionList(special, "PowerOn", initStrings, recipients, "TextMainPowerOn", "SendMainPowerOn");
  ConvertActionList(special, "PowerOff", initStrings, recipients, "TextMainPowerOff", "SendMainPowerOff");
  ConvertActionList(special, "DeviceOn", initStrings, recipients, "TextDeviceOn", "SendDeviceOn");
  ConvertActionList(special, "DeviceOff", initStrings, recipients, "TextDeviceOff", "SendDeviceOff");
  for (const char* name : {"LowCredit", "LowBattery"})
    if (VZelXmlNode* e = special ? special->FindChild(name) : nullptr) ClearKeepingKeptRecipients(*e);
}

} // namespace
