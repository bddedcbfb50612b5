#pragma once

#include <cstdint>
#include <functional>

#include "graph/graph_matrix.hpp"

namespace mvrcg::testing {

// Sets nodeCount to `n` and calls `visit` once for every MVR chain graph on n nodes: every graph
// with directed and bidirected edges only that hasSemidirectedCycle finds no cycle in.
void forEachChainGraph(std::int32_t n, const std::function<void(const GraphMatrix&)>& visit);

}  // namespace mvrcg::testing
