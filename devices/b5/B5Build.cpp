#include "devices/b5/B5Build.h"

#include "analog/AinPool.h"
#include "analog/AnalogXml.h"
#include "analog/VOneAnaInput7.h"
#include "controller/VUniModule.h"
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
  static const char* const actionElements[6] = {"ActionsLH0", "ActionsHL0", "ActionsLH1",
                                                "ActionsHL1", "ActionsLH2", "ActionsHL2"};
  static const char* const actionPatterns[6] = {
      "Přechod L0->L1 analogového vstupu %1", "Přechod L1->L0 analogového vstupu %1",
      "Přechod L1->L2 analogového vstupu %1", "Přechod L2->L1 analogového vstupu %1",
      "Přechod L2->L3 analogového vstupu %1", "Přechod L3->L2 analogového vstupu %1"};
  VSettingTop& settings = *module.Owner.SettingsRoot();
  const int n = d.code;
  VZelXmlNode* element = groups.analogInputs->AddChild("AnalogInput name=\"" + std::to_string(n) + "\"");
  auto number = std::make_unique<VESFixedByte>(uint8_t(n));
  auto strings = std::make_unique<VESGDakGroup>("ain-strings" + std::to_string(n));
  auto& name = settings.Add(std::make_unique<VSVBA_PelString>());
  auto& prefix = settings.Add(std::make_unique<VSVBA_PelString>());
  auto& postfix = settings.Add(std::make_unique<VSVBA_PelString>());
  if (d.celsius) postfix.SetValue("'C");
  for (VSVBA_PelString* s : {&name, &prefix, &postfix}) strings->addSubSetting(s->GetEep());
  groups.whole->addSubSetting(strings.get());
  auto& levelCount = settings.Add(std::make_unique<VSettingByte>());
  levelCount.LoadValue(1);
  auto& kind = settings.Add(std::make_unique<VSettingByte>());
  kind.LoadValue(uint8_t(d.kind));
  VAinLevels& levels = pool.NewLevels(levelCount);
  VAinStates& states = pool.NewStates(levelCount);
  VAinLinear& linear = pool.NewLinear();
  auto& filter = settings.Add(std::make_unique<VSettingByte>());
  filter.LoadValue(uint8_t(d.filter));
  auto& format = settings.Add(std::make_unique<VSettingByte>());
  format.LoadValue(8);
  auto& formatBits = format.MakeDependant<VSettingBitByte>();
  for (int t = 0; t < 6; ++t) {
    VActionList& list = newList(uint16_t(0x8000 + 0x100 * t + n), analogxml::FindOrAddElement(element, actionElements[t]),
                                "HintAnaInAction8" + std::to_string(t), n + 1, actionPatterns[t]);
    list.CaptionText = d.caption;
  }
  auto input = std::make_unique<VOneAnaInput7>(TAnaInput7Parts{
      .OnExpansion = d.onExpansion,
      .ReservedNames = module.ReservedWords.get(),
      .Pool = pool,
      .Number = n,
      .Index = d.index,
      .NameSetting = name,
      .PrefixSetting = prefix,
      .PostfixSetting = postfix,
      .Levels = levels,
      .States = states,
      .Linear = linear,
      .LevelCount = levelCount,
      .Kind = kind,
      .FixedKind = d.fixedKind,
      .Filter = filter,
      .ValueFormat = format,
      .ValueFormatBits = formatBits,
      .XmlNode = element,
      .LayoutName = "ain7_" + std::to_string(n),
      .NumberByte = *number,
      .StringsGroup = *strings,
  });
  if (d.fixedKind >= 0) input->SetFixedKind(d.fixedKind);
  input->KindByJumpers = false;
  input->SetCaption(d.caption);
  groups.ain->addSubSetting(input.get());
  VOneAnaInput7& in = *input;
  module.AddEepSetting(std::move(number));
  module.AddEepSetting(std::move(strings));
  module.AddEepSetting(std::move(input));
  return in;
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
