#include "devices/adc-term/ui/FrameOstrelLink.h"

#include "controller/VUniModule.h"
#include "devices/pages/ui/FrameRowKit.h"
#include "devices/pages/ui/PageControls.h"
#include "model/VSVBA_TelNum.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

VFrameOstrelLink::VFrameOstrelLink(VAnalogUnitMap& module, TFrameOstrel* frame) : Module(module), Frame_(frame) {}

VFrameOstrelLink::~VFrameOstrelLink()
{
  if (PrefixBinding) Module.Owner.InternationalPrefix()->RemoveDependant(PrefixBinding);
  delete Frame_.data();
}

void VFrameOstrelLink::ShowAlwaysInternational(bool shown)
{
  if (Frame_) Frame_->CheckAlwaysInterNumber->setVisible(shown && Module.Unit.Generation != 3);
}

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
  const bool g3 = Module.Unit.Generation == 3;
  BindGeneral();
  if (!g3) BindPhones();
  BindOutputs();
  BindAnalogs();
  for (QWidget* sheet : {f.SheetGeneral, f.SheetDOuts, f.SheetAIns, f.SheetMsg}) f.ShowSheet(sheet, true);
  f.ShowSheet(f.SheetNumbers, !g3);
  f.ShowSheet(f.SheetCredit, false);
  f.PageControlOstrel->setCurrentWidget(f.SheetGeneral);
}

void VFrameOstrelLink::BindGeneral()
{
  TFrameOstrel& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  Register(u.StationName->MakeDependant<VSVBA2TEdit>(f.EditStationName));
  Register(u.PIN->MakeDependant<VSVBA2TEdit>(f.EditPIN));
  f.EditPIN->setMaxLength(8);
  LoadSmscList(f.ComboSCA);
  f.ComboSCA->lineEdit()->setMaxLength(57);
  Register(u.SCA->MakeDependant<VSVBA2TComboBox_SCA>(f.ComboSCA));
  Register(u.OptionsA.Bit(2)->MakeDependant<VSettingBit2Check>(f.CheckSendAlwaysToT0, BitCheckTexts{}));
}

void VFrameOstrelLink::BindPhones()
{
  TFrameOstrel& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  for (int i = 0; i < int(u.Phones.size()); ++i) {
    pagectl::RowCopy(f.TelTemplLabel, i, rowkit::RowName("LabelPhoneNumber%1", i), QStringLiteral("T%1").arg(i + 1));
    rowkit::PhoneControls c;
    c.Number = pagectl::RowCopy(f.TelTemplPhone, i, rowkit::RowName("EditPhoneNumber%1", i));
    c.Accept = pagectl::RowCopy(f.TelTemplAccept, i, rowkit::RowName("CheckAcceptSMSfrom%1", i + 1));
    c.Events = pagectl::RowCopy(f.TelTemplSend, i, rowkit::RowName("CheckEventsTo%1", i + 1));
    rowkit::BindPhoneRow(Module, {u.Phones[size_t(i)].Number, u.Accept.Bit(i), u.Events.Bit(i)}, c, i + 1);
  }
  Register(u.AlwaysInternational->MakeDependant<VSettingBit2Check>(f.CheckAlwaysInterNumber, BitCheckTexts{}));
  PrefixBinding =
      &Register(pagectl::BindInternationalPrefix(*Module.Owner.InternationalPrefix(), f.EditInternationalPrefix));
}

void VFrameOstrelLink::BindOutputs()
{
  TFrameOstrel& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameOstrelRows::Output& r = Rows_.Outputs[size_t(i)];
    r.Number = pagectl::RowCopy(f.DOutTemplLabel, i, rowkit::RowName("LabelDout%1", n), QString::number(n));
    r.Name = pagectl::RowCopy(f.DOutTemplName, i, rowkit::RowName("EditDoutName%1", i + 1));
    r.StateL = pagectl::RowCopy(f.DOutTemplStateL, i, rowkit::RowName("EditDoutStateL%1", i + 1));
    r.StateH = pagectl::RowCopy(f.DOutTemplStateH, i, rowkit::RowName("EditDoutStateH%1", i + 1));
    r.Pulse = pagectl::RowCopy(f.DOutTemplImp, i, rowkit::RowName("EditDoutPulse%1", i + 1));
    r.PulseLength = pagectl::RowCopy(f.DOutTemplImpLen, i, rowkit::RowName("EditDoutPulseLength%1", i + 1));
    r.Negate = pagectl::RowCopy(f.DOutTemplCpl, i, rowkit::RowName("CheckDigOutCpl%1", i + 1));
    r.Mention = pagectl::RowCopy(f.DOutTemplMent, i, rowkit::RowName("CheckDigOutMent%1", i + 1));
    if (i >= Module.OutputCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.StateL, r.StateH, r.Pulse, r.PulseLength,
                                                        r.Negate, r.Mention})
        w->hide();
      continue;
    }
    // Every output, the first too, has its pulse length in its own row.
    const TAnalogUnitOutput& out = u.Outputs[size_t(i)];
    rowkit::BindOutputRow(Module,
                          {out.Name, out.StateL, out.StateH, out.Pulse, out.PulseLength, u.DoutNegate.Bit(i),
                           u.DoutMention.Bit(i)},
                          {r.Name, r.StateL, r.StateH, r.Pulse, r.PulseLength, r.Negate, r.Mention}, n);
  }
}

void VFrameOstrelLink::BindAnalogs()
{
  TFrameOstrel& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameOstrelRows::Analog& r = Rows_.Analogs[size_t(i)];
    r.Number = pagectl::RowCopy(f.AInTemplLabel, i, rowkit::RowName("LabelAin%1", n), QString::number(n));
    r.MentionValue = pagectl::RowCopy(f.AInTemplMentV, i, rowkit::RowName("CheckAinMentV%1", i + 1));
    r.Name = pagectl::RowCopy(f.AInTemplName, i, rowkit::RowName("EditAinName%1", i + 1));
    if (i >= Module.AnalogCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.MentionValue, r.Name}) w->hide();
      continue;
    }
    Register(u.Analogs[size_t(i)].Name->MakeDependant<VSVBA2TEdit>(r.Name));
    Register(u.AinMentionValue.Bit(i)->MakeDependant<VSettingBit2Check>(
        r.MentionValue,
        rowkit::NumberedHint("HintAnaInMentV", "Ve zprávě o stavu uvádět hodnotu analogového vstupu %1", n)));
  }
}

OlderFrameFactory MakeFrameOstrelFactory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VFrameOstrelLink>(static_cast<VAnalogUnitMap&>(module),
                                              new TFrameOstrel(nullptr, services.pages));
  };
}
