/*
 * Builds parts of a B5 image: an analog input, the import's input filter and the settings of the
 * repeated actions. BuildAnalogInput translates its short form into that of the shared new-layout
 * builder, then adjusts the result. BuildAliveSettings creates settings under the owner's root,
 * links them to XML elements and adds them to the static data, leaving pointers in `out`.
 */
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


namespace b5 {

namespace {

constexpr uint16_t kAlivePeriodDefault = 13509;  // 24:00:00
} // namespace

VOneAnaInput7& BuildAnalogInput(VPluggedMemoryMap& module, const AnalogForm& d, VMostGlobalAinExtract& pool,
                                newlayout::Groups& groups, const newlayout::NewActionListFn& newList)
{
  newlayout::AnalogInputForm form;
  // The code serves as both number and XML name, while the list position is kept apart in index.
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

// Input 3 passes for variant A alone, and every other number passes. The variant is read at the
// time of asking, since the options are held by reference.
conversion::TTargetInputs ImportTargets(const TB5Options& options)
{
  return {[&options](int name) { return name != 3 || options.Variant == 'A'; }, {}, {}};
}

void BuildAliveSettings(VPluggedMemoryMap& module, newlayout::Groups& groups, TB5Settings& out, bool daysHours)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  VEepSettingGroup& staticData = *groups.staticData;
  using F = VSettingByte2XmlText;
  // Both switches share this byte: 0x01 is AliveEnable0 and 0x02 is AliveEnable1, so a value of 3
  // turns both on.
  out.AliveFlags = &settings.Add(std::make_unique<VSettingByte>());
  out.AliveFlags->MakeDependant<VSettingByteMask>(ByteBits{0xFC, 0});
  out.AliveFlagBits = &out.AliveFlags->MakeDependant<VSettingBitByte>();
  out.AliveFlags->MakeDependant<F>(analogxml::FindOrAddElement(groups.general, "AliveEnable0"), 0x01, F::xfBool);
  out.AliveFlags->MakeDependant<F>(analogxml::FindOrAddElement(groups.general, "AliveEnable1"), 0x02, F::xfBool);
  // The switch byte joins the static data ahead of the two periods; moving this call would change
  // their order in the group.
  staticData.addSubSetting(out.AliveFlags->GetEep());
  for (int g = 0; g < 2; ++g) {
    VSettingWord* period = &settings.Add(std::make_unique<VSettingWord>());
    period->SetValue(kAlivePeriodDefault);
    // Group 0 is written as "AlivePeriod0" and group 1 as "AlivePeriod1"; daysHours changes the
    // XML format, not the default.
    period->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(groups.general, "AlivePeriod" + std::to_string(g)),
                                                daysHours ? VSettingWord2XmlText::xfLogTimeDH
                                                          : VSettingWord2XmlText::xfLogTime);
    staticData.addSubSetting(period->GetEep());
    out.AlivePeriods[size_t(g)] = period;
  }
}

} // namespace b5
