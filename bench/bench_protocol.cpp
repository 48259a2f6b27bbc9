// Reading 8 KiB from a protocol 3 device over a simulated serial line, timed by the simulated
// clock and compared with what the line could carry at best (baud/10 characters per second, two
// characters per data byte).
#include "protocol/Kx6v3Rig.h"
#include "protocol/KxFrame.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

constexpr int kBytes = 8192;

void BM_Read8KiB(benchmark::State& state)
{
  const unsigned baud = unsigned(state.range(0));
  double simMs = 0, blockMs = 0;
  for (auto _ : state) {
    devsim::DeviceConfig cfg;
    cfg.memorySize = kBytes;
    kxtest::Kx6v3Rig rig(cfg, baud);
    rig.engine->WantMonitoring = false;
    for (size_t i = 0; i < rig.device.memory.size(); ++i) rig.device.memory[i] = uint8_t(i * 13);
    rig.engine->Connect();
    if (!rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 20000)) {
      state.SkipWithError("no connection");
      return;
    }
    const uint32_t start = rig.Now();
    rig.StartRead();
    if (!rig.RunUntil([&] { return rig.ReadFinished(); }, 600000) || rig.Outcome(rig.reads) != ScriptStateOk ||
        rig.image.mirror != rig.device.memory) {
      state.SkipWithError("read failed");
      return;
    }
    simMs = double(rig.Now() - start);
    // The block phase alone: first block request to the area-sum request that follows the last block.
    blockMs = double(rig.sentTimes[kxframe::CmdAreaSum].second - rig.sentTimes[kxframe::CmdRead].first);
    state.SetIterationTime(simMs / 1000.0);
  }
  const double limitMs = kBytes * 2.0 * 10.0 * 1000.0 / baud;
  state.counters["sim_ms"] = simMs;
  state.counters["limit_ms"] = limitMs;
  state.counters["over_limit_pct"] = (simMs / limitMs - 1.0) * 100.0;
  state.counters["blocks_over_limit_pct"] = (blockMs / limitMs - 1.0) * 100.0;
}

BENCHMARK(BM_Read8KiB)->Arg(19200)->Arg(115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
