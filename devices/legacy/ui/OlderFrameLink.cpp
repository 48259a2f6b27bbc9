/*
 * Ties an older-layout page frame to the settings of its module. Each factory returns a function
 * that makes a frame and hands it to a VOlderFrameLink, which owns it from then on. Bind first
 * wires the General page, then builds the rows of the three list pages from the frame's templates,
 * and shows the tabs last. Bindings made here are registered with the module, and optional
 * settings or controls are tested for null and skipped. The frame is held by a QPointer, so
 * showing, hiding and binding do nothing once it has been destroyed elsewhere.
 */
#include "devices/legacy/ui/OlderFrameLink.h"

#include "controller/VUniModule.h"
#include "devices/pages/ui/FrameRowTemplates.h"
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
  // The controller's prefix outlives this link, so the binding to the frame's edit has to be taken
  // off it before the edit is deleted. It is null when Bind has not run.
  if (PrefixBinding) Module.Owner.InternationalPrefix()->RemoveDependant(PrefixBinding);
  // The frame is made without a Qt parent, so it is deleted here; if something else destroyed it
  // first, the QPointer gives null and delete does nothing.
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

// The tabs come up only after both binding steps, so unfilled controls are not shown. The
// parameter is unused: the link works on the module given to its constructor.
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
  // The combo box is used without a null test and must be editable, since lineEdit() is null
  // otherwise; InitRows makes it so.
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
  // Only the first of the three controls is tested, so a frame that makes it must make the other
  // two as well.
  if (s.SmsAttempts && f.RBtnSMSTriesFull)
    Register(s.SmsAttempts->MakeDependant<VSettingByte2ButButEdit>(f.RBtnSMSTriesFull, f.RBtnSMSTriesNumber,
                                                                   f.EditNrAttempts, uint8_t(31)));
  if (s.PulseLength && f.EditPulseTime)
    Register(s.PulseLength->MakeDependant<VSettingByte2Tenths>(f.EditPulseTime, std::string()));
  check(s.AlwaysInternational, f.CheckAlwaysInterNumber);
  // The prefix belongs to the controller, not to the module's settings, so its binding is kept for
  // the destructor to detach.
  PrefixBinding =
      &Register(pagectl::BindInternationalPrefix(*Module.Owner.InternationalPrefix(), f.EditInternationalPrefix));
}

void VOlderFrameLink::BindRows()
{
  TOlderPageFrame& f = *Frame_;
  TOlderSettings& s = Module.Settings;
  // The 01-DA numbers its rows from 0 on the screen and in the control names; the 03-D3-02 from 1, and
  // most of its control names count from 1 as well.
  const int first = s.FirstRowNumber;
  const bool kx2 = first == 0;
  // k is the number most row control names start at: EditDinStateL0 to EditDinStateL7 when first
  // is 0, EditDinStateL1 to EditDinStateL8 otherwise.
  const int k = kx2 ? 0 : 1;
  // Makes the box that stands for a whole column and binds it to the byte whose bits the rows bind
  // one by one, so both act on the same setting. The byte must exist, as it is not tested.
  const auto all = [this, &f](QCheckBox*& box, const older::OptionByte& byte, QCheckBox* templ, QLabel* label,
                              const char* name, const char* hint) {
    box = f.AllBox(templ, label, name, hint);
    Register(byte.Byte->MakeDependant<VSettingByte2GroupCheck>(box));
  };

  all(f.CheckTelAcceptSMSAll, s.Accept, f.TelTempl.Accept, f.LabelTelsAllAccept, "CheckTelAcceptSMSAll",
      "Ze všech telefonních čísel");
  all(f.CheckTelSendEventsAll, s.Events, f.TelTempl.Events, f.LabelTelsAllAccept, "CheckTelSendEventsAll",
      "Odesílat události na všechna čísla");
  rowkit::PhoneWidgets phones = f.TelTempl;
  // The 01-DA keeps its numbers as open text of any length.
  phones.Phone->setMaxLength(kx2 ? 32767 : 40);
  // phones is a copy of the template set, so clearing Prefix here leaves the frame's own pointer
  // alone. Row 0 speaks for the whole column.
  if (!s.Phones[0].Prefix) phones.Prefix = nullptr;
  rowkit::MakePhoneRows(
      Module, phones, older::kRows,
      [&s](int i) {
        const older::PhoneRow& phone = s.Phones[size_t(i)];
        return rowkit::PhoneRow{phone.Number, s.Accept.Bit(i), s.Events.Bit(i), phone.Prefix};
      },
      {.Accept = {"CheckAcceptSMSfrom%1", 0}, .Events = {"CheckEventsTo%1", 0}, .FirstNumber = first});

  all(f.CheckDinLHAll, s.DinLH, f.DInTempl.LH, f.LabelDinAllMessLH, "CheckDinLHAll", "Všechny vstupy při L->H");
  all(f.CheckDinHLAll, s.DinHL, f.DInTempl.HL, f.LabelDinAllMessHL, "CheckDinHLAll", "Všechny vstupy při H->L");
  all(f.CheckDinCplAll, s.DinNegate, f.DInTempl.Negate, f.LabelDinAllNegMent, "CheckDinCplAll",
      "Negovat všechny vstupy");
  all(f.CheckDinMentionAll, s.DinMention, f.DInTempl.Mention, f.LabelDinAllNegMent, "CheckDinMentionAll",
      "Uvádět všechny vstupy");
  // With inputNamesFromOne false, a unit numbered from 1 still names its first input's controls
  // LabelDin0 and EditDinName0, next to EditDinStateL1.
  const int nameFirst = f.Form.inputNamesFromOne ? k : 0;
  rowkit::MakeInputRows(
      Module, f.DInTempl, older::kRows, older::kRows,
      [&s](int i) {
        const older::InputRow& in = s.Inputs[size_t(i)];
        return rowkit::InputRow{in.Name,        in.StateL,      in.StateH,          in.MessLH,          in.MessHL,
                                s.DinLH.Bit(i), s.DinHL.Bit(i), s.DinNegate.Bit(i), s.DinMention.Bit(i)};
      },
      {.Number = {"LabelDin%1", nameFirst}, .Name = {"EditDinName%1", nameFirst}, .StateL = {"EditDinStateL%1", k},
       .StateH = {"EditDinStateH%1", k}, .MessLH = {"EditDinMessLH%1", k}, .MessHL = {"EditDinMessHL%1", k},
       .LH = {"CheckDinMessLH%1", k}, .HL = {"CheckDinMessHL%1", k}, .Negate = {"CheckDigInCpl%1", k},
       .Mention = {"CheckDigInMent%1", k}, .FirstNumber = first},
      kx2 ? rowkit::Hint::InputMention : rowkit::Hint::InputMentionInState);

  all(f.CheckDoutCplAll, s.DoutNegate, f.DOutTempl.Negate, f.LabelDoutAllNegMent, "CheckDoutCplAll",
      "Negovat všechny výstupy");
  all(f.CheckDoutMentionAll, s.DoutMention, f.DOutTempl.Mention, f.LabelDoutAllNegMent, "CheckDoutMentionAll",
      "Uvádět všechny výstupy");
  rowkit::OutputWidgets outputs = f.DOutTempl;
  // As with the phone prefixes, the first output decides for the column, and only the local copy
  // loses its template.
  if (!s.Outputs[0].Pulse) outputs.Pulse = nullptr;
  rowkit::MakeOutputRows(
      Module, outputs, older::kRows, older::kRows,
      [&s](int i) {
        const older::OutputRow& out = s.Outputs[size_t(i)];
        return rowkit::OutputRow{out.Name,  out.StateL, out.StateH, out.Pulse, nullptr, s.DoutNegate.Bit(i),
                                 s.DoutMention.Bit(i)};
      },
      {.Number = {"LabelDout%1", k}, .Name = {"EditDoutName%1", k}, .StateL = {"EditDoutStateL%1", k},
       .StateH = {"EditDoutStateH%1", k}, .Pulse = {"EditDoutPulse%1", k}, .Negate = {"CheckDigOutCpl%1", k},
       .Mention = {"CheckDigOutMent%1", k}, .FirstNumber = first},
      kx2 ? rowkit::Hint::OutputMention : rowkit::Hint::OutputMentionInState);
}

// Captures services by reference, so a frame gets the pages as they are when it is made, not when
// the factory is.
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
