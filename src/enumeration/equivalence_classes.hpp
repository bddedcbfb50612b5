#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/problem.hpp"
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

// The largest graphs whose class members are listed: nodes in a 32-bit set, and at most 3^15
// orientations of the skeleton's edges to try (some seconds).
inline constexpr std::int32_t MAX_MEMBER_NODES = 32;
inline constexpr std::int32_t MAX_MEMBER_EDGES = 15;

// Why the members of the class of `graph` are not listed (more than MAX_MEMBER_NODES nodes or
// MAX_MEMBER_EDGES edges), as a sentence; none within the bounds.
std::optional<Problem> memberListingProblem(const GraphMatrix& graph);

// The number of MVR chain graphs whose essential graph is `essentialGraph`, found from the
// definitions: the graphs on its skeleton with its unshielded colliders, which are a class
// exactly when the arrowheads common to them all are the essential graph's; none when
// `essentialGraph` is not the essential graph of any MVR chain graph. A graph beyond the bounds
// above throws std::invalid_argument with memberListingProblem's sentence.
std::optional<std::uint64_t> classMemberCount(const GraphMatrix& essentialGraph);

// Calls visit(member) for each of those MVR chain graphs, always in the same order, and returns
// their number; visits none and returns none when `essentialGraph` is no essential graph.
std::optional<std::uint64_t> forEachClassMember(
    const GraphMatrix& essentialGraph, const std::function<void(const GraphMatrix&)>& visit);

}  // namespace mvrcg::enumeration
