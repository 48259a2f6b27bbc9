#include "devices/legacy/ui/OlderFrameLink.h"

#include "controller/VUniModule.h"
#include "devices/pages/ui/FrameRowKit.h"
#include "devices/pages/ui/PageControls.h"
#include "devices/legacy/ui/TFrameKX2.h"
#include "devices/legacy/ui/TFrameKX6.h"
#include "model/VSVBA_TelNum.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingByteControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

VOlderFrameLink::VOlderFrameLink(VOlderLayoutMap& module, TOlderPageFrame* frame) : Module(module), Frame_(frame) {}

VOlderFrameLink::~VOlderFrameLink()
{
  if (PrefixBinding) Module.Owner.InternationalPrefix()->RemoveDependant(PrefixBinding);
  delete Frame_.data();
}

void VOlderFrameLink::ShowAlwaysInternational(bool shown)
{
  if (Frame_) Frame_->CheckAlwaysInterNumber->setVisible(shown);
}

void VOlderFrameLink::HidePages()
{
  if (!Frame_) return;
  Frame_->ShowSheets(false);
  if (Frame_->GroupMsgSendOn) Frame_->GroupMsgSendOn->setVisible(false);
}

void VOlderFrameLink::Bind(VOlderLayoutMap&)
{
  if (!Frame_) return;
  BindGeneral();
  BindRows();
  Frame_->ShowSheets(true);
  if (Frame_->GroupMsgSendOn) Frame_->GroupMsgSendOn->setVisible(true);
}

void VOlderFrameLink::BindGeneral()
{
  TOlderPageFrame& f = *Frame_;
  TOlderSettings& s = Module.Settings;
  const auto check = [this](VSettingBit* bit, QCheckBox* box) {
    if (bit && box) Register(bit->MakeDependant<VSettingBit2Check>(box, BitCheckTexts{}));
  };
  const auto text = [this](VSettingVarByteArray* string, QLineEdit* edit) {
    if (string && edit) Register(string->MakeDependant<VSVBA2TEdit>(edit));
  };
  check(s.OptionsA.Bit(0), f.CheckNotAuth2);
  check(s.OptionsA.Bit(5), f.CheckStateToT0);
  check(s.OptionsA.Bit(7), f.CheckPINAuth);
  check(s.OptionsA.Bit(6), f.CheckNotAuthorized);
  if (s.ValidityPeriod && f.EditVP)
    Register(s.ValidityPeriod->MakeDependant<VSettingByte2ValidityPeriod>(f.EditVP));
  text(s.StationName, f.EditStationName);
  text(s.PIN, f.EditPIN);
  // Filled even where the unit has no SMS centre and the box stays hidden.
  LoadSmscList(f.ComboSCA);
  if (s.SCA) {
    f.ComboSCA->lineEdit()->setMaxLength(57);
    Register(s.SCA->MakeDependant<VSVBA2TComboBox_SCA>(f.ComboSCA));
  }
  text(s.NotAuthorized, f.EditNotAuthorized);
  // What a frame has no control for stays unbound.
  if (s.OptionsB.Byte) {
    check(s.OptionsB.Bit(4), f.CheckPowerSaveMode);
    check(s.OptionsB.Bit(3), f.CheckMainPwrOff);
    text(s.MainPowerOff, f.EditACOffMsg);
    check(s.OptionsB.Bit(2), f.CheckMainPwrOn);
    text(s.MainPowerOn, f.EditACOnMsg);
    check(s.OptionsB.Bit(1), f.CheckSendOffMsg);
    text(s.DeviceOff, f.EditOffMsg);
    check(s.OptionsB.Bit(0), f.CheckSendOnMsg);
    text(s.DeviceOn, f.EditOnMsg);
  }
  if (s.SmsAttempts && f.RBtnSMSTriesFull)
    Register(s.SmsAttempts->MakeDependant<VSettingByte2ButButEdit>(f.RBtnSMSTriesFull, f.RBtnSMSTriesNumber,
                                                                   f.EditNrAttempts, uint8_t(31)));
  if (s.PulseLength && f.EditPulseTime)
    Register(s.PulseLength->MakeDependant<VSettingByte2Tenths>(f.EditPulseTime, std::string()));
  check(s.AlwaysInternational, f.CheckAlwaysInterNumber);
  PrefixBinding =
      &Register(pagectl::BindInternationalPrefix(*Module.Owner.InternationalPrefix(), f.EditInternationalPrefix));
}

void VOlderFrameLink::BindRows()
{
  TOlderPageFrame& f = *Frame_;
  TOlderSettings& s = Module.Settings;
  // The 01-DA names its rows from 0 on the screen and in the control names; the 03-D3-02 from 1, and
  // most of its control names count from 1 as well.
  const int first = s.FirstRowNumber;
  const bool kx2 = first == 0;
  const bool inputNamesFromOne = f.Form.inputNamesFromOne;
  const auto all = [this, &f](QCheckBox*& box, const older::OptionByte& byte, QCheckBox* templ, QLabel* label,
                              const char* name, const char* hint) {
    box = f.AllBox(templ, label, name, hint);
    Register(byte.Byte->MakeDependant<VSettingByte2GroupCheck>(box));
  };

  all(f.CheckTelAcceptSMSAll, s.Accept, f.TelTemplAccept, f.LabelTelsAllAccept, "CheckTelAcceptSMSAll",
      "Ze všech telefonních čísel");
  all(f.CheckTelSendEventsAll, s.Events, f.TelTemplSend, f.LabelTelsAllAccept, "CheckTelSendEventsAll",
      "Odesílat události na všechna čísla");
  for (int i = 0; i < older::kRows; ++i) {
    const int n = i + first;
    f.Row(f.TelTemplLabel, i, rowkit::RowName("LabelPhoneNumber%1", i), QStringLiteral("T%1").arg(n));
    rowkit::PhoneControls c;
    c.Number = f.Row(f.TelTemplPhone, i, rowkit::RowName("EditPhoneNumber%1", i));
    c.Number->setMaxLength(kx2 ? 32767 : 40);
    c.Accept = f.Row(f.TelTemplAccept, i, rowkit::RowName("CheckAcceptSMSfrom%1", i));
    c.Events = f.Row(f.TelTemplSend, i, rowkit::RowName("CheckEventsTo%1", i));
    VSVBA_DakString* prefix = s.Phones[size_t(i)].Prefix;
    if (prefix && f.TelTemplPrefix) {
      c.Prefix = f.Row(f.TelTemplPrefix, i, rowkit::RowName("EditPhonePrefix%1", i));
      c.Prefix->setMaxLength(99);
    }
    rowkit::BindPhoneRow(Module, {s.Phones[size_t(i)].Number, s.Accept.Bit(i), s.Events.Bit(i), prefix}, c, n);
  }

  all(f.CheckDinLHAll, s.DinLH, f.DInTemplCheckLH, f.LabelDinAllMessLH, "CheckDinLHAll", "Všechny vstupy při L->H");
  all(f.CheckDinHLAll, s.DinHL, f.DInTemplCheckHL, f.LabelDinAllMessHL, "CheckDinHLAll", "Všechny vstupy při H->L");
  all(f.CheckDinCplAll, s.DinNegate, f.DInTemplCpl, f.LabelDinAllNegMent, "CheckDinCplAll", "Negovat všechny vstupy");
  all(f.CheckDinMentionAll, s.DinMention, f.DInTemplMent, f.LabelDinAllNegMent, "CheckDinMentionAll",
      "Uvádět všechny vstupy");
  const rowkit::Hint dinMent = kx2 ? rowkit::Hint::InputMention : rowkit::Hint::InputMentionInState;
  for (int i = 0; i < older::kRows; ++i) {
    const int n = i + first;
    const int k = kx2 ? i : i + 1;
    const older::InputRow& in = s.Inputs[size_t(i)];
    f.Row(f.DInTemplLabel, i, rowkit::RowName("LabelDin%1", inputNamesFromOne ? k : i), QString::number(n));
    rowkit::InputControls c;
    c.Name = f.Row(f.DInTemplName, i, rowkit::RowName("EditDinName%1", inputNamesFromOne ? k : i));
    c.StateL = f.Row(f.DInTemplStateL, i, rowkit::RowName("EditDinStateL%1", k));
    c.StateH = f.Row(f.DInTemplStateH, i, rowkit::RowName("EditDinStateH%1", k));
    c.LH = f.Row(f.DInTemplCheckLH, i, rowkit::RowName("CheckDinMessLH%1", k));
    c.MessLH = f.Row(f.DInTemplMsgLH, i, rowkit::RowName("EditDinMessLH%1", k));
    c.HL = f.Row(f.DInTemplCheckHL, i, rowkit::RowName("CheckDinMessHL%1", k));
    c.MessHL = f.Row(f.DInTemplMsgHL, i, rowkit::RowName("EditDinMessHL%1", k));
    c.Negate = f.Row(f.DInTemplCpl, i, rowkit::RowName("CheckDigInCpl%1", k));
    c.Mention = f.Row(f.DInTemplMent, i, rowkit::RowName("CheckDigInMent%1", k));
    rowkit::BindInputRow(Module,
                         {in.Name, in.StateL, in.StateH, in.MessLH, in.MessHL, s.DinLH.Bit(i), s.DinHL.Bit(i),
                          s.DinNegate.Bit(i), s.DinMention.Bit(i)},
                         c, n, dinMent);
  }

  all(f.CheckDoutCplAll, s.DoutNegate, f.DOutTemplCpl, f.LabelDoutAllNegMent, "CheckDoutCplAll",
      "Negovat všechny výstupy");
  all(f.CheckDoutMentionAll, s.DoutMention, f.DOutTemplMent, f.LabelDoutAllNegMent, "CheckDoutMentionAll",
      "Uvádět všechny výstupy");
  const rowkit::Hint doutMent = kx2 ? rowkit::Hint::OutputMention : rowkit::Hint::OutputMentionInState;
  for (int i = 0; i < older::kRows; ++i) {
    const int n = i + first;
    const int k = kx2 ? i : i + 1;
    const older::OutputRow& out = s.Outputs[size_t(i)];
    f.Row(f.DOutTemplLabel, i, rowkit::RowName("LabelDout%1", k), QString::number(n));
    rowkit::OutputControls c;
    c.Name = f.Row(f.DOutTemplName, i, rowkit::RowName("EditDoutName%1", k));
    c.StateL = f.Row(f.DOutTemplStateL, i, rowkit::RowName("EditDoutStateL%1", k));
    c.StateH = f.Row(f.DOutTemplStateH, i, rowkit::RowName("EditDoutStateH%1", k));
    if (out.Pulse && f.DOutTemplImp) c.Pulse = f.Row(f.DOutTemplImp, i, rowkit::RowName("EditDoutPulse%1", k));
    c.Negate = f.Row(f.DOutTemplCpl, i, rowkit::RowName("CheckDigOutCpl%1", k));
    c.Mention = f.Row(f.DOutTemplMent, i, rowkit::RowName("CheckDigOutMent%1", k));
    rowkit::BindOutputRow(Module,
                          {out.Name, out.StateL, out.StateH, out.Pulse, nullptr, s.DoutNegate.Bit(i),
                           s.DoutMention.Bit(i)},
                          c, n, doutMent);
  }
}

OlderFrameFactory MakeFrameKX2Factory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VOlderFrameLink>(module, new TFrameKX2(nullptr, services.pages));
  };
}

OlderFrameFactory MakeFrameKX4Factory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VOlderFrameLink>(module, new TFrameKX4(nullptr, services.pages));
  };
}

OlderFrameFactory MakeFrameKX6Factory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VOlderFrameLink>(module, new TFrameKX6(nullptr, services.pages));
  };
}
