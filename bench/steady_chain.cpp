/*
 * Supplies benchmarks with repeatable inputs from one seeded walk per node count. The burnt-in
 * chain is cached; graphs are collected from a copy of it and cached by node count and number of
 * graphs; changed graphs are edited copies of those. The caches are filled without a lock, so
 * calls belong on one thread.
 */
#include "steady_chain.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace mvrcg::bench {

namespace {

constexpr std::uint32_t SEED = 20240601;
// At 64 nodes the edge count settles within a few hundred thousand transitions; on more nodes
// each pair needs to have been drawn a few times.
std::int64_t burnIn(std::int32_t n) {
  // The square takes over from 708 nodes: 512 nodes still get 1,000,000 steps, 1024 get 2,097,152.
  return std::max<std::int64_t>(1'000'000, 2 * std::int64_t{n} * n);
}
constexpr int STEPS_BETWEEN_GRAPHS = 997;

}  // namespace

const SteadyChain& steadyChain(std::int32_t n) {
  // Map entries stay put on insertion, so references handed out earlier remain valid.
  static std::map<std::int32_t, SteadyChain> chains;
  auto found = chains.find(n);
  if (found == chains.end()) {
    SteadyChain steady{Chain(n), CRandSource(SEED)};
    for (std::int64_t t = 0; t < burnIn(n); ++t) steady.chain.step(steady.random);
    found = chains.emplace(n, std::move(steady)).first;
  }
  return found->second;
}

const std::vector<GraphMatrix>& steadyGraphs(std::int32_t n, std::size_t count) {
  static std::map<std::pair<std::int32_t, std::size_t>, std::vector<GraphMatrix>> taken;
  std::vector<GraphMatrix>& graphs = taken[{n, count}];
  if (graphs.empty()) {
    // Walking a copy leaves the cached chain at the end of its burn-in.
    SteadyChain walk = steadyChain(n);
    while (graphs.size() < count) {
      for (int t = 0; t < STEPS_BETWEEN_GRAPHS; ++t) walk.chain.step(walk.random);
      graphs.push_back(walk.chain.graph());
    }
  }
  return graphs;
}

std::vector<GraphMatrix> changedGraphs(std::int32_t n, std::size_t count) {
  static constexpr std::int32_t CODES[] = {EDGE_NONE, EDGE_TO, EDGE_FROM, EDGE_UNDIRECTED,
                                           EDGE_BIDIRECTED};
  std::vector<GraphMatrix> graphs = steadyGraphs(n, count);
  CRandSource random(SEED + 1);
  for (GraphMatrix& graph : graphs) {
    const std::int32_t a = random.below(n);
    // Redrawing until b differs from a needs n of at least 2.
    std::int32_t b = random.below(n);
    while (b == a) b = random.below(n);
    std::int32_t code = graph[a][b];
    while (code == graph[a][b]) code = CODES[random.below(5)];
    setEdge(graph, a, b, code);
  }
  return graphs;
}

}  // namespace mvrcg::bench
