#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graph/graph_matrix.hpp"

namespace mvrcg::enumeration {

// The largest node count whose graphs all have an index: 5^21 < 2^64.
inline constexpr std::int32_t MAX_INDEXED_NODES = 7;

// Every graph with a zero diagonal and the pair invariant on n nodes has an index below
// graphCount(n): the codes of its pairs a < b, taken row by row with the first pair lowest, as
// the digits of a base-5 number, digit d standing for EDGE_CODES[d]. Counting up the indices
// therefore walks through all 5^(n(n-1)/2) graphs.
using GraphIndex = std::uint64_t;

inline constexpr std::array<std::int32_t, 5> EDGE_CODES = {EDGE_NONE, EDGE_TO, EDGE_FROM,
                                                           EDGE_UNDIRECTED, EDGE_BIDIRECTED};

std::int32_t pairCount(std::int32_t n);
GraphIndex graphCount(std::int32_t n);

struct NodePair {
  std::int32_t a;
  std::int32_t b;
};

// The pairs a < b of n nodes in the order of the index digits. A skeleton is a bit set over
// them: bit p set when the pair p is adjacent.
std::vector<NodePair> pairsOf(std::int32_t n);

// The index of the graph whose pair p holds codes[p], for every pair of its nodes.
GraphIndex indexOfCodes(const std::vector<std::int32_t>& codes);

// The index of the graph on n nodes whose edges are the skeleton's, all undirected.
GraphIndex undirectedGraphIndex(std::int32_t n, std::uint64_t skeleton);

// The index of a graph on at most MAX_INDEXED_NODES nodes, and the graph on n such nodes of an
// index.
GraphIndex indexOf(const GraphMatrix& graph);
GraphMatrix graphAt(std::int32_t n, GraphIndex index);

}  // namespace mvrcg::enumeration
