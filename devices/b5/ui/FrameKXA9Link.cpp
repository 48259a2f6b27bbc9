/*
 * Connects the settings and inputs of a B5 module to the controls of its page frame. The first
 * class holds what several frame links share: it filters the analog inputs by the options into
 * Installed, and binds the state-message and alive bits. The second class supplies the module's
 * inputs through AnalogAt, AnalogCount and AnalogListed, and adds the bindings of its own frame.
 * When the options change, OptionsApplied rebuilds Installed and sizes the lists again. Settings
 * that are null are passed over, so their controls stay unbound.
 */
#include "devices/b5/ui/FrameKXA9Link.h"

#include "analog/VOneAnaInput7.h"
#include "analog/ui/AnaBindings.h"
#include "analog/ui/TFormAnaIn7.h"
#include "foundation/ui/TIACheckControl.h"
#include "lists/VActionList.h"
#include "lists/ui/VActionList2Form.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingWordBindings.h"
#include "platform/ui/VirtualTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

void VB5FrameLink::MakeOwnItemBindings()
{
  for (int k = 0; k < AnalogCount(); ++k) {
    if (VOneAnaInput7* in = AnalogAt(k)) RegisterAnalogInput(*in);
  }
}

// Hands over the rows from Installed, which ListAnalogInputs clears and refills. On the path
// through VFrameKXA9Link::ConfigureOwnLists this runs first and the filling follows in
// OptionsApplied.
void VB5FrameLink::ConfigureAnalogList() { SetAnalogInputRows(Installed); }

// Walks all analog inputs by index but asks AnalogListed about the input's Number, since index and
// code are different things. Without a frame it returns early and Installed keeps its former
// content.
void VB5FrameLink::ListAnalogInputs()
{
  if (!Frame_) return;
  Installed.clear();
  for (int k = 0; k < AnalogCount(); ++k) {
    VOneAnaInput7* in = AnalogAt(k);
    if (!in) continue;
    VOneAnaInput7Bindings& b = VOneAnaInput7Bindings::Of(*in);
    // An unlisted input gives up its controls only when its Number is above 2: an unlisted 3 is
    // detached, an unlisted 2 keeps what it has. The enabled state below is set in either case.
    if (AnalogListed(in->Number)) Installed.push_back(in);
    else if (in->Number > 2) b.AttachControls({});
    b.SetControlsEnabled(in->Enabled);
  }
  Frame_->AnalogInputList.Configure(int(Installed.size()));
}

VNewLayoutFrameLink::Shape VB5FrameLink::B5Shape(const TB5Settings& s)
{
  Shape shape;
  shape.macroKey = "KX9";
  shape.startup = true;
  shape.stationFlagBits = s.StationFlagBits;
  shape.rights = false;
  shape.specialInputs = false;
  return shape;
}

void VB5FrameLink::BindStateMessage(TB5Settings& s, QCheckBox* gsm, QCheckBox* battery)
{
  if (!s.StationFlagBits) return;
  Register(s.StationFlagBits->GetBit(4)->MakeDependant<VSettingBit2Check>(
      gsm, BitCheckTexts::Hint("CheckMentionGSM", "Uvádět ve zprávách sílu GSM signálu")));
  Register(s.StationFlagBits->GetBit(5)->MakeDependant<VSettingBit2Check>(
      battery, BitCheckTexts::Hint("CheckMentionBatt", "Uvádět ve zprávách stav baterie")));
}

// The group number picks both the bit and the hint from two-entry tables, so g must be 0 or 1. One
// bit drives the check and the enabling of the group's controls, which keeps them in step.
void VB5FrameLink::BindAliveSwitch(TB5Settings& s, size_t g, QCheckBox* check, std::initializer_list<QWidget*> controls)
{
  if (!s.AliveFlagBits) return;
  static const char* const keys[2] = {"CheckEnableAlive0", "CheckEnableAlive1"};
  static const char* const defaults[2] = {"Povolit Alive 0", "Povolit Alive 1"};
  VSettingBit& bit = *s.AliveFlagBits->GetBit(int(g));
  Register(bit.MakeDependant<VSettingBit2Check>(check, BitCheckTexts::Hint(keys[g], defaults[g])));
  for (QWidget* w : controls) Register(bit.MakeDependant<VSettingBit2Enable>(w, true));
}

VFrameKXA9Link::VFrameKXA9Link(VPluggedMemoryMapB5__12__F0& module, const AppServices& services)
    : VB5FrameLink(module, module.Settings, services, new TFrameKXA9(nullptr, services.pages)), Module(module)
{
  // The count is passed back unchanged; the call only makes the module apply it again after the
  // blocking option has changed.
  FrameKXA9()->OnBlockChanged = [this] { Module.ReservedInputsChanged(Module.ReservedCount); };
}

QObject* VFrameKXA9Link::Object() { return Frame_.data(); }

// The cast holds because the constructor always creates a TFrameKXA9 as the frame.
TFrameKXA9* VFrameKXA9Link::FrameKXA9() const { return static_cast<TFrameKXA9*>(Frame_.data()); }

// With no frame to ask, the inputs count as blocked.
bool VFrameKXA9Link::BlockReservedInputs() const { return !Frame_ || FrameKXA9()->CheckDACS->isChecked(); }

void VFrameKXA9Link::Bind(VPluggedMemoryMapB5__12__F0& module)
{
  BindAll(B5Shape(module.Settings));
  TFrameKXA9& f = *FrameKXA9();
  f.VSTUserRights->hide();
  f.SBtnUsersCanConfig->hide();
  f.ShowVersion2(module.Major >= 2);
  for (QToolButton* b : f.SBtnActListAlive) b->setVisible(module.Major >= 2);
}

std::vector<std::pair<uint16_t, QToolButton*>> VFrameKXA9Link::FixedActionButtons() const
{
  const TFrameKXA9& f = *FrameKXA9();
  return {{11, f.SBtnSwitchOn},
          {0xFF03, f.SBtnSwitchOff},
          {0xFF04, f.SBtnLowCredit},
          {VPluggedMemoryMapB5__12__F0::AliveA, f.SBtnActListAlive[0]},
          {VPluggedMemoryMapB5__12__F0::AliveB, f.SBtnActListAlive[1]}};
}

void VFrameKXA9Link::BindOwn()
{
  TFrameKXA9& f = *FrameKXA9();
  TB5Settings& s = Module.Settings;
  if (Module.Major >= 2) BindStateMessage(s, f.CheckMentionGSM, f.CheckMentionBatt);
  // The periods below are used without a null check, so a module that sets AliveFlagBits must have
  // both AlivePeriods set too.
  if (!s.AliveFlagBits) return;
  for (size_t g = 0; g < 2; ++g) {
    BindAliveSwitch(s, g, f.CheckEnableAlive[g],
                    {f.EditAliveTime[g][0], f.EditAliveTime[g][1], f.EditAliveTime[g][2], f.LabelAliveSemi[g][0],
                     f.LabelAliveSemi[g][1], f.SBtnActListAlive[g]});
    auto& period = s.AlivePeriods[g]->MakeDependant<VSettingWord2LogTime>();
    period.AttachControl(f.EditAliveTime[g][0]);
    period.AttachMinSecEdits(f.EditAliveTime[g][1], f.EditAliveTime[g][2]);
    Register(period);
  }
}

VOneAnaInput7* VFrameKXA9Link::AnalogAt(int k) const { return Module.AnalogInput(k); }

int VFrameKXA9Link::AnalogCount() const { return Module.AnalogInputCount(); }

bool VFrameKXA9Link::AnalogListed(int code) const { return b5::AnalogInstalled(code, Module.Options); }

void VFrameKXA9Link::ConfigureOwnLists()
{
  TFrameKXA9& f = *FrameKXA9();
  f.DigitalInputList.BeforeBind = [this](int position, int pageSize, int maximum) {
    TFrameKXA9& frame = *FrameKXA9();
    frame.LabelDinMoreUp->setVisible(position > 0);
    // The lower mark shows while the last visible position is short of maximum. With a page of 5
    // and a maximum of 12, position 7 ends at 11 and shows it, position 8 ends at 12 and hides it.
    frame.LabelDinMoreDown->setVisible(pageSize > 0 && position + pageSize - 1 < maximum);
  };
  ConfigureAnalogList();
  OptionsApplied();
}

void VFrameKXA9Link::OptionsApplied()
{
  if (!Frame_) return;
  TFrameKXA9& f = *FrameKXA9();
  // An input of a board the options no longer name lets its row go.
  ListAnalogInputs();
  f.DigitalInputList.Configure(Module.DigitalInputCount() + 1);
  f.NumberedEventList.Configure(Module.NumberedEventCount());
  f.DigitalOutputList.Configure(Module.DigitalOutputCount());
}

FrameKXA9Factory MakeFrameKXA9Factory(const AppServices& services)
{
  // The lambda keeps a reference to the services, so they must outlive the factory as well as the
  // links it makes.
  return [&services](VPluggedMemoryMapB5__12__F0& module) -> std::unique_ptr<IFrameKXA9> {
    return std::make_unique<VFrameKXA9Link>(module, services);
  };
}
