/*
 * Adds to the shared link what the A4 and A8 frames have of their own: the serial port and the
 * analog inputs and outputs. Bind starts BindAll, which calls back BindOwn, MakeOwnItemBindings
 * and ConfigureOwnLists in that order. The second fills Ains and Aouts, and the third lets the row
 * lists index them by item, so the order must stay.
 */
#include "devices/a-series/ui/FrameKXA7Link.h"

#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "analog/ui/AnaBindings.h"
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "foundation/ui/TIACheckControl.h"
#include "lists/VActionList.h"
#include "lists/ui/VActionList2Form.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByteControls.h"
#include "model/ui/VSettingWordBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

VFrameKXA7Link::VFrameKXA7Link(VPluggedMemoryMapA4__D3__80& module, const AppServices& services)
    : VFrameKXA7Link(module, services, new TFrameKXA7(nullptr, services.pages))
{
}

VFrameKXA7Link::VFrameKXA7Link(VPluggedMemoryMapA4__D3__80& module, const AppServices& services, TFrameKXA7* frame)
    : VNewLayoutFrameLink(module, module.Settings, services, frame), Module(module)
{
}

QObject* VFrameKXA7Link::Object() { return Frame_.data(); }

void VFrameKXA7Link::Bind(VPluggedMemoryMapA4__D3__80& module)
{
  // Analog outputs decide the expansion layout; an A8 has none on either type.
  BindAll({module.Model().MacroKey, module.AnalogOutputCount() > 0, true, module.Settings.StationFlagBits, true});
}

void VFrameKXA7Link::BindOwn()
{
  TFrameKXA7& f = *Frame_;
  TA4Settings& s = Module.Settings;
  // A port setting that the build did not make is null, and its control then stays unbound.
  if (s.PortSpeed) Register(s.PortSpeed->MakeDependant<VSettingWord2Baudrate>(f.ComboKXAXPortBaud));
  if (s.PortFormat)
    Register(s.PortFormat->MakeDependant<VSettingByte2TComboIndex>(true, f.ComboKXAXPortFormat, 0, "KXAXPortFormat",
                                                                    uint8_t(0xFF), nullptr));
  if (s.PortFlowBits) {
    BitCheckTexts flow;
    flow.hintKey = "CheckKXAXPortFlowControl";
    flow.hintDefault = "Hardwarové řízení toku";
    Register(s.PortFlowBits->GetBit(0)->MakeDependant<VSettingBit2Check>(f.CheckKXAXPortFlowControl, flow));
  }
}

void VFrameKXA7Link::MakeOwnItemBindings()
{
  // The ordinal is turned into an input number first, because the supply input comes last under a
  // number of its own: the A8's ordinals 0, 1 and 2 give inputs 0, 1 and 8. Missing inputs are
  // skipped, so a position in Ains need not equal the ordinal.
  for (int k = 0; k < Module.AnalogInputCount(); ++k) {
    VOneAnaInput7* in = Module.AnalogInput(Module.AnalogInputNumber(k));
    if (!in) continue;
    // A logic input of fixed kind shows disabled wherever it is bound.
    if (!in->Enabled) VOneAnaInput7Bindings::Of(*in).SetControlsEnabled(false);
    RegisterAnalogInput(*in);
    Ains.push_back(in);
  }
  for (int i = 0; i < Module.AnalogOutputCount(); ++i)
    if (VOneAnaOutput7* out = Module.AnalogOutput(i)) {
      Register(VOneAnaOutput7Bindings::Of(*out));
      Aouts.push_back(out);
    }
}

void VFrameKXA7Link::ConfigureOwnLists()
{
  TFrameKXA7& f = *Frame_;
  // The handlers made here keep a reference to Ains, which works because it is a member and not a
  // local.
  SetAnalogInputRows(Ains);
  f.AnalogOutputList.Attach = [this](int item, int row) {
    const AnalogOutputRow& c = Frame_->AnalogOutputRows[size_t(row)];
    VOneAnaOutput7Bindings::Of(*Aouts[size_t(item)]).AttachControls({c.Label, c.Name, c.MentV, c.Details, Services.analogOutput});
  };
  // An empty set of controls takes the item off its row.
  f.AnalogOutputList.Detach = [this](int item) { VOneAnaOutput7Bindings::Of(*Aouts[size_t(item)]).AttachControls({}); };
  // The counts come last, once the handlers of both lists are in place.
  f.AnalogInputList.Configure(int(Ains.size()));
  f.AnalogOutputList.Configure(int(Aouts.size()));
}

FrameKXA7Factory MakeFrameKXA7Factory(const AppServices& services)
{
  return [&services](VPluggedMemoryMapA4__D3__80& module) -> std::unique_ptr<IFrameKXA7> {
    return std::make_unique<VFrameKXA7Link>(module, services);
  };
}
