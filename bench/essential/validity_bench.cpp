#include <benchmark/benchmark.h>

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

std::vector<GraphMatrix> inputGraphs(const benchmark::State& state, Input input) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  return input == Input::Live ? steadyGraphs(n, GRAPH_COUNT) : changedGraphs(n, GRAPH_COUNT);
}

std::vector<MaskGraph> masksOf(const std::vector<GraphMatrix>& graphs) {
  std::vector<MaskGraph> masks;
  for (const GraphMatrix& graph : graphs) masks.push_back(maskGraphOf(graph));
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

template <Input input>
void BM_IsEssentialGraphReference(benchmark::State& state) {
  timeOver(state, inputGraphs(state, input),
           [](const GraphMatrix& graph) { return isEssentialGraph(graph); });
}
template <Input input>
void BM_IsEssentialGraphFast(benchmark::State& state) {
  timeOver(state, masksOf(inputGraphs(state, input)),
           [](const MaskGraph& graph) { return isEssentialGraph(graph); });
}
template <Input input>
void BM_EssentialGraphOfReference(benchmark::State& state) {
  timeOver(state, inputGraphs(state, input),
           [](const GraphMatrix& graph) { return essentialGraphOf(graph); });
}
template <Input input>
void BM_EssentialGraphOfFast(benchmark::State& state) {
  timeOver(state, masksOf(inputGraphs(state, input)),
           [](const MaskGraph& graph) { return essentialGraphOf(graph); });
}
template <Input input>
void BM_HasSemidirectedCycleReference(benchmark::State& state) {
  timeOver(state, inputGraphs(state, input),
           [](const GraphMatrix& graph) { return hasSemidirectedCycle(graph); });
}
template <Input input>
void BM_HasSemidirectedCycleFast(benchmark::State& state) {
  timeOver(state, masksOf(inputGraphs(state, input)),
           [](const MaskGraph& graph) { return hasSemidirectedCycle(graph); });
}

void nodeCounts(benchmark::internal::Benchmark* benchmark) {
  for (const std::int32_t n : BENCH_NODE_COUNTS) benchmark->Arg(n);
}

BENCHMARK(BM_IsEssentialGraphReference<Input::Live>)->Apply(nodeCounts);
BENCHMARK(BM_IsEssentialGraphFast<Input::Live>)->Apply(nodeCounts);
BENCHMARK(BM_IsEssentialGraphReference<Input::Changed>)->Apply(nodeCounts);
BENCHMARK(BM_IsEssentialGraphFast<Input::Changed>)->Apply(nodeCounts);
BENCHMARK(BM_EssentialGraphOfReference<Input::Live>)->Apply(nodeCounts);
BENCHMARK(BM_EssentialGraphOfFast<Input::Live>)->Apply(nodeCounts);
BENCHMARK(BM_HasSemidirectedCycleReference<Input::Changed>)->Apply(nodeCounts);
BENCHMARK(BM_HasSemidirectedCycleFast<Input::Changed>)->Apply(nodeCounts);

}  // namespace
}  // namespace mvrcg::bench
