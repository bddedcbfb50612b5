// What the complete orientation costs where the greedy walk reaches a dead end: on candidates one
// pair change away from states of real chains, and on large shapes built to be hard for it.

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "essential/complete_orientation.hpp"
#include "essential/validity.hpp"
#include "steady_chain.hpp"

namespace mvrcg {
namespace {

constexpr std::int32_t CODES[] = {EDGE_NONE, EDGE_TO, EDGE_FROM, EDGE_UNDIRECTED, EDGE_BIDIRECTED};

struct Candidates {
  std::vector<GraphMatrix> all;
  std::vector<GraphMatrix> deadEnds;  // where the greedy walk gets stuck
};

// Every graph that differs in one pair from one of a few live graphs of the steady chain on n
// nodes.
const Candidates& candidatesNearChainStates(std::int32_t n) {
  static std::map<std::int32_t, Candidates> cache;
  auto [at, fresh] = cache.try_emplace(n);
  if (!fresh) return at->second;
  constexpr std::size_t STATES = 10;
  for (const GraphMatrix& state : bench::steadyGraphs(n, STATES)) {
    for (std::int32_t a = 0; a < n; ++a) {
      for (std::int32_t b = a + 1; b < n; ++b) {
        for (const std::int32_t code : CODES) {
          if (code == state[a][b]) continue;
          GraphMatrix candidate = copyGraph(state);
          setEdge(candidate, a, b, code);
          GraphMatrix working = copyGraph(candidate);
          if (!orientGreedily(working)) at->second.deadEnds.push_back(candidate);
          at->second.all.push_back(std::move(candidate));
        }
      }
    }
  }
  return at->second;
}

void runOver(benchmark::State& state, const std::vector<GraphMatrix>& graphs,
             bool (*decide)(GraphMatrix&)) {
  std::int64_t positive = 0;
  for (auto _ : state) {
    positive = 0;
    for (const GraphMatrix& graph : graphs) {
      GraphMatrix working = copyGraph(graph);
      positive += decide(working) ? 1 : 0;
      benchmark::DoNotOptimize(working);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(graphs.size()));
  state.counters["graphs"] = static_cast<double>(graphs.size());
  state.counters["positive"] = static_cast<double>(positive);
}

bool validity(GraphMatrix& graph) { return isEssentialGraph(graph); }

// The candidates near chain states on state.range(0) nodes.
const Candidates& candidatesFor(const benchmark::State& state) {
  return candidatesNearChainStates(static_cast<std::int32_t>(state.range(0)));
}

// The whole validity test on every candidate, with the share of dead ends among them.
void BM_ValidityNearChainStates(benchmark::State& state) {
  const Candidates& candidates = candidatesFor(state);
  runOver(state, candidates.all, validity);
  state.counters["deadEndShare"] =
      static_cast<double>(candidates.deadEnds.size()) / static_cast<double>(candidates.all.size());
}
BENCHMARK(BM_ValidityNearChainStates)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// The greedy walk and the complete orientation on the dead ends alone; for the complete
// orientation, "positive" counts the dead ends that have a valid orientation after all.
void BM_AtDeadEnds(benchmark::State& state, bool (*orient)(GraphMatrix&)) {
  runOver(state, candidatesFor(state).deadEnds, orient);
}
BENCHMARK_CAPTURE(BM_AtDeadEnds, greedy, orientGreedily)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AtDeadEnds, complete, orientCompletely)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);

// Large undirected components on 64 nodes at which the greedy walk gets stuck.
enum Shape : std::int64_t {
  CLIQUE_AND_FOUR_CYCLE,       // no valid orientation: the chordless cycle is found last
  CLIQUE_AND_FIVE_NODE_GRAPH,  // orientable: every node has to be placed
  LONG_CHORDLESS_CYCLE,
  CLIQUE_WITHOUT_A_MATCHING,  // every node misses one partner: chordless 4-cycles everywhere
};

GraphMatrix shape(Shape kind) {
  constexpr std::int32_t N = 64;
  GraphMatrix graph(N);
  auto undirected = [&](std::int32_t a, std::int32_t b) { setEdge(graph, a, b, EDGE_UNDIRECTED); };
  // The clique takes the high nodes, so that the small shape is met first and the elimination
  // has to sweep past it.
  auto clique = [&](std::int32_t from) {
    for (std::int32_t a = from; a < N; ++a)
      for (std::int32_t b = a + 1; b < N; ++b) undirected(a, b);
  };
  switch (kind) {
    case CLIQUE_AND_FOUR_CYCLE:
      for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 3}, {2, 3}}) undirected(a, b);
      clique(4);
      break;
    case CLIQUE_AND_FIVE_NODE_GRAPH:
      for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 3}, {3, 4}})
        undirected(a, b);
      clique(5);
      break;
    case LONG_CHORDLESS_CYCLE:
      for (std::int32_t a = 0; a < N; ++a) undirected(a, (a + 1) % N);
      break;
    case CLIQUE_WITHOUT_A_MATCHING:
      clique(0);
      for (std::int32_t a = 0; a < N; a += 2) setEdge(graph, a, a + 1, EDGE_NONE);
      break;
  }
  return graph;
}

void BM_CompleteOnLargeShapes(benchmark::State& state) {
  const std::vector<GraphMatrix> graphs{shape(static_cast<Shape>(state.range(0)))};
  GraphMatrix working = copyGraph(graphs.front());
  state.counters["greedyDeadEnd"] = orientGreedily(working) ? 0 : 1;
  runOver(state, graphs, orientCompletely);
}
BENCHMARK(BM_CompleteOnLargeShapes)
    ->Arg(CLIQUE_AND_FOUR_CYCLE)
    ->Arg(CLIQUE_AND_FIVE_NODE_GRAPH)
    ->Arg(LONG_CHORDLESS_CYCLE)
    ->Arg(CLIQUE_WITHOUT_A_MATCHING)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mvrcg
