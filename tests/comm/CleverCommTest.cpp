/*
 * Checks TZelCleverComm, which takes a port name and runs either a serial child or a CP2112 bridge
 * child behind one interface. A pseudo terminal plays the serial port and the fake library plays
 * the bridge. Each test calls Bind first, which sets up the library and then a channel whose
 * states and diagnostics are collected in the fixture. Reports arrive through the event loop, so
 * tests spin until the expected one is there before they compare.
 */
#include "comm/TZelCleverComm.h"
#include "FakeBridge.h"
#include "PtyPair.h"
#include "support/DebugNoteCounter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using kxtest::FakeBridge;
using kxtest::SpinUntil;

namespace {

// A /sys/class/tty stand-in: each port has a driver link.
class FakeSysTty {
public:
  // Builds port/device/driver for each pair, the last part of the link target being the driver
  // name: ttyUSB0 with ftdi_sio links to ../../../bus/drivers/ftdi_sio. The targets are not
  // created, so the links dangle and can only be read as links, not followed.
  explicit FakeSysTty(const std::vector<std::pair<std::string, std::string>>& portsAndDrivers)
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
  // Removes the tree when the object dies, so a FakeSysTty must outlive the calls that get its
  // Root().
  QTemporaryDir dir_;
};

// A combo box stand-in.
class FakeCombo : public TZelPortCombo {
public:
  std::vector<std::string> Items() const override { return items; }
  void SetItem(size_t index, const std::string& text) override { items.at(index) = text; }
  void SetItems(const std::vector<std::string>& v) override { items = v; }
  std::string Text() const override { return text; }
  bool HasFocus() const override { return false; }
  bool SelectText(const std::string& t) override
  {
    // An unknown text is refused and the earlier selection stays.
    if (std::find(items.begin(), items.end(), t) == items.end()) return false;
    text = t;
    return true;
  }
  std::vector<std::string> items;
  std::string text;
};

// A switching channel watched by the test, over the fake bridge library (bridge "KX0001") or,
// with `withLibrary` false, over an incomplete one.
class CleverCommTest : public ::testing::Test {
protected:
  void Bind(bool withLibrary)
  {
    // The fake is one instance for the whole process; without this, bridges of an earlier test
    // would still be plugged in.
    fake.Clear();
    bridge = fake.AddBridge("KX0001", "ZEL s.r.o.", "KX bridge");
    binding = std::make_unique<VZelCommCP2112Binding>(withLibrary ? kxtest::FakeBridgeFolder()
                                                                  : kxtest::IncompleteBridgeFolder());
    comm = std::make_unique<TZelCleverComm>();
    comm->SetOnStateChange(this, [this](QObject* s, TCommState st) {
      // The sender must be the switching channel itself, not the child that the report came from.
      EXPECT_EQ(s, comm.get());
      states.push_back(st);
    });
    comm->SetOnAdvancedReceiveData(this, [this](VZelCommunicationComponent* s, TChannelKey key, std::string_view d) {
      EXPECT_EQ(s, comm.get());
      // Ordinary received data has diagnostic code 0 and is left out here.
      if (key.DiagnosticCode()) diagnostics.emplace_back(key.DiagnosticCode(), std::string(d));
    });
  }
  void TearDown() override
  {
    // The channel goes before the library it uses. Objects handed to deleteLater are then freed by
    // the explicit DeferredDelete pass, as no event loop is running to do it.
    comm.reset();
    binding.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  FakeBridge& fake = FakeBridge::Instance();
  int bridge = -1;
  kxtest::PtyPair pty;
  std::unique_ptr<VZelCommCP2112Binding> binding;
  std::unique_ptr<TZelCleverComm> comm;
  std::vector<TCommState> states;
  std::vector<std::pair<int, std::string>> diagnostics;
};

TEST_F(CleverCommTest, ANewChannelIsNeitherOpenNorFailed)
{
  Bind(true);
  EXPECT_EQ(comm->ActiveKind(), TZelCleverComm::TActiveKind::None);
  EXPECT_EQ(comm->GetState(), CommStateDisconnected);
  EXPECT_FALSE(comm->Send("x"));
  EXPECT_FALSE(comm->Open());
  EXPECT_EQ(comm->GetConfigAsString(), "");
}

TEST_F(CleverCommTest, SwitchingFromASerialPortToABridgeReportsDisconnectedThenConnected)
{
  Bind(true);
  // No Open() follows: choosing the port is enough to get the Connected report awaited below.
  comm->SetCommPort(pty.SlavePath());
  ASSERT_TRUE(SpinUntil([&] { return states.size() == 1; }));
  EXPECT_EQ(comm->ActiveKind(), TZelCleverComm::TActiveKind::Serial);
  comm->SetCommPort("KX0001");
  ASSERT_TRUE(SpinUntil([&] { return states.size() >= 3; }));
  QCoreApplication::processEvents(); // the serial child's late Disconnected must not pass
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected, CommStateDisconnected, CommStateConnected}));
  EXPECT_EQ(comm->ActiveKind(), TZelCleverComm::TActiveKind::CP2112);
  EXPECT_EQ(comm->GetConfigAsString(), "\"KX0001\"");
  ASSERT_TRUE(comm->Send("hi"));
  ASSERT_TRUE(SpinUntil([&] { return fake.WriteCount(bridge) == 1; }));
  // A frame is a colon, a length byte and the data, here 2 and "hi". The explicit length 4 makes
  // the string cover exactly those bytes.
  EXPECT_EQ(fake.Write(bridge, 0), std::string(":\x02hi", 4));
}

TEST_F(CleverCommTest, TheBridgesDiagnosticsPassWithTheirKeys)
{
  Bind(true);
  // Takes the same quoted form that GetConfigAsString returns, and the bridge is open when the
  // call comes back.
  comm->SetConfigAsString("\"KX0001\"");
  ASSERT_TRUE(comm->IsOpen());
  fake.Unplug(bridge);
  ASSERT_TRUE(SpinUntil([&] { return !diagnostics.empty(); }));
  EXPECT_EQ(diagnostics[0].first, 513);
}

TEST_F(CleverCommTest, WithoutTheLibraryOnlySerialPortsAreListedAndOpened)
{
  Bind(false);
  FakeSysTty sys({{"ttyUSB0", "ftdi_sio"}, {"ttyS0", "serial8250"}});
  TZelPortList names;
  std::vector<std::string> infos;
  // The result is ordered by name, not as the ports were given, and infos run parallel to names.
  // "FTDI*" matches the driver of ttyUSB0 and marks it; "ZEL*" has no bridge to match.
  TZelCleverComm::ListPorts(names, &infos, {"FTDI*"}, {"ZEL*"}, sys.Root());
  EXPECT_EQ(names, (TZelPortList{{"/dev/ttyS0", false}, {"/dev/ttyUSB0", true}}));
  EXPECT_EQ(infos, (std::vector<std::string>{"SERIAL8250", "FTDI_SIO"}));

  comm->SetAutoReconnect(false);
  comm->SetCommPort("KX0001"); // not a bridge without the library: a serial port name
  EXPECT_EQ(comm->ActiveKind(), TZelCleverComm::TActiveKind::Serial);
  EXPECT_FALSE(comm->Open());
  EXPECT_EQ(comm->LastError(), 2u); // copied from the serial child
  comm->SetCommPort(pty.SlavePath());
  EXPECT_TRUE(comm->Open());
  EXPECT_EQ(comm->LastError(), 0u);
}

TEST_F(CleverCommTest, FillPortComboMarksChoosesAndOpensOnlyASingleMarkedPort)
{
  Bind(true);
  FakeSysTty sys({{"ttyUSB0", "ftdi_sio"}, {"ttyUSB1", "ftdi_sio"}});
  FakeCombo combo;
  std::string chosen;
  comm->SetAutoReconnect(false);
  EXPECT_TRUE(TZelCleverComm::FillPortComboEx(comm.get(), &combo, {"FTDI*"}, {}, chosen, sys.Root()));
  EXPECT_EQ(chosen, "/dev/ttyUSB1"); // two marked: the last one, nothing opened
  EXPECT_EQ(comm->ActiveKind(), TZelCleverComm::TActiveKind::None);
  // A channel with no port yet adds no empty entry.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1", "KX0001"}));

  // Only KX0001 matches now, through its maker "ZEL s.r.o.". A single marked port is chosen, shown
  // in the combo and made the active child, unlike the two marked ports above.
  EXPECT_TRUE(TZelCleverComm::FillPortComboEx(comm.get(), &combo, {}, {"ZEL*"}, chosen, sys.Root()));
  EXPECT_EQ(chosen, "KX0001");
  EXPECT_EQ(combo.text, "KX0001");
  EXPECT_EQ(comm->ActiveKind(), TZelCleverComm::TActiveKind::CP2112);
  EXPECT_FALSE(TZelCleverComm::FillPortComboEx(comm.get(), nullptr, {}, {}, chosen, sys.Root()));
}

TEST_F(CleverCommTest, BaudRateIntTakesOnlyKnownSpeeds)
{
  Bind(true);
  // 12000 is no known speed, and the new channel reads 19200 after it; 115200 is known and is
  // taken.
  comm->SetBaudRateInt(12000);
  EXPECT_EQ(comm->BaudRate(), TBaudRate::__19200);
  comm->SetBaudRateInt(115200);
  EXPECT_EQ(comm->BaudRate(), TBaudRate::_115200);
  EXPECT_EQ(comm->GetBaudRateInt(), 115200u);
}

TEST_F(CleverCommTest, AssignTakesSettingsPortAndSerialEvents)
{
  Bind(true);
  comm->SetAutoReconnect(false);
  comm->SetProtocolCP2112(cp2112pAutoRead);
  comm->SetBaudRate(TBaudRate::___9600);
  TVZSComm32::TEventNotify onBreak;
  // The handler is empty because only its owner matters: IsSetBy(this) checks below that the copy
  // carries the same registration.
  onBreak.Set(this, [](QObject*) {});
  comm->SetSerialEvent(&TVZSComm32::OnBreak, onBreak);
  comm->SetCommPort(pty.SlavePath());

  TZelCleverComm copy;
  copy.SetAutoReconnect(false);
  copy.Assign(*comm);
  EXPECT_EQ(copy.CommPort(), pty.SlavePath());
  EXPECT_EQ(copy.BaudRate(), TBaudRate::___9600);
  EXPECT_EQ(copy.ProtocolCP2112(), cp2112pAutoRead);
  ASSERT_NE(copy.GetSerialEvent(&TVZSComm32::OnBreak), nullptr);
  EXPECT_TRUE(copy.GetSerialEvent(&TVZSComm32::OnBreak)->IsSetBy(this));
}

TEST_F(CleverCommTest, DestroyingGivesTheBridgeChildUpQuietly)
{
  Bind(true);
  kxtest::DebugNoteCounter notes;
  comm->SetCommPort("KX0001");
  ASSERT_TRUE(comm->IsOpen());
  comm.reset();
  EXPECT_FALSE(fake.IsOpen(bridge));
  // A bridge channel that is deleted directly leaves a debug note, so an empty list shows that the
  // child was released through WantFree.
  EXPECT_TRUE(notes.notes.empty());
}

} // namespace
