#include "devices/adc-term/ui/FrameKXADC3Link.h"

#include "analog/ui/VOneAnaInput3.h"
#include "controller/VUniModule.h"
#include "devices/pages/ui/FrameRowKit.h"
#include "devices/pages/ui/PageControls.h"
#include "devices/pages/ui/FrameRows.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "lists/ui/VGlobalUserList2VTV.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"
#include "model/VSettingWord.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingWordBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

VFrameKXADC3Link::VFrameKXADC3Link(VAnalogUnitMap& module, TFrameKXADC3* frame, IListWindow* users)
    : Module(module), Frame_(frame), UsersWindow(users)
{
}

VFrameKXADC3Link::~VFrameKXADC3Link()
{
  if (PrefixBinding) Module.Owner.InternationalPrefix()->RemoveDependant(PrefixBinding);
  DropUsersBinding();
  delete Frame_.data();
}

void VFrameKXADC3Link::DropUsersBinding()
{
  if (!UsersBinding) return;
  if (Module.Unit.Users) Module.Unit.Users->RemoveView(UsersBinding.get());
  UsersBinding.reset();
}

void VFrameKXADC3Link::ShowAlwaysInternational(bool shown)
{
  if (Frame_) Frame_->CheckAlwaysInterNumber->setVisible(shown && Module.Unit.Generation != 3);
}

void VFrameKXADC3Link::HidePages()
{
  // The user table goes with the settings: its tree binding first.
  DropUsersBinding();
  if (!Frame_) return;
  TFrameKXADC3& f = *Frame_;
  for (QWidget* sheet : {f.SheetUsers, f.SheetNumbers, f.SheetCounters, f.SheetCredit})
    f.ShowSheet(sheet, false);
  for (QWidget* w : std::initializer_list<QWidget*>{f.BtnPowerUp, f.BtnPowerDown, f.BtnSwitchOn, f.BtnSwitchOff})
    w->hide();
  for (QWidget* sheet : {f.SheetMsg, f.SheetGeneral, f.SheetAIns, f.SheetDOuts, f.SheetDIns})
    f.ShowSheet(sheet, false);
  for (QWidget* w : std::initializer_list<QWidget*>{f.SBarCounters, f.SBarAnaIn, f.SBarDigIn, f.LabelDoutImpulsLen})
    w->hide();
}

void VFrameKXADC3Link::Bind(VOlderLayoutMap&)
{
  if (!Frame_) return;
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  f.ShowSheet(f.SheetCredit, false);
  BindGeneral();
  BindInputs();
  BindOutputs();
  BindAnalogs();
  BindCounters();
  // After the counter rows in the tab order.
  QWidget::setTabOrder(Rows_.Counters.back().Mention, f.CheckSuppressZeros);
  if (u.Generation == 3) {
    UsersBinding = std::make_unique<VGlobalUserList2VTV>(*u.Users, u.Users);
    UsersBinding->AttachControls(f.VSTGlobalUserList, f.BtnAddGlobalUser, f.BtnDelGlobalUser, f.BtnEditGlobalUser);
    // The table's refresh (after a read or a load) reaches the tree.
    u.Users->AddView(UsersBinding.get());
  } else {
    BindPhones();
  }
  for (QWidget* sheet : {f.SheetGeneral, f.SheetDIns, f.SheetDOuts, f.SheetAIns, f.SheetMsg}) f.ShowSheet(sheet, true);
  f.ShowSheet(f.SheetNumbers, u.Generation != 3);
  f.ShowSheet(f.SheetCounters, !u.Variant);
  f.ShowSheet(f.SheetUsers, u.Generation == 3);
  f.PageControlKXADC3->setCurrentWidget(f.SheetGeneral);
}

void VFrameKXADC3Link::BindGeneral()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const bool g3 = u.Generation == 3;
  const auto check = [this](VSettingBit* bit, QCheckBox* box, bool readOnly = false) {
    if (!bit || !box) return;
    Register(bit->MakeDependant<VSettingBit2Check>(box, BitCheckTexts{}, readOnly));
    box->setVisible(true);
  };
  const auto text = [this](VSettingVarByteArray* string, QLineEdit* edit) {
    if (string && edit) Register(string->MakeDependant<VSVBA2TEdit>(edit));
  };
  text(u.StationName, f.EditStationName);
  text(u.PIN, f.EditPIN);
  f.EditPIN->setMaxLength(8);
  LoadSmscList(f.ComboSCA);
  f.ComboSCA->lineEdit()->setMaxLength(57);
  Register(u.SCA->MakeDependant<VSVBA2TComboBox_SCA>(f.ComboSCA));
  if (!u.Variant) check(u.OptionsA.Bit(1), f.CheckNotAuth2);
  check(u.OptionsA.Bit(2), f.CheckSendAlwaysToT0);
  check(u.OptionsA.Bit(3), f.CheckSwitchReport);
  check(u.OptionsA.Bit(4), f.CheckPowerReport);
  if (!u.Variant) check(u.OptionsA.Bit(5), f.CheckOffOnLowBat);
  check(u.OptionsA.Bit(6), f.CheckSuppressZeros);
  if (g3) {
    check(u.OptionsB.Bit(1), f.CheckPowerSave);
    // Shown, never changed from the page.
    check(u.OptionsB.Bit(3), f.CheckPSOutOff, true);
  }
  check(u.OptionsB.Bit(7), f.CheckPINAuth);
  Register(u.ValidityPeriod->MakeDependant<VSettingByte2ValidityPeriod>(f.EditVP));
  const std::array<QLineEdit*, 4> edits{f.EditPowerUp, f.EditPowerDown, f.EditSwitchOn, f.EditSwitchOff};
  const std::array<QToolButton*, 4> buttons{f.BtnPowerUp, f.BtnPowerDown, f.BtnSwitchOn, f.BtnSwitchOff};
  for (size_t m = 0; m < 4; ++m) {
    text(u.Messages[m], edits[m]);
    if (g3) {
      UsersButton(buttons[m], u.MessageUsers[m]);
      buttons[m]->setVisible(true);
    }
  }
}

void VFrameKXADC3Link::BindPhones()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  for (int i = 0; i < int(u.Phones.size()); ++i) {
    pagectl::RowCopy(f.TelTemplLabel, i, rowkit::RowName("LabelPhoneNumber%1", i), QStringLiteral("T%1").arg(i + 1));
    rowkit::PhoneControls c;
    c.Number = pagectl::RowCopy(f.TelTemplPhone, i, rowkit::RowName("EditPhoneNumber%1", i));
    c.Number->setMaxLength(40);
    c.Accept = pagectl::RowCopy(f.TelTemplAccept, i, rowkit::RowName("CheckAcceptSMSfrom%1", i + 1));
    c.Events = pagectl::RowCopy(f.TelTemplSend, i, rowkit::RowName("CheckEventsTo%1", i + 1));
    rowkit::BindPhoneRow(Module, {u.Phones[size_t(i)].Number, u.Accept.Bit(i), u.Events.Bit(i)}, c, i + 1);
  }
  Register(u.AlwaysInternational->MakeDependant<VSettingBit2Check>(f.CheckAlwaysInterNumber, BitCheckTexts{}));
  PrefixBinding =
      &Register(pagectl::BindInternationalPrefix(*Module.Owner.InternationalPrefix(), f.EditInternationalPrefix));
}

void VFrameKXADC3Link::UsersButton(QAbstractButton* button, VUserList* list)
{
  if (!button || !list) return;
  button->setToolTip(QString::fromStdString(list->GetCaption()));
  QPointer<QAbstractButton> guarded(button);
  QObject::connect(button, &QAbstractButton::clicked, button, [this, guarded, list] {
    if (!UsersWindow) {
      if (guarded) guarded->setChecked(false);
      return;
    }
    UsersWindow->Open(list, [guarded](bool open) {
      if (guarded) guarded->setChecked(open);
    });
  });
}

void VFrameKXADC3Link::BindInputs()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const bool g3 = u.Generation == 3;
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameKXADC3Rows::Input& r = Rows_.Inputs[size_t(i)];
    r.Number = pagectl::RowCopy(f.DInTemplLabel, i, rowkit::RowName("LabelDin%1", n), QString::number(n));
    r.Name = pagectl::RowCopy(f.DInTemplName, i, rowkit::RowName("EditDinName%1", n));
    r.StateL = pagectl::RowCopy(f.DInTemplStateL, i, rowkit::RowName("EditDinStateL%1", n));
    r.StateH = pagectl::RowCopy(f.DInTemplStateH, i, rowkit::RowName("EditDinStateH%1", n));
    r.SendLH = pagectl::RowCopy(f.DInTemplCheckLH, i, rowkit::RowName("CheckDinMessLH%1", n));
    r.MsgLH = pagectl::RowCopy(f.DInTemplMsgLH, i, rowkit::RowName("EditDinMessLH%1", n));
    r.SendHL = pagectl::RowCopy(f.DInTemplCheckHL, i, rowkit::RowName("CheckDinMessHL%1", n));
    r.MsgHL = pagectl::RowCopy(f.DInTemplMsgHL, i, rowkit::RowName("EditDinMessHL%1", n));
    r.Negate = pagectl::RowCopy(f.DInTemplCpl, i, rowkit::RowName("CheckDigInCpl%1", n));
    r.Mention = pagectl::RowCopy(f.DinTemplMent, i, rowkit::RowName("CheckDigInMent%1", n));
    if (g3) {
      // The message edits end 4 pixels before their users buttons.
      r.UsersLH = pagectl::RowCopy(f.DinTemplUlistLH, i, rowkit::RowName("BtnDinUsersLH%1", n));
      r.UsersHL = pagectl::RowCopy(f.DinTemplUlistHL, i, rowkit::RowName("BtnDinUsersHL%1", n));
      r.MsgLH->setFixedWidth(r.UsersLH->x() - 4 - r.MsgLH->x());
      r.MsgHL->setFixedWidth(r.UsersHL->x() - 4 - r.MsgHL->x());
    }
    if (i >= Module.InputCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.StateL, r.StateH, r.SendLH, r.MsgLH,
                                                        r.SendHL, r.MsgHL, r.Negate, r.Mention, r.UsersLH, r.UsersHL})
        if (w) w->hide();
      continue;
    }
    const TAnalogUnitInput& in = u.Inputs[size_t(i)];
    const size_t byte = size_t(i / 8);
    const int bit = i % 8;
    rowkit::BindInputRow(Module,
                         {in.Name, in.StateL, in.StateH, in.MessLH, in.MessHL, u.DinLH[byte].Bit(bit),
                          u.DinHL[byte].Bit(bit), u.DinNegate[byte].Bit(bit), u.DinMention[byte].Bit(bit)},
                         {r.Name, r.StateL, r.StateH, r.MsgLH, r.MsgHL, r.SendLH, r.SendHL, r.Negate, r.Mention}, n);
    UsersButton(r.UsersLH, in.UsersLH);
    UsersButton(r.UsersHL, in.UsersHL);
  }
}

void VFrameKXADC3Link::BindOutputs()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const bool g3 = u.Generation == 3;
  f.LabelDoutImpulsLen->setVisible(g3);
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameKXADC3Rows::Output& r = Rows_.Outputs[size_t(i)];
    r.Number = pagectl::RowCopy(f.DOutTemplLabel, i, rowkit::RowName("LabelDout%1", n), QString::number(n));
    r.Name = pagectl::RowCopy(f.DOutTemplName, i, rowkit::RowName("EditDoutName%1", n));
    r.StateL = pagectl::RowCopy(f.DOutTemplStateL, i, rowkit::RowName("EditDoutStateL%1", n));
    r.StateH = pagectl::RowCopy(f.DOutTemplStateH, i, rowkit::RowName("EditDoutStateH%1", n));
    r.Pulse = pagectl::RowCopy(f.DOutTemplImp, i, rowkit::RowName("EditDoutPulse%1", n));
    if (g3) r.PulseLength = pagectl::RowCopy(f.DOutTemplImpLen, i, rowkit::RowName("EditDoutPulseLength%1", n));
    r.Negate = pagectl::RowCopy(f.DOutTemplCpl, i, rowkit::RowName("CheckDigOutCpl%1", n));
    r.Mention = pagectl::RowCopy(f.DOutTemplMent, i, rowkit::RowName("CheckDigOutMent%1", n));
    if (i >= Module.OutputCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.StateL, r.StateH, r.Pulse, r.PulseLength,
                                                        r.Negate, r.Mention})
        if (w) w->hide();
      continue;
    }
    const TAnalogUnitOutput& out = u.Outputs[size_t(i)];
    rowkit::BindOutputRow(Module,
                          {out.Name, out.StateL, out.StateH, out.Pulse, nullptr, u.DoutNegate.Bit(i),
                           u.DoutMention.Bit(i)},
                          {r.Name, r.StateL, r.StateH, r.Pulse, nullptr, r.Negate, r.Mention}, n);
    // Output 1's pulse length is the page's own edit; its row edit would take nothing, so it stays away.
    if (i == 0) {
      Register(out.PulseLength->MakeDependant<VSettingByte2Tenths>(f.EditPulseTime, std::string()));
      if (r.PulseLength) r.PulseLength->hide();
    } else if (r.PulseLength) {
      Register(out.PulseLength->MakeDependant<VSettingByte2Tenths>(r.PulseLength, std::string()));
    }
  }
}

void VFrameKXADC3Link::BindAnalogs()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const bool variant = u.Variant;
  f.RLabelAInCpl->setVisible(!variant);
  // The variant's names reach over the missing invert column.
  const int nameWidth = variant ? f.AInTemplName->width() + (f.AInTemplCpl->x() + f.AInTemplCpl->width()) -
                                      (f.AInTemplName->x() + f.AInTemplName->width())
                                : f.AInTemplName->width();
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameKXADC3Rows::Analog& r = Rows_.Analogs[size_t(i)];
    r.Number = pagectl::RowCopy(f.AInTemplLabel, i, rowkit::RowName("LabelAin%1", n), QString::number(n));
    r.MentionValue = pagectl::RowCopy(f.AInTemplMentV, i, rowkit::RowName("CheckAinMentV%1", n));
    r.MentionState = pagectl::RowCopy(f.AInTemplMentS, i, rowkit::RowName("CheckAinMentS%1", n));
    r.Name = pagectl::RowCopy(f.AInTemplName, i, rowkit::RowName("EditAinName%1", n));
    r.Name->setFixedWidth(nameWidth);
    if (!variant) r.Invert = pagectl::RowCopy(f.AInTemplCpl, i, rowkit::RowName("CheckAinCpl%1", n));
    r.StateL = pagectl::RowCopy(f.AInTemplStateL, i, rowkit::RowName("EditAinStateL%1", n));
    r.LevelLM = pagectl::RowCopy(f.AInTemplLMLevel, i, rowkit::RowName("EditAinLMLevel%1", n));
    r.HystLM = pagectl::RowCopy(f.AInTemplLMHyst, i, rowkit::RowName("EditAinLMHyst%1", n));
    r.StateM = pagectl::RowCopy(f.AInTemplStateM, i, rowkit::RowName("EditAinStateM%1", n));
    r.LevelMH = pagectl::RowCopy(f.AInTemplMHLevel, i, rowkit::RowName("EditAinMHLevel%1", n));
    r.HystMH = pagectl::RowCopy(f.AInTemplMHHyst, i, rowkit::RowName("EditAinMHHyst%1", n));
    r.StateH = pagectl::RowCopy(f.AInTemplStateH, i, rowkit::RowName("EditAinStateH%1", n));
    r.Details = pagectl::RowCopy(f.AInTemplDetail, i, rowkit::RowName("BtnAinDetail%1", n));
    if (i >= Module.AnalogCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.MentionValue, r.MentionState, r.Name, r.Invert,
                                                        r.StateL, r.LevelLM, r.HystLM, r.StateM, r.LevelMH, r.HystMH,
                                                        r.StateH, r.Details})
        if (w) w->hide();
      continue;
    }
    const TAnalogUnitAnalog& a = u.Analogs[size_t(i)];
    // The module keeps the elements and the constraints; the group gives the row and the details
    // dialog, where the transitions' messages (and their users) are set.
    const TAnalogScale& sc = a.Scale;
    TAnaInput3Settings s = AnaInput3SettingsOf(i, a, u);
    if (variant) s.Negate = nullptr;
    s.LayoutName = "ainU" + std::to_string(i);
    std::unique_ptr<VOneAnaInput3> group;
    if (a.ByteLevelLM)
      group = std::make_unique<VOneAnaInputB>(
          s, VOneAnaInputB::Levels{a.ByteLevelLM, a.ByteHystLM, a.ByteLevelMH, a.ByteHystMH},
          VOneAnaInputB::Users{a.UsersLM, a.UsersMH, a.UsersHM, a.UsersML});
    else
      group = std::make_unique<VOneAnaInputW>(s, VOneAnaInputW::Levels{a.WordLevelLM, a.WordHystLM, a.WordLevelMH,
                                                                      a.WordHystMH, sc.RawLow, sc.RawHigh});
    group->HideNegate = variant;
    TAnaInput3Controls c;
    c.MentionValue = r.MentionValue;
    c.MentionState = r.MentionState;
    c.Name = r.Name;
    c.Negate = r.Invert;
    c.StateL = r.StateL;
    c.LevelLM = r.LevelLM;
    c.HystLM = r.HystLM;
    c.StateM = r.StateM;
    c.LevelMH = r.LevelMH;
    c.HystMH = r.HystMH;
    c.StateH = r.StateH;
    c.Details = r.Details;
    group->AttachControls(c);
    Module.AddEepSetting(std::move(group));
  }
}

void VFrameKXADC3Link::BindCounters()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameKXADC3Rows::Counter& r = Rows_.Counters[size_t(i)];
    r.Number = pagectl::RowCopy(f.CntTemplLabel, i, rowkit::RowName("LabelCnt%1", n), QString::number(n));
    r.Name = pagectl::RowCopy(f.CntTemplName, i, rowkit::RowName("EditCntName%1", n));
    r.Mention = pagectl::RowCopy(f.CntTemplMentV, i, rowkit::RowName("CheckCntMentV%1", n));
    if (i >= Module.CounterCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.Mention}) w->hide();
      continue;
    }
    Register(u.CounterName->MakeDependant<VSVBA2TEdit>(r.Name));
    Register(u.CntMention.Bit(i)->MakeDependant<VSettingBit2Check>(
        r.Mention, rowkit::NumberedHint("HintCntMentV", "Uvádět hodnotu čítače %1 ve zprávě o stavu", n)));
  }
}

OlderFrameFactory MakeFrameKXADC3Factory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VFrameKXADC3Link>(static_cast<VAnalogUnitMap&>(module),
                                              new TFrameKXADC3(nullptr, services.pages), services.lists.users);
  };
}
