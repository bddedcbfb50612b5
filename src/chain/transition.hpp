#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "chain/kernel/completion.hpp"
#include "chain/kernel/kernel.hpp"
#include "chain/kernel/proposal.hpp"
#include "chain/random_source.hpp"
#include "chain/target_set.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// One transition of the chain, whatever the form of its live graph: draws a proposal of
// `kernel` from `random` (drawProposal) on `live`, rejects it when its operator does not apply
// or when it leaves `target`, and otherwise has changeIfValid(proposal) make the change where
// the candidate is still an essential graph. A completed operator's change that is no
// essential graph by itself goes on to changeIfCompleted(proposal), which makes the change with
// what it implies elsewhere where that is its candidate (completedCandidate) within `target`.
// True exactly when the live graph was changed; `target` hears of every accepted move. On fewer
// than two nodes nothing is drawn.
template <typename Graph, typename Source, typename ChangeIfValid, typename ChangeIfCompleted>
[[gnu::always_inline]] inline bool transition(const Graph& live, Proposal& proposal, Source& random,
                                              Kernel kernel, TargetSet& target,
                                              ChangeIfValid&& changeIfValid,
                                              ChangeIfCompleted&& changeIfCompleted) {
  if (live.nodes() < 2) return false;
  if (!drawProposal(live, kernel, random, proposal)) return false;
  // A change that is an essential graph by itself is its own completion, so a completed
  // operator takes it as the plain one would.
  if (target.admits(proposal.x, proposal.writes.data(), proposal.writes.size()) &&
      changeIfValid(static_cast<const Proposal&>(proposal))) {
    target.accept(proposal.x, proposal.writes.data(), proposal.writes.size());
    return true;
  }
  return proposal.op->completes && changesCollidersAt(live, proposal) &&
         changeIfCompleted(static_cast<const Proposal&>(proposal));
}

// The pairs that a completed operator's proposal changes on `live`, in either form, its
// candidate within `target`, or none where the proposal is rejected.
template <typename Graph>
std::optional<std::vector<PairWrite>> completedChange(const Graph& live, const Proposal& proposal,
                                                      const TargetSet& target) {
  const std::optional<Graph> candidate = completedCandidate(live, proposal);
  if (!candidate) return std::nullopt;
  std::vector<PairWrite> pairs = changedPairs(live, *candidate);
  if (!target.admitsMarks(pairs.data(), pairs.size())) return std::nullopt;
  return pairs;
}

// The reference form: the candidate is a changed copy of the matrix, tested from scratch; the
// change is written into `live` only if the copy is an essential graph.
bool changeIfValid(GraphMatrix& live, const Proposal& proposal);
// The same for a completed operator's change with what it implies (completedChange).
bool changeIfCompleted(GraphMatrix& live, const Proposal& proposal, TargetSet& target);

// The transition over the matrix, within `target`, or over every essential graph.
template <typename Source>
bool tryTransition(GraphMatrix& live, Source& random, Kernel kernel, TargetSet& target) {
  Proposal proposal;
  return transition(
      live, proposal, random, kernel, target,
      [&](const Proposal& drawn) { return changeIfValid(live, drawn); },
      [&](const Proposal& drawn) { return changeIfCompleted(live, drawn, target); });
}
template <typename Source>
bool tryTransition(GraphMatrix& live, Source& random, Kernel kernel = DEFAULT_KERNEL) {
  TargetSet everything;
  return tryTransition(live, random, kernel, everything);
}

}  // namespace mvrcg
