// The settings report of a full A4-D3-81 configuration (every input, output, user and numbered
// event present), generated from its document in English. Target: under 20 ms a page.
#include "devices/a-series/TReport_A4D380_02_00.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <sstream>

namespace {

void BM_ReportA4D381(benchmark::State& state)
{
  QFile file(KX_REPORT_FIXTURE);
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("no fixture");
    return;
  }
  std::istringstream stream(file.readAll().toStdString());
  const std::unique_ptr<VZelXmlNode> root = VZelXmlNode::CreateFromStream(stream, 0);
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName("English");
  TReport_A4D380_02_00 report(true);
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::string> lines;
    if (!report.Generate(*root, lines, language)) state.SkipWithError("the report failed");
    bytes = ReportText(lines).size();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["page_bytes"] = double(bytes);
  state.counters["target_ms"] = 20;
}
BENCHMARK(BM_ReportA4D381)->Unit(benchmark::kMillisecond);

} // namespace
