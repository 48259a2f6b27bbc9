#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "analog/ui/TFormAnaIn7.h"
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"
#include "devices/a-series/ui/TFrameKXA7.h"
#include "devices/ui/DeviceFrames.h"
#include "lists/VActionList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "support/DevsimPty.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/UntranslatedTexts.h"
#include "controller/ui/TFormOptions.h"
#include <QComboBox>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kxtest::RunUntil;

// A new A4-D3-81 configuration puts the A4 pages into the main window; a new A4-D3-80 one replaces
// them.
TEST(MainWindowFrame, ANewConfigurationShowsItsPages)
{
  kxtest::TempSettings settings;
  // The main window's language sets the process's code page and formats.
  kxtest::LanguageState state;
  kxtest::MessageBoxResponder boxes;
  TFormMain form({}, DeviceModuleClasses(ProgramDeviceFrames()));
  DeviceDialogs dialogs;
  form.show();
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
    RunUntil([] { return false; }, 50);
    form.grab().toImage().save(dir + "/MainWindow_A4D381.png");
  }

  // The pages' buttons open the program's shared dialogs.
  frame->PageControlKXA7->setCurrentWidget(frame->SheetDIns);
  QTest::mouseClick(frame->DigitalInputRows[0].ActLH, Qt::LeftButton);
  ASSERT_NE(dialogs.Lists->ActionList->List(), nullptr);
  EXPECT_EQ(dialogs.Lists->ActionList->List()->EventCode(), 0);
  dialogs.Lists->ActionList->BtnOkClick();
  frame->PageControlKXA7->setCurrentWidget(frame->SheetAIns);
  QTest::mouseClick(frame->AnalogInputRows[1].Details, Qt::LeftButton);
  EXPECT_TRUE(dialogs.AnalogInput->isVisible());
  EXPECT_TRUE(frame->AnalogInputRows[1].Details->isDown());

  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeBase, 0x0200);
  // The dialog let the freed configuration's input go.
  EXPECT_EQ(dialogs.AnalogInput->Input(), nullptr);
  EXPECT_TRUE(frame.isNull());
  ASSERT_TRUE(TFrameKXA7::CurrentFrameKXA7);
  EXPECT_FALSE(TFrameKXA7::CurrentFrameKXA7->PageControlKXA7->isTabVisible(
      TFrameKXA7::CurrentFrameKXA7->PageControlKXA7->indexOf(TFrameKXA7::CurrentFrameKXA7->SheetAOuts)));
}

// Built while a device that serves live values is connected, the pages take the live-values window
// as one of their tabs.
TEST(MainWindowFrame, TheLiveValuesWindowDocksWhenABuildFindsALiveDevice)
{
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  kxtest::MessageBoxResponder boxes;
  kxtest::DevsimPty sim({"--protocol", "5", "--password", "1234"});
  ASSERT_FALSE(sim.path.empty());
  TFormMain form({"/PORT=" + sim.path, "/PASSWORD=1234"}, DeviceModuleClasses(ProgramDeviceFrames()));
  DeviceDialogs dialogs;
  form.show();
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  TFormMonitoring& monitoring = form.MonitoringWindow();
  // As the program's start-up does: the pages get the terminal and the live-values window.
  const PageFrameWindows previous = SetPageFrameWindows({&form.Terminal(), &monitoring});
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
    RunUntil([] { return false; }, 1500);
    form.grab().toImage().save(dir + "/MainWindow_LiveValues.png");
  }
  SetPageFrameWindows(previous);
}

// Every window of the program and every page of a full A4 configuration shows the chosen language:
// no caption keeps its Czech text where the language file translates it.
TEST(MainWindowFrame, EveryCaptionFollowsTheLanguage)
{
  kxtest::TempSettings settings;
  kxtest::LanguageState state;
  kxtest::MessageBoxResponder boxes;
  TFormMain form({}, DeviceModuleClasses(ProgramDeviceFrames()));
  DeviceDialogs dialogs;
  const PageFrameWindows previous = SetPageFrameWindows({&form.Terminal(), &form.MonitoringWindow()});
  form.show();
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  QComboBox* languages = form.OptionsWindow().ComboLanguage;
  auto choose = [&](const char* name) {
    const int index = languages->findText(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    languages->setCurrentIndex(index);
    RunUntil([] { return false; }, 20);
  };
  choose("Čeština");
  form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeExpansion, 0x0200);
  RunUntil([] { return false; }, 20);
  const auto czech = kxtest::Captions();
  for (const char* language : {"English", "Svenska"}) {
    choose(language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    // A configuration built in this language.
    form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeBase, 0x0200);
    form.GetController()->NewConfigurationClick(VPluggedMemoryMapA4__D3__80::TypeExpansion, 0x0200);
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    choose("Čeština");
  }
  SetPageFrameWindows(previous);
}

} // namespace
