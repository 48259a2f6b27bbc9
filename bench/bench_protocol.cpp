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

// 2 KiB read from or written to a protocol 2 device at 9600 baud, with "Verify reads" off and on, on a
// clean line and on one that loses every fifth answer. `floor_ms` is the wire floor: one request and
// its answer per 8-byte block, the least protocol 2 allows (one request in flight at a time; a read
// request and its answer are 7 + 19 characters, a write and its confirmation 23 + 3). A write reads
// every block back after writing it. `reads_per_block` and `writes_per_block` count the requests sent; each
// lost answer costs the block's timeout, and then the time in which the first request's late answer
// could still come (it must not be taken for the next block).
void BM_Protocol2_2KiB(benchmark::State& state)
{
  constexpr int kSmall = 2048, kBlocks = kSmall / TKX6v2Internal::kBlockBytes;
  const unsigned baud = unsigned(state.range(0));
  const bool verify = state.range(2) != 0, write = state.range(3) != 0;
  for (auto _ : state) {
    devsim::Device2Config cfg;
    cfg.memorySize = kSmall;
    kxtest::EngineRig<devsim::DeviceSim2, TKX6v2> rig(
        cfg, kSmall, [](VZelCommunicationComponent* ch) { return new TKX6v2(nullptr, ch); }, baud);
    rig.image.verifyReads = verify;
    for (size_t i = 0; i < rig.device.memory.size(); ++i) rig.device.memory[i] = uint8_t(i * 13);
    rig.device.faults.dropEvery = int(state.range(1));
    rig.engine->Connect();
    if (!rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateIdle; }, 20000)) {
      state.SkipWithError("no connection");
      return;
    }
    std::vector<uint8_t> expected(rig.device.memory.begin(), rig.device.memory.end());
    const uint32_t start = rig.Now();
    if (write) {
      auto mask = rig.engine->OnGetActionMask;
      rig.engine->OnGetActionMask = [mask](int a) { return uint8_t(mask(a) | kxMaskShowingValid); };
      rig.image.mirror = expected;
      rig.MarkImageRead();
      for (size_t a = 0; a < expected.size(); a += 3) expected[a] ^= 0x5A; // every block changes
      rig.image.showing = expected;
      rig.engine->lengthWriting = kSmall;
      rig.engine->Write();
    } else {
      rig.engine->SetTransferLength(kSmall);
      rig.engine->Read();
    }
    const bool done = rig.RunUntil([&] { return write ? rig.WriteFinished() : rig.ReadFinished(); }, 3600000);
    const std::vector<uint8_t>& result = write ? rig.device.memory : rig.image.mirror;
    if (!done || rig.Outcome(write ? rig.writes : rig.reads) != ScriptStateOk || result != expected) {
      state.SkipWithError("transfer failed");
      return;
    }
    const double simMs = double(rig.Now() - start);
    const double floorMs = kBlocks * (write ? 23 + 3 : 7 + 19) * 10.0 * 1000.0 / baud;
    state.SetIterationTime(simMs / 1000.0);
    state.counters["sim_ms"] = simMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["x_floor"] = simMs / floorMs;
    state.counters["reads_per_block"] = double(rig.SentCount(0x04)) / kBlocks;
    state.counters["writes_per_block"] = double(rig.SentCount(0x05)) / kBlocks;
  }
}

// Arguments: baud, every n-th answer lost (0: none), verify reads, write.
BENCHMARK(BM_Protocol2_2KiB)
    ->ArgNames({"baud", "lose", "verify", "write"})
    ->ArgsProduct({{9600}, {0, 5}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
