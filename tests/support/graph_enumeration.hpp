#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graph/graph_matrix.hpp"

namespace mvrcg::testing {

inline const std::vector<std::int32_t> ALL_CODES = {EDGE_NONE, EDGE_TO, EDGE_FROM, EDGE_UNDIRECTED,
                                                    EDGE_BIDIRECTED};

// Calls `visit` once for every graph on n nodes whose pairs each hold
// one of `codes` (the cell [a][b] for a < b; its partner follows), with a zero diagonal.
void forEachGraph(std::int32_t n, const std::vector<std::int32_t>& codes,
                  const std::function<void(const GraphMatrix&)>& visit);

// Calls `visit` once for every MVR chain graph on n nodes: every graph
// with directed and bidirected edges only that hasSemidirectedCycle finds no cycle in.
void forEachChainGraph(std::int32_t n, const std::function<void(const GraphMatrix&)>& visit);

}  // namespace mvrcg::testing
