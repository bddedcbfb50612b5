#include "chain/transition.hpp"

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

}  // namespace mvrcg
