// The analog unit's frame: which tabs each build shows, the rows and their bindings, and the frame in
// the main window in every language.
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/adc-term/VPluggedMemoryMap19__D3__82.h"
#include "devices/adc-term/ui/FrameKXADC3Link.h"
#include "devices/adc-term/ui/TFrameKXADC3.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "model/VSettingWord.h"
#include "support/FakeClock.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/UntranslatedTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using U19 = VPluggedMemoryMap19__D3__82;
using UA2 = VPluggedMemoryMapA2__D3__80_v1;

// A shared user-list window that only records what it was asked to show.
struct RecordingUsersWindow : IListWindow {
  bool Shows(const VSetting* list) const override { return list == shown; }
  // Answers true at once and opens no window, so a test can look at the users button right after
  // its click.
  void Open(VSetting* list, std::function<void(bool)> onOpen) override
  {
    shown = list;
    onOpen(true);
  }
  const VSetting* shown = nullptr;
};

// Two units share one controller, and a test builds the frame of one at a time through Built.
// Edits go in through Type or a click, and the tests read the unit's settings after Accept.
class AnalogUnitFrameTest : public ::testing::Test {
protected:
  AnalogUnitFrameTest() { services.lists.users = &usersWindow; }
  // Runs before the members are destroyed, so the unit is torn down while the controller and the
  // services still exist. A test that tears down itself must reset built to null, or the unit
  // would be torn down twice.
  ~AnalogUnitFrameTest() override
  {
    if (built) built->Teardown();
  }
  TFrameKXADC3& Built(VAnalogUnitMap& module, uint32_t type, int major, int minor)
  {
    // Set before the match, so the destructor tears the unit down even if an expectation below
    // fails.
    built = &module;
    EXPECT_GT(module.Match(type, "", uint8_t(major), uint8_t(minor), true), 1000000);
    auto* frame = qobject_cast<TFrameKXADC3*>(module.Frame());
    frame->show();
    return *frame;
  }
  // For widgets that must exist, looked up by object name. Where a build must not have a widget at
  // all, the tests call findChild directly and expect null.
  template <class W> static W* Find(QObject& frame, const QString& name)
  {
    auto* w = frame.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  static void Type(QLineEdit* edit, const char* text)
  {
    edit->setText(QString::fromUtf8(text));
    // setText alone does not count as finished editing; Return makes the edit emit
    // editingFinished, as when a user confirms the text.
    QTest::keyClick(edit, Qt::Key_Return);
  }
  void Accept() { uni.SettingsRoot()->RequestAccept(); }
  static std::string Shown(TFrameKXADC3& f)
  {
    std::string tabs;
    // The result follows the order of this list, not that of the tab bar. mid(5) cuts the "Sheet"
    // prefix, so SheetDIns adds "DIns".
    for (QWidget* s : {f.SheetGeneral, f.SheetNumbers, f.SheetUsers, f.SheetMsg, f.SheetCounters, f.SheetDIns,
                       f.SheetDOuts, f.SheetAIns, f.SheetCredit})
      if (f.SheetShown(s)) tabs += (tabs.empty() ? "" : " ") + s->objectName().mid(5).toStdString();
    return tabs;
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  RecordingUsersWindow usersWindow;
  // Must stay above the units, whose frame factories are made from it during member
  // initialisation.
  AppServices services;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  U19 u19{uni, 1, 0, MakeFrameKXADC3Factory(services)};
  UA2 a2{uni, 1, 0, MakeFrameKXADC3Factory(services)};
  // The unit whose frame is up, or null when there is nothing left to tear down.
  VAnalogUnitMap* built = nullptr;
};

TEST_F(AnalogUnitFrameTest, EachBuildShowsTheTabsOfItsGeneration)
{
  const struct {
    VAnalogUnitMap* module;
    uint32_t type;
    int major;
    const char* tabs;
  } cases[] = {{&u19, U19::Type, 1, "General Numbers Msg Counters DIns DOuts AIns"},
               {&u19, U19::Type, 2, "General Numbers Msg Counters DIns DOuts AIns"},
               {&u19, U19::Type, 3, "General Users Msg Counters DIns DOuts AIns"},
               {&a2, UA2::Type, 1, "General Numbers Msg DIns DOuts AIns"}};
  for (const auto& c : cases) {
    TFrameKXADC3& f = Built(*c.module, c.type, c.major, 0);
    EXPECT_EQ(Shown(f), c.tabs) << c.major;
    // The next case may use the same unit again with another major version, so this one has to be
    // torn down first.
    c.module->Teardown();
    built = nullptr;
  }
}

TEST_F(AnalogUnitFrameTest, TheVariantHasEightOutputsNoInvertAndWiderNames)
{
  TFrameKXADC3& f = Built(a2, UA2::Type, 1, 40);
  EXPECT_FALSE(Find<QLineEdit>(f, "EditDoutName8")->isHidden());
  EXPECT_EQ(f.findChild<QCheckBox*>("CheckAinCpl1"), nullptr);
  EXPECT_TRUE(f.RLabelAInCpl->isHidden());
  QLineEdit* name = Find<QLineEdit>(f, "EditAinName1");
  // The name's right edge meets that of the hidden invert template: the name takes the room of the
  // check this variant lacks.
  EXPECT_EQ(name->x() + name->width(), f.AInTemplCpl->x() + f.AInTemplCpl->width());
  EXPECT_TRUE(f.CheckNotAuth2->isHidden());
  EXPECT_TRUE(f.CheckOffOnLowBat->isHidden());
  EXPECT_FALSE(f.CheckSwitchReport->isHidden());
}

TEST_F(AnalogUnitFrameTest, Generation1RowsBindTheirSettingsInTheInputsUnit)
{
  TFrameKXADC3& f = Built(u19, U19::Type, 1, 7);
  const TAnalogUnitSettings& u = u19.Unit;
  EXPECT_FALSE(Find<QLineEdit>(f, "EditDoutName4")->isHidden());
  // The fifth output's row is made but hidden, while the pulse length edit of the second output,
  // checked next, is not made at all.
  EXPECT_TRUE(Find<QLineEdit>(f, "EditDoutName5")->isHidden());
  EXPECT_EQ(f.findChild<QLineEdit*>("EditDoutPulseLength2"), nullptr);
  EXPECT_TRUE(f.LabelDoutImpulsLen->isHidden());
  EXPECT_EQ(f.findChild<QToolButton*>("BtnDinUsersLH1"), nullptr);
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber7")->text(), "T8");
  // Input 4 shows milliamperes 0 to 200 over the byte: 100 mA is byte 128, shown as 100.4 mA.
  QLineEdit* level = Find<QLineEdit>(f, "EditAinLMLevel4");
  Type(level, "100");
  Accept();
  // 100 of 200 is 127.5 of 255, rounded to 128. Shown again, 128 * 200 / 255 gives 100.39, hence
  // the 100.4 in the edit after the accept.
  EXPECT_EQ(u.Analogs[3].ByteLevelLM->GetValue(), 128);
  EXPECT_EQ(level->text().toStdString(), "100.4 mA");
  // Output 1's pulse length is the page's edit.
  Type(f.EditPulseTime, "2.5");
  Accept();
  // Pulse lengths are kept in tenths: 2.5 is stored as 25.
  EXPECT_EQ(u.Outputs[0].PulseLength->GetValue(), 25);
  Find<QCheckBox>(f, "CheckDigInCpl3")->click();
  Accept();
  // Input 3 is bit 2 of the first negate byte, hence 0x04.
  EXPECT_EQ(u.DinNegate[0].Byte->GetValue(), 0x04);
  // Without a language file a hint falls back to the Czech file's text of its key.
  EXPECT_EQ(Find<QCheckBox>(f, "CheckDigInCpl3")->toolTip().toStdString(), "Negovat dig. vstup 3");
}

TEST_F(AnalogUnitFrameTest, Generation2LevelsAreWordsOverTheRawRange)
{
  TFrameKXADC3& f = Built(u19, U19::Type, 2, 0);
  // Input 2: volts 0 to 100 over -4000..4000; 50.0 V is the raw middle.
  Type(Find<QLineEdit>(f, "EditAinMHLevel2"), "50");
  Accept();
  // The range of 8000 raw steps starts at -4000, so 50 of 100 gives -4000 + 4000 = 0.
  EXPECT_EQ(u19.Unit.Analogs[1].WordLevelMH->GetValue(), 0);
}

TEST_F(AnalogUnitFrameTest, Generation3PulseEditsUsersButtonsAndTheReadOnlyBit)
{
  TFrameKXADC3& f = Built(u19, U19::Type, 3, 0);
  const TAnalogUnitSettings& u = u19.Unit;
  // Output 1 uses the page's edit; its row edit would change nothing and is not shown.
  EXPECT_TRUE(Find<QLineEdit>(f, "EditDoutPulseLength1")->isHidden());
  EXPECT_FALSE(f.LabelDoutImpulsLen->isHidden());
  Type(Find<QLineEdit>(f, "EditDoutPulseLength3"), "1.5");
  Type(f.EditPulseTime, "0.5");
  Accept();
  // The row edits are numbered from 1 and the outputs from 0: edit 3 reaches Outputs[2], and the
  // page's own edit reaches Outputs[0].
  EXPECT_EQ(u.Outputs[2].PulseLength->GetValue(), 15);
  EXPECT_EQ(u.Outputs[0].PulseLength->GetValue(), 5);
  // The message edits end 4 pixels before their users buttons.
  QLineEdit* message = Find<QLineEdit>(f, "EditDinMessLH2");
  QToolButton* users = Find<QToolButton>(f, "BtnDinUsersLH2");
  EXPECT_EQ(message->x() + message->width() + 4, users->x());
  users->click();
  EXPECT_EQ(usersWindow.shown, u.Inputs[1].UsersLH);
  EXPECT_TRUE(users->isChecked());
  for (int m = 0; m < 4; ++m) {
    // The buttons stand in the order of MessageUsers (power up, power down, switch on, switch
    // off); a change to one order needs the same change to the other.
    QToolButton* button = std::array{f.BtnPowerUp, f.BtnPowerDown, f.BtnSwitchOn, f.BtnSwitchOff}[size_t(m)];
    EXPECT_FALSE(button->isHidden());
    button->click();
    EXPECT_EQ(usersWindow.shown, u.MessageUsers[size_t(m)]) << m;
  }
  // Bit 3 of options B shows on its box and stays as the image has it.
  u.OptionsB.Byte->LoadValue(0x08);
  Accept();
  EXPECT_FALSE(f.CheckPSOutOff->isHidden());
  EXPECT_TRUE(f.CheckPSOutOff->isChecked());
  // The click tries to clear the bit; after the accept both the byte and the box must be as they
  // were loaded.
  f.CheckPSOutOff->click();
  Accept();
  EXPECT_EQ(u.OptionsB.Byte->GetValue(), 0x08);
  EXPECT_TRUE(f.CheckPSOutOff->isChecked());
  // The user table on its page.
  f.BtnAddGlobalUser->click();
  Accept();
  EXPECT_EQ(u.Users->UserCount(), 1);
}

TEST_F(AnalogUnitFrameTest, TheTeardownFreesTheFrameAndHandsBackThePrefix)
{
  Built(u19, U19::Type, 1, 7);
  // A QPointer turns null when its object is destroyed, which is how the test sees that the frame
  // was really freed.
  QPointer<QObject> frame = u19.Frame();
  // Counted while the frame is up, so its own binding is included. The prefix belongs to the
  // controller, which outlives the frame, and the teardown must take away exactly one dependant.
  const size_t prefixBindings = uni.InternationalPrefix()->Dependants().size();
  u19.Teardown();
  built = nullptr;
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameKXADC3::CurrentFrameKXADC3, nullptr);
  EXPECT_EQ(uni.InternationalPrefix()->Dependants().size(), prefixBindings - 1);
  EXPECT_EQ(u19.InputCount() + u19.OutputCount() + u19.AnalogCount() + u19.PhoneCount() + u19.CounterCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The main window

struct UnitLanguageCase {
  const char* name;
  uint32_t type;
  // The major version is in the high byte and the minor in the low one: 0x0300 is 3.0 and 0x0128
  // is 1.40.
  uint16_t version;
};

class AnalogUnitMainWindow : public ::testing::TestWithParam<UnitLanguageCase> {};

// No caption of the frame keeps its Czech text in English or Swedish. With KX_SCREENSHOT_DIR set,
// every tab the build shows goes there as PNG in each language.
TEST_P(AnalogUnitMainWindow, TheFrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  // Nothing below can work before the program runs, so the test stops here if that takes longer
  // than five seconds.
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  const UnitLanguageCase c = GetParam();
  auto screenshots = [&](const char* language) {
    TFrameKXADC3* f = TFrameKXADC3::CurrentFrameKXADC3;
    // A failed ASSERT leaves only this lambda, and the test goes on with the next step. The frame
    // is fetched anew on each call, not kept across a language change.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &form);
    if (shots.isEmpty()) return;
    for (int t = 0; t < f->PageControlKXADC3->count(); ++t) {
      QWidget* page = f->PageControlKXADC3->widget(t);
      // Skips the tabs this build hides and pages that are not named as sheets.
      if (!f->PageControlKXADC3->isTabVisible(t) || !page->objectName().startsWith("Sheet")) continue;
      f->PageControlKXADC3->setCurrentWidget(page);
      kxtest::SettleProgram(form);
      EXPECT_TRUE(form.grab().toImage().save(shots + "/" + c.name + "_" + language + "_" + page->objectName() + ".png"));
    }
    // Leaves the General page in front, so the captions are next collected from the same page in
    // each language.
    f->PageControlKXADC3->setCurrentWidget(f->SheetGeneral);
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(c.type, c.version);
  kxtest::SettleProgram(form);
  screenshots("cs");
  // The baseline for both languages, so it has to be taken while the program is still in Czech.
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    screenshots(code);
    // Back to Czech, so that each language is entered from the state in which the baseline was
    // taken.
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, AnalogUnitMainWindow,
                         ::testing::Values(UnitLanguageCase{"KXADC3_V3", U19::Type, 0x0300},
                                           UnitLanguageCase{"KXA37", UA2::Type, 0x0128}));

} // namespace
