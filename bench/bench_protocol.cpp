// Reading 8 KiB from a protocol 2, 3 or 5 device over a simulated serial line, timed by the
// simulated clock and compared with what the line could carry at best: the characters the device
// really sent during the read (its reply frames, about 2.3 to 2.5 characters per data byte), at
// baud/10 characters per second.
#include "protocol/EngineRig.h"
#include "protocol/Kx6v2.h"
#include "protocol/Kx6v3Rig.h"
#include "protocol/Kx7v4.h"
#include "protocol/KxFrame.h"
#include "tools/devsim/DeviceSim2.h"
#include "tools/devsim/DeviceSim45.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kBytes = 8192;

void BM_Read8KiB(benchmark::State& state)
{
  const unsigned baud = unsigned(state.range(0));
  double simMs = 0, blockMs = 0, wireChars = 0;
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
    const size_t charsBefore = rig.receivedChars;
    rig.StartRead();
    if (!rig.RunUntil([&] { return rig.ReadFinished(); }, 600000) || rig.Outcome(rig.reads) != ScriptStateOk ||
        rig.image.mirror != rig.device.memory) {
      state.SkipWithError("read failed");
      return;
    }
    simMs = double(rig.Now() - start);
    wireChars = double(rig.receivedChars - charsBefore);
    // The block phase alone: first block request to the area-sum request that follows the last block.
    blockMs = double(rig.sentTimes[kxframe::CmdAreaSum].back() - rig.sentTimes[kxframe::CmdRead].front());
    state.SetIterationTime(simMs / 1000.0);
  }
  const double limitMs = wireChars * 10.0 * 1000.0 / baud;
  state.counters["sim_ms"] = simMs;
  state.counters["limit_ms"] = limitMs;
  state.counters["chars_per_byte"] = wireChars / kBytes;
  state.counters["over_limit_pct"] = (simMs / limitMs - 1.0) * 100.0;
  state.counters["blocks_over_limit_pct"] = (blockMs / limitMs - 1.0) * 100.0;
}

BENCHMARK(BM_Read8KiB)->Arg(19200)->Arg(115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Connects, then reads the whole memory; reports the read against the line's limit.
template <class Rig>
void ReadAll(benchmark::State& state, Rig& rig, uint8_t readCmd, int bytes = kBytes)
{
  for (size_t i = 0; i < rig.device.memory.size(); ++i) rig.device.memory[i] = uint8_t(i * 13);
  rig.engine->Connect();
  if (!rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 20000)) {
    state.SkipWithError("no connection");
    return;
  }
  const uint32_t start = rig.Now();
  const size_t charsBefore = rig.receivedChars;
  rig.engine->SetTransferLength(bytes);
  rig.engine->Read();
  if (!rig.RunUntil([&] { return rig.ReadFinished(); }, 600000) || rig.Outcome(rig.reads) != ScriptStateOk ||
      rig.image.mirror != std::vector<uint8_t>(rig.device.memory.begin(), rig.device.memory.begin() + bytes)) {
    state.SkipWithError("read failed");
    return;
  }
  const double simMs = double(rig.Now() - start);
  const std::vector<uint32_t>& reads = rig.sentTimes[readCmd];
  const double blockMs = double(reads.back() - reads.front());
  state.SetIterationTime(simMs / 1000.0);
  const double wireChars = double(rig.receivedChars - charsBefore);
  const double limitMs = wireChars * 10.0 * 1000.0 / double(state.range(0));
  state.counters["sim_ms"] = simMs;
  state.counters["limit_ms"] = limitMs;
  state.counters["chars_per_byte"] = wireChars / bytes;
  state.counters["over_limit_pct"] = (simMs / limitMs - 1.0) * 100.0;
  state.counters["blocks_over_limit_pct"] = (blockMs / limitMs - 1.0) * 100.0;
}

void BM_Read8KiB_Protocol5(benchmark::State& state)
{
  for (auto _ : state) {
    devsim::Device45Config cfg;
    cfg.memorySize = kBytes;
    kxtest::EngineRig<devsim::DeviceSim45, TKX7v4> rig(
        cfg, kBytes, [](VZelCommunicationComponent* ch) { return new TKX7v4(nullptr, ch, 5); }, unsigned(state.range(0)));
    rig.engine->WantMonitoring = false;
    rig.engine->OnGetPassword.Set(&rig, [](TKXUniversal*, int, std::string& pw, Tristate&) { pw = "1234"; });
    ReadAll(state, rig, kxframe::CmdRead);
  }
}

BENCHMARK(BM_Read8KiB_Protocol5)->Arg(19200)->Arg(115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Read8KiB_Protocol2(benchmark::State& state)
{
  for (auto _ : state) {
    devsim::Device2Config cfg;
    cfg.memorySize = kBytes;
    kxtest::EngineRig<devsim::DeviceSim2, TKX6v2> rig(
        cfg, kBytes, [](VZelCommunicationComponent* ch) { return new TKX6v2(nullptr, ch); }, unsigned(state.range(0)));
    ReadAll(state, rig, 0x04);
  }
}

BENCHMARK(BM_Read8KiB_Protocol2)->Arg(19200)->Arg(115200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// 2 KiB from a protocol 2 device on a clean line and on one that loses every fifth answer. Each lost
// answer costs the block's timeout before it is asked again, and then the time in which the first
// request's late answer could still come (it must not be taken for the next block): `timeouts_ms`
// is the wire floor plus one block timeout per block asked again, the least the protocol allows.
void BM_Read2KiB_Protocol2(benchmark::State& state)
{
  constexpr int kSmall = 2048;
  for (auto _ : state) {
    devsim::Device2Config cfg;
    cfg.memorySize = kSmall;
    kxtest::EngineRig<devsim::DeviceSim2, TKX6v2> rig(
        cfg, kSmall, [](VZelCommunicationComponent* ch) { return new TKX6v2(nullptr, ch); }, unsigned(state.range(0)));
    rig.device.faults.dropEvery = int(state.range(1));
    ReadAll(state, rig, 0x04, kSmall);
    const double again = double(rig.SentCount(0x04) - kSmall / TKX6v2Internal::kBlockBytes);
    state.counters["asked_again"] = again;
    state.counters["timeouts_ms"] = state.counters["limit_ms"] + again * 1000.0;
  }
}

BENCHMARK(BM_Read2KiB_Protocol2)
    ->Args({9600, 0})
    ->Args({9600, 5})
    ->Args({19200, 0})
    ->Args({19200, 5})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
