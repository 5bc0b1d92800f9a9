// How fast the reader turns markup in memory into a tree, on a page file given by path.
//
// usage: reader_benchmark [benchmark flags] PAGE_FILE
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "markup/xnode.h"

namespace {

std::string Text;

void LoadFromText(benchmark::State& state) {
  for (auto _ : state) {
    XNode root;
    benchmark::DoNotOptimize(root.LoadFromText(Text.c_str(), 0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Text.size()));
}
BENCHMARK(LoadFromText)->Unit(benchmark::kMillisecond);

// The same, counting the release of the tree apart from reading it.
void LoadFromTextWithoutRelease(benchmark::State& state) {
  for (auto _ : state) {
    auto* root = new XNode;
    benchmark::DoNotOptimize(root->LoadFromText(Text.c_str(), 0));
    state.PauseTiming();
    delete root;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Text.size()));
}
BENCHMARK(LoadFromTextWithoutRelease)->Unit(benchmark::kMillisecond);

// The same, keeping where each node begins beside the tree, as a build that explains its
// problems reads (--explain). Its counters give the nodes read and the bytes the places take.
void LoadFromTextKeepingPlaces(benchmark::State& state) {
  std::size_t nodes = 0;
  std::size_t placeBytes = 0;
  for (auto _ : state) {
    auto* root = new XNode;
    auto* places = new MarkupPlaces;
    ReadReport report;
    benchmark::DoNotOptimize(root->LoadFromText(Text.c_str(), 0, report, places));
    state.PauseTiming();
    nodes = places->Nodes.Count();
    placeBytes = places->Nodes.Bytes();
    delete places;
    delete root;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Text.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["place_bytes"] = static_cast<double>(placeBytes);
}
BENCHMARK(LoadFromTextKeepingPlaces)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: reader_benchmark [benchmark flags] PAGE_FILE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  Text.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
