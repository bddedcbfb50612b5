#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "chain/kernel/kernel.hpp"
#include "chain/kernel/proposal.hpp"
#include "chain/random_source.hpp"
#include "chain/target_set.hpp"
#include "chain/transition.hpp"
#include "essential/fast_validity.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// The live graph of a chain in the forms that the fast transition works on: its mask form and
// the trace of its essential graph, with room for a candidate's trace, which takes the live
// one's place when the candidate is accepted, and the storage that a transition works in.
template <std::size_t W>
class FastLiveGraph {
 public:
  // From a live graph, which like every state of a chain is a valid essential graph.
  explicit FastLiveGraph(const GraphMatrix& live)
      : masks(maskGraphOf<W>(live)),
        workspace(live.nodes()),
        traces_{essentialGraphTraceOf(masks), EssentialGraphTrace<W>(live.nodes())} {}
  // From the empty graph on n nodes, without a matrix of it.
  explicit FastLiveGraph(NodeIndex n)
      : masks(n), workspace(n), traces_{essentialGraphTraceOf(masks), EssentialGraphTrace<W>(n)} {}

  // What the forms of a live graph on n nodes allocate; the proposal's list is counted at one
  // change per node.
  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return MaskGraph<W>::allocatedBytes(n) + ValidityWorkspace<W>::allocatedBytes(n) +
           2 * EssentialGraphTrace<W>::allocatedBytes(n) +
           static_cast<ByteCount>(n) * sizeof(EdgeWrite);
  }

  MaskGraph<W> masks;

  const EssentialGraphTrace<W>& trace() const { return traces_[live_]; }
  EssentialGraphTrace<W>& candidateTrace() { return traces_[1 - live_]; }
  void acceptCandidateTrace() { live_ = 1 - live_; }

  ValidityWorkspace<W> workspace;
  Proposal proposal;  // the last one drawn

 private:
  EssentialGraphTrace<W> traces_[2];
  std::size_t live_ = 0;
};

// The fast form: the candidate is made in place, instead of a copy, tested against the live
// graph's trace from the changes alone, and turned back on rejection. The same decision as the
// reference form's, and the same cells written.
template <std::size_t W>
bool changeIfValid(FastLiveGraph<W>& live, const Proposal& proposal) {
  LocalChange<W> change(proposal.x);
  for (const EdgeWrite& write : proposal.writes) {
    change.add(write.b, write.before, write.after);
    setEdge(live.masks, proposal.x, write.b, write.after);
  }
  if (!isEssentialGraphAfter(live.masks, change, live.trace(), live.candidateTrace(),
                             live.workspace)) {
    for (const EdgeWrite& write : proposal.writes)
      setEdge(live.masks, proposal.x, write.b, write.before);
    return false;
  }
  live.acceptCandidateTrace();
  return true;
}

// The same for a completed operator's change with what it implies, found on the mask form
// (completedChange). The trace and the workspace, which keeps what it learnt of the live graph
// from one test to the next, are then made afresh, as for a chain that starts from the new
// graph. Kept out of line, away from the plain transition's code, which runs far more often.
template <std::size_t W>
[[gnu::noinline]] bool changeIfCompleted(FastLiveGraph<W>& live, const Proposal& proposal,
                                         TargetSet& target) {
  const std::optional<std::vector<PairWrite>> pairs = completedChange(live.masks, proposal, target);
  if (!pairs) return false;
  for (const PairWrite& write : *pairs) setEdge(live.masks, write.a, write.b, write.after);
  live.candidateTrace() = essentialGraphTraceOf(live.masks);
  live.acceptCandidateTrace();
  live.workspace = ValidityWorkspace<W>(live.masks.nodes());
  target.acceptMarks(pairs->data(), pairs->size());
  return true;
}

// tryTransition over the fast forms of the live graph: the same draws, the same decision and
// the same cells written as over the matrix. Once the traces and lists have grown to their
// size, nothing is allocated. A source of a generator's own type draws without a virtual call.
template <std::size_t W, typename Source>
bool tryTransition(FastLiveGraph<W>& live, Source& random, Kernel kernel, TargetSet& target) {
  return transition(
      live.masks, live.proposal, random, kernel, target,
      [&](const Proposal& drawn) { return changeIfValid(live, drawn); },
      [&](const Proposal& drawn) { return changeIfCompleted(live, drawn, target); });
}
template <std::size_t W, typename Source>
bool tryTransition(FastLiveGraph<W>& live, Source& random, Kernel kernel = DEFAULT_KERNEL) {
  TargetSet everything;
  return tryTransition(live, random, kernel, everything);
}

}  // namespace mvrcg
