#pragma once

// Entry points of the mask-form validity test that only its tests call.

#include <cstddef>

#include "essential/fast_validity.hpp"
#include "essential/fast_validity_stages.hpp"

namespace mvrcg {

// For a graph without a semi-directed cycle, what orientCompletely returns on a copy of
// matrixOf(graph): whether its undirected edges can be oriented without a new unshielded
// collider and without a semi-directed cycle. (A graph with such a cycle may still orient
// without one, when the orientation turns the cycle's undirected edges against it; the
// validity test rejects it before it gets here.)
template <std::size_t W>
bool hasCompleteOrientation(const MaskGraph<W>& graph);

}  // namespace mvrcg
