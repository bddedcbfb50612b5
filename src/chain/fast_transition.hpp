#pragma once

#include <cstddef>
#include <vector>

#include "chain/operator_table.hpp"
#include "chain/random_source.hpp"
#include "chain/target_set.hpp"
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
  explicit FastLiveGraph(const GraphMatrix& live);
  // From the empty graph on n nodes, without a matrix of it.
  explicit FastLiveGraph(NodeIndex n);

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
  std::vector<EdgeWrite> writes;  // the proposal's changes

 private:
  EssentialGraphTrace<W> traces_[2];
  std::size_t live_ = 0;
};

// tryTransition over the fast forms of the live graph: the same draws, the same decision and
// the same cells written. Once the traces and lists have grown to their size, nothing is
// allocated. Compiled for every source of MVRCG_FOR_EACH_SOURCE; a generator's own type draws
// without a virtual call. `kernel` picks the operators drawn from.
#define MVRCG_DECLARE_FAST_TRANSITION(Source) \
  template <std::size_t W>                    \
  bool tryTransition(FastLiveGraph<W>& live, Source& random, Kernel kernel = Kernel::Local);
MVRCG_FOR_EACH_SOURCE(MVRCG_DECLARE_FAST_TRANSITION)
#undef MVRCG_DECLARE_FAST_TRANSITION
// The same restricted to `target`: a candidate outside it is rejected after the draws and
// before the validity test, which it would not change; `target` hears of every accepted move.
#define MVRCG_DECLARE_RESTRICTED_FAST_TRANSITION(Source) \
  template <std::size_t W>                               \
  bool tryTransition(FastLiveGraph<W>& live, Source& random, Kernel kernel, TargetSet& target);
MVRCG_FOR_EACH_SOURCE(MVRCG_DECLARE_RESTRICTED_FAST_TRANSITION)
#undef MVRCG_DECLARE_RESTRICTED_FAST_TRANSITION

}  // namespace mvrcg
