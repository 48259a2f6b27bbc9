/*
 * Drives the reader and writer threads directly on the slave side of a pseudo-terminal, without
 * the channel that normally owns them. The fixture opens the port, hands one setup with a shared
 * stop event to both workers, and collects what they report while the tests run the event loop.
 * Bytes written to the master must come out of the collector, and blocks posted to the writer must
 * come out of the master. Stopping sets the event, wakes the writer and waits for both threads
 * before the port is closed. Further tests cover abandoning a thread, the event mask and the errno
 * mapping.
 */
#include "comm/SerialWorkers.h"
#include "comm/PtyPair.h"
#include "platform/Win32Error.h"

#include <QObject>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using kxtest::PtyPair;
using kxtest::SpinUntil;

class Collector : public QObject, public SerialWorkerClient {
public:
  void WorkerData(uint32_t session, std::vector<uint8_t> bytes) override
  {
    // Only bytes tagged with session 7, the number SetUp passes in, are kept, so data under a
    // wrong session would show up as missing.
    if (session == 7) data.insert(data.end(), bytes.begin(), bytes.end());
    ++chunks;
  }
  void WorkerError(uint32_t, uint32_t code, bool) override { errors.push_back(code); }
  void WorkerLineEvent(uint32_t, uint32_t, uint32_t) override {}
  void WorkerModemPollDue(uint32_t) override { ++pollRequests; }

  std::vector<uint8_t> data;
  std::vector<uint32_t> errors;
  int chunks = 0;
  int pollRequests = 0;
};

// The slave side of a pair opened as the channel opens a port, with both workers running.
class WorkersOnPty : public ::testing::Test {
protected:
  void SetUp() override
  {
    port = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(port, 0);
    termios t{};
    tcgetattr(port, &t);
    cfmakeraw(&t);
    tcsetattr(port, TCSANOW, &t);
    // The workers get addresses of fixture members. As reader and writer are declared last, they
    // are destroyed before the stop event and the client they point to.
    setup = {port, &stop, &client, &client, 7, SerialEventMask("", 0)};
    reader = std::make_unique<TReadThread>(setup);
    writer = std::make_unique<TWriteThread>(setup);
    reader->SetPriority(VZelThread::PriorityHighest);
    reader->Resume();
    writer->Resume();
  }
  void TearDown() override
  {
    // The workers use this descriptor, so they have to end before it is closed.
    StopBoth();
    close(port);
  }
  // Tests may call this before TearDown does, so it has to work a second time on ended workers.
  // The wake lets a writer that is waiting for blocks notice the stop.
  bool StopBoth()
  {
    stop.Set();
    writer->Wake();
    return reader->WaitFor(10000) && writer->WaitFor(10000);
  }

  PtyPair pty;
  int port = -1;
  SerialStopEvent stop;
  Collector client;
  SerialWorkerSetup setup;
  std::unique_ptr<TReadThread> reader;
  std::unique_ptr<TWriteThread> writer;
};

TEST_F(WorkersOnPty, ManyChunksArriveInOrderAndBlocksLeaveInOrder)
{
  const auto in = kxtest::Pattern(200000);
  // Written from a thread of its own, because a blocking write of 200000 bytes needs the reader to
  // drain the line meanwhile.
  std::thread device([&] { pty.WriteAll(in); });
  EXPECT_TRUE(SpinUntil([&] { return client.data.size() >= in.size(); }));
  device.join();
  EXPECT_EQ(client.data, in);
  EXPECT_GT(client.chunks, 1);

  const auto out = kxtest::Pattern(9000);
  // An empty block is accepted and adds no bytes: the 5000 and 4000 bytes after it must arrive as
  // exactly the 9000 of the pattern.
  EXPECT_TRUE(writer->Post({}));
  EXPECT_TRUE(writer->Post({out.begin(), out.begin() + 5000}));
  EXPECT_TRUE(writer->Post({out.begin() + 5000, out.end()}));
  EXPECT_EQ(pty.Read(out.size()), out);
  EXPECT_TRUE(client.errors.empty());
}

TEST_F(WorkersOnPty, StopWhileThePeerStillWritesEndsBothWithoutError)
{
  std::atomic<bool> running{true};
  std::atomic<bool> deviceDone{false};
  fcntl(pty.Master(), F_SETFL, O_NONBLOCK); // the device must not block once nobody reads
  std::thread device([&] {
    const auto chunk = kxtest::Pattern(512);
    while (running) (void)write(pty.Master(), chunk.data(), chunk.size());
    deviceDone = true;
  });
  EXPECT_TRUE(SpinUntil([&] { return client.data.size() > 10000; }));
  EXPECT_TRUE(StopBoth());
  EXPECT_TRUE(reader->Terminated());
  EXPECT_FALSE(writer->Post({1, 2, 3})); // an ended writer takes nothing more
  running = false;
  // A pty master write can still block on a full line despite O_NONBLOCK; draining the slave
  // lets the device see the stop.
  char sink[4096];
  for (int i = 0; i < 5000 && !deviceDone; ++i)
    if (read(port, sink, sizeof sink) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  device.join();
  // Delivers reports still queued, so a late error cannot escape the check below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(client.errors.empty());
}

TEST_F(WorkersOnPty, LostPeerIsReportedOnce)
{
  pty.CloseMaster();
  EXPECT_TRUE(SpinUntil([&] { return !client.errors.empty(); }));
  EXPECT_TRUE(StopBoth());
  QCoreApplication::processEvents();
  ASSERT_EQ(client.errors.size(), 1u);
  EXPECT_NE(client.errors[0], 0u);
}

// A body that stays in a call until the test lets it go, as a worker stuck in a driver would.
class StuckThread : public VZelThread {
public:
  StuckThread(std::atomic<bool>& release, std::atomic<bool>& freed) : release_(release), freed_(freed) {}
  ~StuckThread() override
  {
    // Execute uses this object's members, so the body must have ended before they go. Setting the
    // flag afterwards shows that the destructor ran to its end.
    WaitFor();
    freed_ = true;
  }

protected:
  void Execute() override
  {
    while (!release_) std::this_thread::yield();
  }

private:
  std::atomic<bool>& release_;
  std::atomic<bool>& freed_;
};

TEST(VZelThreadAbandon, AThreadLeftBehindFreesItselfWhenItEnds)
{
  std::atomic<bool> release{false}, freed{false};
  auto thread = std::make_unique<StuckThread>(release, freed);
  thread->Resume();
  EXPECT_FALSE(thread->WaitFor(0));
  // The body is released only further down, so an Abandon that waited for it would hang here.
  VZelThread::Abandon(std::move(thread)); // returns at once
  EXPECT_FALSE(freed);
  release = true;
  // Waiting for the flag also keeps the two local atomics alive until the thread has stopped using
  // them.
  EXPECT_TRUE(kxtest::SpinUntil([&] { return freed.load(); }));
}

TEST(VZelThreadAbandon, AnEndedThreadIsFreedAtOnce)
{
  std::atomic<bool> release{true}, freed{false};
  auto thread = std::make_unique<StuckThread>(release, freed);
  thread->Resume();
  ASSERT_TRUE(thread->WaitFor(10000));
  VZelThread::Abandon(std::move(thread));
  // Checked without spinning: for an ended thread the destructor must have run inside Abandon.
  EXPECT_TRUE(freed);
}

TEST(SerialEventMask, DriverRulesAndSkippedEvents)
{
  struct Case {
    const char* driver;
    // One bit per skipped event, at the position of its enum value; 0x1FF as skip therefore clears
    // all nine bits of the mask.
    VZSComm32SkipEvents skip;
    uint32_t mask;
  } cases[] = {
      {"", 0, 0x1FF},
      {"CP210X", 0, 0x1FF & ~SerialEvent::Break},
      {"FTDI_SIO", 1u << vzceTXEMPTY | 1u << vzceRING, 0x1FF & ~(SerialEvent::TxEmpty | SerialEvent::Ring)},
      {"", 0x1FF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SerialEventMask(c.driver, c.skip), c.mask) << c.driver << " " << c.skip;
}

TEST(Win32Error, ErrnoMapsToTheNumbersCallersCompare)
{
  EXPECT_EQ(platform::Win32ErrorFromErrno(ENOENT), 2u);
  EXPECT_EQ(platform::Win32ErrorFromErrno(EBUSY), 5u);
  EXPECT_EQ(platform::Win32ErrorFromErrno(EACCES), 5u);
  EXPECT_EQ(platform::Win32ErrorFromErrno(0), 0u);
  // Just nonzero is required, since 0 would read as success.
  EXPECT_NE(platform::Win32ErrorFromErrno(EIO), 0u);
}

} // namespace
