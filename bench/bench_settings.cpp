// The main window's start (up to running, the last configuration loaded) and close (the options
// saved, the window gone) over a settings file of about 2 MB: a user's file with thousands of notes
// kept by hand under [Options\Notes], of an earlier version (unmarked, every text read through the
// code pages) and of this one. The settings file is read once in the start and once in
// the close, and written once in the close: the counters "reads_start", "reads_close" and
// "writes_close" must be 1 (the run stops with an error otherwise). Measured optimised on the shared
// 8-core build machine (load about 18): 1.15 to 1.52 s for the earlier version's file, 0.59 to 0.63 s for this
// version's, each 1, 1 and 1 with the window's end counted; the same start and close read the file
// about 202 times before, about 12 s for 2 MB.
#include "BenchWindow.h"
#include "controller/ControllerFakes.h"
#include "controller/ui/TFormMain.h"
#include "platform/Registry.h"
#include "support/TempSettings.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// An earlier version's file (unmarked) or this version's (marked UTF-8).
QByteArray LargeSettings(int bytes, bool marked)
{
  QByteArray text = QByteArray(marked ? "[General]\nTextForm=UTF-8\n\n" : "") +
                    "[Options]\nFirstTime=0\nGeneral\\Language=English\n\n[Options\\Notes]\n";
  for (int i = 0; text.size() < bytes; ++i)
    text += "Note" + QByteArray::number(i) + "=\"" + QByteArray(40, 'n') + "\"\n";
  return text;
}

std::vector<ModuleClass> Classes()
{
  kxtest::TestModuleShape shape;
  shape.name = "A4";
  shape.types = {{0xA4D380, {0x0501}, "Unit A4"}};
  return {kxtest::TestModuleClass(shape)};
}

void BM_StartAndCloseOverLargeSettings(benchmark::State& state)
{
  kxtest::TempSettings settings;
  const kxbench::AnswerBoxes boxes;
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  QDir().mkpath(settings.UserFolder() + "/ZEL s.r.o.");
  const QByteArray text = LargeSettings(int(state.range(0)), state.range(1) != 0);
  uint64_t startReads = 0, closeReads = 0, closeWrites = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      QFile f(ini);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        state.SkipWithError("the settings file could not be written");
    }
    state.ResumeTiming();
    const uint64_t reads = platform::Registry::FileReads();
    auto form = std::make_unique<TFormMain>(std::vector<std::string>{}, Classes());
    if (!kxbench::StartWindow(*form)) state.SkipWithError("the window did not start");
    startReads = platform::Registry::FileReads() - reads;
    const uint64_t readsBeforeClose = platform::Registry::FileReads();
    const uint64_t writes = platform::Registry::FileWrites();
    if (!form->EndSession(60000)) state.SkipWithError("the window did not close");
    // The window's end is a part of the close.
    form.reset();
    closeReads = platform::Registry::FileReads() - readsBeforeClose;
    closeWrites = platform::Registry::FileWrites() - writes;
  }
  state.counters["reads_start"] = double(startReads);
  state.counters["reads_close"] = double(closeReads);
  state.counters["writes_close"] = double(closeWrites);
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  if (startReads != 1 || closeReads != 1 || closeWrites != 1)
    state.SkipWithError("the settings file was read or written more than once");
}

BENCHMARK(BM_StartAndCloseOverLargeSettings)
    ->Args({2'000'000, 0})
    ->Args({2'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
