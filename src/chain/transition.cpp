/*
 * Applies a proposal to a graph held as a matrix, testing a separate candidate first so that a
 * rejected proposal leaves the live graph untouched.
 */
#include "chain/transition.hpp"

#include "chain/kernel/completion.hpp"
#include "essential/validity.hpp"

namespace mvrcg {

bool changeIfValid(GraphMatrix& live, const Proposal& proposal) {
  GraphMatrix candidate = copyGraph(live);
  for (const EdgeWrite& write : proposal.writes)
    setEdge(candidate, proposal.x, write.b, write.after);
  if (!isEssentialGraph(candidate)) return false;
  for (const EdgeWrite& write : proposal.writes) setEdge(live, proposal.x, write.b, write.after);
  return true;
}

bool changeIfCompleted(GraphMatrix& live, const Proposal& proposal, TargetSet& target) {
  const std::optional<std::vector<PairWrite>> pairs = completedChange(live, proposal, target);
  if (!pairs) return false;
  for (const PairWrite& write : *pairs) setEdge(live, write.a, write.b, write.after);
  // The target is told here because transition() itself calls accept only after changeIfValid
  // succeeds.
  target.acceptMarks(pairs->data(), pairs->size());
  return true;
}

}  // namespace mvrcg
