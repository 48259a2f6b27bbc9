// A virtual list of 100,000 rows: the time to open it on screen and the time to repaint it, with the
// number of texts the owner is asked for per paint (only the rows on screen should be).
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr uint32_t kRows = 100000;

struct Owner {
  explicit Owner(platform::VirtualStringTree& tree)
  {
    tree.OnGetText.Set(this, [this](platform::VirtualNode* n, int column, platform::TextType, std::string& text) {
      ++asked;
      text = "Row " + std::to_string(n->Index) + " / " + std::to_string(column);
    });
  }
  int64_t asked = 0;
};

void Setup(platform::VirtualStringTree& tree)
{
  tree.resize(800, 600);
  tree.AddColumn("Port", 200);
  tree.AddColumn("Kind", 200);
  tree.AddColumn("Device", 300);
}

void BM_OpenTree(benchmark::State& state)
{
  int64_t asked = 0;
  for (auto _ : state) {
    platform::VirtualStringTree tree;
    Setup(tree);
    Owner owner(tree);
    tree.SetRootNodeCount(kRows);
    tree.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(tree.grab()); // paints the widget as the screen would
    asked += owner.asked;
  }
  state.counters["texts/open"] = benchmark::Counter(double(asked) / double(state.iterations()));
}
BENCHMARK(BM_OpenTree)->Unit(benchmark::kMillisecond);

void BM_RepaintTree(benchmark::State& state)
{
  platform::VirtualStringTree tree;
  Setup(tree);
  Owner owner(tree);
  tree.SetRootNodeCount(kRows);
  tree.show();
  QApplication::processEvents();
  benchmark::DoNotOptimize(tree.grab());
  QScrollBar* bar = tree.verticalScrollBar();
  int page = 0;
  owner.asked = 0;
  for (auto _ : state) {
    // Each repaint shows another part of the list, so nothing comes from a cache.
    page = (page + 7919) % (bar->maximum() + 1);
    bar->setValue(page);
    benchmark::DoNotOptimize(tree.grab());
  }
  state.counters["texts/paint"] = benchmark::Counter(double(owner.asked) / double(state.iterations()));
}
BENCHMARK(BM_RepaintTree)->Unit(benchmark::kMillisecond);

} // namespace
