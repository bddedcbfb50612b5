#pragma once

#include <string>

#include "graph/edge_list.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg::testing {

// The graph on n nodes written in one line, such as
// "0->1, 1<->2, 2-3, 4<-3": "-" undirected, "->" and "<-" directed, "<->" bidirected.
GraphMatrix graphOf(std::int32_t n, const std::string& edges);

// The inverse of graphOf, for readable failure messages, is the graph library's own one-line
// form.
using mvrcg::edgesOf;

}  // namespace mvrcg::testing
