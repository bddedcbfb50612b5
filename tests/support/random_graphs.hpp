#pragma once

#include <cstdint>
#include <vector>

#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg::testing {

// A graph on n nodes whose pairs are each adjacent with probability `density`, with a code drawn
// from `codes` (none of them EDGE_NONE) for every adjacent pair.
GraphMatrix randomGraph(std::int32_t n, double density, const std::vector<std::int32_t>& codes,
                        RandomSource& random);

// `count` states of a chain on n nodes started from the empty graph with
// `seed`, taken every `stepsBetween` transitions: valid essential graphs of every size that the
// chain reaches.
std::vector<GraphMatrix> chainStates(std::int32_t n, std::uint32_t seed, std::size_t count,
                                     int stepsBetween);

inline const std::vector<std::int32_t> EDGE_CODES = {EDGE_TO, EDGE_FROM, EDGE_UNDIRECTED,
                                                     EDGE_BIDIRECTED};

}  // namespace mvrcg::testing
