#include "devices/b5/B5Build.h"

#include "analog/AinPool.h"
#include "analog/AnalogXml.h"
#include "analog/VOneAnaInput7.h"
#include "controller/VUniModule.h"
#include "devices/b5/B5Options.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "foundation/XmlUtils.h"
#include "lists/VActionList.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"

#include <QBuffer>

namespace b5 {

namespace {

// The old file's analog inputs are copied into the new ones by these elements.
void B5CopyOldElement(VZelXmlNode& oldInput, VZelXmlNode& newInput, const std::string& name)
{
  VZelXmlNode* from = oldInput.FindChild(name);
  VZelXmlNode* to = newInput.FindChild(name);
  if (!from || !to) return;
  to->Clear(true);
  to->CopyFrom(*from);
}

void B5CopyOldSubElement(VZelXmlNode& oldInput, VZelXmlNode& newInput, const std::string& parent, const std::string& name)
{
  VZelXmlNode* from = oldInput.FindChild(parent);
  VZelXmlNode* to = newInput.FindChild(parent);
  if (from && to) B5CopyOldElement(*from, *to, name);
}

int B5NameNumber(const VZelXmlNode& node)
{
  const std::string text = node.GetAttribute("name", "");
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return -100;
  return std::stoi(text);
}

constexpr uint16_t kAlivePeriodDefault = 13509;  // 24:00:00
} // namespace

VOneAnaInput7& BuildAnalogInput(VPluggedMemoryMap& module, const AnalogForm& d, VMostGlobalAinExtract& pool,
                                newlayout::Groups& groups, const newlayout::NewActionListFn& newList)
{
  newlayout::AnalogInputForm form;
  form.number = d.code;
  form.index = d.index;
  form.xmlName = d.code;
  form.kind = d.kind;
  form.fixedKind = d.fixedKind;
  form.filter = d.filter;
  form.celsius = d.celsius;
  form.onExpansion = d.onExpansion;
  form.actionCaption = d.caption;
  VOneAnaInput7& input =
      newlayout::BuildAnalogInput(module, pool, form, *groups.analogInputs, *groups.ain, *groups.whole, newList);
  // A kind change asks as for an input without jumpers.
  input.KindByJumpers = false;
  input.SetCaption(d.caption);
  return input;
}

bool TakesOldAnalogInputs(uint32_t type) { return type == 0xA4D380 || type == 0xA4D381 || type == 0xA8D381; }

std::unique_ptr<QBuffer> TransferOldAnalogInputs(VZelXmlNode& xmlRoot, const std::string& document,
                                                 const TB5Options& options)
{
  std::unique_ptr<VZelXmlNode> old = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  VZelXmlNode* newInputs = xmlRoot.FindPath("configuration/AnalogInputs", false);
  if (!newInputs || !old->LoadFromString(document, VZelXmlLoadMode::Rebuild, 0, error, errorPos)) return nullptr;
  if (VZelXmlNode* oldInputs = old->FindPath("configuration/AnalogInputs", false)) {
    for (int c = 0; c < newInputs->GetChildCount(); ++c) {
      VZelXmlNode& in = *newInputs->GetChild(c);
      if (in.GetUpperName() != "ANALOGINPUT") continue;
      const int n = B5NameNumber(in);
      for (int o = 0; o < oldInputs->GetChildCount(); ++o) {
        VZelXmlNode& from = *oldInputs->GetChild(o);
        if (!OldAnalogInputMatches(B5NameNumber(from), n, options)) continue;
        for (const char* name : {"ActionsLH0", "ActionsHL0", "ActionsLH1", "ActionsHL1", "ActionsLH2", "ActionsHL2",
                                 "Name"})
          B5CopyOldElement(from, in, name);
        for (const char* name : {"Prefix", "PointOfs", "Postfix"}) B5CopyOldSubElement(from, in, "ValueFormat", name);
        for (const char* name : {"SendState", "SendValue", "Remember", "Filter"}) B5CopyOldElement(from, in, name);
        for (const char* name : {"Jumpers", "Transformation"}) B5CopyOldSubElement(from, in, "TypeAndLin", name);
        B5CopyOldElement(from, in, "StatesEvents");
        oldInputs->DeleteChild(o);
        break;
      }
    }
    // The old inputs that found no place would merge into the new ones of their numbers.
    while (oldInputs->GetChildCount() > 0) oldInputs->DeleteChild(0);
  }
  const std::string text = old->SaveToString();
  auto converted = std::make_unique<QBuffer>();
  converted->setData(text.data(), qsizetype(text.size()));
  converted->open(QIODevice::ReadOnly);
  return converted;
}

void BuildAliveSettings(VPluggedMemoryMap& module, newlayout::Groups& groups, TB5Settings& out, bool daysHours)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  VEepSettingGroup& staticData = *groups.staticData;
  using F = VSettingByte2XmlText;
  out.AliveFlags = &settings.Add(std::make_unique<VSettingByte>());
  out.AliveFlags->MakeDependant<VSettingByteMask>(ByteBits{0xFC, 0});
  out.AliveFlagBits = &out.AliveFlags->MakeDependant<VSettingBitByte>();
  out.AliveFlags->MakeDependant<F>(analogxml::FindOrAddElement(groups.general, "AliveEnable0"), 0x01, F::xfBool);
  out.AliveFlags->MakeDependant<F>(analogxml::FindOrAddElement(groups.general, "AliveEnable1"), 0x02, F::xfBool);
  staticData.addSubSetting(out.AliveFlags->GetEep());
  for (int g = 0; g < 2; ++g) {
    VSettingWord* period = &settings.Add(std::make_unique<VSettingWord>());
    period->SetValue(kAlivePeriodDefault);
    period->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(groups.general, "AlivePeriod" + std::to_string(g)),
                                                daysHours ? VSettingWord2XmlText::xfLogTimeDH
                                                          : VSettingWord2XmlText::xfLogTime);
    staticData.addSubSetting(period->GetEep());
    out.AlivePeriods[size_t(g)] = period;
  }
}

} // namespace b5
