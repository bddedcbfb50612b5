/*
 * Finds a completed operator's candidate on the matrix form by completing the change, then undoing
 * it and completing again.
 */
#include "chain/kernel/completion.hpp"

#include "essential/validity.hpp"

namespace mvrcg {

std::optional<GraphMatrix> completedCandidate(const GraphMatrix& live, const Proposal& proposal) {
  GraphMatrix changed = copyGraph(live);
  for (const EdgeWrite& write : proposal.writes) setEdge(changed, proposal.x, write.b, write.after);
  std::optional<GraphMatrix> candidate = essentialGraphImpliedBy(changed);
  if (!candidate || *candidate == live) return std::nullopt;

  const Operator& reverse = OPERATORS[static_cast<std::size_t>(proposal.op->reverse)];
  GraphMatrix undone = copyGraph(*candidate);
  for (const EdgeWrite& write : proposal.writes) {
    // The candidate's code is read, not write.after: if x <- z was written but the candidate has x
    // - z, removing arrowheads does not apply.
    const std::int32_t after = reverse.rewrite((*candidate)[proposal.x][write.b]);
    if (after == NOT_APPLICABLE) return std::nullopt;
    setEdge(undone, proposal.x, write.b, after);
  }
  // Marks changed away from x are still in undone; only completing it can restore them.
  const std::optional<GraphMatrix> restored = essentialGraphImpliedBy(undone);
  if (!restored || *restored != live) return std::nullopt;
  if (!isEssentialGraph(*candidate)) return std::nullopt;
  return candidate;
}

}  // namespace mvrcg
