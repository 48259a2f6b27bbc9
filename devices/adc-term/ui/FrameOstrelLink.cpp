/*
 * Connects the 23-D3-82 pages to an analog unit: Bind makes and binds the rows, then shows the
 * tabs that fit the unit's generation, and HidePages hides every tab Bind may have shown. The
 * settings come from Module, so Bind ignores its argument, and both methods do nothing once Frame_
 * is null.
 */
#include "devices/adc-term/ui/FrameOstrelLink.h"

#include "model/ui/VSettingBitBindings.h"

void VFrameOstrelLink::HidePages()
{
  if (!Frame_) return;
  TFrameOstrel& f = *Frame_;
  for (QWidget* sheet : {f.SheetNumbers, f.SheetCredit, f.SheetMsg, f.SheetGeneral, f.SheetAIns, f.SheetDOuts})
    f.ShowSheet(sheet, false);
}

void VFrameOstrelLink::Bind(VOlderLayoutMap&)
{
  if (!Frame_) return;
  TFrameOstrel& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const bool g3 = u.Generation == 3;
  BindStation();
  Register(u.OptionsA.Bit(2)->MakeDependant<VSettingBit2Check>(f.CheckSendAlwaysToT0, BitCheckTexts{}));
  // Generation 3 gets no phone rows, and the numbers tab is hidden further down to match.
  if (!g3) BindPhones();
  // Every output, the first too, has its pulse length in its own row.
  analogunit::MakeOutputs(Module, f.DOutTempl, 0);
  rowkit::MakeNamedRows(
      Module, f.AInTempl, TAnalogUnitSettings::kRows, Module.AnalogCount(),
      [&u](int i) { return rowkit::NamedRow{u.Analogs[size_t(i)].Name, u.AinMentionValue.Bit(i)}; },
      {.Number = {"LabelAin%1"}, .Name = {"EditAinName%1"}, .Mention = {"CheckAinMentV%1"}}, "HintAnaInMentV",
      "Ve zprávě o stavu uvádět hodnotu analogového vstupu %1");
  for (QWidget* sheet : {f.SheetGeneral, f.SheetDOuts, f.SheetAIns, f.SheetMsg}) f.ShowSheet(sheet, true);
  f.ShowSheet(f.SheetNumbers, !g3);
  f.ShowSheet(f.SheetCredit, false);
  f.PageControlOstrel->setCurrentWidget(f.SheetGeneral);
}

OlderFrameFactory MakeFrameOstrelFactory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    // The cast is unchecked, so only modules that are a VAnalogUnitMap may reach this factory.
    return std::make_unique<VFrameOstrelLink>(static_cast<VAnalogUnitMap&>(module),
                                              new TFrameOstrel(nullptr, services.pages));
  };
}
