/*
 * Ties the controls of the KXADC3 page to the settings a build leaves in Module.Unit, and takes
 * the page back when they go. Bind works through the page group by group; the unit's Generation
 * and Variant decide which controls take part. Rows are copied from templates up to a fixed
 * number, and those beyond the module's count are hidden. Generation 3 has a user table in place
 * of the phone rows, and its tree binding is a view on Unit.Users that must be detached before
 * that table disappears.
 */
#include "devices/adc-term/ui/FrameKXADC3Link.h"

#include "analog/ui/VOneAnaInput3.h"
#include "controller/VUniModule.h"
#include "devices/pages/ui/FrameRowKit.h"
#include "devices/pages/ui/PageControls.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "lists/ui/VGlobalUserList2VTV.h"
#include "widgets/ui/MFEdit.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// The users window may be null; the users buttons check for it when clicked.
VFrameKXADC3Link::VFrameKXADC3Link(VAnalogUnitMap& module, TFrameKXADC3* frame, IListWindow* users)
    : VAnalogUnitFrameLink(module, frame), UsersWindow(users)
{
}

VFrameKXADC3Link::~VFrameKXADC3Link() { DropUsersBinding(); }

// The view is taken off the list before it is destroyed, or the list would keep a dangling pointer
// to it. Calling this again, or with no binding made, does nothing.
void VFrameKXADC3Link::DropUsersBinding()
{
  if (!UsersBinding) return;
  if (Module.Unit.Users) Module.Unit.Users->RemoveView(UsersBinding.get());
  UsersBinding.reset();
}

// The binding is dropped even when the frame is already gone, because it hangs on the module's
// user table and not only on the page.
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

// The parameter goes unused, as Module already gives the map with its own type. Without a frame
// nothing is bound.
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
  if (u.Generation == 3) {
    // Made anew for each build on that build's user table. HidePages or the destructor must drop
    // it before the table goes.
    UsersBinding = std::make_unique<VGlobalUserList2VTV>(*u.Users, u.Users);
    UsersBinding->AttachControls(f.VSTGlobalUserList, f.BtnAddGlobalUser, f.BtnDelGlobalUser, f.BtnEditGlobalUser);
    // The table's refresh (after a read or a load) reaches the tree.
    u.Users->AddView(UsersBinding.get());
  } else {
    BindPhones();
  }
  for (QWidget* sheet : {f.SheetGeneral, f.SheetDIns, f.SheetDOuts, f.SheetAIns, f.SheetMsg}) f.ShowSheet(sheet, true);
  f.ShowSheet(f.SheetNumbers, u.Generation != 3);
  // The sheet is hidden for a variant, although BindCounters above has run for it all the same.
  f.ShowSheet(f.SheetCounters, !u.Variant);
  f.ShowSheet(f.SheetUsers, u.Generation == 3);
  f.PageControlKXADC3->setCurrentWidget(f.SheetGeneral);
}

void VFrameKXADC3Link::BindGeneral()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const bool g3 = u.Generation == 3;
  // A missing bit or box is passed over. A box is made visible only once it is bound, so choices
  // the unit lacks are not brought up by this.
  const auto check = [this](VSettingBit* bit, QCheckBox* box, bool readOnly = false) {
    if (!bit || !box) return;
    Register(bit->MakeDependant<VSettingBit2Check>(box, BitCheckTexts{}, readOnly));
    box->setVisible(true);
  };
  BindStation();
  // A variant does not get the choices of bits 1 and 5; both lines that bind them are held back by
  // the same test.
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
  // The two arrays run in step with Messages and MessageUsers: power up, power down, switch on,
  // switch off. A change of order in one would tie a text to the wrong event.
  for (size_t m = 0; m < 4; ++m) {
    Register(u.Messages[m]->MakeDependant<VSVBA2TEdit>(edits[m]));
    if (g3) {
      UsersButton(buttons[m], u.MessageUsers[m]);
      buttons[m]->setVisible(true);
    }
  }
}

void VFrameKXADC3Link::UsersButton(QAbstractButton* button, VUserList* list)
{
  // Callers pass null for rows or generations without users, so this check spares them a test of
  // their own.
  if (!button || !list) return;
  button->setToolTip(QString::fromStdString(list->GetCaption()));
  QPointer<QAbstractButton> guarded(button);
  // The button is also the context object, so Qt ends the connection when it is destroyed. The
  // guarded pointer is for the callback given to the window, which may be called after the button
  // has gone.
  QObject::connect(button, &QAbstractButton::clicked, button, [this, guarded, list] {
    if (!UsersWindow) {
      // With no window to open, the button's checked state is taken back so that it does not stay
      // pressed.
      if (guarded) guarded->setChecked(false);
      return;
    }
    // The button follows the window: checked while the list is open, unchecked when the window
    // reports it closed.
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
    // All kRows rows are made first and the surplus ones hidden afterwards, so a row has its
    // widgets whether or not the module has that input.
    const rowkit::InputWidgets r = rowkit::MakeRow(f.DInTempl, i);
    QToolButton *usersLH = nullptr, *usersHL = nullptr;
    if (g3) {
      // The message edits end 4 pixels before their users buttons.
      usersLH = pagectl::RowCopy(f.DinTemplUlistLH, i, rowkit::RowName("BtnDinUsersLH%1", n));
      usersHL = pagectl::RowCopy(f.DinTemplUlistHL, i, rowkit::RowName("BtnDinUsersHL%1", n));
      // With the button at x 300 and the edit at x 180 the width is 300 - 4 - 180 = 116. The
      // button must be placed first, since its position sets the width.
      r.MessLH->setFixedWidth(usersLH->x() - 4 - r.MessLH->x());
      r.MessHL->setFixedWidth(usersHL->x() - 4 - r.MessHL->x());
    }
    if (i >= Module.InputCount()) {
      rowkit::Hide(r);
      for (QWidget* w : std::initializer_list<QWidget*>{usersLH, usersHL})
        if (w) w->hide();
      continue;
    }
    const TAnalogUnitInput& in = u.Inputs[size_t(i)];
    rowkit::BindInputRow(Module,
                         {in.Name, in.StateL, in.StateH, in.MessLH, in.MessHL, u.DinLH[0].Bit(i), u.DinHL[0].Bit(i),
                          u.DinNegate[0].Bit(i), u.DinMention[0].Bit(i)},
                         r.Controls(), n);
    // Both buttons are null outside generation 3, and the call then does nothing.
    UsersButton(usersLH, in.UsersLH);
    UsersButton(usersHL, in.UsersHL);
  }
}

void VFrameKXADC3Link::BindOutputs()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const bool g3 = u.Generation == 3;
  f.LabelDoutImpulsLen->setVisible(g3);
  // A copy, so clearing the pulse length for the other generations leaves the frame's own
  // templates untouched.
  rowkit::OutputWidgets templates = f.DOutTempl;
  if (!g3) templates.PulseLength = nullptr;
  const std::vector<rowkit::OutputWidgets> rows = analogunit::MakeOutputs(Module, templates, 1);
  // Output 1's pulse length is the page's own edit; its row edit would take nothing, so it stays away.
  Register(u.Outputs[0].PulseLength->MakeDependant<VSettingByte2Tenths>(f.EditPulseTime, std::string()));
  // Null when the template was cleared above, hence the test.
  if (rows[0].PulseLength) rows[0].PulseLength->hide();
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
    // The row's number is not the group's: it stays as made.
    QLabel* number = pagectl::RowCopy(f.AInTemplLabel, i, rowkit::RowName("LabelAin%1", n), QString::number(n));
    TAnaInput3Controls r;
    r.MentionValue = pagectl::RowCopy(f.AInTemplMentV, i, rowkit::RowName("CheckAinMentV%1", n));
    r.MentionState = pagectl::RowCopy(f.AInTemplMentS, i, rowkit::RowName("CheckAinMentS%1", n));
    r.Name = pagectl::RowCopy(f.AInTemplName, i, rowkit::RowName("EditAinName%1", n));
    // For a variant the right edge moves out to that of the invert column. A name at x 30 with
    // width 100 and an invert box at x 140 with width 20 give 100 + 160 - 130 = 130, so the name
    // ends at 160.
    r.Name->setFixedWidth(nameWidth);
    if (!variant) r.Negate = pagectl::RowCopy(f.AInTemplCpl, i, rowkit::RowName("CheckAinCpl%1", n));
    r.StateL = pagectl::RowCopy(f.AInTemplStateL, i, rowkit::RowName("EditAinStateL%1", n));
    r.LevelLM = pagectl::RowCopy(f.AInTemplLMLevel, i, rowkit::RowName("EditAinLMLevel%1", n));
    r.HystLM = pagectl::RowCopy(f.AInTemplLMHyst, i, rowkit::RowName("EditAinLMHyst%1", n));
    r.StateM = pagectl::RowCopy(f.AInTemplStateM, i, rowkit::RowName("EditAinStateM%1", n));
    r.LevelMH = pagectl::RowCopy(f.AInTemplMHLevel, i, rowkit::RowName("EditAinMHLevel%1", n));
    r.HystMH = pagectl::RowCopy(f.AInTemplMHHyst, i, rowkit::RowName("EditAinMHHyst%1", n));
    r.StateH = pagectl::RowCopy(f.AInTemplStateH, i, rowkit::RowName("EditAinStateH%1", n));
    r.Details = pagectl::RowCopy(f.AInTemplDetail, i, rowkit::RowName("BtnAinDetail%1", n));
    // Surplus rows are hidden and left unbound, before Analogs is read for them. The null test in
    // the loop is needed because a variant's row has no invert box.
    if (i >= Module.AnalogCount()) {
      for (QWidget* w : std::initializer_list<QWidget*>{number, r.MentionValue, r.MentionState, r.Name, r.Negate,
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
    // A variant has no invert box, so the setting is withheld from the group as well, and
    // HideNegate below tells the group the same.
    if (variant) s.Negate = nullptr;
    s.LayoutName = "ainU" + std::to_string(i);
    std::unique_ptr<VOneAnaInput3> group;
    // The presence of a byte level decides the kind of group. Byte levels come with users for the
    // four transitions; word levels come with the raw range of the scale and no users.
    if (a.ByteLevelLM)
      group = std::make_unique<VOneAnaInputB>(
          s, VOneAnaInputB::Levels{a.ByteLevelLM, a.ByteHystLM, a.ByteLevelMH, a.ByteHystMH},
          VOneAnaInputB::Users{a.UsersLM, a.UsersMH, a.UsersHM, a.UsersML});
    else
      group = std::make_unique<VOneAnaInputW>(s, VOneAnaInputW::Levels{a.WordLevelLM, a.WordHystLM, a.WordLevelMH,
                                                                      a.WordHystMH, sc.RawLow, sc.RawHigh});
    group->HideNegate = variant;
    // The controls are attached while the group is still held here; the next line gives it to the
    // module and leaves this pointer empty.
    group->AttachControls(r);
    Module.AddEepSetting(std::move(group));
  }
}

void VFrameKXADC3Link::BindCounters()
{
  TFrameKXADC3& f = *Frame_;
  const TAnalogUnitSettings& u = Module.Unit;
  const std::vector<rowkit::NamedWidgets> rows = rowkit::MakeNamedRows(
      Module, f.CntTempl, TAnalogUnitSettings::kRows, Module.CounterCount(),
      [&u](int i) { return rowkit::NamedRow{u.CounterName, u.CntMention.Bit(i)}; },
      {.Number = {"LabelCnt%1"}, .Name = {"EditCntName%1"}, .Mention = {"CheckCntMentV%1"}}, "HintCntMentV",
      "Uvádět hodnotu čítače %1 ve zprávě o stavu");
  // After the counter rows in the tab order.
  QWidget::setTabOrder(rows.back().Mention, f.CheckSuppressZeros);
}

OlderFrameFactory MakeFrameKXADC3Factory(const AppServices& services)
{
  // The services are captured by reference, so they must outlive the factory. The cast below is
  // unchecked: the factory may only be given to a module that is a VAnalogUnitMap.
  return [&services](VOlderLayoutMap& module) -> std::unique_ptr<IOlderLayoutFrame> {
    return std::make_unique<VFrameKXADC3Link>(static_cast<VAnalogUnitMap&>(module),
                                              new TFrameKXADC3(nullptr, services.pages), services.lists.users);
  };
}
