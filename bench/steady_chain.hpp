#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain.hpp"
#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg::bench {

// The node counts that every benchmark runs at.
inline constexpr std::int32_t BENCH_NODE_COUNTS[] = {10, 20, 40, 64};

// The node counts of the transition benchmarks: across the mask widths of one to sixteen words.
inline constexpr std::int32_t TRANSITION_NODE_COUNTS[] = {10,  20,  40,  64,  65,
                                                          100, 128, 256, 512, 1024};

// A chain in its steady state: started from the empty graph with a fixed seed and run for a
// burn-in long enough that its edge count has stopped growing (a million transitions, or
// 2 n^2 where that is more), together with its random source.
struct SteadyChain {
  Chain chain;
  CRandSource random;
};

// The steady chain on n nodes, burnt in once per process.
const SteadyChain& steadyChain(std::int32_t n);

// `count` live graphs of the steady chain on n nodes, taken far enough apart to differ; taken
// once per process.
const std::vector<GraphMatrix>& steadyGraphs(std::int32_t n, std::size_t count);

// The same graphs, each with one pair set to another random code: candidates like those the
// chain proposes, most of them invalid.
std::vector<GraphMatrix> changedGraphs(std::int32_t n, std::size_t count);

}  // namespace mvrcg::bench
