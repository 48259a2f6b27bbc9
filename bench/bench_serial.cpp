// Streams bytes from the device side of a pseudo-terminal pair into a serial channel and measures
// throughput and the delay from a byte's arrival at the port to the channel's receive event.
#include "comm/TVZSComm32.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Holds the master end open for its whole life. Each benchmark declares it before its Channel, so
// the channel is destroyed first and the master closes after it.
struct Pty {
  Pty()
  {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    termios t{};
    tcgetattr(master, &t);
    // Raw mode keeps the terminal layer from echoing or translating bytes, or holding them back
    // until a newline, which these payloads never contain.
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    path = ptsname(master);
  }
  ~Pty() { close(master); }
  int master;
  std::string path;
};

struct Channel {
  explicit Channel(const Pty& pty)
  {
    ch.SetAutoReconnect(false);
    ch.SetCommPort(pty.path);
    ch.SetOnReceiveData(this, [this](VZelCommunicationComponent*, std::string_view d) {
      received += d.size();
      lastEvent = Clock::now();
    });
    if (!ch.Open()) throw std::runtime_error("cannot open " + pty.path);
  }
  // Counts bytes rather than events, so data split over several receive events still adds up to
  // the total.
  void WaitFor(size_t total)
  {
    while (received < total) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  TVZSComm32 ch;
  size_t received = 0;
  Clock::time_point lastEvent;
};

void BM_SerialStream1MB(benchmark::State& state)
{
  constexpr size_t kTotal = 1 << 20;
  Pty pty;
  Channel c(pty);
  const std::vector<char> chunk(4096, 'x');
  for (auto _ : state) {
    // Reset before the writer starts; the previous round's count would otherwise end the wait at
    // once.
    c.received = 0;
    // The terminal's buffer is far smaller than 1 MiB, so write blocks until the channel drains
    // it; the writing therefore needs its own thread.
    std::thread device([&] {
      for (size_t sent = 0; sent < kTotal;) {
        const ssize_t n = write(pty.master, chunk.data(), std::min(chunk.size(), kTotal - sent));
        if (n <= 0) return;
        sent += size_t(n);
      }
    });
    c.WaitFor(kTotal);
    device.join();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kTotal);
}
BENCHMARK(BM_SerialStream1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 32-byte message at a time: written at the master, timed until the receive event runs.
void BM_SerialArrivalToEvent(benchmark::State& state)
{
  Pty pty;
  Channel c(pty);
  const std::vector<char> message(32, 'y');
  std::vector<double> delaysUs;
  for (auto _ : state) {
    // The count runs on across iterations: after three messages it is 96, so the next target is
    // 128.
    const size_t target = c.received + message.size();
    const auto t0 = Clock::now();
    if (write(pty.master, message.data(), message.size()) != ssize_t(message.size())) state.SkipWithError("write");
    c.WaitFor(target);
    // Uses the time taken inside the handler, which leaves out the event loop's return.
    delaysUs.push_back(std::chrono::duration<double, std::micro>(c.lastEvent - t0).count());
  }
  std::sort(delaysUs.begin(), delaysUs.end());
  state.counters["median_us"] = delaysUs[delaysUs.size() / 2];
  // With 2000 sorted samples this is index 1980, and the median is index 1000.
  state.counters["p99_us"] = delaysUs[delaysUs.size() * 99 / 100];
}
BENCHMARK(BM_SerialArrivalToEvent)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
