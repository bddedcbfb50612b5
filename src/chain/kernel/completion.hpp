#pragma once

#include <optional>
#include <vector>

#include "chain/kernel/proposal.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// The candidate of a completed operator's proposal on `live` (a valid essential graph): the
// essential graph that the change at x implies (essentialGraphImpliedBy), where that is a valid
// essential graph other than `live` and the reverse draw, the reverse operator on the same
// neighbours in the same order, leads from it back to `live` exactly. None otherwise: the
// proposal is then rejected, which keeps the proposal symmetric (see the operator table).
std::optional<GraphMatrix> completedCandidate(const GraphMatrix& live, const Proposal& proposal);

// Whether the change at x of a proposal that puts or takes arrowheads at x makes or breaks an
// unshielded collider at x (two nodes into x that are not adjacent), in any form of the live
// graph. If it does not, the changed graph has the live graph's skeleton and colliders, so the
// essential graph it implies is the live graph or none, and completedCandidate has none: a
// test of a few rows that spares the completion wherever nothing can come of it.
template <typename Graph>
bool changesCollidersAt(const Graph& live, const Proposal& proposal) {
  const std::int32_t n = live.nodes();
  const std::int32_t x = proposal.x;
  // The arrowheads at x before and after the change.
  std::vector<char> intoBefore(static_cast<std::size_t>(n));
  for (std::int32_t w = 0; w < n; ++w)
    intoBefore[static_cast<std::size_t>(w)] = hasArrowheadAtRowNode(edgeCode(live, x, w));
  std::vector<char> intoAfter = intoBefore;
  for (const EdgeWrite& write : proposal.writes)
    intoAfter[static_cast<std::size_t>(write.b)] = hasArrowheadAtRowNode(write.after);
  for (const EdgeWrite& write : proposal.writes) {
    const std::int32_t z = write.b;
    const auto at = [](const std::vector<char>& into, std::int32_t k) {
      return into[static_cast<std::size_t>(k)] != 0;
    };
    if (at(intoBefore, z) == at(intoAfter, z)) continue;
    for (std::int32_t w = 0; w < n; ++w)
      if (w != z && w != x && edgeCode(live, z, w) == EDGE_NONE &&
          (at(intoBefore, z) && at(intoBefore, w)) != (at(intoAfter, z) && at(intoAfter, w)))
        return true;
  }
  return false;
}

// The pairs a < b whose codes differ between two graphs on the same nodes.
std::vector<PairWrite> changedPairs(const GraphMatrix& before, const GraphMatrix& after);

}  // namespace mvrcg
