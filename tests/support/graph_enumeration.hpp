#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graph/graph_matrix.hpp"

namespace mvrcg::testing {

// Sets nodeCount to `n` and calls `visit` once for every graph on n nodes whose pairs each hold
// one of `codes` (the cell [a][b] for a < b; its partner follows), with a zero diagonal.
void forEachGraph(std::int32_t n, const std::vector<std::int32_t>& codes,
                  const std::function<void(const GraphMatrix&)>& visit);

inline const std::vector<std::int32_t> ALL_CODES = {EDGE_NONE, EDGE_TO, EDGE_FROM,
                                                     EDGE_UNDIRECTED, EDGE_BIDIRECTED};
// The codes of MVR chain graphs: no undirected edges.
inline const std::vector<std::int32_t> CHAIN_GRAPH_CODES = {EDGE_NONE, EDGE_TO, EDGE_FROM,
                                                             EDGE_BIDIRECTED};

}  // namespace mvrcg::testing
