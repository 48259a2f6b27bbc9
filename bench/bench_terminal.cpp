// Modem-like traffic into the terminal at the main window's limits (11000 lines, 6553500
// characters): each line is one chunk out, one chunk in and a line end, so the view trims a tenth of
// its lines now and then rather than on every line.
#include "widgets/ui/VZelTerminal.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TerminalTraffic(benchmark::State& state)
{
  VZelTerminal terminal;
  terminal.SetMaxLines(11000);
  terminal.SetMaxChars(6553500);
  const std::string out = "AT+CSQ\r";
  const std::string in = "\r\n+CSQ: 17,99\r\n\r\nOK\r\n";
  int64_t lines = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      terminal.AddData(out, VZelTerminal_ltOutLine);
      terminal.AddLine(in, VZelTerminal_ltInLine);
    }
    lines += 2000;
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_TerminalTraffic)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
