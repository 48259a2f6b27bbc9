// Reading 8 KiB of an A4-D3-80 from kx-devsim on a pseudo-terminal, the device's replies paced at
// the line's speed (10 bit times per character): the controller and the A4 module as the program
// runs them, the switching channel on the terminal, a 10 ms timer. Timed by the wall clock from the
// read request to its result, and compared with what the line could carry at best (two characters
// per data byte).
#include "controller/ControllerFakes.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kBytes = 8192;

bool RunUntil(const std::function<bool()>& done, int ms)
{
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

// An A4 image whose used length is the whole 8 KiB, so the read takes all of it.
QString WriteImage(const QTemporaryDir& dir)
{
  std::string image(kBytes, '\0');
  for (int i = 0; i < kBytes; ++i) image[size_t(i)] = char(i * 13);
  image[0] = 16;
  image[1] = 0;
  image[16] = char(kBytes & 0xFF);
  image[17] = char(kBytes >> 8);
  const QString path = dir.filePath("device.img");
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(image.data(), qint64(image.size()));
  return path;
}

void BM_E2ERead8KiB(benchmark::State& state)
{
  const int protocol = int(state.range(0));
  const int baud = int(state.range(1));
  double wallMs = 0;
  for (auto _ : state) {
    QTemporaryDir dir;
    QProcess sim;
    sim.start(QStringLiteral(KX_DEVSIM_PATH),
              {"--protocol", QString::number(protocol), "--password", "1234", "--type", "0xA4D380", "--version",
               "0x0200", "--memory", QString::number(kBytes), "--image", WriteImage(dir), "--pace",
               QString::number(baud)});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
      state.SkipWithError("kx-devsim did not start");
      return;
    }
    const std::string path = sim.readLine().trimmed().toStdString();
    {
      kxtest::ControllerFixtureBase fakes;
      fakes.options.password = "1234";
      TZelCleverComm channel;
      channel.SetCommPort(path);
      VZelTopDistributor root;
      root.SetComHandler(&channel);
      fakes.window.root = &root;
      ModuleClass a4{"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
                       return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
                     }};
      auto controller = std::make_unique<TKXADCdect>(&channel, fakes.Services(), std::vector<ModuleClass>{a4});
      controller->Start();
      QTimer tick;
      QObject::connect(&tick, &QTimer::timeout, [&] {
        root.TimerTick();
        controller->Tick();
      });
      tick.start(10);
      // Connected first, so the time is the read's alone, as in the in-process benchmark.
      controller->ConnectButton();
      if (!RunUntil([&] { return controller->GetMetaState() == StateNormal; }, 60000)) {
        state.SkipWithError("no connection");
        return;
      }
      fakes.messages.messages.clear();
      QElapsedTimer timer;
      timer.start();
      controller->Read();
      const bool done = RunUntil([&] { return !fakes.messages.messages.empty(); }, 600000);
      wallMs = double(timer.elapsed());
      const bool ok = done && controller->GetImage().GetUsedLength() == kBytes;
      tick.stop();
      controller.reset();
      root.DeleteChannel(NilChannelKey);
      root.SetComHandler(nullptr);
      channel.Close();
      if (!ok) {
        state.SkipWithError("read failed");
        return;
      }
    }
    sim.terminate();
    sim.waitForFinished(5000);
    state.SetIterationTime(wallMs / 1000.0);
  }
  const double limitMs = kBytes * 2.0 * 10.0 * 1000.0 / baud;
  state.counters["wall_ms"] = wallMs;
  state.counters["limit_ms"] = limitMs;
  state.counters["over_limit_pct"] = (wallMs / limitMs - 1.0) * 100.0;
}

BENCHMARK(BM_E2ERead8KiB)
    ->Args({3, 19200})
    ->Args({3, 115200})
    ->Args({5, 19200})
    ->Args({5, 115200})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
