#include "comm/PtyPair.h"
#include "comm/TVZSComm32.h"

#include <QTemporaryDir>
#include <sys/file.h>
#include <sys/mman.h>
#include <QThread>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using kxtest::PtyPair;
using kxtest::SpinUntil;

// A channel on the slave side of a pseudo-terminal pair, recording what its events deliver.
class SerialOnPty : public ::testing::Test {
protected:
  void SetUp() override { Watch(ch, states, received); }

  void Watch(TVZSComm32& c, std::vector<TCommState>& st, std::string& rx)
  {
    c.SetAutoReconnect(false);
    c.SetCommPort(pty.SlavePath());
    c.SetOnStateChange(this, [&st](QObject*, TCommState s) { st.push_back(s); });
    c.SetOnReceiveData(this, [this, &rx](VZelCommunicationComponent*, std::string_view d) {
      if (QThread::currentThread() != qApp->thread()) offUiThread = true;
      rx.append(d);
    });
  }

  PtyPair pty;
  TVZSComm32 ch;
  std::vector<TCommState> states;
  std::string received;
  bool offUiThread = false;
};

std::string AsString(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

TEST_F(SerialOnPty, MasterBytesArriveInOrderOnTheUiThread)
{
  ASSERT_TRUE(ch.Open());
  EXPECT_FALSE(ch.HasModemLines()); // a pseudo-terminal: no modem lines, still open
  const auto in = kxtest::Pattern(300000);
  std::thread device([&] {
    for (size_t at = 0; at < in.size(); at += 1000) pty.WriteAll({in.begin() + at, in.begin() + std::min(at + 1000, in.size())});
  });
  EXPECT_TRUE(SpinUntil([&] { return received.size() >= in.size(); }));
  device.join();
  EXPECT_EQ(received, AsString(in));
  EXPECT_FALSE(offUiThread);
  EXPECT_TRUE(ch.IsOpen());
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected}));
}

// What the device said before the port was opened answered no one: the program hears from the open on.
TEST_F(SerialOnPty, BytesThatCameBeforeTheOpenAreDropped)
{
  ASSERT_TRUE(pty.WriteAll({'o', 'l', 'd', '\r'}));
  ASSERT_TRUE(ch.Open());
  ASSERT_TRUE(pty.WriteAll({'n', 'e', 'w'}));
  EXPECT_TRUE(SpinUntil([&] { return received.size() >= 3; }));
  EXPECT_EQ(received, "new");
}

TEST_F(SerialOnPty, SendReachesTheMasterAndReopenReportsNoGap)
{
  ASSERT_TRUE(ch.Open());
  ASSERT_TRUE(ch.Open()); // reopening an open port
  const auto out = kxtest::Pattern(20000);
  EXPECT_TRUE(ch.Send(""));
  EXPECT_TRUE(ch.Send(AsString(out).substr(0, 7000)));
  EXPECT_TRUE(ch.Send(AsString(out).substr(7000)));
  EXPECT_EQ(pty.Read(out.size()), out);
  QCoreApplication::processEvents();
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected}));
  ch.Close();
  EXPECT_FALSE(ch.Send("x"));
}

// A close the window already showed, followed by an open before the queued reports ran (a Write
// pressed just after a read ended), must not reach the new connection as the port's loss.
TEST_F(SerialOnPty, CloseAndOpenBeforeTheReportsRunReportNoLoss)
{
  ASSERT_TRUE(ch.Open());
  QCoreApplication::processEvents();
  ch.Close();
  ASSERT_TRUE(ch.Open());
  QCoreApplication::processEvents();
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected}));
  ch.Close();
  QCoreApplication::processEvents();
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateConnected, CommStateDisconnected}));
}

TEST_F(SerialOnPty, MissingPortFailsWithError2AndOneFailedReport)
{
  QCoreApplication::processEvents();
  ch.SetCommPort("/dev/ttyNOPE");
  EXPECT_FALSE(ch.Open());
  EXPECT_EQ(ch.LastError(), 2u);
  EXPECT_FALSE(ch.Open());
  QCoreApplication::processEvents();
  EXPECT_EQ(states, (std::vector<TCommState>{CommStateDisconnected, CommStateFailed}));
  EXPECT_FALSE(ch.Send("x"));
}

// A port another opener holds is in use (32, the sharing violation), not refused (5): the program
// holding it, whichever it is, keeps it until it lets go.
TEST_F(SerialOnPty, ASecondExclusiveOpenIsToldThePortIsInUse)
{
  ASSERT_TRUE(ch.Open());
  TVZSComm32 other;
  other.SetAutoReconnect(false);
  other.SetCommPort(pty.SlavePath());
  EXPECT_FALSE(other.Open());
  EXPECT_EQ(other.LastError(), 32u);
  EXPECT_EQ(other.GetState(), CommStateFailed);
  ch.Close();
  EXPECT_TRUE(other.Open());
}

TEST_F(SerialOnPty, APortAnotherProgramLocksIsInUse)
{
  // Another program's lock: an open file description of its own.
  const int held = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(ch.Open());
  EXPECT_EQ(ch.LastError(), 32u);
  flock(held, LOCK_UN);
  close(held);
  EXPECT_TRUE(ch.Open());
}

TEST(SerialPortNames, OnlySerialDevicesAreOpened)
{
  QTemporaryDir dir;
  const std::string file = dir.filePath("plain").toStdString();
  std::ofstream(file) << "data";
  struct Case {
    std::string port;
    uint32_t lastError;
  } cases[] = {
      {"/dev/ttyNOPE", 2}, {"COM1", 2}, {file, 2}, {dir.path().toStdString(), 2},
      {"/dev/null", 0}, // a character device, but no serial line: refused without an error number
  };
  for (const auto& c : cases) {
    TVZSComm32 ch;
    ch.SetAutoReconnect(false);
    ch.SetCommPort(c.port);
    EXPECT_FALSE(ch.Open()) << c.port;
    EXPECT_EQ(ch.LastError(), c.lastError) << c.port;
    EXPECT_EQ(ch.GetState(), CommStateFailed) << c.port;
  }
  std::ifstream back(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "data");
}

TEST_F(SerialOnPty, ClosingWhileThePeerWritesLosesNothingDeliveredBefore)
{
  ASSERT_TRUE(ch.Open());
  std::atomic<bool> running{true};
  fcntl(pty.Master(), F_SETFL, O_NONBLOCK); // the device must not block once nobody reads
  std::thread device([&] {
    const auto stream = kxtest::Pattern(1 << 20);
    for (size_t at = 0; running && at < stream.size();) {
      const ssize_t n = write(pty.Master(), stream.data() + at, std::min<size_t>(512, stream.size() - at));
      if (n > 0) at += size_t(n);
      else if (n < 0 && errno != EAGAIN) break;
    }
  });
  EXPECT_TRUE(SpinUntil([&] { return received.size() > 50000; }));
  ch.Close();
  const size_t atClose = received.size();
  running = false;
  QCoreApplication::processEvents();
  EXPECT_EQ(received.size(), atClose); // nothing of the closed session comes late
  device.join();
  EXPECT_EQ(received, AsString(kxtest::Pattern(1 << 20)).substr(0, atClose));
  EXPECT_EQ(states.back(), CommStateDisconnected);
}

TEST_F(SerialOnPty, ClosingWhileThePeerNeverDrainsReturnsWithinTheStopBound)
{
  ASSERT_TRUE(ch.Open());
  // Far more than the terminal's buffers hold: the writer ends up waiting for room that never comes.
  const std::string block(64 * 1024, 'x');
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(ch.Send(block));
  // The writer has filled the line when the terminal takes no more from anyone: a second opening of
  // the port, which writes nothing, is asked. Not every kernel tells a pty full to poll, so the close
  // is tried after a bounded wait either way; a writer still writing must stop as fast.
  const int probe = open(pty.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  SpinUntil([&] {
    pollfd p{probe, POLLOUT, 0};
    return poll(&p, 1, 0) >= 0 && !(p.revents & POLLOUT);
  }, 3000);
  close(probe);
  const auto start = std::chrono::steady_clock::now();
  ch.Close();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(TVZSComm32::kThreadStopMs + 1000));
  EXPECT_FALSE(ch.IsOpen());
  EXPECT_FALSE(ch.Send("x"));
}

TEST_F(SerialOnPty, ALostPeerFailsTheChannel)
{
  ASSERT_TRUE(ch.Open());
  pty.CloseMaster();
  EXPECT_TRUE(SpinUntil([&] { return !states.empty() && states.back() == CommStateFailed; }));
  EXPECT_FALSE(ch.IsOpen());
}

// A channel nobody gave a port has none (no Windows name): opening it fails as a port not found.
TEST(SerialPortNames, AChannelWithoutAPortHasNoneAndDoesNotOpen)
{
  TVZSComm32 ch;
  ch.SetAutoReconnect(false);
  EXPECT_EQ(ch.CommPort(), "");
  EXPECT_FALSE(ch.Open());
  EXPECT_EQ(ch.LastError(), 2u);
  EXPECT_EQ(ch.GetState(), CommStateFailed);
}

TEST(SerialConfigString, DefaultsRoundTrip)
{
  TVZSComm32 ch;
  ch.SetAutoReconnect(false);
  const std::string expected = R"("","19200","8","1","None","1/1 1/1","10 0 0 0 0")";
  EXPECT_EQ(ch.GetConfigAsString(), expected);
  ch.SetConfigAsString(expected);
  EXPECT_EQ(ch.GetConfigAsString(), expected);
  EXPECT_EQ(ch.GetState(), CommStateDisconnected); // nothing changed, nothing opened
}

TEST(SerialConfigString, ItemsThatAreNotTakenKeepTheirValue)
{
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"("/dev/ttyS3","115200","7","2","Even","0/0 2/0","20 1 2 3 4")",
       R"("/dev/ttyS3","115200","7","2","Even","0/0 2/0","20 1 2 3 4")"},
      {R"("*","7200","9","3","Weird","3/0 x/true","a -5 99999999999 3")",
       R"("","19200","8","1","None","1/0 1/1","10 0 0 3 0")"},
      {R"("","14400","4","1.5","Space")", R"("","14400","4","1.5","Space","1/1 1/1","10 0 0 0 0")"},
      {"", R"("","19200","8","1","None","1/1 1/1","10 0 0 0 0")"},
  };
  for (const auto& c : cases) {
    TVZSComm32 ch;
    ch.SetAutoReconnect(false);
    ch.SetConfigAsString(c.in);
    EXPECT_EQ(ch.GetConfigAsString(), c.out) << c.in;
  }
}

TEST(SerialPortList, DevicesWithADriverThenTypedNames)
{
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  fs::create_directories(root / "drivers" / "ftdi_sio");
  fs::create_directories(root / "drivers" / "cdc_acm");
  auto port = [&](const char* name, const char* driver) {
    fs::create_directories(root / "tty" / name / "device");
    if (driver) fs::create_directory_symlink(root / "drivers" / driver, root / "tty" / name / "device" / "driver");
  };
  port("ttyUSB0", "ftdi_sio");
  port("ttyACM0", "cdc_acm");
  port("tty1", nullptr);
  const auto ports = TVZSComm32::ListComPorts({"FTDI*"}, {"/dev/ttyUSB0", "/dev/pts/7"}, (root / "tty").string());
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0].Port, "/dev/ttyACM0");
  EXPECT_EQ(ports[0].Info, "CDC_ACM");
  EXPECT_FALSE(ports[0].Marked);
  EXPECT_EQ(ports[1].Port, "/dev/ttyUSB0");
  EXPECT_TRUE(ports[1].Marked);
  EXPECT_EQ(ports[2].Port, "/dev/pts/7");
  EXPECT_EQ(TVZSComm32::DriverNameOf("/dev/ttyUSB0", (root / "tty").string()), "FTDI_SIO");
  EXPECT_EQ(TVZSComm32::DriverNameOf("/dev/tty1", (root / "tty").string()), "?");
}

// DTR follows what is asked, but a driver of the USB modem class keeps it raised; dropping the line
// drops it whatever the driver.
TEST(SerialDtr, RaisedAsAskedOrByTheModemClassDriverUnlessTheLineIsDropped)
{
  struct Case {
    const char* driver;
    bool asked, dropping, raised;
  };
  const Case cases[] = {
      {"CDC_ACM", false, false, true}, {"CDC_ACM", true, false, true},   {"CDC_ACM", false, true, false},
      {"FTDI_SIO", false, false, false}, {"FTDI_SIO", true, false, true}, {"FTDI_SIO", false, true, false},
      {"?", false, false, false},      {"", true, false, true},          {"SERIAL8250", false, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TVZSComm32::DtrRaised(c.asked, c.driver, c.dropping), c.raised)
        << c.driver << " asked " << c.asked << " dropping " << c.dropping;
}

// A port whose driver is of the USB modem class: DTR stays raised while open though the program
// asks it low; dropping the line lowers it, sets HUPCL (a pseudo-terminal starts without it) and
// closes the port.
TEST_F(SerialOnPty, DroppingTheLineLowersDtrOnAModemClassDriverAndSetsHupcl)
{
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  fs::create_directories(root / "drivers" / "cdc_acm");
  const fs::path node = root / fs::path(pty.SlavePath()).filename() / "device";
  fs::create_directories(node);
  fs::create_directory_symlink(root / "drivers" / "cdc_acm", node / "driver");
  ch.SetTtyClassRoot(root.string());
  ch.Signals().SetDTR(false);
  termios t{};
  ASSERT_EQ(tcgetattr(pty.Master(), &t), 0);
  ASSERT_FALSE(t.c_cflag & HUPCL);
  ASSERT_TRUE(ch.Open());
  EXPECT_TRUE(ch.AppliedDTR());
  ch.DropLine();
  EXPECT_FALSE(ch.AppliedDTR());
  EXPECT_FALSE(ch.IsOpen());
  ASSERT_EQ(tcgetattr(pty.Master(), &t), 0);
  EXPECT_TRUE(t.c_cflag & HUPCL);
}

} // namespace

namespace {

TEST(GrabQueue, MoveToHeadAndLeaveKeepTheOthersInOrder)
{
  using Q = std::vector<uint32_t>;
  EXPECT_EQ(GrabQueueMoveToHead({}, 9), (Q{9}));
  EXPECT_EQ(GrabQueueMoveToHead({1, 9, 2, 9, 3}, 9), (Q{9, 1, 2, 3}));
  EXPECT_EQ(GrabQueueMoveToHead({9}, 9), (Q{9}));
  EXPECT_EQ(GrabQueueLeave({9, 1, 9, 2}, 9, false), (Q{1, 2}));
  EXPECT_EQ(GrabQueueLeave({9, 1, 2}, 9, true), (Q{1, 2, 9}));
}

// Two channels on one port stand for two running instances.
class HandOverOnPty : public SerialOnPty {
protected:
  void SetUp() override
  {
    SerialOnPty::SetUp();
    Watch(other, otherStates, otherReceived);
  }
  TVZSComm32 other;
  std::vector<TCommState> otherStates;
  std::string otherReceived;
};

TEST_F(HandOverOnPty, PortPassesToTheNewHeadAndBack)
{
  ASSERT_TRUE(ch.Open());
  ch.SetGrab(vzcgcHard);
  EXPECT_EQ(ch.HandOver().Entries(), (std::vector<uint32_t>{ch.HandOver().Handle()}));
  EXPECT_FALSE(other.Open()); // the port is taken; a failed open leaves the queue alone
  EXPECT_EQ(other.LastError(), 32u); // in use
  EXPECT_FALSE(other.HandOver().Attached());

  other.SetGrab(vzcgcHard);
  EXPECT_TRUE(SpinUntil([&] { return other.IsOpen(); }));
  EXPECT_FALSE(ch.IsOpen());
  EXPECT_EQ(other.HandOver().Entries(), (std::vector<uint32_t>{other.HandOver().Handle(), ch.HandOver().Handle()}));
  QCoreApplication::processEvents();
  EXPECT_EQ(states.back(), CommStateDisconnected); // closed, but still queued

  pty.WriteAll({'h', 'i'});
  EXPECT_TRUE(SpinUntil([&] { return otherReceived == "hi"; }));

  other.Close(); // leaves the queue and hands the port back
  EXPECT_TRUE(SpinUntil([&] { return ch.IsOpen(); }));
  EXPECT_EQ(ch.HandOver().Entries(), (std::vector<uint32_t>{ch.HandOver().Handle()}));
  EXPECT_EQ(ch.Grab(), vzcgcHard);
  ch.Close();
  shm_unlink(SerialHandOver::BlockName(pty.SlavePath()).c_str());
}

TEST_F(HandOverOnPty, ADeadHolderIsDroppedWithoutWaiting)
{
  // A queue left behind by an instance that died while holding the port.
  const int fd = shm_open(SerialHandOver::BlockName(pty.SlavePath()).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 128), 0);
  const uint32_t dead[3] = {2, 0x0BADF00D, 0x0BADF00E};
  ASSERT_EQ(pwrite(fd, dead, sizeof dead, 0), ssize_t(sizeof dead));
  close(fd);
  ASSERT_FALSE(SerialHandOver::EntryAlive(0x0BADF00D));

  ASSERT_TRUE(ch.Open());
  ch.SetGrab(vzcgcSoft);
  EXPECT_EQ(ch.HandOver().Entries(), (std::vector<uint32_t>{ch.HandOver().Handle()}));
  EXPECT_TRUE(ch.IsOpen());
  ch.Close();
  shm_unlink(SerialHandOver::BlockName(pty.SlavePath()).c_str());
}

TEST(HandOverNames, PortPathsMakeValidBlockNames)
{
  EXPECT_EQ(SerialHandOver::BlockName("/dev/ttyUSB0"), "/Rizuruzozera %2Fdev%2FttyUSB0 grabber %2F MEM");
  EXPECT_EQ(SerialHandOver::BlockName("a%b"), "/Rizuruzozera a%25b grabber %2F MEM");
}

} // namespace

namespace {

class LineEventProbe : public TVZSComm32 {
public:
  LineEventProbe()
  {
    auto note = [this](const char* name) { return [this, name](QObject*) { seen += std::string(name) + " "; }; };
    auto line = [this](const char* name) {
      return [this, name](QObject*, bool v) { seen += std::string(name) + (v ? "+ " : "- "); };
    };
    OnBreak.Set(this, note("Break"));
    OnErrorFrame.Set(this, note("Frame"));
    OnErrorOverrun.Set(this, note("Overrun"));
    OnErrorParity.Set(this, note("Parity"));
    OnErrorBreak.Set(this, note("ErrBreak"));
    OnErrorOther.Set(this, [this](QObject*, uint32_t e) { seen += "Other" + std::to_string(e) + " "; });
    OnChangedCTS.Set(this, line("CTS"));
    OnChangedDSR.Set(this, line("DSR"));
    OnRing.Set(this, line("RING"));
    OnChangedRLSD.Set(this, line("RLSD"));
    OnRxChar.Set(this, note("Rx"));
    OnTxEmpty.Set(this, note("TxEmpty"));
  }
  using TVZSComm32::HandleLineEvent;
  std::string seen;
};

TEST(SerialLineEvents, RaisedInOrderAndOnlyForChangedLines)
{
  LineEventProbe ch;
  struct Step {
    uint32_t mask, word;
    const char* events;
  } steps[] = {
      {0x40 | 0x80, (0x1E | 0x100) << 16, "Break Frame Overrun Parity ErrBreak Other256 "},
      {0x00, 0x08 << 16, ""}, // errors without the line-error event are not looked at
      {0x00, 0x10 | 0x80, "CTS+ RLSD+ "},
      {0x01 | 0x04, 0x10 | 0x80, "Rx TxEmpty "}, // same lines: no line events
      {0x00, 0x20 | 0x40, "CTS- DSR+ RING+ RLSD- "},
  };
  for (const auto& s : steps) {
    ch.seen.clear();
    ch.HandleLineEvent(s.mask, s.word);
    EXPECT_EQ(ch.seen, s.events) << std::hex << s.mask << " " << s.word;
  }
}

} // namespace
