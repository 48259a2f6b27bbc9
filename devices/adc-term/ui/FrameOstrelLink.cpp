#include "devices/adc-term/ui/FrameOstrelLink.h"

#include "controller/VUniModule.h"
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

namespace {

QString OstrelName(const char* prefix, int number) { return QString::fromLatin1(prefix) + QString::number(number); }

BitCheckTexts OstrelHint(const char* key, const char* def, int number)
{
  BitCheckTexts texts;
  texts.hintKey = key;
  texts.hintDefault = def;
  texts.hintParam = std::to_string(number);
  return texts;
}

} // namespace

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
    pagectl::RowCopy(f.TelTemplLabel, i, OstrelName("LabelPhoneNumber", i), QStringLiteral("T%1").arg(i + 1));
    QLineEdit* number = pagectl::RowCopy(f.TelTemplPhone, i, OstrelName("EditPhoneNumber", i));
    Register(u.Phones[size_t(i)].Number->MakeDependant<VSVBA_TelNumOpen2TEdit>(number));
    Register(u.Accept.Bit(i)->MakeDependant<VSettingBit2Check>(pagectl::RowCopy(f.TelTemplAccept, i, OstrelName("CheckAcceptSMSfrom", i + 1)),
                                                               OstrelHint("HintAcceptSMSfrom", "Přijímat SMS z T%1", i + 1)));
    Register(u.Events.Bit(i)->MakeDependant<VSettingBit2Check>(pagectl::RowCopy(f.TelTemplSend, i, OstrelName("CheckEventsTo", i + 1)),
                                                               OstrelHint("HintEventsTo", "Události na T%1", i + 1)));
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
    r.Number = pagectl::RowCopy(f.DOutTemplLabel, i, OstrelName("LabelDout", n), QString::number(n));
    r.Name = pagectl::RowCopy(f.DOutTemplName, i, OstrelName("EditDoutName", i + 1));
    r.StateL = pagectl::RowCopy(f.DOutTemplStateL, i, OstrelName("EditDoutStateL", i + 1));
    r.StateH = pagectl::RowCopy(f.DOutTemplStateH, i, OstrelName("EditDoutStateH", i + 1));
    r.Pulse = pagectl::RowCopy(f.DOutTemplImp, i, OstrelName("EditDoutPulse", i + 1));
    r.PulseLength = pagectl::RowCopy(f.DOutTemplImpLen, i, OstrelName("EditDoutPulseLength", i + 1));
    r.Negate = pagectl::RowCopy(f.DOutTemplCpl, i, OstrelName("CheckDigOutCpl", i + 1));
    r.Mention = pagectl::RowCopy(f.DOutTemplMent, i, OstrelName("CheckDigOutMent", i + 1));
    if (i >= Module.OutputCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.StateL, r.StateH, r.Pulse, r.PulseLength,
                                                        r.Negate, r.Mention})
        w->hide();
      continue;
    }
    // Every output, the first too, has its pulse length in its own row.
    const TAnalogUnitOutput& out = u.Outputs[size_t(i)];
    for (auto [text, edit] : {std::pair{out.Name, r.Name}, std::pair{out.StateL, r.StateL},
                              std::pair{out.StateH, r.StateH}, std::pair{out.Pulse, r.Pulse}})
      Register(text->MakeDependant<VSVBA2TEdit>(edit));
    Register(out.PulseLength->MakeDependant<VSettingByte2Tenths>(r.PulseLength, std::string()));
    Register(u.DoutMention.Bit(i)->MakeDependant<VSettingBit2Check>(
        r.Mention, OstrelHint("HintDigOutMentS", "Uvádět dig. výstup %1 ve zprávě o stavu", n)));
    Register(u.DoutNegate.Bit(i)->MakeDependant<VSettingBit2Check>(
        r.Negate, OstrelHint("HintDigOutCpl", "Negovat dig. výstup %1", n)));
  }
}

void VFrameOstrelLink::BindAnalogs()
{
  TFrameOstrel& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameOstrelRows::Analog& r = Rows_.Analogs[size_t(i)];
    r.Number = pagectl::RowCopy(f.AInTemplLabel, i, OstrelName("LabelAin", n), QString::number(n));
    r.MentionValue = pagectl::RowCopy(f.AInTemplMentV, i, OstrelName("CheckAinMentV", i + 1));
    r.Name = pagectl::RowCopy(f.AInTemplName, i, OstrelName("EditAinName", i + 1));
    if (i >= Module.AnalogCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.MentionValue, r.Name}) w->hide();
      continue;
    }
    Register(u.Analogs[size_t(i)].Name->MakeDependant<VSVBA2TEdit>(r.Name));
    Register(u.AinMentionValue.Bit(i)->MakeDependant<VSettingBit2Check>(
        r.MentionValue, OstrelHint("HintAnaInMentV", "Ve zprávě o stavu uvádět hodnotu analogového vstupu %1", n)));
  }
}

OlderFrameFactory MakeFrameOstrelFactory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VFrameOstrelLink>(static_cast<VAnalogUnitMap&>(module),
                                              new TFrameOstrel(nullptr, services.pages));
  };
}
