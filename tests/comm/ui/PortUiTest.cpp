/*
 * Exercises the port combo box, the filling of its list and the serial settings window without
 * real hardware: a temporary directory tree stands for the system's ports and a pseudo-terminal
 * for the line. The combo tests pass the tree's root to FillPortComboEx and compare the list, the
 * text and the chosen port. The settings tests queue the user's actions first and then call
 * ConfigDialog, whose event loop runs them while the window is up. The window is reached through a
 * hook shared by the whole class TVZSComm32, so the fixture sets it and clears it around each
 * test.
 */
#include "comm/ui/TFormCommConfig.h"
#include "comm/ui/TZelPortComboBox.h"
#include "comm/PtyPair.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A /sys/class/tty stand-in: each port has a driver link.
class FakeSysTty {
public:
  explicit FakeSysTty(const std::vector<std::pair<std::string, std::string>>& portsAndDrivers)
  {
    namespace fs = std::filesystem;
    for (const auto& [port, driver] : portsAndDrivers) {
      const fs::path device = fs::path(Root()) / port / "device";
      fs::create_directories(device);
      // The link's target is never created, so the link dangles: the driver's name can be had only
      // from the link's own text, here its last part, such as "ftdi_sio".
      fs::create_directory_symlink("../../../bus/drivers/" + driver, device / "driver");
    }
  }
  std::string Root() const { return dir_.path().toStdString(); }

private:
  // Deletes the tree when destroyed, so the object has to outlive the fill that reads it.
  QTemporaryDir dir_;
};

QStringList ItemsOf(const QComboBox& combo)
{
  QStringList out;
  for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
  return out;
}

TEST(PortComboBox, RefillKeepsTheTypedPortAndReportsNoChange)
{
  FakeSysTty sys({{"ttyUSB0", "ftdi_sio"}, {"ttyS0", "serial8250"}});
  TZelPortComboBox combo;
  combo.addItems({"COM1", "COM2"});
  combo.setEditText("/dev/pts/9");
  // Attached after the text is set, so that only signals from the refill count.
  QSignalSpy changes(&combo, &QComboBox::currentTextChanged);
  TZelCleverComm comm;
  comm.SetAutoReconnect(false);
  comm.SetCommPort("/dev/pts/9");  // a pseudo-terminal named on the command line joins the list
  std::string chosen;
  EXPECT_TRUE(TZelCleverComm::FillPortComboEx(&comm, &combo, {}, {}, chosen, sys.Root()));
  // COM1 and COM2 are gone, and ttyS0 comes before ttyUSB0 although the tree was given them the
  // other way round.
  EXPECT_EQ(ItemsOf(combo), (QStringList{"/dev/pts/9", "/dev/ttyS0", "/dev/ttyUSB0"}));
  EXPECT_EQ(combo.currentText(), "/dev/pts/9");
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(changes.count(), 0);
}

TEST(PortComboBox, ASingleMarkedPortIsChosenForAClosedChannel)
{
  FakeSysTty sys({{"ttyUSB0", "cp210x"}, {"ttyS0", "serial8250"}});
  TZelPortComboBox combo;
  combo.setEditText("COM1");
  TZelCleverComm comm;
  comm.SetAutoReconnect(false);
  std::string chosen;
  // The pattern matches the driver "cp210x" despite the different case, and "serial8250" does not
  // match. That leaves one candidate, which replaces the typed COM1 in both the combo and the
  // channel.
  EXPECT_TRUE(TZelCleverComm::FillPortComboEx(&comm, &combo, {"CP210X*"}, {}, chosen, sys.Root()));
  EXPECT_EQ(chosen, "/dev/ttyUSB0");
  EXPECT_EQ(comm.CommPort(), "/dev/ttyUSB0");
  EXPECT_EQ(combo.currentText(), "/dev/ttyUSB0");
}

TEST(PortComboBox, DropDownAndDoubleClickTellTheOwner)
{
  TZelPortComboBox combo;
  int dropDowns = 0, doubleClicks = 0;
  combo.OnDropDown.Set(nullptr, [&] {
    ++dropDowns;
    combo.SetItems({"/dev/ttyS0", "/dev/ttyS1"});
  });
  combo.OnDblClick.Set(nullptr, [&] { ++doubleClicks; });
  combo.show();
  combo.showPopup();
  EXPECT_EQ(dropDowns, 1);
  EXPECT_EQ(combo.count(), 2);  // refilled before the list shows
  combo.hidePopup();
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  // Sent to the inner line edit, which is what the mouse hits over the text; the combo has to pass
  // it on to its owner.
  QCoreApplication::sendEvent(combo.lineEdit(), &dbl);
  QCoreApplication::processEvents();
  EXPECT_EQ(doubleClicks, 1);
}

// The serial channel with the settings window installed, on a pseudo-terminal.
class PortSettings : public ::testing::Test {
protected:
  void SetUp() override
  {
    TFormCommConfig::Install(nullptr);
    port.SetAutoReconnect(false);
    port.SetCommPort(pty.SlavePath());
    ASSERT_TRUE(port.Open());
  }
  void TearDown() override
  {
    port.Close();
    // The hook outlives the fixture; left set, it would carry the window over into later tests.
    TVZSComm32::CommConfigDialog() = nullptr;
  }
  // Runs `user` on the window once it shows.
  void WhenShown(std::function<void(TFormCommConfig&)> user)
  {
    // Must be called before ConfigDialog, which returns only once the window is closed. `user` is
    // captured by value because this call has ended when the timer fires, and it has to click OK
    // or Cancel itself.
    QTimer::singleShot(0, [user] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFormCommConfig*>(w); f && f->isVisible()) return user(*f);
      ADD_FAILURE() << "no settings window";
    });
  }
  // Declared before the port, so it is destroyed after it and the port never outlives its
  // terminal.
  kxtest::PtyPair pty;
  TVZSComm32 port;
};

TEST_F(PortSettings, OkTakesTheChoicesIntoTheOpenPort)
{
  WhenShown([](TFormCommConfig& f) {
    EXPECT_EQ(f.ComboBaud->currentText(), "19200");
    EXPECT_EQ(f.ComboParity->currentIndex(), 0);
    f.ComboBaud->setCurrentText("9600");
    // These are list positions, not values: 2 is Even here, two stop bits below, and handshake for
    // RTS.
    f.ComboParity->setCurrentIndex(2);
    f.ComboStopBits->setCurrentIndex(2);
    f.ComboDataBits->setCurrentText("7");
    f.ComboRTS->setCurrentIndex(2);
    f.CheckXOnOffReceive->setChecked(true);
    const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) f.grab().save(shots + "/port-settings.png");
    f.BtnOK->click();
  });
  EXPECT_TRUE(port.ConfigDialog());
  EXPECT_EQ(port.BaudRate(), TBaudRate::___9600);
  EXPECT_EQ(port.Parity(), TParity::Even);
  EXPECT_EQ(port.StopBits(), TStopBits::_2);
  EXPECT_EQ(port.DataBits(), TDataBits::_7);
  EXPECT_EQ(port.Signals().RTSControl(), VZelSignalControl_RTSHandshake);
  EXPECT_TRUE(port.Signals().XOnOffReceive());
  EXPECT_FALSE(port.Signals().XOnOffTransmit());
  EXPECT_FALSE(port.Signals().DSRHandshake());  // these ports have no DSR flow control
  EXPECT_TRUE(port.IsOpen());  // applied in place, not reopened
  termios t{};
  // Both ends of a pseudo-terminal share one termios, so the master shows what the port set on the
  // slave.
  ASSERT_EQ(tcgetattr(pty.Master(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B9600);  // the terminal took it
}

TEST_F(PortSettings, CancelChangesNothingAndWithoutAWindowTheDialogFails)
{
  WhenShown([](TFormCommConfig& f) {
    f.ComboBaud->setCurrentText("300");
    f.BtnCancel->click();
  });
  // True even after Cancel: the result says that a window was run, not that OK was pressed. It is
  // false only below, with the hook empty.
  EXPECT_TRUE(port.ConfigDialog());
  EXPECT_EQ(port.BaudRate(), TBaudRate::__19200);
  TVZSComm32::CommConfigDialog() = nullptr;
  EXPECT_FALSE(port.ConfigDialog());
}

TEST_F(PortSettings, ValuesOutOfRangeLeaveTheirSetting)
{
  TCommConfigValues v = port.GetCommConfigValues();
  v.BaudRate = 12345;
  v.Parity = 5;
  v.ByteSize = 3;
  v.StopBits = -1;
  v.DTRControl = 3;
  // Unlike the DTR value above, 3 is in range for RTS and is taken as toggle, so one call both
  // applies a good value and skips the bad ones.
  v.RTSControl = 3;
  EXPECT_TRUE(port.TakeCommConfigValues(v));
  EXPECT_EQ(port.BaudRate(), TBaudRate::__19200);
  EXPECT_EQ(port.Parity(), TParity::None);
  EXPECT_EQ(port.DataBits(), TDataBits::_8);
  EXPECT_EQ(port.StopBits(), TStopBits::_1);
  EXPECT_EQ(port.Signals().DTRControl(), VZelSignalControl_DTREnable);
  EXPECT_EQ(port.Signals().RTSControl(), VZelSignalControl_RTSToggle);
}

} // namespace
