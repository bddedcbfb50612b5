#pragma once

#include <cstdint>
#include <string>

namespace mvrcg {

// The number of MVR chain graphs on n labelled nodes (graphs of directed and bidirected edges
// without a semi-directed cycle), exactly, in decimal.
//
// Such a graph is a DAG over its chain components, the connected components of its bidirected
// edges, each directed edge running between two components. Inclusion and exclusion over the
// components without a parent, as Robinson's recurrence for DAGs does over source nodes, gives
//   a(n) = sum_{k=1..n} C(n, k) f(k) 2^(k(n-k)) a(n-k),   a(0) = 1,
// where f(k) = -sum over the graphs on k nodes of (-1)^(their components), each edge from the k
// nodes to the other n - k either absent or directed away from them. The numbers outgrow 64
// bits from n = 12 on, so they are kept in arbitrary precision (Boost.Multiprecision).
std::string chainGraphCount(std::int32_t n);

}  // namespace mvrcg
