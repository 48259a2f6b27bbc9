#include "devices/adc-term/ui/FrameKXADC3Link.h"

#include "analog/ui/VOneAnaInput3.h"
#include "controller/VUniModule.h"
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

namespace {

QString AdcNumbered(const char* pattern, int number) { return QString::fromLatin1(pattern).arg(number); }

// A copy of a row template `row` rows down, named and shown; labels take `text`.
template <class W>
W* AdcRow(W* templ, int row, const QString& name, const QString& text = {})
{
  auto* c = static_cast<W*>(CloneControl(templ, 0, kRowPitch * row));
  c->setObjectName(name);
  if constexpr (std::is_same_v<W, QLabel>) c->setText(text);
  c->setVisible(true);
  return c;
}

BitCheckTexts AdcHint(const char* key, const char* def, int number)
{
  BitCheckTexts texts;
  texts.hintKey = key;
  texts.hintDefault = def;
  texts.hintParam = std::to_string(number);
  return texts;
}

} // namespace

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
    AdcRow(f.TelTemplLabel, i, AdcNumbered("LabelPhoneNumber%1", i), QStringLiteral("T%1").arg(i + 1));
    QLineEdit* number = AdcRow(f.TelTemplPhone, i, AdcNumbered("EditPhoneNumber%1", i));
    number->setMaxLength(40);
    Register(u.Phones[size_t(i)].Number->MakeDependant<VSVBA_TelNumOpen2TEdit>(number));
    Register(u.Accept.Bit(i)->MakeDependant<VSettingBit2Check>(
        AdcRow(f.TelTemplAccept, i, AdcNumbered("CheckAcceptSMSfrom%1", i + 1)),
        AdcHint("HintAcceptSMSfrom", "Přijímat SMS z T%1", i + 1)));
    Register(u.Events.Bit(i)->MakeDependant<VSettingBit2Check>(
        AdcRow(f.TelTemplSend, i, AdcNumbered("CheckEventsTo%1", i + 1)), AdcHint("HintEventsTo", "Události na T%1", i + 1)));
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
  const auto check = [this](VSettingBit* bit, QCheckBox* box, const char* key, const char* def, int n) {
    Register(bit->MakeDependant<VSettingBit2Check>(box, AdcHint(key, def, n)));
  };
  for (int i = 0; i < TAnalogUnitSettings::kRows; ++i) {
    const int n = i + 1;
    TFrameKXADC3Rows::Input& r = Rows_.Inputs[size_t(i)];
    r.Number = AdcRow(f.DInTemplLabel, i, AdcNumbered("LabelDin%1", n), QString::number(n));
    r.Name = AdcRow(f.DInTemplName, i, AdcNumbered("EditDinName%1", n));
    r.StateL = AdcRow(f.DInTemplStateL, i, AdcNumbered("EditDinStateL%1", n));
    r.StateH = AdcRow(f.DInTemplStateH, i, AdcNumbered("EditDinStateH%1", n));
    r.SendLH = AdcRow(f.DInTemplCheckLH, i, AdcNumbered("CheckDinMessLH%1", n));
    r.MsgLH = AdcRow(f.DInTemplMsgLH, i, AdcNumbered("EditDinMessLH%1", n));
    r.SendHL = AdcRow(f.DInTemplCheckHL, i, AdcNumbered("CheckDinMessHL%1", n));
    r.MsgHL = AdcRow(f.DInTemplMsgHL, i, AdcNumbered("EditDinMessHL%1", n));
    r.Negate = AdcRow(f.DInTemplCpl, i, AdcNumbered("CheckDigInCpl%1", n));
    r.Mention = AdcRow(f.DinTemplMent, i, AdcNumbered("CheckDigInMent%1", n));
    if (g3) {
      // The message edits end 4 pixels before their users buttons.
      r.UsersLH = AdcRow(f.DinTemplUlistLH, i, AdcNumbered("BtnDinUsersLH%1", n));
      r.UsersHL = AdcRow(f.DinTemplUlistHL, i, AdcNumbered("BtnDinUsersHL%1", n));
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
    Register(in.Name->MakeDependant<VSVBA2TEdit>(r.Name));
    Register(in.StateL->MakeDependant<VSVBA2TEdit>(r.StateL));
    Register(in.StateH->MakeDependant<VSVBA2TEdit>(r.StateH));
    Register(in.MessLH->MakeDependant<VSVBA2TEdit>(r.MsgLH));
    Register(in.MessHL->MakeDependant<VSVBA2TEdit>(r.MsgHL));
    const size_t byte = size_t(i / 8);
    const int bit = i % 8;
    check(u.DinMention[byte].Bit(bit), r.Mention, "HintDigInMentS", "Uvádět dig. vstup %1 ve zprávě o stavu", n);
    check(u.DinLH[byte].Bit(bit), r.SendLH, "HintDigInLH", "Posílat zprávu při přechodu L->H dig. vstupu %1", n);
    check(u.DinHL[byte].Bit(bit), r.SendHL, "HintDigInHL", "Posílat zprávu při přechodu H->L dig. vstupu %1", n);
    check(u.DinNegate[byte].Bit(bit), r.Negate, "HintDigInCpl", "Prohodit stavy L a H dig. vstupu %1", n);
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
    r.Number = AdcRow(f.DOutTemplLabel, i, AdcNumbered("LabelDout%1", n), QString::number(n));
    r.Name = AdcRow(f.DOutTemplName, i, AdcNumbered("EditDoutName%1", n));
    r.StateL = AdcRow(f.DOutTemplStateL, i, AdcNumbered("EditDoutStateL%1", n));
    r.StateH = AdcRow(f.DOutTemplStateH, i, AdcNumbered("EditDoutStateH%1", n));
    r.Pulse = AdcRow(f.DOutTemplImp, i, AdcNumbered("EditDoutPulse%1", n));
    if (g3) r.PulseLength = AdcRow(f.DOutTemplImpLen, i, AdcNumbered("EditDoutPulseLength%1", n));
    r.Negate = AdcRow(f.DOutTemplCpl, i, AdcNumbered("CheckDigOutCpl%1", n));
    r.Mention = AdcRow(f.DOutTemplMent, i, AdcNumbered("CheckDigOutMent%1", n));
    if (i >= Module.OutputCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.StateL, r.StateH, r.Pulse, r.PulseLength,
                                                        r.Negate, r.Mention})
        if (w) w->hide();
      continue;
    }
    const TAnalogUnitOutput& out = u.Outputs[size_t(i)];
    Register(out.Name->MakeDependant<VSVBA2TEdit>(r.Name));
    Register(out.StateL->MakeDependant<VSVBA2TEdit>(r.StateL));
    Register(out.StateH->MakeDependant<VSVBA2TEdit>(r.StateH));
    Register(out.Pulse->MakeDependant<VSVBA2TEdit>(r.Pulse));
    Register(u.DoutMention.Bit(i)->MakeDependant<VSettingBit2Check>(
        r.Mention, AdcHint("HintDigOutMentS", "Uvádět dig. výstup %1 ve zprávě o stavu", n)));
    Register(u.DoutNegate.Bit(i)->MakeDependant<VSettingBit2Check>(r.Negate,
                                                                   AdcHint("HintDigOutCpl", "Negovat dig. výstup %1", n)));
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
    r.Number = AdcRow(f.AInTemplLabel, i, AdcNumbered("LabelAin%1", n), QString::number(n));
    r.MentionValue = AdcRow(f.AInTemplMentV, i, AdcNumbered("CheckAinMentV%1", n));
    r.MentionState = AdcRow(f.AInTemplMentS, i, AdcNumbered("CheckAinMentS%1", n));
    r.Name = AdcRow(f.AInTemplName, i, AdcNumbered("EditAinName%1", n));
    r.Name->setFixedWidth(nameWidth);
    if (!variant) r.Invert = AdcRow(f.AInTemplCpl, i, AdcNumbered("CheckAinCpl%1", n));
    r.StateL = AdcRow(f.AInTemplStateL, i, AdcNumbered("EditAinStateL%1", n));
    r.LevelLM = AdcRow(f.AInTemplLMLevel, i, AdcNumbered("EditAinLMLevel%1", n));
    r.HystLM = AdcRow(f.AInTemplLMHyst, i, AdcNumbered("EditAinLMHyst%1", n));
    r.StateM = AdcRow(f.AInTemplStateM, i, AdcNumbered("EditAinStateM%1", n));
    r.LevelMH = AdcRow(f.AInTemplMHLevel, i, AdcNumbered("EditAinMHLevel%1", n));
    r.HystMH = AdcRow(f.AInTemplMHHyst, i, AdcNumbered("EditAinMHHyst%1", n));
    r.StateH = AdcRow(f.AInTemplStateH, i, AdcNumbered("EditAinStateH%1", n));
    r.Details = AdcRow(f.AInTemplDetail, i, AdcNumbered("BtnAinDetail%1", n));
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
    r.Number = AdcRow(f.CntTemplLabel, i, AdcNumbered("LabelCnt%1", n), QString::number(n));
    r.Name = AdcRow(f.CntTemplName, i, AdcNumbered("EditCntName%1", n));
    r.Mention = AdcRow(f.CntTemplMentV, i, AdcNumbered("CheckCntMentV%1", n));
    if (i >= Module.CounterCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.Number, r.Name, r.Mention}) w->hide();
      continue;
    }
    Register(u.CounterName->MakeDependant<VSVBA2TEdit>(r.Name));
    Register(u.CntMention.Bit(i)->MakeDependant<VSettingBit2Check>(
        r.Mention, AdcHint("HintCntMentV", "Uvádět hodnotu čítače %1 ve zprávě o stavu", n)));
  }
}

OlderFrameFactory MakeFrameKXADC3Factory(const AppServices& services)
{
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VFrameKXADC3Link>(static_cast<VAnalogUnitMap&>(module),
                                              new TFrameKXADC3(nullptr, services.pages), services.lists.users);
  };
}
