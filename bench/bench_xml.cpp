// Reading and writing a 1 MB configuration document, against libxml2's tree parser on the same bytes.
#include "foundation/XmlUtils.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

namespace {

const std::string& Document()
{
  static const std::string doc = [] {
    auto root = VZelXmlNode::CreateDocument("EEPROMmap");
    root->SetHasBom(true);
    root->SetAttribute("version", "2", true);
    for (int n = 0; n < 14000; n += 20) {
      VZelXmlNode* group = root->AddChild("Group name=\"G" + std::to_string(n / 20) + "\"");
      for (int i = 0; i < 20; ++i) {
        VZelXmlNode* s = group->AddChild("Setting name=\"S" + std::to_string(n + i) + "\" type=\"byte\"");
        s->SetText(std::to_string((n + i) % 256) + " & <" + std::to_string(i) + ">");
      }
    }
    return root->SaveToString();
  }();
  return doc;
}

void BM_ReadZel(benchmark::State& state)
{
  const std::string& doc = Document();
  for (auto _ : state) {
    VZelXmlNode root;
    std::string text;
    std::int64_t pos;
    if (!root.LoadFromString(doc, VZelXmlLoadMode::Rebuild, 0, text, pos)) state.SkipWithError(text.c_str());
    benchmark::DoNotOptimize(root.GetChildCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_ReadLibxml2(benchmark::State& state)
{
  const std::string& doc = Document();
  for (auto _ : state) {
    xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr, 0);
    if (!parsed) state.SkipWithError("libxml2 refused the document");
    benchmark::DoNotOptimize(parsed);
    xmlFreeDoc(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

// The same bytes merged into a tree of them, its groups and settings matched by their names, as a
// configuration file is merged into a module's document.
void BM_MergeZel(benchmark::State& state)
{
  const std::string& doc = Document();
  VZelXmlNode root;
  std::string text;
  std::int64_t pos;
  root.LoadFromString(doc, VZelXmlLoadMode::Rebuild, 0, text, pos);
  root.SetKeyAttribute("name");
  for (int g = 0; g < root.GetChildCount(); ++g) root.GetChild(g)->SetKeyAttribute("name");
  for (auto _ : state) {
    std::vector<std::string> unused;
    if (!root.LoadFromString(doc, VZelXmlLoadMode::Merge, 0, text, pos, nullptr, &unused)) state.SkipWithError(text.c_str());
    benchmark::DoNotOptimize(unused.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_WriteZel(benchmark::State& state)
{
  const std::string& doc = Document();
  VZelXmlNode root;
  std::string text;
  std::int64_t pos;
  root.LoadFromString(doc, VZelXmlLoadMode::Rebuild, 0, text, pos);
  for (auto _ : state) {
    std::string out = root.SaveToString();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_WriteLibxml2(benchmark::State& state)
{
  const std::string& doc = Document();
  xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr, 0);
  for (auto _ : state) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemory(parsed, &out, &size);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
  }
  xmlFreeDoc(parsed);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_DocumentSize(benchmark::State& state)
{
  for (auto _ : state) benchmark::DoNotOptimize(Document().size());
  state.counters["bytes"] = static_cast<double>(Document().size());
}

BENCHMARK(BM_DocumentSize);
BENCHMARK(BM_ReadZel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeZel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteZel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLibxml2)->Unit(benchmark::kMillisecond);

} // namespace
