#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "essential/essential_graph.hpp"
#include "essential/fast_validity.hpp"
#include "essential/semidirected_cycle.hpp"
#include "essential/validity.hpp"
#include "graph/mask_graph.hpp"
#include "steady_chain.hpp"

namespace mvrcg::bench {
namespace {

constexpr std::size_t GRAPH_COUNT = 256;

// Which graphs a routine is timed on: live graphs of the steady chain (all valid, so every
// stage runs to its end) or the same graphs with one random change (mostly rejected early).
enum class Input { Live, Changed };

std::vector<GraphMatrix> inputGraphs(std::int32_t n, Input input) {
  return input == Input::Live ? steadyGraphs(n, GRAPH_COUNT) : changedGraphs(n, GRAPH_COUNT);
}

template <std::size_t W>
std::vector<MaskGraph<W>> masksOf(const std::vector<GraphMatrix>& graphs) {
  std::vector<MaskGraph<W>> masks;
  for (const GraphMatrix& graph : graphs) masks.push_back(maskGraphOf<W>(graph));
  return masks;
}

// Times `routine` over the graphs in turn; one iteration is one call.
template <typename Graph, typename Routine>
void timeOver(benchmark::State& state, const std::vector<Graph>& graphs, Routine routine) {
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(routine(graphs[next]));
    next = next + 1 == graphs.size() ? 0 : next + 1;
  }
}

// BM_<name>Reference/n on the matrices and BM_<name>Fast/n on their mask forms, for every n.
template <typename Reference, typename Fast>
void registerPair(const std::string& name, Input input, Reference reference, Fast fast) {
  const auto title = [&](const char* form, std::int32_t n) {
    std::string text = "BM_";
    text += name;
    text += form;
    text += input == Input::Live ? "<Live>/" : "<Changed>/";
    text += std::to_string(n);
    return text;
  };
  for (const std::int32_t n : BENCH_NODE_COUNTS) {
    benchmark::RegisterBenchmark(title("Reference", n).c_str(), [=](benchmark::State& state) {
      timeOver(state, inputGraphs(n, input), reference);
    });
    benchmark::RegisterBenchmark(title("Fast", n).c_str(), [=](benchmark::State& state) {
      const std::vector<GraphMatrix> graphs = inputGraphs(n, input);
      withMaskWidth(n, [&]<std::size_t W>() { timeOver(state, masksOf<W>(graphs), fast); });
    });
  }
}

const bool REGISTERED = [] {
  registerPair(
      "IsEssentialGraph", Input::Live,
      [](const GraphMatrix& graph) { return isEssentialGraph(graph); },
      [](const auto& graph) { return isEssentialGraph(graph); });
  registerPair(
      "IsEssentialGraph", Input::Changed,
      [](const GraphMatrix& graph) { return isEssentialGraph(graph); },
      [](const auto& graph) { return isEssentialGraph(graph); });
  registerPair(
      "EssentialGraphOf", Input::Live,
      [](const GraphMatrix& graph) { return essentialGraphOf(graph); },
      [](const auto& graph) { return essentialGraphOf(graph); });
  registerPair(
      "HasSemidirectedCycle", Input::Changed,
      [](const GraphMatrix& graph) { return hasSemidirectedCycle(graph); },
      [](const auto& graph) { return hasSemidirectedCycle(graph); });
  return true;
}();

}  // namespace
}  // namespace mvrcg::bench
