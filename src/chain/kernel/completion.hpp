#pragma once

#include <optional>
#include <vector>

#include "chain/kernel/operators.hpp"
#include "chain/kernel/proposal.hpp"
#include "essential/fast_validity.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// The candidate of a completed operator's proposal on `live` (a valid essential graph): the
// essential graph that the change at x implies (essentialGraphImpliedBy), where that is a valid
// essential graph other than `live` and the reverse draw, the reverse operator on the same
// neighbours in the same order, leads from it back to `live` exactly. None otherwise: the
// proposal is then rejected, which keeps the proposal symmetric (see the operator table).
std::optional<GraphMatrix> completedCandidate(const GraphMatrix& live, const Proposal& proposal);

// The same candidate, found on the mask form (essentialGraphImpliedBy there): the changed graph
// and the reverse draw's graph each differ from a valid essential graph (the live graph, the
// candidate) only at the pairs of x and its drawn neighbours, which is what that routine needs
// to try only the chain components there. The candidate's validity is tested before the reverse
// draw, which the matrix form tests first; the candidate is the same, as it must pass both.
template <std::size_t W>
std::optional<MaskGraph<W>> completedCandidate(const MaskGraph<W>& live, const Proposal& proposal) {
  NodeSet<W> drawn;
  MaskGraph<W> changed = live;
  for (const EdgeWrite& write : proposal.writes) {
    setEdge(changed, proposal.x, write.b, write.after);
    insertNode(drawn, write.b);
  }
  std::optional<MaskGraph<W>> candidate = essentialGraphImpliedBy(changed, proposal.x, drawn);
  if (!candidate || *candidate == live || !isEssentialGraph(*candidate)) return std::nullopt;

  const Operator& reverse = OPERATORS[static_cast<std::size_t>(proposal.op->reverse)];
  MaskGraph<W> undone = *candidate;
  for (const EdgeWrite& write : proposal.writes) {
    const std::int32_t after = reverse.rewrite(edgeCode(*candidate, proposal.x, write.b));
    if (after == NOT_APPLICABLE) return std::nullopt;
    setEdge(undone, proposal.x, write.b, after);
  }
  const std::optional<MaskGraph<W>> restored = essentialGraphImpliedBy(undone, proposal.x, drawn);
  if (!restored || *restored != live) return std::nullopt;
  return candidate;
}

// Whether the change at x of a proposal that puts or takes arrowheads at x makes or breaks an
// unshielded collider at x (two nodes into x that are not adjacent), on the matrix. If it does not,
// the changed graph has the live graph's skeleton and colliders, so the essential graph it implies
// is the live graph or none, and completedCandidate has none: a test of a few rows that spares the
// completion wherever nothing can come of it.
inline bool changesCollidersAt(const GraphMatrix& live, const Proposal& proposal) {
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

// The same on the mask form, a set at a time: a pair z - w (not adjacent) makes or breaks a
// collider at x exactly when z's arrowhead at x changes and w is into x on the side where z is.
template <std::size_t W>
[[gnu::noinline]] bool changesCollidersAt(const MaskGraph<W>& live, const Proposal& proposal) {
  const std::size_t x = static_cast<std::size_t>(proposal.x);
  const NodeSet<W>& intoBefore = live.headAt[x];
  NodeSet<W> intoAfter = intoBefore;
  for (const EdgeWrite& write : proposal.writes) {
    if (hasArrowheadAtRowNode(write.after)) {
      insertNode(intoAfter, write.b);
    } else {
      eraseNode(intoAfter, write.b);
    }
  }
  for (const EdgeWrite& write : proposal.writes) {
    const bool was = contains(intoBefore, write.b);
    if (was == contains(intoAfter, write.b)) continue;
    NodeSet<W> partners =
        (was ? intoBefore : intoAfter) & ~live.adjacent[static_cast<std::size_t>(write.b)];
    eraseNode(partners, write.b);
    if (!isEmpty(partners)) return true;
  }
  return false;
}

// The pairs a < b whose codes differ between two graphs on the same nodes, in any form.
template <typename Graph>
std::vector<PairWrite> changedPairs(const Graph& before, const Graph& after) {
  std::vector<PairWrite> pairs;
  for (std::int32_t a = 0; a < before.nodes(); ++a) {
    for (std::int32_t b = a + 1; b < before.nodes(); ++b) {
      const std::int32_t was = edgeCode(before, a, b);
      const std::int32_t is = edgeCode(after, a, b);
      if (was != is) pairs.push_back({a, b, was, is});
    }
  }
  return pairs;
}

}  // namespace mvrcg
