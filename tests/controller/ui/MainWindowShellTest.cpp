// The main window's shell: translation by control names, serial-line and bridge lines in the
// terminal, the port auto-pick and drop-down list, the status icons and the end of a session.
#include "MainWindowRig.h"

#include "comm/TVZSComm32.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "modem/VZelModem.h"
#include "controller/ui/StatusIcons.h"
#include "controller/ui/TMainModemLink.h"
#include "controller/ui/TFormOptions.h"
#include "platform/ui/RadioGroup.h"
#include "support/FakeClock.h"
#include "widgets/ZelTerminalLines.h"
#include "widgets/ui/VZelImage.h"
#include "widgets/ui/VZelTerminal.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <filesystem>

#include "platform/UiText.h"

#include "controller/VUniModule.h"

namespace kxtest {
namespace {

// Picking a language in the options combo takes effect at once, with no OK click, and the test
// reads translated texts straight off controls it finds by object name. The form is marked unsaved
// first, so each language's caption must end in the changed mark in that language.
TEST_F(MainWindow, ControlsTranslateByTheirNamesAndTheCaptionKeepsTheChangedMark)
{
  auto form = Make({});
  form->SetSaved(false);
  TFormOptions& options = form->OptionsWindow();
  for (const char* language : {"English", "Svenska", "Čeština"}) {
    // findText gives -1 for a language the list lacks; the assertion then ends the test before
    // that index could clear the selection.
    const int index = options.ComboLanguage->findText(QString::fromUtf8(language));
    ASSERT_GE(index, 0) << language;
    options.ComboLanguage->setCurrentIndex(index);
    const auto* read = form->findChild<QPushButton*>("ReadEEPROM");
    const auto* file = form->findChild<QMenu*>("MenuFile");
    // The comparison goes through std::string, so it compares letters and not pointers. Whatever
    // is neither English nor Svenska falls through to the Czech word, so a language added to the
    // loop needs its own branch here.
    const std::string expected = language == std::string("English") ? "Read"
                                 : language == std::string("Svenska") ? "Läs"
                                                                      : "Načíst";
    EXPECT_EQ(read->text().toStdString(), expected) << language;
    EXPECT_FALSE(file->title().isEmpty());
    // The help menu in the menu bar's corner has room for its translated title.
    const QWidget* help = form->findChild<QMenuBar*>("MainMenu")->cornerWidget(Qt::TopRightCorner);
    EXPECT_GE(help->width(), help->sizeHint().width()) << language;
    // The program starts with a new configuration of its one module, which the caption names too.
    const QString changed = platform::UiToQString(VUniModule::Text("ConfigurationChangedInCaption", ""));
    EXPECT_TRUE(form->windowTitle().startsWith("KX Init ")) << form->windowTitle().toStdString();
    EXPECT_TRUE(form->windowTitle().endsWith(" (" + changed + ")")) << form->windowTitle().toStdString();
  }
  // The loop ends on Čeština, so the menu is still Czech here; reordering the languages would
  // change the expected title.
  EXPECT_EQ(form->findChild<QMenu*>("MenuFile")->title(), "&Soubor");
  // Saving swaps the bracketed changed mark for the new-configuration text after a dash: the pages
  // still hold a configuration that came from no file.
  form->SetSaved(true);
  EXPECT_EQ(form->windowTitle(),
            "KX Init - " + platform::UiToQString(VUniModule::Text("NewConfigurationInCaption", "")));
}

TEST_F(MainWindow, LineEventsOfItsOwnChannelAndBridgeTextsGoToTheTerminal)
{
  auto form = Make({});
  const VZelTerminalLineBuilder& lines = form->Terminal().Lines();
  // The handlers are taken from the channel and called by hand, so no real line has to ring or
  // fail. Their first argument is the sender, which the test varies below.
  const auto* ring = form->Channel().GetSerialEvent(&TVZSComm32::OnRing);
  const auto* parity = form->Channel().GetSerialEvent(&TVZSComm32::OnErrorParity);
  ASSERT_TRUE(ring && *ring && parity && *parity);
  // Counters are compared with a starting value, since making the window may already have written
  // lines. One ring and one parity error give brown + 2.
  const int brown = lines.Counter(VZelTerminal_ltPlusBrown);
  (*ring)(&form->Channel(), true);
  (*parity)(&form->Channel());
  EXPECT_EQ(lines.Counter(VZelTerminal_ltPlusBrown), brown + 2);
  // A port-scan channel copies the handlers; its events write nothing.
  TZelCleverComm scan;
  (*ring)(&scan, true);
  // The handler is the same one that wrote a line above; only the sender differs, so it is the
  // sender that decides whether a line is written.
  EXPECT_EQ(lines.Counter(VZelTerminal_ltPlusBrown), brown + 2);

  auto* root = static_cast<VZelTopDistributor*>(form->RootDistributor());
  uint32_t now = 0;
  const int red = lines.Counter(VZelTerminal_ltExtraR);
  for (TChannelKey channel : {TChannelKey::Diagnostic(TCommDiagChannel::Error),
                              TChannelKey::Diagnostic(TCommDiagChannel::CommonWarning),
                              TChannelKey::Diagnostic(TCommDiagChannel::RawData), TChannelKey::Of(form.get())})
    root->OnAdvancedRecvTransfer()(root, channel, now, "bridge says", nullptr, false);
  // Four calls raise the two counters by three in all: two red lines and one more brown, from
  // brown + 2 to brown + 3. The remaining channel adds to neither colour.
  EXPECT_EQ(lines.Counter(VZelTerminal_ltExtraR), red + 2);
  EXPECT_EQ(lines.Counter(VZelTerminal_ltPlusBrown), brown + 3);
}

// A /sys/class/tty stand-in: each port has a driver link.
class FakeSysTty {
public:
  using Ports = std::vector<std::pair<std::string, std::string>>;
  // Builds for example ttyUSB0/device/driver as a link to ../../../bus/drivers/cp210x. The target
  // is never created, so the driver's name can be had only from the link's own text, not by
  // following it.
  explicit FakeSysTty(const Ports& portsAndDrivers)
  {
    namespace fs = std::filesystem;
    for (const auto& [port, driver] : portsAndDrivers) {
      const fs::path device = fs::path(Root()) / port / "device";
      fs::create_directories(device);
      fs::create_directory_symlink("../../../bus/drivers/" + driver, device / "driver");
    }
  }
  std::string Root() const { return dir_.path().toStdString(); }

private:
  // Deletes the whole tree when the object goes, so a FakeSysTty has to outlive each port lookup
  // made under its Root().
  QTemporaryDir dir_;
};

TEST_F(MainWindow, AutoPickTakesTheDevicesPortOnceAfterASecond)
{
  // Declared before the form, so that the form's own start already runs on the fake time of 5000.
  FakeClock clock(5000);
  auto form = Make({});
  ASSERT_TRUE(form->AutoPickRunning());
    FakeSysTty device(FakeSysTty::Ports{{"ttyS0", "serial8250"}, {"ttyUSB0", "cp210x"}});
  form->PortListRoot = device.Root();
  form->AutoPickPort();  // within the second since the last look: nothing
  EXPECT_NE(form->Channel().CommPort(), "/dev/ttyUSB0");
  // Moves the time from 5000 to 6001, just over a second after the form was made, so the next look
  // counts.
  clock.Advance(1001);
  form->AutoPickPort();
  // ttyS0 is in the tree too, but the port with the cp210x driver is taken over the one with
  // serial8250.
  EXPECT_EQ(form->Channel().CommPort(), "/dev/ttyUSB0");
  EXPECT_EQ(form->findChild<QComboBox*>("ComboComm")->currentText(), "/dev/ttyUSB0");
  EXPECT_FALSE(form->AutoPickRunning());
  // Ended for good: a port chosen later stays.
  form->ComboCommChange("/dev/ttyS0");
  // Well past the one-second pause, with ttyUSB0 still present, so the port stays because the pick
  // has ended and not because the call came too soon.
  clock.Advance(5000);
  form->AutoPickPort();
  EXPECT_EQ(form->Channel().CommPort(), "/dev/ttyS0");
}

TEST_F(MainWindow, PortGivenOnTheCommandLineEndsTheAutoPickAndJoinsTheList)
{
  auto form = Make({"/PORT=/dev/pts/77"});
  EXPECT_FALSE(form->AutoPickRunning());
  FakeSysTty sys(FakeSysTty::Ports{{"ttyS0", "serial8250"}});
  // Set before the popup opens, so that the list shows the one port of the made-up tree and not
  // those of the machine running the test.
  form->PortListRoot = sys.Root();
  auto* combo = form->findChild<QComboBox*>("ComboComm");
  combo->showPopup();
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  combo->hidePopup();
  // The given port comes first although the tree has no entry for it; ttyS0 gets its /dev/ prefix
  // from the program.
  EXPECT_EQ(items, (QStringList{"/dev/pts/77", "/dev/ttyS0"}));
  EXPECT_EQ(combo->currentText(), "/dev/pts/77");
}

// A fresh start lists the ports that exist and the one given with /PORT=, never a Windows name.
TEST_F(MainWindow, AFreshStartListsNoWindowsPortButThePortGiven)
{
  const auto items = [](QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  };
  // Anchored at both ends: COM3 matches, while /dev/ttyS0 or a bare COM does not.
  const QRegularExpression windows("^COM[0-9]+$");
  {
    auto form = Make({});
    auto* combo = form->findChild<QComboBox*>("ComboComm");
    // No port root is set in this test, so no exact list is expected, only that none of the
    // entries matches the pattern.
    EXPECT_TRUE(items(combo).filter(windows).isEmpty()) << items(combo).join(' ').toStdString();
    EXPECT_FALSE(windows.match(combo->currentText()).hasMatch());
    EXPECT_FALSE(windows.match(QString::fromStdString(form->Channel().CommPort())).hasMatch());
  }
  auto form = Make({"/PORT=/dev/pts/77"});
  auto* combo = form->findChild<QComboBox*>("ComboComm");
  // The given port may join the list only once events run, hence the wait of up to five seconds.
  EXPECT_TRUE(RunUntil([&] { return items(combo).contains("/dev/pts/77"); }, 5000)) << items(combo).join(' ').toStdString();
  EXPECT_TRUE(items(combo).filter(windows).isEmpty());
  EXPECT_EQ(combo->currentText(), "/dev/pts/77");
}

TEST_F(MainWindow, StatusImageShowsTheControllersIcon)
{
  // With 26 icons the indexes run from 0 to 25, so 18 below is a real one.
  EXPECT_EQ(StatusIcons().size(), 26u);
  auto form = Make({});
  form->SetStatusImage(18);
  EXPECT_EQ(form->findChild<VZelImage*>("ImageProgress")->ImageIndex(), 18);
}

TEST_F(MainWindow, LiveValuesSeeTheAdvancedLevelOnlyWhileTheLevelChoiceIsOffered)
{
  auto form = Make({});
  form->OptionsWindow().RGroupExpLevel->SetItemIndex(1);
  EXPECT_TRUE(form->MonitoringWindow().Services->ExpertiseAdvanced());
  // The level stays chosen at index 1 throughout. Variant 2 only makes it count as not advanced,
  // and variant 4 brings it back without a new choice.
  form->SetBrandVariant(2, "", true);
  EXPECT_FALSE(form->MonitoringWindow().Services->ExpertiseAdvanced());
  form->SetBrandVariant(4, "", true);
  EXPECT_TRUE(form->MonitoringWindow().Services->ExpertiseAdvanced());
}

TEST_F(MainWindow, HeapFaultsShowInTheCaptionEveryHalfSecond)
{
  auto form = Make({});
  uint32_t faults = 0;
  // The lambda holds faults by reference, so setting it to 3 later is seen at the next check
  // without installing a new one.
  form->HeapCheck = [&] { return faults; };
  const QString title = form->windowTitle();
  // Fifty ticks are enough for a check to run, as the second batch of the same length shows. A
  // count of zero must leave the caption alone; any other replaces it whole.
  for (int i = 0; i < 50; ++i) form->MainTick();
  EXPECT_EQ(form->windowTitle(), title);
  faults = 3;
  for (int i = 0; i < 50; ++i) form->MainTick();
  EXPECT_EQ(form->windowTitle(), "Memory error count: 3");
}

TEST_F(MainWindow, EndOfSessionClosesAndSavesTheOptionsAndPlacement)
{
  {
    // The inner scope destroys the form before the settings file is opened, so the test reads what
    // is left after a complete end.
    auto form = Make({});
    form->move(40, 50);
    EXPECT_TRUE(form->EndSession(10000));
    EXPECT_TRUE(form->IsClosed());
  }
  QSettings ini(QDir(settings.UserFolder()).filePath("ZEL s.r.o./KX Init.ini"), QSettings::IniFormat);
  EXPECT_EQ(ini.value("Options/FirstTime").toInt(), 0);
  // Only the presence of the entry is checked, not that it equals the 40 given to move().
  EXPECT_TRUE(ini.contains("Options/Forms/FormMain/Left"));
}

// A modem whose escape guard time is not the usual 1 s: the quiet before "+++" and the wait for its
// answer follow the settings value; without it they stay as made for 1 s.
TEST_F(MainWindow, ModemGuardTimeSettingSetsTheEscapeWaits)
{
  {
    auto form = Make({});
    EXPECT_EQ(form->ModemLink().Modem().Timeouts().AfterBoot, 2000u);
    EXPECT_EQ(form->ModemLink().Modem().Timeouts().AfterPlus3, 1500u);
  }
  // Stored before the second form is made, since the modem gets its waits from the settings at the
  // start. The figures fit twice the guard time, and the guard time plus 500: 1000 gives 2000 and
  // 1500, 200 gives 400 and 700.
  SetOption("General/ModemGuardTime", 200);
  auto form = Make({});
  EXPECT_EQ(form->ModemLink().Modem().Timeouts().AfterBoot, 400u);
  EXPECT_EQ(form->ModemLink().Modem().Timeouts().AfterPlus3, 700u);
}

TEST_F(MainWindow, HiddenProtocolChoiceIsReadAndWrittenWithTheOptions)
{
  const QString file = QDir(settings.UserFolder()).filePath("ZEL s.r.o./KX Init.ini");
  {
    auto form = Make({});
    EXPECT_EQ(form->OptionsWindow().RGroupProtocol->ItemIndex(), 0);
    EXPECT_TRUE(form->EndSession(10000));
  }
  // The fallback of -5 is no valid choice, so a missing entry fails the test and cannot pass for
  // the 0 expected here.
  EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("Options/General/Protocol", -5).toInt(), 0);
  // The temporary QSettings writes its change to the file when destroyed at the end of this
  // statement, so the next form finds it.
  QSettings(file, QSettings::IniFormat).setValue("Options/General/Protocol", 1);
  {
    auto form = Make({});
    TFormOptions& options = form->OptionsWindow();
    EXPECT_EQ(options.RGroupProtocol->ItemIndex(), 1);
    // A child of a hidden window is never visible, so the options must be shown for the next check
    // to prove that the group itself is hidden.
    options.show();
    EXPECT_FALSE(options.RGroupProtocol->isVisible());
    // Cancel must keep the protocol read from the file; the final check finds the same 1 written
    // back.
    options.BtnCancelClick();
    EXPECT_TRUE(form->EndSession(10000));
  }
  EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("Options/General/Protocol", -5).toInt(), 1);
}

TEST_F(MainWindow, TerminalHoldsElevenThousandLines)
{
  auto form = Make({});
  // Lines and characters have separate limits; lines averaging about 595 characters would reach
  // both together.
  EXPECT_EQ(form->Terminal().MaxLines(), 11000);
  EXPECT_EQ(form->Terminal().MaxChars(), 6553500);
}

} // namespace
} // namespace kxtest
