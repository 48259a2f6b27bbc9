// The B5 pages and options dialog in the program's main window, in each language: no caption is cut.
// With KX_SCREENSHOT_DIR set, the dialog and every page of variants A and D with the boards 4A and 7A,
// and of a new version 3 configuration of variant T with the expansion board, go there as PNG.
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "devices/DeviceModules.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"
#include "devices/b5/ui/TFormB5__12__F0opts.h"
#include "devices/b5/ui/TFrameKXA9.h"
#include "devices/b5/ui/TFrameKXA9_v3.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/ui/DeviceFrames.h"
#include "platform/ui/RadioGroup.h"
#include "support/DevsimPty.h"
#include "support/CutTexts.h"
#include "support/DebugNoteCounter.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kxtest::RunUntil;
using B5 = VPluggedMemoryMapB5__12__F0;

// What the options dialog answers; a base, so that it is there before the window.
struct B5OptionsChoice {
  char variant = 'A';
  std::string expansion;
};

// The program's main window as main makes it; the options dialog answers with `variant` unshown.
struct B5ProgramWindow : B5OptionsChoice, kxtest::ProgramWindow {
  static DeviceFrameFactories Frames(const AppServices& services, char& variant, std::string& expansion)
  {
    DeviceFrameFactories frames = ProgramDeviceFrames(services);
    frames.b5Options = [&variant, &expansion](bool, char, const std::string&, b5::TB5OptsResult& r) {
      r.VariantLetter = variant;
      r.ExpansionText = expansion;
      return b5::kModalOk;
    };
    return frames;
  }
  B5ProgramWindow() : ProgramWindow([this](const AppServices& s) { return Frames(s, variant, expansion); }) {}
};

TEST(MainWindowB5, TheOptionsDialogAndEveryPageInEachLanguage)
{
  B5ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  // A new configuration asks for the options.
  program.variant = 'D';
  form.GetController()->NewConfigurationClick(B5::Type, 0x0201);
  ASSERT_NE(TFrameKXA9::CurrentFrameKXA9, nullptr);
  EXPECT_EQ(form.GetController()->GetImage().Identity().OptionText, "-D");

  struct Language {
    const char* name;
    const char* code;
    const char* noExtension;  // the expansion list's first item
  };
  for (const auto& [language, code, noExtension] :
       {Language{"Čeština", "cs", "Bez rozšíření"}, {"English", "en", "No extension"}, {"Svenska", "sv", "Ingen utbyggnad"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    {
      TFormB5__12__F0opts dialog(&form);
      dialog.Init(false, 'D', "");
      dialog.show();
      kxtest::SettleProgram(form);
      EXPECT_EQ(kxtest::CutTexts(dialog), std::vector<std::string>{}) << language;
      EXPECT_EQ(dialog.RGroupBase->ItemIndex(), 1);
      EXPECT_EQ(dialog.ComboBrdex->itemText(0).toStdString(), noExtension) << language;
      if (!shots.isEmpty()) {
        EXPECT_TRUE(dialog.grab().toImage().save(shots + "/B5opts_" + code + ".png"));
      }
      dialog.BtnOkClick();
      EXPECT_EQ(dialog.VariantLetter, 'D');
    }
    for (const char* options : {"-A + KX9BOA-4A + KX9EXP-7A", "-D + KX9BOA-4A + KX9EXP-7A"}) {
      ASSERT_EQ(form.GetController()->Createeep(B5::Type, options, 2, 1, CreateeepNew, nullptr), CreateeepGoOn);
      kxtest::SettleProgram(form);
      TFrameKXA9* f = TFrameKXA9::CurrentFrameKXA9;
      ASSERT_NE(f, nullptr);
      for (QWidget* page : {f->SheetGeneral, f->SheetDIns, f->SheetDOuts, f->SheetAIns, f->SheetUsers, f->SheetAdvanced}) {
        EXPECT_TRUE(f->PageControlKXA9->isTabVisible(f->PageControlKXA9->indexOf(page)));
        f->PageControlKXA9->setCurrentWidget(page);
        kxtest::SettleProgram(form);
        EXPECT_EQ(kxtest::CutTexts(*page), std::vector<std::string>{}) << language << " " << options;
        if (!shots.isEmpty()) {
          EXPECT_TRUE(form.grab().toImage().save(shots + "/B5_" + code + "_" + QString(options[1]) + "_" +
                                                 page->objectName() + ".png"));
        }
      }
      EXPECT_FALSE(f->PageControlKXA9->isTabVisible(f->PageControlKXA9->indexOf(f->SheetAOuts)));
      f->PageControlKXA9->setCurrentWidget(f->SheetGeneral);
    }
  }
  kxtest::ChooseProgramLanguage(form, "Čeština");
}

TEST(MainWindowB5, ANewVersion3ConfigurationOfVariantTWithTheExpansionInEachLanguage)
{
  kxtest::DebugNoteCounter notes;
  B5ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  program.variant = 'T';
  program.expansion = "EXP";
  form.GetController()->NewConfigurationClick(B5::Type, 0x0300);
  TFrameKXA9_v3* f = TFrameKXA9_v3::CurrentFrameKXA9_v3;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(form.GetController()->GetImage().Identity().OptionText, "-T + KX-EXP");
  EXPECT_EQ(form.GetController()->GetImage().Identity().MajorVersion, 3);
  EXPECT_TRUE(program.boxes.shown.empty());
  EXPECT_EQ(f->DigitalInputList.Count(), 20);

  for (const auto& [language, code] : {std::pair{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    for (QWidget* page : {f->SheetGeneral, f->SheetDIns, f->SheetDOuts, f->SheetAIns, f->SheetUsers, f->SheetAdvanced,
                          f->SheetDACS}) {
      EXPECT_TRUE(f->PageControlKXA9->isTabVisible(f->PageControlKXA9->indexOf(page)));
      f->PageControlKXA9->setCurrentWidget(page);
      kxtest::SettleProgram(form);
      EXPECT_EQ(kxtest::CutTexts(*page), std::vector<std::string>{}) << language << " " << page->objectName().toStdString();
      if (!shots.isEmpty()) {
        EXPECT_TRUE(form.grab().toImage().save(shots + "/B5v3_" + code + "_T_" + page->objectName() + ".png"));
      }
    }
    EXPECT_EQ(f->PageControlKXA9->tabText(f->PageControlKXA9->indexOf(f->SheetDACS)), "KX-CB");
    EXPECT_FALSE(f->PageControlKXA9->isTabVisible(f->PageControlKXA9->indexOf(f->SheetAOuts)));
    f->PageControlKXA9->setCurrentWidget(f->SheetGeneral);
  }
  kxtest::ChooseProgramLanguage(form, "Čeština");
  EXPECT_TRUE(program.boxes.shown.empty());
  EXPECT_EQ(notes.notes, std::vector<std::string>{});
}

// A version 3 of variant T read through the window from kx-devsim: protocol 5 tells the variant, protocol 3
// does not and the memory read does (A1's kind). The T's pages show, the Device box names them and
// nothing is marked changed, in each language.
TEST(MainWindowB5, AVariantTReadFromTheSimulatorShowsItsPages)
{
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  for (const char* protocol : {"5", "3"}) {
    kxtest::DevsimPty sim({"--type", "B5-12-F0", "--version", "3.00", "--variant", "T", "--protocol", protocol,
                           "--password", "1234"});
    ASSERT_FALSE(sim.path.empty());
    const std::string port = sim.path;
    kxtest::TempSettings settings;
    kxtest::LanguageState state;
    kxtest::MessageBoxResponder boxes;
    AppServices services;
    TFormMain form({"/PORT=" + port, "/PASSWORD=1234"}, DeviceModuleClasses(ProgramDeviceFrames(services)), &services);
    DeviceDialogs dialogs(services);
    form.show();
    ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
    auto* read = form.findChild<QPushButton*>("ReadEEPROM");
    ASSERT_NE(read, nullptr);
    read->setEnabled(true);
    read->click();
    ASSERT_TRUE(RunUntil([&] { return form.MessageWindow().QueueLength() > 0; }, 30000)) << "no read result";
    // The simulator holds the battery input's texts of another language: the read puts the program's
    // in, tells it before its result and leaves it to save.
    ASSERT_EQ(form.MessageWindow().QueueLength(), 2) << protocol;
    EXPECT_EQ(form.MessageWindow().IconIndex(), 1) << protocol;
    form.MessageWindow().BtnOkClick();
    EXPECT_EQ(form.MessageWindow().IconIndex(), 2) << protocol;
    form.MessageWindow().BtnOkClick();
    EXPECT_EQ(form.GetController()->GetImage().Identity().OptionText, "-T") << protocol;
    EXPECT_EQ(form.findChild<QLabel*>("LabelID")->text().toStdString(), "KX9-T") << protocol;
    EXPECT_FALSE(form.IsSaved()) << protocol;
    TFrameKXA9_v3* f = TFrameKXA9_v3::CurrentFrameKXA9_v3;
    ASSERT_NE(f, nullptr);
    for (const auto& [language, code] : {std::pair{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}}) {
      kxtest::ChooseProgramLanguage(form, language);
      for (QWidget* page : {f->SheetGeneral, f->SheetDIns, f->SheetAIns, f->SheetDACS}) {
        EXPECT_TRUE(f->PageControlKXA9->isTabVisible(f->PageControlKXA9->indexOf(page))) << protocol;
        f->PageControlKXA9->setCurrentWidget(page);
        kxtest::SettleProgram(form);
        if (!shots.isEmpty()) {
          EXPECT_TRUE(form.grab().toImage().save(shots + "/B5v3read_p" + protocol + "_" + code + "_" +
                                                 page->objectName() + ".png"));
        }
      }
      f->PageControlKXA9->setCurrentWidget(f->SheetGeneral);
    }
    kxtest::ChooseProgramLanguage(form, "Čeština");
    sim.Stop();
  }
}

// A write from the window: a configuration goes into a device of the other variant where both lay out
// one image, and the pages follow the variant the device tells (a device on protocol 3 tells none);
// the version 3's T and A are refused with the reason, and the device keeps what it held.
struct WindowWrite {
  const char* name;
  const char* version;
  char held;
  const char* device;  // its variant and protocol
  const char* protocol;
  bool written;
  std::string shown;  // the options the pages take
};

TEST(MainWindowB5, AWriteGoesIntoADeviceOfAnotherVariantOfTheSameImage)
{
  for (const WindowWrite& c : {WindowWrite{"A_intoD_p5", "2.01", 'A', "D", "5", true, "-D"},
                               WindowWrite{"D_intoA_p4", "3.00", 'D', "A", "4", true, "-A"},
                               WindowWrite{"D_intoA_p3", "3.00", 'D', "A", "3", true, "-D"},
                               WindowWrite{"T_intoA_p5", "3.00", 'T', "A", "5", false, "-T"}}) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("device.bin");
    kxtest::DevsimPty sim({"--type", "B5-12-F0", "--version", c.version, "--variant", c.device, "--protocol", c.protocol,
                           "--password", "1234", "--save", saved});
    ASSERT_FALSE(sim.path.empty());
    kxtest::TempSettings settings;
    kxtest::LanguageState state;
    kxtest::MessageBoxResponder boxes;
    AppServices services;
    char variant = c.held;
    std::string expansion;
    TFormMain form({"/PORT=" + sim.path, "/PASSWORD=1234"},
                   DeviceModuleClasses(B5ProgramWindow::Frames(services, variant, expansion)), &services);
    DeviceDialogs dialogs(services);
    form.show();
    ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
    form.GetController()->NewConfigurationClick(B5::Type, c.version[0] == '3' ? 0x0300 : 0x0201);
    ASSERT_NE(form.GetController()->CurrentModule(), nullptr) << c.name;
    form.GetController()->CurrentModule()->StationName->SetValue("VARIANT 7");
    form.GetController()->SettingsRoot()->RequestAccept();
    auto* write = form.findChild<QPushButton*>("WriteEEPROM");
    ASSERT_NE(write, nullptr);
    write->setEnabled(true);
    write->click();
    ASSERT_TRUE(RunUntil([&] { return form.MessageWindow().QueueLength() > 0; }, 30000)) << c.name;
    const int icon = form.MessageWindow().IconIndex();
    const std::string said = form.MessageWindow().findChild<QLabel*>("Label1")->text().toStdString();
    form.MessageWindow().BtnOkClick();
    EXPECT_EQ(icon, c.written ? 2 : 0) << c.name << ": " << said;
    if (!c.written) {
      EXPECT_NE(said.find("KX9-T"), std::string::npos) << said;
      EXPECT_NE(said.find("KX9-A"), std::string::npos) << said;
    }
    EXPECT_EQ(form.GetController()->GetImage().Identity().OptionText, c.shown) << c.name;
    EXPECT_EQ(form.findChild<QLabel*>("LabelID")->text().toStdString(), "KX9" + c.shown) << c.name;
    sim.Stop();
    QFile device(saved);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly)) << c.name;
    EXPECT_EQ(device.readAll().contains("VARIANT 7"), c.written) << c.name;
  }
}

} // namespace

namespace {

// A B5 configuration transferred to an A4: the message window lists, in each language, a user's
// call-pulse output and rights and the inputs 9 to 11 by their page's names. With KX_SCREENSHOT_DIR
// set, the list of each language goes there as PNG.
TEST(MainWindowB5, TheTransferListInEachLanguage)
{
  B5ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  struct Language {
    const char* name;
    const char* code;
    const char* pulse;  // the list's words for the call-pulse output
  };
  for (const auto& [language, code, pulse] : {Language{"Čeština", "cs", "Uživatel Jan: prozvonění DOut 3"},
                                             {"English", "en", "User Jan: pulse on call DOut 3"},
                                             {"Svenska", "sv", "Användaren Jan: puls vid samtal DOut 3"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    ASSERT_EQ(form.GetController()->Createeep(B5::Type, "-A", 2, 1, CreateeepNew, nullptr), CreateeepGoOn);
    auto& b5 = static_cast<B5&>(*form.GetController()->CurrentModule());
    b5.Settings.Users->Users().push_back({});
    b5.Settings.Users->InitRights(0);
    TMostGlobalUser& jan = b5.Settings.Users->Users().back();
    jan.Name = "Jan";
    jan.CallPulse = 2;
    jan.Rights[2][1] = 1;  // the battery input: read only
    b5.Settings.Users->ChildChanged(nullptr, false);
    for (int n = 8; n < 11; ++n) b5.DigitalInput(n)->Name->SetValue("DOOR" + std::to_string(n + 1));
    form.GetController()->SettingsRoot()->RequestAccept();
    TFormMsgBox& box = form.MessageWindow();
    QTimer::singleShot(0, &box, [&box] {
      if (box.QuestionOpen()) box.BtnOkClick();  // transfer
    });
    ASSERT_EQ(form.GetController()->Createeep(VPluggedMemoryMapA4__D3__80::TypeBase, "", 2, 0, CreateeepConnect, nullptr),
              CreateeepTransfer);
    kxtest::SettleProgram(form);
    const std::string listed = box.findChild<QLabel*>("Label1")->text().toStdString();
    EXPECT_NE(listed.find(pulse), std::string::npos) << listed;
    EXPECT_NE(listed.find("X9"), std::string::npos) << listed;
    EXPECT_EQ(kxtest::CutTexts(box), std::vector<std::string>{}) << language;
    if (!shots.isEmpty()) {
      EXPECT_TRUE(box.grab().toImage().save(shots + "/TransferList_" + code + ".png"));
    }
    while (box.QueueLength() > 0 || box.isVisible()) {
      box.BtnOkClick();
      kxtest::SettleProgram(form);
      if (!box.isVisible()) break;
    }
  }
  kxtest::ChooseProgramLanguage(form, "Čeština");
}

} // namespace
