#pragma once

#include <cstdint>
#include <vector>

#include "enumeration/graph_index.hpp"

namespace mvrcg::enumeration {

// The largest node count whose MVR chain graphs are enumerated: 4^15 edge patterns on 6 nodes.
inline constexpr std::int32_t MAX_ENUMERATED_NODES = 6;

// One Markov equivalence class of MVR chain graphs: graphs with directed and bidirected edges and
// no semi-directed cycle that share their skeleton and their unshielded colliders (a collider at
// c on a - c - b means arrowheads at c on both edges, with a and b not adjacent). Its essential
// graph has an arrowhead at an end of an edge exactly when every member has one there.
struct EquivalenceClass {
  GraphIndex essentialGraph;
  std::uint64_t memberCount;
};

// Every class on n nodes, ordered by the index of its essential graph, so that the essential
// graphs on n nodes are exactly the indices listed. Found from the definitions alone by
// enumerating all MVR chain graphs, skeleton by skeleton on `threads` threads. An n outside 0 to
// MAX_ENUMERATED_NODES throws std::invalid_argument.
std::vector<EquivalenceClass> equivalenceClasses(std::int32_t n, unsigned threads);

// Whether the graph of `index` is the essential graph of one of `classes`, as listed above.
bool isEssentialGraphAmong(const std::vector<EquivalenceClass>& classes, GraphIndex index);

}  // namespace mvrcg::enumeration
