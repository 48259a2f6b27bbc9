// Reading the whole 4 KiB memory of an A4-D3-80 (the largest the A4 module lays out) from kx-devsim on a pseudo-terminal, the device's replies paced at
// the line's speed (10 bit times per character): the controller and the A4 module as the program
// runs them, the switching channel on the terminal, a 10 ms timer. Timed by the wall clock from the
// read request on a connection made first (third argument 0), or from the end of the connection the
// read asked for while disconnected (1), to the read's result, and compared with what the line could carry at best: the characters
// the device really sent in that time (its reply frames, about 2.32 characters per data byte for
// protocol 3 and 2.47 for protocol 5), at baud/10 characters per second.
#include "controller/ControllerFakes.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "model/VConfigByteArray.h"
#include "protocol/KxDetect.h"
#include "model/VSettingVarByteArray.h"
#include "support/RunUntil.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kBytes = 4096;

// A new A4-D3-80 configuration whose modem commands fill the memory, so the read takes all of it.
QString WriteImage(const QTemporaryDir& dir)
{
  ModuleClass a4{"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
                   return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
                 }};
  TKXADCdect controller(nullptr, ControllerServices{}, {a4});
  controller.Createeep(VPluggedMemoryMapA4__D3__80::TypeBase, std::string(), 2, 0, CreateeepNew, nullptr);
  auto& module = static_cast<VPluggedMemoryMapA4__D3__80&>(*controller.Module(0));
  VConfigByteArray& image = controller.GetImage();
  image.LayoutSettings(true, false);
  // Each command adds its length byte and its text; the list's zero byte is there already.
  int missing = kBytes - image.GetUsedLength();
  std::string commands;
  while (missing > 0) {
    const int n = std::min(missing, 255) - 1;
    commands += char(n);
    commands += std::string(size_t(n), 'A');
    missing -= n + 1;
  }
  module.Settings.ModemInits->SetValue(commands + '\0');
  controller.SettingsRoot()->RequestAccept();
  image.LayoutSettings(true, false);
  std::string bytes;
  for (int a = 0; a < image.GetUsedLength(); ++a) bytes += char(image.GetShowingByte(a));
  const QString path = dir.filePath("device.img");
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), qint64(bytes.size()));
  return path;
}

void BM_E2EReadA4Memory(benchmark::State& state)
{
  const int protocol = int(state.range(0));
  const int baud = int(state.range(1));
  const bool fromDisconnected = state.range(2) != 0;
  double wallMs = 0, wireChars = 0;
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
      // No main window: the module builds without a frame, which the window would ask about.
      ModelServices model = GetModelServices();
      model.mainWindow = nullptr;
      SetModelServices(model);
      TZelCleverComm channel;
      channel.SetCommPort(path);
      VZelTopDistributor root;
      root.SetComHandler(&channel);
      // Counts what the device puts on the wire, on its way to the distributor.
      size_t received = 0;
      channel.SetOnAdvancedReceiveData(&root, [&](VZelCommunicationComponent* s, TChannelKey c, std::string_view d) {
        received += d.size();
        root.ReceiveData(s, c, d);
      });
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
      // The time is the read's alone, as in the in-process benchmark: from the request on a connection
      // made first, or from the end of the connection that the read itself asked for.
      const auto connected = [&] {
        TKXUniversal* e = controller->GetEngine();
        return e && !qobject_cast<TKxDetect*>(e) &&
               (e->GetConnState() == ConnStateIdle || e->GetConnState() == ConnStateWorking);
      };
      if (fromDisconnected) controller->Read();
      else controller->ConnectButton();
      if (!kxtest::RunUntil(connected, 60000, 1)) {
        state.SkipWithError("no connection");
        return;
      }
      if (!fromDisconnected) fakes.messages.messages.clear();
      const size_t receivedBefore = received;
      QElapsedTimer timer;
      timer.start();
      if (!fromDisconnected) controller->Read();
      const bool done = kxtest::RunUntil([&] { return !fakes.messages.messages.empty(); }, 600000, 1);
      wallMs = double(timer.elapsed());
      wireChars = double(received - receivedBefore);
      const int used = controller->GetImage().GetUsedLength();
      const bool ok = done && used == kBytes;
      std::string failure = "read failed:";
      for (const auto& m : fakes.messages.messages) failure += " " + m.text;
      failure += " (" + std::to_string(used) + " bytes)";
      tick.stop();
      controller.reset();
      root.DeleteChannel(NilChannelKey);
      root.SetComHandler(nullptr);
      channel.Close();
      if (!ok) {
        state.SkipWithError(failure.c_str());
        return;
      }
    }
    sim.terminate();
    sim.waitForFinished(5000);
    state.SetIterationTime(wallMs / 1000.0);
  }
  const double limitMs = wireChars * 10.0 * 1000.0 / baud;
  state.counters["wall_ms"] = wallMs;
  state.counters["limit_ms"] = limitMs;
  state.counters["chars_per_byte"] = wireChars / kBytes;
  state.counters["over_limit_pct"] = (wallMs / limitMs - 1.0) * 100.0;
  state.counters["bytes"] = kBytes;
}

BENCHMARK(BM_E2EReadA4Memory)
    ->Args({3, 19200, 0})
    ->Args({3, 115200, 0})
    ->Args({5, 19200, 0})
    ->Args({5, 115200, 0})
    ->Args({3, 115200, 1})
    ->Args({5, 115200, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
