#include "devices/legacy/ui/OlderFrameLink.h"

#include "controller/VUniModule.h"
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

namespace {

QString Numbered(const char* pattern, int number) { return QString::fromLatin1(pattern).arg(number); }

} // namespace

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
  const auto hinted = [this](VSettingBit* bit, QCheckBox* box, const char* key, const char* def, int number) {
    BitCheckTexts texts;
    texts.hintKey = key;
    texts.hintDefault = def;
    texts.hintParam = std::to_string(number);
    Register(bit->MakeDependant<VSettingBit2Check>(box, texts));
  };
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
    f.Row(f.TelTemplLabel, i, Numbered("LabelPhoneNumber%1", i), QStringLiteral("T%1").arg(n));
    QLineEdit* number = f.Row(f.TelTemplPhone, i, Numbered("EditPhoneNumber%1", i));
    number->setMaxLength(kx2 ? 32767 : 40);
    VSettingVarByteArray& phone = *s.Phones[size_t(i)].Number;
    if (dynamic_cast<VSVBA_TelNumPDU*>(&phone)) Register(phone.MakeDependant<VSVBA_TelNumPDU2TEdit>(number));
    else Register(phone.MakeDependant<VSVBA_TelNumOpen2TEdit>(number));
    hinted(s.Accept.Bit(i), f.Row(f.TelTemplAccept, i, Numbered("CheckAcceptSMSfrom%1", i)), "HintAcceptSMSfrom",
           "Přijímat SMS z T%1", n);
    hinted(s.Events.Bit(i), f.Row(f.TelTemplSend, i, Numbered("CheckEventsTo%1", i)), "HintEventsTo",
           "Události na T%1", n);
    if (VSVBA_DakString* prefix = s.Phones[size_t(i)].Prefix; prefix && f.TelTemplPrefix) {
      QLineEdit* edit = f.Row(f.TelTemplPrefix, i, Numbered("EditPhonePrefix%1", i));
      Register(prefix->MakeDependant<VSVBA2TEdit>(edit));
      edit->setMaxLength(99);
    }
  }

  all(f.CheckDinLHAll, s.DinLH, f.DInTemplCheckLH, f.LabelDinAllMessLH, "CheckDinLHAll", "Všechny vstupy při L->H");
  all(f.CheckDinHLAll, s.DinHL, f.DInTemplCheckHL, f.LabelDinAllMessHL, "CheckDinHLAll", "Všechny vstupy při H->L");
  all(f.CheckDinCplAll, s.DinNegate, f.DInTemplCpl, f.LabelDinAllNegMent, "CheckDinCplAll", "Negovat všechny vstupy");
  all(f.CheckDinMentionAll, s.DinMention, f.DInTemplMent, f.LabelDinAllNegMent, "CheckDinMentionAll",
      "Uvádět všechny vstupy");
  const char* dinMent = kx2 ? "HintDigInMent" : "HintDigInMentS";
  for (int i = 0; i < older::kRows; ++i) {
    const int n = i + first;
    const int k = kx2 ? i : i + 1;
    const older::InputRow& in = s.Inputs[size_t(i)];
    f.Row(f.DInTemplLabel, i, Numbered("LabelDin%1", inputNamesFromOne ? k : i), QString::number(n));
    const auto edit = [&](VSettingVarByteArray* string, QLineEdit* templ, QString name) {
      Register(string->MakeDependant<VSVBA2TEdit>(f.Row(templ, i, name)));
    };
    edit(in.Name, f.DInTemplName, Numbered("EditDinName%1", inputNamesFromOne ? k : i));
    edit(in.StateL, f.DInTemplStateL, Numbered("EditDinStateL%1", k));
    edit(in.StateH, f.DInTemplStateH, Numbered("EditDinStateH%1", k));
    hinted(s.DinLH.Bit(i), f.Row(f.DInTemplCheckLH, i, Numbered("CheckDinMessLH%1", k)), "HintDigInLH",
           "Dig. vstup %1 L->H", n);
    edit(in.MessLH, f.DInTemplMsgLH, Numbered("EditDinMessLH%1", k));
    hinted(s.DinHL.Bit(i), f.Row(f.DInTemplCheckHL, i, Numbered("CheckDinMessHL%1", k)), "HintDigInHL",
           "Dig. vstup %1 H->L", n);
    edit(in.MessHL, f.DInTemplMsgHL, Numbered("EditDinMessHL%1", k));
    hinted(s.DinNegate.Bit(i), f.Row(f.DInTemplCpl, i, Numbered("CheckDigInCpl%1", k)), "HintDigInCpl",
           "Negovat dig. vstup %1", n);
    hinted(s.DinMention.Bit(i), f.Row(f.DInTemplMent, i, Numbered("CheckDigInMent%1", k)), dinMent,
           "Uvádět dig. vstup %1", n);
  }

  all(f.CheckDoutCplAll, s.DoutNegate, f.DOutTemplCpl, f.LabelDoutAllNegMent, "CheckDoutCplAll",
      "Negovat všechny výstupy");
  all(f.CheckDoutMentionAll, s.DoutMention, f.DOutTemplMent, f.LabelDoutAllNegMent, "CheckDoutMentionAll",
      "Uvádět všechny výstupy");
  const char* doutMent = kx2 ? "HintDigOutMent" : "HintDigOutMentS";
  for (int i = 0; i < older::kRows; ++i) {
    const int n = i + first;
    const int k = kx2 ? i : i + 1;
    const older::OutputRow& out = s.Outputs[size_t(i)];
    f.Row(f.DOutTemplLabel, i, Numbered("LabelDout%1", k), QString::number(n));
    const auto edit = [&](VSettingVarByteArray* string, QLineEdit* templ, QString name) {
      Register(string->MakeDependant<VSVBA2TEdit>(f.Row(templ, i, name)));
    };
    edit(out.Name, f.DOutTemplName, Numbered("EditDoutName%1", k));
    edit(out.StateL, f.DOutTemplStateL, Numbered("EditDoutStateL%1", k));
    edit(out.StateH, f.DOutTemplStateH, Numbered("EditDoutStateH%1", k));
    if (out.Pulse && f.DOutTemplImp) edit(out.Pulse, f.DOutTemplImp, Numbered("EditDoutPulse%1", k));
    hinted(s.DoutNegate.Bit(i), f.Row(f.DOutTemplCpl, i, Numbered("CheckDigOutCpl%1", k)), "HintDigOutCpl",
           "Negovat dig. výstup %1", n);
    hinted(s.DoutMention.Bit(i), f.Row(f.DOutTemplMent, i, Numbered("CheckDigOutMent%1", k)), doutMent,
           "Uvádět dig. výstup %1", n);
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
