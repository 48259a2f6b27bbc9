// Reading and writing a 1 MB configuration document, against libxml2's tree parser on the same bytes;
// and the reader on hostile shapes (one tag of many attributes, one text of many pieces), whose time
// must grow with the input, not with its square: each runs at two sizes, the second four times the first.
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

// One tag of n attributes, read as a fresh document and merged into a tree whose element has
// attributes of its own (the file's new ones are added after them).
std::string ManyAttributes(int n)
{
  std::string doc = "<?xml version=\"1.0\"?>\r\n<r x=\"0\"";
  for (int i = 0; i < n; ++i) doc.append(" a").append(std::to_string(i)).append("=\"").append(std::to_string(i)).append("\"");
  return doc + "/>";
}

void BM_ReadAttributes(benchmark::State& state)
{
  const std::string doc = ManyAttributes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    VZelXmlNode root;
    std::string text;
    std::int64_t pos;
    if (!root.LoadFromString(doc, VZelXmlLoadMode::Rebuild, 0, text, pos)) state.SkipWithError(text.c_str());
    benchmark::DoNotOptimize(root.StartTag().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_MergeAttributes(benchmark::State& state)
{
  const std::string doc = ManyAttributes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = VZelXmlNode::CreateDocument("r");
    tree->SetAttribute("x", "1", true);
    tree->SetAttribute("y", "2", true);
    state.ResumeTiming();
    std::string text;
    std::int64_t pos;
    if (!tree->LoadFromString(doc, VZelXmlLoadMode::Merge, 0, text, pos)) state.SkipWithError(text.c_str());
    benchmark::DoNotOptimize(tree->StartTag().size());
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

// One element's text of n pieces, words between comments, CDATA sections and processing instructions,
// merged into a tree that holds the element, as a configuration file is.
void BM_ReadTextPieces(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::string doc = "<?xml version=\"1.0\"?>\r\n<r><e>";
  const char* const between[] = {"<!-- c -->", "<![CDATA[d]]>", "<?p?>"};
  for (int i = 0; i < n; ++i) doc.append("w").append(between[i % 3]);
  doc += "</e></r>";
  auto tree = VZelXmlNode::CreateDocument("r");
  VZelXmlNode* e = tree->AddChild("e");
  for (auto _ : state) {
    std::string text;
    std::int64_t pos;
    if (!tree->LoadFromString(doc, VZelXmlLoadMode::Merge, 0, text, pos)) state.SkipWithError(text.c_str());
    benchmark::DoNotOptimize(e->GetRawText().size());
  }
  if (e->GetRawText().size() < static_cast<std::size_t>(n)) state.SkipWithError("the text was not read");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

BENCHMARK(BM_DocumentSize);
BENCHMARK(BM_ReadZel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeZel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteZel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAttributes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeAttributes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextPieces)->Arg(80000)->Arg(320000)->Unit(benchmark::kMillisecond);

} // namespace
