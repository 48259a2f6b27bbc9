// Loading a configuration document whose station name holds 16 MB of text (the most a file may hold
// is 16 MiB): the controller and the A4 module as the program loads a file, the text cut to its field.
// The figure to hold: under a second. Measured optimised on the shared 8-core build machine (load 10):
// 16 MB in 647 ms, 1 MB in 14 ms; before the text was cut first, 16 MB took 66 s.
#include "controller/ControllerFakes.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "model/VSettingVarByteArray.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

namespace {

std::string Document(size_t nameBytes)
{
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><information><Device>A4-D3-80</Device><Version>2.0</Version></information>
<configuration><General><StationName>)" +
         std::string(nameBytes, 'A') + "</StationName></General></configuration></EEPROMmap>";
}

void BM_LoadHugeStationName(benchmark::State& state)
{
  const std::string doc = Document(size_t(state.range(0)));
  kxtest::ControllerFixtureBase fakes;
  ModelServices model = GetModelServices();
  model.mainWindow = nullptr;
  SetModelServices(model);
  ModuleClass a4{"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
                   return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
                 }};
  TKXADCdect controller(nullptr, fakes.Services(), {a4});
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(doc.data(), qsizetype(doc.size()));
    buffer.open(QIODevice::ReadOnly);
    if (!controller.LoadXml(buffer)) state.SkipWithError("the document did not load");
    auto& module = static_cast<VPluggedMemoryMapA4__D3__80&>(*controller.Module(0));
    if (module.Settings.StationName->GetBytes().size() != size_t(VSVBA_PelString::MaxLength))
      state.SkipWithError("the name was not cut to its field");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

BENCHMARK(BM_LoadHugeStationName)->Arg(1'000'000)->Arg(16'000'000)->Unit(benchmark::kMillisecond);

} // namespace
