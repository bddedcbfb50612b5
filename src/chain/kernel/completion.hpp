#pragma once

#include <optional>
#include <vector>

#include "chain/kernel/proposal.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The candidate of a completed operator's proposal on `live` (a valid essential graph): the
// essential graph that the change at x implies (essentialGraphImpliedBy), where that is a valid
// essential graph other than `live` and the reverse draw, the reverse operator on the same
// neighbours in the same order, leads from it back to `live` exactly. None otherwise: the
// proposal is then rejected, which keeps the proposal symmetric (see the operator table).
std::optional<GraphMatrix> completedCandidate(const GraphMatrix& live, const Proposal& proposal);

// The pairs a < b whose codes differ between two graphs on the same nodes.
std::vector<PairWrite> changedPairs(const GraphMatrix& before, const GraphMatrix& after);

}  // namespace mvrcg
