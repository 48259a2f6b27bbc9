#include "ProgramWindow.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "analog/ui/TFormAnaIn7.h"
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"
#include "devices/a-series/ui/TFrameKX6_v2.h"
#include "devices/a-series/ui/TFrameKXA7.h"
#include "devices/a-series/ui/TFrameKXA8.h"
#include "devices/ui/DeviceFrames.h"
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"
#include "model/ui/ControlEvents.h"
#include "lists/VActionList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "platform/MessageBox.h"
#include "support/DevsimPty.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/CutTexts.h"
#include "support/UntranslatedTexts.h"
#include "controller/ui/TFormOptions.h"
#include <QAbstractItemModel>
#include <QComboBox>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kxtest::RunUntil;

// A new A4-D3-81 configuration puts the A4 pages into the main window; a new A4-D3-80 one replaces
// them.
TEST(MainWindowFrame, ANewConfigurationShowsItsPages)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeExpansion, 0x0200);
  QPointer<TFrameKXA7> frame = TFrameKXA7::CurrentFrameKXA7;
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->parentWidget(), &form);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->PageControlKXA7->isTabVisible(frame->PageControlKXA7->indexOf(frame->SheetAOuts)));
  // Every input row shows whole: the window grew to the frame's height and the memory row sits
  // below the frame.
  const QWidget* lastRow = frame->DigitalInputRows.back().Name;
  EXPECT_LE(lastRow->mapTo(frame, QPoint(0, lastRow->height())).y(), frame->height());
  const QWidget* memory = form.findChild<QWidget*>("GroupMemoryInfo");
  ASSERT_TRUE(memory);
  EXPECT_GE(memory->y(), frame->geometry().bottom());
  EXPECT_LE(memory->geometry().bottom(), form.height());
  if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty()) {
    frame->PageControlKXA7->setCurrentWidget(frame->SheetDIns);
    kxtest::SettleProgram(form);
    form.grab().toImage().save(dir + "/MainWindow_A4D381.png");
  }

  // The pages' buttons open the program's shared dialogs.
  frame->PageControlKXA7->setCurrentWidget(frame->SheetDIns);
  QTest::mouseClick(frame->DigitalInputRows[0].ActLH, Qt::LeftButton);
  ASSERT_NE(program.dialogs.Lists->ActionList->List(), nullptr);
  EXPECT_EQ(program.dialogs.Lists->ActionList->List()->EventCode(), 0);
  program.dialogs.Lists->ActionList->BtnOkClick();
  frame->PageControlKXA7->setCurrentWidget(frame->SheetAIns);
  QTest::mouseClick(frame->AnalogInputRows[1].Details, Qt::LeftButton);
  EXPECT_TRUE(program.dialogs.AnalogInput->isVisible());
  EXPECT_TRUE(frame->AnalogInputRows[1].Details->isDown());

  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeBase, 0x0200);
  // The dialog let the freed configuration's input go.
  EXPECT_EQ(program.dialogs.AnalogInput->Input(), nullptr);
  EXPECT_TRUE(frame.isNull());
  ASSERT_TRUE(TFrameKXA7::CurrentFrameKXA7);
  EXPECT_FALSE(TFrameKXA7::CurrentFrameKXA7->PageControlKXA7->isTabVisible(
      TFrameKXA7::CurrentFrameKXA7->PageControlKXA7->indexOf(TFrameKXA7::CurrentFrameKXA7->SheetAOuts)));
}

// Built while a device that serves live values is connected, the pages take the live-values window
// as one of their tabs.
TEST(MainWindowFrame, TheLiveValuesWindowDocksWhenABuildFindsALiveDevice)
{
  kxtest::DevsimPty sim({"--protocol", "5", "--password", "1234"});
  ASSERT_FALSE(sim.path.empty());
  kxtest::ProgramWindow program({"/PORT=" + sim.path, "/PASSWORD=1234"});
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  TFormMonitoring& monitoring = form.MonitoringWindow();
  // The device's own type, so that connecting asks nothing.
  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeBase, 0x0200);
  form.BtnConnectClick();
  ASSERT_TRUE(RunUntil([&] { return form.GetController()->GetMetaState() == StateNormal && monitoring.Engine; }, 30000));
  // Nothing to keep: the next New asks no question.
  form.SetSaved(true);
  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeExpansion, 0x0200);
  TFrameKXA7* frame = TFrameKXA7::CurrentFrameKXA7;
  ASSERT_TRUE(frame);
  EXPECT_GE(frame->PageControlKXA7->indexOf(&monitoring), 0);
  EXPECT_FALSE(monitoring.isWindow());
  // Docking keeps the page the user was on.
  EXPECT_EQ(frame->PageControlKXA7->currentWidget(), frame->SheetGeneral);
  if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty()) {
    frame->PageControlKXA7->setCurrentWidget(&monitoring);
    RunUntil([&] { return monitoring.VSTValues->model() && monitoring.VSTValues->model()->rowCount() > 0; }, 30000);
    kxtest::SettleProgram(form);
    form.grab().toImage().save(dir + "/MainWindow_LiveValues.png");
  }
}

// Every window of the program and every page of a full A4 or A8 configuration shows the chosen
// language: no caption keeps its Czech text where the language file translates it. With
// KX_SCREENSHOT_DIR set, every page is grabbed in each language.
struct LanguageCase {
  const char* name;
  uint32_t shown;
  uint32_t other;  // built before it once more in each language
};

class MainWindowLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(MainWindowLanguage, EveryCaptionFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  auto choose = [&](const char* name) { kxtest::ChooseProgramLanguage(form, name); };
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  auto grabPages = [&](const char* language) {
    TFrameKXA7* frame = TFrameKXA8::CurrentFrameKXA8 ? TFrameKXA8::CurrentFrameKXA8 : TFrameKXA7::CurrentFrameKXA7;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->parentWidget(), &form);
    if (dir.isEmpty()) return;
    TDevicePageControl* pages = frame->PageControlKXA7;
    for (QWidget* page : {frame->SheetGeneral, frame->SheetDIns, frame->SheetDOuts, frame->SheetAIns, frame->SheetAOuts,
                          frame->SheetUsers, frame->SheetAdvanced}) {
      if (!pages->isTabVisible(pages->indexOf(page))) continue;
      pages->setCurrentWidget(page);
      kxtest::SettleProgram(form);
      form.grab().toImage().save(dir + "/MainWindow_" + GetParam().name + "_" + language + "_" + page->objectName() +
                                 ".png");
    }
    pages->setCurrentWidget(frame->SheetGeneral);
  };
  choose("Čeština");
  form.GetController()->NewConfigurationClick(GetParam().shown, 0x0200);
  kxtest::SettleProgram(form);
  grabPages("cs");
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    choose(language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    // A configuration built in this language.
    form.GetController()->NewConfigurationClick(GetParam().other, 0x0200);
    form.GetController()->NewConfigurationClick(GetParam().shown, 0x0200);
    kxtest::SettleProgram(form);
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    grabPages(code);
    choose("Čeština");
  }
}

// A KX6 configuration of version 3 in the main window: no caption of its frame keeps its Czech text
// in English or Swedish. With KX_SCREENSHOT_DIR set, every page in each language goes there as PNG.
TEST(MainWindowKX6Language, TheKX6FrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  auto screenshots = [&](const char* language) {
    TFrameKX6_v2* f = TFrameKX6_v2::CurrentFrameKX6_v2;
    ASSERT_NE(f, nullptr);
    if (shots.isEmpty()) return;
    for (QWidget* page : {f->SheetGeneral, f->SheetDIns, f->SheetDOuts, f->SheetUsers, f->SheetAdvanced}) {
      f->PageControlKX6->setCurrentWidget(page);
      kxtest::SettleProgram(form);
      EXPECT_TRUE(form.grab().toImage().save(shots + "/KX6v3_" + language + "_" + page->objectName() + ".png"));
    }
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA0__D3__02_v2::Type, 0x0300);
  kxtest::SettleProgram(form);
  screenshots("cs");
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    // A configuration built in this language.
    form.GetController()->NewConfigurationClick(VPluggedMemoryMapA0__D3__02_v2::Type, 0x0200);
    form.GetController()->NewConfigurationClick(VPluggedMemoryMapA0__D3__02_v2::Type, 0x0300);
    kxtest::SettleProgram(form);
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    screenshots(code);
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

// A number with a stray letter typed into a page stays as typed, and the question before a write
// names it in each language; Cancel starts nothing. With KX_SCREENSHOT_DIR set, the question of each
// language goes there as PNG.
TEST(RefusedNumberQuestion, NamesTheFieldInEachLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  for (const auto& [language, code] : {std::pair{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    form.GetController()->NewConfigurationClick(VPluggedMemoryMapA0__D3__02_v2::Type, 0x0300);
    kxtest::SettleProgram(form);
    TFrameKX6_v2* f = TFrameKX6_v2::CurrentFrameKX6_v2;
    ASSERT_NE(f, nullptr);
    f->PageControlKX6->setCurrentWidget(f->EditLimitSmsZaDen->parentWidget());
    QLineEdit* limit = f->EditLimitSmsZaDen;
    limit->setText("1a5");
    ControlEvents::Of(limit).Exit();
    EXPECT_EQ(limit->text(), "1a5");
    TFormMsgBox& box = form.MessageWindow();
    std::string asked;
    QTimer::singleShot(0, &box, [&] {
      if (!box.QuestionOpen()) return;
      asked = box.findChild<QLabel*>("Label1")->text().toStdString();
      if (!shots.isEmpty()) box.grab().save(shots + "/RefusedNumberQuestion_" + code + ".png");
      QTest::mouseClick(box.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    });
    form.WriteEEPROMClick();
    QApplication::processEvents();
    EXPECT_NE(asked.find("1a5"), std::string::npos) << language << ": " << asked;
    EXPECT_EQ(limit->text(), "1a5") << language;
    // Escape brings the value in force back: nothing is left to save before the next language.
    char escape = 27;
    ControlEvents::Of(limit).OnKeyPress(escape);
    EXPECT_NE(limit->text(), "1a5") << language;
    // The next language's new configuration asks whether to keep this one, a new one of no file: no.
    program.boxes.Expect("?", platform::IDNO);
  }
  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA0__D3__02_v2::Type, 0x0300);
  kxtest::ChooseProgramLanguage(form, "Čeština");
}

INSTANTIATE_TEST_SUITE_P(Types, MainWindowLanguage,
                         ::testing::Values(LanguageCase{"A4D381", VPluggedMemoryMapA4__D3__80::TypeExpansion,
                                                        VPluggedMemoryMapA4__D3__80::TypeBase},
                                           LanguageCase{"A8D381", VPluggedMemoryMapA8__D3__81::TypeKXA8,
                                                        VPluggedMemoryMapA8__D3__81::TypeKX8}),
                         [](const auto& info) { return std::string(info.param.name); });

// The captions of every A4 page fit their controls in each of the three languages.
TEST(MainWindowFrame, EveryCaptionOfThePagesFitsInEachLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeExpansion, 0x0200);
  QPointer<TFrameKXA7> frame = TFrameKXA7::CurrentFrameKXA7;
  ASSERT_TRUE(frame);
  for (const char* language : {"Čeština", "English", "Svenska"}) {
    kxtest::ChooseProgramLanguage(form, language);
    EXPECT_EQ(kxtest::CutTexts(*frame), std::vector<std::string>{}) << language;
    // The tab row fits, or its arrows show to reach the pages beyond it.
    QTabBar* tabs = frame->PageControlKXA7->tabBar();
    int last = tabs->count() - 1;
    while (last > 0 && !tabs->isTabVisible(last)) --last;
    const auto arrows = tabs->findChildren<QToolButton*>();
    const bool arrowShown = std::any_of(arrows.begin(), arrows.end(), [](QToolButton* b) { return b->isVisible(); });
    EXPECT_TRUE(arrowShown || tabs->tabRect(last).right() < tabs->width()) << language;
  }
}

} // namespace
