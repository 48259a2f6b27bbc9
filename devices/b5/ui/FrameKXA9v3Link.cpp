/*
 * Connects the version 3 module to its own frame, on top of the analog, state-message and alive
 * bindings shared with the other B5 frame. Bind makes the shared bindings, attaches the two inputs
 * that have fixed controls, and only then lets OptionsApplied work. From there on OptionsApplied
 * decides which digital and analog inputs are listed and whether the variant's extra page shows.
 * Settings the module left null get no binding.
 */
#include "devices/b5/ui/FrameKXA9v3Link.h"

#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingByteControls.h"
#include "model/ui/VSettingWordBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;

VFrameKXA9v3Link::VFrameKXA9v3Link(B5v3& module, const AppServices& services)
    : VB5FrameLink(module, module.Settings, services, new TFrameKXA9_v3(nullptr, services.pages)), Module(module)
{
}

QObject* VFrameKXA9v3Link::Object() { return Frame_.data(); }

TFrameKXA9_v3* VFrameKXA9v3Link::FrameKXA9v3() const { return static_cast<TFrameKXA9_v3*>(Frame_.data()); }

void VFrameKXA9v3Link::Bind(B5v3& module)
{
  TFrameKXA9_v3& f = *FrameKXA9v3();
  BindAll(B5Shape(module.Settings));
  AttachInputTo(B5v3::kPww, f.DInPww);
  AttachInputTo(B5v3::kCommState, f.DInDaCoSt);
  // OptionsApplied does nothing until this is set, so a call arriving during BindAll has no
  // effect. The explicit call after it does the first listing.
  Bound = true;
  OptionsApplied();
}

// The codes are not those of the other B5 frame: the switch-on button has 0xFF02 here and 11
// there, so the two tables can't be exchanged.
std::vector<std::pair<uint16_t, QToolButton*>> VFrameKXA9v3Link::FixedActionButtons() const
{
  const TFrameKXA9_v3& f = *FrameKXA9v3();
  return {{0xFF02, f.SBtnSwitchOn},
          {0xFF04, f.SBtnLowCredit},
          {VPluggedMemoryMapB5__12__F0::AliveA, f.SBtnActListAlive[0]},
          {VPluggedMemoryMapB5__12__F0::AliveB, f.SBtnActListAlive[1]},
          {0x1000, f.BtnVDigIn0}};
}

void VFrameKXA9v3Link::BindOwn()
{
  TFrameKXA9_v3& f = *FrameKXA9v3();
  TB5v3Settings& s = Module.Settings;
  BindStateMessage(s, f.CheckMentionGSM, f.CheckMentionBatt);
  if (s.StationFlagBits) {
    BitCheckTexts noPww;
    noPww.hintKey = "CheckNoPwwNoEvents";
    noPww.hintDefault = "Ignorovat události bez PWW";
    Register(s.StationFlagBits->GetBit(3)->MakeDependant<VSettingBit2Check>(f.CheckNoPwwNoEvents, noPww));
    // One bit serves both the check and the output combo, so the combo is enabled according to the
    // same setting the check edits.
    VSettingBit& readiness = *s.StationFlagBits->GetBit(1);
    Register(readiness.MakeDependant<VSettingBit2Check>(f.CheckIndReadyDOut, BitCheckTexts{}));
    Register(readiness.MakeDependant<VSettingBit2Enable>(f.ComboIndReadyDOut, true));
  }
  if (s.ReadinessOutput)
    Register(s.ReadinessOutput->MakeDependant<VSettingByte2TComboIndex>(false, f.ComboIndReadyDOut, 0,
                                                                         "ComboIndReadyDOut", uint8_t(0xFF), nullptr));
  // The edit's interval is 1 to 255, which leaves out 0 although the byte could hold it.
  if (s.DailyLimit)
    Register(s.DailyLimit->MakeDependant<VSettingByte2Interval>(f.EditLimitSmsZaHodinu, std::string(), 0, uint8_t(1),
                                                                 uint8_t(255)));
  if (s.DacsReset) Register(s.DacsReset->MakeDependant<VSVBA2TEdit>(f.EditDacsReset));
  if (s.DacsTest) Register(s.DacsTest->MakeDependant<VSVBA2TEdit>(f.EditDacsTest));
  // This return skips the rest of the method, so bindings that don't depend on the alive bits
  // belong above it.
  if (!s.AliveFlagBits) return;
  for (size_t g = 0; g < 2; ++g) {
    BindAliveSwitch(s, g, f.CheckEnableAlive[g],
                    {f.EditAliveTime[g][0], f.EditAliveTime[g][1], f.LabelAliveSemiDH[g], f.SBtnActListAlive[g]});
    auto& period = s.AlivePeriods[g]->MakeDependant<VSettingWord2LogTimeDH>();
    period.AttachControl(f.EditAliveTime[g][0]);
    period.AttachHoursEdit(f.EditAliveTime[g][1]);
    Register(period);
  }
}

// Sets handlers only. Unlike the other B5 frame, it leaves the listing to Bind, which calls
// OptionsApplied at its end.
void VFrameKXA9v3Link::ConfigureOwnLists()
{
  FrameKXA9v3()->DigitalInputList.BeforeBind = [this](int position, int pageSize, int maximum) {
    TFrameKXA9_v3& frame = *FrameKXA9v3();
    frame.LabelDinMoreUp->setVisible(position > 0);
    frame.LabelDinMoreDown->setVisible(pageSize > 0 && position + pageSize - 1 < maximum);
  };
  ConfigureAnalogList();
}

void VFrameKXA9v3Link::OptionsApplied()
{
  if (!Frame_ || !Bound) return;
  // X1..X11 always, X201..X209 with the expansion board; PWW and COMM STATE have fixed controls.
  ListedInputs.clear();
  // Holds list indexes, not row numbers. Without the expansion these are 0..10, 11 rows; with it
  // 12..20 follow, 20 rows in all, so row 11 stands for index 12. Indexes 11 and 21 are left out
  // because Bind attached them to their own controls.
  for (int i = 0; i < B5v3::kPww; ++i) ListedInputs.push_back(i);
  if (Module.Options.ExpansionText == "EXP")
    for (int i = B5v3::kPww + 1; i < B5v3::kCommState; ++i) ListedInputs.push_back(i);
  ListInputs(ListedInputs, {B5v3::kPww, B5v3::kCommState});
  // No reserved inputs: every input the variant has and every numbered event is enabled.
  ApplyReservedCount(0, 32);
  ListAnalogInputs();
  // Only variant T has the COMM STATE page, so a change of variant shows or hides it here.
  FrameKXA9v3()->ShowPages(Module.Options.Variant == 'T');
}

FrameKXA9v3Factory MakeFrameKXA9v3Factory(const AppServices& services)
{
  return [&services](B5v3& module) -> std::unique_ptr<IFrameKXA9_v3> {
    return std::make_unique<VFrameKXA9v3Link>(module, services);
  };
}
