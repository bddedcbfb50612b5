#pragma once

#include <cstdint>

#include "enumeration/graph_index.hpp"

namespace mvrcg::enumeration {

// Whether the undirected graph with this skeleton (a bit set over pairsOf(n)) is chordal: no set
// of four or more nodes induces a cycle. Decided from that definition, node set by node set.
bool isChordal(std::int32_t n, std::uint64_t skeleton);

}  // namespace mvrcg::enumeration
